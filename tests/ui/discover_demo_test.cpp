/*
 * Runs the whole app against a simulated player on a loopback address and follows one visit to the
 * Discover tab: an app is launched, then switched on and off on the quick-apps page, with a
 * screenshot at both stages. initTestCase starts the simulator and disables the device scan;
 * demoBody then stores the player as the last connected device before it creates the app. Each
 * later step waits for the state the previous one produces, since the app works asynchronously.
 */
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/device/device_screen_state.h"
#include "screens/discover/discover_app_tile.h"
#include "screens/discover/discover_screen.h"
#include "screens/home/quick_apps_management_screen.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "providers/quick_apps_provider.h"
#include "remotertc/providers/remote_control_provider.h"
#include "remotertc/screens/remote_control_screen.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "sim_storage_routes.h"

#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// Used both for the stored last device and for the simulator, so the app's connection at start-up
// reaches the simulator.
const QString kDiscoverDemoHost = QStringLiteral("127.0.230.4");

} // namespace

// The Discover tab as the demo shows it: the whole app against the demo's player, the user taps
// the Discover tab, launches an app on the player and then switches an app on for the home row.
class DiscoverDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Stored before RootRig creates the app, which connects from this record. Port aside, the
        // values match those given to the simulator in initTestCase.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kDiscoverDemoHost, 5000, QStringLiteral("VX-100"),
                                      QStringLiteral("VLM0000230"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The condition also assigns shell, so the pointer is set once the wait succeeds; the
        // waits for the screen and the quick-apps page work the same way.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));

        // The tap handler takes a position among the visible tabs, not the page constant, so the
        // constant is looked up in the list of visible pages first.
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::discover)));
        DiscoverScreen *screen = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (screen = qobject_cast<DiscoverScreen *>(shell->tabRootPage(MainTabView::discover))); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return screen->library().has_value() && !screen->isLoading(); }, 10s));
        VH_CO_COMPARE(static_cast<DiscoverAppTile *>(screen->tiles(DiscoverScreen::SubTab::streaming).value(0))->displayName(),
                      QStringLiteral("KUGOU HiFi"));

        // Launch an app of the Apps list: the loading dialog, then the player's answer closes it.
        screen->_selectDiscoverTab(1);
        VH_CO_VERIFY(co_await waitFor([&] { return screen->currentSubTab() == 1; }, 3s));
        co_await QCoro::sleepFor(400ms);
        // Holds the player's answer back for 600 ms. Without the delay the local answer could
        // close the loading dialog before the picture, taken about 250 ms after it is seen open.
        m_sim->setFault(QStringLiteral("/music/command"), devicesim::Fault::delayedHead(600));
        auto *tidal = static_cast<DiscoverAppTile *>(screen->tileFor(DiscoverScreen::SubTab::apps, QStringLiteral("Tidal")));
        VH_CO_VERIFY(tidal);
        tidal->click();
        VH_CO_VERIFY(co_await waitFor([&] { return screen->isLoadingDialogOpen(); }, 3s));
        co_await QCoro::sleepFor(250ms);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/discover"));
        QDir().mkpath(dir);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("discover_demo_launching.png"))));
        VH_CO_VERIFY(co_await waitFor([&] { return !screen->isLoadingDialogOpen() && !screen->isLaunching(QStringLiteral("Tidal")); }, 8s));
        // An entry is the app name, a bar and the package name; Tidal has no package here, so
        // nothing follows the bar.
        VH_CO_VERIFY(m_sim->storage().launched.contains(QStringLiteral("Tidal|")));
        // Lifts the delay so that later commands are answered at normal speed.
        m_sim->http().clearFaults();

        // The quick-apps page: switch Tidal on for the home row.
        QuickAppsManagementScreen::open(screen, app->quickAppsProvider());
        QuickAppsManagementScreen *page = nullptr;
        // The page can exist before its rows do, so the wait also asks for the list body and for
        // Tidal's switch.
        VH_CO_VERIFY(co_await waitFor([&] {
            page = rig.window->findChild<QuickAppsManagementScreen *>();
            return page && page->body() == QuickAppsManagementScreen::Body::list && page->toggleFor(QStringLiteral("apps:tidal"));
        }, 8s));
        page->toggleFor(QStringLiteral("apps:tidal"))->click();
        VH_CO_VERIFY(co_await waitFor([&] {
            const auto visible = app->quickAppsProvider()->visibleSelectedApps();
            // A newly selected app joins at the end of the row, hence the look at the last entry.
            return !visible.isEmpty() && visible.constLast().id() == QStringLiteral("apps:tidal");
        }, 3s));
        // Checks the stored text as well as the provider's state, so a selection that was kept in
        // memory alone would fail.
        VH_CO_VERIFY(PreferencesUtils::instance().getHomeQuickAppsSelection().contains(QStringLiteral(R"({"category":"apps","appName":"Tidal"})")));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("discover_demo_quick_apps.png"))));
        // Switched off again, so the stored selection is as the test found it.
        VH_CO_VERIFY(co_await waitFor([&] { return page->toggleFor(QStringLiteral("apps:tidal")) != nullptr; }, 3s));
        // The switch is looked up again instead of kept from the first click, because the page may
        // have rebuilt its rows in between.
        page->toggleFor(QStringLiteral("apps:tidal"))->click();
        VH_CO_VERIFY(co_await waitFor([&] { return !app->quickAppsProvider()->isSelected(QuickAppOption(QuickAppCategory::apps, QStringLiteral("Tidal"))); }, 3s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->quickAppsProvider()->isLoading(); }, 5s));
        // The launch opened the player's screen: its start-up (the wait for the player's product
        // information among it) is over before the app is taken down, so no step of it is left
        // suspended when the process ends.
        VH_CO_VERIFY(co_await waitFor([&] {
            const auto *remote = rig.window->findChild<RemoteControlScreen *>();
            return !remote || remote->phaseName() != QLatin1String("connecting");
        }, 20s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kDiscoverDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000230");
        config.songs = 60;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        DeviceScreenState::Services services;
        // No lease is what the screen gets when a scan cannot start, so the Device tab does not
        // search the real network during the demo.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    // The 90 seconds limit the whole body, on top of the limits of its single waits. The lambda
    // just passes on demoBody's task.
    void demoOnTheDiscoverTab() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 90000); }
};

// Q_OBJECT in a .cpp file needs the generated moc code included after the class, as done below.
VH_TEST_CLASS(DiscoverDemoTest)

#include "discover_demo_test.moc"
