/*
 * Runs a RemoteControlProvider against a device simulator over a loopback WebSocket, with a fake
 * WebRTC plugin and a clock the test moves by hand. What the app sends arrives in onDevice, which
 * records it and answers according to the switches a test sets beforehand. A session needs
 * connectWebSocket first, then start, then connectMedia on the newest fake connection, and last a
 * first frame. Provider timers run on the manual clock, while socket traffic and coroutine sleeps
 * still take real time, so tests both advance the clock and wait.
 */
#pragma once

#include "fake_webrtc.h"
#include "remote_test_support.h"

#include "data/services/websocket_service.h"
#include "remotertc/providers/remote_control_provider.h"
#include "remotertc/services/remote_webrtc_service.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_ws_behaviour.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <QCoro/QCoroTimer>

#include <memory>
#include <vector>

namespace remotetest {

// Timers on test time: nothing fires until the test advances the clock.
class ManualTimers final : public RemoteControlTimerSource {
public:
    // Shared by the list and, weakly, by the caller's handle. Cancelling only sets the flag, so a
    // callback can drop timers without changing the list.
    struct Entry {
        qint64 due = 0;
        int interval = 0;
        bool repeating = false;
        bool cancelled = false;
        std::function<void()> fire;
    };
    class Handle final : public RemoteControlTimer {
    public:
        // Destroying the handle is the cancel. The weak pointer makes that a no-op once advance
        // has erased the entry, as for a one-shot that already fired.
        explicit Handle(std::weak_ptr<Entry> entry) : m_entry(std::move(entry)) {}
        ~Handle() override
        {
            if (auto e = m_entry.lock())
                e->cancelled = true;
        }

    private:
        std::weak_ptr<Entry> m_entry;
    };

    qint64 now() const override { return t; }
    // The caller must keep the returned handle, since dropping it cancels the timer at once. A
    // delay of 0 is due immediately but still waits for the next advance, even advance(0).
    std::unique_ptr<RemoteControlTimer> start(int ms, bool repeating, std::function<void()> fire) override
    {
        auto e = std::make_shared<Entry>();
        e->due = t + ms;
        e->interval = ms;
        e->repeating = repeating;
        e->fire = std::move(fire);
        entries.push_back(e);
        return std::make_unique<Handle>(e);
    }
    // Fires every timer due within `ms`, in time order, and leaves the clock at the end.
    void advance(qint64 ms)
    {
        const qint64 end = t + ms;
        // Each pass searches the list afresh because a callback may start or cancel timers. With a
        // repeating 40 ms timer, advance(100) fires it at 40 and 80 and leaves it due at 120; a 10
        // ms timer started by the second firing still fires at 90 in the same call.
        for (;;) {
            std::shared_ptr<Entry> next;
            // The strict comparison means that of two timers due together the one started first
            // fires first.
            for (const auto &e : entries)
                if (!e->cancelled && e->due <= end && (!next || e->due < next->due))
                    next = e;
            if (!next)
                break;
            // Callbacks see the clock at their own due time, not at the end of the span; max keeps
            // it from running backwards for an entry already overdue.
            t = std::max(t, next->due);
            // Rescheduling or retiring comes before the callback, so a handle dropped inside it
            // has the last word. The minimum step of 1 ms keeps a repeating timer of interval 0
            // from holding the loop forever.
            if (next->repeating)
                next->due += std::max(next->interval, 1);
            else
                next->cancelled = true;
            ++wakeups;
            fired.push_back(next->interval);
            auto fire = next->fire;
            fire();
        }
        t = end;
        std::erase_if(entries, [](const auto &e) { return e->cancelled; });
    }
    int active() const
    {
        return int(std::count_if(entries.begin(), entries.end(), [](const auto &e) { return !e->cancelled; }));
    }

    qint64 t = 1'700'000'000'000;
    int wakeups = 0;
    std::vector<int> fired; // the interval of each timer that fired
    std::vector<std::shared_ptr<Entry>> entries;
};

// The payload number on the m=video line has to match the rtpmap line: 96 for H.264 here, 98 for
// H.265 below.
inline const char *kH264Offer = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\n"
                                "a=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\n";
inline const char *kH265Offer = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=video 9 UDP/TLS/RTP/SAVPF 98\r\n"
                                "a=rtpmap:98 H265/90000\r\n";
inline const char *kH265Answer = "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 98\r\na=rtpmap:98 H265/90000\r\n";

// The provider against the simulator's WebSocket on loopback, the device's remote-screen side
// scripted here, a scripted WebRTC stack and timers on test time.
struct ProviderRig {
    using Json = nlohmann::ordered_json;

