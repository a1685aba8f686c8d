/*
 * Plays whole remote-control sessions of RemoteWebRTCService against a fake WebRTC stack, with the
 * test acting as the device. Messages from the service are collected as JSON in Session::sent, and
 * Session::device() feeds frames back through the adapter, so a scenario waits for an operate to
 * appear and then replies to it. The start runs in the background meanwhile and leaves its result
 * in startError and startDone. Scenarios are coroutines run by short test slots, and they stop the
 * service before their Session goes away. The last test drives TouchStreamController on a clock
 * that it moves by hand.
 */
#include "fake_webrtc.h"
#include "remote_test_support.h"

#include "support/coro_test.h"
#include "remotertc/services/remote_webrtc_service.h"
#include "remotertc/services/touch_stream_controller.h"
#include "remotertc/services/websocket_adapter.h"
#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The fmtp line has neither a profile nor parameter sets, so the patched offer is sure to differ
// from this raw text. The fallback test relies on that difference.
const char *kOffer = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\n"
                     "a=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\n";

using remotetest::waitUntil;

// The device side of the signalling, scripted by the test.
struct Session {
    // Must stay ahead of the service, which is built with its address and so has to be destroyed
    // first.
    fakertc::Plugin plugin;
    RemoteWebRTCService service{nullptr, &plugin};
    QList<Json> sent;
    // Empty both while the start is running and after it succeeded; startDone tells the two apart.
    std::optional<QString> startError;
    bool startDone = false;

    // The long defaults keep timeouts out of the way. A test about a timeout passes a short wait
    // instead, such as 60 ms.
    explicit Session(int startWaitMs = 20000, int answerWaitMs = 10000)
    {
        RemoteWebRTCService::Timings t;
        t.startWaitMs = startWaitMs;
        t.answerWaitMs = answerWaitMs;
        // Short enough that the 200 ms sleeps in fallbackRules outlast it four times over.
        t.dataChannelFallbackMs = 50;
        service.setTimings(t);
        // The sender captures this, so a Session must stay at the address where it was built.
        // Returning true reports the message as sent.
        service.adapter()->setSender([this](const QString &text) {
            sent.append(Json::parse(text.toStdString()));
            return true;
        });
    }
    // The newest connection. There must be one already, made by initialize() or by a start that
    // has got as far as sending its first message.
    fakertc::Connection &pc() { return *plugin.connections.constLast(); }
    // One entry per sent message, in order; a message without an operate gives an empty string, so
    // positions match those in sent.
    QStringList operates() const
    {
        QStringList out;
        for (const Json &m : sent)
            out << QString::fromStdString(m.value("operate", std::string()));
        return out;
    }
    // Builds a frame as the device would send it. Keys in extra are applied last and replace the
    // defaults. It is handed over as text, so the adapter's own parsing and filtering take part in
    // the test.
    void device(const char *operate, Json extra = Json::object())
    {
        Json m;
        m["type"] = "phoneControllerDeviceScreen";
        m["operate"] = operate;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m[it.key()] = it.value();
        service.adapter()->handleFrame(QString::fromStdString(m.dump()));
    }
    // Uses the session id at the moment of the call, so a test first waits for the start message;
    // before that there may be no id to copy.
    Json withSession(Json extra = Json::object()) const
    {
        extra["session_id"] = service.currentSessionId.value_or(QString()).toStdString();
        return extra;
    }
    // Starts in the background and records how it ends.
    void start()
    {
        // The lambda captures nothing and takes the Session as a parameter. Parameters live in the
        // coroutine frame, whereas captures would be gone with the temporary lambda at the first
        // suspension.
        [](Session *s) -> QCoro::Task<> {
            try {
                co_await s->service.startRemoteControl(std::nullopt, QString());
            } catch (const std::exception &e) {
                s->startError = QString::fromUtf8(e.what());
            }
            // Reached after success and after a caught error alike. The coroutine writes into the
            // Session at that point, so the Session must still exist.
            s->startDone = true;
        }(this);
    }
};

