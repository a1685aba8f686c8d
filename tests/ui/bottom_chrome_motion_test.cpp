/*
 * Exercises the bottom chrome in a bare window, without the shell around it, by writing its state
 * and passing hand-made scroll notifications to its handlers. The controller's value is the
 * position, 1 fully shown and 0 collapsed, while scrollReveal holds the decision that the position
 * is driven to. Scrolling moves the value directly, and the end of a scroll settles it one way or
 * the other with an animation. Decisions can therefore be checked at once, but animated positions
 * have to be polled. State fields are plain data, so layout and visibility follow them after
 * refresh() or a drive call.
 */
#include "kit/navigation/animation_controller.h"
#include "kit/navigation/app_scope.h"
#include "screens/shell/bottom_chrome.h"
#include "screens/shell/bottom_chrome_shell_state.h"
#include "screens/shell/chrome_scroll_notification.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/shell/bottom_chrome_tab_bar.h"
#include "providers/theme_provider.h"
#include "support/test_registry.h"

#include "generated/l10n/app_localizations.h"

#include <QtGui/QAccessible>
#include <QtTest/QtTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>

#include <memory>

namespace {

using Kind = ChromeScrollNotification::Kind;

// A positive delta scrolls towards the end of the content and collapses the bar; a negative one
// goes back and expands it.
ChromeScrollNotification scrollBy(double delta, bool outOfRange = false, Qt::Orientation axis = Qt::Vertical)
{
    return {.kind = Kind::update, .axis = axis, .delta = delta, .outOfRange = outOfRange};
}

ChromeScrollNotification scrollEnd()
{
    return {.kind = Kind::end};
}

// A shell-sized host with the chrome at its bottom and a page below it, on the Home tab of a
// usable network player.
struct Rig {
    // Owns the page and the chrome as child widgets, so the raw pointers below stay valid for as
    // long as the window lives.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ThemeProvider theme;
    QWidget *page = nullptr;
    BottomChrome *chrome = nullptr;

    Rig()
    {
        // The theme is published on the window before the chrome is created, so it is available to
        // the chrome from the start.
        AppScope::publish(window.get(), &theme);
        window->resize(402, 720);
        page = new QWidget(window.get());
        page->setGeometry(window->rect());
        // Created after the page, so Qt stacks it above the page, which fills the whole window.
        chrome = new BottomChrome(window.get());
        chrome->shellState().networkPlayerUsable = true;
        // Setting the flag does nothing visible by itself; refresh() rebuilds the chrome from the
        // state.
        chrome->refresh();
        window->show();
    }
    BottomChromeShellState &state() { return chrome->shellState(); }
    double v() const { return chrome->chromeController()->value(); }
};

} // namespace

