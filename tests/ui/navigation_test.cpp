/*
 * Checks how pages and popups are opened, locked, dragged and closed on two nested navigators.
 * Most tests build a Shell, take the tab's first page as context and push through AppNavigator,
 * which picks the tab or the root navigator and locks the chosen one while the page moves in.
 * Pushing on a Navigator directly goes around that lock, which the popup tests use to stack routes
 * without waiting. Timings are real, so waits run the event loop and the limits leave room for
 * slow machines.
 */
#include "kit/navigation/animation_controller.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "kit/navigation/popup_route.h"
#include "kit/navigation/popup_route_chrome.h"
#include "kit/navigation/route_dismissal.h"
#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// A popup that opens and closes at once, like a dialog with no motion.
class InstantPopup : public PopupRoute {
public:
    using PopupRoute::PopupRoute;
    // With no motion in either direction, the dismissal tests can check the route list right after
    // each call.
    int transitionDurationMs() const override { return 0; }
    int reverseTransitionDurationMs() const override { return 0; }

protected:
    QWidget *buildPage() override { return new QLabel(QStringLiteral("popup")); }
};

// The object name repeats the text so that a test can tell which page is on top.
QWidget *makePage(const QString &name)
{
    auto *label = new QLabel(name);
    label->setObjectName(name);
    return label;
}

// A window with a root navigator and a tab navigator inside its first page.
struct Shell {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Navigator *root = nullptr;
    Navigator *tab = nullptr;

    // The height of 800 and the zero margins matter to the drag test, which expects a quarter of
    // the way down to be 200 pixels.
    Shell()
    {
        window->resize(402, 800);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        // The builder stores the tab navigator through this, and the push on tab below uses it at
        // once. That works because push() on the root runs the builder before it returns.
        root->push(new PageRoute([this] {
            auto *page = new QWidget;
            auto *l = new QVBoxLayout(page);
            l->setContentsMargins(0, 0, 0, 0);
            tab = new Navigator(page);
            l->addWidget(tab);
            return page;
        }, {QStringLiteral("shell"), {}}));
        tab->push(new PageRoute([] { return makePage(QStringLiteral("home")); }, {QStringLiteral("home"), {}}));
        window->show();
    }
};

// Waits until the navigator's lock has been freed by its timer.
qint64 msUntilUnlocked(Navigator *navigator)
{
    QElapsedTimer timer;
    timer.start();
    // qWait() runs the event loop, without which the lock's timer could not fire. A lock that is
    // never freed ends the loop at 3000 ms, above the limits the callers accept, so it shows up as
    // a failed check and not as a hang.
    while (AppNavigator::isTransitionLocked(navigator) && timer.elapsed() < 3000)
        QTest::qWait(5);
    return timer.elapsed();
}

} // namespace

class NavigationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A refused push returns a future that is already completed with an invalid result, and its
    // page builder is never run. The two routes counted in the tab are "home" and "a". An accepted
    // push stays uncompleted until its page is closed.
    void secondPushDuringTransitionIsRefused()
    {
        Shell shell;
        QWidget *context = shell.tab->currentRoute()->page();
        RouteFuture first = AppNavigator::push(context, [] { return makePage(QStringLiteral("a")); });
        bool built = false;
        RouteFuture second = AppNavigator::push(context, [&] {
            built = true;
            return makePage(QStringLiteral("b"));
        });
        QVERIFY(!first.isCompleted());
        QVERIFY(second.isCompleted());
        QVERIFY(!second.result().isValid());
        QVERIFY(!built);
        QCOMPARE(shell.tab->routes().size(), 2);
        // A push on the root navigator is not held back by the tab's lock.
        RouteFuture onRoot = AppNavigator::push(context, [] { return makePage(QStringLiteral("player")); },
                                                AppPushOptions().withChrome(AppRouteChrome::immersive));
        QVERIFY(!onRoot.isCompleted());
        QCOMPARE(shell.root->routes().size(), 2);
    }

    // Each window is the motion's push duration plus 80 ms: standard 220 + 80 = 300, fade 180 + 80
    // = 260, player 530 + 80 = 610. With no motion the 80 ms remain, so even an instant page holds
    // off a double tap.
    void lockWindowIsPushDurationPlus80_data()
    {
        QTest::addColumn<int>("motion");
        QTest::addColumn<int>("windowMs");
        QTest::newRow("standard") << int(AppRouteMotion::standard) << 300;
        QTest::newRow("fade") << int(AppRouteMotion::fade) << 260;
        QTest::newRow("none") << int(AppRouteMotion::none) << 80;
        QTest::newRow("player") << int(AppRouteMotion::player) << 610;
    }
    void lockWindowIsPushDurationPlus80()
    {
        QFETCH(int, motion);
        QFETCH(int, windowMs);
        Shell shell;
        QWidget *context = shell.tab->currentRoute()->page();
        AppNavigator::push(context, [] { return makePage(QStringLiteral("a")); },
                           AppPushOptions().withMotion(AppRouteMotion(motion)));
        QVERIFY(AppNavigator::isTransitionLocked(shell.tab));
        const qint64 waited = msUntilUnlocked(shell.tab);
        // The clock starts only after push() has returned, when the lock is already running, so
        // the measured time can fall slightly short of the window; 5 ms are allowed for that. The
        // upper limit is wide because a busy machine delays timers.
        QVERIFY2(waited >= windowMs - 5, qPrintable(QString::number(waited)));
        QVERIFY2(waited < windowMs + 1000, qPrintable(QString::number(waited)));
        RouteFuture again = AppNavigator::push(context, [] { return makePage(QStringLiteral("b")); });
        QVERIFY(!again.isCompleted());
        QCOMPARE(shell.tab->routes().size(), 3);
    }

    // Going back frees the lock: a tap right after closing a page opens the next one. A lock
    // taken after that is not freed early by the closed page's own timer.
    void closingThePageFreesItsLock()
    {
        // The timeline: the first push locks for 610 ms but is popped at once, the second follows
        // at about 300 ms and locks until about 910. The check at 700 falls between the two ends,
        // so the lock found there can only be the second one's. The player motion is used because
        // its long window leaves room for this.
        Shell shell;
        QWidget *context = shell.tab->currentRoute()->page();
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        AppNavigator::push(context, [] { return makePage(QStringLiteral("a")); },
                           AppPushOptions().withMotion(AppRouteMotion::player));
        QVERIFY(AppNavigator::isTransitionLocked(shell.tab));
        shell.tab->pop();
        QVERIFY(!AppNavigator::isTransitionLocked(shell.tab));
        QTest::qWait(300);
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        RouteFuture b = AppNavigator::push(context, [] { return makePage(QStringLiteral("b")); },
                                           AppPushOptions().withMotion(AppRouteMotion::player));
        QVERIFY(!b.isCompleted());
        QCOMPARE(shell.tab->currentRoute()->page()->objectName(), QStringLiteral("b"));
        // The first push's window (610 ms) ends while the second's still runs.
        while (sinceFirst.elapsed() < 700)
            QTest::qWait(10);
        // From 600 ms on, the second window may have ended by itself, and a free lock would say
        // nothing about the first timer. Such a run is skipped, not failed.
        if (sinceSecond.elapsed() >= 600)
            QSKIP("the machine was too slow to see the first window end inside the second");
        QVERIFY(AppNavigator::isTransitionLocked(shell.tab));
    }

    // The immersive chrome brings its own motion, a hidden bottom bar and the root navigator.
    // withRootNavigator(false) keeps the page in the tab and leaves the other two defaults as they
    // are.
    void chromeDefaultsAndOverrides()
    {
        Shell shell;
        QWidget *context = shell.tab->currentRoute()->page();
        AppNavigator::push(context, [] { return makePage(QStringLiteral("imm")); },
                           AppPushOptions().withChrome(AppRouteChrome::immersive).withRootNavigator(false));
        auto *route = qobject_cast<AppPageRoute *>(shell.tab->currentRoute());
        QVERIFY(route);
        QCOMPARE(route->motion(), AppRouteMotion::fullscreen);
        QCOMPARE(route->bottomBarBehavior(), BottomBarBehavior::hidden);
        QCOMPARE(shell.root->routes().size(), 1);

        // Explicit options win over the chrome's defaults in whatever order they are given: the
        // bar behavior is set before withChrome() here, the motion after it. The tab is still
        // locked by the push above, but this page goes to the root.
        AppNavigator::push(context, [] { return makePage(QStringLiteral("x")); },
                           AppPushOptions().withBottomBarBehavior(BottomBarBehavior::miniPlayerOnly).withChrome(AppRouteChrome::immersive).withMotion(AppRouteMotion::fade));
        auto *onRoot = qobject_cast<AppPageRoute *>(shell.root->currentRoute());
        QVERIFY(onRoot);
        QCOMPARE(onRoot->motion(), AppRouteMotion::fade);
        QCOMPARE(onRoot->bottomBarBehavior(), BottomBarBehavior::miniPlayerOnly);
    }

    // The modal chrome and the player motion make a route see-through, so the page below must stay
    // visible. The player motion does so even under the immersive chrome, which is opaque by
    // itself. These routes are never pushed, so the values have to hold without a navigator or a
    // running animation.
    void opacityByChromeAndMotion()
    {
        auto page = [] { return new QWidget; };
        QVERIFY(AppPageRoute(page).opaque());
        QVERIFY(AppPageRoute(page, AppRouteChrome::immersive).opaque());
        QVERIFY(!AppPageRoute(page, AppRouteChrome::modal).opaque());
        QVERIFY(!AppPageRoute(page, AppRouteChrome::immersive, AppRouteMotion::player).opaque());
        QCOMPARE(AppPageRoute(page, AppRouteChrome::modal).motion(), AppRouteMotion::modal);
        QCOMPARE(AppPageRoute(page).bottomBarBehavior(), BottomBarBehavior::fixed);
        QCOMPARE(AppPageRoute(page, AppRouteChrome::standard).playerDismissProgress(), 0.0);
    }

    void popOrderAndResults()
    {
        Shell shell;
        QWidget *context = shell.tab->currentRoute()->page();
        RouteFuture a = AppNavigator::push(context, [] { return makePage(QStringLiteral("a")); },
                                           AppPushOptions().withMotion(AppRouteMotion::none));
        // Even without motion the tab stays locked for 80 ms. Without this wait the push of "b"
        // would be refused and its future completed from the start.
        QVERIFY(msUntilUnlocked(shell.tab) < 2000);
        RouteFuture b = AppNavigator::push(context, [] { return makePage(QStringLiteral("b")); },
                                           AppPushOptions().withMotion(AppRouteMotion::none));
        QCOMPARE(shell.tab->routes().size(), 3);
        QCOMPARE(shell.tab->currentRoute()->page()->objectName(), QStringLiteral("b"));
        // The value goes to the future of the popped route alone; "a" stays open until it is
        // popped itself.
        shell.tab->pop(QStringLiteral("from b"));
        QVERIFY(b.isCompleted());
        QCOMPARE(b.result().toString(), QStringLiteral("from b"));
        QVERIFY(!a.isCompleted());
        QCOMPARE(shell.tab->currentRoute()->page()->objectName(), QStringLiteral("a"));
        QVERIFY(AppNavigator::maybePopNestedNavigator(shell.tab));
        QVERIFY(a.isCompleted());
        // Only its first route left: nothing is popped.
        QVERIFY(!AppNavigator::maybePopNestedNavigator(shell.tab));
        // A null navigator is accepted and reported as nothing popped.
        QVERIFY(!AppNavigator::maybePopNestedNavigator(nullptr));
        QCOMPARE(shell.tab->routes().size(), 1);
    }

    // Takes a route out from under another one, which pop() cannot do as it removes the top. The
    // counts include the shell's first page: three routes, then two, then one.
    void dismissRouteExactlyRemovesOnlyThatRoute()
    {
        Shell shell;
        auto *lower = new InstantPopup({QStringLiteral("lower"), {}});
        auto *upper = new InstantPopup({QStringLiteral("upper"), {}});
        RouteFuture lowerResult = shell.root->push(lower);
        shell.root->push(upper);
        // Turns null if the route is deleted, so the repeated dismissal below gets either null or
        // a route that has left the navigator. Both have to return false.
        QPointer<Route> lowerGuard(lower);
        QVERIFY(dismissRouteExactly(shell.root, lower, 7));
        QCOMPARE(lowerResult.result().toInt(), 7);
        QCOMPARE(shell.root->currentRoute(), upper);
        QCOMPARE(shell.root->routes().size(), 2);
        QVERIFY(!dismissRouteExactly(shell.root, lowerGuard.data()));
        QVERIFY(dismissRouteExactly(shell.root, upper));
        QCOMPARE(shell.root->routes().size(), 1);
        QVERIFY(!dismissRouteExactly(shell.root, upper));
    }

    // Two things are needed to keep the bottom chrome: the route is a popup, and its arguments
    // hold a PopupRouteChromeSettings. The page carries the same arguments as the second popup and
    // is still turned down.
    void popupChromeSettingsRule()
    {
        InstantPopup plain;
        InstantPopup keeps({QString(), QVariant::fromValue(PopupRouteChromeSettings{})});
        AppPageRoute page([] { return new QWidget; }, AppRouteChrome::standard, std::nullopt, std::nullopt,
                          {QString(), QVariant::fromValue(PopupRouteChromeSettings{})});
        QVERIFY(!popupRouteKeepsBottomChrome(&plain));
        QVERIFY(popupRouteKeepsBottomChrome(&keeps));
        QVERIFY(!popupRouteKeepsBottomChrome(&page));
    }

    // The rows follow 260 ms times the distance left, but at least 90 ms. From 0.5 to 0.0 that is
    // 130; from 0.9 to 1.0 it would be 26 and becomes 90; the full way takes 260.
    void dismissSettleDurations_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("target");
        QTest::addColumn<int>("ms");
        QTest::newRow("half way, closing") << 0.5 << 0.0 << 130;
        QTest::newRow("90% open, settling back") << 0.9 << 1.0 << 90;
        QTest::newRow("fully down, settling back") << 0.0 << 1.0 << 260;
        QTest::newRow("nearly closed") << 0.01 << 0.0 << 90;
    }
    void dismissSettleDurations()
    {
        QFETCH(double, value);
        QFETCH(double, target);
        QFETCH(int, ms);
        QCOMPARE(AppPageRoute::_dismissSettleDurationMs(value, target), ms);
    }

    // The radius stays at 28 up to a value of 0.9 and then falls in a straight line to 0 at 1.0.
    // Half way along that last stretch, at 0.95, it is 14, compared with a tolerance because 0.95
    // and 0.9 have no exact binary form.
    void openingSurfaceCorners()
    {
        QCOMPARE(AppPageRoute::_openingSurfaceRadius(0.0), 28.0);
        QCOMPARE(AppPageRoute::_openingSurfaceRadius(0.9), 28.0);
        QVERIFY(qAbs(AppPageRoute::_openingSurfaceRadius(0.95) - 14.0) < 1e-9);
        QCOMPARE(AppPageRoute::_openingSurfaceRadius(1.0), 0.0);
    }

    void dragToCloseThePlayer()
    {
        Shell shell;
        QWidget *context = shell.tab->currentRoute()->page();
        RouteFuture closed = AppNavigator::push(context, [] { return makePage(QStringLiteral("player")); },
                                                AppPushOptions().withChrome(AppRouteChrome::immersive).withMotion(AppRouteMotion::player));
        auto *route = qobject_cast<AppPageRoute *>(shell.root->currentRoute());
        QVERIFY(route);
        // The drag works on the route's own animation value, so the opening run has to be over
        // before 1.0 can stand for fully open.
        QTRY_COMPARE_WITH_TIMEOUT(route->animation()->status(), AnimationController::Status::completed, ::vhtest::waitBudget(3000));
        QCOMPARE(route->playerDismissProgress(), 0.0);

        // Updates and ends without an active gesture do nothing.
        route->updatePlayerDismissGesture(0.5);
        route->endPlayerDismissGesture(true);
        QCOMPARE(route->animation()->value(), 1.0);

        route->beginPlayerDismissGesture();
        QVERIFY(route->dismissGestureActive());
        QVERIFY(shell.root->userGestureInProgress());
        // The argument is a step as a share of the height, taken off the animation value: 1.0 -
        // 0.25 = 0.75. The dismiss progress is the rest, 0.25.
        route->updatePlayerDismissGesture(0.25);
        QCOMPARE(route->animation()->value(), 0.75);
        QCOMPARE(route->playerDismissProgress(), 0.25);
        // The live page sits under the finger: a quarter of the height down.
        QCOMPARE(route->page()->y(), 200);

        // Released 10% down without dismissing: back open in 90 ms.
        route->updatePlayerDismissGesture(-0.15);
        // The steps add up: 0.25 - 0.15 leaves the page 0.10 down. The way back is short enough
        // for the 90 ms minimum, and the gesture counts as active until that run ends.
        route->endPlayerDismissGesture(false);
        QCOMPARE(route->animation()->lastRunDurationMs(), 90);
        QTRY_VERIFY_WITH_TIMEOUT(!route->dismissGestureActive(), ::vhtest::waitBudget(2000));
        QVERIFY(!shell.root->userGestureInProgress());
        QCOMPARE(route->animation()->value(), 1.0);

        // Half way down and released with dismiss: closes in 130 ms.
        route->beginPlayerDismissGesture();
        route->updatePlayerDismissGesture(0.5);
        // The route leaves the list and completes its future at once, but the object lives on for
        // the closing run and may be deleted after it. The later wait therefore accepts a null
        // guard as finished, and the navigator's own gesture flag is checked separately.
        QPointer<AppPageRoute> guard(route);
        route->endPlayerDismissGesture(true);
        QVERIFY(closed.isCompleted());
        QCOMPARE(shell.root->routes().size(), 1);
        QVERIFY(guard);
        QCOMPARE(route->animation()->lastRunDurationMs(), 130);
        QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->dismissGestureActive(), ::vhtest::waitBudget(2000));
        QTRY_VERIFY_WITH_TIMEOUT(!shell.root->userGestureInProgress(), ::vhtest::waitBudget(2000));
    }

    // Releasing with dismiss must not close a route that has been covered during the drag, nor the
    // popup above it. All three routes stay, and the dragged page runs from 0.6 back to 1.0.
    void dismissOnRouteThatIsNoLongerCurrentSettlesBack()
    {
        Shell shell;
        QWidget *context = shell.tab->currentRoute()->page();
        AppNavigator::push(context, [] { return makePage(QStringLiteral("player")); },
                           AppPushOptions().withChrome(AppRouteChrome::immersive).withMotion(AppRouteMotion::player));
        auto *route = qobject_cast<AppPageRoute *>(shell.root->currentRoute());
        QTRY_COMPARE_WITH_TIMEOUT(route->animation()->status(), AnimationController::Status::completed, ::vhtest::waitBudget(3000));
        route->beginPlayerDismissGesture();
        route->beginPlayerDismissGesture(); // a second begin changes nothing
        route->updatePlayerDismissGesture(0.4);
        // Pushed in the middle of the gesture, so the player route is no longer the current one
        // when the release arrives.
        shell.root->push(new InstantPopup);
        route->endPlayerDismissGesture(true);
        QCOMPARE(shell.root->routes().size(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(route->animation()->value(), 1.0, ::vhtest::waitBudget(2000));
        QTRY_VERIFY_WITH_TIMEOUT(!route->dismissGestureActive(), ::vhtest::waitBudget(2000));

        // Begin on a route that is not current does nothing.
        route->beginPlayerDismissGesture();
        QVERIFY(!route->dismissGestureActive());
        QVERIFY(!shell.root->userGestureInProgress());
    }

    void pushStartsAnimatingFromSnapshots()
    {
        Shell shell;
        QWidget *context = shell.tab->currentRoute()->page();
        AppNavigator::push(context, [] { return makePage(QStringLiteral("a")); });
        // Checked before the event loop runs again: the transition has to start within push()
        // itself. Once it is over, the live page must be visible.
        QVERIFY(shell.tab->isTransitionRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!shell.tab->isTransitionRunning(), ::vhtest::waitBudget(3000));
        QVERIFY(shell.tab->currentRoute()->page()->isVisible());
        // The page below an opaque settled page is hidden.
        QVERIFY(!shell.tab->routes().first()->frame()->isVisible());
    }
};

VH_TEST_CLASS(NavigationTest)
#include "navigation_test.moc"
