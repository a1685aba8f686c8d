/*
 * Runs the Device tab against simulated players on loopback addresses, which are started once and
 * shared by all the tests. Each test builds its own DeviceTabRig on cleaned preferences, and most
 * of them hand a coroutine body to vhtest::runCoro with a limit of its own. A body seeds saved
 * records, awaits the screen state's coroutines directly, then checks the list names, toasts,
 * hooks and stored preferences. In those names a trailing "+" stands for connected or online and
 * "-" for offline. The simulators outlive each test, so a change made to one, such as HTTP down or
 * a rename script, has to be put back.
 */
#include "device_tab_support.h"

#include "data/services/device_clients.h"
#include "generated/l10n/app_localizations.h"
#include "screens/device/device_connecting_dialog.h"
#include "support/coro_test.h"

#include "device_simulator.h"
#include "sim_device_tab_script.h"
#include "sim_settings_routes.h"

#include <QtTest/QtTest>

using namespace devicetab;
using namespace std::chrono_literals;

namespace {

// Three players of their own: .84 CORVI-R4, .85 ULVA40, .86 CORVI-R6PLUS.
const QString kHostA = QStringLiteral("127.0.0.84");
const QString kHostB = QStringLiteral("127.0.0.85");
const QString kHostC = QStringLiteral("127.0.0.86");
// A player outside the computer's /24 (the computer is given 10.20.30.5): never contacted.
const QString kFarHost = QStringLiteral("192.168.77.9");
// No simulator is started on this address: whether a DAC connect succeeds is decided by the
// connect handler that the test sets on rig.dac.
const QString kDacHost = QStringLiteral("127.0.0.88");

// Returns a simulator that is already running. A failed start ends the whole test program through
// qFatal, so callers need no check of the result.
std::unique_ptr<devicesim::DeviceSimulator> startSim(const QString &host, const QString &sn, const QString &name, const QString &model)
{
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    config.sn = sn;
    config.name = name;
    config.model = model;
    auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
    QString error;
    if (!sim->start(&error))
        qFatal("simulator: %s", qPrintable(error));
    return sim;
}

// Builds an equal value on each call, so a test can connect with one copy and ask isConnectedTo()
// with another.
ServiceInfo deskDac()
{
    return ServiceInfo{.name = QStringLiteral("DAC-R4 Desk"), .hostName = kDacHost, .address = kDacHost, .port = 80,
                       .model = QStringLiteral("DAC-R4"), .sn = QStringLiteral("DAC-1")};
}

// Searches the whole route stack, not just its top, so a route covered by another one is found
// too.
bool hasRoute(Navigator *navigator, const QString &name)
{
    const QList<Route *> routes = navigator->routes();
    for (const Route *route : routes)
        if (route->settings().name == name)
            return true;
    return false;
}

} // namespace