// When the chrome is built, shown and collapsed, how it follows scrolling, and how long it moves.
class BottomChromeMotionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 96 px collapse the tab bar completely; a settle decides by the last direction.
    void scrollFollowing_data()
    {
        QTest::addColumn<QList<double>>("deltas");
        QTest::addColumn<double>("valueBeforeSettle");
        QTest::addColumn<bool>("shownAfterSettle");
        QTest::newRow("96 px towards the end collapse") << QList<double>{96} << 0.0 << false;
        // 60 + 60 = 120 px would give 1 - 120/96 = -0.25, so the value is clamped at 0.
        QTest::newRow("beyond 96 px stays at 0") << QList<double>{60, 60} << 0.0 << false;
        QTest::newRow("48 px towards the end, reverse below 0.72 hides") << QList<double>{48} << 0.5 << false;
        // 1 - 20/96 is about 0.79, above the 0.72 limit for a scroll towards the end, so the bar
        // comes back.
        QTest::newRow("20 px towards the end, reverse above 0.72 shows") << QList<double>{20} << 1.0 - 20.0 / 96 << true;
        // The value equals that of the 48 px row, but the last movement was back, where 0.08 is
        // enough to show. Position alone does not decide.
        QTest::newRow("same 0.5 reached moving back, forward above 0.08 shows") << QList<double>{96, -48} << 0.5 << true;
        QTest::newRow("back to the top expands fully") << QList<double>{96, -96} << 1.0 << true;
        // 4.8/96 = 0.05 stays under 0.08, so even a movement back ends hidden.
        QTest::newRow("forward to 0.05 hides") << QList<double>{96, -4.8} << 0.05 << false;
    }
    void scrollFollowing()
    {
        QFETCH(QList<double>, deltas);
        QFETCH(double, valueBeforeSettle);
        QFETCH(bool, shownAfterSettle);
        Rig rig;
        for (double d : deltas)
            rig.chrome->_handleScrollNotification(scrollBy(d));
        // The value follows the scroll without animation, so no wait is needed. The tolerance
        // covers fractions such as 20/96 that have no exact binary form.
        QVERIFY(qAbs(rig.v() - valueBeforeSettle) < 1e-6);
        rig.chrome->_handleScrollNotification(scrollEnd());
        // The decision and the direction's return to idle are immediate; the position catches up
        // in the animation polled below.
        QCOMPARE(rig.state().current().scrollReveal, shownAfterSettle);
        QCOMPARE(rig.state().lastScrollDirection, ChromeScrollDirection::idle);
        QTRY_COMPARE_WITH_TIMEOUT(rig.v(), shownAfterSettle ? 1.0 : 0.0, ::vhtest::waitBudget(2000));
    }

    // An idle direction settles at 0.45.
    void settleWithoutDirection()
    {
        Rig rig;
        // A new rig has not scrolled, so its direction is idle. Exactly 0.45 still counts as
        // shown, while 0.44 hides.
        rig.chrome->chromeController()->setValue(0.45);
        rig.chrome->_settleScrollBottomChrome();
        QVERIFY(rig.state().current().scrollReveal);
        rig.chrome->chromeController()->setValue(0.44);
        rig.chrome->_settleScrollBottomChrome();
        QVERIFY(!rig.state().current().scrollReveal);
    }

    // A reveal asked for after a scroll stays: the end of that scroll, which the list and the
    // shell each report (a moment apart, in either order), does not settle it away again.
    void revealOutlastsTheScrollsEnd()
    {
        Rig rig;
        rig.chrome->_handleScrollNotification(scrollBy(96));
        rig.chrome->_handleScrollNotification(scrollEnd());
        QTRY_COMPARE_WITH_TIMEOUT(rig.v(), 0.0, ::vhtest::waitBudget(2000));
        // The bar is already at 0 and stays there, but this scroll leaves a direction behind. When
        // the end arrives the reveal has barely begun, so an ordinary settle would find a value
        // near 0 and hide the bar again.
        rig.chrome->_handleScrollNotification(scrollBy(48));
        rig.chrome->revealFromDescendant();
        rig.chrome->_handleScrollNotification(scrollEnd());
        // The second end must be harmless as well: the first one may not use up the protection of
        // the reveal.
        rig.chrome->_handleScrollNotification(scrollEnd());
        QVERIFY(rig.state().current().scrollReveal);
        QTRY_COMPARE_WITH_TIMEOUT(rig.v(), 1.0, ::vhtest::waitBudget(2000));
    }

    // Horizontal scrolling, overscroll, a popup or another behaviour never move the tab bar.
    void scrollIgnored_data()
    {
        QTest::addColumn<int>("caseId");
        QTest::newRow("horizontal") << 0;
        QTest::newRow("overscroll at an edge") << 1;
        QTest::newRow("dialog on the tab") << 2;
        QTest::newRow("dialog on the root") << 3;
        QTest::newRow("fixed page") << 4;
        QTest::newRow("mini player only") << 5;
    }
    void scrollIgnored()
    {
        QFETCH(int, caseId);
        Rig rig;
        // The first two cases send an unusual notification; the others change the state and get an
        // ordinary vertical scroll further down.
        switch (caseId) {
        case 0: rig.chrome->_handleScrollNotification(scrollBy(50, false, Qt::Horizontal)); break;
        case 1: rig.chrome->_handleScrollNotification(scrollBy(50, true)); break;
        case 2: rig.state().current().popupDepth = 1; break;
        case 3: rig.state().rootPopupDepth = 1; break;
        case 4: rig.state().current().behavior = BottomBarBehavior::fixed; break;
        case 5: rig.state().current().behavior = BottomBarBehavior::miniPlayerOnly; break;
        }
        // If it were followed, 50 px would bring the value to 1 - 50/96, about 0.48, and the end
        // would hide the bar. A value still at 1 shows that it was ignored.
        if (caseId >= 2)
            rig.chrome->_handleScrollNotification(scrollBy(50));
        rig.chrome->_handleScrollNotification(scrollEnd());
        QCOMPARE(rig.v(), 1.0);
        QVERIFY(rig.state().current().scrollReveal);
    }

    // Durations scale with the distance, clamped to 90 ms .. the base.
    void driveDurations_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<bool>("show");
        QTest::addColumn<int>("durationMs");
        // The base is 280 ms for hiding and 300 ms for showing, multiplied by the distance left:
        // 0.2 * 280 = 56 is raised to 90, and 0.5 * 300 = 150 stays.
        QTest::newRow("hide from 1") << 1.0 << false << 280;
        QTest::newRow("hide from 0.2 clamps 56 up to 90") << 0.2 << false << 90;
        QTest::newRow("show from 0.5") << 0.5 << true << 150;
        QTest::newRow("show from 0") << 0.0 << true << 300;
    }
    void driveDurations()
    {
        QFETCH(double, from);
        QFETCH(bool, show);
        QFETCH(int, durationMs);
        Rig rig;
        rig.chrome->chromeController()->setValue(from);
        rig.chrome->_driveBottomChrome(show);
        // Reads the duration recorded for the run, so the test does not depend on measured time.
        QCOMPARE(rig.chrome->chromeController()->lastRunDurationMs(), durationMs);
        QCOMPARE(rig.chrome->chromeController()->lastRunCurve().type(), QEasingCurve::OutCubic);
        QTRY_COMPARE_WITH_TIMEOUT(rig.v(), show ? 1.0 : 0.0, ::vhtest::waitBudget(2000));
        // Not animated, or already there: no run.
        rig.chrome->_driveBottomChrome(!show, false);
        // Without animation the value jumps to the opposite end within the call.
        QCOMPARE(rig.v(), show ? 0.0 : 1.0);
        QVERIFY(!rig.chrome->chromeController()->isAnimating());
    }

    // What is built, reserved and published, by tab, connection and behaviour.
    void rules_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("behavior");
        QTest::addColumn<int>("routeDepth");
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("dac");
        QTest::addColumn<bool>("mounted");
        QTest::addColumn<bool>("tabBar");
        QTest::addColumn<int>("reserved");
        QTest::addColumn<bool>("reservesSpace");
        // Column values are plain integers so that the rows need no metatype for the enum; rules()
        // converts them back.
        const int fixed = int(BottomBarBehavior::fixed);
        const int hide = int(BottomBarBehavior::hideOnScroll);
        const int mini = int(BottomBarBehavior::miniPlayerOnly);
        const int hidden = int(BottomBarBehavior::hidden);
        QTest::newRow("home root") << 0 << hide << 1 << true << false << true << true << 158 << false;
        // Tab 2 is the one that needs a connection: with neither a player nor a DAC nothing is
        // mounted there, while tab 4 keeps its chrome in the same situation.
        QTest::newRow("device tab, nothing connected") << 2 << hide << 1 << false << false << false << false << 0 << false;
        QTest::newRow("device tab, DAC connected") << 2 << hide << 1 << false << true << true << true << 158 << false;
        QTest::newRow("other tab, nothing connected") << 4 << hide << 1 << false << false << true << true << 158 << false;
        // Space is reserved for a fixed bar on a pushed page, at route depth 2. The next row has
        // the same behaviour at depth 1 and reserves none, although the reported height is 158 in
        // both.
        QTest::newRow("fixed page pushed") << 1 << fixed << 2 << true << false << true << true << 158 << true;
        QTest::newRow("fixed at the root") << 1 << fixed << 1 << true << false << true << true << 158 << false;
        // Without the tab bar the height drops by 70, from 158 to 88.
        QTest::newRow("mini player only") << 1 << mini << 2 << true << false << true << false << 88 << false;
        QTest::newRow("hidden") << 1 << hidden << 2 << true << false << false << false << 0 << false;
    }
    void rules()
    {
        QFETCH(int, tab);
        QFETCH(int, behavior);
        QFETCH(int, routeDepth);
        QFETCH(bool, network);
        QFETCH(bool, dac);
        QFETCH(bool, mounted);
        QFETCH(bool, tabBar);
        QFETCH(int, reserved);
        QFETCH(bool, reservesSpace);
        Rig rig;
        rig.state().currentTab = tab;
        rig.state().current().behavior = BottomBarBehavior(behavior);
        rig.state().current().routeDepth = routeDepth;
        rig.state().networkPlayerUsable = network;
        rig.state().dacConnected = dac;
        // The spy has to be in place before refresh(), which is where the scope publishes its new
        // values.
        QSignalSpy scopeChanged(rig.chrome->scope(), &BottomChromeScope::changed);
        rig.chrome->refresh();
        QCOMPARE(rig.chrome->_shouldMountBottomChrome(), mounted);
        QCOMPARE(rig.chrome->isVisible(), mounted);
        QCOMPARE(rig.chrome->_shouldMountBottomNavigation(), tabBar);
        QCOMPARE(rig.chrome->_bottomChromeReservedHeight(), reserved);
        QCOMPARE(rig.chrome->_shouldReserveBottomChromeSpace(), reservesSpace);
        QCOMPARE(rig.chrome->scope()->contentBottomInset(), reserved);
        QCOMPARE(rig.chrome->scope()->showsBottomNavigation(), tabBar);
        // The rig starts at 158 with the tab bar, so rows that end there change nothing and must
        // not signal. In the others inset and tab bar flag both change, yet pages get a single
        // signal.
        QCOMPARE(scopeChanged.count(), (reserved == 158 && tabBar) ? 0 : 1);
        // Pages find the scope above them; outside the shell the answers are the defaults.
        auto *inside = new QWidget(rig.page);
        AppScope::publish(rig.page, rig.chrome->scope());
        QCOMPARE(BottomChromeScope::contentBottomInsetOf(inside), reserved);
        // Holds in every row, even when the chrome is hidden and the inset is 0.
        QVERIFY(BottomChromeScope::suppressesInlineMiniPlayersOf(inside));
        QWidget outside;
        QCOMPARE(BottomChromeScope::contentBottomInsetOf(&outside), 0);
        QVERIFY(!BottomChromeScope::suppressesInlineMiniPlayersOf(&outside));
    }

    // A DAC without a usable player drops the Search button; the fourth button opens Settings.
    void dacOnlyTabsAndSurface()
    {
        Rig rig;
        QCOMPARE(rig.chrome->tabBar()->visiblePageIndices(), (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(rig.chrome->_bottomChromeSurfaceColor(), QColor::fromRgba(0xFF141414));
        rig.theme.setTheme(AppTheme::white);
        QCOMPARE(rig.chrome->_bottomChromeSurfaceColor(), QColor::fromRgba(0xFFF2F4F7));
        QVERIFY(!rig.chrome->_isDarkSurface());
        rig.state().networkPlayerUsable = false;
        rig.state().dacConnected = true;
        rig.chrome->refresh();
        QCOMPARE(rig.chrome->tabBar()->visiblePageIndices(), (QList<int>{0, 1, 2, 4}));
        // The white theme is still set, but with a DAC alone the surface is dark regardless of it.
        QCOMPARE(rig.chrome->_bottomChromeSurfaceColor(), QColor::fromRgba(0xFF111111));
        QVERIFY(!rig.chrome->tabBar()->buttonForPage(3));
        QSignalSpy tapped(rig.chrome, &BottomChrome::tabTapped);
        _BottomChromeTabButton *settings = rig.chrome->tabBar()->buttonForPage(4);
        QVERIFY(settings);
        QTest::mouseClick(settings, Qt::LeftButton);
        QCOMPARE(tapped.count(), 1);
        // The signal carries the button's position, not the page index: the buttons stand for
        // pages 0, 1, 2 and 4, so Settings, page 4, is reported as 3.
        QCOMPARE(tapped.first().first().toInt(), 3);
        QVERIFY(!rig.chrome->_shouldShowHomeVolumeControl());

        // Announced as buttons, the current tab as checked.
        QAccessibleInterface *home = QAccessible::queryAccessibleInterface(rig.chrome->tabBar()->buttonForPage(0));
        // The query gives null for an object without an accessible interface, so it is checked
        // before use.
        QVERIFY(home);
        QCOMPARE(home->role(), QAccessible::Button);
        QCOMPARE(home->text(QAccessible::Name), S::of(rig.chrome).tabHome());
        QVERIFY(home->state().checked);
        QVERIFY(!QAccessible::queryAccessibleInterface(settings)->state().checked);
        QCOMPARE(QAccessible::queryAccessibleInterface(rig.chrome->handle())->role(), QAccessible::Button);
    }

    // Reveal and the back key's reveal test; an open root dialog takes the chrome away.
    void revealAndPopups()
    {
        Rig rig;
        rig.chrome->_handleScrollNotification(scrollBy(96));
        rig.chrome->_handleScrollNotification(scrollEnd());
        // True because the scroll has just hidden the bar; once it is fully back, the same test
        // has to answer false.
        QVERIFY(rig.chrome->_shouldRevealCurrentBottomChrome());
        BottomChromeScope::revealBottomChromeOf(rig.page); // outside the scope: nothing
        AppScope::publish(rig.page, rig.chrome->scope());
        BottomChromeScope::revealBottomChromeOf(rig.page);
        QVERIFY(rig.state().current().scrollReveal);
        QTRY_COMPARE_WITH_TIMEOUT(rig.v(), 1.0, ::vhtest::waitBudget(2000));
        QVERIFY(!rig.chrome->_shouldRevealCurrentBottomChrome());

        rig.state().rootPopupDepth = 1;
        // Applies the state without animation, so the visibility can be checked on the next line.
        rig.chrome->driveToCurrent(false);
        QVERIFY(!rig.chrome->isVisible());
        // The chrome is off screen, but there is nothing to reveal beneath an open root dialog, so
        // a back key would not be spent on it.
        QVERIFY(!rig.chrome->_shouldRevealCurrentBottomChrome());
    }
};

VH_TEST_CLASS(BottomChromeMotionTest)
#include "bottom_chrome_motion_test.moc"
