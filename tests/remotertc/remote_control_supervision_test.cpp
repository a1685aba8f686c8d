#include "remote_control_rig.h"

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using remotetest::ProviderRig;
using remotetest::waitUntil;

// WebSocket supervision, the first-frame acknowledgement and the player's touch and input
// messages, through the simulator's WebSocket on test time.
namespace {

const QString kHost = QStringLiteral("127.0.144.2");
const QString kOtherHost = QStringLiteral("127.0.144.3");
quint16 nextPort()
{
    static quint16 port = 5330;
    return port++;
}

const Json kProfile{{"width", 1280}, {"height", 640}};

QCoro::Task<> shortLoss()
{
    ProviderRig rig(kHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.streaming(kProfile));
    co_await rig.advance(1000);
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.count("first_frame_rendered") == 3; })); // three, 500 ms apart
    co_await rig.advance(5000);
    VH_CO_COMPARE(rig.count("first_frame_rendered"), 3);
    const int settingsRequests = rig.count("getDeviceSettingsInfo");

    VH_CO_VERIFY(co_await rig.dropWebSocket());
    for (int i = 0; i < 5; ++i) { // the video goes on meanwhile
        rig.provider.webRtcService()->markVideoFrameRendered();
        co_await rig.advance(1000);
    }
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::streaming);
    VH_CO_VERIFY(rig.provider.remoteStream() != nullptr);
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.count("first_frame_rendered") == 4; }));
    rig.provider.webRtcService()->markVideoFrameRendered();
    co_await rig.advance(1000);
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.count("first_frame_rendered") == 6; })); // a new burst of three
    co_await rig.advance(10000);
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::streaming);
    VH_CO_COMPARE(rig.starts.size(), 1);
    VH_CO_COMPARE(rig.count("getDeviceSettingsInfo"), settingsRequests + 1); // asked at every connect
}

QCoro::Task<> longLoss(bool background)
{
    ProviderRig rig(kHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.streaming(kProfile));
    VH_CO_VERIFY(co_await rig.dropWebSocket());
    if (background)
        rig.provider.setAppForeground(false);
    co_await rig.advance(10000);
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::streaming); // the 200 ms re-check first
    co_await rig.advance(200);
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::disconnected; }));
    VH_CO_VERIFY(rig.provider.sessionActive());
    VH_CO_VERIFY(rig.provider.resumePending());
    VH_CO_COMPARE(rig.provider.remoteStream(), nullptr);

    VH_CO_VERIFY(co_await rig.connectWebSocket());
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (background) {
        VH_CO_COMPARE(rig.starts.size(), 1); // deferred until the foreground
        VH_CO_VERIFY(rig.provider.resumePending());
        const bool usable = co_await rig.provider.resumeAfterAppForeground(false);
        VH_CO_VERIFY(usable);
    }
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.starts.size() == 2 && !rig.provider.isRestarting(); }));
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("auto_resume"));
    VH_CO_COMPARE(rig.starts.constLast()["config"]["width"].get<int>(), 1280);
}

// The grace counts from the last loss report: a refused reconnect six seconds in starts the ten
// seconds again. Once WebRTC is stopped, a further loss report only keeps the resume pending.
QCoro::Task<> graceFromLastReport()
{
    ProviderRig rig(kHost, nextPort());
    bool ok = co_await rig.connectWebSocket();
    VH_CO_VERIFY(ok);
    ok = co_await rig.streaming(kProfile);
    VH_CO_VERIFY(ok);
    const QString url = QStringLiteral("ws://%1:%2").arg(rig.host).arg(rig.port);
    rig.sim.refuseWebSocketFor(vhtest::waitBudget(60000));
    ok = co_await waitUntil([&] { return rig.ws.status() != WebSocketConnectionStatus::connected; });
    VH_CO_VERIFY(ok);
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    co_await rig.advance(6000);
    ok = co_await rig.ws.connect(url);
    VH_CO_VERIFY(!ok);
    VH_CO_COMPARE(rig.ws.status(), WebSocketConnectionStatus::failed);
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    co_await rig.advance(4200); // 10.2 s after the first report
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::streaming);
    co_await rig.advance(6000); // 10.2 s after the last one
    ok = co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::disconnected; });
    VH_CO_VERIFY(ok);
    VH_CO_VERIFY(rig.provider.sessionActive());
    VH_CO_VERIFY(rig.provider.resumePending());
    ok = co_await rig.ws.connect(url);
    VH_CO_VERIFY(!ok);
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    VH_CO_COMPARE(rig.timers->active(), 0); // no new grace period
    VH_CO_VERIFY(rig.provider.resumePending());
    VH_CO_COMPARE(rig.starts.size(), 1);
}

