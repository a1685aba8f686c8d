/*
 * Puts a simulated player on loopback through restart and standby, and checks what the provider
 * drops at once and what it restores later. Each test connects a Rig of its own, sends the command
 * through power(), then looks at the provider's state and, for the restart, at the requests the
 * simulator recorded. The simulator and the DeviceClients singleton outlive a single test, so
 * init() wipes faults and recorded requests and cleanup() lets stray work end. Time is real here:
 * the sleeps in the bodies are chosen to fit the timings given to the rig.
 */
#include "mdns_device_provider_test_support.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_connection_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using devicesim::Fault;
using namespace mdnstest;

namespace {

// Not the address the realtime test uses, so the simulators of the two classes do not contend for
// one.
const QString kMdnsDeviceProviderRestartHost = QStringLiteral("127.0.0.215");
const QString kMdnsDeviceProviderRestartSn = QStringLiteral("SIM-R-1");

MdnsDeviceProvider::Timings restartTimings()
{
    MdnsDeviceProvider::Timings t = Rig::fastTimings();
    // With 600 ms of downtime the first attempt comes after about 200 ms and fails, further ones
    // follow at pauses of 100 ms, and one made after the player is back succeeds, well inside the
    // 3 s window.
    t.restartReconnectWait = 200ms;
    t.restartReconnectWindow = 3s;
    t.restartReconnectPause = 100ms;
    return t;
}

} // namespace

