#include "remote_control_rig.h"

#include "core/services/diagnostic_log_service.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using remotetest::ProviderRig;
using remotetest::waitUntil;

// Session health, the H.265 decoder watchdog, the foreground resume and disposal.
namespace {

const QString kRemoteControlHealthHost = QStringLiteral("127.0.144.5");
quint16 nextPort()
{
    static quint16 port = 5390;
    return port++;
}

RtcStatsReport inbound(qint64 framesDecoded)
{
    return {QStringLiteral("in1"), QStringLiteral("inbound-rtp"),
        QVariantMap{{QStringLiteral("kind"), QStringLiteral("video")}, {QStringLiteral("framesDecoded"), framesDecoded}}};
}

int logged(const QString &line)
{
    QFile log(DiagnosticLogService::instance().logPath(0));
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromUtf8(log.readAll()).count(line));
}

QCoro::Task<> collect(ProviderRig &rig, qint64 framesDecoded)
{
    rig.pc().nextStats = {inbound(framesDecoded)};
    co_await rig.provider.webRtcService()->_collectStats(rig.provider.webRtcService()->peerConnection(), 1);
}

QCoro::Task<> foregroundResume()
{
    ProviderRig rig(kRemoteControlHealthHost, nextPort());
    // No session: only whether the WebSocket reaches the player.
    bool usable = co_await rig.provider.resumeAfterAppForeground(false);
    VH_CO_VERIFY(!usable);
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    usable = co_await rig.provider.resumeAfterAppForeground(true);
    VH_CO_VERIFY(usable);
    VH_CO_VERIFY(rig.starts.isEmpty());

    const Json config{{"width", 1280}};
    VH_CO_VERIFY(co_await rig.streaming(config));
    VH_CO_VERIFY(rig.provider._isStreamingHealthy());
    // Healthy: nothing restarts and nothing is left pending.
    usable = co_await rig.provider.resumeAfterAppForeground(false);
    VH_CO_VERIFY(usable);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    VH_CO_COMPARE(rig.starts.size(), 1);
    VH_CO_VERIFY(!rig.provider.resumePending());
    // A fresh session is rebuilt even from a healthy stream.
    usable = co_await rig.provider.resumeAfterAppForeground(true);
    VH_CO_VERIFY(usable);
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.starts.size() == 2 && !rig.provider.isRestarting(); }));
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("foreground_surface_refresh"));

    // A second first-frame mark in a session changes nothing.
    rig.connectMedia();
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::connected; }));
    const int acks = rig.count("first_frame_rendered");
    rig.provider.markFirstFrameRendered();
    co_await rig.advance(1000);
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.count("first_frame_rendered") == acks + 3; }));
    rig.provider.markFirstFrameRendered();
    co_await rig.advance(1000);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    VH_CO_COMPARE(rig.count("first_frame_rendered"), acks + 3);

    // Dispose twice: the second does nothing.
    rig.provider.dispose();
    VH_CO_VERIFY(rig.provider.webRtcService()->isDisposed());
    rig.provider.dispose();
    rig.provider.webRtcService()->dispose();
    VH_CO_COMPARE(rig.timers->active(), 0);
    // Afterwards the service refuses to prepare, and neither the player nor the WebSocket reaches
    // the provider any more.
    bool refused = false;
    try {
        co_await rig.provider.webRtcService()->prepareWebRtcRuntime();
    } catch (const RemoteWebRtcStateError &) {
        refused = true;
    }
    VH_CO_VERIFY(refused);
    const int starts = int(rig.starts.size());
    rig.reply("capture_failed", rig.withSession({{"retry_after_ms", 0}}));
    const bool dropped = co_await rig.dropWebSocket();
    VH_CO_VERIFY(dropped);
    co_await rig.advance(20000);
    VH_CO_COMPARE(rig.timers->active(), 0);
    VH_CO_COMPARE(int(rig.starts.size()), starts);
}

