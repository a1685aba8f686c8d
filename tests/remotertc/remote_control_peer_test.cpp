#include "data/services/websocket_service.h"
#include "plugins/webrtc/gst_webrtc_plugin.h"
#include "remote_test_support.h"
#include "remotertc/providers/remote_control_provider.h"
#include "remotertc/services/remote_webrtc_service.h"
#include "remotertc/services/touch_stream_controller.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_screen_mirror.h"

#include <QtNetwork/QNetworkInterface>
#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("127.0.144.6");

using remotetest::waitUntil;

using remotetest::isolatedNetwork;

// The provider on the real stack against the simulator's sender, as the page will drive it.
struct Peer {
    devicesim::DeviceSimulator sim;
    devicesim::SimScreenMirror mirror{&sim};
    WebSocketService ws;
    GstWebRtcPlugin plugin;
    RemoteControlProvider provider;
    int frames = 0;
    RtcMediaStream *attached = nullptr;
    quint16 port;

    explicit Peer(quint16 p)
        : sim([p] {
              devicesim::SimConfig c;
              c.address = QHostAddress(kHost);
              c.httpPort = quint16(p + 1000);
              c.webSocketPort = p;
              return c;
          }()),
          port(p)
    {
        ws.setAutoReconnectEnabled(false);
        provider.setWebSocketService(&ws);
        provider.setWebRtcPlugin(&plugin);
        // Renders like the page: the first painted frame is marked.
        QObject::connect(&provider, &RemoteControlProvider::changed, &provider, [this] {
            auto stream = provider.remoteStream();
            if (!stream || stream.get() == attached)
                return;
            attached = stream.get();
            auto tracks = stream->videoTracks();
            if (tracks.isEmpty() || !tracks.constFirst()->frameSource())
                return;
            RtcVideoFrameSource *source = tracks.constFirst()->frameSource();
            source->setListener({[this, source] {
                if (source->latestFrame().isNull())
                    return;
                ++frames;
                source->reportFramePainted();
                provider.markFirstFrameRendered();
            }, {}});
        });
    }
    ~Peer()
    {
        provider.dispose();
        mirror.killSender();
        ws.disconnect();
    }
    QCoro::Task<bool> connectWebSocket()
    {
        const bool ok = co_await ws.connect(QStringLiteral("ws://%1:%2").arg(kHost).arg(port));
        ws.setSessionTargetHost(kHost, QStringLiteral("dev"));
        co_return ok;
    }
    int operates(const QString &operate) const { return int(mirror.operates().count(operate)); }
    QList<Json> channel(const char *type) const
    {
        QList<Json> out;
        for (const QString &text : mirror.channelMessages()) {
            const Json j = Json::parse(text.toStdString(), nullptr, false);
            if (j.is_object() && j.value("type", std::string()) == type)
                out << j;
        }
        return out;
    }
    QString lastStartReason() const
    {
        const auto all = mirror.received();
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            if (it->value("operate", std::string()) == "start_webrtc")
                return QString::fromStdString(it->value("restart_reason", std::string()));
        return QString();
    }
};

