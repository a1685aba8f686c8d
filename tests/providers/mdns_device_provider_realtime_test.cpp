#include "mdns_device_provider_test_support.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using namespace mdnstest;

namespace {

const QString kMdnsDeviceProviderRealtimeHost = QStringLiteral("127.0.0.216");
const QString kMdnsDeviceProviderRealtimeSn = QStringLiteral("SIM-W-1");
const QString kInfoQuery = QStringLiteral(R"({"type":"queryConnectInfo"})");

} // namespace

// The on-demand WebSocket session: opened only over a usable HTTP main path, kept alive by the
// recovery back-off, and never touching the HTTP main connection when it drops.
class MdnsProviderRealtimeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> sessionOnDemandBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        rig.ws->setReconnectGate([] { return false; });
        // No usable main path: refused, nothing requested.
        VH_CO_VERIFY(!co_await p.realtime().ensureRealtimeSession(QStringLiteral("remote_control_start")));
        VH_CO_VERIFY(!p.realtime().isRealtimeSessionRequested());

        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderRealtimeHost, kMdnsDeviceProviderRealtimeSn)));
        VH_CO_COMPARE(m_sim->webSocketClients(), 0); // the main connection opens no WebSocket
        VH_CO_VERIFY(co_await p.realtime().ensureRealtimeSession(QStringLiteral("remote_control_start")));
        VH_CO_VERIFY(p.realtime().isRealtimeSessionRequested());
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.realtime().isWebSocketConnected(); }, 2s));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return m_sim->webSocketMessages().contains(kInfoQuery); }, 2s));

        // Already connected to the current device: answered at once, nothing sent again.
        const qsizetype sent = m_sim->webSocketMessages().count(kInfoQuery);
        VH_CO_VERIFY(co_await p.realtime().ensureRealtimeSession(QStringLiteral("screen_mirroring_start")));
        VH_CO_COMPARE(m_sim->webSocketMessages().count(kInfoQuery), sent);

        co_await p.realtime().releaseRealtimeSession(QStringLiteral("remote_control_exit"));
        VH_CO_VERIFY(!p.realtime().isRealtimeSessionRequested());
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return m_sim->webSocketClients() == 0; }, 2s));
        VH_CO_VERIFY(p.isHttpMainPathUsable());
        VH_CO_VERIFY(!p.realtime().isRealtimeRecoveryPending());
    }

    QCoro::Task<> recoveryBackoffBody()
    {
        MdnsDeviceProvider::Timings timings = Rig::fastTimings();
        timings.realtimeBackoff = {100ms, 150ms, 200ms, 250ms, 300ms};
        Rig rig(timings);
        MdnsDeviceProvider &p = *rig.provider;
        rig.ws->setReconnectGate([] { return false; }); // the client's own reconnects stay out of the way
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderRealtimeHost, kMdnsDeviceProviderRealtimeSn)));
        VH_CO_VERIFY(co_await p.realtime().ensureRealtimeSession(QStringLiteral("remote_control_start")));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.realtime().isWebSocketConnected(); }, 2s));

        // The player's WebSocket goes away (HTTP too, but no beat runs in this test).
        m_sim->stop();
        // Each stage: the attempts begun so far and the delay armed for the next one.
        QList<std::chrono::milliseconds> armed;
        for (int attempts = 0; attempts < 7; ++attempts) {
            const bool staged = co_await waitUntil(
                &p, [&] { return p.realtime().realtimeBackoffAttempts() == attempts && p.realtime().isRealtimeRecoveryPending(); }, 3s);
            VH_CO_VERIFY2(staged, qPrintable(QString::number(attempts)));
            armed.append(*p.realtime().pendingRealtimeRecoveryDelay());
        }
        VH_CO_COMPARE(armed, (QList<std::chrono::milliseconds>{100ms, 150ms, 200ms, 250ms, 300ms, 300ms, 300ms}));
        VH_CO_VERIFY(p.realtime().isRealtimeSessionRequested());
        VH_CO_VERIFY(p.isHttpMainConnected()); // losing the session never touches the main connection

        // The player is back: the next attempt reconnects and the back-off starts over.
        QString error;
        VH_CO_VERIFY2(m_sim->start(&error), qPrintable(error));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.realtime().isWebSocketConnected(); }, 3s));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.realtime().realtimeBackoffAttempts() == 0; }, 1s));
    }

    QCoro::Task<> failedConnectWithoutKeepDropsRequestBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        rig.ws->setReconnectGate([] { return false; });
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderRealtimeHost, kMdnsDeviceProviderRealtimeSn)));
        m_sim->stop();
        VH_CO_VERIFY(!co_await p.realtime().ensureRealtimeSession(QStringLiteral("remote_control_start")));
        VH_CO_VERIFY(!p.realtime().isRealtimeSessionRequested());
        co_await QCoro::sleepFor(50ms);
        VH_CO_VERIFY(!p.realtime().isRealtimeRecoveryPending());
        QString error;
        VH_CO_VERIFY2(m_sim->start(&error), qPrintable(error));
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kMdnsDeviceProviderRealtimeHost);
        config.sn = kMdnsDeviceProviderRealtimeSn;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void init()
    {
        QString error;
        if (!m_sim->http().isListening())
            QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    // Work that outlives a test (a probe still answering, a detached check) ends before the next one.
    void cleanup() { QTest::qWait(400); }

    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void sessionOnDemand() { VH_RUN_CORO(sessionOnDemandBody()); }
    void recoveryBackoff() { VH_RUN_CORO(recoveryBackoffBody()); }
    void failedConnectWithoutKeepDropsRequest() { VH_RUN_CORO(failedConnectWithoutKeepDropsRequestBody()); }
};

VH_TEST_CLASS(MdnsProviderRealtimeTest)
#include "mdns_device_provider_realtime_test.moc"
