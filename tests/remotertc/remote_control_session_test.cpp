#include "remote_control_rig.h"

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using remotetest::ProviderRig;
using remotetest::waitUntil;

// The session state machine on test time: starts, the restart queue, automatic recovery, the
// H.264 fallback, device reports, the ICE table and the stop.
namespace {

const QString kRemoteControlSessionHost = QStringLiteral("127.0.144.1");
quint16 nextPort()
{
    static quint16 port = 5300;
    return port++;
}

Json profile(int width, int fps = 30)
{
    return Json{{"width", width}, {"height", width / 2}, {"capture_fps", fps}};
}

QCoro::Task<> startRules()
{
    // Without the WebSocket a start fails with the reason the page shows.
    {
        ProviderRig rig(kRemoteControlSessionHost, nextPort());
        const bool ok = co_await rig.start();
        VH_CO_VERIFY(!ok);
        VH_CO_COMPARE(rig.provider.state(), RemoteControlState::error);
        VH_CO_COMPARE(rig.provider.errorMessage(), std::optional<QString>(QStringLiteral("设备未连接，请先在主页面连接设备")));
    }
    ProviderRig rig(kRemoteControlSessionHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    rig.answerStart = false; // the first start hangs in its wait
    bool firstDone = false;
    [](ProviderRig *r, bool *done) -> QCoro::Task<> {
        co_await r->start(profile(1280));
        *done = true;
    }(&rig, &firstDone);
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.starts.size() == 1; }));
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::connecting);
    const bool second = co_await rig.start();
    VH_CO_VERIFY(!second); // refused at once while connecting
    rig.reply("start_webrtc_fail", rig.withSession({{"message", "busy"}}));
    VH_CO_VERIFY(co_await waitUntil([&] { return firstDone; }));
    VH_CO_VERIFY(rig.provider.errorMessage()->startsWith(QStringLiteral("WebRTC连接启动失败: ")));

    // A start during a restart joins it and leaves the counters alone.
    rig.answerStart = true;
    const bool streaming = co_await rig.streaming(profile(1280));
    VH_CO_VERIFY(streaming);
    rig.provider._requestH265Fallback(QStringLiteral("ignored")); // H.264: nothing happens
    VH_CO_VERIFY(!rig.provider.h264FallbackApplied());
    // Nor does the player's request when it names no H.265, or names H.264.
    rig.reply("codec_fallback_required", rig.withSession({{"retry_after_ms", 0}}));
    rig.reply("codec_fallback_required", rig.withSession({{"failed_video_codec", "H264"}, {"retry_after_ms", 0}}));
    co_await rig.advance(100);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    VH_CO_VERIFY(!rig.provider.h264FallbackApplied());
    VH_CO_COMPARE(rig.starts.size(), 2);
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::streaming);
    rig.answerAnswer = false;
    std::optional<bool> restartResult;
    [](ProviderRig *r, std::optional<bool> *result) -> QCoro::Task<> {
        *result = co_await r->provider.restartRemoteControl(std::nullopt, QStringLiteral("test_restart"));
    }(&rig, &restartResult);
    VH_CO_VERIFY(rig.provider.isRestarting());
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.starts.size() == 3 && rig.count("answer") == 2; }));
    const int attempts = rig.provider.automaticRecoveryAttempts();
    bool joinedDone = false;
    bool joined = true;
    [](ProviderRig *r, bool *result, bool *done) -> QCoro::Task<> {
        *result = co_await r->provider.startRemoteControl();
        *done = true;
    }(&rig, &joined, &joinedDone);
    rig.reply("answer_fail", rig.withSession({{"message", "no"}}));
    // Each caller hears the outcome on its own, in no set order: wait for both.
    VH_CO_VERIFY(co_await waitUntil([&] { return joinedDone && restartResult; }, 5000));
    VH_CO_VERIFY(!joined);
    VH_CO_VERIFY(!*restartResult);
    VH_CO_COMPARE(rig.starts.size(), 3); // the joined start sent nothing of its own
    VH_CO_COMPARE(rig.provider.automaticRecoveryAttempts(), attempts);
    VH_CO_VERIFY(!rig.provider.isRestarting());
}

