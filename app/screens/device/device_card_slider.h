#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QSlider>

// A card's plain volume bar: a thin track that thickens while pressed and a round thumb, in whole
// steps; a press anywhere takes the thumb there and starts a drag.
class DeviceCardSlider : public QSlider {
    Q_OBJECT
public:
    DeviceCardSlider(int minimum, int maximum, QWidget *parent = nullptr);
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    int valueAt(double x) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
