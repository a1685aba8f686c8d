/*
 * Runs the real provider, WebSocket service and GStreamer WebRTC plugin against a simulated player
 * on a loopback address, and checks both what the provider reports and what the player received.
 * Peer owns both ends and stands in for the page: it picks up each new remote stream, counts
 * painted frames and marks the first one. Three scenarios run on it: a long session with touch,
 * text and two WebSocket losses, a late touch reply, and H.265 pictures that stop. Message and
 * frame counts add up over a whole scenario, so later checks use running totals, a count taken
 * before, or the session id.
 */
#include "data/services/websocket_service.h"
#include "plugins/webrtc/gst_webrtc_plugin.h"
#include "remote_test_support.h"
#include "remotertc/providers/remote_control_provider.h"
#include "remotertc/services/touch_stream_controller.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_screen_mirror.h"
#include "sim_ws_behaviour.h"

#include <QtNetwork/QNetworkInterface>
#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

const QString kRemoteControlPeerHost = QStringLiteral("127.0.144.6");

using remotetest::waitUntil;

using remotetest::isolatedNetwork;

// The provider on the real stack against the simulator's sender, as the page will drive it.
struct Peer {
    // Member order matters. The simulator comes first because mirror and behaviour take its
    // address, and provider comes last so that it is destroyed before the WebSocket service and
    // the plugin it was given pointers to.
    devicesim::DeviceSimulator sim;
    devicesim::SimScreenMirror mirror{&sim};
    // Pongs and product info, so that a long quiet stretch does not end the WebSocket.
    devicesim::SimWebSocketBehaviour behaviour{&sim};
    WebSocketService ws;
    GstWebRtcPlugin plugin;
    RemoteControlProvider provider;
    // Counts painted frames over all sessions of this Peer and is not reset by a rebuild.
    int frames = 0;
    // The player's pictures stop right after the first one of an H.265 session is painted.
    bool freezeAfterFirstH265Frame = false;
    // Only remembers which stream already has a listener. It is compared by address, not owned and
    // not dereferenced.
    RtcMediaStream *attached = nullptr;
    quint16 port;

    // One number gives both ports: 5420 means WebSocket on 5420 and HTTP on 6420. Tests must
    // therefore use different numbers, and none may be 1000 apart from another in use.
    explicit Peer(quint16 p)
        : sim([p] {
              devicesim::SimConfig c;
              c.address = QHostAddress(kRemoteControlPeerHost);
              c.httpPort = quint16(p + 1000);
              c.webSocketPort = p;
              return c;
          }()),
          port(p)
    {
        // The scenarios choose the moment of each reconnect themselves. An automatic one would
        // make the refused attempts and the length of a loss unpredictable.
        ws.setAutoReconnectEnabled(false);
        provider.setWebSocketService(&ws);
        provider.setWebRtcPlugin(&plugin);
        // Renders like the page: the first painted frame is marked.
        QObject::connect(&provider, &RemoteControlProvider::changed, &provider, [this] {
            // changed can fire many times for the same stream, so a stream that is already
            // attached is passed over. A rebuilt session brings a new stream and gets its own
            // listener.
            auto stream = provider.remoteStream();
            if (!stream || stream.get() == attached)
                return;
            attached = stream.get();
            auto tracks = stream->videoTracks();
            if (tracks.isEmpty() || !tracks.constFirst()->frameSource())
                return;
            RtcVideoFrameSource *source = tracks.constFirst()->frameSource();
            // Runs for every frame, so markFirstFrameRendered is called again and again. That is
            // fine because only the first call in a session has an effect: the scenarios count
            // exactly three acknowledgements for each.
            source->setListener({[this, source] {
                if (source->latestFrame().isNull())
                    return;
                ++frames;
                source->reportFramePainted();
                provider.markFirstFrameRendered();
                if (freezeAfterFirstH265Frame && provider.webRtcService()
                    && provider.webRtcService()->activeVideoCodec == QLatin1String("H265")) {
                    // Cleared before freezing, so the pictures are stopped once only and the
                    // rebuilt session can play on.
                    freezeAfterFirstH265Frame = false;
                    mirror.freezeFrames();
                }
            }, {}});
        });
    }
    ~Peer()
    {
        // The provider goes first, while the sender and the WebSocket still exist, so that it does
        // not take their end for a loss and try to recover from it.
        provider.dispose();
        mirror.killSender();
        ws.disconnect();
    }
    QCoro::Task<bool> connectWebSocket()
    {
        // The target host is set whether or not the connection succeeded. The result is returned
        // to the caller, since some steps expect a refusal.
        const bool ok = co_await ws.connect(QStringLiteral("ws://%1:%2").arg(kRemoteControlPeerHost).arg(port));
        ws.setSessionTargetHost(kRemoteControlPeerHost, QStringLiteral("dev"));
        co_return ok;
    }
    // Tries again until the player accepts, as the app's own reconnect would.
    QCoro::Task<bool> reconnectWebSocket(int timeoutMs)
    {
        // The time is checked only after a failed attempt, so there is at least one try, and the
        // last one may end somewhat past the limit. Tries are 300 ms apart.
        QElapsedTimer t;
        t.start();
        while (!co_await connectWebSocket()) {
            if (t.elapsed() > vhtest::waitBudget(timeoutMs))
                co_return false;
            co_await QCoro::sleepFor(300ms);
        }
        co_return true;
    }
    int operates(const QString &operate) const { return int(mirror.operates().count(operate)); }
    QList<Json> channel(const char *type) const
    {
        QList<Json> out;
        for (const QString &text : mirror.channelMessages()) {
            // Parsing with exceptions off turns malformed text into a discarded value, which is
            // not an object and so is skipped instead of ending the test.
            const Json j = Json::parse(text.toStdString(), nullptr, false);
            if (j.is_object() && j.value("type", std::string()) == type)
                out << j;
        }
        return out;
    }
    Json lastStart() const
    {
        // Searches from the newest message back, so after a rebuild this is the rebuild's request.
        // Without any start it returns an empty object, and lastStartReason then gives an empty
        // string.
        const auto all = mirror.received();
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (it->value("operate", std::string()) == "start_webrtc")
                return *it;
        return Json::object();
    }
    QString lastStartReason() const { return QString::fromStdString(lastStart().value("restart_reason", std::string())); }
};

