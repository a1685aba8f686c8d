#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

// A pill button with a leading picture and a text (the room-link button).
class DeviceCardPillButton : public QAbstractButton {
    Q_OBJECT
public:
    DeviceCardPillButton(const QString &asset, QWidget *parent = nullptr);
    void setColors(const QColor &text, const QColor &fill);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
    QColor m_text;
    QColor m_fill;
};