// A start needs both the success reply and the offer, and they may arrive in either order. This
// runs the full handshake with the order chosen by the flag and expects the same outcome.
QCoro::Task<> bothOrders(bool successFirst)
{
    Session s;
    s.start();
    VH_CO_VERIFY(co_await waitUntil([&] { return s.operates().contains(QStringLiteral("start_webrtc")); }));
    if (successFirst)
        s.device("start_webrtc_success", s.withSession());
    s.device("offer", s.withSession({{"sdp", kOffer}}));
    if (!successFirst)
        s.device("start_webrtc_success", s.withSession());
    VH_CO_VERIFY(co_await waitUntil([&] { return s.operates().contains(QStringLiteral("answer")); }));
    s.device("answer_success", s.withSession());
    VH_CO_VERIFY(co_await waitUntil([&] { return s.startDone; }));
    // No stored error means that startRemoteControl returned without throwing.
    VH_CO_COMPARE(s.startError, std::nullopt);
    // The patched offer went to the stack; the answer went out as created.
    VH_CO_VERIFY(s.pc().remoteDescriptions.constFirst().contains(QStringLiteral("sprop-parameter-sets=")));
    // No local candidate was emitted in this scenario, so the answer is the last message sent.
    VH_CO_COMPARE(QString::fromStdString(s.sent.constLast()["sdp"].get<std::string>()), s.pc().answerSdp);
    co_await s.service.stopRemoteControlAndWait();
}

QCoro::Task<> startFailures()
{
    // One condition alone until the wait ends.
    for (const char *alone : {"start_webrtc_success", "offer"}) {
        // With 60 ms as the start wait, the missing half of the handshake shows up as a timeout
        // quickly.
        Session s(60);
        s.start();
        VH_CO_VERIFY(co_await waitUntil([&] { return !s.sent.isEmpty(); }));
        // Both variants carry the SDP. In the success reply it must not pass for an offer,
        // otherwise the start would go on to answer.
        s.device(alone, s.withSession({{"sdp", kOffer}}));
        VH_CO_VERIFY(co_await waitUntil([&] { return s.startDone; }));
        VH_CO_COMPARE(s.startError, std::optional<QString>(QStringLiteral("WebRTC启动失败：服务端响应失败或超时")));
        co_await s.service.stopRemoteControlAndWait();
    }
    // A refusal ends the wait at once, well before its 20 s.
    Session s;
    s.start();
    VH_CO_VERIFY(co_await waitUntil([&] { return !s.sent.isEmpty(); }));
    // The device's own text, busy, does not reach the caller: a refusal gives the same error as a
    // timeout.
    s.device("start_webrtc_fail", s.withSession({{"message", "busy"}}));
    // The limit of 1 s is far below the default wait of 20 s, so passing shows that the refusal
    // ended it and not the timer.
    VH_CO_VERIFY(co_await waitUntil([&] { return s.startDone; }, 1000));
    VH_CO_COMPARE(s.startError, std::optional<QString>(QStringLiteral("WebRTC启动失败：服务端响应失败或超时")));
    co_await s.service.stopRemoteControlAndWait();
}

