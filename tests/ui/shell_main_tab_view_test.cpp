/*
 * Exercises the main tab shell: lazy tabs with a route stack each, back handling, the move to
 * Device when the connection is lost, the tab set for a lone DAC, scroll reports and the bottom
 * chrome. A Fixture publishes the providers on a window and pushes the shell on a root navigator;
 * tests then tap, go back or report a new provider state, and read indices, depths and signals.
 * Root page builders and the shown hook are static on MainTabView, so tests set them before
 * building the Fixture and they have to be cleared afterwards. Many effects land after the call
 * that causes them, hence the polling.
 */
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "kit/navigation/popup_route.h"
#include "kit/navigation/popup_route_chrome.h"
#include "generated/l10n/app_localizations.h"
#include "screens/shell/main_tab_view.h"
#include "screens/shell/shell_bottom_chrome.h"
#include "screens/shell/shell_scroll_notification.h"
#include "screens/shell/shell_tab_page.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"
#include "kit/navigation/root_popup_route_provider.h"
#include "providers/theme_provider.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

// Gives equal data on every call, so reporting it again means that the same player is back.
ServiceInfo player()
{
    return ServiceInfo::fromAddress(QStringLiteral("127.0.0.130"), QStringLiteral("Living room"));
}

// A root page that counts what the shell tells it.
class CountingPage : public QLabel, public ShellTabPage {
public:
    explicit CountingPage(const QString &name)
        : QLabel(name)
    {
        // The name doubles as the object name, which is how tests tell one page from another.
        setObjectName(name);
    }
    void handleBecameVisible() override { ++visible; }
    void handleBecameHidden() override { ++hidden; }
    void handleTabBecameVisible() override { ++tabVisible; }
    int visible = 0;
    int hidden = 0;
    // Counted apart from visible, because a tap on a tab is reported to Discover through this
    // call, even when the page was on screen already.
    int tabVisible = 0;
};

// Is both the widget and the chrome interface, so tests hand the same pointer to setBottomChrome()
// twice. It counts the calls and moves nothing.
class FakeChrome : public QWidget, public ShellBottomChrome {
public:
    // The geometry test relies on this height: in a window 720 high the chrome starts at 720 - 228
    // = 492.
    QSize sizeHint() const override { return QSize(402, 228); }
    void driveToCurrentState(bool animated) override { animated ? ++animatedDrives : ++instantDrives; }
    void revealFromDescendant() override { ++reveals; }
    bool shouldRevealCurrent() const override { return collapsed; }
    int animatedDrives = 0;
    int instantDrives = 0;
    int reveals = 0;
    // Returned by shouldRevealCurrent(); a test sets it to let the shell believe that the chrome
    // is collapsed.
    bool collapsed = false;
};

QWidget *page(const QString &name)
{
    auto *label = new QLabel(name);
    label->setObjectName(name);
    return label;
}

// A window with the app-wide objects the shell reads and a root navigator hosting the shell.
struct Fixture {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ThemeProvider theme;
    MdnsDeviceProvider mdns;
    DacDeviceProvider dac;
    RootPopupRouteProvider popups;
    Navigator *root = nullptr;
    MainTabView *shell = nullptr;

