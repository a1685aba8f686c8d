/*
 * Animates three bars by mapping elapsed clock time to one of four fixed frames. A timer feeds
 * setValue(), which asks for a repaint only on a frame change, and paintEvent() passes the frame
 * to the static paintFrame(), which other painters can use without a widget.
 */
#include "presentation/widgets/common/playing_eq_bars.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <array>
#include <cmath>

namespace {

constexpr std::array<std::array<int, 3>, 4> kFrames{{{5, 9, 7}, {8, 5, 10}, {10, 7, 5}, {6, 10, 8}}};

} // namespace

PlayingEqBars::PlayingEqBars(int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_color(color)
    , m_startMs(QDateTime::currentMSecsSinceEpoch())
    , m_timer(new QTimer(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_startMs;
        // Taken from the clock and not from a tick count, so late ticks do not slow the cycle: 400
        // ms gives 0.625, frame 2.
        setValue(double(elapsed % kPeriodMs) / kPeriodMs);
    });
    m_timer->start();
}

// The modulo matters at 1.0, which gives 4 and wraps to frame 0.
int PlayingEqBars::frameForValue(double value) { return int(std::floor(value * 4)) % 4; }

// Wraps negative frames too, so the index stays in range: -1 becomes 3.
std::array<int, 3> PlayingEqBars::barHeights(int frame) { return kFrames[std::size_t(((frame % 4) + 4) % 4)]; }

void PlayingEqBars::setValue(double value)
{
    const int frame = frameForValue(value);
    if (frame == m_frame)
        return;
    m_frame = frame;
    update();
}

void PlayingEqBars::paintFrame(QPainter &painter, const QRectF &area, int frame, const QColor &color)
{
    const double s = qMin(area.width(), area.height());
    if (s <= 0)
        return;
    const double u = s / 12.0;
    const double left = area.left() + (area.width() - 12 * u) / 2;
    const double top = area.top() + (area.height() - 12 * u) / 2;
    const std::array<int, 3> heights = barHeights(frame);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int i = 0; i < 3; ++i) {
        // Bars are 2 units wide at x = 1, 5 and 9, and all stand on y = 11. With u = 2, a height
        // of 5 runs from 12 to 22 below the top.
        const QRectF bar(left + (1 + 4 * i) * u, top + (11 - heights[std::size_t(i)]) * u, 2 * u, heights[std::size_t(i)] * u);
        painter.drawRoundedRect(bar, u, u);
    }
    painter.restore();
}

void PlayingEqBars::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter painter(this);
    paintFrame(painter, rect(), m_frame, m_color);
}