QCoro::Task<> restartQueue()
{
    ProviderRig rig(kRemoteControlSessionHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.streaming(profile(1280)));
    rig.answerStart = false;
    bool done = false;
    [](ProviderRig *r, bool *d) -> QCoro::Task<> {
        co_await r->provider.restartRemoteControl(profile(1280, 60), QStringLiteral("profile_a"));
        *d = true;
    }(&rig, &done);
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.starts.size() == 2; }));
    // Three more configurations while it runs: only the last is applied, with its own reason;
    // one without a configuration and one equal to the one in flight only join.
    for (const auto &[config, reason] : std::vector<std::pair<std::optional<Json>, QString>>{
             {profile(1792), QStringLiteral("profile_b")},
             {std::nullopt, QStringLiteral("no_config")},
             {profile(1280, 60), QStringLiteral("same_config")},
             {profile(960), QStringLiteral("profile_c")}})
        rig.provider.restartRemoteControl(config, reason);
    rig.answerStart = true;
    rig.reply("start_webrtc_fail", rig.withSession({{"message", "busy"}}));
    VH_CO_VERIFY(co_await waitUntil([&] { return done; }, 5000));
    VH_CO_COMPARE(rig.starts.size(), 3);
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("profile_c"));
    VH_CO_COMPARE(rig.starts.constLast()["config"]["width"].get<int>(), 960);

    // The same configuration again only joins: no further start.
    rig.answerStart = false;
    done = false;
    [](ProviderRig *r, bool *d) -> QCoro::Task<> {
        co_await r->provider.restartRemoteControl(profile(640), QStringLiteral("p1"));
        *d = true;
    }(&rig, &done);
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.starts.size() == 4; }));
    rig.provider.restartRemoteControl(profile(640), QStringLiteral("p1_again"));
    rig.reply("start_webrtc_fail", rig.withSession({{"message", "busy"}}));
    VH_CO_VERIFY(co_await waitUntil([&] { return done; }, 5000));
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    VH_CO_COMPARE(rig.starts.size(), 4);
}

// A restart asked for while a start still waits for the player's answer acknowledgement (its
// picture may already be in): the start's late failure leaves the restart's session alone, and the
// start answers with the restart's outcome.
QCoro::Task<> restartOvertakesStart()
{
    ProviderRig rig(kRemoteControlSessionHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    rig.answerAnswer = false;
    std::optional<bool> started;
    [](ProviderRig *r, std::optional<bool> *result) -> QCoro::Task<> {
        *result = co_await r->start(profile(1280));
    }(&rig, &started);
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.count("answer") == 1; }));
    rig.connectMedia();
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::connected; }));
    rig.provider.markFirstFrameRendered();
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::streaming);
    rig.answerAnswer = true;
    std::optional<bool> restarted;
    [](ProviderRig *r, std::optional<bool> *result) -> QCoro::Task<> {
        *result = co_await r->provider.restartRemoteControl(profile(1792), QStringLiteral("profile_changed_high"));
    }(&rig, &restarted);
    VH_CO_VERIFY(co_await waitUntil([&] { return restarted && started; }, 5000));
    VH_CO_VERIFY(*restarted);
    VH_CO_VERIFY(*started);
    VH_CO_COMPARE(rig.starts.size(), 2);
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("profile_changed_high"));
    VH_CO_COMPARE(rig.plugin.connections.size(), 2);
    VH_CO_VERIFY(!rig.pc().closed);
    VH_CO_VERIFY(!rig.pc().localDescription.isEmpty());
    VH_CO_COMPARE(rig.session(), QString::fromStdString(rig.starts.constLast().value("session_id", std::string())));
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::connecting);
    VH_CO_COMPARE(rig.provider.errorMessage(), std::nullopt);
    // The rebuilt session goes on to its picture.
    rig.connectMedia();
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::connected; }));
    rig.provider.markFirstFrameRendered();
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::streaming);
}

