/*
 * Runs the whole app against an in-process simulated player and walks from the shell to the
 * player's settings, device information and ambient light pages, as a user would by clicking.
 * initTestCase starts the simulator and replaces the Device tab's default services; demoBody then
 * saves that player as the last connected device and builds the app. From there each step polls
 * until the expected page or state appears before it clicks on. The walk is one coroutine, so a
 * pointer obtained in one step, such as the settings page, is compared again after coming back.
 */
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/device/device_card_host.h"
#include "screens/device/device_card_player.h"
#include "screens/device/device_screen.h"
#include "screens/device/device_screen_state.h"
#include "screens/device_settings/about_screen.h"
#include "screens/device_settings/ambient_light_settings_screen.h"
#include "screens/device_settings/corvi_device_settings_screen.h"
#include "screens/device_settings/device_info_screen.h"
#include "screens/device_settings/device_settings_rows.h"
#include "screens/device_settings/settings_value_row.h"
#include "screens/shell/main_tab_view.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "support/coro_test.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// Shared by the simulator's config and the saved last device; if the two differed, the app would
// try an address where nothing of this test listens.
const QString kDeviceInfoDemoHost = QStringLiteral("127.0.138.6");

// Goes through the navigators under the app and returns the first visible page of type T that is a
// navigator's current route. A page covered by a newer route gives null, so callers can poll it
// both for opening a page and for coming back to one.
template <typename T>
T *topPage(MyApp *app)
{
    // The Device tab's own navigator holds the settings pages.
    for (Navigator *navigator : app->findChildren<Navigator *>())
        if (Route *route = navigator->currentRoute())
            if (auto *page = qobject_cast<T *>(route->page()))
                if (page->isVisible())
                    return page;
    return nullptr;
}

} // namespace

// The player's own pages as the demo shows them: from the shell to the Device tab, the player's
// settings, About and its device information, and the ambient light of the demo player.
class DeviceInfoDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Saved before RootRig builds the app, because no step of the walk picks a player by hand.
        // Name, model and serial repeat the simulator's config.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kDeviceInfoDemoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000001"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The condition also assigns the pointer, so shell is set once the wait succeeds; the
        // later waits use the same pattern.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));
        // The tap takes a position among the visible tabs, not the page constant, hence the
        // lookup.
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::device)));
        DeviceScreen *screen = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (screen = qobject_cast<DeviceScreen *>(shell->tabRootPage(MainTabView::device))); }, 5s));
        DevicePlayerCard *card = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (card = screen->cards()->playerCard()) != nullptr; }, 10s));
        card->settingsButton()->click();
        CorviDeviceSettingsScreen *settings = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (settings = topPage<CorviDeviceSettingsScreen>(app)) != nullptr; }, 5s));

        // About, then the device information with the player's own name.
        VH_CO_VERIFY(co_await waitFor([&] { return settings->findChild<_SettingsSection *>(QStringLiteral("card_about")); }, 5s));
        co_await QCoro::sleepFor(500ms);
        settings->findChild<_SettingsSection *>(QStringLiteral("card_about"))->header()->click();
        AboutScreen *about = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (about = topPage<AboutScreen>(app)) != nullptr; }, 5s));
        co_await QCoro::sleepFor(500ms);
        about->menuLine(0)->click();
        DeviceInfoScreen *info = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (info = topPage<DeviceInfoScreen>(app)) != nullptr; }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return info->visibleCards().first()->value() == QStringLiteral("Velmora Player"); }, 5s));
        co_await QCoro::sleepFor(500ms);
        info->backButton()->click();
        // Comparing with the earlier pointer proves that the same About page is back on top, not a
        // second one of its type.
        VH_CO_VERIFY(co_await waitFor([&] { return topPage<AboutScreen>(app) == about; }, 5s));
        co_await QCoro::sleepFor(500ms);
        about->backButton()->click();
        VH_CO_VERIFY(co_await waitFor([&] { return topPage<CorviDeviceSettingsScreen>(app) == settings; }, 5s));

        // The demo player has an ambient light: its row opens the page with the player's mode.
        _SettingsValueRow *ambient = settings->valueRow(QStringLiteral("ambientLight"));
        // The row is already there while hidden, so finding it proves nothing; it has to be shown
        // before the click.
        VH_CO_VERIFY(co_await waitFor([&] { return !ambient->isHidden(); }, 5s));
        co_await QCoro::sleepFor(500ms);
        ambient->click();
        AmbientLightSettingsScreen *light = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (light = topPage<AmbientLightSettingsScreen>(app)) && !light->isLoading(); }, 5s));
        // Nothing in the walk sets a mode or a brightness, so both expected values come from the
        // simulator as initTestCase prepared it.
        VH_CO_COMPARE(light->mode(), 2);
        VH_CO_COMPARE(light->brightnessText(), QStringLiteral("71%"));
        // A probe still on its way when the window goes would outlive the event loop.
        VH_CO_VERIFY(co_await waitFor([&] { return !screen->state()->isProbeInProgress(); }, 10s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kDeviceInfoDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000001");
        config.songs = 200;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // The tab's own discovery scan stays off the host's network in a test.
        DeviceScreenState::Services services;
        // Ends at once with an empty result. The default has to be in place before demoBody builds
        // the app and its Device tab.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        // The default services are static and would otherwise outlast this class.
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    void walkToThePlayersPages() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 90000); }
};

VH_TEST_CLASS(DeviceInfoDemoTest)

#include "device_info_demo_test.moc"