QCoro::Task<> session(Peer &p)
{
    QString error;
    VH_CO_VERIFY2(p.sim.start(&error), qPrintable(error));
    VH_CO_VERIFY(co_await p.connectWebSocket());
    const Json config{{"width", 640}, {"height", 360}, {"capture_fps", 30}};
    const bool started = co_await p.provider.startRemoteControl(config);
    VH_CO_VERIFY(started);
    VH_CO_VERIFY(co_await waitUntil([&] { return p.provider.state() == RemoteControlState::streaming; }, 20000));

    // The first frame is acknowledged three times for this session.
    VH_CO_VERIFY(co_await waitUntil([&] { return p.operates(QStringLiteral("first_frame_rendered")) == 3; }, 5000));
    // The count alone could hide an acknowledgement sent for another session, so each one must
    // carry the current session id.
    for (const Json &m : p.mirror.received())
        if (m.value("operate", std::string()) == "first_frame_rendered")
            VH_CO_COMPARE(QString::fromStdString(m.value("session_id", std::string())), p.mirror.currentSessionId());

    // Touch-ready from the player, then a drag through the controller on the control channel.
    VH_CO_VERIFY(co_await waitUntil([&] { return p.provider.touchReady(); }, 10000));
    VH_CO_COMPARE(p.provider.deviceTouchWidth(), 640.0);
    // The controller turns pointer calls into touch events, and the callback hands them to the
    // provider as the page would. It is used again after the rebuild below.
    TouchStreamController controller([&p](const TouchStreamEvent &e) { p.provider.sendTouchEvent(e); });
    controller.handlePointerDown({100, 100});
    // Ten moves 20 ms apart, from x = 110 to x = 200, so the last one is already where the pointer
    // goes up.
    for (int i = 1; i <= 10; ++i) {
        co_await QCoro::sleepFor(20ms);
        controller.handlePointerMove({100.0 + i * 10, 100});
    }
    controller.handlePointerUp({200, 100});
    VH_CO_VERIFY(co_await waitUntil([&] { return !p.channel("touch_stream").isEmpty()
                                                 && p.channel("touch_stream").constLast()["action"] == "up"; }, 5000));
    // Numbers must run 1, 2, 3 and so on with no gap or repeat. How many moves arrive is left
    // open; only their order is checked.
    int seq = 0;
    for (const Json &e : p.channel("touch_stream"))
        VH_CO_COMPARE(e["seq"].get<int>(), ++seq);

    p.provider.sendBackKey();
    VH_CO_VERIFY(co_await waitUntil([&] { return p.channel("back_key").size() == 1; }, 5000));

    // The player reports a focused field; then typed text reaches it.
    p.mirror.sendOnChannel(QStringLiteral(R"({"type":"input_focus","field_id":"search"})"));
    VH_CO_VERIFY(co_await waitUntil([&] { return p.provider.isDeviceInputFocused(); }, 5000));
    p.provider.sendInputText(QStringLiteral("jazz"));
    VH_CO_VERIFY(co_await waitUntil([&] { return p.channel("input_text").size() == 1; }, 5000));
    VH_CO_COMPARE(QString::fromStdString(p.channel("input_text").constFirst()["text"].get<std::string>()), QStringLiteral("jazz"));

    bool ok = false;
    // A 5 s WebSocket loss (the player refuses connections meanwhile): the video goes on, nothing
    // stops, and the acknowledgement comes again after the reconnect.
    p.sim.refuseWebSocketFor(5000);
    // Wait until the old connection is really gone, or the attempt below would not test a fresh,
    // refused one.
    ok = co_await waitUntil([&] { return p.ws.status() != WebSocketConnectionStatus::connected; });
    VH_CO_VERIFY(ok);
    ok = co_await p.connectWebSocket();
    VH_CO_VERIFY(!ok);
    const int framesAtLoss = p.frames;
    // More than 30 further frames at 30 frames a second is about a second of video, too much to be
    // just frames already on their way at the loss.
    ok = co_await waitUntil([&] { return p.frames > framesAtLoss + 30; }, 10000);
    VH_CO_VERIFY(ok);
    ok = co_await p.reconnectWebSocket(15000);
    VH_CO_VERIFY(ok);
    // Three from the start and three more after the reconnect. The session was not rebuilt, which
    // the single start_webrtc below confirms.
    ok = co_await waitUntil([&] { return p.operates(QStringLiteral("first_frame_rendered")) == 6; }, 5000);
    VH_CO_VERIFY(ok);
    VH_CO_COMPARE(p.provider.state(), RemoteControlState::streaming);
    VH_CO_COMPARE(p.operates(QStringLiteral("start_webrtc")), 1);

    // An 11 s loss: after the grace WebRTC stops, the session stays, and it is rebuilt with
    // "auto_resume" once the player accepts again. The one refused attempt is the last loss report.
    p.sim.refuseWebSocketFor(11000);
    ok = co_await waitUntil([&] { return p.ws.status() != WebSocketConnectionStatus::connected; });
    VH_CO_VERIFY(ok);
    ok = co_await p.connectWebSocket();
    VH_CO_VERIFY(!ok);
    ok = co_await waitUntil([&] { return p.provider.state() == RemoteControlState::disconnected; }, 15000);
    VH_CO_VERIFY(ok);
    // Disconnected describes the WebRTC side only. The session still counts as active and the
    // rebuild is pending, so the state alone does not tell that the user ended it.
    VH_CO_VERIFY(p.provider.sessionActive());
    VH_CO_VERIFY(p.provider.resumePending());
    ok = co_await p.reconnectWebSocket(15000);
    VH_CO_VERIFY(ok);
    ok = co_await waitUntil([&] { return p.operates(QStringLiteral("start_webrtc")) == 2; }, 5000);
    VH_CO_VERIFY(ok);
    VH_CO_COMPARE(p.lastStartReason(), QStringLiteral("auto_resume"));
    ok = co_await waitUntil([&] { return p.provider.state() == RemoteControlState::streaming; }, 20000);
    VH_CO_VERIFY(ok);
    // The rebuilt session acknowledges its own first frame, and touch works on it again.
    const QString rebuilt = p.mirror.currentSessionId();
    // Counts by session id, because the running total already holds six acknowledgements of the
    // first session. Each comparison adds 0 or 1.
    auto acksOf = [&p](const QString &session) {
        int n = 0;
        for (const Json &m : p.mirror.received())
            n += m.value("operate", std::string()) == "first_frame_rendered"
                && QString::fromStdString(m.value("session_id", std::string())) == session;
        return n;
    };
    ok = co_await waitUntil([&] { return acksOf(rebuilt) == 3; }, 5000);
    VH_CO_VERIFY(ok);
    ok = co_await waitUntil([&] { return p.provider.touchReady(); }, 10000);
    VH_CO_VERIFY(ok);
    // The first drag is still in the list, so the new down, move and up are counted from here.
    const qsizetype touchBefore = p.channel("touch_stream").size();
    controller.handlePointerDown({300, 300});
    co_await QCoro::sleepFor(40ms);
    controller.handlePointerMove({340, 300});
    controller.handlePointerUp({340, 300});
    ok = co_await waitUntil([&] { return p.channel("touch_stream").size() >= touchBefore + 3; }, 5000);
    VH_CO_VERIFY(ok);
    VH_CO_COMPARE(p.channel("touch_stream").constLast()["action"].get<std::string>(), std::string("up"));
    co_await p.provider._stopRemoteControlAndWait(false);
}

