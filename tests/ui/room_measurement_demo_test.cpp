/*
 * Walks the running app through a complete room measurement against a simulated player on a
 * loopback address. One coroutine does the whole journey: it waits for a page or button to be
 * there, acts on it, then waits for what that action should bring, so the steps cannot be
 * reordered. The simulator started in initTestCase must be up before the app is built, and its
 * stored profiles decide at the end whether the run worked. Screenshots are saved along the way.
 */
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/device/device_card_host.h"
#include "screens/device/device_card_player.h"
#include "screens/device/device_screen.h"
#include "screens/device/device_screen_state.h"
#include "screens/device_settings/corvi_device_settings_screen.h"
#include "screens/device_settings/device_settings_rows.h"
#include "screens/shell/main_tab_view.h"
#include "screens/sound/room_correction_screen.h"
#include "screens/sound/room_measurement_wizard/room_measurement_wizard.h"
#include "screens/sound/sound_optimization_screen.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "sim_sound_routes.h"
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// Used twice, and both must agree: the simulator listens here, and the saved last device points
// the app here.
const QString kDemoHost = QStringLiteral("127.0.171.9");

// Looks at the current route of each navigator and returns the page if it has the type asked for
// and is visible. A page covered by another route or sitting in a hidden tab is therefore not
// reported. Null means "not yet", which lets waitFor poll it.
template <typename T>
T *shownPage(MyApp *app)
{
    for (Navigator *navigator : app->findChildren<Navigator *>())
        if (Route *route = navigator->currentRoute())
            if (auto *page = qobject_cast<T *>(route->page()))
                if (page->isVisible())
                    return page;
    return nullptr;
}

} // namespace