// Follows candidates in both directions. Those from the device wait for the remote description;
// local ones wait for the device to accept the answer, and are dropped if it refuses.
QCoro::Task<> candidateQueues(bool acknowledged)
{
    Session s;
    s.start();
    VH_CO_VERIFY(co_await waitUntil([&] { return !s.sent.isEmpty(); }));
    // Device candidates before the offer is set wait for it, in order; one in object form.
    s.device("ice_candidate", s.withSession({{"candidate", " cand-a "}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}}));
    // Here the candidate is an object of its own, with the line index as text and an outer sdpMid
    // that conflicts with the inner one. The check below covers the candidate text.
    s.device("ice_candidate", s.withSession({{"candidate", {{"candidate", "cand-b"}, {"sdpMid", "1"}, {"sdpMLineIndex", "1"}}},
        {"sdpMid", "ignored"}}));
    // Adding a candidate before the remote description is set is an error in WebRTC, so nothing
    // may have reached the connection yet.
    VH_CO_VERIFY(s.pc().addedCandidates.isEmpty());
    // Emitted before there is an answer. local-2 follows after the answer but before its
    // acknowledgement, so the two cover both stages of holding back.
    s.pc().emitCandidate(QStringLiteral("local-1"));
    s.device("start_webrtc_success", s.withSession());
    s.device("offer", s.withSession({{"sdp", kOffer}}));
    VH_CO_VERIFY(co_await waitUntil([&] { return s.operates().contains(QStringLiteral("answer")); }));
    // Arrival order is kept, and the blanks around cand-a have been trimmed.
    VH_CO_COMPARE(s.pc().addedCandidates, (QStringList{QStringLiteral("cand-a"), QStringLiteral("cand-b")}));
    s.pc().emitCandidate(QStringLiteral("local-2"));
    VH_CO_COMPARE(s.operates().count(QStringLiteral("ice_candidate")), 0);
    s.device(acknowledged ? "answer_success" : "answer_fail", s.withSession());
    VH_CO_VERIFY(co_await waitUntil([&] { return s.startDone; }));
    QStringList localSent;
    for (const Json &m : s.sent)
        if (m.value("operate", std::string()) == "ice_candidate") {
            localSent << QString::fromStdString(m["candidate"].get<std::string>());
            // Held candidates have to go out under the current session id, or the device could not
            // match them to this session.
            VH_CO_COMPARE(QString::fromStdString(m["session_id"].get<std::string>()), *s.service.currentSessionId);
        }
    if (acknowledged) {
        VH_CO_COMPARE(s.startError, std::nullopt);
        VH_CO_COMPARE(localSent, (QStringList{QStringLiteral("local-1"), QStringLiteral("local-2")}));
        // Once the answer is acknowledged nothing is held any more: local-3 goes out during the
        // call itself, which makes three with the two queued ones.
        s.pc().emitCandidate(QStringLiteral("local-3"));
        VH_CO_COMPARE(s.operates().count(QStringLiteral("ice_candidate")), 3);
    } else {
        VH_CO_COMPARE(s.startError, std::optional<QString>(QStringLiteral("设备端Answer响应失败")));
        // After a refusal the queue must not be flushed, since the device has no session to use
        // the candidates in.
        VH_CO_VERIFY(localSent.isEmpty());
    }
    co_await s.service.stopRemoteControlAndWait();
}

// If the stack rejects the patched offer, the service tries again with the device's original text
// before giving up.
QCoro::Task<> rawOfferFallback()
{
    Session s;
    s.plugin.connections.clear();
    // Initialised ahead of the start so that there is a connection on which to arrange the
    // rejection; the start then uses that same connection.
    co_await s.service.initialize();
    s.pc().rejectRemote = 1;
    s.start();
    VH_CO_VERIFY(co_await waitUntil([&] { return !s.sent.isEmpty(); }));
    s.device("offer", s.withSession({{"sdp", kOffer}}));
    s.device("start_webrtc_success", s.withSession());
    VH_CO_VERIFY(co_await waitUntil([&] { return s.operates().contains(QStringLiteral("answer")); }));
    // Both attempts are recorded: index 0 is the patched offer that was refused, index 1 the raw
    // one.
    VH_CO_COMPARE(s.pc().remoteDescriptions.size(), 2);
    VH_CO_COMPARE(s.pc().remoteDescriptions.at(1), QString::fromLatin1(kOffer));
    s.device("answer_success", s.withSession());
    VH_CO_VERIFY(co_await waitUntil([&] { return s.startDone; }));
    VH_CO_COMPARE(s.startError, std::nullopt);
    co_await s.service.stopRemoteControlAndWait();
}

// Stops the service during each of the two waits of a start. The suspended start must come back
// with an error instead of hanging or carrying on with a closed connection.
QCoro::Task<> cleanupDuringWaits()
{
    {
        Session s;
        s.start();
        VH_CO_VERIFY(co_await waitUntil([&] { return !s.sent.isEmpty(); }));
        co_await s.service.stopRemoteControlAndWait();
        VH_CO_VERIFY(co_await waitUntil([&] { return s.startDone; }));
        // Stopped before any reply, the start reports the same error as for a timeout.
        VH_CO_COMPARE(s.startError, std::optional<QString>(QStringLiteral("WebRTC启动失败：服务端响应失败或超时")));
    }
    {
        Session s;
        s.start();
        VH_CO_VERIFY(co_await waitUntil([&] { return !s.sent.isEmpty(); }));
        s.device("start_webrtc_success", s.withSession());
        s.device("offer", s.withSession({{"sdp", kOffer}}));
        VH_CO_VERIFY(co_await waitUntil([&] { return s.operates().contains(QStringLiteral("answer")); }));
        co_await s.service.stopRemoteControlAndWait();
        VH_CO_VERIFY(co_await waitUntil([&] { return s.startDone; }));
        // Stopped while waiting for the answer's acknowledgement, the start finds its session gone
        // and says so, with an error different from the one above.
        VH_CO_COMPARE(s.startError, std::optional<QString>(QStringLiteral("WebRTC会话已切换，停止处理旧offer")));
        // With no session left, the acknowledgement must return false and send nothing to the
        // device.
        VH_CO_VERIFY(!s.service.acknowledgeFirstFrameRendered());
        VH_CO_COMPARE(s.operates().count(QStringLiteral("first_frame_rendered")), 0);
    }
}

