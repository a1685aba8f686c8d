#pragma once

#include "kit/navigation/route.h"

#include <QtCore/QMetaObject>

#include <functional>
#include <optional>

class Navigator;
class QWidget;

// Which navigator a page goes to and the defaults it gets.
enum class AppRouteChrome { standard, immersive, modal };
// How a page enters and leaves.
enum class AppRouteMotion { standard, fade, fullscreen, modal, player, none };
// What the five-tab shell shows of its bottom chrome while the page is the tab's top route.
enum class BottomBarBehavior { fixed, hideOnScroll, miniPlayerOnly, hidden };

struct AppRouteMotionSpec {
    int pushMs;
    int popMs;
};

AppRouteMotion defaultMotionFor(AppRouteChrome chrome);
BottomBarBehavior defaultBottomBarBehaviorFor(AppRouteChrome chrome);
AppRouteMotionSpec motionSpec(AppRouteMotion motion);

// A page route with its own motion, route background and bottom-bar behaviour.
// Routes of the player motion can be dragged down to close.
class AppPageRoute : public Route {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *()>;

    AppPageRoute(Builder builder, AppRouteChrome chrome = AppRouteChrome::standard,
                 std::optional<AppRouteMotion> motion = std::nullopt,
                 std::optional<BottomBarBehavior> bottomBarBehavior = std::nullopt, RouteSettings settings = {});
    ~AppPageRoute() override;

    AppRouteChrome chrome() const { return m_chrome; }
    AppRouteMotion motion() const { return m_motion; }
    BottomBarBehavior bottomBarBehavior() const { return m_bottomBarBehavior; }
    bool dismissGestureActive() const { return m_gestureActive; }

    bool opaque() const override;
    int transitionDurationMs() const override { return motionSpec(m_motion).pushMs; }
    int reverseTransitionDurationMs() const override { return motionSpec(m_motion).popMs; }
    void layoutPage(const QRect &frameRect, double value, bool gestureInProgress) override;
    void paintTransition(QPainter &painter, const QPixmap &snapshot, const QRect &frameRect, double value,
                         bool runningForward, bool gestureInProgress) const override;
    void paintBackground(QPainter &painter, const QRect &frameRect) const override;
    bool followsGestureLive() const override { return m_motion == AppRouteMotion::player; }

    // 0 unless the motion is player; then 1 minus the route animation's value.
    double playerDismissProgress() const;
    void beginPlayerDismissGesture();
    // delta: the drag distance as a fraction of the screen height, positive downwards.
    void updatePlayerDismissGesture(double delta);
    void endPlayerDismissGesture(bool dismiss);

    // The settle time of a released drag: |value - target| x 260 ms, clamped to 90..260 ms.
    static int _dismissSettleDurationMs(double value, double target);
    // Radius of the top corners while a player page opens; 0 in the last tenth.
    static double _openingSurfaceRadius(double value);

protected:
    QWidget *buildPage() override;
    void dispose() override;

private:
    void _finishWhenSettled();
    void _endGesture();

    Builder m_builder;
    AppRouteChrome m_chrome;
    AppRouteMotion m_motion;
    BottomBarBehavior m_bottomBarBehavior;
    bool m_gestureActive = false;
    QMetaObject::Connection m_settleListener;
};

// The named values of AppNavigator::push.
struct AppPushOptions {
    std::optional<BottomBarBehavior> bottomBarBehavior;
    AppRouteChrome chrome = AppRouteChrome::standard;
    std::optional<AppRouteMotion> motion;
    std::optional<bool> rootNavigator;
    RouteSettings settings;

    AppPushOptions &withBottomBarBehavior(BottomBarBehavior v) { bottomBarBehavior = v; return *this; }
    AppPushOptions &withChrome(AppRouteChrome v) { chrome = v; return *this; }
    AppPushOptions &withMotion(AppRouteMotion v) { motion = v; return *this; }
    AppPushOptions &withRootNavigator(bool v) { rootNavigator = v; return *this; }
    AppPushOptions &withSettings(RouteSettings v) { settings = std::move(v); return *this; }
};

// The one entry point that opens pages. A navigator refuses a second push while the first
// one's transition runs (its push duration plus 80 ms).
class AppNavigator {
public:
    // Builds the page only when the push is accepted; a refused push answers a completed null future.
    static RouteFuture push(QWidget *context, AppPageRoute::Builder page, const AppPushOptions &options = {});
    // Pops the top route of the navigator when it can pop; answers whether it asked.
    static bool maybePopNestedNavigator(Navigator *navigator);

    static bool isTransitionLocked(const Navigator *navigator);
    static bool _tryLockTransition(Navigator *navigator, AppRouteMotion motion);
};