// A room measured as the demo offers it: from the shell to the Device tab, the player's settings,
// room correction and its start button, then every wizard screen on the real clock with the demo's
// simulated microphone, in the combined mode, to a saved profile on the simulated player.
class RoomMeasurementDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Stored before the rig builds the app, so that the app has a device to connect to at
        // launch without any search. Name, model and serial repeat the simulator's configuration.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kDemoHost, 5000, QStringLiteral("VX-100"),
                                      QStringLiteral("VLM0001719"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        // The connection can be usable while the connecting dialog is still up, so the tab is not
        // tapped until the dialog has gone.
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));
        // The tap takes a position among the visible tabs, not the page constant; a hidden tab in
        // front of Device would shift the two apart.
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::device)));
        DeviceScreen *screen = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (screen = qobject_cast<DeviceScreen *>(shell->tabRootPage(MainTabView::device))); }, 5s));
        DevicePlayerCard *card = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (card = screen->cards()->playerCard()) != nullptr; }, 10s));
        card->settingsButton()->click();
        CorviDeviceSettingsScreen *settings = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (settings = shownPage<CorviDeviceSettingsScreen>(app)) != nullptr; }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return settings->findChild<_SettingsSection *>(QStringLiteral("card_roomCalibration")); }, 5s));
        // The waits above end as soon as the page and its section exist. The pause gives the page
        // time to settle before a click is sent to it; the later half-second pauses do the same.
        co_await QCoro::sleepFor(500ms);
        settings->findChild<_SettingsSection *>(QStringLiteral("card_roomCalibration"))->header()->click();
        SoundOptimizationScreen *sound = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (sound = shownPage<SoundOptimizationScreen>(app)) != nullptr; }, 8s));
        co_await QCoro::sleepFor(500ms);
        sound->findChild<QAbstractButton *>(QStringLiteral("sound-room-card"))->click();
        RoomCorrectionScreen *room = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (room = shownPage<RoomCorrectionScreen>(app)) != nullptr; }, 8s));
        QAbstractButton *start = nullptr;
        // The button can appear after its page does, so it is looked up again on each poll and
        // must also be visible. The last value found is the one clicked.
        VH_CO_VERIFY(co_await waitFor([&] {
            start = room->findChild<QAbstractButton *>(QStringLiteral("room-calibration-primary-action"));
            return start && start->isVisible();
        }, 8s));
        co_await QCoro::sleepFor(500ms);
        start->click();
        // Counted before the wizard opens, so the checks at the end are relative: two profiles
        // beforehand means three afterwards and the name "Room profile 3".
        const qsizetype profilesBefore = m_sim->sound().profiles.size();
        RoomMeasurementWizard *wizard = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (wizard = shownPage<RoomMeasurementWizard>(app)) != nullptr; }, 8s));
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/room-measurement"));
        QDir().mkpath(dir);
        // The wizard changes its screen between presses, so the current screen and the button are
        // fetched anew on each poll, for up to 20 s. The click is sent once the button is both
        // enabled and visible. A false result is reported with the button and screen names, and
        // the caller must check it.
        const auto press = [&](const QString &name) -> QCoro::Task<bool> {
            QAbstractButton *b = nullptr;
            const bool found = co_await waitFor([&] {
                b = wizard->currentScreen() ? wizard->currentScreen()->findChild<QAbstractButton *>(name) : nullptr;
                return b && b->isEnabled() && b->isVisible();
            }, 20s);
            if (!found)
                qWarning() << "not pressable:" << name << "on" << wizard->currentScreen()->objectName();
            else
                QTest::mouseClick(b, Qt::LeftButton);
            co_return found;
        };
        bool ok = co_await press(QStringLiteral("coverage-next"));
        VH_CO_VERIFY(ok);
        // In combined mode a single recording serves both channels, which is why the loop below
        // starts one measurement per position.
        ok = co_await press(QStringLiteral("channel-combined"));
        VH_CO_VERIFY(ok);
        ok = co_await press(QStringLiteral("channel-selection-next"));
        VH_CO_VERIFY(ok);
        ok = co_await press(QStringLiteral("measurement-input-continue"));
        VH_CO_VERIFY(ok);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("demo-preparation.png"))));
        ok = co_await press(QStringLiteral("measurement-preparation-ready"));
        VH_CO_VERIFY(ok);
        ok = co_await press(QStringLiteral("measurement-tone-test-play"));
        VH_CO_VERIFY(ok);
        ok = co_await press(QStringLiteral("measurement-tone-test-continue"));
        VH_CO_VERIFY(ok);
        // Both the index and the screen name are checked. The start button has the same name at
        // every position, so pressing it early could hit the previous position's screen.
        for (int p = 0; p < 3; ++p) {
            VH_CO_VERIFY(co_await waitFor([&] {
                return wizard->state().positionIndex() == p
                    && wizard->currentScreen()->objectName() == QLatin1String("measurement-position-screen");
            }, 30s));
            ok = co_await press(QStringLiteral("measurement-position-start"));
            VH_CO_VERIFY(ok);
            if (p == 0) {
                // Long enough after the start for the picture to show a measurement under way; one
                // position is enough for that.
                co_await QCoro::sleepFor(1500ms);
                VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("demo-running.png"))));
            }
        }
        ok = co_await press(QStringLiteral("measurement-generate-report"));
        VH_CO_VERIFY(ok);
        VH_CO_VERIFY(co_await waitFor([&] { return wizard->state().stage() == MeasurementStage::complete; }, 120s));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("demo-result.png"))));
        ok = co_await press(QStringLiteral("measurement-save-candidate"));
        VH_CO_VERIFY(ok);
        QLineEdit *field = nullptr;
        // The name field is searched for from the window, since the prompt is not part of the
        // wizard's current screen.
        VH_CO_VERIFY(co_await waitFor([&] { return (field = rig.window->findChild<QLineEdit *>(QStringLiteral("room-profile-name-field"))); }, 5s));
        co_await QCoro::sleepFor(300ms);
        // Return accepts the suggested name as it stands, and the name check below relies on that.
        QTest::keyClick(field, Qt::Key_Return);
        // Compares with the page the wizard was started from, so a newly made correction page
        // would not pass.
        const bool back = co_await waitFor([&] { return shownPage<RoomCorrectionScreen>(app) == room; }, 15s);
        VH_CO_VERIFY(back);
        // The demo player already holds two profiles; the new one comes third.
        const bool saved = co_await waitFor([&] { return m_sim->sound().profiles.size() == profilesBefore + 1; }, 5s);
        VH_CO_VERIFY(saved);
        VH_CO_COMPARE(m_sim->sound().profiles.last().name, QStringLiteral("Room profile %1").arg(profilesBefore + 1));
        VH_CO_COMPARE(m_sim->sound().profiles.last().report["channelMode"], "combined");
        // Saving must turn the staged candidate into a profile and leave nothing staged on the
        // player.
        VH_CO_VERIFY(!m_sim->sound().candidate);
        co_await QCoro::sleepFor(500ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("demo-saved.png"))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        // Set before the test body creates the app, and removed in cleanupTestCase so that later
        // test classes in the same process do not inherit the simulated microphone.
        qputenv("VELMORA_DEMO_MICROPHONE", "1");
        devicesim::SimConfig config;
        config.address = QHostAddress(kDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0001719");
        config.songs = 30;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // Routes and demo content go in before start(), so the first request already meets a
        // complete player.
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        DeviceScreenState::Services services;
        // Replaces the device scan with one that ends at once with no result, so the Device screen
        // works with the saved player alone.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }

    void cleanupTestCase()
    {
        qunsetenv("VELMORA_DEMO_MICROPHONE");
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    // The limit of 240 s spans the whole journey, in which the wait for the finished report alone
    // may take 120 s.
    void roomMeasuredFromTheDeviceTab() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 240000); }
};

VH_TEST_CLASS(RoomMeasurementDemoTest)

#include "room_measurement_demo_test.moc"