    // Declaration order matters: behaviour takes the address of sim, and the provider, declared
    // after the socket, plugin and timers it uses, is destroyed before them.
    QString host;
    quint16 port;
    devicesim::DeviceSimulator sim;
    devicesim::SimWebSocketBehaviour behaviour{&sim};
    WebSocketService ws;
    fakertc::Plugin plugin;
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    RemoteControlProvider provider;

    // The device's answers.
    bool answerStart = true;     // start_webrtc_success and an offer
    bool failStart = false;      // start_webrtc_fail instead
    bool answerAnswer = true;    // answer_success
    bool h265 = false;           // offer and answer in H.265 unless the app forces H.264
    QList<Json> starts;          // every start_webrtc the app sent
    QList<Json> received;        // everything the app sent on the WebSocket

    // Static because it runs in the initializer list, before sim exists. The HTTP port is derived
    // from the WebSocket port, 5460 giving 6460, so parallel rigs need ports that clash in neither
    // range.
    static devicesim::SimConfig config(const QString &host, quint16 port)
    {
        devicesim::SimConfig c;
        c.address = QHostAddress(host);
        c.webSocketPort = port;
        c.httpPort = quint16(port + 1000);
        return c;
    }

    ProviderRig(const QString &h, quint16 p) : host(h), port(p), sim(config(h, p))
    {
        QString error;
        if (!sim.start(&error))
            qWarning() << "simulator did not start:" << error;
        // A dropped socket has to stay down until the test connects again.
        ws.setAutoReconnectEnabled(false);
        provider.setWebSocketService(&ws);
        provider.setWebRtcPlugin(&plugin);
        provider.setTimerSource(timers);
        provider.setServiceSetup([this](RemoteWebRTCService *service) {
            RemoteWebRTCService::Timings t;
            t.startWaitMs = vhtest::waitBudget(3000);
            t.answerWaitMs = vhtest::waitBudget(3000);
            // Ten minutes each, to keep these out of ordinary tests, while the two waits above are
            // short enough for a test to sit through an unanswered step.
            t.connectionTimeoutMs = 600000;
            t.dataChannelFallbackMs = 600000;
            t.statsIntervalMs = 600000;
            service->setTimings(t);
            // The service reads the same clock as the timers, so times it measures agree with what
            // advance has fired.
            service->setClock([this] { return timers->t; });
        });
        QObject::connect(&sim, &devicesim::DeviceSimulator::webSocketMessage, &sim, [this](const QString &text) { onDevice(text); });
    }
    ~ProviderRig()
    {
        // Steps still waiting on the device end here, while the service they belong to is alive.
        provider.dispose();
        // Disposal may leave work queued on the event loop; it gets 200 ms of real time to run
        // before the socket goes.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ws.disconnect();
    }

    // The session's target host can differ from the address dialled. It is set even if connecting
    // failed; the result tells which.
    QCoro::Task<bool> connectWebSocket(QString target = QString())
    {
        const bool ok = co_await ws.connect(QStringLiteral("ws://%1:%2").arg(host).arg(port));
        ws.setSessionTargetHost(target.isEmpty() ? host : target, QStringLiteral("dev"));
        co_return ok;
    }

    // Fields are copied in last, so one named "type" or "operate" replaces the default.
    void reply(const char *operate, Json fields = Json::object())
    {
        Json m;
        m["type"] = "phoneControllerDeviceScreen";
        m["operate"] = operate;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            m[it.key()] = it.value();
        sim.broadcast(QString::fromStdString(m.dump()));
    }
    QString session() const
    {
        const auto *s = provider.webRtcService();
        return s && s->currentSessionId ? *s->currentSessionId : QString();
    }
    // Overwrites any session_id passed in, with an empty string when no session exists.
    Json withSession(Json fields = Json::object()) const
    {
        fields["session_id"] = session().toStdString();
        return fields;
    }

