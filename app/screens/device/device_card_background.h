#pragma once

#include <QtCore/QObject>
#include <QtGui/QColor>

class QVariantAnimation;
class QWidget;

// A card background whose colour eases to a new value over 250 ms.
class DeviceCardBackground : public QObject {
    Q_OBJECT
public:
    explicit DeviceCardBackground(QWidget *card);
    void setColor(const QColor &color, bool animate = true);
    QColor color() const { return m_color; }

private:
    QWidget *m_card;
    QColor m_color;
    QVariantAnimation *m_animation;
};
