#pragma once

#include <QtWidgets/QWidget>

class QPainter;

// A painted compact disc: a ring with a centre hole under a metallic sweep, two light outlines.
class OpticalDiscIcon : public QWidget {
    Q_OBJECT
public:
    explicit OpticalDiscIcon(int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(m_size, m_size); }

    // Paints the disc into a square; u = the shorter side / 42.
    static void paint(QPainter &painter, const QRectF &square);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
};