QCoro::Task<> automaticRecoveryLimit()
{
    ProviderRig rig(kRemoteControlSessionHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.start(profile(1280)));
    auto recovered = [&](int starts) {
        return waitUntil([&rig, starts] { return rig.starts.size() == starts && !rig.provider.isRestarting(); });
    };
    // No first frame in 14 s: a recovery with the remembered config.
    co_await rig.advance(14000);
    VH_CO_VERIFY(co_await recovered(2));
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("automatic_first_frame_timeout"));
    VH_CO_COMPARE(rig.starts.constLast()["config"]["width"].get<int>(), 1280);
    VH_CO_COMPARE(rig.provider.automaticRecoveryAttempts(), 1);
    // A first frame gives two attempts again: two more recoveries, then the error.
    rig.connectMedia();
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::connected; }));
    rig.provider.markFirstFrameRendered();
    VH_CO_COMPARE(rig.provider.automaticRecoveryAttempts(), 0);
    VH_CO_VERIFY(co_await rig.provider.restartRemoteControl(std::nullopt, QStringLiteral("user")));
    for (int starts : {4, 5}) {
        co_await rig.advance(14000);
        VH_CO_VERIFY(co_await recovered(starts));
        VH_CO_COMPARE(rig.lastReason(), QStringLiteral("automatic_first_frame_timeout"));
    }
    co_await rig.advance(14000);
    VH_CO_COMPARE(rig.provider.errorMessage(), std::optional<QString>(QStringLiteral("同屏自动恢复失败，请退出后重新进入同屏")));
    co_await rig.advance(30000);
    VH_CO_COMPARE(rig.starts.size(), 5);

    // A restart that fails is retried 3 s later; the second failure ends with the error.
    ProviderRig failing(kRemoteControlSessionHost, nextPort());
    VH_CO_VERIFY(co_await failing.connectWebSocket());
    VH_CO_VERIFY(co_await failing.start(profile(1280)));
    failing.failStart = true;
    co_await failing.advance(14000);
    VH_CO_VERIFY(co_await waitUntil([&] { return failing.starts.size() == 2 && !failing.provider.isRestarting(); }));
    co_await QCoro::sleepFor(std::chrono::milliseconds(100)); // the failure reaches the recovery
    co_await failing.advance(2900);
    VH_CO_COMPARE(failing.starts.size(), 2);
    co_await failing.advance(100);
    VH_CO_VERIFY(co_await waitUntil([&] { return failing.starts.size() == 3 && !failing.provider.isRestarting(); }));
    // The third start's failure reaches the recovery after the start has ended.
    const std::optional<QString> gaveUp(QStringLiteral("同屏自动恢复失败，请退出后重新进入同屏"));
    VH_CO_VERIFY(co_await waitUntil([&] { return failing.provider.errorMessage() == gaveUp; }));
    VH_CO_COMPARE(failing.provider.state(), RemoteControlState::error);
    VH_CO_COMPARE(failing.provider.errorMessage(), gaveUp);
    co_await failing.advance(10000);
    VH_CO_COMPARE(failing.starts.size(), 3);
}

