/*
 * Draws the bars and the ring and animates them from one shared clock. Marks attach to
 * PlayingMarkDriver when shown and detach when hidden or destroyed; its timer runs while the set
 * of marks is not empty and the manual clock is off. Each tick carries a time in milliseconds,
 * which a mark reduces to a position in its own cycle, so marks of one kind move in step. The bars
 * repaint when their frame changes, while the ring turns a stored picture at each tick.
 */
#include "kit/widgets/common/playing_marks.h"

#include <QtCore/QTimer>
#include <QtGui/QConicalGradient>
#include <QtGui/QPainter>

#include <array>
#include <cmath>

namespace PlayingMarks {

namespace {
// Each row is a frame and holds the heights of the three bars in grid units. No height exceeds 10,
// which leaves one unit free above and below.
constexpr std::array<std::array<int, 3>, 4> kFrames{{{5, 9, 7}, {8, 5, 10}, {10, 7, 5}, {6, 10, 8}}};
// Left edges of bars 2 units wide, which gives gaps of 2 and a margin of 1 on both sides.
constexpr std::array<int, 3> kColumns{1, 5, 9};
} // namespace

int frameForValue(double value)
{
    // Converting NaN or infinity to int is undefined, so these give frame 0.
    if (!std::isfinite(value))
        return 0;
    // 0.3 gives frame 1, and 1.0 wraps to 0. A value of -0.1 floors to -1, which the next line
    // turns into 3.
    const int frame = int(std::floor(value * 4)) % 4;
    return frame < 0 ? frame + 4 : frame;
}

// The double modulo brings negative frames into range too: -1 becomes 3.
std::array<int, 3> barHeights(int frame) { return kFrames[size_t(((frame % 4) + 4) % 4)]; }

void paintBars(QPainter &painter, const QSizeF &size, const QColor &color, int frame)
{
    const double side = std::min(size.width(), size.height());
    // Written as a negation so that a NaN side is turned away as well.
    if (!(side > 0))
        return;
    // A 24 x 36 box gives a unit of 2, with x0 at 0 and y0 at 6.
    const double u = side / 12.0;
    const double x0 = (size.width() - 12 * u) / 2;
    const double y0 = (size.height() - 12 * u) / 2;
    const std::array<int, 3> heights = barHeights(frame);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (size_t i = 0; i < 3; ++i) {
        const double left = x0 + kColumns[i] * u;
        const double top = y0 + (11 - heights[i]) * u;
        painter.drawRoundedRect(QRectF(left, top, 2 * u, heights[i] * u), u, u);
    }
    painter.restore();
}

void paintRing(QPainter &painter, const QSizeF &size, const QColor &color)
{
    if (!(std::min(size.width(), size.height()) > 0))
        return;
    const QRectF canvas(QPointF(0, 0), size);
    // The inset is half of the pen's width of 4, so the stroke's outer edge just reaches the box.
    const QRectF bounds = canvas.adjusted(2, 2, -2, -2);
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    // A sweep from 12 o'clock clockwise: Qt's conical gradient runs counter-clockwise from
    // 3 o'clock, so it starts at 90 degrees and its stops run backwards.
    QConicalGradient sweep(canvas.center(), 90);
    QColor clear = color;
    clear.setAlphaF(0);
    QColor faint = color;
    // Scaled by the colour's own alpha, so a translucent colour still fades evenly.
    faint.setAlphaF(0.4 * color.alphaF());
    sweep.setColorAt(0, color);
    sweep.setColorAt(0.5, faint);
    sweep.setColorAt(1, clear);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QBrush(sweep), 4);
    // Any other cap would push the full-colour end past 12 o'clock, over the clear start.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, and a negative span runs clockwise.
    painter.drawArc(bounds, 90 * 16, -360 * 16);
    painter.restore();
}

} // namespace PlayingMarks

PlayingMarkDriver &PlayingMarkDriver::instance()
{
    // Never deleted, because the destructors of the marks still call it, even late in shutdown.
    static PlayingMarkDriver *driver = new PlayingMarkDriver;
    return *driver;
}

PlayingMarkDriver::PlayingMarkDriver()
    : m_timer(new QTimer(this))
{
    m_clock.start();
    m_timer->setInterval(16);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { Q_EMIT ticked(nowMs()); });
}

qint64 PlayingMarkDriver::nowMs() const { return m_manual ? m_manualNow : m_clock.elapsed(); }

