/*
 * Turns overshoot at the top of a scroll area into a refresh request and shows its progress on a
 * chip. The event filter on the viewport feeds the overshoot to setPullDistance(), and the
 * scroller's state change calls release(), which decides whether to emit refreshRequested(). Both
 * paths, as well as setRefreshing(), end in place(), which derives the chip's position, progress
 * and visibility from the pull and the refreshing flag. The refreshing state lasts until
 * setRefreshing(false) is called from outside.
 */
#include "kit/widgets/common/pull_to_refresh.h"

#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_scroll_behavior.h"
#include "kit/widgets/common/gif_loading_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QScrollEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QScroller>

#include <cmath>

// A round chip above the list: an arc that fills while pulling, the wave while refreshing.
class PullToRefresh::Indicator : public QWidget {
public:
    explicit Indicator(QWidget *parent)
        : QWidget(parent)
        , m_wave(new GifLoadingWidget(24, QColor::fromRgba(0xFF00BCD4), 800, this))
    {
        setObjectName(QStringLiteral("pullToRefreshIndicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(40, 40);
        m_wave->move(8, 8);
        m_wave->hide();
        hide();
    }
    double progress = 0;
    void setRefreshing(bool on) { m_wave->setVisible(on); update(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.card);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // The wave child draws itself over the disc, so the arc is left out.
        if (m_wave->isVisible())
            return;
        painter.setPen(QPen(p.loadingIndicator, 3, Qt::SolidLine, Qt::RoundCap));
        // Progress can exceed 1 and is capped to one full turn. At 0.5 the arc runs 180 degrees
        // clockwise from 12 o'clock.
        painter.drawArc(QRectF(rect()).adjusted(10, 10, -10, -10), 90 * 16, -int(360 * 16 * std::min(1.0, progress)));
    }

private:
    GifLoadingWidget *m_wave;
};

PullToRefresh::PullToRefresh(QAbstractScrollArea *area)
    : QObject(area)
    , m_area(area)
    , m_indicator(new Indicator(area))
{
    AppScrollBehavior::apply(area);
    area->viewport()->installEventFilter(this);
    connect(QScroller::scroller(area->viewport()), &QScroller::stateChanged, this, [this](QScroller::State state) {
        // Letting go ends the drag: the scroller starts its fling or settles.
        if (state == QScroller::Scrolling || state == QScroller::Inactive)
            release();
    });
}

void PullToRefresh::setPullDistance(double px)
{
    m_pull = std::max(0.0, px);
    // The farthest pull is kept, so easing back before letting go still counts as a refresh.
    m_maxPull = std::max(m_maxPull, m_pull);
    place();
}

void PullToRefresh::release()
{
    // Decided before the fields are cleared. A pull during a running refresh does not ask for
    // another.
    const bool trigger = m_maxPull >= kThresholdPx && !m_refreshing;
    m_maxPull = 0;
    m_pull = 0;
    if (trigger) {
        // Set before the signal, so a receiver that finishes at once can call setRefreshing(false)
        // and have it hold.
        setRefreshing(true);
        Q_EMIT refreshRequested();
    }
    place();
}

void PullToRefresh::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    m_indicator->setRefreshing(refreshing);
    place();
}

void PullToRefresh::place()
{
    if (!m_area)
        return;
    // While refreshing the chip rests at the threshold; a pull can carry it half as far again.
    const double shown = m_refreshing ? kThresholdPx : std::min<double>(m_pull, kThresholdPx * 1.5);
    m_indicator->progress = shown / kThresholdPx;
    m_indicator->setVisible(shown > 4);
    const QRect vp = m_area->viewport()->geometry();
    // The chip is a child of the area, so the viewport's geometry is in the right coordinates. Its
    // centre moves 0.6 px per pixel shown: at 50 it lies 30 px below the viewport's top.
    m_indicator->move(vp.center().x() - m_indicator->width() / 2, vp.top() + int(shown * 0.6) - m_indicator->height() / 2);
    m_indicator->raise();
    m_indicator->update();
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched)
    if (event->type() == QEvent::Scroll) {
        auto *scroll = static_cast<QScrollEvent *>(event);
        // Read from the scroll bar, so that overshoot counts as a pull when the list is at its
        // start.
        const bool atTop = !m_area || m_area->verticalScrollBar()->value() <= m_area->verticalScrollBar()->minimum();
        // Overshoot past the top comes as a negative vertical distance.
        if (atTop && scroll->overshootDistance().y() < 0)
            setPullDistance(-scroll->overshootDistance().y());
        else if (m_pull > 0)
            setPullDistance(0);
    } else if (event->type() == QEvent::Resize) {
        // Centres the chip again for the new viewport width.
        place();
    }
    // The events are watched, not consumed, so the area still scrolls and resizes as usual.
    return false;
}