QCoro::Task<> h264Fallback()
{
    // Each way in falls back once and rebuilds with H.264 forced.
    enum class Trigger { negotiation, firstFrame, device };
    for (Trigger trigger : {Trigger::negotiation, Trigger::firstFrame, Trigger::device}) {
        ProviderRig rig(kRemoteControlSessionHost, nextPort());
        rig.h265 = true;
        VH_CO_VERIFY(co_await rig.connectWebSocket());
        if (trigger == Trigger::negotiation) {
            rig.answerAnswer = false;
            bool done = false;
            bool ok = false;
            [](ProviderRig *r, bool *result, bool *d) -> QCoro::Task<> {
                *result = co_await r->start(profile(1280));
                *d = true;
            }(&rig, &ok, &done);
            VH_CO_VERIFY(co_await waitUntil([&] { return rig.count("answer") == 1; }));
            rig.answerAnswer = true;
            rig.reply("answer_fail", rig.withSession({{"message", "decoder"}}));
            VH_CO_VERIFY(co_await waitUntil([&] { return done; }, 5000));
            VH_CO_VERIFY(ok);
            VH_CO_COMPARE(rig.lastReason(), QStringLiteral("codec_fallback_negotiation_failure"));
        } else {
            VH_CO_VERIFY(co_await rig.start(profile(1280)));
            VH_CO_COMPARE(rig.provider.webRtcService()->activeVideoCodec, QStringLiteral("H265"));
            if (trigger == Trigger::firstFrame) {
                co_await rig.advance(7900);
                VH_CO_COMPARE(rig.starts.size(), 1);
                co_await rig.advance(100); // 8 s on H.265
            } else {
                // Another session's request does nothing; this session's waits its delay.
                rig.reply("codec_fallback_required", {{"failed_video_codec", "H265"}, {"retry_after_ms", 0}, {"session_id", "other"}});
                co_await QCoro::sleepFor(std::chrono::milliseconds(100));
                VH_CO_VERIFY(!rig.provider.h264FallbackApplied());
                rig.reply("codec_fallback_required", rig.withSession({{"failed_video_codec", "H265"}, {"retry_after_ms", 500}}));
                VH_CO_VERIFY(co_await waitUntil([&] { return rig.provider.h264FallbackApplied(); }));
                co_await rig.advance(500);
            }
            VH_CO_VERIFY(co_await waitUntil([&] { return rig.starts.size() == 2 && !rig.provider.isRestarting(); }));
            VH_CO_VERIFY(rig.lastReason().startsWith(QStringLiteral("codec_fallback_")));
        }
        const Json last = rig.starts.constLast();
        VH_CO_COMPARE(QString::fromStdString(last.value("force_video_codec", std::string())), QStringLiteral("H264"));
        VH_CO_COMPARE(last["config"]["width"].get<int>(), 1280);
        VH_CO_COMPARE(QString::fromStdString((*rig.provider.lastInitialConfig())["force_video_codec"].get<std::string>()),
            QStringLiteral("H264"));
        VH_CO_COMPARE(rig.provider.webRtcService()->activeVideoCodec, QStringLiteral("H264"));
        // Once per start: the next failure is a plain recovery with the forced config.
        const int before = int(rig.starts.size());
        rig.reply("codec_fallback_required", rig.withSession({{"failed_video_codec", "H265"}, {"retry_after_ms", 0}}));
        co_await rig.advance(14000);
        VH_CO_VERIFY(co_await waitUntil([&] { return int(rig.starts.size()) == before + 1 && !rig.provider.isRestarting(); }));
        VH_CO_COMPARE(rig.lastReason(), QStringLiteral("automatic_first_frame_timeout"));
        VH_CO_COMPARE(QString::fromStdString(rig.starts.constLast().value("force_video_codec", std::string())), QStringLiteral("H264"));
    }
}

// Once per user start: after the fallback a new profile goes out as given while the remembered
// copy keeps H.264 forced, so recoveries stay on H.264; only a fresh start allows it again.
QCoro::Task<> fallbackOncePerStart()
{
    ProviderRig rig(kRemoteControlSessionHost, nextPort());
    rig.h265 = true;
    const bool connected = co_await rig.connectWebSocket();
    VH_CO_VERIFY(connected);
    auto askFallback = [&] {
        rig.reply("codec_fallback_required", rig.withSession({{"failed_video_codec", "H265"}, {"retry_after_ms", 0}}));
    };
    auto settled = [&](int starts) {
        return waitUntil([&rig, starts] { return rig.starts.size() == starts && !rig.provider.isRestarting(); }, 5000);
    };
    bool ok = co_await rig.start(profile(1280));
    VH_CO_VERIFY(ok);
    askFallback();
    ok = co_await settled(2);
    VH_CO_VERIFY(ok);
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("codec_fallback_device_encoder_failure"));

    ok = co_await rig.provider.restartRemoteControl(profile(960), QStringLiteral("profile_changed_fast"));
    VH_CO_VERIFY(ok);
    const Json given = rig.starts.constLast();
    VH_CO_COMPARE(given["config"]["width"].get<int>(), 960);
    VH_CO_VERIFY(!given["config"].contains("force_video_codec"));
    VH_CO_VERIFY(!given.contains("force_video_codec"));
    const Json remembered = *rig.provider.lastInitialConfig();
    VH_CO_COMPARE(remembered["width"].get<int>(), 960);
    VH_CO_COMPARE(QString::fromStdString(remembered.value("force_video_codec", std::string())), QStringLiteral("H264"));
    VH_CO_COMPARE(rig.provider.webRtcService()->activeVideoCodec, QStringLiteral("H265"));
    // The fallback is used up: the player's request does nothing, the first-frame time-out
    // recovers with the remembered H.264 copy.
    askFallback();
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    co_await rig.advance(100);
    VH_CO_COMPARE(rig.starts.size(), 3);
    co_await rig.advance(7900);
    ok = co_await settled(4);
    VH_CO_VERIFY(ok);
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("automatic_first_frame_timeout"));
    VH_CO_COMPARE(QString::fromStdString(rig.starts.constLast().value("force_video_codec", std::string())), QStringLiteral("H264"));
    VH_CO_COMPARE(rig.starts.constLast()["config"]["width"].get<int>(), 960);

    // A fresh start: H.265 again, and the fallback is there again.
    co_await rig.provider._stopRemoteControlAndWait(false);
    ok = co_await rig.start(profile(1280));
    VH_CO_VERIFY(ok);
    VH_CO_VERIFY(!rig.provider.h264FallbackApplied());
    VH_CO_VERIFY(!rig.starts.constLast().contains("force_video_codec"));
    askFallback();
    ok = co_await settled(6);
    VH_CO_VERIFY(ok);
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("codec_fallback_device_encoder_failure"));
    VH_CO_COMPARE(QString::fromStdString(rig.starts.constLast().value("force_video_codec", std::string())), QStringLiteral("H264"));
}

