#include "data/services/websocket_service.h"
#include "remote_test_support.h"
#include "plugins/webrtc/gst_webrtc_plugin.h"
#include "remotertc/services/remote_webrtc_service.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_screen_mirror.h"

#include <QtCore/QThread>
#include <QtNetwork/QNetworkInterface>
#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

const QString kRemoteWebrtcPeerHost = QStringLiteral("127.0.143.20");

using remotetest::waitUntil;

using remotetest::isolatedNetwork;

// What a view of the remote screen does with the frames: takes each, reports it painted.
struct FrameProbe {
    int frames = 0;
    QSize size;
    void attach(const std::shared_ptr<RtcMediaStream> &stream)
    {
        auto tracks = stream->videoTracks();
        if (tracks.isEmpty() || !tracks.constFirst()->frameSource())
            return;
        RtcVideoFrameSource *source = tracks.constFirst()->frameSource();
        source->setListener({[this, source] {
            const QImage frame = source->latestFrame();
            if (frame.isNull())
                return;
            ++frames;
            size = frame.size();
            source->reportFramePainted();
        }, {}});
    }
};

struct Peer {
    devicesim::DeviceSimulator sim;
    devicesim::SimScreenMirror mirror{&sim};
    WebSocketService ws;
    GstWebRtcPlugin plugin;
    RemoteWebRTCService service{&ws, &plugin};
    FrameProbe probe;
    QList<Json> touch;
    QList<RemoteScreenQualitySnapshot> quality;

    explicit Peer(quint16 port)
        : sim([port] {
              devicesim::SimConfig c;
              c.address = QHostAddress(kRemoteWebrtcPeerHost);
              c.httpPort = quint16(port + 1000);
              c.webSocketPort = port;
              return c;
          }())
    {
        QObject::connect(&service, &RemoteWebRTCService::remoteStreamAdded, &service,
            [this](std::shared_ptr<RtcMediaStream> stream) { probe.attach(stream); });
        QObject::connect(&service, &RemoteWebRTCService::touchMessage, &service, [this](const Json &m) { touch << m; });
        QObject::connect(&service, &RemoteWebRTCService::qualityChanged, &service,
            [this](const RemoteScreenQualitySnapshot &s) { quality << s; });
    }
    bool sawTouch(const char *type) const
    {
        for (const Json &m : touch)
            if (m.value("type", std::string()) == type)
                return true;
        return false;
    }
};

Json captureConfig(int width, int height)
{
    Json config;
    config["width"] = width;
    config["height"] = height;
    config["capture_fps"] = 30;
    return config;
}

QCoro::Task<> liveSession(Peer &p, quint16 port)
{
    QString error;
    VH_CO_VERIFY2(p.sim.start(&error), qPrintable(error));
    VH_CO_VERIFY(co_await p.ws.connect(QStringLiteral("ws://%1:%2").arg(kRemoteWebrtcPeerHost).arg(port)));

    const Json config = captureConfig(640, 360);
    co_await p.service.startRemoteControl(config, QString());
    VH_CO_VERIFY(co_await waitUntil([&] { return p.probe.frames >= 30; }, 15000));
    VH_CO_COMPARE(p.probe.size, QSize(640, 360));
    // When the player's channel has not arrived 2 s after the answer (a busy machine), the app opens
    // one of its own; the player's replaces it on arrival, and the session goes on over that one.
    const bool onPlayersChannel = co_await waitUntil([&] { return p.service.isConnected() && p.service.dataChannelIsRemote(); }, 10000);
    VH_CO_VERIFY2(onPlayersChannel, qPrintable(p.service.healthSummary()));
    VH_CO_VERIFY(p.sawTouch("touch_transport_ready"));

    // touch_init on the player's channel is answered with touch_ready and its size.
    VH_CO_VERIFY(p.service.sendTouchInit(640, 360));
    VH_CO_VERIFY(co_await waitUntil([&] { return p.sawTouch("touch_ready"); }, 5000));
    VH_CO_VERIFY(co_await waitUntil([&] { return !p.mirror.channelMessages().isEmpty(); }, 5000));

    // Two statistics ticks: live, healthy and fluent.
    VH_CO_VERIFY(co_await waitUntil([&] { return p.quality.size() >= 2 && p.quality.constLast().level != RemoteScreenQualityLevel::unknown; }, 12000));
    const RemoteScreenQualitySnapshot last = p.quality.constLast();
    // The rate itself belongs to the benchmark: a loaded machine runs the sender slower.
    VH_CO_VERIFY2(last.fps && *last.fps > 0, qPrintable(QStringLiteral("fps=%1 %2").arg(last.fps.value_or(-1)).arg(p.service.healthSummary())));
    VH_CO_VERIFY2(p.service.isSessionHealthy(), qPrintable(p.service.healthSummary()));
    VH_CO_VERIFY(p.service.hasReliableRuntimeVideoFrameStats());
    VH_CO_VERIFY(p.service.acknowledgeFirstFrameRendered());
    VH_CO_VERIFY(co_await waitUntil([&] { return p.mirror.operates().contains(QStringLiteral("first_frame_rendered")); }, 3000));

    // A second start after cleanup brings a new connection and fresh frames.
    co_await p.service.stopRemoteControlAndWait();
    p.probe.frames = 0;
    co_await p.service.startRemoteControl(config, QStringLiteral("restart"));
    VH_CO_VERIFY(co_await waitUntil([&] { return p.probe.frames >= 10; }, 15000));
    VH_CO_VERIFY(p.service.currentSessionId->endsWith(QStringLiteral("-2")));
    co_await p.service.stopRemoteControlAndWait();
    p.mirror.killSender();
    p.ws.disconnect();
}

