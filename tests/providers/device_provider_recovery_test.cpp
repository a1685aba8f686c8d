/*
 * Exercises how the provider reacts when a device stops answering: it searches for it again,
 * restarts its service over HTTP, or reconnects. The provider cases build a ProviderFixture,
 * shorten the timings, await initialize() and then trigger the reaction by calling the provider's
 * handler, by emitting a service signal or by taking the simulator away. Results are read from the
 * provider's state, from the requests the simulator counted and from the start and stop counters
 * of the fake scan. RecoveryLog has to be attached before the trigger, because it records only
 * what is published after that.
 */
#include "device_provider_fixture.h"

#include "device_simulator.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using vhtest::device;
using vhtest::FakeInterfaces;
using vhtest::ProviderFixture;
using vhtest::waitFor;

namespace {

devicesim::SimConfig simAt(const QString &address, const QString &sn)
{
    devicesim::SimConfig c;
    c.address = QHostAddress(address);
    c.sn = sn;
    return c;
}

// Every distinct recovery message the provider published, in order; absent as nullopt.
struct RecoveryLog {
    QList<std::optional<DeviceStatusMessageData>> messages;
    explicit RecoveryLog(DeviceProvider &provider)
    {
        // The changed signal also fires for other state, so a value equal to the last entry is
        // dropped. Only neighbours are compared: A, A, B, A is kept as A, B, A. The cleared
        // message is kept as well, which lets a test check that a recovery ends with nullopt.
        QObject::connect(&provider, &DeviceProvider::changed, &provider, [this, &provider] {
            const auto m = provider.recoveryStatusMessage();
            if (messages.isEmpty() || messages.last() != m)
                messages.append(m);
        });
    }
    // Drops the nullopt entries and the arguments, so a test can compare the order of steps
    // without depending on counts or remaining seconds.
    QList<DeviceStatusMessage> kinds() const
    {
        QList<DeviceStatusMessage> out;
        for (const auto &m : messages)
            if (m)
                out.append(m->message());
        return out;
    }
};

DeviceProvider::Timings fastTimings()
{
    DeviceProvider::Timings t;
    // The full length of a search that finds nothing. It lies above one second so that the first
    // progress message can still show 1 second remaining, which recoveryNotFoundBody expects.
    t.recoveryWait = 1200ms;
    t.recoveryPoll = 20ms;
    t.restartSettle = 10ms;
    t.reachabilityDelay = 10ms;
    return t;
}

ServiceInfo freshCopy(ServiceInfo d, const QString &address)
{
    d.address = address;
    d.hostName = address;
    d.isOnline = true;
    // One second ahead of now, so the copy is later than any time the test took before it and
    // cannot pass for an old sighting.
    d.lastSeen = QDateTime::currentDateTime().addSecs(1);
    return d;
}

} // namespace