QCoro::Task<> deviceCaptureFailure()
{
    ProviderRig rig(kRemoteControlSessionHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.streaming(profile(1280)));
    rig.reply("capture_failed", {{"retry_after_ms", 2000}, {"message", "x"}, {"session_id", "another"}});
    rig.reply("capture_failed", rig.withSession({{"retry_after_ms", 2000}}));
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    co_await rig.advance(1990);
    VH_CO_COMPARE(rig.starts.size(), 1);
    co_await rig.advance(10);
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.starts.size() == 2; }));
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("automatic_device_capture_first_frame_timeout"));
}

QCoro::Task<> connectionTimeout()
{
    ProviderRig rig(kRemoteControlSessionHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.start(profile(1280)));
    QList<std::pair<RemoteControlState, std::optional<QString>>> seen;
    QObject::connect(&rig.provider, &RemoteControlProvider::changed, &rig.provider,
        [&] { seen.append({rig.provider.state(), rig.provider.errorMessage()}); });
    co_await rig.advance(10000);
    VH_CO_COMPARE(seen.size(), 2);
    VH_CO_COMPARE(seen[0].first, RemoteControlState::error);
    VH_CO_COMPARE(seen[0].second, std::optional<QString>(QStringLiteral("连接超时，设备不支持远程控制功能或网络异常")));
    VH_CO_COMPARE(seen[1].first, RemoteControlState::disconnected);
    VH_CO_COMPARE(rig.provider.errorMessage(), std::nullopt);
    // A stream in time keeps it away.
    ProviderRig ok(kRemoteControlSessionHost, nextPort());
    VH_CO_VERIFY(co_await ok.connectWebSocket());
    VH_CO_VERIFY(co_await ok.start(profile(1280)));
    ok.connectMedia();
    VH_CO_VERIFY(co_await waitUntil([&] { return ok.provider.state() == RemoteControlState::connected; }));
    co_await ok.advance(10000);
    VH_CO_COMPARE(ok.provider.state(), RemoteControlState::connected);
}

QCoro::Task<> iceTable()
{
    ProviderRig rig(kRemoteControlSessionHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.streaming(profile(1280)));
    auto ice = [&](RtcIceConnectionState s) { rig.pc().setStates(RtcPeerConnectionState::Connected, s); };
    // Disconnected, then checking within 5 s: nothing.
    ice(RtcIceConnectionState::Disconnected);
    co_await rig.advance(4000);
    ice(RtcIceConnectionState::Checking);
    co_await rig.advance(5000);
    VH_CO_COMPARE(rig.starts.size(), 1);
    // Disconnected for 5 s with the session unhealthy: a recovery.
    ice(RtcIceConnectionState::Disconnected);
    co_await rig.advance(5000);
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.starts.size() == 2 && !rig.provider.isRestarting(); }));
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("automatic_ice_disconnected_timeout"));
    // Failed and closed recover at once.
    for (const auto &[state, reason] : std::vector<std::pair<RtcIceConnectionState, QString>>{
             {RtcIceConnectionState::Failed, QStringLiteral("automatic_ice_failed")},
             {RtcIceConnectionState::Closed, QStringLiteral("automatic_ice_closed")}}) {
        const int before = int(rig.starts.size());
        rig.connectMedia();
        VH_CO_VERIFY(co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::connected; }));
        rig.provider.markFirstFrameRendered();
        ice(state);
        co_await rig.advance(0);
        VH_CO_VERIFY(co_await waitUntil([&] { return int(rig.starts.size()) == before + 1 && !rig.provider.isRestarting(); }));
        VH_CO_COMPARE(rig.lastReason(), reason);
    }
}