    void onDevice(const QString &text)
    {
        Json m;
        try {
            m = Json::parse(text.toStdString());
        } catch (const std::exception &) {
            return;
        }
        // Recorded before the type filter, so count also sees messages the script doesn't answer.
        // Text that isn't JSON is not recorded.
        received.append(m);
        if (m.value("type", std::string()) != "phoneControllerDeviceScreen")
            return;
        const std::string operate = m.value("operate", std::string());
        // Answers echo the id from the request rather than the current session, so a late one
        // still belongs to the session that asked.
        const Json sid{{"session_id", m.value("session_id", std::string())}};
        if (operate == "start_webrtc") {
            starts.append(m);
            // Takes precedence over answerStart.
            if (failStart) {
                Json f = sid;
                f["message"] = "encoder_busy";
                reply("start_webrtc_fail", f);
                return;
            }
            if (!answerStart)
                return;
            const bool forced = m.value("force_video_codec", std::string()) == "H264";
            const bool useH265 = h265 && !forced;
            // The answer must match the codec of the offer, so it is put in place before the offer
            // goes out. Connections that already have a local description keep theirs.
            for (auto &c : plugin.connections)
                if (c && c->localDescription.isEmpty())
                    c->answerSdp = QString::fromLatin1(useH265 ? kH265Answer
                                                               : "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=rtpmap:96 H264/90000\r\n");
            reply("start_webrtc_success", sid);
            Json offer = sid;
            offer["sdp"] = useH265 ? kH265Offer : kH264Offer;
            reply("offer", offer);
        } else if (operate == "answer" && answerAnswer) {
            reply("answer_success", sid);
        }
    }

    // Matches either the type or the operate value; a message where both match counts once.
    int count(const char *type) const
    {
        int n = 0;
        for (const Json &m : received)
            if (m.value("type", std::string()) == type || m.value("operate", std::string()) == type)
                ++n;
        return n;
    }
    // Empty both when nothing was started and when the last start carried no reason.
    QString lastReason() const
    {
        return starts.isEmpty() ? QString() : QString::fromStdString(starts.constLast().value("restart_reason", std::string()));
    }

    // Needs at least one connection to exist. A restart may add another, so call this again
    // instead of keeping the reference.
    fakertc::Connection &pc() { return *plugin.connections.constLast(); }

    // The scripted stack connects, opens the control channel and delivers the stream.
    std::shared_ptr<fakertc::Channel> connectMedia(bool stream = true)
    {
        pc().setStates(RtcPeerConnectionState::Connected, RtcIceConnectionState::Connected);
        auto channel = std::make_shared<fakertc::Channel>(QStringLiteral("control"), RtcDataChannelState::Open);
        pc().openRemoteChannel(channel);
        channel->setState(RtcDataChannelState::Open);
        // Without a stream the session is connected but has no picture to show.
        if (stream)
            pc().addVideoTrack();
        return channel;
    }

    // Starts and waits for the start to end; the result is the start's.
    QCoro::Task<bool> start(std::optional<Json> config = std::nullopt)
    {
        const bool ok = co_await provider.startRemoteControl(std::move(config));
        co_return ok;
    }

    // A session that shows its first frame.
    QCoro::Task<bool> streaming(std::optional<Json> config = std::nullopt)
    {
        const bool started = co_await start(std::move(config));
        if (!started)
            co_return false;
        connectMedia();
        const bool connected = co_await waitUntil([this] { return provider.state() == RemoteControlState::connected; });
        if (!connected)
            co_return false;
        provider.markFirstFrameRendered();
        co_return provider.state() == RemoteControlState::streaming;
    }

    // The player's side of the control channel.
    void deviceChannel(const std::shared_ptr<fakertc::Channel> &channel, const Json &message)
    {
        channel->receive(QByteArray::fromStdString(message.dump()));
    }
    QCoro::Task<bool> dropWebSocket()
    {
        sim.closeWebSocketSessions();
        const bool down = co_await waitUntil([this] { return ws.status() != WebSocketConnectionStatus::connected; });
        co_await QCoro::sleepFor(std::chrono::milliseconds(50)); // the status reaches the provider
        co_return down;
    }

    // Runs the test clock forward and lets what it started settle.
    QCoro::Task<> advance(qint64 ms)
    {
        timers->advance(ms);
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
};

} // namespace remotetest