// The player answers touch_init late: touch-ready waits for it, and a drag meanwhile re-sends
// touch_init at its down and still goes as a numbered touch stream on the control channel.
QCoro::Task<> lateTouchReadySession(Peer &p)
{
    QString error;
    VH_CO_VERIFY2(p.sim.start(&error), qPrintable(error));
    devicesim::SimScreenMirror::Script script;
    // Long enough for a whole drag to finish before the player reports touch-ready.
    script.touchReadyDelayMs = 6000;
    p.mirror.setScript(script);
    bool ok = co_await p.connectWebSocket();
    VH_CO_VERIFY(ok);
    const Json config{{"width", 640}, {"height", 360}, {"capture_fps", 30}};
    const bool started = co_await p.provider.startRemoteControl(config);
    VH_CO_VERIFY(started);
    ok = co_await waitUntil([&] { return !p.channel("touch_init").isEmpty(); }, 20000);
    VH_CO_VERIFY(ok);
    VH_CO_VERIFY(!p.provider.touchReady());
    // The touch size stays 0 until the player's reply brings it; after the reply it is 640 by 360.
    VH_CO_COMPARE(p.provider.deviceTouchWidth(), 0.0);
    co_await QCoro::sleepFor(400ms); // past the touch_init retry spacing
    const qsizetype initsBefore = p.channel("touch_init").size();
    TouchStreamController controller([&p](const TouchStreamEvent &e) { p.provider.sendTouchEvent(e); });
    controller.handlePointerDown({50, 60});
    // The transport is settled as soon as the pointer goes down, even though touch-ready is still
    // missing.
    VH_CO_COMPARE(p.provider.touchTransport(), RemoteControlProvider::TouchTransport::modern);
    co_await QCoro::sleepFor(40ms);
    controller.handlePointerMove({90, 60});
    controller.handlePointerUp({90, 60});
    ok = co_await waitUntil([&] { return p.channel("touch_stream").size() == 3; }, 5000);
    VH_CO_VERIFY(ok);
    VH_CO_VERIFY(p.channel("touch_init").size() > initsBefore);
    VH_CO_COMPARE(p.channel("touch_stream").constFirst()["seq"].get<int>(), 1);
    // No part of the drag took the control_event route as well, which would have made the player
    // see it twice.
    VH_CO_COMPARE(p.operates(QStringLiteral("control_event")), 0);
    // The reply is late, not lost.
    ok = co_await waitUntil([&] { return p.provider.touchReady(); }, 15000);
    VH_CO_VERIFY(ok);
    VH_CO_COMPARE(p.provider.deviceTouchWidth(), 640.0);
    VH_CO_COMPARE(p.provider.deviceTouchHeight(), 360.0);
    co_await p.provider._stopRemoteControlAndWait(false);
}