QCoro::Task<> session(Peer &p)
{
    QString error;
    VH_CO_VERIFY2(p.sim.start(&error), qPrintable(error));
    VH_CO_VERIFY(co_await p.connectWebSocket());
    const Json config{{"width", 1280}, {"height", 720}, {"capture_fps", 30}};
    const bool started = co_await p.provider.startRemoteControl(config);
    VH_CO_VERIFY(started);
    VH_CO_VERIFY(co_await waitUntil([&] { return p.provider.state() == RemoteControlState::streaming; }, 20000));

    // The first frame is acknowledged three times for this session.
    VH_CO_VERIFY(co_await waitUntil([&] { return p.operates(QStringLiteral("first_frame_rendered")) == 3; }, 5000));
    for (const Json &m : p.mirror.received())
        if (m.value("operate", std::string()) == "first_frame_rendered")
            VH_CO_COMPARE(QString::fromStdString(m.value("session_id", std::string())), p.mirror.currentSessionId());

    // Touch-ready from the player, then a drag through the controller on the control channel.
    VH_CO_VERIFY(co_await waitUntil([&] { return p.provider.touchReady(); }, 10000));
    VH_CO_COMPARE(p.provider.deviceTouchWidth(), 1280.0);
    TouchStreamController controller([&p](const TouchStreamEvent &e) { p.provider.sendTouchEvent(e); });
    controller.handlePointerDown({100, 100});
    for (int i = 1; i <= 10; ++i) {
        co_await QCoro::sleepFor(20ms);
        controller.handlePointerMove({100.0 + i * 10, 100});
    }
    controller.handlePointerUp({200, 100});
    VH_CO_VERIFY(co_await waitUntil([&] { return !p.channel("touch_stream").isEmpty()
                                                 && p.channel("touch_stream").constLast()["action"] == "up"; }, 5000));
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

    // A 5 s WebSocket loss: the video goes on and the acknowledgement comes again.
    p.sim.closeWebSocketSessions();
    VH_CO_VERIFY(co_await waitUntil([&] { return p.ws.status() != WebSocketConnectionStatus::connected; }));
    const int framesAtLoss = p.frames;
    co_await QCoro::sleepFor(5s);
    VH_CO_VERIFY(p.frames > framesAtLoss);
    VH_CO_VERIFY(co_await p.connectWebSocket());
    VH_CO_VERIFY(co_await waitUntil([&] { return p.operates(QStringLiteral("first_frame_rendered")) == 6; }, 5000));
    VH_CO_COMPARE(p.provider.state(), RemoteControlState::streaming);
    VH_CO_COMPARE(p.operates(QStringLiteral("start_webrtc")), 1);

    // An 11 s loss: WebRTC stops, the session stays, and it is rebuilt when the WebSocket is back.
    p.sim.closeWebSocketSessions();
    VH_CO_VERIFY(co_await waitUntil([&] { return p.ws.status() != WebSocketConnectionStatus::connected; }));
    VH_CO_VERIFY(co_await waitUntil([&] { return p.provider.state() == RemoteControlState::disconnected; }, 15000));
    VH_CO_VERIFY(p.provider.sessionActive());
    co_await QCoro::sleepFor(500ms);
    VH_CO_VERIFY(co_await p.connectWebSocket());
    VH_CO_VERIFY(co_await waitUntil([&] { return p.operates(QStringLiteral("start_webrtc")) == 2; }, 5000));
    VH_CO_COMPARE(p.lastStartReason(), QStringLiteral("auto_resume"));
    VH_CO_VERIFY(co_await waitUntil([&] { return p.provider.state() == RemoteControlState::streaming; }, 20000));
    co_await p.provider._stopRemoteControlAndWait(false);
}

// The H.265 sender whose frames stop: the decoder watchdog rebuilds the session as H.264.
QCoro::Task<> h265Stall(Peer &p)
{
    QString error;
    VH_CO_VERIFY2(p.sim.start(&error), qPrintable(error));
    devicesim::SimScreenMirror::Script script;
    script.codec = QStringLiteral("H265");
    p.mirror.setScript(script);
    VH_CO_VERIFY(co_await p.connectWebSocket());
    const Json config{{"width", 1280}, {"height", 720}, {"capture_fps", 30}};
    const bool started = co_await p.provider.startRemoteControl(config);
    VH_CO_VERIFY(started);
    VH_CO_VERIFY(co_await waitUntil([&] { return p.provider.state() == RemoteControlState::streaming; }, 20000));
    VH_CO_COMPARE(p.provider.webRtcService()->activeVideoCodec, QStringLiteral("H265"));
    // Statistics first, so that the stall is seen in them.
    VH_CO_VERIFY(co_await waitUntil([&] { return p.provider.webRtcService()->hasReliableRuntimeVideoFrameStats(); }, 12000));
    p.mirror.freezeFrames();
    VH_CO_VERIFY(co_await waitUntil([&] { return p.operates(QStringLiteral("start_webrtc")) == 2; }, 30000));
    VH_CO_COMPARE(p.lastStartReason(), QStringLiteral("codec_fallback_runtime_decode_stall"));
    bool forced = false;
    for (const Json &m : p.mirror.received())
        if (m.value("operate", std::string()) == "start_webrtc" && m.value("force_video_codec", std::string()) == "H264")
            forced = m.contains("config") && m["config"].value("force_video_codec", std::string()) == "H264";
    VH_CO_VERIFY(forced);
    co_await p.provider._stopRemoteControlAndWait(false);
}

} // namespace

class RemoteControlPeerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!isolatedNetwork())
            QSKIP("needs a network namespace of its own with only loopback (its CTest entry makes one as root)");
    }
    void sessionAgainstAiortc()
    {
        Peer p(5420);
        vhtest::runCoro([&p] { return session(p); }, vhtest::waitBudget(120000));
    }
    void h265StallFallsBackToH264()
    {
        if (!GstWebRtcPlugin::canDecodeH265())
            QSKIP("no H.265 decoder installed");
        Peer p(5421);
        vhtest::runCoro([&p] { return h265Stall(p); }, vhtest::waitBudget(90000));
    }
};

VH_TEST_CLASS(RemoteControlPeerTest)

#include "remote_control_peer_test.moc"
