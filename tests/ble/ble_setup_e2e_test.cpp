/*
 * Clicks through the app's own screens while three simulated peers answer: a mock BlueZ, a DAC and
 * a network player. initTestCase starts the peers and puts overrides into process-wide objects,
 * namely the plugin registry, BleSetupEnvironment, the PIN source and the scan window, and
 * cleanupTestCase takes them out again. In between, walk() goes from screen to screen by polling
 * for a state, acting on it and polling for the next. At the end it compares what the app shows
 * and stores with what the peers recorded.
 */
#include "ui/root_test_support.h"

#include "core/constants/preference_keys.h"
#include "core/platform/platform_plugins.h"
#include "dac/sim_dac.h"
#include "data/repositories/dac_device_state_store.h"
#include "data/services/ble_setup/fsapi_service.h"
#include "data/services/dac_netremote_client.h"
#include "generated/l10n/app_localizations.h"
#include "plugins/ble/qt_ble_plugin.h"
#include "kit/navigation/navigator.h"
#include "screens/ble_setup/ble_device_scan_screen.h"
#include "screens/ble_setup/wifi_network_list_screen.h"
#include "screens/ble_setup/wifi_password_screen.h"
#include "screens/ble_setup/wifi_setup_completion.h"
#include "screens/device/device_screen.h"
#include "screens/device_add/device_model_selection_screen.h"
#include "screens/shell/main_tab_view.h"
#include "providers/dac_device_provider.h"

#include "ble_setup_test_support.h"
#include "mock_bluez.h"
#include "support/coro_test.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// Where the DAC says it joined the network, and the network player the app is connected to.
const QString kDacHost = QStringLiteral("127.0.0.66");
// A second loopback address lets the player and the DAC run on one machine and still look like two
// hosts.
const QString kPlayerHost = QStringLiteral("127.0.0.67");
// Given both to the simulated DAC and to the client's PIN source, so the two sides agree without a
// prompt.
const QString kPin = QStringLiteral("2468");
// 127.0.0.66 as the DAC reports it: the first octet in the lowest byte.
constexpr qint64 kDacIpValue = 0x4200007F;

// The leading blank is deliberate test data: if any step between the text field and the device
// trimmed it, the mock would report passphraseOk as false.
const QString kPassphrase = QStringLiteral(" correct horse");

// Returns null when the stack is empty or another kind of page is on top, so it can be polled
// until the expected screen arrives.
template <class T>
T *topPage(MyApp *app)
{
    Route *top = app->rootNavigator()->currentRoute();
    return top ? qobject_cast<T *>(top->page()) : nullptr;
}

// Looks at the top route only. The name may belong to the route's page itself or to a widget
// inside it, so both are tried.
QWidget *dialogNamed(MyApp *app, const QString &name)
{
    Route *top = app->rootNavigator()->currentRoute();
    if (!top || !top->page())
        return nullptr;
    if (top->page()->objectName() == name)
        return top->page();
    return top->page()->findChild<QWidget *>(name);
}

// Lists the stack as "Class/objectName" entries, with "?" for a route that has no page. It goes
// into the failure text when no dialog shows up.
QString routeNames(MyApp *app)
{
    QStringList names;
    for (Route *r : app->rootNavigator()->routes())
        names.append(r->page() ? QString::fromLatin1(r->page()->metaObject()->className()) + u'/' + r->page()->objectName() : QStringLiteral("?"));
    return names.join(QStringLiteral(", "));
}

} // namespace

// The whole set-up as a user walks it: the app connected to a network player, the Device tab's
// Add, the DAC series, the Bluetooth LE scan over the Qt central and a mock BlueZ, Configure,
// the DAC's confirm key, a protected network and its passphrase, the readiness check against the
// simulated DAC on the address it reported, and back on the Device tab with the DAC connected.
class BleSetupE2eTest : public QObject {
    Q_OBJECT
    MockBluez m_bluez;
    // The plugin registry is given only a raw pointer to this object, so the registration has to
    // be withdrawn before it is released.
    std::unique_ptr<QtBleCentralPlugin> m_central;
    std::unique_ptr<devicesim::SimDac> m_dac;
    std::unique_ptr<devicesim::DeviceSimulator> m_player;