    explicit Fixture(int initialIndex = MainTabView::home, bool connected = true, QSize size = QSize(402, 800))
    {
        // Reported before the shell exists, so the shell starts out connected and does not see a
        // connection appear.
        if (connected)
            mdns.setState(player(), false, true, true);
        // The objects are published before the route is pushed, so they can be found as soon as
        // the shell is built.
        AppScope::publish(window.get(), &theme);
        AppScope::publish(window.get(), &mdns);
        AppScope::publish(window.get(), &dac);
        AppScope::publish(window.get(), &popups);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        root->push(MainTabView::createRoute(initialIndex));
        shell = qobject_cast<MainTabView *>(root->currentRoute()->page());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    Navigator *tab(int index) const { return shell->tabNavigator(index); }
    // Pushes a page on a tab and waits until the shell has counted it.
    void pushOn(int index, const QString &name, BottomBarBehavior behaviour = BottomBarBehavior::fixed)
    {
        // Taken before the push, so the wait for before + 1 works at whatever depth the tab
        // already has.
        const int before = shell->routeDepth(index);
        // An earlier push may still hold the transition lock, so pushes made in a row wait for
        // each other here.
        QTRY_VERIFY_WITH_TIMEOUT(!AppNavigator::isTransitionLocked(tab(index)), ::vhtest::waitBudget(2000));
        // The builder copies name, so it does not depend on how long the caller's string lives.
        AppNavigator::push(tab(index)->currentRoute()->page(), [name] { return page(name); },
                           AppPushOptions().withBottomBarBehavior(behaviour));
        QTRY_COMPARE_WITH_TIMEOUT(shell->routeDepth(index), before + 1, ::vhtest::waitBudget(2000));
    }
    // pushOn() returns once the shell has counted the route, which can be before the transition
    // ends. Tests call this before they pop or press a key, and the extra 20 ms let queued
    // follow-up work run.
    void settle(int index) const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!tab(index)->isTransitionRunning(), ::vhtest::waitBudget(2000));
        QTest::qWait(20);
    }
};

} // namespace

class ShellMainTabViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { S::activate(QStringLiteral("en")); }
    void cleanup()
    {
        // Clears all six builders, whichever of them the test set. Qt Test also runs cleanup()
        // after a failed test, so a builder that captured a local variable does not reach the next
        // one.
        for (auto p : {MainTabView::RootPage::home, MainTabView::RootPage::dacHome, MainTabView::RootPage::discover,
                       MainTabView::RootPage::device, MainTabView::RootPage::search, MainTabView::RootPage::settings})
            MainTabView::setRootPageBuilder(p, {});
    }

    void tabDataTable()
    {
        QCOMPARE(MainTabView::tabData(MainTabView::search).labelKey, QStringLiteral("search"));
        // A null context is accepted, and the label then comes in the active language.
        QCOMPARE(MainTabView::tabLabel(nullptr, MainTabView::search), QStringLiteral("Search"));
        QCOMPARE(MainTabView::tabData(MainTabView::settings).selectedIcon, QStringLiteral("assets/images/icon_setting_on.png"));
        // Tab indices run from 0 to 4, so these are the nearest values outside on both sides.
        for (int bad : {-1, 5}) {
            try {
                MainTabView::tabData(bad);
                // Reached only when tabData() returns instead of throwing.
                QFAIL("an index outside the tabs was accepted");
            } catch (const std::invalid_argument &error) {
                // The message has to name the argument, so a plain exception of the right type is
                // not enough.
                QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("pageIndex")));
            }
        }
    }

    void mountsTabsLazilyAndKeepsEachStack()
    {
        // Starts on Device and not on the default Home, so a shell that always mounted Home would
        // be caught.
        Fixture f(MainTabView::device);
        QCOMPARE(f.shell->currentIndex(), int(MainTabView::device));
        for (int i = 0; i < MainTabView::kTabCount; ++i)
            QCOMPARE(f.shell->isTabMounted(i), i == MainTabView::device);
        // The placeholder root shows the tab's title until its screen lands.
        QCOMPARE(f.tab(MainTabView::device)->findChild<QLabel *>(QStringLiteral("tabTitle"))->text(), QStringLiteral("Device"));

        // The detail page puts Device at depth 2, root included, which has to survive the trip to
        // Settings and back.
        f.pushOn(MainTabView::device, QStringLiteral("deviceDetail"));
        // Pressing a button down builds its tab before the release switches to it.
        f.shell->prepareBottomTab(4);
        QVERIFY(f.shell->isTabMounted(MainTabView::settings));
        QCOMPARE(f.shell->currentIndex(), int(MainTabView::device));
        f.shell->handleBottomTabTap(4);
        QCOMPARE(f.shell->currentIndex(), int(MainTabView::settings));
        // Going from Device to Settings must not mount the tabs that were never opened.
        QVERIFY(!f.shell->isTabMounted(MainTabView::home));

        // While the five tabs are shown, button positions and page indices agree, so 2 is Device.
        f.shell->handleBottomTabTap(2);
        QCOMPARE(f.shell->routeDepth(MainTabView::device), 2);
        QCOMPARE(f.tab(MainTabView::device)->currentRoute()->page()->objectName(), QStringLiteral("deviceDetail"));
        QVERIFY(f.tab(MainTabView::device)->currentRoute()->page()->isVisible());
        // Positions outside the visible tabs are ignored.
        f.shell->handleBottomTabTap(7);
        QCOMPARE(f.shell->currentIndex(), int(MainTabView::device));
    }

    // Covers a tap on the tab that is already current, first with pages above its root and then at
    // the root itself.
    void reselectPopsToRootAndTellsTheScreens()
    {
        // Both pointers stay null until the shell calls the builder, so they also show when a root
        // page was made. The builders capture them by reference, so they must outlive the shell's
        // use of the builders.
        CountingPage *discover = nullptr;
        CountingPage *home = nullptr;
        MainTabView::setRootPageBuilder(MainTabView::RootPage::discover, [&discover] {
            return discover = new CountingPage(QStringLiteral("discoverRoot"));
        });
        MainTabView::setRootPageBuilder(MainTabView::RootPage::home, [&home] {
            return home = new CountingPage(QStringLiteral("homeRoot"));
        });
        Fixture f;
        QVERIFY(home);
        f.pushOn(MainTabView::home, QStringLiteral("a"));
        // The root is told once that it is hidden when page a covers it.
        QCOMPARE(home->hidden, 1);
        f.settle(MainTabView::home);
        f.pushOn(MainTabView::home, QStringLiteral("b"));
        f.settle(MainTabView::home);

        // The tab is at depth 3 here, with its root, a and b. A single tap takes it down to 1, not
        // one page at a time.
        f.shell->handleBottomTabTap(0);
        QTRY_COMPARE_WITH_TIMEOUT(f.tab(MainTabView::home)->routes().size(), 1, ::vhtest::waitBudget(2000));
        // The shell keeps its own count beside the navigator's list, and the two have to arrive at
        // the same number.
        QTRY_COMPARE_WITH_TIMEOUT(f.shell->routeDepth(MainTabView::home), 1, ::vhtest::waitBudget(2000));
        QCOMPARE(f.shell->currentIndex(), int(MainTabView::home));

        f.shell->handleBottomTabTap(1);
        // Discover's root is built by this first visit and is still null before it.
        QVERIFY(discover);
        QTRY_COMPARE_WITH_TIMEOUT(discover->tabVisible, 1, ::vhtest::waitBudget(1000));
        // A re-tap at the root changes nothing visible but still tells Discover.
        f.shell->handleBottomTabTap(1);
        QTRY_COMPARE_WITH_TIMEOUT(discover->tabVisible, 2, ::vhtest::waitBudget(1000));
        QCOMPARE(f.tab(MainTabView::discover)->routes().size(), 1);

        // The pops above may already have told Home that it is visible, so the next call is
        // compared with the count at this point and not with a fixed number.
        const int visibleBefore = home->visible;
        f.shell->handleBottomTabTap(0);
        QTRY_COMPARE_WITH_TIMEOUT(home->visible, visibleBefore + 1, ::vhtest::waitBudget(1000));
    }

    void backHandling()
    {
        Fixture f;
        auto *chrome = new FakeChrome;
        // Handing the fake over here lets the test count reveals without real chrome animation.
        f.shell->setBottomChrome(chrome, chrome);

        // Settings at its root: back goes Home.
        f.shell->handleBottomTabTap(4);
        // Escape on the shell is handled as a back request, like handleSystemBack() further down.
        QTest::keyClick(f.shell, Qt::Key_Escape);
        QCOMPARE(f.shell->currentIndex(), int(MainTabView::home));
        // Only a lower bound is checked, since the shell may reveal the chrome more than once on
        // the way Home.
        QTRY_VERIFY_WITH_TIMEOUT(chrome->reveals >= 1, ::vhtest::waitBudget(1000));

        // A pushed page: back pops exactly one, and a second request during its exit is ignored.
        f.pushOn(MainTabView::home, QStringLiteral("a"));
        f.settle(MainTabView::home);
        f.pushOn(MainTabView::home, QStringLiteral("b"));
        f.settle(MainTabView::home);
        // The two calls follow with no event loop in between, so the second one surely arrives
        // while b is leaving. The depth goes from 3 to 2; two pops would have made it 1.
        f.shell->handleSystemBack();
        f.shell->handleSystemBack();
        QTRY_COMPARE_WITH_TIMEOUT(f.shell->routeDepth(MainTabView::home), 2, ::vhtest::waitBudget(2000));
        f.settle(MainTabView::home);
        // Gives a late second pop time to happen, so the check after it would notice.
        QTest::qWait(50);
        QCOMPARE(f.tab(MainTabView::home)->routes().size(), 2);

        // The back key from a child without its own use for it.
        QTRY_VERIFY_WITH_TIMEOUT(!f.tab(MainTabView::home)->isTransitionRunning(), ::vhtest::waitBudget(2000));
        QTest::qWait(50);
        // The key goes to the page itself, a plain label without a use for it, and has to travel
        // up through the parents to be handled.
        QTest::keyClick(f.tab(MainTabView::home)->currentRoute()->page(), Qt::Key_Back);
        QTRY_COMPARE_WITH_TIMEOUT(f.tab(MainTabView::home)->routes().size(), 1, ::vhtest::waitBudget(2000));
        // The pop stayed inside the tab: the shell is still the top route of the root navigator.
        QCOMPARE(f.root->currentRoute()->page(), f.shell);

        // Home at its root: the app stays open; the chrome is revealed only when it was collapsed.
        f.settle(MainTabView::home);
        QTest::qWait(50);
        // Earlier steps have already revealed the chrome, so the checks below compare with this
        // number.
        const int reveals = chrome->reveals;
        f.shell->handleSystemBack();
        QCOMPARE(chrome->reveals, reveals);
        chrome->collapsed = true;
        f.shell->handleSystemBack();
        QCOMPARE(chrome->reveals, reveals + 1);
        // Back at Home's root must not pop the shell itself off the root navigator.
        QCOMPARE(f.root->routes().size(), 1);
    }

    // Checks that popups and pages are counted apart for a tab, and that the bar's behaviour is
    // taken from the top page.
    void popupsCountApartFromPages()
    {
        Fixture f;
        Navigator *home = f.tab(MainTabView::home);
        class Popup : public PopupRoute {
        public:
            using PopupRoute::PopupRoute;
            // No animation in either direction, so pushes and pops of this popup do not wait on a
            // transition.
            int transitionDurationMs() const override { return 0; }
            int reverseTransitionDurationMs() const override { return 0; }

        protected:
            QWidget *buildPage() override { return new QLabel(QStringLiteral("popup")); }
        };
        home->push(new Popup);
        QTRY_COMPARE_WITH_TIMEOUT(f.shell->popupDepth(MainTabView::home), 1, ::vhtest::waitBudget(1000));
        // The popup raises only the popup count; the page depth stays at 1 for the root.
        QCOMPARE(f.shell->routeDepth(MainTabView::home), 1);
        // A popup that keeps the chrome is not counted.
        home->push(new Popup(RouteSettings{QStringLiteral("keeps"), QVariant::fromValue(PopupRouteChromeSettings{})}));
        // The count is expected to stay as it is, so there is no change to poll for and a wrong
        // one gets 30 ms to show up.
        QTest::qWait(30);
        QCOMPARE(f.shell->popupDepth(MainTabView::home), 1);
        // The first pop removes the uncounted popup and the second the counted one, so the depth
        // goes from 1 to 0.
        home->pop();
        home->pop();
        QTRY_COMPARE_WITH_TIMEOUT(f.shell->popupDepth(MainTabView::home), 0, ::vhtest::waitBudget(1000));

        // The behaviour of the top route follows pushes and pops.
        f.pushOn(MainTabView::home, QStringLiteral("fixedPage"), BottomBarBehavior::miniPlayerOnly);
        QCOMPARE(f.shell->bottomBarBehavior(MainTabView::home), BottomBarBehavior::miniPlayerOnly);
        f.settle(MainTabView::home);
        home->pop();
        // With the page gone the tab is back to its root, whose behaviour is hideOnScroll.
        QTRY_COMPARE_WITH_TIMEOUT(f.shell->bottomBarBehavior(MainTabView::home), BottomBarBehavior::hideOnScroll, ::vhtest::waitBudget(1000));
    }

    void redirectsToDeviceTabWhenConnectionIsLost()
    {
        // Gives Home, Device and the root navigator one extra page each, to show which history a
        // redirect clears: the root navigator and Device go back to one route, and Home keeps its
        // two.
        Fixture f;
        f.pushOn(MainTabView::home, QStringLiteral("homeDetail"));
        f.shell->handleBottomTabTap(2);
        f.pushOn(MainTabView::device, QStringLiteral("deviceDetail"));
        // The shell has to be on another tab than Device, or the later check of the index would
        // prove nothing.
        f.shell->handleBottomTabTap(0);
        // A player page over the shell on the root navigator.
        f.root->push(new PageRoute([] { return page(QStringLiteral("nowPlaying")); }));
        QTRY_VERIFY_WITH_TIMEOUT(!f.root->isTransitionRunning(), ::vhtest::waitBudget(2000));
        QSignalSpy redirected(f.shell, &MainTabView::redirectedToDeviceTab);

        // A short drop that recovers before the confirmation runs changes nothing.
        f.mdns.setState(player(), false, false, false);
        // Both reports come with no event loop in between, so the loss is over before a
        // confirmation that runs later can see it.
        f.mdns.setState(player(), false, true, true);
        QTest::qWait(50);
        QCOMPARE(redirected.count(), 0);

        // While a connection attempt runs the shell waits, then redirects once it ends without a device.
        f.mdns.setState(player(), true, false, false);
        // The second argument of setState() marks a running attempt. Waiting 1300 ms shows that
        // the hold does not give up within that time.
        QTest::qWait(1300);
        QCOMPARE(redirected.count(), 0);
        QCOMPARE(f.shell->currentIndex(), int(MainTabView::home));
        // The attempt ends with no device at all, which removes the reason to wait. The redirect
        // itself still comes later and is polled.
        f.mdns.setState(std::nullopt, false, false, false);
        QTRY_COMPARE_WITH_TIMEOUT(redirected.count(), 1, ::vhtest::waitBudget(3000));

        QCOMPARE(f.shell->currentIndex(), int(MainTabView::device));
        QTRY_COMPARE_WITH_TIMEOUT(f.root->routes().size(), 1, ::vhtest::waitBudget(2000));
        QCOMPARE(f.root->currentRoute()->page(), f.shell);
        QTRY_COMPARE_WITH_TIMEOUT(f.tab(MainTabView::device)->routes().size(), 1, ::vhtest::waitBudget(2000));
        // The Home tab's own history is left alone.
        QCOMPARE(f.tab(MainTabView::home)->routes().size(), 2);

        // Reconnecting counts as restored, once.
        QSignalSpy restored(f.shell, &MainTabView::connectionRestored);
        f.mdns.setState(player(), false, true, true);
        // Read without a wait, so the signal has to be sent from within setState().
        QCOMPARE(restored.count(), 1);
    }

    void dacOnlyHidesSearchTab()
    {
        // Starts on Search, so that the tab which disappears is the one being shown.
        Fixture f(MainTabView::search);
        QSignalSpy visibleChanged(f.shell, &MainTabView::visibleTabsChanged);
        f.mdns.setState(std::nullopt, false, false, false);
        // The DAC is reported right after the player is lost, so the shell sees a lone DAC. It
        // ends on Home then, not on Device as after a plain loss.
        f.dac.setState(true, player(), true);
        // The list holds page indices and does not renumber them: 3, which is Search, is missing
        // and Settings is still 4.
        QCOMPARE(f.shell->visibleTabPageIndices(), (QList<int>{0, 1, 2, 4}));
        QVERIFY(visibleChanged.count() >= 1);
        // The current Search tab went away: the shell moves to Home after the frame.
        QTRY_COMPARE_WITH_TIMEOUT(f.shell->currentIndex(), int(MainTabView::home), ::vhtest::waitBudget(1000));
        // The fourth button is Settings now.
        f.shell->handleBottomTabTap(3);
        // Taps carry a position in the visible list. Position 3 of 0, 1, 2, 4 is page 4, while
        // with Search shown the same tap would give page 3.
        QCOMPARE(f.shell->currentIndex(), int(MainTabView::settings));
        f.mdns.setState(player(), false, true, true);
        // The DAC is still connected here, so a connected player is enough to bring Search back.
        QCOMPARE(f.shell->visibleTabPageIndices(), (QList<int>{0, 1, 2, 3, 4}));
    }

    // Both home builders are set, so the object name of the root page tells which one the shell
    // picked.
    void homeShowsDacHomeWhileOnlyADacIsConnected()
    {
        MainTabView::setRootPageBuilder(MainTabView::RootPage::home, [] { return page(QStringLiteral("playerHome")); });
        MainTabView::setRootPageBuilder(MainTabView::RootPage::dacHome, [] { return page(QStringLiteral("dacHome")); });
        Fixture f;
        QCOMPARE(f.shell->tabRootPage(MainTabView::home)->objectName(), QStringLiteral("playerHome"));
        // With a player still connected the DAC alone changes nothing; losing the player is what
        // swaps the page.
        f.dac.setState(true, player(), true);
        QCOMPARE(f.shell->tabRootPage(MainTabView::home)->objectName(), QStringLiteral("playerHome"));
        f.mdns.setState(std::nullopt, false, false, false);
        // Read straight after the report, so the swap has to take place inside setState().
        QCOMPARE(f.shell->tabRootPage(MainTabView::home)->objectName(), QStringLiteral("dacHome"));
    }

    // One jump of the scroll bar has to reach the shell's signal as a full sequence, from start to
    // end.
    void passesScrollsOfTheCurrentTab()
    {
        QScrollArea *list = nullptr;
        MainTabView::setRootPageBuilder(MainTabView::RootPage::home, [&list] {
            list = new QScrollArea;
            auto *content = new QWidget;
            // The content is 4000 high in a window of 800, so the bar has room to reach 48.
            content->setFixedSize(300, 4000);
            list->setWidget(content);
            return list;
        });
        Fixture f;
        QSignalSpy scrolls(f.shell, &MainTabView::scrollNotification);
        // The watcher is attached to the list some time after the page is built, and a scroll made
        // before that would not be reported.
        QTRY_VERIFY_WITH_TIMEOUT(list && list->findChild<QObject *>(QStringLiteral("shellScrollWatcher")), ::vhtest::waitBudget(1000));
        list->verticalScrollBar()->setValue(48);
        // Waits for the closing notification, because comparing the order earlier could read a
        // sequence that is still incomplete.
        QTRY_VERIFY_WITH_TIMEOUT(!scrolls.isEmpty()
                                         && scrolls.last().at(0).value<ShellScrollNotification>().kind
                                                    == ShellScrollNotification::Kind::end, ::vhtest::waitBudget(1000));
        QList<ShellScrollNotification::Kind> kinds;
        for (const auto &args : std::as_const(scrolls))
            kinds << args.at(0).value<ShellScrollNotification>().kind;
        QCOMPARE(kinds, (QList<ShellScrollNotification::Kind>{ShellScrollNotification::Kind::start,
                                                                ShellScrollNotification::Kind::userScroll,
                                                                ShellScrollNotification::Kind::update,
                                                                ShellScrollNotification::Kind::end}));
        // Index 2 is the update in the order checked above; index 1, read below, is the user
        // scroll.
        const auto update = scrolls.at(2).at(0).value<ShellScrollNotification>();
        // The bar went from 0 to 48 in one step, so a single update carries the whole distance.
        QCOMPARE(update.delta, 48.0);
        QCOMPARE(update.axis, Qt::Vertical);
        // A rising scroll value, which moves further down the list, counts as reverse.
        QCOMPARE(scrolls.at(1).at(0).value<ShellScrollNotification>().direction, ShellScrollNotification::Direction::reverse);

        // A list of a tab in the background reports nothing.
        f.shell->handleBottomTabTap(4);
        scrolls.clear();
        // 10 differs from the 48 set before, so the list really does scroll, only on a tab that is
        // not current.
        list->verticalScrollBar()->setValue(10);
        // Silence cannot be polled for, so the test gives a stray notification 200 ms to arrive.
        QTest::qWait(200);
        QCOMPARE(scrolls.count(), 0);
    }

    void bottomChromeSpansTheContentColumn()
    {
        // The chrome mounts itself through the hook when the shell first shows.
        FakeChrome *chrome = nullptr;
        int hookCalls = 0;
        // The hook captures local variables by reference and is static on MainTabView, so it must
        // not outlive this function.
        MainTabView::setShownHook([&](MainTabView *shell) {
            ++hookCalls;
            chrome = new FakeChrome;
            shell->setBottomChrome(chrome, chrome);
        });
        // A window wider than the content column, so that a chrome spanning the whole window would
        // be noticed.
        Fixture f(MainTabView::home, true, QSize(1280, 720));
        // Cleared before the checks, because a failing check returns at once and would leave the
        // hook behind.
        MainTabView::setShownHook({});
        QCOMPARE(hookCalls, 1);
        QVERIFY(chrome);
        QCOMPARE(chrome->parentWidget(), f.shell);
        // The column is 720 wide and centred, so it starts at (1280 - 720) / 2 = 280. The chrome
        // stands on the bottom edge, from 492 to 720.
        QCOMPARE(chrome->geometry(), QRect(280, 720 - 228, 720, 228));
        // The tab area keeps the full height although the chrome is 228 high, so the chrome lies
        // over the content by default.
        QCOMPARE(f.tab(MainTabView::home)->parentWidget()->parentWidget()->height(), 720);
        f.shell->setReservedBottomHeight(158);
        // Only a reserved height shortens the area: 720 - 158 leaves 562. The height is read two
        // parents above the tab's navigator, so a change to that nesting affects these checks.
        QCOMPARE(f.tab(MainTabView::home)->parentWidget()->parentWidget()->height(), 720 - 158);
        // 402 is narrower than the column's 720, so the whole rectangle comes back with no side
        // margins.
        QCOMPARE(MainTabView::contentColumnFor(QRect(0, 0, 402, 800)), QRect(0, 0, 402, 800));
    }
};

VH_TEST_CLASS(ShellMainTabViewTest)
#include "shell_main_tab_view_test.moc"