QCoro::Task<> h265Session(Peer &p, quint16 port)
{
    QString error;
    VH_CO_VERIFY2(p.sim.start(&error), qPrintable(error));
    VH_CO_VERIFY(co_await p.ws.connect(QStringLiteral("ws://%1:%2").arg(kRemoteWebrtcPeerHost).arg(port)));
    Json config = captureConfig(640, 360);
    config["force_video_codec"] = "H265";
    co_await p.service.startRemoteControl(config, QString());
    VH_CO_COMPARE(p.service.activeVideoCodec, QStringLiteral("H265"));
    VH_CO_VERIFY(co_await waitUntil([&] { return p.probe.frames >= 10; }, 20000));
    VH_CO_COMPARE(p.probe.size, QSize(640, 360));
    VH_CO_VERIFY(co_await waitUntil([&] { return p.service.isConnected(); }, 10000));
    VH_CO_VERIFY(p.service.sendTouchInit(640, 360));
    VH_CO_VERIFY(co_await waitUntil([&] { return p.sawTouch("touch_ready"); }, 5000));
    co_await p.service.stopRemoteControlAndWait();
    p.mirror.killSender();
    p.ws.disconnect();
}

// The player writes on its channel the moment it opens, while this side's event loop is busy:
// every message is kept until the channel is taken, and delivered in order.
QCoro::Task<> greetingOnOpen(Peer &p, quint16 port)
{
    devicesim::SimScreenMirror::Script script;
    for (int n = 1; n <= 5; ++n)
        script.channelGreeting << QStringLiteral(R"({"type":"touch_probe","n":%1})").arg(n);
    p.mirror.setScript(script);
    bool busy = false;
    QObject::connect(&p.service, &RemoteWebRTCService::iceStateChanged, &p.service, [&busy](RtcIceConnectionState state) {
        if (busy || (state != RtcIceConnectionState::Connected && state != RtcIceConnectionState::Completed))
            return;
        // The channel opens and the player writes meanwhile; none of it is taken here yet.
        busy = true;
        QThread::msleep(vhtest::waitBudget(400));
    });
    QString error;
    VH_CO_VERIFY2(p.sim.start(&error), qPrintable(error));
    VH_CO_VERIFY(co_await p.ws.connect(QStringLiteral("ws://%1:%2").arg(kRemoteWebrtcPeerHost).arg(port)));
    co_await p.service.startRemoteControl(captureConfig(640, 360), QString());
    VH_CO_VERIFY(co_await waitUntil([&] { return p.sawTouch("touch_transport_ready"); }, 20000));
    VH_CO_VERIFY(busy);
    auto probes = [&p] {
        QList<int> out;
        for (const Json &m : p.touch)
            if (m.value("type", std::string()) == "touch_probe")
                out << m.value("n", 0);
        return out;
    };
    const bool all = co_await waitUntil([&] { return probes().size() >= 5; }, 5000);
    VH_CO_VERIFY2(all, qPrintable(QStringLiteral("%1 of 5 arrived").arg(probes().size())));
    VH_CO_COMPARE(probes(), (QList<int>{1, 2, 3, 4, 5}));
    co_await p.service.stopRemoteControlAndWait();
    p.mirror.killSender();
    p.ws.disconnect();
}

} // namespace

// A real WebRTC session: the app's webrtcbin against the simulator's aiortc sender.
class RemoteWebRtcPeerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!isolatedNetwork())
            QSKIP("needs a network namespace of its own with only loopback (its CTest entry makes one as root)");
    }

    void h264FromAiortcThroughSimulator()
    {
        Peer p(5150);
        vhtest::runCoro([&p] { return liveSession(p, 5150); }, vhtest::waitBudget(60000));
    }

    void messagesBeforeTheChannelIsTaken_data()
    {
        QTest::addColumn<bool>("appChannelFirst");
        QTest::addColumn<int>("port");
        QTest::newRow("the player's channel first") << false << 5152;
        // What a busy machine brings about: the player's channel comes after the app has opened its
        // own, and replaces it.
        QTest::newRow("the app's own channel first") << true << 5153;
    }
    void messagesBeforeTheChannelIsTaken()
    {
        QFETCH(bool, appChannelFirst);
        QFETCH(int, port);
        Peer p(static_cast<quint16>(port));
        if (appChannelFirst) {
            RemoteWebRTCService::Timings timings;
            timings.dataChannelFallbackMs = 0;
            p.service.setTimings(timings);
        }
        vhtest::runCoro([&p, port] { return greetingOnOpen(p, static_cast<quint16>(port)); }, vhtest::waitBudget(60000));
    }

    // The device's webrtcbin sender negotiates H.265 when the app can decode it.
    void h265FromWebrtcbinSender()
    {
        if (!GstWebRtcPlugin::canDecodeH265())
            QSKIP("no H.265 decoder installed");
        Peer p(5151);
        vhtest::runCoro([&p] { return h265Session(p, 5151); }, vhtest::waitBudget(60000));
    }
};

VH_TEST_CLASS(RemoteWebRtcPeerTest)

#include "remote_webrtc_peer_test.moc"