void PlayingMarkDriver::attach(QObject *mark)
{
    // A set, so attaching twice counts once. Detaching a mark that is not in it does nothing,
    // which lets a mark detach on hiding and again in its destructor.
    m_marks.insert(mark);
    updateTimer();
}

void PlayingMarkDriver::detach(QObject *mark)
{
    m_marks.remove(mark);
    updateTimer();
}

bool PlayingMarkDriver::isRunning() const { return m_timer->isActive(); }

void PlayingMarkDriver::updateTimer()
{
    if (!m_manual && !m_marks.isEmpty()) {
        // start() on a running timer would restart its interval, so another mark joining would
        // delay the next tick.
        if (!m_timer->isActive())
            m_timer->start();
    } else {
        m_timer->stop();
    }
}

void PlayingMarkDriver::setManualClockForTesting(bool manual)
{
    // Either switch sets the manual time to 0, while m_clock runs on and real time resumes where
    // it would have been.
    m_manual = manual;
    m_manualNow = 0;
    updateTimer();
}

void PlayingMarkDriver::advanceForTesting(qint64 ms)
{
    m_manualNow += ms;
    // The timer is stopped under the manual clock, so the tick is sent from here.
    Q_EMIT ticked(m_manualNow);
}

// Bars

PlayingBarsIndicator::PlayingBarsIndicator(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&PlayingMarkDriver::instance(), &PlayingMarkDriver::ticked, this, &PlayingBarsIndicator::onTick);
    // Starting from the current time puts a new mark in phase with those already moving.
    m_frame = PlayingMarks::frameForValue(double(PlayingMarkDriver::instance().nowMs() % PlayingMarks::barsCycleMs) / PlayingMarks::barsCycleMs);
}

// A widget destroyed while visible may not reach hideEvent() of this class, and the driver would
// keep a dangling pointer.
PlayingBarsIndicator::~PlayingBarsIndicator() { PlayingMarkDriver::instance().detach(this); }

void PlayingBarsIndicator::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void PlayingBarsIndicator::onTick(qint64 nowMs)
{
    // The connection lasts as long as the widget, so ticks raised for other marks arrive while
    // this one is hidden.
    if (!isVisible())
        return;
    // A frame lasts 160 ms: at 1000 ms the position is 360 of 640, which is frame 2.
    const int frame = PlayingMarks::frameForValue(double(nowMs % PlayingMarks::barsCycleMs) / PlayingMarks::barsCycleMs);
    if (frame == m_frame)
        return;
    m_frame = frame;
    update();
}

void PlayingBarsIndicator::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter painter(this);
    PlayingMarks::paintBars(painter, size(), m_color, m_frame);
}

void PlayingBarsIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    PlayingMarkDriver::instance().attach(this);
}

void PlayingBarsIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    PlayingMarkDriver::instance().detach(this);
}

// Ring

PreparingRingIndicator::PreparingRingIndicator(const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&PlayingMarkDriver::instance(), &PlayingMarkDriver::ticked, this, [this](qint64 nowMs) {
        if (!isVisible())
            return;
        // 225 ms into the 900 ms cycle gives 90 degrees.
        m_angle = 360.0 * double(nowMs % PlayingMarks::ringCycleMs) / PlayingMarks::ringCycleMs;
        update();
    });
}

PreparingRingIndicator::~PreparingRingIndicator() { PlayingMarkDriver::instance().detach(this); }

void PreparingRingIndicator::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    // An empty picture fails the size check in paintEvent(), which then draws the ring in the new
    // colour.
    m_ring = QImage();
    update();
}

void PreparingRingIndicator::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty())
        return;
    // The size is compared in device pixels, so a resize or a move to a screen with another ratio
    // redraws the ring: 40 px at 1.5 needs 60.
    if (m_ring.size() != pixels) {
        m_ring = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_ring.setDevicePixelRatio(ratio);
        m_ring.fill(Qt::transparent);
        QPainter ring(&m_ring);
        PlayingMarks::paintRing(ring, size(), m_color);
        ++m_ringDraws;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moves the origin to the centre, turns, and moves it back, so the ring spins in place.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_angle);
    painter.translate(-width() / 2.0, -height() / 2.0);
    painter.drawImage(QPointF(0, 0), m_ring);
}

void PreparingRingIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    PlayingMarkDriver::instance().attach(this);
}

void PreparingRingIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    PlayingMarkDriver::instance().detach(this);
}
