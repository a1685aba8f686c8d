#pragma once

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>

// A round icon button: the back chevron (mirrored right to left) or an asset picture tinted with
// the theme's text colour.
class DeviceAddIconButton : public QAbstractButton {
    Q_OBJECT
public:
    // An empty asset name draws the back chevron.
    DeviceAddIconButton(const QString &asset, const QString &accessibleName, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
};
