/*
 * Pages are opened on a navigator and draw their own entering and leaving. AppNavigator::push
 * picks the navigator, takes its lock from a table shared by the whole process, wraps the builder
 * in an AppPageRoute and hands the route over. While a transition runs, the navigator calls
 * paintTransition with a snapshot; at rest or under a player drag it calls layoutPage on the live
 * widget instead. A drag runs begin, update, end in that order, and the gesture stays open after
 * the release until the settle animation is over.
 */
#include "kit/navigation/app_navigator.h"

#include "kit/navigation/animation_controller.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "providers/theme_provider.h"

#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The lock each navigator holds, by serial (so a navigator created where a freed one lived
// starts unlocked), with the number of the lock, so a late release frees only its own.
QHash<quint64, quint64> &_transitionLockedNavigators()
{
    static QHash<quint64, quint64> locks;
    return locks;
}

quint64 _nextLockNumber()
{
    static quint64 number = 0;
    return ++number;
}

void _releaseTransitionLock(quint64 navigator, quint64 number)
{
    auto &locked = _transitionLockedNavigators();
    // Suppose lock 5 is freed because its page closed and the next push takes lock 6: the timer of
    // 5 then finds 6 stored here and leaves it alone.
    const auto it = locked.constFind(navigator);
    if (it != locked.cend() && it.value() == number)
        locked.erase(it);
}

constexpr int kLockSlackMs = 80;
constexpr int kMaxSettleMs = 260;
constexpr int kMinSettleMs = 90;
constexpr double kOpeningCornerRadius = 28.0;

double easeOutCubic(double t)
{
    // Fast start, slow end: t = 0.5 gives 0.875, where easeInCubic gives 0.125.
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
}

double easeInCubic(double t)
{
    return QEasingCurve(QEasingCurve::InCubic).valueForProgress(t);
}

} // namespace

AppRouteMotion defaultMotionFor(AppRouteChrome chrome)
{
    switch (chrome) {
    case AppRouteChrome::immersive:
        return AppRouteMotion::fullscreen;
    case AppRouteChrome::modal:
        return AppRouteMotion::modal;
    case AppRouteChrome::standard:
        break;
    }
    return AppRouteMotion::standard;
}

BottomBarBehavior defaultBottomBarBehaviorFor(AppRouteChrome chrome)
{
    return chrome == AppRouteChrome::standard ? BottomBarBehavior::fixed : BottomBarBehavior::hidden;
}

AppRouteMotionSpec motionSpec(AppRouteMotion motion)
{
    switch (motion) {
    case AppRouteMotion::standard:
        return {220, 190};
    case AppRouteMotion::fade:
        return {180, 160};
    case AppRouteMotion::fullscreen:
    case AppRouteMotion::modal:
        return {260, 220};
    case AppRouteMotion::player:
        return {530, 260};
    case AppRouteMotion::none:
        break;
    }
    return {0, 0};
}

AppPageRoute::AppPageRoute(Builder builder, AppRouteChrome chrome, std::optional<AppRouteMotion> motion,
                           std::optional<BottomBarBehavior> bottomBarBehavior, RouteSettings settings)
    : Route(Kind::page, std::move(settings))
    , m_builder(std::move(builder))
    , m_chrome(chrome)
    , m_motion(motion.value_or(defaultMotionFor(chrome)))
    , m_bottomBarBehavior(bottomBarBehavior.value_or(defaultBottomBarBehaviorFor(chrome)))
{
}

AppPageRoute::~AppPageRoute()
{
    disconnect(m_settleListener);
}

bool AppPageRoute::opaque() const
{
    // Navigator::paintedRoutes stops at a settled opaque route, so answering false here keeps the
    // pages below a player or modal page painted.
    return m_motion != AppRouteMotion::player && m_chrome != AppRouteChrome::modal;
}

QWidget *AppPageRoute::buildPage()
{
    return m_builder ? m_builder() : new QWidget;
}

void AppPageRoute::paintBackground(QPainter &painter, const QRect &frameRect) const
{
    // A player page has no background: the page below shows where it is transparent.
    if (m_motion == AppRouteMotion::player)
        return;
    const auto *theme = AppScope::find<ThemeProvider>(navigator());
    const AppTheme current = theme ? theme->theme() : AppTheme::dark;
    painter.fillRect(frameRect, ThemeProvider::pageBackgroundColorFor(current));
}

void AppPageRoute::layoutPage(const QRect &frameRect, double value, bool gestureInProgress)
{
    QWidget *p = page();
    if (!p)
        return;
    QRect target(QPoint(0, 0), frameRect.size());
    // With a height of 800 and a value of 0.75 under the finger, the page sits 800 x 0.25 = 200 px
    // down.
    if (m_motion == AppRouteMotion::player && value < 1.0) {
        // Live placement only happens under the finger, which follows the uncurved value.
        const double moved = gestureInProgress ? value : easeOutCubic(value);
        target.translate(0, static_cast<int>(std::lround(frameRect.height() * (1.0 - moved))));
    }
    if (p->geometry() != target)
        p->setGeometry(target);
}