// Standby and restart of the connected player: the command, the teardown and the reconnect.
class MdnsProviderRestartTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> restartReconnectsSameDeviceBody()
    {
        devicesim::scriptRestart(*m_sim, {.downtimeMs = 600});
        Rig rig(restartTimings());
        MdnsDeviceProvider &p = *rig.provider;
        int disconnected = 0;
        QStringList connected;
        p.onDeviceDisconnected = [&] { ++disconnected; };
        p.onHttpMainConnected = [&](const QString &reason) { connected.append(reason); };
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderRestartHost, kMdnsDeviceProviderRestartSn)));
        // The first connect has reported its reason as well; without the clear the list compared
        // at the end would hold two entries.
        connected.clear();
        VH_CO_VERIFY(co_await p.power().restartDeviceViaWebSocket(*p.currentDevice()));
        // The teardown is complete when the call returns, so these checks need no wait. They must
        // stay ahead of the next waiting step, because the pending reconnect would fill the device
        // in again.
        VH_CO_VERIFY(!p.currentDevice());
        VH_CO_VERIFY(!p.serviceCapabilities());
        VH_CO_COMPARE(disconnected, 1);
        VH_CO_VERIFY(p.power().isRestartReconnectPending());
        // Despite the method's name the command travels over HTTP; no WebSocket session was opened
        // here. Exactly one request may be recorded, with this exact body.
        const QList<devicesim::RecordedRequest> sent = m_sim->http().requests(QStringLiteral("/settings/command"));
        VH_CO_COMPARE(sent.size(), qsizetype(1));
        VH_CO_COMPARE(sent.first().body, QByteArray(R"({"type":"changeDevicesSettings","operate":"restartDevice"})"));
        // The player is gone for 600 ms; the loop retries until it answers again.
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.isHttpMainPathUsable(); }, 4s));
        VH_CO_COMPARE(p.currentDevice()->sn, std::optional<QString>(kMdnsDeviceProviderRestartSn));
        VH_CO_COMPARE(connected, QStringList{QStringLiteral("connect_to_device")});
    }

    QCoro::Task<> manualDisconnectCancelsRestartReconnectBody()
    {
        // The downtime is short on purpose: the player is back before the 200 ms reconnect wait
        // ends, so a reconnect that survived the disconnect would succeed and show up below.
        devicesim::scriptRestart(*m_sim, {.downtimeMs = 100});
        Rig rig(restartTimings());
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderRestartHost, kMdnsDeviceProviderRestartSn)));
        VH_CO_VERIFY(co_await p.power().restartDeviceViaWebSocket(*p.currentDevice()));
        co_await p.disconnectDevice();
        VH_CO_VERIFY(!p.power().isRestartReconnectPending());
        // Covers the 200 ms wait and several 100 ms pauses, time enough for a reconnect that was
        // not cancelled to bring the device back.
        co_await QCoro::sleepFor(600ms);
        VH_CO_VERIFY(!p.currentDevice());
    }

    QCoro::Task<> hangUpCountsAsAcceptedBody()
    {
        // The player drops the connection instead of answering. A restarting player may do just
        // that, so the call still has to return true and tear the device down.
        devicesim::scriptRestart(*m_sim, {.hangUpInstead = true});
        MdnsDeviceProvider::Timings timings = restartTimings();
        // Keeps the reconnect from starting during the test, so the empty current device is not a
        // matter of timing.
        timings.restartReconnectWait = 10min;
        Rig rig(timings);
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderRestartHost, kMdnsDeviceProviderRestartSn)));
        VH_CO_VERIFY(co_await p.power().restartDeviceViaWebSocket(*p.currentDevice()));
        VH_CO_VERIFY(!p.currentDevice());
    }

    QCoro::Task<> standbyBody()
    {
        Rig rig(restartTimings());
        MdnsDeviceProvider &p = *rig.provider;
        int disconnected = 0;
        p.onDeviceDisconnected = [&] { ++disconnected; };
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderRestartHost, kMdnsDeviceProviderRestartSn)));

        // HTTP refused and no WebSocket session: nothing happens.
        m_sim->setFault(QStringLiteral("/device/shutdown"), Fault::withStatus(500));
        // A refused command must leave the connection as it was. The disconnect count of 1 checked
        // further down also proves that this attempt sent no notification.
        VH_CO_VERIFY(!co_await p.power().shutdownDeviceViaWebSocket());
        VH_CO_VERIFY(p.isHttpMainPathUsable());
        m_sim->http().clearFaults();

        VH_CO_VERIFY(co_await p.power().shutdownDeviceViaWebSocket());
        VH_CO_VERIFY(!p.currentDevice());
        // The HTTP client is shared by the whole process, so the provider has to clear the device
        // there as well as in itself.
        VH_CO_VERIFY(!DeviceClients::instance().http().mdnsDevice());
        VH_CO_COMPARE(disconnected, 1);
        VH_CO_VERIFY(!p.power().isRestartReconnectPending()); // standby never reconnects
        VH_CO_VERIFY(!co_await p.power().shutdownDeviceViaWebSocket()); // nothing left to put to sleep
    }

    QCoro::Task<> standbyKeepsDeviceOutOfDiscoveryBody()
    {
        MdnsDeviceProvider::Timings timings = restartTimings();
        // Timeline from the shutdown: the first announcement is judged after 200 ms, inside the
        // hold; the second is made after at least 700 ms, past it. Changing the hold means
        // changing both sleeps.
        timings.forcedOfflineHold = 600ms;
        Rig rig(timings);
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderRestartHost, kMdnsDeviceProviderRestartSn)));
        VH_CO_VERIFY(co_await p.power().shutdownDeviceViaWebSocket());
        co_await p.discovery().startScanning(QStringLiteral("device_search_1"));
        VH_CO_VERIFY(p.discovery().isScanning());
        // Still announced while it goes to sleep: kept out of the list.
        ServiceInfo announced = device(kMdnsDeviceProviderRestartHost, kMdnsDeviceProviderRestartSn);
        // Calls the discovery handler directly in place of a real network announcement, so the
        // moment of arrival is under the test's control.
        p.discovery()._onDualDevicesChanged({announced});
        co_await QCoro::sleepFor(200ms);
        VH_CO_VERIFY(p.discovery().discoveredDevices().isEmpty());
        // Once the hold has passed, the next announcement lists it again.
        co_await QCoro::sleepFor(500ms);
        p.discovery()._onDualDevicesChanged({announced});
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return !p.discovery().discoveredDevices().isEmpty(); }, 2s));
        co_await p.discovery().stopScanning(QStringLiteral("done"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kMdnsDeviceProviderRestartHost);
        config.sn = kMdnsDeviceProviderRestartSn;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
    }

    // Work that outlives a test (a probe still answering, a detached check) ends before the next one.
    void cleanup() { QTest::qWait(400); }

    // The singleton would otherwise keep pointing at a player that no longer exists when the next
    // test class runs.
    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void restartReconnectsSameDevice() { VH_RUN_CORO(restartReconnectsSameDeviceBody()); }
    void manualDisconnectCancelsRestartReconnect() { VH_RUN_CORO(manualDisconnectCancelsRestartReconnectBody()); }
    void hangUpCountsAsAccepted() { VH_RUN_CORO(hangUpCountsAsAcceptedBody()); }
    void standby() { VH_RUN_CORO(standbyBody()); }
    void standbyKeepsDeviceOutOfDiscovery() { VH_RUN_CORO(standbyKeepsDeviceOutOfDiscoveryBody()); }
};

VH_TEST_CLASS(MdnsProviderRestartTest)
#include "mdns_device_provider_restart_test.moc"
