/*
 * Sends gestures, the back key and text through a provider on a scripted WebRTC stack and checks
 * which messages come out, and by which route. Each of the three coroutines builds its own rig,
 * brings it to the connected state and then drives pointer events on a clock that moves only when
 * the test adds to rig.timers->t. Channel messages pile up in channel->sent and are never cleared,
 * and WebSocket events are counted by the rig, so many checks compare a count taken before a step
 * with one taken after it. The test class at the end runs the coroutines, once the diagnostic log
 * that one of them reads back has been set up.
 */
#include "remote_control_rig.h"

#include "core/services/diagnostic_log_service.h"
#include "remotertc/services/touch_stream_controller.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using remotetest::ProviderRig;
using remotetest::waitUntil;

// Touch, back key and text from the provider to the player: the control channel once the player
// is touch-ready, the WebSocket control events otherwise.
namespace {

const QString kHost = QStringLiteral("127.0.144.4");
// The counter is static, so each rig gets a port of its own (5360, then 5361, and so on) although
// all of them share one host address.
quint16 nextPort()
{
    static quint16 port = 5360;
    return port++;
}

// Picks the messages of one type in the order they were sent. Every text is parsed, so one that is
// not JSON throws instead of being skipped; an object without a "type" counts as having an empty
// one and drops out.
QList<Json> parsed(const QStringList &texts, const char *type)
{
    QList<Json> out;
    for (const QString &t : texts) {
        const Json j = Json::parse(t.toStdString());
        if (j.value("type", std::string()) == type)
            out << j;
    }
    return out;
}

QCoro::Task<> controlChannel()
{
    ProviderRig rig(kHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    rig.provider.sendBackKey(); // not live yet: nothing to send it on
    VH_CO_VERIFY(co_await rig.start());
    auto channel = rig.connectMedia();
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::connected; }));
    rig.deviceChannel(channel, {{"type", "touch_ready"}, {"width", 1920}, {"height", 1080}});

    // Moves 10 ms apart: every second one goes; one closer than 0.5 never; numbers run on
    // across gestures.
    TouchStreamController controller([&](const TouchStreamEvent &e) { rig.provider.sendTouchEvent(e); }, 16,
        [&] { return rig.timers->t; });
    // The down goes at once as number 1. The moves then come at +10 to +60 ms with x from 105 to
    // 130, and those at +20, +40 and +60 pass the 16 ms spacing, with x 110, 120 and 130.
    controller.handlePointerDown({100, 100});
    for (int i = 1; i <= 6; ++i) {
        rig.timers->t += 10;
        controller.handlePointerMove({100.0 + i * 5, 100});
    }
    // 20 ms is past the spacing, so only the distance can hold this move back: 130.3 is 0.3 from
    // 130, the last position sent. The up that follows goes whatever its distance.
    rig.timers->t += 20;
    controller.handlePointerMove({130.3, 100});
    controller.handlePointerUp({131, 100});
    controller.handlePointerDown({5, 5});
    controller.handlePointerUp({5, 5});
    const QList<Json> stream = parsed(channel->sent, "touch_stream");
    QStringList actions;
    QList<int> seqs;
    for (const Json &e : stream) {
        actions << QString::fromStdString(e["action"].get<std::string>());
        seqs << e["seq"].get<int>();
    }
    VH_CO_COMPARE(actions, (QStringList{"down", "move", "move", "move", "up", "down", "up"}));
    VH_CO_COMPARE(seqs, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    // The first move sent is the second one made: 100 + 2 * 5.
    VH_CO_COMPARE(stream[1]["x"].get<double>(), 110.0);

    // The back key: a control event with all seven keys.
    rig.provider.sendBackKey();
    const QList<Json> keys = parsed(channel->sent, "back_key");
    // One and not two: the press made before the start was dropped, not kept until the channel
    // opened.
    VH_CO_COMPARE(keys.size(), 1);
    // ordered_json keeps the keys in the order they stand in the text, so this comparison pins the
    // order on the wire as well as the names.
    QStringList names;
    for (auto it = keys[0].begin(); it != keys[0].end(); ++it)
        names << QString::fromStdString(it.key());
    VH_CO_COMPARE(names, (QStringList{"type", "x", "y", "endX", "endY", "duration", "timestamp"}));
    // A back key has no end point and no duration; the keys are still sent, with null as their
    // value.
    VH_CO_VERIFY(keys[0]["endX"].is_null() && keys[0]["duration"].is_null());

    // Text only while a field on the player has the focus.
    rig.provider.sendInputText(QStringLiteral("early"));
    rig.deviceChannel(channel, {{"type", "input_focus"}, {"field_id", "search"}});
    rig.provider.sendInputText(QStringLiteral("jazz"));
    rig.deviceChannel(channel, {{"type", "input_blur"}});
    rig.provider.sendInputText(QStringLiteral("late"));
    // Read after all three sends, so a size of one shows that the text before the focus and the
    // one after the blur were both dropped.
    const QList<Json> texts = parsed(channel->sent, "input_text");
    VH_CO_COMPARE(texts.size(), 1);
    VH_CO_COMPARE(QString::fromStdString(texts[0]["text"].get<std::string>()), QStringLiteral("jazz"));

    // The page gives a gesture up: the player hears "touch_cancel" with the reason, and the rest
    // of the gesture has no transport.
    controller.handlePointerDown({777.125, 333.875});
    VH_CO_COMPARE(rig.provider.touchTransport(), RemoteControlProvider::TouchTransport::modern);
    rig.provider.cancelTouchGesture(QStringLiteral("view_dispose"));
    VH_CO_COMPARE(rig.provider.touchTransport(), RemoteControlProvider::TouchTransport::none);
    const QList<Json> cancels = parsed(channel->sent, "touch_cancel");
    VH_CO_COMPARE(cancels.size(), 1);
    VH_CO_COMPARE(QString::fromStdString(cancels[0].value("reason", std::string())), QStringLiteral("view_dispose"));
    VH_CO_VERIFY(cancels[0]["timestamp"].is_number_integer());
    // The baseline holds the down that went before the cancel; neither the move nor the up below
    // may add to it.
    const qsizetype streamed = parsed(channel->sent, "touch_stream").size();
    // Without these 20 ms the controller itself would hold the move back, and the check would say
    // nothing about the provider.
    rig.timers->t += 20;
    controller.handlePointerMove({790, 340});
    VH_CO_COMPARE(parsed(channel->sent, "touch_stream").size(), streamed);
    controller.handlePointerUp({790, 340});
    VH_CO_COMPARE(parsed(channel->sent, "touch_stream").size(), streamed);

    // The player cancels in the middle of a gesture: the rest of it is dropped.
    rig.deviceChannel(channel, {{"type", "touch_ready"}, {"width", 1920}, {"height", 1080}});
    controller.handlePointerDown({400, 400});
    VH_CO_COMPARE(parsed(channel->sent, "touch_stream").size(), streamed + 1);
    // The controller is not told of the cancel and goes on passing events to the provider, so it
    // is the provider that has to drop the move and the up.
    rig.deviceChannel(channel, {{"type", "touch_cancel"}});
    rig.timers->t += 20;
    controller.handlePointerMove({420, 400});
    controller.handlePointerUp({420, 400});
    VH_CO_COMPARE(parsed(channel->sent, "touch_stream").size(), streamed + 1);

    // What the user typed, where they touched and the player's unknown messages stay out of the log.
    rig.deviceChannel(channel, {{"type", "touch_feedback"}, {"note", "private-9Z"}});
    // The log is read last, once everything that must not appear in it has passed through the
    // provider.
    QFile log(DiagnosticLogService::instance().logPath(0));
    VH_CO_VERIFY(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    // This has to be checked before the absences below, since an empty log would pass those too.
    // The line gives the type and the number of keys, here "type" and "note", but not the note's
    // text.
    VH_CO_VERIFY(written.contains(QStringLiteral("TouchSession: 未处理的touch消息 -> type=touch_feedback keys=2")));
    for (const QString &secret : {QStringLiteral("jazz"), QStringLiteral("early"), QStringLiteral("777.125"), QStringLiteral("private-9Z")})
        VH_CO_VERIFY2(!written.contains(secret), qPrintable(secret));
}

// Covers the spacing of touch_init messages: the channel's opening sends the first, and a later
// request is answered with another only when 350 ms have gone by on the test clock.
QCoro::Task<> touchInit()
{
    ProviderRig rig(kHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.start());
    auto channel = rig.connectMedia();
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::connected; }));
    // Parses the sent list anew on each call, so every use sees the current count.
    const auto inits = [&] { return parsed(channel->sent, "touch_init"); };
    // The open channel sent it with the size unknown: 1920 by 1080.
    const qsizetype opened = inits().size();
    VH_CO_VERIFY(opened >= 1);
    VH_CO_COMPARE(inits()[0]["screen"]["width"].get<double>(), 1920.0);
    VH_CO_COMPARE(inits()[0]["screen"]["height"].get<double>(), 1080.0);
    rig.timers->t += 349;
    rig.provider.ensureTouchSession(0, -5);
    VH_CO_COMPARE(inits().size(), opened); // within 350 ms
    // 349 + 1 makes exactly 350 ms, so the limit itself already counts as elapsed.
    rig.timers->t += 1;
    // A down 350 ms after the last one asks again, and the gesture goes on the channel.
    rig.provider.sendTouchEvent({1, TouchStreamAction::down, 10, 10, rig.timers->t});
    VH_CO_COMPARE(inits().size(), opened + 1);
    VH_CO_COMPARE(rig.provider.touchTransport(), RemoteControlProvider::TouchTransport::modern);
    rig.provider.sendTouchEvent({2, TouchStreamAction::up, 10, 10, rig.timers->t});
    VH_CO_COMPARE(rig.provider.touchTransport(), RemoteControlProvider::TouchTransport::none);
}