// Back from the background with the WebSocket gone: the provider reconnects it itself and
// rebuilds only a session that is no longer healthy; a WebSocket that points at another player
// is not reconnected from here.
QCoro::Task<> quickReconnectOnResume()
{
    enum class Trip { shortOne, pastGrace, otherPlayer, refused };
    const Json config{{"width", 1280}};
    for (Trip trip : {Trip::shortOne, Trip::pastGrace, Trip::otherPlayer, Trip::refused}) {
        ProviderRig rig(kRemoteControlHealthHost, nextPort());
        bool ok = co_await rig.connectWebSocket();
        VH_CO_VERIFY(ok);
        ok = co_await rig.streaming(config);
        VH_CO_VERIFY(ok);
        rig.provider.setAppForeground(false);
        if (trip == Trip::refused) {
            rig.sim.refuseWebSocketFor(vhtest::waitBudget(60000));
            ok = co_await waitUntil([&] { return rig.ws.status() != WebSocketConnectionStatus::connected; });
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        } else {
            ok = co_await rig.dropWebSocket();
        }
        VH_CO_VERIFY(ok);
        if (trip == Trip::shortOne) {
            co_await rig.advance(3000);
            rig.provider.webRtcService()->markVideoFrameRendered(); // the video went on meanwhile
        } else if (trip == Trip::pastGrace) {
            co_await rig.advance(10200);
            ok = co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::disconnected; });
            VH_CO_VERIFY(ok);
        } else if (trip == Trip::otherPlayer) {
            rig.ws.setSessionTargetHost(QStringLiteral("player-b.local"), QStringLiteral("dev-b"));
        }
        const bool usable = co_await rig.provider.resumeAfterAppForeground(false);
        VH_CO_VERIFY(rig.provider.appInForeground());
        if (trip == Trip::otherPlayer || trip == Trip::refused) {
            VH_CO_VERIFY(!usable);
            VH_CO_VERIFY(rig.ws.status() != WebSocketConnectionStatus::connected);
            VH_CO_COMPARE(rig.starts.size(), 1);
            // A refused reconnect leaves the rebuild waiting for the WebSocket.
            if (trip == Trip::refused)
                VH_CO_VERIFY(rig.provider.resumePending());
            continue;
        }
        VH_CO_VERIFY(usable);
        VH_CO_COMPARE(rig.ws.status(), WebSocketConnectionStatus::connected);
        if (trip == Trip::shortOne) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            co_await rig.advance(10000); // the grace was cancelled by the reconnect
            VH_CO_COMPARE(rig.provider.state(), RemoteControlState::streaming);
            VH_CO_COMPARE(rig.starts.size(), 1);
            VH_CO_VERIFY(!rig.provider.resumePending());
        } else {
            ok = co_await waitUntil([&] { return rig.starts.size() == 2 && !rig.provider.isRestarting(); });
            VH_CO_VERIFY(ok);
            VH_CO_COMPARE(rig.lastReason(), QStringLiteral("auto_resume"));
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            VH_CO_COMPARE(rig.starts.size(), 2); // one rebuild, not one per path
        }
    }
}

QCoro::Task<> watchdog()
{
    // H.264: no watchdog at all.
    {
        ProviderRig rig(kRemoteControlHealthHost, nextPort());
        VH_CO_VERIFY(co_await rig.connectWebSocket());
        VH_CO_VERIFY(co_await rig.streaming());
        co_await rig.advance(30000);
        VH_CO_COMPARE(rig.timers->active(), 0); // nothing periodic
        VH_CO_COMPARE(rig.starts.size(), 1);
    }
    // H.265 without decoder statistics: never falls back, and says so once each time they go
    // missing.
    {
        const QString unavailable = QStringLiteral("[RemoteControl] H265运行期健康统计不可用");
        const int before = logged(unavailable);
        ProviderRig rig(kRemoteControlHealthHost, nextPort());
        rig.h265 = true;
        VH_CO_VERIFY(co_await rig.connectWebSocket());
        VH_CO_VERIFY(co_await rig.streaming());
        VH_CO_COMPARE(rig.provider.webRtcService()->activeVideoCodec, QStringLiteral("H265"));
        co_await rig.advance(30000);
        VH_CO_COMPARE(rig.timers->active(), 1); // the watchdog, still ticking
        VH_CO_COMPARE(logged(unavailable), before + 1);
        co_await collect(rig, 30); // statistics for a while, then none again
        co_await rig.advance(30000);
        VH_CO_COMPARE(logged(unavailable), before + 2);
        VH_CO_COMPARE(rig.starts.size(), 1);
        VH_CO_VERIFY(!rig.provider.h264FallbackApplied());
    }
    // H.265 with statistics: a stall at the second tick in a row, a recent frame resets the count.
    ProviderRig rig(kRemoteControlHealthHost, nextPort());
    rig.h265 = true;
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.streaming());
    co_await collect(rig, 30);
    // Ticks at 3, 6 (recent), 9 (one miss); a decoded frame at 9; 12, 15 (recent), 18 (one miss).
    for (qint64 decoded : {30, 30, 60, 60, 60, 60}) {
        co_await rig.advance(3000);
        co_await collect(rig, decoded);
    }
    VH_CO_COMPARE(rig.starts.size(), 1);
    VH_CO_VERIFY(!rig.provider.h264FallbackApplied());
    co_await rig.advance(3000); // 21: the second miss in a row
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.starts.size() == 2 && !rig.provider.isRestarting(); }));
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("codec_fallback_runtime_decode_stall"));
    VH_CO_COMPARE(QString::fromStdString(rig.starts.constLast().value("force_video_codec", std::string())), QStringLiteral("H264"));
}

