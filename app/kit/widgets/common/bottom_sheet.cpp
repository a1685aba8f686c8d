/*
 * Puts a caller's content widget into a panel that slides up from the bottom edge and follows the
 * mouse while it is dragged. The panel only measures the mouse; the route turns the distance into
 * the animation's value, and layoutPage() turns that value into a position. A drag runs through
 * beginDrag(), updateDrag() and endDrag(), which either pops the route or animates back to 1. The
 * dragging flag stays set until that last animation settles, so the navigator hears of the start
 * and the stop of a gesture once each.
 */
#include "kit/widgets/common/bottom_sheet.h"

#include "kit/navigation/animation_controller.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QEasingCurve>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kHandleArea = 28;
constexpr const char *kOwnPanel = "vh.sheetOwnPanel";

// The sheet's panel: rounded top corners, the handle, the content below it.
class BottomSheetPanel : public QWidget {
public:
    BottomSheetPanel(ModalBottomSheetRoute *route, QWidget *content)
        : m_route(route)
        , m_ownPanel(bottomSheetPaintsOwnPanel(content))
    {
        setObjectName(QStringLiteral("bottomSheet"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto *column = new QVBoxLayout(this);
        // The strip above the content holds the handle, drawn from y 10 to 14; a content with its
        // own panel gets the full height.
        column->setContentsMargins(0, m_ownPanel ? 0 : kHandleArea, 0, 0);
        column->setSpacing(0);
        // The layout makes the panel the content's parent, so the content is deleted with it.
        if (content)
            column->addWidget(content);
        m_content = content;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_ownPanel)
            return;
        // A content that publishes a theme of its own is drawn on that theme's card.
        const ThemePalette p = ThemePalette::of(m_content ? m_content.data() : this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.card);
        const double r = p.sheetRadius;
        // The shape reaches one radius below the widget, where its lower corners are cut off: with
        // a radius of 16 a 300 px panel draws a 316 px shape and shows a straight bottom edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
        painter.setBrush(p.handle);
        painter.drawRoundedRect(QRectF(width() / 2.0 - 18, 10, 36, 4), 2, 2);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Global coordinates, because the panel itself moves during the drag and a position local
        // to it would shift along.
        m_pressY = event->globalPosition().y();
        m_lastY = m_pressY;
        m_clock.start();
        m_velocity = 0;
        m_route->beginDrag();
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_route->isDragging())
            return;
        const double y = event->globalPosition().y();
        // Two moves within the same millisecond would divide by zero, hence at least 1. The
        // velocity comes from the latest move alone: 7 px in 10 ms is 700 px/s.
        const qint64 ms = std::max<qint64>(1, m_clock.restart());
        m_velocity = (y - m_lastY) * 1000.0 / double(ms);
        m_lastY = y;
        m_route->updateDrag(y - m_pressY);
    }

    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (m_route->isDragging())
            m_route->endDrag(m_velocity);
    }

private:
    ModalBottomSheetRoute *m_route;
    bool m_ownPanel;
    QPointer<QWidget> m_content;
    double m_pressY = 0;
    double m_lastY = 0;
    double m_velocity = 0;
    QElapsedTimer m_clock;
};

// The panel must already have its final width, as a wrapping content's height depends on it. The
// upper limit is applied last and wins over the 76 px minimum: a frame 80 px high allows 72 px.
int panelHeight(const QWidget *panel, const QRect &frame)
{
    const int width = panel->width();
    const int wanted = panel->hasHeightForWidth() ? panel->heightForWidth(width) : panel->sizeHint().height();
    return std::min(std::max(wanted, kHandleArea + 48), int(frame.height() * 0.9));
}

} // namespace

void setBottomSheetPaintsOwnPanel(QWidget *content)
{
    if (content)
        content->setProperty(kOwnPanel, true);
}

bool bottomSheetPaintsOwnPanel(const QWidget *content)
{
    return content && content->property(kOwnPanel).toBool();
}

ModalBottomSheetRoute::ModalBottomSheetRoute(Builder content, bool dismissible, RouteSettings settings)
    : PopupRoute(std::move(settings))
    , m_content(std::move(content))
    , m_dismissible(dismissible)
{
}

QColor ModalBottomSheetRoute::barrierColor() const
{
    return ThemePalette::of(navigator()).scrim;
}