// The recovery of an unreachable device, the device-service restart and the reaction to a
// reachability change, against the simulator on 127.0.0.205-209.
class DeviceProviderRecoveryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restartRequestOutcomes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("status"); // 0: the handler's own answer, -1: no answer at all
        QTest::addColumn<bool>("accepted");
        QTest::newRow("200") << "127.0.0.205" << 0 << true;
        QTest::newRow("204") << "127.0.0.205" << 204 << true;
        QTest::newRow("500") << "127.0.0.205" << 500 << false;
        QTest::newRow("silent") << "127.0.0.205" << -1 << false;
        QTest::newRow("refused") << "127.0.0.69" << 0 << false; // nothing listens there
        QTest::newRow("not an address") << "player.local" << 0 << false;
    }
    // QTest calls plain void slots, so each coroutine body is run to its end from inside one.
    // QFETCH in the body works because the slot for that row is still running.
    void restartRequestOutcomes() { VH_RUN_CORO(restartRequestBody()); }
    void restartCooldownPerDevice() { VH_RUN_CORO(restartCooldownBody()); }
    void recoveryFindsTheDeviceAtOnce() { VH_RUN_CORO(recoveryFoundBody()); }
    void recoveryGivesUpWithCount() { VH_RUN_CORO(recoveryNotFoundBody()); }
    void recoveryStopsAtAnotherSubnet() { VH_RUN_CORO(recoverySubnetBody()); }
    void failedStatusRules() { VH_RUN_CORO(failedStatusBody()); }
    void reachabilityReconnects() { VH_RUN_CORO(reachabilityBody()); }
    void lostTransportStartsRecovery() { VH_RUN_CORO(lostTransportBody()); }
    void blockedWebSocketRestartsTheService() { VH_RUN_CORO(blockedWebSocketBody()); }

    void scanMessages()
    {
        using P = DeviceProvider;
        // A found target wins over the remaining time. Without one, time left gives the searching
        // text, and with 0 seconds left the text depends on the device count alone. The argument
        // order differs between the two: (3, false, 12) is 3 devices and 12 seconds, while
        // targetDeviceSearching takes the seconds first.
        QCOMPARE(P::_buildRecoveryScanStatusMessage(3, true, 12), DeviceStatusMessageData::of(DeviceStatusMessage::targetDeviceFound));
        QCOMPARE(P::_buildRecoveryScanStatusMessage(3, false, 12), DeviceStatusMessageData::targetDeviceSearching(12, 3));
        QCOMPARE(P::_buildRecoveryScanStatusMessage(0, false, 0), DeviceStatusMessageData::of(DeviceStatusMessage::scanningDevices));
        QCOMPARE(P::_buildRecoveryScanStatusMessage(2, false, 0), DeviceStatusMessageData::scanningDevicesWithCount(2));
        QCOMPARE(P::_buildRecoveryNotFoundMessage(0), DeviceStatusMessageData::of(DeviceStatusMessage::targetDeviceNotFound));
        QCOMPARE(P::_buildRecoveryNotFoundMessage(3), DeviceStatusMessageData::targetDeviceNotFoundWithCount(3));
    }

