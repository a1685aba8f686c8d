#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <array>

class QPainter;
class QTimer;

// The three animated bars that mark the song a player is playing. Four frames cycle every
// 640 ms; the view repaints only when the frame changes. Colour and size are the caller's.
class PlayingEqBars : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 640;

    PlayingEqBars(int size, const QColor &color, QWidget *parent = nullptr);

    // The frame for a controller value in [0, 1]: floor(value × 4) mod 4.
    static int frameForValue(double value);
    // The bar heights of a frame on a 12-unit grid.
    static std::array<int, 3> barHeights(int frame);
    // Paints the frame's bars on a 12-unit grid centred in the area (square on its shorter side).
    static void paintFrame(QPainter &painter, const QRectF &area, int frame, const QColor &color);

    int frame() const { return m_frame; }
    int paintCount() const { return m_paints; }
    // The controller's value drives the frame; tests step it by hand.
    void setValue(double value);
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    QColor m_color;
    int m_frame = 0;
    int m_paints = 0;
    qint64 m_startMs = 0;
    QTimer *m_timer;
};