QWidget *ModalBottomSheetRoute::buildPage()
{
    return new BottomSheetPanel(this, m_content ? m_content() : nullptr);
}

void ModalBottomSheetRoute::layoutPage(const QRect &frameRect, double value, bool)
{
    QWidget *p = page();
    if (!p)
        return;
    const ThemePalette palette = ThemePalette::of(navigator());
    const int width = std::min(palette.maxSheetWidth, frameRect.width());
    p->resize(width, p->height());
    const int height = panelHeight(p, frameRect);
    // Live placement follows the finger, so it uses the uncurved value.
    const int y = frameRect.height() - int(std::lround(height * value));
    // The value is the share of the panel in view: in an 800 px frame a 400 px panel at 0.75 has
    // its top at 800 - 300 = 500.
    p->setGeometry((frameRect.width() - width) / 2, y, width, height);
}

void ModalBottomSheetRoute::paintTransition(QPainter &painter, const QPixmap &snapshot, const QRect &frameRect,
                                            double value, bool, bool) const
{
    QColor barrier = barrierColor();
    barrier.setAlphaF(barrier.alphaF() * value);
    painter.fillRect(frameRect, barrier);
    const QWidget *p = page();
    const int height = p ? p->height() : frameRect.height();
    // Eased here only, for the snapshot: at value 0.5 OutCubic gives 0.875, so a 400 px panel is
    // drawn 50 px below its resting place.
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(value);
    painter.drawPixmap(QPointF(frameRect.left(), frameRect.top() + (1.0 - eased) * height), snapshot);
}

void ModalBottomSheetRoute::beginDrag()
{
    if (!m_dismissible || m_dragging || !isCurrent() || !animation())
        return;
    // An animation still running would keep moving the value against the finger.
    animation()->stop();
    disconnect(m_settle);
    m_dragging = true;
    navigator()->didStartUserGesture(this);
}

void ModalBottomSheetRoute::updateDrag(double dy)
{
    if (!m_dragging || !page())
        return;
    const double h = std::max(1, page()->height());
    // Upward movement counts as none, so the sheet never rises above its resting place. On a 400
    // px panel, 100 px down gives 0.75, which is just enough to close it.
    animation()->setValue(std::clamp(1.0 - std::max(0.0, dy) / h, 0.0, 1.0));
}

void ModalBottomSheetRoute::endDrag(double velocity)
{
    if (!m_dragging)
        return;
    AnimationController *controller = animation();
    const bool close = (1.0 - controller->value()) >= kDismissFraction || velocity >= kDismissVelocity;
    if (close && isCurrent()) {
        // The pop may delete this route; the guard keeps the rest of the method from touching it
        // then.
        QPointer<ModalBottomSheetRoute> self(this);
        navigator()->pop();
        if (!self)
            return;
    } else {
        // The time shrinks with the way left, down to 90 ms. A sheet let go above 0.75 has under
        // 63 ms to go by that measure and so takes the minimum.
        controller->animateTo(1.0, std::clamp(int((1.0 - controller->value()) * 250), 90, 250), QEasingCurve::OutCubic);
    }
    // With nothing running, no status change would come to end the gesture.
    if (!controller->isAnimating()) {
        endGesture();
        return;
    }
    m_settle = connect(controller, &AnimationController::statusChanged, this, [this](AnimationController::Status s) {
        if (s == AnimationController::Status::completed || s == AnimationController::Status::dismissed) {
            disconnect(m_settle);
            endGesture();
        }
    });
}

// Reached from a settled animation and from dispose(); the flag makes a second call do nothing. It
// is cleared before the navigator is told, so a call back into the route finds the drag over.
void ModalBottomSheetRoute::endGesture()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (navigator())
        navigator()->didStopUserGesture();
}

void ModalBottomSheetRoute::dispose()
{
    // A sheet disposed of in mid-drag still has to report the end of its gesture, which happens
    // before the base class disposes of the route.
    disconnect(m_settle);
    endGesture();
    PopupRoute::dispose();
}

RouteFuture showAppBottomSheet(QWidget *context, std::function<QWidget *()> content, bool dismissible,
                               RouteSettings settings)
{
    // Without a navigator the content is never built and the caller gets a future that is already
    // complete.
    Navigator *navigator = Navigator::rootOf(context);
    if (!navigator)
        return RouteFuture::completed();
    return navigator->push(new ModalBottomSheetRoute(std::move(content), dismissible, std::move(settings)));
}