private:
    QCoro::Task<> restartRequestBody()
    {
        QFETCH(QString, address);
        QFETCH(int, status);
        QFETCH(bool, accepted);
        devicesim::DeviceSimulator sim(simAt(QStringLiteral("127.0.0.205"), QStringLiteral("SN-205")));
        VH_CO_VERIFY(sim.start());
        // Status 0 sets no fault, so the simulator's normal answer is the one under test.
        if (status > 0)
            sim.setFault(QStringLiteral("/device/restartApp"), devicesim::Fault::withStatus(status));
        else if (status < 0)
            sim.setFault(QStringLiteral("/device/restartApp"), devicesim::Fault::silent());
        DeviceReachabilityService service;
        // Short limits keep the silent row quick: the connection opens, then the wait for the
        // response head ends after 300 ms.
        service.setTimings({.connect = 500ms, .responseHead = 300ms});
        VH_CO_COMPARE(co_await service.restartDeviceService(address), accepted);
        // One request is expected in the failing rows too, so an error status or a timeout must
        // not lead to a retry.
        if (address == QLatin1String("127.0.0.205"))
            VH_CO_COMPARE(sim.requests(QStringLiteral("/device/restartApp")).size(), qsizetype(1));
        sim.stop();
    }

    QCoro::Task<> restartCooldownBody()
    {
        devicesim::DeviceSimulator sim(simAt(QStringLiteral("127.0.0.205"), QStringLiteral("SN-205")));
        VH_CO_VERIFY(sim.start());
        ProviderFixture f;
        // The cooldown is measured on this hand-moved clock, so the test steps over minutes
        // without waiting.
        qint64 clock = 1'000'000;
        f.provider.setClock([&clock] { return clock; });
        f.provider.setTimings(fastTimings());
        co_await f.provider.initialize();
        const QString ip = QStringLiteral("127.0.0.205");
        f.repository.setCurrentDevice(device(QStringLiteral("Den"), ip));
        // A QCoro task starts running when it is called, not when it is awaited. The flow is
        // therefore already marked as in progress on the next line, while its request is still
        // pending.
        auto first = f.provider._tryRestartDeviceService(ip);
        VH_CO_VERIFY(f.provider.isRestartInProgress());
        co_await f.provider._tryRestartDeviceService(ip); // one flow at a time
        co_await first;
        VH_CO_VERIFY(!f.provider.isRestartInProgress());
        VH_CO_COMPARE(sim.requests(QStringLiteral("/device/restartApp")).size(), qsizetype(1));
        // Accepted: the current device is connected again once the service is back.
        VH_CO_VERIFY(co_await waitFor([&] { return f.provider.isConnected(); }));
        VH_CO_COMPARE(f.provider.webSocketFailureCount(), 0);
        // The first request went out at 1,000,000. At 1,060,000 the cooldown still blocks, and the
        // count stays at 1. At 1,121,000, which is 121,000 after the first, a second request is
        // allowed.
        clock += 60'000;
        co_await f.provider._tryRestartDeviceService(ip);
        VH_CO_COMPARE(sim.requests(QStringLiteral("/device/restartApp")).size(), qsizetype(1));
        clock += 61'000;
        co_await f.provider._tryRestartDeviceService(ip);
        VH_CO_COMPARE(sim.requests(QStringLiteral("/device/restartApp")).size(), qsizetype(2));
        // A failed request still counts for the cooldown.
        sim.setFault(QStringLiteral("/device/restartApp"), devicesim::Fault::withStatus(500));
        // At 1,242,000 the third request goes out and is answered with 500. The attempt at
        // 1,243,000 is held back although that one failed, so the count ends at 3 and not 4.
        clock += 121'000;
        co_await f.provider._tryRestartDeviceService(ip);
        clock += 1'000;
        co_await f.provider._tryRestartDeviceService(ip);
        VH_CO_COMPARE(sim.requests(QStringLiteral("/device/restartApp")).size(), qsizetype(3));
        sim.stop();
    }

    QCoro::Task<> recoveryFoundBody()
    {
        devicesim::DeviceSimulator sim(simAt(QStringLiteral("127.0.0.207"), QStringLiteral("SN-207")));
        VH_CO_VERIFY(sim.start());
        ProviderFixture f;
        f.provider.setTimings(fastTimings());
        co_await f.provider.initialize();
        VH_CO_VERIFY(co_await f.provider.connectToDevice(device(QStringLiteral("Den"), QStringLiteral("127.0.0.207"))));
        // Copied after connecting, so the list published later carries the record as the provider
        // holds it by then, and the lambda does not depend on the provider's current device
        // staying the same.
        const ServiceInfo current = *f.provider.currentDevice();
        // Set only now, so that the scan started by the recovery is the one that reports the
        // device, at once and at its old address.
        f.scan->onStart = [&f, current] { f.scan->publish({freshCopy(current, current.address)}); };
        const int stopsBefore = f.scan->stops;
        RecoveryLog log(f.provider);

        // Kept unawaited so that the second call below meets a running recovery. That call must
        // return without adding steps to the log or a connection request to the simulator.
        auto recovery = f.provider._handleWebSocketUnreachable();
        VH_CO_VERIFY(f.provider.isRecovering());
        co_await f.provider._handleWebSocketUnreachable(); // a second recovery is refused
        co_await recovery;

        // The device is found before any searching message is due. Its address is unchanged, and
        // the local address and subnet steps seen in recoverySubnetBody do not appear.
        VH_CO_COMPARE(log.kinds(), (QList<DeviceStatusMessage>{DeviceStatusMessage::targetDeviceFound, DeviceStatusMessage::checkingDeviceIp,
                                                               DeviceStatusMessage::connectingToDevice}));
        VH_CO_VERIFY(!log.messages.last());
        VH_CO_VERIFY(!f.provider.isRecovering());
        VH_CO_VERIFY(f.provider.isConnected());
        // One request from connectToDevice above and one from the recovery.
        VH_CO_COMPARE(sim.requests(QStringLiteral("/service/connection")).size(), qsizetype(2));
        VH_CO_VERIFY(f.scan->stops > stopsBefore); // its own scan ends with it
        VH_CO_VERIFY(!f.provider.isScanning());
        // The lease is free again.
        VH_CO_VERIFY(f.ws.tryAcquireUnreachableRecovery(QStringLiteral("other")));
        // Taking the lease under another name worked only because the recovery had given it up. It
        // is handed back so that no holder is left behind.
        f.ws.releaseUnreachableRecovery(QStringLiteral("other"));
        sim.stop();
    }

    QCoro::Task<> recoveryNotFoundBody()
    {
        ProviderFixture f;
        f.provider.setTimings(fastTimings());
        co_await f.provider.initialize();
        // Set directly in the repository, without a connection: the recovery needs a current
        // device to look for, and this one never shows up.
        f.repository.setCurrentDevice(device(QStringLiteral("Den"), QStringLiteral("10.0.0.5"), QStringLiteral("SN-GONE")));
        co_await f.provider.startDeviceDiscovery(); // a scan that the recovery does not own
        // Three devices whose serial numbers and addresses all differ from the target, so they
        // raise the count to 3 without being taken for it.
        f.scan->publish({freshCopy(device(QStringLiteral("A"), QString(), QStringLiteral("S1")), QStringLiteral("10.0.0.11")),
                         freshCopy(device(QStringLiteral("B"), QString(), QStringLiteral("S2")), QStringLiteral("10.0.0.12")),
                         freshCopy(device(QStringLiteral("C"), QString(), QStringLiteral("S3")), QStringLiteral("10.0.0.13"))});
        RecoveryLog log(f.provider);
        co_await f.provider._handleWebSocketUnreachable();

        // With 1200 ms to wait, one whole second remains at the start, hence 1 second and 3
        // devices. Once less than a second is left the text changes to the plain count, which the
        // next check looks for.
        VH_CO_COMPARE(log.messages.first(), std::optional<DeviceStatusMessageData>(DeviceStatusMessageData::targetDeviceSearching(1, 3)));
        VH_CO_VERIFY(log.messages.contains(DeviceStatusMessageData::scanningDevicesWithCount(3)));
        // The last entry is the cleared message, so the final text of the recovery is the one
        // before it.
        VH_CO_COMPARE(log.messages[log.messages.size() - 2],
                      std::optional<DeviceStatusMessageData>(DeviceStatusMessageData::targetDeviceNotFoundWithCount(3)));
        VH_CO_VERIFY(!log.messages.last());
        // The general status message is separate from the recovery message and stays after that
        // one has been cleared.
        VH_CO_COMPARE(*f.provider.statusMessage(), DeviceStatusMessageData::of(DeviceStatusMessage::deviceUnreachable));
        VH_CO_VERIFY(f.provider.isScanning());
        // The scan was already running, so the recovery must leave it on. In recoverySubnetBody
        // the recovery starts the scan itself, and there one stop is expected.
        VH_CO_COMPARE(f.scan->stops, 0);
        VH_CO_VERIFY(!f.provider.isRecovering());
    }

    QCoro::Task<> recoverySubnetBody()
    {
        auto interfaces = std::make_shared<FakeInterfaces>();
        interfaces->entries = {NetworkInterfaceEntry{QStringLiteral("wlan0"), {QStringLiteral("192.168.1.20")}}};
        NetworkUtils::setInterfaceProvider(interfaces);
        ProviderFixture f;
        f.provider.setTimings(fastTimings());
        co_await f.provider.initialize();
        const ServiceInfo target = device(QStringLiteral("Den"), QStringLiteral("192.168.1.30"), QStringLiteral("SN-SUB"));
        f.repository.setCurrentDevice(target);
        f.scan->onStart = [&f, target] { f.scan->publish({freshCopy(target, QStringLiteral("192.168.2.30"))}); };
        RecoveryLog log(f.provider);
        co_await f.provider._handleWebSocketUnreachable();
        // The provider is set through a static call and would outlive this fixture. It is reset
        // before the checks, so a failing check cannot leave the fake in place for later tests.
        NetworkUtils::setInterfaceProvider(nullptr);

        // The sequence ends at the mismatch: connectingToDevice must not follow, since the new
        // address lies outside the host's network.
        VH_CO_COMPARE(log.kinds(), (QList<DeviceStatusMessage>{DeviceStatusMessage::targetDeviceFound, DeviceStatusMessage::checkingDeviceIp,
                                                               DeviceStatusMessage::checkingLocalIp, DeviceStatusMessage::verifyingSubnet,
                                                               DeviceStatusMessage::subnetMismatch}));
        VH_CO_COMPARE(*f.provider.statusMessage(), DeviceStatusMessageData::of(DeviceStatusMessage::networkSubnetMismatchShort));
        VH_CO_COMPARE(f.provider.connectionDiagnosticReachable(), std::optional<bool>(false));
        // The list itself moved the current record (rediscovery), yet nothing connects during a recovery.
        VH_CO_VERIFY(!f.provider.isConnecting());
        VH_CO_VERIFY(!f.provider.isConnected());
        VH_CO_COMPARE(f.scan->stops, 1);
    }

    QCoro::Task<> failedStatusBody()
    {
        devicesim::DeviceSimulator sim(simAt(QStringLiteral("127.0.0.208"), QStringLiteral("SN-208")));
        VH_CO_VERIFY(sim.start());
        ProviderFixture f;
        f.provider.setTimings(fastTimings());
        co_await f.provider.initialize();
        // Not connected: a failure changes nothing, not even the count.
        Q_EMIT f.ws.statusChanged(WebSocketConnectionStatus::failed);
        VH_CO_COMPARE(f.provider.webSocketFailureCount(), 0);
        // The status itself is still taken over. It is the counting that needs a connected device.
        VH_CO_COMPARE(f.provider.webSocketStatus(), WebSocketConnectionStatus::failed);

        VH_CO_VERIFY(co_await f.provider.connectToDevice(device(QStringLiteral("Den"), QStringLiteral("127.0.0.208"))));
        // No probe yet and no diagnostic: neither unreachable nor a restart, however often.
        for (int i = 0; i < 3; ++i)
            Q_EMIT f.ws.statusChanged(WebSocketConnectionStatus::failed);
        // Three failures are as many as lead to a restart in blockedWebSocketBody, so the count
        // alone must not be enough.
        VH_CO_COMPARE(f.provider.webSocketFailureCount(), 3);
        VH_CO_VERIFY(!f.provider.isRecovering());
        VH_CO_VERIFY(!f.provider.isRestartInProgress());
        // Longer than the 10 ms delays in fastTimings, so that a restart wrongly begun in the
        // background would have time to reach the simulator.
        co_await QCoro::sleepFor(50ms);
        VH_CO_COMPARE(sim.restartAppRequests(), 0);
        Q_EMIT f.ws.statusChanged(WebSocketConnectionStatus::connected);
        VH_CO_COMPARE(f.provider.webSocketFailureCount(), 0);
        sim.stop();
    }

    QCoro::Task<> lostTransportBody()
    {
        // The whole player goes away under an open WebSocket: the client's own probe finds it
        // unreachable, and the provider looks for it on the network.
        auto sim = std::make_unique<devicesim::DeviceSimulator>(simAt(QStringLiteral("127.0.0.208"), QStringLiteral("SN-208")));
        VH_CO_VERIFY(sim->start());
        ProviderFixture f;
        f.provider.setTimings(fastTimings());
        co_await f.provider.initialize();
        VH_CO_VERIFY(co_await f.provider.connectToDevice(device(QStringLiteral("Den"), QStringLiteral("127.0.0.208"))));
        f.ws.setAutoReconnectEnabled(true);
        VH_CO_VERIFY(co_await f.ws.connect(QStringLiteral("ws://127.0.0.208:5100")));
        VH_CO_VERIFY(co_await waitFor([&] { return f.provider.isWebSocketConnected(); }));
        // Remembers that a recovery was seen. Without it the wait below would pass at once,
        // because isRecovering() is also false before the recovery begins.
        bool recovered = false;
        QObject::connect(&f.provider, &DeviceProvider::changed, &f.provider, [&] { recovered = recovered || f.provider.isRecovering(); });
        // Destroys the simulator, so HTTP and WebSocket vanish together. If HTTP still answered,
        // the case would be the one in blockedWebSocketBody, where the service is restarted and no
        // recovery runs.
        sim.reset();
        VH_CO_VERIFY(co_await waitFor([&] { return f.ws.lastProbeReachable() == false; }));
        VH_CO_VERIFY(co_await waitFor([&] { return recovered && !f.provider.isRecovering(); }));
        VH_CO_VERIFY(f.provider.webSocketFailureCount() >= 1);
        VH_CO_COMPARE(*f.provider.statusMessage(), DeviceStatusMessageData::of(DeviceStatusMessage::deviceUnreachable));
        VH_CO_VERIFY(!f.provider.recoveryStatusMessage());
        f.ws.disconnect();
    }

    QCoro::Task<> blockedWebSocketBody()
    {
        // HTTP answers, the WebSocket port refuses: from the third failure on, the app restarts.
        devicesim::SimConfig config = simAt(QStringLiteral("127.0.0.209"), QStringLiteral("SN-209"));
        // The simulator serves its WebSocket on 5101 while the client below dials 5100, so that
        // connection is refused although HTTP requests succeed.
        config.webSocketPort = 5101;
        devicesim::DeviceSimulator sim(config);
        VH_CO_VERIFY(sim.start());
        ProviderFixture f;
        f.provider.setTimings(fastTimings());
        co_await f.provider.initialize();
        VH_CO_VERIFY(co_await f.provider.connectToDevice(device(QStringLiteral("Den"), QStringLiteral("127.0.0.209"))));
        // The client's reconnect rules read the wall clock; run it as fast as its scaled timers.
        const QDateTime clockStart = QDateTime::currentDateTime();
        QElapsedTimer elapsed;
        elapsed.start();
        // The factor 100 matches the fixture's time scale of 0.01: a timer of 1 second fires after
        // 10 ms, and this clock has then moved on by 1 second. The start time and the timer are
        // captured by value, so the clock does not rely on this coroutine's locals.
        f.ws.setClock([clockStart, elapsed] { return clockStart.addMSecs(elapsed.elapsed() * 100); });
        f.ws.setAutoReconnectEnabled(true);
        VH_CO_VERIFY(!co_await f.ws.connect(QStringLiteral("ws://127.0.0.209:5100")));
        VH_CO_VERIFY(co_await waitFor([&] { return sim.restartAppRequests() == 1; }));
        VH_CO_VERIFY(f.ws.isTcpBlocked());
        VH_CO_VERIFY(!f.provider.isRecovering());
        // After the restart the provider connects again over HTTP.
        VH_CO_VERIFY(co_await waitFor([&] { return sim.requests(QStringLiteral("/service/connection")).size() == 2 && f.provider.isConnected(); }));
        // These 100 ms are 10 seconds on the client's clock, which leaves room for more failed
        // attempts. The provider's own clock is not sped up here, so its cooldown is still
        // running.
        co_await QCoro::sleepFor(100ms);
        VH_CO_COMPARE(sim.restartAppRequests(), 1); // the cooldown holds further ones back
        f.ws.disconnect();
        sim.stop();
    }

    QCoro::Task<> reachabilityBody()
    {
        devicesim::DeviceSimulator sim(simAt(QStringLiteral("127.0.0.209"), QStringLiteral("SN-209")));
        VH_CO_VERIFY(sim.start());
        ProviderFixture f;
        f.provider.setTimings(fastTimings());
        co_await f.provider.initialize();
        // False only reports; true with the saved device as target connects once.
        Q_EMIT f.reachability.reachabilityChanged(false);
        // Waits past the 10 ms reachability delay, so a reconnect wrongly scheduled by the false
        // signal would already show up as a request.
        co_await QCoro::sleepFor(50ms);
        VH_CO_COMPARE(sim.requests(QStringLiteral("/service/connection")).size(), qsizetype(0));
        // No current device is set in this test, so the saved record is what the reconnect has to
        // go by.
        f.prefs.saveLastConnectedDevice(QStringLiteral("Den"), QStringLiteral("127.0.0.209"), 5000, QString(), QStringLiteral("SN-209"));
        Q_EMIT f.reachability.reachabilityChanged(true);
        Q_EMIT f.reachability.reachabilityChanged(true); // one pending reconnect at a time
        VH_CO_VERIFY(co_await waitFor([&] { return f.provider.isConnected(); }));
        // Both signals arrived before the delay had passed, so they must share one connection
        // request.
        VH_CO_COMPARE(sim.requests(QStringLiteral("/service/connection")).size(), qsizetype(1));
        sim.stop();
    }
};

VH_TEST_CLASS(DeviceProviderRecoveryTest)
#include "device_provider_recovery_test.moc"