// An idle streaming session wakes up only for its own periodic duties: over 60 s of test time the
// H.265 watchdog ticks 20 times (every 3 s), an H.264 session not at all once its first-frame
// acknowledgements and the start's one-shot checks are behind it. The statistics poll runs on the
// service at its own 3 s interval, so a session costs at most 40 wake-ups a minute beside the
// decoding.
QCoro::Task<> idleWakeups()
{
    for (const auto &[h265, watchdogTicks] : std::vector<std::pair<bool, int>>{{false, 0}, {true, 20}}) {
        ProviderRig rig(kRemoteControlHealthHost, nextPort());
        rig.h265 = h265;
        VH_CO_VERIFY(co_await rig.connectWebSocket());
        VH_CO_VERIFY(co_await rig.streaming());
        co_await rig.advance(2000); // the three acknowledgements go out
        const bool acked = co_await waitUntil([&] { return rig.count("first_frame_rendered") == 3; });
        VH_CO_VERIFY(acked);
        co_await rig.advance(8000); // the start's one-shot 10 s connection check has run
        rig.timers->wakeups = 0;
        rig.timers->fired.clear();
        for (int second = 0; second < 60; ++second) {
            co_await rig.advance(1000);
            if (h265 && second % 3 == 2)
                co_await collect(rig, 100 + second); // frames keep decoding
        }
        QStringList fired;
        for (int ms : rig.timers->fired)
            fired << QString::number(ms);
        VH_CO_VERIFY2(rig.timers->wakeups == watchdogTicks, qPrintable(fired.join(u',')));
        VH_CO_COMPARE(RemoteWebRTCService::Timings().statsIntervalMs, 3000);
        VH_CO_COMPARE(rig.starts.size(), 1);
    }
}

// All settings go into the start request only on players that say so in their product info.
QCoro::Task<> atomicConfig()
{
    ProviderRig rig(kRemoteControlHealthHost, nextPort());
    for (const auto &[platform, protocol, expected] : std::vector<std::tuple<QString, int, bool>>{
             {QStringLiteral("rk3576"), 2, true}, {QStringLiteral("RK3576"), 3, true},
             {QStringLiteral("rk3576"), 1, false}, {QStringLiteral("GStreamer"), 2, false}}) {
        rig.behaviour.setProductInfoFields(platform, QStringLiteral("Low_Latency"), protocol);
        rig.ws.disconnect();
        VH_CO_VERIFY(co_await rig.connectWebSocket());
        const auto info = co_await rig.ws.resolveDeviceProductInfo();
        VH_CO_VERIFY(info.has_value());
        VH_CO_COMPARE(rig.provider.supportsAtomicScreenMirrorConfig(), expected);
    }
}

} // namespace

class RemoteControlHealthTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_logDir.isValid());
        QVERIFY(DiagnosticLogService::instance().initialize(m_logDir.path()));
    }
    void foregroundResumeTest() { vhtest::runCoro(foregroundResume, vhtest::waitBudget(30000)); }
    void quickReconnectOnResumeTest() { vhtest::runCoro(quickReconnectOnResume, vhtest::waitBudget(40000)); }
    void watchdogTest() { vhtest::runCoro(watchdog, vhtest::waitBudget(30000)); }
    void idleWakeupsTest() { vhtest::runCoro(idleWakeups, vhtest::waitBudget(40000)); }
    void atomicConfigTest() { vhtest::runCoro(atomicConfig, vhtest::waitBudget(20000)); }

private:
    QTemporaryDir m_logDir;
};

VH_TEST_CLASS(RemoteControlHealthTest)

#include "remote_control_health_test.moc"
