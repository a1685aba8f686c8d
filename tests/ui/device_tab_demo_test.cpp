/*
 * Runs the whole app against a device simulator on a loopback address and follows one visit to the
 * Device tab, from start-up to the player's settings page. The simulator and a counting scan
 * service are put in place first, then the stored preferences name the simulator as the last
 * connected device, and only then is the app built, so that it finds all three. From there the
 * coroutine moves on by polling: a step waits, with its own time limit, for the state the next one
 * needs.
 */
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/device/device_card_host.h"
#include "screens/device/device_card_player.h"
#include "screens/device/device_screen.h"
#include "screens/device/device_screen_state.h"
#include "screens/device_settings/corvi_device_settings_screen.h"
#include "screens/shell/main_tab_view.h"
#include "sim_music_routes.h"
#include "sim_demo_state.h"

#include <QtWidgets/QAbstractButton>
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

const QString kDeviceTabDemoHost = QStringLiteral("127.0.0.83");
// A player saved earlier that is not on the network now.
const QString kGoneHost = QStringLiteral("127.0.0.82");

// Online devices get a plus, the others a minus, so one list comparison such as "Study-" checks
// name, order and status together.
QStringList namesOf(const DeviceScreen *screen)
{
    QStringList out;
    for (const ServiceInfo &d : screen->state()->managedDevices())
        out.append(d.name + (d.isOnline ? QStringLiteral("+") : QStringLiteral("-")));
    return out;
}

} // namespace

// The Device tab as the demo shows it: the whole app started against the demo's player, the user
// taps the Device tab, the connected player leads and the one that is gone shows offline.
class DeviceTabDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Raised by the scan service from initTestCase and read in demoBody, so it lives in the object
    // both share.
    int m_scanAsks = 0;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kDeviceTabDemoHost, 5000, QStringLiteral("VX-100"),
                                      QStringLiteral("VLM0000001"));
        // The stored list is read, extended and written back whole; saving Study alone would drop
        // the entries already there.
        QList<QVariantMap> recent = prefs.getRecentDevices();
        recent.append(QVariantMap{{QStringLiteral("name"), QStringLiteral("Study")},
                                  {QStringLiteral("address"), kGoneHost},
                                  {QStringLiteral("port"), 5000},
                                  {QStringLiteral("model"), QStringLiteral("ULVA40")},
                                  {QStringLiteral("lastConnectedTime"), QStringLiteral("2025-04-01T09:00:00.000")}});
        prefs.saveRecentDevices(recent);

        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The condition also stores what it finds, so shell is set as soon as the wait succeeds.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));
        // The tap takes a position among the visible tabs, not a page number, so the device page
        // is first looked up in the visible list.
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::device)));
        DeviceScreen *screen = nullptr;
        // A page that is not there yet, or is of another class, casts to null and the wait simply
        // goes on.
        VH_CO_VERIFY(co_await waitFor([&] { return (screen = qobject_cast<DeviceScreen *>(shell->tabRootPage(MainTabView::device))); }, 5s));
        VH_CO_VERIFY2(co_await waitFor([&] { return namesOf(screen) == QStringList{QStringLiteral("Velmora Player+"), QStringLiteral("Study-")}; }, 10s),
                      qPrintable(namesOf(screen).join(u',')));
        co_await QCoro::sleepFor(300ms);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/ui"));
        QDir().mkpath(dir);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("device_tab_demo_app.png"))));
        // The root hands its window's lifecycle to the tab: back in the foreground, it scans again.
        const int asked = m_scanAsks;
        VH_CO_VERIFY(asked >= 1);
        // Hidden has to come first: the pair plays the app leaving the foreground and coming back.
        rig.lifecycle.report(AppLifecycleState::hidden);
        rig.lifecycle.report(AppLifecycleState::resumed);
        VH_CO_VERIFY2(co_await waitFor([&] { return m_scanAsks > asked; }, 5s), qPrintable(QString::number(m_scanAsks)));

        // The connected player's card opens the player's own settings page.
        DevicePlayerCard *card = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (card = screen->cards()->playerCard()) != nullptr; }, 5s));
        card->settingsButton()->click();
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<CorviDeviceSettingsScreen *>() != nullptr; }, 5s));
        // A probe still on its way when the window goes would outlive the event loop.
        VH_CO_VERIFY(co_await waitFor([&] { return !screen->state()->isProbeInProgress(); }, 10s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kDeviceTabDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000001");
        config.songs = 200;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        // Routes and demo state go in before start(), so the first request already meets them.
        // Name, model, SN and address match the record that demoBody saves.
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // The tab's own discovery scan stays off the host's network in a test.
        DeviceScreenState::Services services;
        services.startScanIfIdle = [this]() -> QCoro::Task<std::optional<int>> {
            ++m_scanAsks;
            co_return std::nullopt;
        };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        // The default services outlast this object and their lambda holds its pointer, so they are
        // replaced before it goes.
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    // The lambda is no coroutine itself; it only hands on demoBody's task, so the running frame
    // does not depend on the lambda's capture.
    void demoOnTheDeviceTab() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 60000); }
};

VH_TEST_CLASS(DeviceTabDemoTest)

#include "device_tab_demo_test.moc"
