/*
 * Runs the connection provider against two simulated players on loopback addresses and judges it
 * by return values, published state, saved preferences and the requests the simulators logged.
 * Each slot runs a coroutine body that builds its own Rig, so provider and preferences start
 * fresh. The two simulators and the DeviceClients singleton are shared by all tests: init() wipes
 * the simulators' faults and request logs, and cleanupTestCase() empties the client. Slow or
 * broken players are made with faults on single HTTP paths, and the waits and time bounds in the
 * tests are chosen around those delays.
 */
#include "mdns_device_provider_test_support.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using devicesim::Fault;
using namespace mdnstest;

namespace {

// Separate loopback addresses let both simulators listen at the same time with the same default
// ports and still look like two hosts.
const QString kHost = QStringLiteral("127.0.0.210");
const QString kOtherHost = QStringLiteral("127.0.0.211");
const QString kClosedHost = QStringLiteral("127.0.0.219"); // nothing listens here
const QString kSn = QStringLiteral("SIM-C-1");
const QString kOtherSn = QStringLiteral("SIM-C-2");

} // namespace

// The HTTP main connection against the simulator: registration, identity and subnet checks,
// the time limit, cancellation and pre-emption, diagnostics, history, disconnect and switch.
class MdnsProviderConnectTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<devicesim::DeviceSimulator> m_other;

    // Starts one player with a fixed identity. A start failure ends the whole run through qFatal,
    // because no test here means anything without its simulators.
    static std::unique_ptr<devicesim::DeviceSimulator> startSim(const QString &host, const QString &sn, const QString &name)
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(host);
        config.sn = sn;
        config.name = name;
        auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        if (!sim->start(&error))
            qFatal("simulator: %s", qPrintable(error));
        return sim;
    }

    // Coroutine bodies of the slots below.
    QCoro::Task<> connectPublishesVerifiedDeviceBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        QStringList connectedReasons;
        p.onHttpMainConnected = [&](const QString &reason) { connectedReasons.append(reason); };
        ServiceInfo target = device(kHost, QStringLiteral("sim-c-1")); // the device answers in upper case
        target.port = 0; // no announced port: registered at 5000, published as announced
        MdnsDeviceProvider::ConnectOptions options;
        // The target says sim-c-1 and the device reports SIM-C-1, so this strict connect succeeds
        // only if the comparison ignores case.
        options.requireExpectedIdentity = true;
        const bool ok = co_await p.connectToDevice(target, options);
        VH_CO_VERIFY(ok);
        VH_CO_VERIFY(p.isHttpMainPathUsable());
        VH_CO_COMPARE(p.currentDevice()->name, QStringLiteral("Living Room"));
        // The published SN is the device's own spelling, not the lower-case one that was passed
        // in.
        VH_CO_COMPARE(p.currentDevice()->sn, std::optional<QString>(kSn));
        VH_CO_COMPARE(p.currentDevice()->port, qint64(0));
        VH_CO_COMPARE(p.connectionStatusText(), QStringLiteral("已连接到 Living Room"));
        // Asked of the simulator, so a provider that merely believed itself registered would fail
        // here.
        VH_CO_VERIFY(m_sim->connectedClients().contains(QStringLiteral("127.0.0.1")));
        // Comparing the whole list also proves that the callback ran exactly once.
        VH_CO_COMPARE(connectedReasons, QStringList{QStringLiteral("connect_to_device")});
        // The shared HTTP client has to point at the same device, since it is a singleton that
        // lives outside this provider.
        VH_CO_COMPARE(DeviceClients::instance().http().mdnsDevice()->address, kHost);
        const std::optional<QVariantMap> saved = rig.prefs->getLastConnectedDevice();
        VH_CO_VERIFY(saved);
        VH_CO_COMPARE(saved->value(QStringLiteral("address")).toString(), kHost);
        VH_CO_COMPARE(saved->value(QStringLiteral("sn")).toString(), kSn);
        // The capabilities load after publication without holding the connect.
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.serviceCapabilities().has_value(); }, 3s));
    }

    QCoro::Task<> identityAndSubnetRefusalsBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        MdnsDeviceProvider::ConnectOptions strict;
        strict.requireExpectedIdentity = true;

        // Another player answers at the address: refused and told to drop us.
        bool ok = co_await p.connectToDevice(device(kHost, QStringLiteral("SOMEONE-ELSE")), strict);
        VH_CO_VERIFY(!ok);
        VH_CO_VERIFY(!p.currentDevice());
        // Exactly one request: none would leave this computer registered with the wrong player.
        // The count starts at zero because init() cleared the log.
        VH_CO_COMPARE(m_sim->http().requests(QStringLiteral("/service/disConnect")).size(), qsizetype(1));
        // A wrong identity is no network failure, so no diagnosis is published for it.
        VH_CO_VERIFY(!p.connectionDiagnosticMessage());

        // An automatic target without SN waits for the user.
        ok = co_await p.connectToDevice(device(kHost, QString()), strict);
        VH_CO_VERIFY(!ok);

        // A reply without SN makes the SN be read separately; here the device reports none.
        m_sim->setFault(QStringLiteral("/service/connection"), Fault::withBody(R"({"code":200,"deviceName":"X"})"));
        m_sim->setFault(QStringLiteral("/service/ping"), Fault::withBody(R"({"code":200})"));
        m_sim->setFault(QStringLiteral("/service/capabilities"), Fault::withBody(R"({"code":200})"));
        // Address and SN are both right here. The refusal shows that an identity that cannot be
        // confirmed counts the same as a wrong one.
        ok = co_await p.connectToDevice(device(kHost, kSn), strict);
        VH_CO_VERIFY(!ok);
        // With the bodies above still in place, the next connect could not learn the SN that is
        // compared after it.
        m_sim->http().clearFaults();

        // Without an expected identity any device that registers is accepted.
        ok = co_await p.connectToDevice(device(kHost, QString()));
        VH_CO_VERIFY(ok);
        // The target carried no SN, so this value can only have come from the device.
        VH_CO_COMPARE(p.currentDevice()->sn, std::optional<QString>(kSn));

        // The computer on another /24: refused before anything is sent, the previous device kept.
        m_other->http().clearRequests();
        // Swapped only now, because the connects above have to pass the subnet check. The provider
        // must pick up the new address on its next connect.
        rig.localAddress = &Rig::otherSubnet;
        ok = co_await p.connectToDevice(device(kOtherHost, kOtherSn));
        VH_CO_VERIFY(!ok);
        VH_CO_VERIFY(m_other->http().requests(QStringLiteral("/service/connection")).isEmpty());
        VH_CO_COMPARE(p.currentDevice()->address, kHost);
        VH_CO_VERIFY(p.isHttpMainPathUsable());
    }

    QCoro::Task<> timeLimitAndCancellationBody()
    {
        MdnsDeviceProvider::Timings timings = Rig::fastTimings();
        // Short enough to expire well before the 3000 ms reply used below, and long enough for the
        // normal connect to the first player.
        timings.connectTimeout = 300ms;
        Rig rig(timings);
        MdnsDeviceProvider &p = *rig.provider;
        // Gives the failing attempts below a previous device to fall back to.
        VH_CO_VERIFY(co_await p.connectToDevice(device(kHost, kSn)));

        // A registration that outlasts the limit ends with the previous device back.
        m_other->setFault(QStringLiteral("/service/connection"), Fault::delayedHead(3000));
        QElapsedTimer clock;
        clock.start();
        bool ok = co_await p.connectToDevice(device(kOtherHost, kOtherSn));
        VH_CO_VERIFY(!ok);
        // The bound separates the two outcomes: an abort comes after about 300 ms, while waiting
        // for the reply would take at least 3000 ms.
        VH_CO_VERIFY2(clock.elapsed() < 2000, "the time limit aborts the registration");
        VH_CO_COMPARE(p.currentDevice()->address, kHost);
        VH_CO_VERIFY(p.isHttpMainPathUsable());
        // The earlier device is usable again, so the failed attempt leaves no message behind.
        VH_CO_VERIFY(!p.connectionDiagnosticMessage());

        // The user dismisses the dialog during the registration.
        HttpMainConnectionCancellationHandle handle;
        // The handle is also the timer's context object, so the callback cannot run once the
        // handle is destroyed.
        QTimer::singleShot(100, &handle, [&handle] { handle.cancel(QStringLiteral("device_list_connecting_dialog_dismissed")); });
        MdnsDeviceProvider::ConnectOptions options;
        options.cancellationHandle = &handle;
        clock.restart();
        // The delayed reply set above still applies, so the registration is pending when the timer
        // fires at 100 ms.
        ok = co_await p.connectToDevice(device(kOtherHost, kOtherSn), options);
        VH_CO_VERIFY(!ok);
        // 250 ms lies between the cancel at 100 ms and the connect limit at 300 ms, so only the
        // cancel can have ended the attempt in time.
        VH_CO_VERIFY(clock.elapsed() < 250);
        VH_CO_COMPARE(p.currentDevice()->address, kHost);
        VH_CO_VERIFY(!p.isConnecting());

        // A handle already cancelled: nothing is sent.
        m_other->http().clearRequests();
        // The options still point to the handle cancelled above. Cancellation sticks, so a new
        // attempt needs a new handle.
        ok = co_await p.connectToDevice(device(kOtherHost, kOtherSn), options);
        VH_CO_VERIFY(!ok);
        VH_CO_VERIFY(m_other->http().requests(QStringLiteral("/service/connection")).isEmpty());
    }

    QCoro::Task<> userPreemptsAutomaticConnectBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        co_await p.initialize();
        // Holds the automatic registration open far longer than the 50 ms wait below, so the
        // user's connect arrives in the middle of it.
        m_other->setFault(QStringLiteral("/service/connection"), Fault::delayedHead(2000));
        MdnsDeviceProvider::ConnectOptions automatic;
        automatic.origin = HttpMainConnectionOrigin::startupAuto;
        automatic.requireExpectedIdentity = true;
        std::optional<bool> autoResult;
        // The lambda is kept in a named variable because its coroutine reaches the captures
        // through the closure object. A temporary closure would be gone after the first
        // suspension.
        auto runAuto = [&]() -> QCoro::Task<> { autoResult = co_await p.connectToDevice(device(kOtherHost, kOtherSn), automatic); };
        // A QCoro task starts running when it is called, so the automatic connect is under way
        // before anything awaits it.
        auto autoTask = runAuto();
        co_await QCoro::sleepFor(50ms);
        VH_CO_VERIFY(p.isConnecting());
        VH_CO_VERIFY(p.isAutomaticHttpConnectionActive());
        VH_CO_COMPARE(p.connectionStatusText(), QStringLiteral("连接中..."));

        // Another user connect without pre-emption is refused at once.
        VH_CO_VERIFY(!co_await p.connectToDevice(device(kHost, kSn)));
        MdnsDeviceProvider::ConnectOptions user;
        user.preemptAutomaticConnection = true;
        const bool ok = co_await p.connectToDevice(device(kHost, kSn), user);
        // The automatic attempt writes to autoResult and uses the other locals by reference, so it
        // has to finish before this body returns.
        co_await std::move(autoTask);
        VH_CO_VERIFY(ok);
        // Holding false, not empty, shows that the displaced attempt returned normally with a
        // failure.
        VH_CO_COMPARE(autoResult, std::optional<bool>(false));
        VH_CO_COMPARE(p.currentDevice()->address, kHost);

        // A lease keeps automatic connects away.
        const int lease = p.acquireManualDeviceSelectionLease();
        VH_CO_VERIFY(p.isManualDeviceSelectionActive());
        VH_CO_VERIFY(!co_await p.connectToDevice(device(kOtherHost, kOtherSn), automatic));
        VH_CO_VERIFY(!co_await p.connectToLastDevice(HttpMainConnectionOrigin::resumeAuto));
        p.releaseManualDeviceSelectionLease(lease);
        VH_CO_VERIFY(!p.isManualDeviceSelectionActive());
    }

    // The strings are taken by value, so the coroutine owns its copies across suspensions. Each
    // failed connect must publish whether the host could be reached, and the same message as
    // diagnosis and as error.
    QCoro::Task<> diagnosisBody(QString host, bool reachable, QString message)
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(!co_await p.connectToDevice(device(host, kSn)));
        VH_CO_COMPARE(p.connectionDiagnosticReachable(), std::optional<bool>(reachable));
        VH_CO_COMPARE(p.connectionDiagnosticMessage(), std::optional<QString>(message));
        VH_CO_COMPARE(p.errorMessage(), std::optional<QString>(message));
        VH_CO_VERIFY(!p.currentDevice());
    }

    QCoro::Task<> typedAddressSwitchAndDisconnectBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        int disconnects = 0;
        p.onDeviceDisconnected = [&] { ++disconnects; };

        // A device that gives no name gets the default one; no SN is asked for.
        m_sim->setFault(QStringLiteral("/service/connection"), Fault::withBody(R"({"code":1})"));
        VH_CO_VERIFY(co_await p.connectToDeviceByIp(kHost));
        m_sim->http().clearFaults();
        VH_CO_COMPARE(p.currentDevice()->name, QStringLiteral("CORVI-R4Pro"));
        // Connecting by typed address has no expected identity, so a missing SN stays empty and
        // does not fail the connect.
        VH_CO_COMPARE(p.currentDevice()->sn, std::nullopt);
        VH_CO_COMPARE(rig.prefs->getLastConnectedDevice()->value(QStringLiteral("address")).toString(), kHost);

        // Switching to the same device re-registers it without a disconnect.
        m_sim->http().clearRequests();
        // A copy, because the provider may replace its current device while the switch runs. It
        // carries no SN, so recognising the same device cannot depend on the serial number.
        ServiceInfo same = *p.currentDevice();
        VH_CO_VERIFY(co_await p.switchToDevice(same));
        VH_CO_VERIFY(m_sim->http().requests(QStringLiteral("/service/disConnect")).isEmpty());
        VH_CO_COMPARE(disconnects, 0);

        // Switching to another device drops the first one.
        VH_CO_VERIFY(co_await p.switchToDevice(device(kOtherHost, kOtherSn)));
        VH_CO_COMPARE(disconnects, 1);
        // The log was cleared before the switch to the same device, so this single request belongs
        // to the switch to the other player.
        VH_CO_COMPARE(m_sim->http().requests(QStringLiteral("/service/disConnect")).size(), qsizetype(1));
        VH_CO_COMPARE(p.currentDevice()->address, kOtherHost);
        VH_CO_VERIFY(!p.isSwitchingDevice());

        co_await p.disconnectDevice();
        VH_CO_VERIFY(!p.currentDevice());
        VH_CO_VERIFY(!p.isHttpMainConnected());
        // Both ends have to forget the connection: the provider's state, the simulator's client
        // list and the shared HTTP client are checked in turn.
        VH_CO_VERIFY(!m_other->connectedClients().contains(QStringLiteral("127.0.0.1")));
        VH_CO_VERIFY(!DeviceClients::instance().http().mdnsDevice());
        VH_CO_COMPARE(disconnects, 2);
        // With no device at all the disconnect still clears everything and tells the app root.
        co_await p.disconnectDevice();
        VH_CO_COMPARE(disconnects, 3);
    }

    // A switch from one player to another: the first thing that hears of the new player (the
    // refresh of its favourites and library preview) reads its serial number, never the old one's.
    QCoro::Task<> switchSavesTheNewSerialFirstBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kHost, kSn)));
        VH_CO_COMPARE(rig.prefs->getDeviceSn(), std::optional<QString>(kSn));
        // Starts empty, so a serial that was missing at the moment of arrival would also fail the
        // comparison below.
        std::optional<QString> readOnArrival;
        bool arrived = false;
        // Without a context object the lambda runs directly inside each emission, so it reads the
        // preferences exactly as the first listener would find them.
        const QMetaObject::Connection watch = QObject::connect(&p, &MdnsDeviceProvider::changed, [&] {
            // Only the first signal that shows the new player as usable counts. A later one could
            // find the right serial after a listener had already read the old one.
            if (!arrived && p.isHttpMainPathUsable() && p.currentDevice() && p.currentDevice()->address == kOtherHost) {
                arrived = true;
                readOnArrival = rig.prefs->getDeviceSn();
            }
        });
        const bool switched = co_await p.switchToDevice(device(kOtherHost, kOtherSn));
        // The lambda refers to locals of this body, so it is detached as soon as the switch is
        // over.
        QObject::disconnect(watch);
        VH_CO_VERIFY(switched);
        VH_CO_VERIFY(arrived);
        VH_CO_COMPARE(readOnArrival, std::optional<QString>(kOtherSn));
        co_await p.disconnectDevice();
    }

    QCoro::Task<> disconnectDuringConnectRestoresNothingBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kHost, kSn)));
        // Keeps the second registration pending for 2000 ms, so the disconnect after 50 ms falls
        // inside it.
        m_other->setFault(QStringLiteral("/service/connection"), Fault::delayedHead(2000));
        std::optional<bool> result;
        auto run = [&]() -> QCoro::Task<> { result = co_await p.connectToDevice(device(kOtherHost, kOtherSn)); };
        auto task = run();
        co_await QCoro::sleepFor(50ms);
        co_await p.disconnectDevice();
        co_await std::move(task);
        VH_CO_COMPARE(result, std::optional<bool>(false));
        // A connect that fails by itself brings the previous device back. After an explicit
        // disconnect it must not, or the first player would reappear against the user's wish.
        VH_CO_VERIFY(!p.currentDevice());
    }

    QCoro::Task<> lastDeviceReconnectBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        // A fresh Rig has no saved device, so there is nothing to connect to and the call reports
        // failure.
        VH_CO_VERIFY(!co_await p.connectToLastDevice(HttpMainConnectionOrigin::startupAuto));
        rig.prefs->saveLastConnectedDevice(QStringLiteral("Saved"), kHost, 5000, QString(), kSn);
        VH_CO_VERIFY(co_await p.connectToLastDevice(HttpMainConnectionOrigin::startupAuto));
        VH_CO_COMPARE(p.currentDevice()->address, kHost);
        // With the device answering, a second call only checks it.
        m_sim->http().clearRequests();
        VH_CO_VERIFY(co_await p.checkAndReconnectMainConnectionIfNeeded());
        // The check returned true without a registration, so a healthy connection is not set up
        // again.
        VH_CO_VERIFY(m_sim->http().requests(QStringLiteral("/service/connection")).isEmpty());
    }

    QCoro::Task<> automaticResumeAfterManualSelectionBody()
    {
        MdnsDeviceProvider::Timings timings = Rig::fastTimings();
        // The waits below are multiples of this delay: 200 ms and 150 ms are long enough for an
        // unwanted resume to show itself.
        timings.automaticResumeDelay = 50ms;
        Rig rig(timings);
        MdnsDeviceProvider &p = *rig.provider;
        // Left running on purpose, so that the second call arrives while the first may still be in
        // progress.
        auto first = p.initialize();
        co_await p.initialize(); // shared with the first call
        co_await std::move(first);
        VH_CO_VERIFY(p.isInitialized());
        // Saved after initialization, which therefore had no device to connect to. A connection
        // seen below comes from releasing the leases.
        rig.prefs->saveLastConnectedDevice(QStringLiteral("Saved"), kHost, 5000, QString(), kSn);

        // Released while the app is in the background: nothing resumes.
        p.setAppForeground(false);
        // Acquired and released in one step: the release of the last lease is what would trigger
        // the resume.
        p.releaseManualDeviceSelectionLease(p.acquireManualDeviceSelectionLease());
        co_await QCoro::sleepFor(200ms);
        VH_CO_VERIFY(!p.currentDevice());

        // Released in the foreground: the last device comes back on its own.
        p.setAppForeground(true);
        // Two leases overlap, as with two open selection screens. Releasing a must not resume
        // anything while b is held.
        const int a = p.acquireManualDeviceSelectionLease();
        const int b = p.acquireManualDeviceSelectionLease();
        p.releaseManualDeviceSelectionLease(a);
        co_await QCoro::sleepFor(150ms);
        VH_CO_VERIFY(!p.currentDevice()); // one lease is still held
        p.releaseManualDeviceSelectionLease(b);
        // Polled up to 2 s, since the resume first waits its delay and then has to register with
        // the device.
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.isHttpMainPathUsable(); }, 2s));
        VH_CO_COMPARE(p.currentDevice()->address, kHost);
    }

    QCoro::Task<> lastDeviceFoundAtNewAddressByScanBody()
    {
        MdnsDeviceProvider::Timings timings = Rig::fastTimings();
        // The reconnect waits up to 3 s for a matching device and looks every 50 ms, so the device
        // injected below is noticed soon.
        timings.matchingDeviceWait = 3s;
        timings.matchingDevicePoll = 50ms;
        Rig rig(timings);
        MdnsDeviceProvider &p = *rig.provider;
        // Saved at an address where nothing answers any more.
        rig.prefs->saveLastConnectedDevice(QStringLiteral("Saved"), kClosedHost, 5000, QString(), kSn);
        std::optional<bool> result;
        auto run = [&]() -> QCoro::Task<> { result = co_await p.connectToLastDevice(HttpMainConnectionOrigin::startupAuto); };
        auto task = run();
        // The scan begins only after the saved address has failed, so the device is injected once
        // the reconnect is looking for it.
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.discovery().isScanning(); }, 3s));
        // The scan sees the same SN at the device's new address.
        ServiceInfo seen = device(kHost, kSn, QStringLiteral("Living Room"));
        seen.lastSeen = QDateTime::currentDateTime();
        // Handed straight to discovery, so the match does not depend on a real announcement
        // arriving over the network.
        p.discovery()._onDualDevicesChanged({seen});
        co_await std::move(task);
        VH_CO_COMPARE(result, std::optional<bool>(true));
        VH_CO_COMPARE(p.currentDevice()->address, kHost);
        VH_CO_COMPARE(rig.prefs->getLastConnectedDevice()->value(QStringLiteral("address")).toString(), kHost);
        co_await p.discovery().stopScanning(QStringLiteral("done"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_sim = startSim(kHost, kSn, QStringLiteral("Living Room"));
        m_other = startSim(kOtherHost, kOtherSn, QStringLiteral("Study"));
    }

    // Qt Test calls this before every test and every data row. A delayed or SN-less reply left
    // over from one test would otherwise change the next.
    void init()
    {
        for (auto *sim : {m_sim.get(), m_other.get()}) {
            sim->http().clearFaults();
            sim->http().clearRequests();
        }
    }

    // Work that outlives a test (a probe still answering, a detached check) ends before the next one.
    void cleanup() { QTest::qWait(400); }

    void cleanupTestCase()
    {
        // Cleared before the simulators go, so the singleton does not keep pointing at a player
        // that no longer exists.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
        m_other.reset();
    }

    void connectPublishesVerifiedDevice() { VH_RUN_CORO(connectPublishesVerifiedDeviceBody()); }
    void identityAndSubnetRefusals() { VH_RUN_CORO(identityAndSubnetRefusalsBody()); }
    void timeLimitAndCancellation() { VH_RUN_CORO(timeLimitAndCancellationBody()); }
    void userPreemptsAutomaticConnect() { VH_RUN_CORO(userPreemptsAutomaticConnectBody()); }
    // Both rows fail to connect but differ in the cause: a player that answers with code -1 is
    // reachable, while a closed port is not.
    void failedRegistrationDiagnosis_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("message");
        QTest::newRow("port open, code -1") << kHost << true << QStringLiteral("连接失败，请重新连接");
        QTest::newRow("port closed") << kClosedHost << false << QStringLiteral("设备网络不可达，请检查设备");
    }

    void failedRegistrationDiagnosis()
    {
        QFETCH(QString, host);
        QFETCH(bool, reachable);
        QFETCH(QString, message);
        // Affects the first row only. The second one connects to kClosedHost, where no simulator
        // could apply the fault.
        m_sim->setFault(QStringLiteral("/service/connection"), Fault::withBody(R"({"code":-1})"));
        VH_RUN_CORO(diagnosisBody(host, reachable, message));
    }

    void typedAddressSwitchAndDisconnect() { VH_RUN_CORO(typedAddressSwitchAndDisconnectBody()); }
    void switchSavesTheNewSerialFirst() { VH_RUN_CORO(switchSavesTheNewSerialFirstBody()); }
    void disconnectDuringConnectRestoresNothing() { VH_RUN_CORO(disconnectDuringConnectRestoresNothingBody()); }
    void lastDeviceReconnect() { VH_RUN_CORO(lastDeviceReconnectBody()); }
    void automaticResumeAfterManualSelection() { VH_RUN_CORO(automaticResumeAfterManualSelectionBody()); }
    void lastDeviceFoundAtNewAddressByScan() { VH_RUN_CORO(lastDeviceFoundAtNewAddressByScanBody()); }
};

// The .moc include below is needed because the class uses Q_OBJECT inside a .cpp file.
VH_TEST_CLASS(MdnsProviderConnectTest)
#include "mdns_device_provider_connect_test.moc"