// The Device tab against three simulated players: status and order after the probes, connecting
// and its dialog, the DAC and player links, rename outcomes and delete.
class DeviceTabPeerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_a;
    std::unique_ptr<devicesim::DeviceSimulator> m_b;
    std::unique_ptr<devicesim::DeviceSimulator> m_c;

    // Has to run before the first connect of a test. It starts from the current timings, so values
    // not named here keep their defaults. Ten minutes between heartbeats is far beyond the longest
    // test limit of 90 seconds, so no heartbeat falls due while a test checks the connection
    // state.
    static void fastConnect(DeviceTabRig &rig)
    {
        MdnsDeviceProvider::Timings t = rig.mdns.timings();
        t.connectTimeout = 3000ms;
        t.matchingDeviceWait = 300ms;
        t.heartbeatForeground = 10min;
        t.heartbeatBackground = 10min;
        rig.mdns.setTimings(t);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // English has to be active because some tests compare toasts with literal English text,
        // such as "Device Kitchen deleted".
        S::activate(QStringLiteral("en"));
        m_a = startSim(kHostA, QStringLiteral("DT-A"), QStringLiteral("Living Room"), QStringLiteral("CORVI-R4"));
        m_b = startSim(kHostB, QStringLiteral("DT-B"), QStringLiteral("Kitchen"), QStringLiteral("ULVA40"));
        m_c = startSim(kHostC, QStringLiteral("DT-C"), QStringLiteral("Study"), QStringLiteral("CORVI-R6PLUS"));
    }
    // Undoes what an earlier test may have left in objects that outlive it. Only m_c is ever taken
    // down, so only m_c is brought back up, which also covers a test that stopped before its own
    // restore. The HTTP client belongs to the shared DeviceClients instance and would otherwise
    // keep the last test's device.
    void init()
    {
        cleanPreferences();
        devicesim::setHttpDown(*m_c, false);
        DeviceClients::instance().http().clearMdnsDevice();
    }
    void cleanupTestCase()
    {
        m_a.reset();
        m_b.reset();
        m_c.reset();
    }

    // The lambda is not a coroutine itself; it only returns the member coroutine's task. That
    // task's frame holds "this", so nothing depends on the lambda's captures once the body has
    // suspended. The other slots follow the same pattern.
    void orderAfterProbes() { vhtest::runCoro([this]() -> QCoro::Task<> { return orderAfterProbesBody(); }, 30000); }
    void connectAndFailure() { vhtest::runCoro([this]() -> QCoro::Task<> { return connectAndFailureBody(); }, 60000); }
    // Hides the dialog in the same run of code that showed it, with no wait in between, so the
    // close begins before the opening has had time to play. The dialog must still leave the screen
    // and the route stack, and be counted as dismissed exactly once.
    void dialogClosesBeforeItsFirstFrame()
    {
        DeviceTabRig rig;
        DeviceConnectingDialog *dialog = rig.state()->connectingDialog();
        const int dismissals = rig.hooks.diagnosticDismissals;
        dialog->show();
        QVERIFY(hasRoute(rig.root, QStringLiteral("/device_connecting")));
        // The back key does not close it.
        rig.root->maybePop();
        QVERIFY(dialog->isVisible());
        dialog->hide();
        // Detaching is expected at once, while visibility and the route may take some event loop
        // turns to go, hence the two waits that follow.
        QVERIFY(!dialog->isAttached());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), ::vhtest::waitBudget(2000));
        QTRY_VERIFY_WITH_TIMEOUT(!hasRoute(rig.root, QStringLiteral("/device_connecting")), ::vhtest::waitBudget(2000));
        QCOMPARE(rig.hooks.diagnosticDismissals, dismissals + 1);
    }
    void dacAndPlayerLinksEndEachOther() { vhtest::runCoro([this]() -> QCoro::Task<> { return dacAndPlayerBody(); }, 60000); }
    void renameOutcomes() { vhtest::runCoro([this]() -> QCoro::Task<> { return renameBody(); }, 90000); }
    void deleteMovesTheLastDevice() { vhtest::runCoro([this]() -> QCoro::Task<> { return deleteBody(); }, 60000); }