// A WebSocket lost while the start still waits for the player: the session is not active yet, so
// the state goes straight to disconnected and nothing waits to resume.
QCoro::Task<> lossBeforeActive()
{
    ProviderRig rig(kHost, nextPort());
    bool ok = co_await rig.connectWebSocket();
    VH_CO_VERIFY(ok);
    rig.answerStart = false;
    bool done = false;
    [](ProviderRig *r, bool *d) -> QCoro::Task<> {
        co_await r->start(kProfile);
        *d = true;
    }(&rig, &done);
    ok = co_await waitUntil([&] { return rig.starts.size() == 1; });
    VH_CO_VERIFY(ok);
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::connecting);
    VH_CO_VERIFY(!rig.provider.sessionActive());
    ok = co_await rig.dropWebSocket();
    VH_CO_VERIFY(ok);
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::disconnected);
    VH_CO_VERIFY(!rig.provider.resumePending());
    VH_CO_COMPARE(rig.timers->active(), 0);
    ok = co_await waitUntil([&] { return done; }, 10000); // the start's own wait runs out
    VH_CO_VERIFY(ok);
    VH_CO_VERIFY(!rig.provider.sessionActive());
}

QCoro::Task<> anotherHost()
{
    ProviderRig rig(kHost, nextPort());
    devicesim::DeviceSimulator other(ProviderRig::config(kOtherHost, rig.port));
    VH_CO_VERIFY(other.start());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.streaming(kProfile));
    VH_CO_VERIFY(co_await rig.dropWebSocket());
    VH_CO_VERIFY(co_await rig.ws.connect(QStringLiteral("ws://%1:%2").arg(kOtherHost).arg(rig.port)));
    co_await rig.advance(10200);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    // Connected, but to another player: no resume, nothing sent there.
    VH_CO_VERIFY(rig.provider.resumePending());
    VH_CO_COMPARE(rig.starts.size(), 1);
    VH_CO_VERIFY(!rig.provider.sendWebSocketMessage(QStringLiteral(R"({"type":"x"})")));
    for (const QString &text : other.webSocketMessages())
        VH_CO_VERIFY2(!text.contains(QStringLiteral("getDeviceSettingsInfo")) && !text.contains(QStringLiteral("phoneControllerDeviceScreen")),
            qPrintable(text));
    rig.ws.disconnect();
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.starts.size() == 2 && !rig.provider.isRestarting(); }));
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("auto_resume"));
}