QCoro::Task<> sharedInitialize()
{
    Session s;
    // QCoro tasks begin running when they are called, so both initialisations are under way before
    // the first is awaited. The second has to join the first, which leaves one connection.
    auto a = s.service.initialize();
    auto b = s.service.initialize();
    co_await std::move(a);
    co_await std::move(b);
    VH_CO_COMPARE(s.plugin.connections.size(), 1);
    const QVariantMap c = s.plugin.lastConfiguration;
    VH_CO_COMPARE(c.value(QStringLiteral("bundlePolicy")).toString(), QStringLiteral("max-bundle"));
    VH_CO_VERIFY(c.value(QStringLiteral("iceServers")).toList().isEmpty());
    // initialize during a cleanup waits for it, then builds a fresh connection.
    auto cleanup = s.service.stopRemoteControlAndWait();
    co_await s.service.initialize();
    co_await std::move(cleanup);
    // The cleanup must close the old connection and leave the new one alone, although it is
    // awaited last.
    VH_CO_COMPARE(s.plugin.connections.size(), 2);
    VH_CO_VERIFY(s.plugin.connections.at(0)->closed);
    VH_CO_VERIFY(s.service.isInitialized());
    // A second start after cleanup gets the next counter value.
    s.start();
    VH_CO_VERIFY(co_await waitUntil([&] { return !s.sent.isEmpty(); }));
    // The two initialisations and the cleanup before this did not use up a counter value, so the
    // first start gets 1.
    VH_CO_VERIFY(s.service.currentSessionId->endsWith(QStringLiteral("-1")));
    co_await s.service.stopRemoteControlAndWait();
    // The first start must be over before its results are reset, or it could set startDone again
    // during the second one.
    VH_CO_VERIFY(co_await waitUntil([&] { return s.startDone; }));
    // Cleared because the waits below look at these fields and would be satisfied at once by
    // leftovers of the first start.
    s.sent.clear();
    s.startDone = false;
    s.start();
    VH_CO_VERIFY(co_await waitUntil([&] { return !s.sent.isEmpty(); }));
    VH_CO_VERIFY(s.service.currentSessionId->endsWith(QStringLiteral("-2")));
    co_await s.service.stopRemoteControlAndWait();
    VH_CO_VERIFY(co_await waitUntil([&] { return s.startDone; }));
}

