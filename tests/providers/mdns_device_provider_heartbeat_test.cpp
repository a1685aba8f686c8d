#include "mdns_device_provider_test_support.h"

#include "core/utils/monotonic_clock.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using devicesim::Fault;
using namespace mdnstest;

namespace {

const QString kHost = QStringLiteral("127.0.0.212");
const QString kSn = QStringLiteral("SIM-H-1");
const QStringList kHealthPaths = {QStringLiteral("/service/ping"), QStringLiteral("/service/capabilities"),
                                  QStringLiteral("/music/current_playlist/current_playing")};

MdnsDeviceProvider::Timings beatTimings()
{
    MdnsDeviceProvider::Timings t = Rig::fastTimings();
    t.heartbeatForeground = 60ms;
    t.heartbeatRetry = 20ms;
    t.softFailureWindow = 1200ms;
    t.offlineRetryLadder = {50ms, 80ms, 120ms};
    t.healthProbeTimeout = 300ms;
    return t;
}

} // namespace

// The heartbeat and its liveness policy driven against the simulator with shortened intervals.
class MdnsProviderHeartbeatTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    void failHealth()
    {
        for (const QString &path : kHealthPaths)
            m_sim->setFault(path, Fault::withStatus(500));
    }

    QList<QDateTime> pingTimes() const
    {
        QList<QDateTime> times;
        const QList<devicesim::RecordedRequest> requests = m_sim->http().requests(QStringLiteral("/service/ping"));
        for (const devicesim::RecordedRequest &r : requests)
            times.append(r.time);
        return times;
    }

    QCoro::Task<> unavailableAndBackBody()
    {
        // The three failed beats (three probes each) must fall inside the soft window, which a
        // loaded machine can stretch past a second: the window here leaves them room.
        MdnsDeviceProvider::Timings timings = beatTimings();
        timings.softFailureWindow = 3000ms;
        Rig rig(timings);
        MdnsDeviceProvider &p = *rig.provider;
        QStringList connected;
        int disconnected = 0;
        p.onHttpMainConnected = [&](const QString &reason) { connected.append(reason); };
        p.onDeviceDisconnected = [&] { ++disconnected; };
        VH_CO_VERIFY(co_await p.connectToDevice(device(kHost, kSn)));
        connected.clear();
        failHealth();
        // Failures inside the soft window keep the device online.
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.heartbeatFailurePolicy().consecutiveFailures() == 3; }, 2s));
        VH_CO_VERIFY(p.isHttpMainConnected());
        // The soft window runs from the last success the app recorded, on its own clock: a beat the
        // player had received when the failures began may still have failed, and a busy machine may
        // resume this test well after the last answered one.
        const std::optional<qint64> lastSuccess = p.heartbeatFailurePolicy().lastSuccessAt();
        VH_CO_VERIFY(lastSuccess);
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return !p.isHttpMainConnected(); }, 6s));
        const qint64 offlineAfter = MonotonicClock::elapsedMilliseconds() - *lastSuccess;
        VH_CO_VERIFY2(offlineAfter >= 3000, qPrintable(QStringLiteral("not before the soft-failure window: %1 ms").arg(offlineAfter)));
        VH_CO_VERIFY(p.currentDevice());
        VH_CO_VERIFY(p.isDeviceReachable());
        VH_CO_VERIFY(!p.isHttpMainPathUsable());
        VH_CO_VERIFY(!p.serviceCapabilities());
        VH_CO_COMPARE(disconnected, 0); // the app root is not told about a weak control plane

        // While unavailable the beats follow the ladder: at least 50, 80, 120, 120 ms apart.
        m_sim->http().clearRequests();
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return pingTimes().size() >= 5; }, 3s));
        const QList<QDateTime> times = pingTimes();
        const QList<qint64> minimum = {50, 80, 120, 120};
        for (int i = 0; i < 4; ++i)
            VH_CO_VERIFY2(times[i].msecsTo(times[i + 1]) >= minimum[i] - 5, qPrintable(QString::number(times[i].msecsTo(times[i + 1]))));

        m_sim->http().clearFaults();
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.isHttpMainPathUsable(); }, 2s));
        VH_CO_COMPARE(connected.value(0), QStringLiteral("http_heartbeat_recovered"));
    }

    QCoro::Task<> businessRepliesReplaceBeatsBody()
    {
        MdnsDeviceProvider::Timings timings = beatTimings();
        timings.recentBusinessSuccess = 300ms;
        Rig rig(timings);
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kHost, kSn)));
        co_await QCoro::sleepFor(100ms);
        m_sim->http().clearRequests();
        // Screens keep the device busy: every reply proves it alive, no probe goes out.
        for (int i = 0; i < 12; ++i) {
            co_await DeviceClients::instance().connection().probeServiceCapabilities();
            co_await QCoro::sleepFor(25ms);
        }
        VH_CO_COMPARE(m_sim->http().requests(QStringLiteral("/service/ping")).size(), qsizetype(0));
        // Idle again: beats come back.
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return !m_sim->http().requests(QStringLiteral("/service/ping")).isEmpty(); }, 2s));
    }

    QCoro::Task<> businessReplyEndsUnavailableBody()
    {
        MdnsDeviceProvider::Timings timings = beatTimings();
        timings.offlineRetryLadder = {10min};
        Rig rig(timings);
        MdnsDeviceProvider &p = *rig.provider;
        QStringList connected;
        p.onHttpMainConnected = [&](const QString &reason) { connected.append(reason); };
        VH_CO_VERIFY(co_await p.connectToDevice(device(kHost, kSn)));
        failHealth();
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return !p.isHttpMainConnected(); }, 3s));
        m_sim->http().clearFaults();
        QSignalSpy changes(&p, &MdnsDeviceProvider::changed);
        co_await DeviceClients::instance().connection().probeServiceCapabilities();
        VH_CO_VERIFY(p.isHttpMainPathUsable());
        VH_CO_VERIFY(changes.count() >= 1);
        VH_CO_COMPARE(connected.last(), QStringLiteral("business_http:/service/capabilities_recovered"));
    }

    QCoro::Task<> checkNowSharesRunningBeatBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kHost, kSn)));
        co_await QCoro::sleepFor(100ms); // past the business evidence of the capabilities load
        m_sim->http().clearRequests();
        m_sim->setFault(QStringLiteral("/service/ping"), Fault::delayedHead(200));
        std::optional<bool> first;
        auto run = [&]() -> QCoro::Task<> { first = co_await p.checkHttpMainConnectionNow(QStringLiteral("network_restored")); };
        auto task = run();
        co_await QCoro::sleepFor(50ms);
        const bool second = co_await p.checkHttpMainConnectionNow(QStringLiteral("mdns_lost"));
        VH_CO_VERIFY(second);
        co_await std::move(task);
        VH_CO_COMPARE(first, std::optional<bool>(true));
        VH_CO_COMPARE(m_sim->http().requests(QStringLiteral("/service/ping")).size(), qsizetype(1));
    }

    QCoro::Task<> subnetLossTakesDeviceOfflineBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        int disconnected = 0;
        p.onDeviceDisconnected = [&] { ++disconnected; };
        VH_CO_VERIFY(co_await p.connectToDevice(device(kHost, kSn)));
        co_await QCoro::sleepFor(100ms);
        rig.localAddress = &Rig::otherSubnet;
        VH_CO_VERIFY(!co_await p.checkHttpMainConnectionNow(QStringLiteral("wifi_changed_same_subnet")));
        VH_CO_VERIFY(p.currentDevice());
        VH_CO_VERIFY(!p.isDeviceReachable());
        VH_CO_VERIFY(!p.isHttpMainConnected());
        VH_CO_COMPARE(disconnected, 1);
        VH_CO_VERIFY(!p.currentDevice()->isOnline);
        // Back on the subnet, the next check brings it back.
        rig.localAddress = nullptr;
        VH_CO_VERIFY(co_await p.checkHttpMainConnectionNow(QStringLiteral("network_restored")));
        VH_CO_VERIFY(p.isHttpMainPathUsable());
    }

    QCoro::Task<> foregroundAndBackgroundBody()
    {
        MdnsDeviceProvider::Timings timings = Rig::fastTimings();
        timings.heartbeatBackground = 80ms;
        timings.heartbeatForeground = 400ms;
        Rig rig(timings);
        MdnsDeviceProvider &p = *rig.provider;
        p.setAppForeground(true); // unchanged: nothing happens without a device
        VH_CO_VERIFY(co_await p.connectToDevice(device(kHost, kSn)));
        co_await QCoro::sleepFor(50ms);
        m_sim->http().clearRequests();
        p.setAppForeground(false);
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return m_sim->http().requests(QStringLiteral("/service/ping")).size() >= 2; }, 2s));
        m_sim->http().clearRequests();
        p.setAppForeground(true);
        // Coming back runs a beat at once (or shares the one under way), then beats at the foreground pace.
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return !m_sim->http().requests(QStringLiteral("/service/ping")).isEmpty(); }, 2s));
        co_await QCoro::sleepFor(200ms); // the answer and the registration check that follows it
        VH_CO_VERIFY(p.isHttpMainPathUsable());
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.sn = kSn;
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

    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void unavailableAndBack() { VH_RUN_CORO(unavailableAndBackBody()); }
    void businessRepliesReplaceBeats() { VH_RUN_CORO(businessRepliesReplaceBeatsBody()); }
    void businessReplyEndsUnavailable() { VH_RUN_CORO(businessReplyEndsUnavailableBody()); }
    void checkNowSharesRunningBeat() { VH_RUN_CORO(checkNowSharesRunningBeatBody()); }
    void subnetLossTakesDeviceOffline() { VH_RUN_CORO(subnetLossTakesDeviceOfflineBody()); }
    void foregroundAndBackground() { VH_RUN_CORO(foregroundAndBackgroundBody()); }
};

VH_TEST_CLASS(MdnsProviderHeartbeatTest)
#include "mdns_device_provider_heartbeat_test.moc"