QCoro::Task<> stopKeep()
{
    ProviderRig rig(kRemoteControlSessionHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.streaming(profile(1280)));
    // The quality snapshot is kept and shown; a stop puts it back to unknown without a word.
    int notified = 0;
    auto counter = QObject::connect(&rig.provider, &RemoteControlProvider::changed, &rig.provider, [&] { ++notified; });
    RemoteScreenQualitySnapshot good = RemoteScreenQualitySnapshot::unknown();
    good.level = RemoteScreenQualityLevel::good;
    Q_EMIT rig.provider.webRtcService()->qualityChanged(good);
    VH_CO_COMPARE(rig.provider.screenQuality().level, RemoteScreenQualityLevel::good);
    VH_CO_COMPARE(notified, 1);
    QObject::disconnect(counter);
    co_await rig.provider._stopRemoteControlAndWait(true);
    VH_CO_COMPARE(rig.provider.screenQuality().level, RemoteScreenQualityLevel::unknown);
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::disconnected);
    VH_CO_VERIFY(rig.provider.sessionActive());
    VH_CO_VERIFY(rig.provider.resumePending());
    VH_CO_COMPARE(rig.provider.remoteStream(), nullptr);
    VH_CO_COMPARE(rig.timers->active(), 0); // every session timer went with it
    co_await rig.provider._stopRemoteControlAndWait(false);
    VH_CO_VERIFY(!rig.provider.sessionActive());
    VH_CO_VERIFY(!rig.provider.resumePending());
}

