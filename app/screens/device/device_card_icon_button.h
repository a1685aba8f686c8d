/*
 * Declares a fixed 32 px round button whose tint colours the picture, the hover and press disc and
 * the dots drawn without a picture.
 */
#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

// A round button that paints one tinted picture ("assets/images/…").
class DeviceCardIconButton : public QAbstractButton {
    Q_OBJECT
public:
    // The label serves as both tooltip and accessible name.
    DeviceCardIconButton(const QString &asset, int iconSize, const QString &label, QWidget *parent = nullptr);
    void setTint(const QColor &tint);
    void setAsset(const QString &asset);
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
    int m_iconSize;
    QColor m_tint;
};
