/*
 * Draws a four-bar wave from one looping animation value and runs the animation only while the
 * widget is shown. The controller moves from 0 to 1, each new value is kept in m_value and asks
 * for a repaint, and paintEvent() hands it to a short-lived painter. Showing starts or resumes the
 * loop and hiding pauses it, so a widget that is never shown never animates.
 */
#include "kit/widgets/common/gif_loading_widget.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>

#include <cmath>

double _AudioWaveLoadingPainter::barHeight(int k, double t, double h)
{
    // The peak stands at 3 - m: on bar 3 at t = 0, on bar 2 at t = 0.25. At t = 1 fmod wraps m to
    // 0, so the loop has no jump.
    const double m = std::fmod(4.0 * t, 4.0);
    double d = std::abs(k - (3.0 - m));
    // The distance on a ring of four bars.
    if (d > 2.0)
        d = 4.0 - d;
    // Heights run from just above 0.2 h to 0.7 h at the peak; two bars away, the farthest on the
    // ring, exp(-3.2) leaves about 0.22 h.
    return 0.2 * h + 0.5 * h * std::exp(-0.8 * d * d);
}

void _AudioWaveLoadingPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const double w = size.width();
    const double h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    static constexpr double kOffsets[4] = {-1.5, -0.5, 0.5, 1.5};
    for (int k = 0; k < 4; ++k) {
        // The centres fall at 0.2, 0.4, 0.6 and 0.8 of the width, so bars of 0.1 w have gaps of
        // the same size.
        const double cx = w / 2.0 + kOffsets[k] * 0.2 * w;
        const double bh = barHeight(k, m_t, h);
        const QRectF bar(cx - 0.05 * w, (h - bh) / 2.0, 0.1 * w, bh);
        painter.drawRoundedRect(bar, 0.05 * w, 0.05 * w);
    }
    painter.restore();
}

GifLoadingWidget::GifLoadingWidget(int size, QColor color, int periodMs, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_color(std::move(color))
    , _controller(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    _controller->setStartValue(0.0);
    _controller->setEndValue(1.0);
    _controller->setDuration(periodMs);
    // -1 loops without end; only hideEvent() pauses it.
    _controller->setLoopCount(-1);
    connect(_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double next = v.toDouble();
        if (next == m_value)
            return;
        m_value = next;
        update();
    });
}

bool GifLoadingWidget::isAnimating() const
{
    return _controller->state() == QAbstractAnimation::Running;
}

void GifLoadingWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    _AudioWaveLoadingPainter(m_value, m_color).paint(painter, size());
}

void GifLoadingWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_controller->state() == QAbstractAnimation::Paused)
        _controller->resume();
    else if (_controller->state() == QAbstractAnimation::Stopped)
        _controller->start();
}

void GifLoadingWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only shown indicators animate.
    if (_controller->state() == QAbstractAnimation::Running)
        _controller->pause();
}