// An H.265 sender whose frames stop: the session is rebuilt once as H.264, with
// force_video_codec in its config, and then streams. Without any picture the first-frame
// time-out decides; when a first picture came before the frames stopped, the decoder watchdog
// does, from what the app itself received and decoded.
QCoro::Task<> h265FramesStop(Peer &p, bool firstPicture)
{
    QString error;
    VH_CO_VERIFY2(p.sim.start(&error), qPrintable(error));
    devicesim::SimScreenMirror::Script script;
    script.codec = QStringLiteral("H265");
    // The two ways to lose the picture: stop after the first painted frame, or send none for H.265
    // from the start. In both, H.264 must still deliver, or the rebuilt session could not reach
    // streaming.
    if (firstPicture)
        p.freezeAfterFirstH265Frame = true;
    else
        script.frameless = QStringLiteral("H265");
    p.mirror.setScript(script);
    bool ok = co_await p.connectWebSocket();
    VH_CO_VERIFY(ok);
    const Json config{{"width", 640}, {"height", 360}, {"capture_fps", 30}};
    ok = co_await p.provider.startRemoteControl(config);
    VH_CO_VERIFY(ok);
    // Makes sure that the session really began as H.265; otherwise the second start would prove
    // nothing about the fallback.
    VH_CO_COMPARE(p.provider.webRtcService()->activeVideoCodec, QStringLiteral("H265"));
    ok = co_await waitUntil([&] { return p.operates(QStringLiteral("start_webrtc")) == 2; }, 40000);
    VH_CO_VERIFY2(ok, qPrintable(p.provider.streamingHealthDescription()));
    // Checked as soon as the second start is seen, since pictures of the H.264 session raise the
    // same counter.
    VH_CO_COMPARE(p.frames > 0, firstPicture);
    VH_CO_COMPARE(p.lastStartReason(), firstPicture ? QStringLiteral("codec_fallback_runtime_decode_stall")
                                                    : QStringLiteral("codec_fallback_first_frame_timeout"));
    // The forced codec must stand both at the top level of the request and inside its config.
    const Json rebuilt = p.lastStart();
    VH_CO_COMPARE(QString::fromStdString(rebuilt.value("force_video_codec", std::string())), QStringLiteral("H264"));
    VH_CO_VERIFY(rebuilt.contains("config"));
    VH_CO_COMPARE(QString::fromStdString(rebuilt["config"].value("force_video_codec", std::string())), QStringLiteral("H264"));
    ok = co_await waitUntil([&] { return p.provider.state() == RemoteControlState::streaming; }, 30000);
    VH_CO_VERIFY2(ok, qPrintable(p.provider.streamingHealthDescription()));
    VH_CO_COMPARE(p.provider.webRtcService()->activeVideoCodec, QStringLiteral("H264"));
    VH_CO_VERIFY(p.provider.h264FallbackApplied());
    // Still two after streaming again: the fallback happened once and did not set off another
    // restart.
    VH_CO_COMPARE(p.operates(QStringLiteral("start_webrtc")), 2);
    co_await p.provider._stopRemoteControlAndWait(false);
}

} // namespace

class RemoteControlPeerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A skip here skips every test of the class, not just this function.
    void initTestCase()
    {
        if (!isolatedNetwork())
            QSKIP("needs a network namespace of its own with only loopback (its CTest entry makes one as root)");
    }
    void sessionAgainstAiortc()
    {
        // The scenario holds only a reference, so the Peer lives in the test function around the
        // run and is torn down after it.
        Peer p(5420);
        vhtest::runCoro([&p] { return session(p); }, vhtest::waitBudget(150000));
    }
    void lateTouchReady()
    {
        Peer p(5422);
        vhtest::runCoro([&p] { return lateTouchReadySession(p); }, vhtest::waitBudget(90000));
    }
    void h265FramesStopFallBackToH264_data()
    {
        QTest::addColumn<bool>("firstPicture");
        QTest::addColumn<int>("port");
        // Each row has its own port, also different from those of the other tests, so no run
        // depends on the previous one having released its sockets.
        QTest::newRow("no picture") << false << 5421;
        QTest::newRow("a first picture, then none") << true << 5423;
    }
    void h265FramesStopFallBackToH264()
    {
        QFETCH(bool, firstPicture);
        QFETCH(int, port);
        // Without a decoder the session could not play H.265 at all, so there would be no fallback
        // to observe.
        if (!GstWebRtcPlugin::canDecodeH265())
            QSKIP("no H.265 decoder installed");
        Peer p(static_cast<quint16>(port));
        vhtest::runCoro([&p, firstPicture] { return h265FramesStop(p, firstPicture); }, vhtest::waitBudget(120000));
    }
};

VH_TEST_CLASS(RemoteControlPeerTest)

#include "remote_control_peer_test.moc"