private:
    // The saved order is Study, Far, Living Room, Kitchen. Kitchen is connected, Living Room
    // answers its probe, Study is down and Far is out of reach, so the list must become Kitchen,
    // Living Room, Study, Far.
    QCoro::Task<> orderAfterProbesBody()
    {
        DeviceTabRig rig;
        auto interfaces = std::make_shared<FakeInterfaces>();
        interfaces->entries = {{QStringLiteral("eth0"), {QStringLiteral("10.20.30.5")}}};
        NetworkUtils::setInterfaceProvider(interfaces);
        struct Restore {
            ~Restore() { NetworkUtils::setInterfaceProvider(nullptr); }
        } restore;
        // Study has to be down before the list is loaded, or its first probe would succeed and
        // move it into the online group.
        devicesim::setHttpDown(*m_c, true);
        QVariantMap zeroPort = record(QStringLiteral("Living Room"), kHostA, 0, QStringLiteral("DT-A"));
        rig.saveRecent({record(QStringLiteral("Study"), kHostC, 5000, QStringLiteral("DT-C")),
                        record(QStringLiteral("Far"), kFarHost, 5000, QStringLiteral("DT-F")), zeroPort,
                        record(QStringLiteral("Kitchen"), kHostB, 5000, QStringLiteral("DT-B"))});
        // Puts the provider straight into the connected state; no connect flow runs, so no request
        // to Kitchen can come from one.
        rig.mdns.setState(player(kHostB, QStringLiteral("DT-B"), QStringLiteral("Kitchen")), false, true, true);
        rig.clockMs += 10000;
        co_await rig.state()->_loadManagedDevices();
        // Probe results may arrive after the load has returned, so the test waits for the one that
        // changes the order. value(1) gives an empty string while the list is still too short,
        // where at(1) would assert.
        VH_CO_VERIFY(co_await waitFor([&] { return rig.names().value(1) == QStringLiteral("Living Room+"); }, 5000));
        // Connected, then online, then offline, each group in the saved order.
        VH_CO_COMPARE(rig.names(), (QStringList{QStringLiteral("Kitchen+"), QStringLiteral("Living Room+"), QStringLiteral("Study-"),
                                                QStringLiteral("Far-")}));
        // Port 0 is probed on 5000; the current device and the far one get no request.
        VH_CO_VERIFY(rig.probes.contains(kHostA + QStringLiteral(":5000")));
        VH_CO_VERIFY(rig.probes.contains(kHostC + QStringLiteral(":5000")));
        // Comparing only the start of each entry rules out a probe of these hosts on whatever
        // port.
        for (const QString &probe : std::as_const(rig.probes)) {
            VH_CO_VERIFY(!probe.startsWith(kHostB));
            VH_CO_VERIFY(!probe.startsWith(kFarHost));
        }
        // Pull-to-refresh probes the whole list once more; Study came back.
        devicesim::setHttpDown(*m_c, false);
        // The result is checked without a further wait, so the refresh must not return before its
        // probes are in. Study is expected at index 2, still behind Living Room although it was
        // saved ahead of it: coming online changes its status here, not its place.
        co_await rig.state()->_handleRefresh();
        VH_CO_COMPARE(rig.names().value(2), QStringLiteral("Study+"));
        VH_CO_VERIFY(!rig.screen()->isShowingEmptyState());
    }

    QCoro::Task<> connectAndFailureBody()
    {
        DeviceTabRig rig;
        fastConnect(rig);
        const ServiceInfo kitchen = player(kHostB, QStringLiteral("DT-B"), QStringLiteral("Kitchen"));
        rig.saveRecent({record(QStringLiteral("Kitchen"), kHostB, 5000, QStringLiteral("DT-B")),
                        record(QStringLiteral("Study"), kHostC, 5000, QStringLiteral("DT-C"))});
        co_await rig.state()->_loadManagedDevices();
        // The spy must exist before the connect starts. Its count runs through the whole body: one
        // for Kitchen, one for the failed Study connect and one for the reconnect.
        QSignalSpy finished(rig.state(), &DeviceScreenState::connectFlowFinished);
        co_await rig.state()->_connectToDevice(kitchen);
        VH_CO_COMPARE(finished.size(), 1);
        VH_CO_COMPARE(finished.first().first().toBool(), true);
        VH_CO_VERIFY(rig.mdns.isHttpMainPathUsable());
        VH_CO_VERIFY(!rig.state()->connectingDialog()->isVisible());
        // The list was reloaded with the connected player first and online.
        VH_CO_VERIFY(co_await waitFor([&] { return rig.names().value(0) == QStringLiteral("Kitchen+"); }));

        // Study's HTTP is down: the connect fails and the diagnostic sheet opens once, also when
        // a second request comes while the first runs.
        devicesim::setHttpDown(*m_c, true);
        const ServiceInfo study = player(kHostC, QStringLiteral("DT-C"), QStringLiteral("Study"));
        // QCoro tasks start running when they are called, so the second request is made while the
        // first is still suspended. Awaiting the second one first shows that it finishes by
        // itself. Both together may add only one finished signal and one diagnostic sheet.
        auto first = rig.state()->_connectToDevice(study);
        auto second = rig.state()->_connectToDevice(study);
        co_await std::move(second);
        co_await std::move(first);
        VH_CO_COMPARE(rig.hooks.diagnosticSheets, 1);
        VH_CO_VERIFY(!rig.hooks.lastDiagnostic.isEmpty());
        VH_CO_VERIFY(!rig.state()->connectingDialog()->isVisible());
        // Reconnect runs the same flow again; with the player back it connects.
        devicesim::setHttpDown(*m_c, false);
        VH_CO_VERIFY(bool(rig.hooks.reconnect));
        // The hook gives back no task to await, so the end of the flow is seen from the third
        // finished signal: Kitchen, the failed Study attempt, then this one.
        rig.hooks.reconnect();
        VH_CO_VERIFY(co_await waitFor([&] { return finished.size() == 3; }, 10000));
        VH_CO_COMPARE(finished.last().first().toBool(), true);
        VH_CO_COMPARE(rig.mdns.currentDevice()->address, kHostC);
        VH_CO_COMPARE(rig.hooks.diagnosticSheets, 1);
    }

    QCoro::Task<> dacAndPlayerBody()
    {
        DeviceTabRig rig;
        fastConnect(rig);
        rig.dac.setConnectHandler([](ServiceInfo) -> QCoro::Task<bool> { co_return true; });
        DacDeviceStateStore::SaveOptions saved;
        // The quotes are part of the stored network name. The first entry of the links list
        // further down reports Home without them and must still count as the same network.
        saved.ssid = QStringLiteral("\"Home\"");
        DacDeviceStateStore().saveConfiguredDevice(deskDac(), saved);
        const ServiceInfo kitchen = player(kHostB, QStringLiteral("DT-B"), QStringLiteral("Kitchen"));
        co_await rig.state()->_connectToDevice(kitchen);
        VH_CO_VERIFY(rig.mdns.isHttpMainPathUsable());

        // Also serves as a waitFor predicate. It tests that a current device exists before reading
        // its address, since the optional is empty while no player is connected.
        const auto playerKept = [&] {
            return rig.mdns.isHttpMainPathUsable() && rig.mdns.currentDevice() && rig.mdns.currentDevice()->address == kHostB;
        };
        // A DAC on the LAN while the computer has neither Wi-Fi nor a cable: nothing happens but
        // the toast, and the player stays connected.
        ServiceInfo lanDac = deskDac();
        // The address must lie outside loopback: a DAC on 127.0.0.x needs no network link and
        // would skip the very check this step is about.
        lanDac.address = lanDac.hostName = QStringLiteral("192.168.1.50");
        rig.connectivity.kinds = {ConnectivityKind::Mobile};
        co_await rig.state()->_connectToDevice(lanDac);
        VH_CO_VERIFY(toasts(rig.window.get()).contains(QStringLiteral("Please connect this computer to the network before connecting the DAC")));
        VH_CO_VERIFY(!rig.dac.isConnected());
        VH_CO_VERIFY(playerKept());

        // Another Wi-Fi: set the network up again, for the DAC's model; the player stays.
        rig.connectivity.kinds = {ConnectivityKind::Wifi};
        rig.wifiName = QStringLiteral("Office");
        co_await rig.state()->_connectToDevice(deskDac());
        VH_CO_COMPARE(rig.hooks.bleScans, QStringList{QStringLiteral("DAC-R4")});
        VH_CO_VERIFY(!rig.dac.isConnected());
        VH_CO_VERIFY(playerKept());

        // The DAC refuses: its error shows and the player it replaced is connected again.
        rig.wifiName = std::nullopt;
        rig.dac.setConnectHandler([](ServiceInfo) -> QCoro::Task<bool> { co_return false; });
        co_await rig.state()->_connectToDevice(deskDac());
        VH_CO_VERIFY(!rig.dac.isConnected());
        VH_CO_VERIFY(co_await waitFor(playerKept));
        rig.dac.setConnectHandler([](ServiceInfo) -> QCoro::Task<bool> { co_return true; });

        // The saved name in quotes is the same network; a cable with no Wi-Fi name lets the /24
        // decide; a DAC on this computer's loopback needs no link at all.
        const QList<std::pair<std::optional<QString>, ConnectivityKind>> links{
            {QStringLiteral("Home"), ConnectivityKind::Wifi}, {std::nullopt, ConnectivityKind::Ethernet}, {std::nullopt, ConnectivityKind::None}};
        // Each pass drops the DAC link first, so a connected DAC at the end of the pass is the
        // result of that pass's network. The player is still connected in the first pass, restored
        // after the refusal; later passes have to reconnect it, because the DAC connect before
        // them ended it.
        for (const auto &[name, link] : links) {
            rig.wifiName = name;
            rig.connectivity.kinds = {link};
            co_await rig.dac.disconnectDevice();
            if (!rig.mdns.currentDevice())
                co_await rig.state()->_connectToDevice(kitchen);
            VH_CO_VERIFY(rig.mdns.currentDevice().has_value());
            // Connecting the DAC ends the player's connection first.
            co_await rig.state()->_connectToDevice(deskDac());
            VH_CO_VERIFY(rig.dac.isConnectedTo(deskDac()));
            VH_CO_VERIFY(!rig.mdns.currentDevice());
        }
        // Connecting a player ends the DAC link first.
        co_await rig.state()->_connectToDevice(kitchen);
        VH_CO_VERIFY(!rig.dac.isConnected());
        VH_CO_VERIFY(rig.mdns.isHttpMainPathUsable());
    }

    // A rename counts as applied only once the player confirms it. Until then the last device and
    // the recent list must keep the old name.
    QCoro::Task<> renameBody()
    {
        DeviceTabRig rig;
        fastConnect(rig);
        const ServiceInfo kitchen = player(kHostB, QStringLiteral("DT-B"), QStringLiteral("Kitchen"));
        co_await rig.state()->_connectToDevice(kitchen);
        VH_CO_VERIFY(rig.mdns.isHttpMainPathUsable());
        const QString success = S::of(rig.screen()).toastDeviceNameChangedSuccess();
        const QString failed = S::of(rig.screen()).toastDeviceNameChangedFailed();

        struct Case {
            devicesim::RenameScript script;
            QString name;
            bool applied;
        };
        // The number in a script is the delay of the answer in milliseconds. Kitchen 3 is answered
        // after 3000 and must still be applied, so the default outcome wait has to be longer than
        // that.
        const Case cases[] = {
            {{devicesim::RenameScript::Answer::httpResult, 100}, QStringLiteral("Kitchen 2"), true},
            {{devicesim::RenameScript::Answer::httpResult, 3000}, QStringLiteral("Kitchen 3"), true},
            {{devicesim::RenameScript::Answer::fail, 0}, QStringLiteral("Kitchen 4"), false},
        };
        for (const Case &c : cases) {
            devicesim::scriptRename(*m_b, c.script);
            // Created anew in each pass, so the expected count stays at one signal per rename.
            QSignalSpy done(rig.state(), &DeviceScreenState::actionFinished);
            co_await rig.state()->_renameDevice(kitchen, c.name);
            VH_CO_COMPARE(done.size(), 1);
            VH_CO_VERIFY2(toasts(rig.window.get()).contains(c.applied ? success : failed), qPrintable(c.name));
            const std::optional<QVariantMap> last = PreferencesUtils::instance().getLastConnectedDevice();
            // Comparing the match with c.applied checks both directions: Kitchen 2 must be stored,
            // and Kitchen 4, which the player refuses, must not be.
            VH_CO_COMPARE(last->value(QStringLiteral("name")).toString() == c.name, c.applied);
            const QList<QVariantMap> recent = PreferencesUtils::instance().getRecentDevices();
            VH_CO_COMPARE(recent.first().value(QStringLiteral("name")).toString() == c.name, c.applied);
            if (c.applied) {
                VH_CO_COMPARE(m_b->config().name, c.name);
                VH_CO_VERIFY(rig.names().contains(c.name + u'+'));
            }
            // The outcome must be used up by the time the rename returns, so that it cannot be
            // taken for the answer to the next one.
            VH_CO_VERIFY(!rig.settings.modifyDeviceNameResult());
            // Without this pause the success toast for Kitchen 2 could still be up and satisfy the
            // check for Kitchen 3.
            co_await QCoro::sleepFor(2100ms); // the toast goes
        }
        // No answer within the wait: the failure toast, the name stays.
        DeviceScreenState::Timings t = rig.state()->timings();
        // The wait is now 1000 ms against an answer after 3000 ms, so the rename gives up first.
        t.renameOutcomeWait = 1000ms;
        rig.state()->setTimings(t);
        devicesim::scriptRename(*m_b, {devicesim::RenameScript::Answer::httpResult, 3000});
        co_await rig.state()->_renameDevice(kitchen, QStringLiteral("Kitchen 5"));
        VH_CO_VERIFY(toasts(rig.window.get()).contains(failed));
        // Kitchen 3 is the last name that was confirmed, since Kitchen 4 was refused.
        VH_CO_COMPARE(PreferencesUtils::instance().getLastConnectedDevice()->value(QStringLiteral("name")).toString(),
                      QStringLiteral("Kitchen 3"));
        // 1000 ms of waiting plus these 2500 ms pass the 3000 ms mark, so the late answer arrives
        // while this rig still exists.
        co_await QCoro::sleepFor(2500ms); // the late answer lands on the player, not in the app's records
        // The simulator is shared, so the delayed answer must not stay in force for the next test
        // that uses it.
        devicesim::scriptRename(*m_b, {devicesim::RenameScript::Answer::httpResult, 0});
    }

    QCoro::Task<> deleteBody()
    {
        DeviceTabRig rig;
        fastConnect(rig);
        const ServiceInfo kitchen = player(kHostB, QStringLiteral("DT-B"), QStringLiteral("Kitchen"));
        co_await rig.state()->_connectToDevice(kitchen);
        // The connect saved Kitchen as the last device; Study and Living Room are older.
        QList<QVariantMap> recent = PreferencesUtils::instance().getRecentDevices();
        // Appending keeps Kitchen first and gives the order Kitchen, Study, Living Room. Study is
        // therefore next in line as last device once Kitchen is deleted.
        recent.append(record(QStringLiteral("Study"), kHostC, 5000, QStringLiteral("DT-C")));
        recent.append(record(QStringLiteral("Living Room"), kHostA, 5000, QStringLiteral("DT-A")));
        rig.saveRecent(recent);
        co_await rig.state()->_loadManagedDevices();
        VH_CO_COMPARE(rig.state()->managedDevices().size(), 3);

        // Deleting the connected player also has to end its connection, not just remove its
        // record.
        co_await rig.state()->_deleteDevice(kitchen);
        VH_CO_VERIFY(!rig.mdns.currentDevice());
        VH_CO_COMPARE(rig.state()->managedDevices().size(), 2);
        VH_CO_COMPARE(PreferencesUtils::instance().getLastConnectedDevice()->value(QStringLiteral("address")).toString(), kHostC);
        VH_CO_VERIFY(toasts(rig.window.get()).contains(QStringLiteral("Device Kitchen deleted")));
        // The model choice opens only when the last device is gone: none here with two left, one
        // after both have been deleted below.
        VH_CO_COMPARE(rig.hooks.modelSelections, 0);

        co_await rig.state()->_deleteDevice(player(kHostC, QStringLiteral("DT-C"), QStringLiteral("Study")));
        co_await rig.state()->_deleteDevice(player(kHostA, QStringLiteral("DT-A"), QStringLiteral("Living Room")));
        VH_CO_VERIFY(PreferencesUtils::instance().getRecentDevices().isEmpty());
        VH_CO_VERIFY(!PreferencesUtils::instance().getLastConnectedDevice());
        VH_CO_COMPARE(rig.hooks.modelSelections, 1);
        VH_CO_VERIFY(rig.screen()->isShowingEmptyState());
    }
};

VH_TEST_CLASS(DeviceTabPeerTest)

#include "device_tab_peer_test.moc"