QCoro::Task<> touchMessages()
{
    ProviderRig rig(kHost, nextPort());
    VH_CO_COMPARE(rig.provider.streamingHealthDescription(), QStringLiteral("provider=uninitialized"));
    VH_CO_VERIFY(!rig.provider.sendWebSocketMessage(QStringLiteral(R"({"type":"x"})")));
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.start(kProfile));
    auto channel = rig.connectMedia();
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::connected; }));
    VH_CO_VERIFY(channel->sent.constFirst().contains(QStringLiteral("\"touch_init\""))); // sent when the channel opened
    VH_CO_VERIFY(rig.provider.streamingHealthDescription().startsWith(
        QStringLiteral("state=RemoteControlState.connected, stream=true, webSocket=true, touchReady=false, webrtc=peer=")));

    int notifications = 0;
    QObject::connect(&rig.provider, &RemoteControlProvider::changed, &rig.provider, [&] { ++notifications; });
    // The size belongs to the session's player, named here as the user typed it.
    rig.ws.setSessionTargetHost(QStringLiteral("Player-A.Local"), QStringLiteral("dev"));
    rig.deviceChannel(channel, {{"type", "touch_ready"}, {"width", 1920}, {"height", 1080}, {"rotation", 90}});
    rig.ws.setSessionTargetHost(kHost, QStringLiteral("dev"));
    VH_CO_VERIFY(rig.provider.touchReady());
    VH_CO_COMPARE(rig.provider.deviceTouchWidth(), 1920.0);
    VH_CO_COMPARE(notifications, 1);
    rig.deviceChannel(channel, {{"type", "touch_ready"}, {"width", 1920}, {"height", 1080}});
    VH_CO_COMPARE(notifications, 1); // nothing changed

    // Focus: a repeated focus counts, a repeated blur does not.
    const int revision = rig.provider.inputFocusRevision();
    rig.deviceChannel(channel, {{"type", "input_focus"}, {"field_id", "search"}});
    rig.deviceChannel(channel, {{"type", "input_focus"}, {"field_id", "search"}});
    VH_CO_COMPARE(rig.provider.inputFocusRevision(), revision + 2);
    VH_CO_COMPARE(rig.provider.focusedInputFieldId(), std::optional<QString>(QStringLiteral("search")));
    rig.deviceChannel(channel, {{"type", "input_blur"}});
    rig.deviceChannel(channel, {{"type", "input_blur"}});
    VH_CO_COMPARE(rig.provider.inputFocusRevision(), revision + 3);
    VH_CO_VERIFY(!rig.provider.isDeviceInputFocused());
    VH_CO_COMPARE(rig.provider.focusedInputFieldId(), std::nullopt);
    const int before = notifications;
    rig.deviceChannel(channel, {{"type", "touch_unknown"}, {"secret", "x"}});
    VH_CO_COMPARE(notifications, before); // only logged

    // The player cancels: touch-ready goes, and the next down asks again.
    rig.deviceChannel(channel, {{"type", "touch_cancel"}});
    VH_CO_VERIFY(!rig.provider.touchReady());
    const auto inits = [&] { return channel->sent.filter(QStringLiteral("\"touch_init\"")).size(); };
    const qsizetype sentInits = inits();
    co_await rig.advance(400);
    rig.provider.sendTouchEvent({1, TouchStreamAction::down, 10, 10, rig.timers->t});
    VH_CO_COMPARE(inits(), sentInits + 1);
    rig.provider.sendTouchEvent({2, TouchStreamAction::up, 10, 10, rig.timers->t});

    // The control channel closes: touch-ready goes and the page hears of it.
    rig.deviceChannel(channel, {{"type", "touch_ready"}, {"width", 1920}, {"height", 1080}});
    VH_CO_VERIFY(rig.provider.touchReady());
    const int beforeClose = notifications;
    channel->setState(RtcDataChannelState::Closed);
    VH_CO_VERIFY(!rig.provider.touchReady());
    VH_CO_VERIFY(notifications > beforeClose);

    // The size is remembered for this player in any letter case, and only for it.
    co_await rig.provider._stopRemoteControlAndWait(false);
    VH_CO_COMPARE(rig.provider.deviceTouchWidth(), 0.0);
    rig.ws.setSessionTargetHost(QStringLiteral("player-a.LOCAL"), QStringLiteral("dev"));
    VH_CO_COMPARE(rig.provider.captureGeometryWidth(), 1920.0);
    VH_CO_COMPARE(rig.provider.captureGeometryHeight(), 1080.0);
    rig.ws.setSessionTargetHost(kOtherHost, QStringLiteral("dev2"));
    VH_CO_COMPARE(rig.provider.captureGeometryWidth(), 0.0);
    VH_CO_COMPARE(rig.provider.captureGeometryHeight(), 0.0);
}

// The player's touch space need not be the stream's size: a 1280 x 720 stream of a 2400 x 1080
// screen. Touches travel in the touch space, and the profiles fit its shape.
QCoro::Task<> touchSizeApartFromCapture()
{
    ProviderRig rig(kHost, nextPort());
    VH_CO_VERIFY(co_await rig.connectWebSocket());
    VH_CO_VERIFY(co_await rig.start(kProfile));
    auto channel = rig.connectMedia();
    VH_CO_VERIFY(co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::connected; }));
    rig.deviceChannel(channel, {{"type", "touch_ready"}, {"width", 2400}, {"height", 1080}});
    VH_CO_VERIFY(rig.provider.touchReady());
    VH_CO_COMPARE(rig.provider.deviceTouchWidth(), 2400.0);
    VH_CO_COMPARE(rig.provider.deviceTouchHeight(), 1080.0);
    VH_CO_COMPARE(rig.provider.captureGeometryWidth(), 2400.0);
    VH_CO_COMPARE(rig.provider.captureGeometryHeight(), 1080.0);
    rig.provider.sendTouchEvent({1, TouchStreamAction::down, 2399.5, 1079.5, rig.timers->t});
    rig.provider.sendTouchEvent({2, TouchStreamAction::up, 2399.5, 1079.5, rig.timers->t + 40});
    const QStringList streams = channel->sent.filter(QStringLiteral("\"touch_stream\""));
    VH_CO_COMPARE(streams.size(), 2);
    const Json down = Json::parse(streams.constFirst().toStdString());
    VH_CO_COMPARE(down.value("x", 0.0), 2399.5);
    VH_CO_COMPARE(down.value("y", 0.0), 1079.5);
    // The size is kept for the player after the session, for the next start's profile.
    co_await rig.provider._stopRemoteControlAndWait(false);
    VH_CO_COMPARE(rig.provider.deviceTouchWidth(), 0.0);
    VH_CO_COMPARE(rig.provider.captureGeometryWidth(), 2400.0);
}