double AppPageRoute::_openingSurfaceRadius(double value)
{
    // 28 up to a value of 0.9, then falling in a straight line to 0 at 1.0: 0.95 gives 14.
    return (1.0 - std::clamp((value - 0.9) / 0.1, 0.0, 1.0)) * kOpeningCornerRadius;
}

void AppPageRoute::paintTransition(QPainter &painter, const QPixmap &snapshot, const QRect &frameRect, double value,
                                   bool runningForward, bool gestureInProgress) const
{
    // The navigator's surface draws the painted routes with one painter, so the opacity and clip
    // set here must be undone or they would carry over to the next route.
    painter.save();
    const double w = frameRect.width();
    const double h = frameRect.height();
    switch (m_motion) {
    case AppRouteMotion::standard:
        // The slide is eased while the opacity follows the raw value: for a width of 400 the page
        // is 18 px to the right at 0 and 2.25 px at 0.5.
        painter.setOpacity(value);
        painter.drawPixmap(QPointF(frameRect.left() + 0.045 * w * (1.0 - easeOutCubic(value)), frameRect.top()),
                           snapshot);
        break;
    case AppRouteMotion::fade:
        painter.setOpacity(value);
        painter.drawPixmap(frameRect.topLeft(), snapshot);
        break;
    case AppRouteMotion::fullscreen:
    case AppRouteMotion::modal:
        painter.setOpacity(value);
        painter.drawPixmap(QPointF(frameRect.left(), frameRect.top() + 0.08 * h * (1.0 - easeOutCubic(value))),
                           snapshot);
        break;
    case AppRouteMotion::player: {
        // On a pop the value falls from 1 to 0, so the ease-in curve makes the page leave fast and
        // slow down at the end: at 0.5 it is already 87.5 % of the height down. Under the finger
        // no curve applies, so the page keeps pace with the drag.
        const bool reversing = animation() && animation()->status() == AnimationController::Status::reverse;
        const double moved = gestureInProgress ? value : (reversing ? easeInCubic(value) : easeOutCubic(value));
        const QPointF origin(frameRect.left(), frameRect.top() + h * (1.0 - moved));
        const double radius = _openingSurfaceRadius(value);
        if (!gestureInProgress && runningForward && radius > 0.01) {
            // "player-route-opening-surface": square bottom corners, arcs at the top while opening.
            QPainterPath clip;
            const QRectF r(origin, QSizeF(w, h));
            clip.moveTo(r.left(), r.bottom());
            clip.lineTo(r.left(), r.top() + radius);
            // arcTo takes the box of the full circle, hence twice the radius; angles count
            // anticlockwise, so 180 with a sweep of -90 runs clockwise from the left edge to the
            // top.
            clip.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
            clip.lineTo(r.right() - radius, r.top());
            clip.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
            clip.lineTo(r.right(), r.bottom());
            clip.closeSubpath();
            painter.setClipPath(clip);
        }
        painter.drawPixmap(origin, snapshot);
        break;
    }
    case AppRouteMotion::none:
        painter.drawPixmap(frameRect.topLeft(), snapshot);
        break;
    }
    painter.restore();
}

double AppPageRoute::playerDismissProgress() const
{
    if (m_motion != AppRouteMotion::player || !animation())
        return 0.0;
    return 1.0 - animation()->value();
}

void AppPageRoute::beginPlayerDismissGesture()
{
    if (m_motion != AppRouteMotion::player || m_gestureActive || !isCurrent() || !animation())
        return;
    animation()->stop();
    // Set before the navigator tells its observers, so they already read dismissGestureActive() as
    // true.
    m_gestureActive = true;
    navigator()->didStartUserGesture(this);
}

void AppPageRoute::updatePlayerDismissGesture(double delta)
{
    if (!m_gestureActive || !animation())
        return;
    // A downward drag lowers the value: 1.0 with a delta of 0.1 becomes 0.9. The clamp keeps an
    // upward drag from lifting the page past its resting place.
    animation()->setValue(std::clamp(animation()->value() - delta, 0.0, 1.0));
}

int AppPageRoute::_dismissSettleDurationMs(double value, double target)
{
    // From 0.7 down to 0 takes 182 ms; from 0.9 back to 1 would take 26 ms and is raised to 90.
    const double ms = std::abs(value - target) * kMaxSettleMs;
    return std::clamp(static_cast<int>(std::lround(ms)), kMinSettleMs, kMaxSettleMs);
}