// Follows the control data channel through its life: the app opens its own after a delay, the
// device's channel takes over, messages are routed, and closing is reported to the touch side.
QCoro::Task<> controlChannel()
{
    Session s;
    co_await s.service.initialize();
    QList<Json> touch;
    QObject::connect(&s.service, &RemoteWebRTCService::touchMessage, &s.service, [&](const Json &m) { touch << m; });
    auto &pc = s.pc();

    // The device's channel replaces the app's own; a later device channel is closed.
    pc.setStates(RtcPeerConnectionState::Connected, RtcIceConnectionState::Connected);
    // No device channel has appeared, so the 50 ms fallback timer creates one.
    VH_CO_VERIFY(co_await waitUntil([&] { return !pc.created.isEmpty(); }));
    const auto own = pc.created.constFirst();
    VH_CO_COMPARE(own->label(), QStringLiteral("control"));
    // Ordered with at most three retransmissions: a message that is still lost after that is given
    // up, so it can't hold back later ones for good.
    VH_CO_COMPARE(pc.channelInit.maxRetransmits, 3);
    VH_CO_VERIFY(pc.channelInit.ordered && !pc.channelInit.negotiated);
    VH_CO_COMPARE(pc.channelInit.protocol, QStringLiteral("sctp"));
    own->setState(RtcDataChannelState::Open);
    // An open channel is not enough here; the flag tells who created it.
    VH_CO_VERIFY(!s.service.dataChannelIsRemote());
    auto device = std::make_shared<fakertc::Channel>(QStringLiteral("control"), RtcDataChannelState::Open);
    pc.openRemoteChannel(device);
    VH_CO_VERIFY(own->closed);
    VH_CO_VERIFY(s.service.dataChannelIsRemote());
    auto late = std::make_shared<fakertc::Channel>(QStringLiteral("late"), RtcDataChannelState::Connecting);
    pc.openRemoteChannel(late);
    // The first device channel stays in use, so a further one is closed even while it is still
    // connecting.
    VH_CO_VERIFY(late->closed);
    VH_CO_VERIFY(!device->closed);

    // Routing of what the device sends.
    touch.clear();
    device->receive(R"({"type":"touch_ready","width":1920,"height":1080})");
    // An unknown type beginning with touch_ is still forwarded, so the receiver of the signal has
    // to cope with types it does not know.
    device->receive(R"({"type":"touch_wobble"})");
    device->receive(R"({"type":"input_focus","field_id":"q"})");
    // This type and ping below are not touch messages and must not show up in the signal.
    device->receive(R"({"type":"lat_sample"})");
    device->receive(R"({"type":"ping"})");
    // The same type as the first frame, but with the second argument set it is not forwarded, so
    // touch_ready appears once in the result.
    device->receive(R"({"type":"touch_ready"})", true);
    // Text that is not JSON is dropped without an exception, and the channel stays usable for the
    // sends below.
    device->receive(R"(not json)");
    QStringList types;
    for (const Json &m : touch)
        types << QString::fromStdString(m["type"].get<std::string>());
    VH_CO_COMPARE(types, (QStringList{QStringLiteral("touch_ready"), QStringLiteral("touch_wobble"), QStringLiteral("input_focus")}));

    // Sends, and the closing states.
    VH_CO_VERIFY(s.service.sendTouchInit(1920, 1080));
    // Compared as text, so key order counts, and the sizes appear as floating-point numbers: 1920
    // becomes 1920.0.
    VH_CO_COMPARE(device->sent.constLast(), QStringLiteral(R"({"type":"touch_init","version":1,"screen":{"width":1920.0,"height":1080.0}})"));
    VH_CO_VERIFY(s.service.isConnected());
    VH_CO_VERIFY(!s.service.isSessionHealthy()); // no video yet
    touch.clear();
    device->setState(RtcDataChannelState::Closing);
    device->setState(RtcDataChannelState::Closed);
    // Closing and Closed together give two messages, and the later one tells the touch side that
    // its transport is gone.
    VH_CO_COMPARE(touch.size(), 2);
    VH_CO_COMPARE(QString::fromStdString(touch.at(1)["type"].get<std::string>()), QStringLiteral("touch_transport_closed"));
    VH_CO_VERIFY(!s.service.sendTouchCancel(QStringLiteral("pointer_cancel")));
    co_await s.service.stopRemoteControlAndWait();
}