// The first frame is drawn while the WebSocket is away: the acknowledgement waits for it and goes
// out three times once it is back.
QCoro::Task<> acknowledgementWaitsForWebSocket()
{
    ProviderRig rig(kHost, nextPort());
    bool ok = co_await rig.connectWebSocket();
    VH_CO_VERIFY(ok);
    ok = co_await rig.start(kProfile);
    VH_CO_VERIFY(ok);
    rig.connectMedia();
    ok = co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::connected; });
    VH_CO_VERIFY(ok);
    ok = co_await rig.dropWebSocket();
    VH_CO_VERIFY(ok);
    rig.provider.markFirstFrameRendered();
    VH_CO_COMPARE(rig.provider.state(), RemoteControlState::streaming);
    co_await rig.advance(2000);
    VH_CO_COMPARE(rig.count("first_frame_rendered"), 0);
    ok = co_await rig.connectWebSocket();
    VH_CO_VERIFY(ok);
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    co_await rig.advance(1000);
    ok = co_await waitUntil([&] { return rig.count("first_frame_rendered") == 3; });
    VH_CO_VERIFY(ok);
    for (const Json &m : rig.received)
        if (m.value("operate", std::string()) == "first_frame_rendered")
            VH_CO_COMPARE(QString::fromStdString(m.value("session_id", std::string())), rig.session());
    co_await rig.advance(10000);
    VH_CO_COMPARE(rig.count("first_frame_rendered"), 3);
    VH_CO_COMPARE(rig.starts.size(), 1);
}

// The rebuild after a long loss fails: one automatic recovery 3 s later, then the limit.
QCoro::Task<> failedAutoResume()
{
    ProviderRig rig(kHost, nextPort());
    bool ok = co_await rig.connectWebSocket();
    VH_CO_VERIFY(ok);
    ok = co_await rig.streaming(kProfile);
    VH_CO_VERIFY(ok);
    ok = co_await rig.dropWebSocket();
    VH_CO_VERIFY(ok);
    co_await rig.advance(10200);
    ok = co_await waitUntil([&] { return rig.provider.state() == RemoteControlState::disconnected; });
    VH_CO_VERIFY(ok);
    rig.failStart = true;
    ok = co_await rig.connectWebSocket();
    VH_CO_VERIFY(ok);
    ok = co_await waitUntil([&] { return rig.starts.size() == 2 && !rig.provider.isRestarting(); });
    VH_CO_VERIFY(ok);
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("auto_resume"));
    co_await QCoro::sleepFor(std::chrono::milliseconds(100)); // the failure reaches the resume
    co_await rig.advance(2900);
    VH_CO_COMPARE(rig.starts.size(), 2);
    co_await rig.advance(100);
    ok = co_await waitUntil([&] { return rig.starts.size() == 3 && !rig.provider.isRestarting(); });
    VH_CO_VERIFY(ok);
    VH_CO_COMPARE(rig.lastReason(), QStringLiteral("automatic_auto_resume_failed"));
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    co_await rig.advance(3000);
    ok = co_await waitUntil([&] { return rig.starts.size() == 4 && !rig.provider.isRestarting(); });
    VH_CO_VERIFY(ok);
    co_await rig.advance(10000);
    VH_CO_COMPARE(rig.starts.size(), 4);
    VH_CO_COMPARE(rig.provider.errorMessage(), std::optional<QString>(QStringLiteral("同屏自动恢复失败，请退出后重新进入同屏")));
}

} // namespace

class RemoteControlSupervisionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortLossTest() { vhtest::runCoro(shortLoss, vhtest::waitBudget(30000)); }
    void longLossTest() { vhtest::runCoro([] { return longLoss(false); }, vhtest::waitBudget(30000)); }
    void longLossInBackgroundTest() { vhtest::runCoro([] { return longLoss(true); }, vhtest::waitBudget(30000)); }
    void graceFromLastReportTest() { vhtest::runCoro(graceFromLastReport, vhtest::waitBudget(30000)); }
    void lossBeforeActiveTest() { vhtest::runCoro(lossBeforeActive, vhtest::waitBudget(30000)); }
    void anotherHostTest() { vhtest::runCoro(anotherHost, vhtest::waitBudget(30000)); }
    void touchSizeApartFromCaptureTest() { vhtest::runCoro(touchSizeApartFromCapture, vhtest::waitBudget(30000)); }
    void touchMessagesTest() { vhtest::runCoro(touchMessages, vhtest::waitBudget(30000)); }
    void failedAutoResumeTest() { vhtest::runCoro(failedAutoResume, vhtest::waitBudget(30000)); }
    void acknowledgementWaitsForWebSocketTest() { vhtest::runCoro(acknowledgementWaitsForWebSocket, vhtest::waitBudget(30000)); }
};

VH_TEST_CLASS(RemoteControlSupervisionTest)

#include "remote_control_supervision_test.moc"