// The edges of supervision: an ICE report that gives the first frame its full time again, a
// disconnection the session rides out, recoveries that cannot run yet and run once they can, a
// restart without the WebSocket and a WebRTC stack that cannot be set up.
QCoro::Task<> supervisionEdges()
{
    auto settled = [](ProviderRig &rig, int starts) {
        return waitUntil([&rig, starts] { return rig.starts.size() == starts && !rig.provider.isRestarting(); }, 5000);
    };
    {
        // ICE connected 9 s in: the 14 s count starts again there.
        ProviderRig rig(kRemoteControlSessionHost, nextPort());
        bool ok = co_await rig.connectWebSocket();
        VH_CO_VERIFY(ok);
        ok = co_await rig.start(profile(1280));
        VH_CO_VERIFY(ok);
        co_await rig.advance(9000);
        rig.connectMedia();
        ok = co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::connected; });
        VH_CO_VERIFY(ok);
        co_await rig.advance(13900);
        VH_CO_COMPARE(rig.starts.size(), 1);
        co_await rig.advance(100);
        ok = co_await settled(rig, 2);
        VH_CO_VERIFY(ok);
        VH_CO_COMPARE(rig.lastReason(), QStringLiteral("automatic_first_frame_timeout"));
    }
    {
        // ICE back within the 5 s (the report lost on the way): the healthy session stays.
        ProviderRig rig(kRemoteControlSessionHost, nextPort());
        bool ok = co_await rig.connectWebSocket();
        VH_CO_VERIFY(ok);
        ok = co_await rig.streaming(profile(1280));
        VH_CO_VERIFY(ok);
        rig.pc().setStates(RtcPeerConnectionState::Connected, RtcIceConnectionState::Disconnected);
        rig.pc().ice = RtcIceConnectionState::Connected;
        rig.provider.webRtcService()->markVideoFrameRendered();
        co_await rig.advance(5000);
        VH_CO_COMPARE(rig.starts.size(), 1);
        VH_CO_COMPARE(rig.provider.state(), RemoteControlState::streaming);
    }
    {
        // ICE fails in the background: nothing restarts there; the foreground rebuilds it.
        ProviderRig rig(kRemoteControlSessionHost, nextPort());
        bool ok = co_await rig.connectWebSocket();
        VH_CO_VERIFY(ok);
        ok = co_await rig.streaming(profile(1280));
        VH_CO_VERIFY(ok);
        rig.provider.setAppForeground(false);
        rig.pc().setStates(RtcPeerConnectionState::Failed, RtcIceConnectionState::Failed);
        co_await rig.advance(20000);
        VH_CO_COMPARE(rig.starts.size(), 1);
        VH_CO_VERIFY(rig.provider.resumePending());
        ok = co_await rig.provider.resumeAfterAppForeground(false);
        VH_CO_VERIFY(ok);
        ok = co_await settled(rig, 2);
        VH_CO_VERIFY(ok);
        VH_CO_COMPARE(rig.lastReason(), QStringLiteral("auto_resume"));
    }
    {
        // ICE fails while the WebSocket is away: the recovery and a restart wait for it, and the
        // reconnect rebuilds the session once.
        ProviderRig rig(kRemoteControlSessionHost, nextPort());
        bool ok = co_await rig.connectWebSocket();
        VH_CO_VERIFY(ok);
        ok = co_await rig.streaming(profile(1280));
        VH_CO_VERIFY(ok);
        ok = co_await rig.dropWebSocket();
        VH_CO_VERIFY(ok);
        rig.pc().setStates(RtcPeerConnectionState::Failed, RtcIceConnectionState::Failed);
        co_await rig.advance(1000);
        VH_CO_VERIFY(rig.provider.resumePending());
        ok = co_await rig.provider.restartRemoteControl(std::nullopt, QStringLiteral("user_restart"));
        VH_CO_VERIFY(!ok);
        VH_CO_VERIFY(rig.provider.resumePending());
        VH_CO_VERIFY(rig.provider.sessionActive());
        VH_CO_COMPARE(rig.starts.size(), 1);
        ok = co_await rig.connectWebSocket();
        VH_CO_VERIFY(ok);
        ok = co_await settled(rig, 2);
        VH_CO_VERIFY(ok);
        VH_CO_COMPARE(rig.lastReason(), QStringLiteral("auto_resume"));
        co_await rig.advance(3000);
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        VH_CO_COMPARE(rig.starts.size(), 2);
    }
    {
        // No peer connection to be had: the start says why, and the next one can work.
        ProviderRig rig(kRemoteControlSessionHost, nextPort());
        bool ok = co_await rig.connectWebSocket();
        VH_CO_VERIFY(ok);
        rig.plugin.refusePeerConnection = true;
        ok = co_await rig.start(profile(1280));
        VH_CO_VERIFY(!ok);
        VH_CO_COMPARE(rig.provider.state(), RemoteControlState::error);
        VH_CO_COMPARE(rig.provider.errorMessage(), std::optional<QString>(QStringLiteral("WebRTC初始化失败: no peer connection")));
        VH_CO_VERIFY(rig.starts.isEmpty());
        rig.plugin.refusePeerConnection = false;
        ok = co_await rig.start(profile(1280));
        VH_CO_VERIFY(ok);
        VH_CO_COMPARE(rig.provider.errorMessage(), std::nullopt);
    }
}

} // namespace

class RemoteControlSessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startRulesTest() { vhtest::runCoro(startRules, vhtest::waitBudget(30000)); }
    void restartQueueTest() { vhtest::runCoro(restartQueue, vhtest::waitBudget(30000)); }
    void restartOvertakesStartTest() { vhtest::runCoro(restartOvertakesStart, vhtest::waitBudget(30000)); }
    void automaticRecoveryLimitTest() { vhtest::runCoro(automaticRecoveryLimit, vhtest::waitBudget(30000)); }
    void h264FallbackTest() { vhtest::runCoro(h264Fallback, vhtest::waitBudget(60000)); }
    void fallbackOncePerStartTest() { vhtest::runCoro(fallbackOncePerStart, vhtest::waitBudget(40000)); }
    void deviceCaptureFailureTest() { vhtest::runCoro(deviceCaptureFailure, vhtest::waitBudget(20000)); }
    void connectionTimeoutTest() { vhtest::runCoro(connectionTimeout, vhtest::waitBudget(20000)); }
    void iceTableTest() { vhtest::runCoro(iceTable, vhtest::waitBudget(30000)); }
    void stopKeepTest() { vhtest::runCoro(stopKeep, vhtest::waitBudget(20000)); }
    void supervisionEdgesTest() { vhtest::runCoro(supervisionEdges, vhtest::waitBudget(40000)); }
};

VH_TEST_CLASS(RemoteControlSessionTest)

#include "remote_control_session_test.moc"