// Covers when the fallback channel may be created and which states count as connected. Each block
// has its own Session, so no timer carries over.
QCoro::Task<> fallbackRules()
{
    // A second schedule while one is pending does nothing; a device channel cancels it.
    {
        Session s;
        co_await s.service.initialize();
        auto &pc = s.pc();
        pc.setStates(RtcPeerConnectionState::Connected, RtcIceConnectionState::Connected);
        pc.setStates(RtcPeerConnectionState::Connected, RtcIceConnectionState::Connected);
        pc.openRemoteChannel(std::make_shared<fakertc::Channel>(QStringLiteral("control")));
        // Four times the 50 ms delay, so a timer that was not cancelled would have created a
        // channel by now.
        co_await QCoro::sleepFor(200ms);
        VH_CO_VERIFY(pc.created.isEmpty());
        co_await s.service.stopRemoteControlAndWait();
    }
    // The timer firing while the connection is not ready creates nothing, and does not retry.
    {
        Session s;
        co_await s.service.initialize();
        auto &pc = s.pc();
        pc.setStates(RtcPeerConnectionState::Connected, RtcIceConnectionState::Connected);
        // Written directly instead of through setStates(), so the timer stays scheduled and finds
        // an unready connection when it fires.
        pc.peer = RtcPeerConnectionState::New;
        pc.ice = RtcIceConnectionState::New;
        co_await QCoro::sleepFor(200ms);
        VH_CO_VERIFY(pc.created.isEmpty());
        co_await s.service.stopRemoteControlAndWait();
    }
    // isConnected while the connection still says connecting: ICE and the channel decide.
    {
        Session s;
        co_await s.service.initialize();
        auto &pc = s.pc();
        pc.openRemoteChannel(std::make_shared<fakertc::Channel>(QStringLiteral("control"), RtcDataChannelState::Open));
        // The peer state alone would say no here, but connected ICE and an open channel are
        // enough.
        pc.setStates(RtcPeerConnectionState::Connecting, RtcIceConnectionState::Connected);
        VH_CO_VERIFY(s.service.isConnected());
        co_await s.service.stopRemoteControlAndWait();
    }
}

} // namespace

class RemoteSessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void successThenOffer() { VH_RUN_CORO(bothOrders(true)); }
    void offerThenSuccess() { VH_RUN_CORO(bothOrders(false)); }
    // The :: is needed here and in the slots below that share a name with their scenario; without
    // it the name would mean the slot itself.
    void startFailures() { VH_RUN_CORO(::startFailures()); }
    void candidatesAfterAnswerSuccess() { VH_RUN_CORO(candidateQueues(true)); }
    void candidatesDroppedAfterAnswerFail() { VH_RUN_CORO(candidateQueues(false)); }
    void rawOfferFallback() { VH_RUN_CORO(::rawOfferFallback()); }
    void cleanupDuringWaits() { VH_RUN_CORO(::cleanupDuringWaits()); }
    void sharedInitialize() { VH_RUN_CORO(::sharedInitialize()); }
    void controlChannel() { VH_RUN_CORO(::controlChannel()); }
    void fallbackChannelRules() { VH_RUN_CORO(::fallbackRules()); }

    void touchSequence()
    {
        // Time is supplied by the test, so the 16 ms spacing between moves is checked without
        // sleeping.
        qint64 clock = 1000;
        QList<TouchStreamEvent> events;
        TouchStreamController controller([&](const TouchStreamEvent &e) { events << e; }, 16, [&] { return clock; });
        controller.handlePointerDown({10, 10});
        // 20 ms after the down is past the 16 ms limit, so the next move can be refused for its
        // distance alone.
        clock += 20;
        controller.handlePointerMove({10.2, 10}); // too close
        // Accepted at the same clock value: the move refused just before neither used a sequence
        // number nor restarted the interval.
        controller.handlePointerMove({20, 10});
        clock += 5;
        controller.handlePointerMove({30, 10}); // too soon
        // An up is sent even 5 ms after the last move; holding it back would leave the touch
        // pressed on the device.
        controller.handlePointerUp({30, 10});
        controller.cancelActiveGesture(); // after up: nothing
        controller.handlePointerDown({1, 1});
        controller.handlePointerUp({2, 2});
        QStringList seen;
        for (const auto &e : events)
            seen << QStringLiteral("%1:%2").arg(e.seq).arg(QLatin1String(touchStreamActionName(e.action)));
        // Numbers run on across gestures and count sent events alone, so the second down is 4.
        QCOMPARE(seen, (QStringList{"1:down", "2:move", "3:up", "4:down", "5:up"}));
        QCOMPARE(QString::fromStdString(events.first().toJson().dump()),
            QStringLiteral(R"({"type":"touch_stream","seq":1,"action":"down","x":10.0,"y":10.0,"timestamp":1000})"));
        controller.handlePointerDown({5, 6});
        // No position is passed, so the cancel event takes the last known point, here 5 and 6.
        controller.cancelActiveGesture();
        QCOMPARE(events.last().action, TouchStreamAction::cancel);
        QCOMPARE(events.last().x, 5.0);
    }
};

VH_TEST_CLASS(RemoteSessionTest)

#include "remote_session_test.moc"