    QCoro::Task<> walk()
    {
        VH_CO_VERIFY(m_bluez.reset(blesetuptest::setupPeerConfig(kPassphrase, kDacIpValue)));
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        prefs.setBool(QString::fromLatin1(PreferenceKeys::hasSeenDeviceAddInitial), true);
        // Saved before RootRig builds the app: the walk never picks a player by hand, so the app
        // has to connect to this one by itself. Host and "VLMBLE0001" are the same values the
        // simulated player is started with.
        prefs.saveLastConnectedDevice(QStringLiteral("Den"), kPlayerHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLMBLE0001"));

        QStringList steps;
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        // Notes the time since the previous mark, not since the start. With marks at 1200 ms and
        // 1500 ms, the second step is listed as 300 ms.
        const auto mark = [&](const QString &step) {
            steps.append(step + QStringLiteral(" ") + QString::number(clock.elapsed() - last) + QStringLiteral(" ms"));
            last = clock.elapsed();
        };
        BleSetupEnvironment::current().stepReached = [&](const QString &step) { mark(QStringLiteral("before ") + step); };

        RootRig rig(roottest::fastTimings(), true);
        MyApp *app = rig.app;
        // The app's DAC discovery finds nothing: the readiness check finds the DAC at its reported address.
        blesetuptest::discoverNothing(*app->dacDeviceProvider());
        MainTabView *shell = nullptr;
        // The condition assigns the pointer each time it is polled, so once the wait succeeds the
        // pointer is set. Later waits for screens work the same way.
        const bool reached1 = co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s);
        VH_CO_VERIFY(reached1);
        const bool reached2 = co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s);
        VH_CO_VERIFY2(reached2, "the network player did not connect");
        // The tap handler takes a position among the visible tabs, not a page id, so the id is
        // translated first; the two differ when a tab before it is hidden.
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::device)));
        DeviceScreen *screen = nullptr;
        const bool reached3 = co_await waitFor([&] { return (screen = qobject_cast<DeviceScreen *>(shell->tabRootPage(MainTabView::device))); }, 5s);
        VH_CO_VERIFY(reached3);
        auto *add = screen->findChild<QAbstractButton *>(QStringLiteral("deviceAddButton"));
        // If the button was not found, add is null and the wait simply runs out, so the check
        // below fails before click() is reached.
        const bool reached4 = co_await waitFor([&] { return add && add->isVisible(); }, 5s);
        VH_CO_VERIFY(reached4);
        add->click();

        DeviceModelSelectionScreen *selection = nullptr;
        const bool reached5 = co_await waitFor([&] { return (selection = topPage<DeviceModelSelectionScreen>(app)) != nullptr; }, 5s);
        VH_CO_VERIFY(reached5);
        // The new page counts as the top one before its transition has ended, so input waits until
        // the navigator is unlocked.
        const bool reached6 = co_await waitFor([&] { return !AppNavigator::isTransitionLocked(app->rootNavigator()); }, 5s);
        VH_CO_VERIFY(reached6);
        // The row is looked up by its localized label, so the test does not depend on the language
        // in use.
        QWidget *dacRow = selection->categoryRow(S::of(selection).dacSeries());
        VH_CO_VERIFY(dacRow);
        // categoryRow() hands back a plain QWidget, which has no click(), so a real mouse event is
        // sent.
        QTest::mouseClick(dacRow, Qt::LeftButton);
        selection->nextButton()->click();

        BleDeviceScanScreen *scan = nullptr;
        const bool reached7 = co_await waitFor([&] { return (scan = topPage<BleDeviceScanScreen>(app)) != nullptr; }, 5s);
        VH_CO_VERIFY(reached7);
        VH_CO_COMPARE(scan->seriesLabel(), S::of(scan).dacSeries());
        // initTestCase cuts the scan window to 1.5 seconds, so 15 seconds leaves ample room even
        // on a slow machine.
        const bool reached8 = co_await waitFor([&] { return !scan->isScanning(); }, 15s);
        VH_CO_VERIFY2(reached8, "the scan window did not end");
        // The speaker without the maker word is never listed; the DAC once.
        VH_CO_COMPARE(scan->foundDevices().size(), 1);
        VH_CO_COMPARE(scan->foundDevices().constFirst().remoteId, MockBluez::kDacAddress);
        VH_CO_COMPARE(scan->deviceRows().size(), 1);
        mark(QStringLiteral("scan"));
        scan->deviceRows().constFirst()->click();

        WifiNetworkListScreen *list = nullptr;
        const bool reached9 = co_await waitFor([&] { return (list = topPage<WifiNetworkListScreen>(app)) != nullptr; }, 5s);
        VH_CO_VERIFY(reached9);
        const QString confirm = S::of(list).deviceSetupConfirmInstruction();
        // The confirm text is the sign that the device is now waiting for its key, so the press is
        // held back until it shows. If it never does, the screen's own error text becomes the
        // failure message.
        const bool reached10 = co_await waitFor([&] { return list->statusText() == std::optional<QString>(confirm); }, 20s);
        VH_CO_VERIFY2(reached10, qPrintable(list->errorText().value_or(QStringLiteral("no confirm instruction"))));
        mark(QStringLiteral("link and set-up mode"));
        m_bluez.send({{"cmd", "press_key"}});
        const bool reached11 = co_await waitFor([&] { return !list->isLoading(); }, 20s);
        VH_CO_VERIFY2(reached11, "the network list did not load");
        VH_CO_VERIFY2(!list->errorText(), qPrintable(list->errorText().value_or(QString())));
        mark(QStringLiteral("list"));
        VH_CO_COMPARE(list->networkRows().size(), 2);
        VH_CO_VERIFY(list->showsOpenHotspotStrip());
        VH_CO_VERIFY(list->networkRows().constFirst()->hasTrailingIcon());
        // Which network this row stands for is checked on the next screen, through its ssid.
        list->networkRows().constFirst()->click();

        WifiPasswordScreen *password = nullptr;
        const bool reached12 = co_await waitFor([&] { return (password = topPage<WifiPasswordScreen>(app)) != nullptr; }, 5s);
        VH_CO_VERIFY(reached12);
        VH_CO_COMPARE(password->ssid(), QStringLiteral("HomeNet"));
        const bool reached13 = co_await waitFor([&] { return !AppNavigator::isTransitionLocked(app->rootNavigator()); }, 5s);
        VH_CO_VERIFY(reached13);
        password->passwordField()->setText(kPassphrase);
        password->connectButton()->click();
        // Checked straight after the click with no wait in between, so the screen has to enter its
        // connecting state within the click handler itself.
        VH_CO_VERIFY(password->isConnecting());
        const auto commit = m_bluez.waitForEvent(QStringLiteral("commit"), vhtest::waitBudget(20000));
        VH_CO_VERIFY(commit.has_value());
        // The passphrase went as typed, its leading blank included.
        VH_CO_VERIFY((*commit)["passphraseOk"].get<bool>());
        mark(QStringLiteral("configure"));

        QWidget *success = nullptr;
        // Either dialog ends the wait. The success dialog is tried first and assigned on each
        // poll, so a null success afterwards means that the error dialog was seen.
        const bool reached14 = co_await waitFor([&] { return (success = dialogNamed(app, QStringLiteral("wifiSuccessDialog"))) != nullptr
                                                    || dialogNamed(app, QStringLiteral("wifiErrorDialog")); }, 30s);
        VH_CO_VERIFY2(reached14, qPrintable(QStringLiteral("no dialog after the passphrase; routes: ") + routeNames(app)));
        // Turns the error dialog's text into the failure message, so the log tells why the set-up
        // failed instead of only that a dialog was missing.
        if (!success) {
            auto *message = dialogNamed(app, QStringLiteral("wifiErrorDialog"))->findChild<QLabel *>(QStringLiteral("bleSetupDialogMessage"));
            VH_CO_FAIL(qPrintable(QStringLiteral("the set-up failed: ") + (message ? message->text() : QString())));
        }
        mark(QStringLiteral("connected"));
        DacDeviceProvider *dac = app->dacDeviceProvider();
        VH_CO_VERIFY(dac->isConnected());
        VH_CO_VERIFY(m_dac->sessionCount() >= 2);
        // The network player was let go first.
        VH_CO_VERIFY(!app->isHttpMainPathUsable());
        VH_CO_VERIFY(!app->mdnsDeviceProvider()->currentDevice());
        // Shows that the player was told to disconnect; the app's own state alone would not prove
        // that a request was sent.
        VH_CO_VERIFY(!m_player->requests(QStringLiteral("/service/disConnect")).isEmpty());

        // The record is looked up through a newly made store. It has to tie the Bluetooth
        // identity, the network name, the address and the certificate of the DAC together in one
        // entry.
        const auto record = DacDeviceStateStore().findConfiguredDeviceInfo(*dac->connectedDevice());
        VH_CO_VERIFY(record.has_value());
        VH_CO_COMPARE(record->value(QStringLiteral("bleRemoteId")).toString(), MockBluez::kDacAddress);
        VH_CO_COMPARE(record->value(QStringLiteral("bluetoothName")).toString(), MockBluez::kDacName);
        VH_CO_COMPARE(record->value(QStringLiteral("ssid")).toString(), QStringLiteral("HomeNet"));
        // The expected fingerprint comes from the simulator, so the stored one must belong to the
        // certificate the DAC really presents.
        VH_CO_COMPARE(record->value(QStringLiteral("netRemoteCertSha256")).toString().toLatin1(), m_dac->certificateFingerprint());
        VH_CO_COMPARE(record->value(QStringLiteral("address")).toString(), kDacHost);

        auto *done = success->findChild<QAbstractButton *>(QStringLiteral("wifiSuccessDone"));
        VH_CO_VERIFY(done);
        done->click();
        // A single remaining route means that every set-up screen and the dialog have been closed,
        // not just covered by the shell.
        const bool reached15 = co_await waitFor([&] { return app->rootNavigator()->routes().size() == 1 && shellOf(app) != nullptr; }, 5s);
        VH_CO_VERIFY(reached15);
        MainTabView *after = shellOf(app);
        // Unlike the tap handler, currentIndex() is compared with the page id itself, so no
        // translation is needed.
        VH_CO_COMPARE(after->currentIndex(), int(MainTabView::device));
        VH_CO_VERIFY(dac->isConnected());
        // The callback refers to locals of this coroutine, so it is cleared before they go away.
        BleSetupEnvironment::current().stepReached = {};
        qInfo().noquote() << "DAC set-up by step:" << steps.join(QStringLiteral(", "));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString reason;
        // Without a mock BlueZ the test is skipped, not failed, since that depends on the machine
        // and not on the app.
        if (!m_bluez.start(blesetuptest::setupPeerConfig(kPassphrase, kDacIpValue), &reason))
            QSKIP(qPrintable(QStringLiteral("mock BlueZ unavailable: ") + reason));
        devicesim::SimDacConfig config;
        // Has to be the address that kDacIpValue encodes. From the lowest byte up, 0x4200007F
        // holds 7F, 00, 00, 42, which is 127, 0, 0, 66. If the two differ, the readiness check
        // looks for the DAC where nothing listens.
        config.address = QHostAddress(kDacHost);
        config.httpPort = 0;
        config.httpsPort = 443;
        config.pin = kPin;
        config.notifyHoldMs = 500;
        config.friendlyName = QStringLiteral("DAC-R4 V1.2.3");
        m_dac = std::make_unique<devicesim::SimDac>(config);
        QString error;
        if (!m_dac->start(&error))
            QSKIP(qPrintable(QStringLiteral("the simulated DAC cannot listen on port 443 here (binding it needs root): ") + error));
        m_player = startSim(kPlayerHost, QStringLiteral("VLMBLE0001"));
        DacNetRemoteClient::instance().setPinSource([] { return kPin; });
        m_central = std::make_unique<QtBleCentralPlugin>();
        PlatformPlugins::set(PluginKind::BluetoothLe, m_central.get());
        BleDeviceScanScreen::setScanWindowForTests(1500ms);
        BleSetupEnvironment &env = BleSetupEnvironment::current();
        // The screens set up their own FsapiService, which the test cannot reach, so the faster
        // timings are handed in through this hook.
        env.configureService = [](FsapiService &service) { service.setTimings(blesetuptest::fastTimings()); };
        env.readyTimings.headStart = 200ms;
        env.readyTimings.pause = 300ms;
        // Kept very short because the walk makes discovery find nothing, so a longer wait here
        // would only add idle time.
        env.readyTimings.discovery = 100ms;
    }

    void cleanupTestCase()
    {
        // Assigning a fresh environment drops the hooks and the shortened timings together, so
        // nothing set here carries over to other tests in the process.
        BleSetupEnvironment::current() = BleSetupEnvironment();
        BleDeviceScanScreen::setScanWindowForTests(BleDeviceScanScreen::kScanWindow);
        // Must come before m_central.reset(), or the registry would keep a pointer to a destroyed
        // plugin.
        PlatformPlugins::set(PluginKind::BluetoothLe, nullptr);
        DacNetRemoteClient::instance().setPinSource({});
        // The central goes before the mock it talks to. After a skipped start these pointers are
        // null, and resetting them does nothing.
        m_central.reset();
        m_player.reset();
        m_dac.reset();
        m_bluez.stop();
    }

    // One test function for the whole path, because each screen depends on the state the previous
    // one left behind.
    void fromTheDeviceTabToAConnectedDac() { vhtest::runCoro([this] { return walk(); }, 150000); }
};

VH_TEST_CLASS(BleSetupE2eTest)
#include "ble_setup_e2e_test.moc"
