#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

// A picture from the app's assets at a fixed logical size, drawn for the screen's pixel ratio;
// the fallback is drawn when the picture cannot be made.
class DeviceAddPicture : public QWidget {
    Q_OBJECT
public:
    DeviceAddPicture(const QString &asset, const QSize &size, const QString &fallback = QString(), QWidget *parent = nullptr);
    QString asset() const { return m_asset; }
    // Tints a one-colour icon with the theme's primary text colour.
    void setTintedByTheme(bool tinted);
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
    QString m_fallback;
    QSize m_size;
    bool m_tinted = false;
};