void AppPageRoute::endPlayerDismissGesture(bool dismiss)
{
    if (!m_gestureActive || !animation())
        return;
    AnimationController *controller = animation();
    // Navigator::pop takes whatever route is on top, so a route that is no longer current springs
    // back rather than closing another page.
    const double target = dismiss && isCurrent() ? 0.0 : 1.0;
    const int duration = _dismissSettleDurationMs(controller->value(), target);
    if (target >= 1.0) {
        controller->animateTo(1.0, duration, QEasingCurve::OutCubic);
    } else {
        // pop() runs observers before it returns, and one of them may destroy this route; the
        // pointer tells whether the members can still be used.
        QPointer<AppPageRoute> self(this);
        navigator()->pop();
        if (!self)
            return;
        // The pop started the route's own 260 ms reverse; the release speed replaces it.
        if (controller->isAnimating())
            controller->animateTo(0.0, duration, QEasingCurve::OutCubic);
    }
    // The gesture outlasts the release: as long as it is open, the navigator keeps moving the live
    // page through layoutPage instead of switching to snapshots halfway.
    _finishWhenSettled();
}

void AppPageRoute::_finishWhenSettled()
{
    disconnect(m_settleListener);
    m_settleListener = {};
    AnimationController *controller = animation();
    if (!controller || !controller->isAnimating()) {
        _endGesture();
        return;
    }
    m_settleListener = connect(controller, &AnimationController::statusChanged, this,
                               [this](AnimationController::Status status) {
                                   if (status != AnimationController::Status::completed
                                       && status != AnimationController::Status::dismissed)
                                       return;
                                   disconnect(m_settleListener);
                                   m_settleListener = {};
                                   _endGesture();
                               });
}

void AppPageRoute::_endGesture()
{
    // Both the settle listener and dispose() come here; the flag makes a second call do nothing,
    // so the navigator hears of the end once.
    if (!m_gestureActive)
        return;
    m_gestureActive = false;
    if (navigator())
        navigator()->didStopUserGesture();
}

void AppPageRoute::dispose()
{
    disconnect(m_settleListener);
    m_settleListener = {};
    // Without this, a route disposed of in mid-drag would remain the navigator's gesture route.
    _endGesture();
    Route::dispose();
}

bool AppNavigator::isTransitionLocked(const Navigator *navigator)
{
    return navigator && _transitionLockedNavigators().contains(navigator->serial());
}

bool AppNavigator::_tryLockTransition(Navigator *navigator, AppRouteMotion motion)
{
    auto &locked = _transitionLockedNavigators();
    const quint64 key = navigator->serial();
    if (locked.contains(key))
        return false;
    // For the standard motion the window is 220 + 80 = 300 ms, for the player 610 ms. The callback
    // holds the serial and number rather than the navigator, so it also clears the entry of a
    // navigator that was destroyed meanwhile.
    const quint64 number = _nextLockNumber();
    locked.insert(key, number);
    // The timer frees the lock, whether the push finished or was interrupted; a push also frees
    // it when its page is closed (see push()). A precise timer: a coarse one may fire up to 5 %
    // early, which shortens the window by more than a frame for the longest motions.
    QTimer::singleShot(motionSpec(motion).pushMs + kLockSlackMs, Qt::PreciseTimer, qApp,
                       [key, number] { _releaseTransitionLock(key, number); });
    return true;
}

RouteFuture AppNavigator::push(QWidget *context, AppPageRoute::Builder page, const AppPushOptions &options)
{
    const bool toRoot = options.rootNavigator.value_or(options.chrome == AppRouteChrome::immersive);
    Navigator *navigator = toRoot ? Navigator::rootOf(context) : Navigator::of(context);
    if (!navigator)
        return RouteFuture::completed();
    const AppRouteMotion motion = options.motion.value_or(defaultMotionFor(options.chrome));
    if (!_tryLockTransition(navigator, motion))
        return RouteFuture::completed();
    const quint64 key = navigator->serial();
    const quint64 number = _transitionLockedNavigators().value(key);
    auto *route = new AppPageRoute(std::move(page), options.chrome, motion, options.bottomBarBehavior,
                                   options.settings);
    RouteFuture future = navigator->push(route);
    // The lock keeps a second tap from pushing the page twice; once the page is closed again
    // there is nothing left to double, so the next push (a tap right after going back) goes.
    future.then(qApp, [key, number](const QVariant &) { _releaseTransitionLock(key, number); });
    return future;
}

bool AppNavigator::maybePopNestedNavigator(Navigator *navigator)
{
    if (!navigator || !navigator->canPop())
        return false;
    // The answer is true even when the top route refuses through willPop(): the caller learns that
    // the back request was dealt with, not that a page closed.
    navigator->maybePop();
    return true;
}