// Replays gestures as control events on the WebSocket, one table row at a time, then lets
// touch-ready arrive between a down and its up to show that a gesture keeps the transport it began
// with.
QCoro::Task<> legacyTable()
{
    ProviderRig rig(kHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.start());
    rig.pc().addVideoTrack(); // a stream, but no WebRTC connection: every gesture goes as an event
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::connected; }));

    struct Case {
        const char *name;
        QList<std::pair<double, double>> path; // down, moves, up
        // Time from the down to the up. It exists only in the event stamps: moves are stamped 1 ms
        // after the down, and the 20 s press takes no real time.
        qint64 durationMs;
        Json expected; // the event's type, position, end and duration; null for nothing sent
    };
    // 549 and 550 ms lie on the two sides of the long press limit. A click reports where the
    // finger went up, (12, 21), and a long press where it went down, (10, 20). The 2.2 units
    // between the two points do not make a swipe, while 19 do. The duration is capped at 10000.
    const QList<Case> cases{
        {"549 ms tap", {{10, 20}, {12, 21}}, 549, {{"type", "click"}, {"x", 12.0}, {"y", 21.0}, {"duration", nullptr}}},
        {"550 ms press", {{10, 20}, {12, 21}}, 550, {{"type", "long_press"}, {"x", 10.0}, {"y", 20.0}, {"duration", 550}}},
        {"19-unit drag", {{0, 0}, {19, 0}, {19, 0}}, 100,
            {{"type", "swipe"}, {"x", 0.0}, {"y", 0.0}, {"endX", 19.0}, {"endY", 0.0}, {"duration", 100}}},
        {"20 s press", {{1, 1}, {1, 1}}, 20000, {{"type", "long_press"}, {"x", 1.0}, {"y", 1.0}, {"duration", 10000}}},
        {"no down", {}, 100, nullptr},
    };
    for (const Case &c : cases) {
        const int before = rig.count("control_event");
        const qint64 t0 = rig.timers->t;
        int seq = 0;
        for (int i = 0; i < c.path.size(); ++i) {
            const bool last = i == c.path.size() - 1;
            const TouchStreamAction action = i == 0 ? TouchStreamAction::down : last ? TouchStreamAction::up : TouchStreamAction::move;
            const qint64 at = i == 0 ? t0 : last ? t0 + c.durationMs : t0 + 1;
            rig.provider.sendTouchEvent({++seq, action, c.path[i].first, c.path[i].second, at});
        }
        // An up without a down before it has no gesture to finish, so no event may follow.
        if (c.path.isEmpty())
            rig.provider.sendTouchEvent({1, TouchStreamAction::up, 5, 5, t0 + c.durationMs});
        if (c.expected.is_null()) {
            // An absence cannot be waited for, so this real pause gives an event sent by mistake
            // the time to arrive.
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            VH_CO_COMPARE(rig.count("control_event"), before);
            continue;
        }
        VH_CO_VERIFY2(co_await waitUntil([&] { return rig.count("control_event") == before + 1; }), c.name);
        const Json event = rig.received.constLast()["event"];
        // Only the keys the row names are compared; others, such as the timestamp, are left out of
        // the check. Numbers compare by value, so 12 equals 12.0.
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            VH_CO_VERIFY2(event[it.key()] == it.value(), qPrintable(QStringLiteral("%1: %2 = %3").arg(QLatin1String(c.name),
                QString::fromStdString(it.key()), QString::fromStdString(event.dump()))));
    }

    // Touch-ready arriving in the middle of a legacy gesture leaves it legacy to its end; the next
    // gesture is the control channel's, which is not up, so it is dropped.
    auto channel = std::make_shared<fakertc::Channel>(QStringLiteral("control"), RtcDataChannelState::Open);
    rig.pc().openRemoteChannel(channel);
    channel->setState(RtcDataChannelState::Open);
    const int before = rig.count("control_event");
    const qint64 t0 = rig.timers->t;
    rig.provider.sendTouchEvent({1, TouchStreamAction::down, 30, 40, t0});
    // The down picks the transport, and touch-ready has not come yet. The same value must still
    // stand after touch_ready below.
    VH_CO_COMPARE(rig.provider.touchTransport(), RemoteControlProvider::TouchTransport::legacy);
    rig.deviceChannel(channel, {{"type", "touch_ready"}, {"width", 1920}, {"height", 1080}});
    VH_CO_VERIFY(rig.provider.touchReady());
    VH_CO_COMPARE(rig.provider.touchTransport(), RemoteControlProvider::TouchTransport::legacy);
    // 700 ms after the down is over the 550 ms limit, so the gesture ends as a long press on the
    // WebSocket.
    rig.provider.sendTouchEvent({2, TouchStreamAction::up, 30, 40, t0 + 700});
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.count("control_event") == before + 1; }));
    const Json press = rig.received.constLast()["event"];
    VH_CO_COMPARE(QString::fromStdString(press["type"].get<std::string>()), QStringLiteral("long_press"));
    VH_CO_COMPARE(press["duration"].get<int>(), 700);
    rig.provider.sendTouchEvent({3, TouchStreamAction::down, 30, 40, t0 + 800});
    VH_CO_COMPARE(rig.provider.touchTransport(), RemoteControlProvider::TouchTransport::modern);
    rig.provider.sendTouchEvent({4, TouchStreamAction::up, 30, 40, t0 + 900});
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    // The modern gesture reaches neither route: it does not fall back to a control event, and
    // nothing is written to the channel.
    VH_CO_COMPARE(rig.count("control_event"), before + 1);
    VH_CO_VERIFY(parsed(channel->sent, "touch_stream").isEmpty());
}

} // namespace

class RemoteControlTouchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before the test slots and skips them if a check here fails. The log has to
    // be open before the first provider starts, or the control channel test would have nothing to
    // read.
    void initTestCase()
    {
        QVERIFY(m_logDir.isValid());
        QVERIFY(DiagnosticLogService::instance().initialize(m_logDir.path()));
    }
    void controlChannelTest() { vhtest::runCoro(controlChannel, vhtest::waitBudget(20000)); }
    void touchInitTest() { vhtest::runCoro(touchInit, vhtest::waitBudget(20000)); }
    void legacyTableTest() { vhtest::runCoro(legacyTable, vhtest::waitBudget(20000)); }

private:
    // A member, so the log directory lasts through all the tests; it is removed when the test
    // object is destroyed.
    QTemporaryDir m_logDir;
};

VH_TEST_CLASS(RemoteControlTouchTest)

#include "remote_control_touch_test.moc"
