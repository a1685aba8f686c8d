/*
 * Runs the app's remote control service against a device simulator over a real loopback WebSocket,
 * with a fake WebRTC plugin in place of the media stack. `scripted` sets the simulated mirror's
 * replies, starts a session and compares the text of the exception with the expected one.
 * `refusedForAWhile` leaves WebRTC out and checks that connecting fails for a time and then works
 * again. The test slots run one of these coroutines each, within a time budget and on a port of
 * their own.
 */
#include "fake_webrtc.h"
#include "remote_test_support.h"

#include "data/services/websocket_service.h"
#include "remotertc/services/remote_webrtc_service.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_screen_mirror.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("127.0.143.30");

// The simulator's scripted replies through the real WebSocket, on a scripted WebRTC stack.
QCoro::Task<> scripted(devicesim::SimScreenMirror::Script script, quint16 port, QString expected)
{
    devicesim::SimConfig config;
    config.address = QHostAddress(kHost);
    // Port 5160 gives 6160 for HTTP, so the slots' WebSocket ports 5160 to 5165 never meet their
    // HTTP ports 6160 to 6165.
    config.httpPort = quint16(port + 1000);
    config.webSocketPort = port;
    devicesim::DeviceSimulator sim(config);
    devicesim::SimScreenMirror mirror(&sim);
    mirror.setScript(script);
    QString error;
    VH_CO_VERIFY2(sim.start(&error), qPrintable(error));
    WebSocketService ws;
    fakertc::Plugin plugin;
    RemoteWebRTCService service(&ws, &plugin);
    RemoteWebRTCService::Timings timings;
    // Both waits must end well inside the 8000 ms the slots allow, so that a reply that never
    // comes shows up as the service's own error and not as a timeout of the test.
    timings.startWaitMs = vhtest::waitBudget(1500);
    timings.answerWaitMs = vhtest::waitBudget(1500);
    service.setTimings(timings);
    VH_CO_VERIFY(co_await ws.connect(QStringLiteral("ws://%1:%2").arg(kHost).arg(port)));
    // Stays empty when the start succeeds, which then fails the comparison, as the slots all
    // expect a text.
    QString failure;
    try {
        co_await service.startRemoteControl(std::nullopt, QString());
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    VH_CO_COMPARE(failure, expected);
    // Shows that the request reached the player, so the error does not stem from a start that
    // never left the app.
    VH_CO_VERIFY(mirror.operates().contains(QStringLiteral("start_webrtc")));
    co_await service.stopRemoteControlAndWait();
    mirror.killSender();
    ws.disconnect();
}

// A player whose app restarts: its sessions end, connections are refused for the set time, then
// accepted again.
QCoro::Task<> refusedForAWhile(quint16 port)
{
    devicesim::SimConfig config;
    config.address = QHostAddress(kHost);
    config.httpPort = quint16(port + 1000);
    config.webSocketPort = port;
    devicesim::DeviceSimulator sim(config);
    QString error;
    VH_CO_VERIFY2(sim.start(&error), qPrintable(error));
    WebSocketService ws;
    // A reconnect by the service itself could restore the session between the checks and blur the
    // explicit attempts below.
    ws.setAutoReconnectEnabled(false);
    const QString url = QStringLiteral("ws://%1:%2").arg(kHost).arg(port);
    bool ok = co_await ws.connect(url);
    VH_CO_VERIFY(ok);
    QElapsedTimer refused;
    // Started before the refusal, so it never shows less than the refusal's age: under 1200 here
    // means that at least 300 of its 1500 ms are left.
    refused.start();
    sim.refuseWebSocketFor(1500);
    ok = co_await remotetest::waitUntil([&] { return ws.status() != WebSocketConnectionStatus::connected; });
    VH_CO_VERIFY(ok);
    ok = co_await ws.connect(url);
    // A loaded machine may only get here once the time is over.
    if (refused.elapsed() < 1200) {
        VH_CO_VERIFY(!ok);
    }
    while (!ok && refused.elapsed() < vhtest::waitBudget(10000)) {
        co_await QCoro::sleepFor(100ms);
        ok = co_await ws.connect(url);
    }
    VH_CO_VERIFY(ok);
    // Success before the refusal is over fails the test; 100 ms of the 1500 are left as slack.
    VH_CO_VERIFY(refused.elapsed() >= 1400);
    ok = co_await remotetest::waitUntil([&] { return sim.webSocketClients() == 1; });
    VH_CO_VERIFY(ok);
    ws.disconnect();
}

} // namespace

class RemoteSimScriptTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startRefused()
    {
        devicesim::SimScreenMirror::Script s;
        s.start = devicesim::SimScreenMirror::StartReply::Fail;
        // `scripted` takes the script by value, so the coroutine works on its own copy of `s`.
        vhtest::runCoro([&s] { return scripted(s, 5160, QStringLiteral("WebRTC启动失败：服务端响应失败或超时")); }, vhtest::waitBudget(8000));
    }
    void successWithoutOffer()
    {
        devicesim::SimScreenMirror::Script s;
        s.start = devicesim::SimScreenMirror::StartReply::SuccessOnly;
        vhtest::runCoro([&s] { return scripted(s, 5161, QStringLiteral("WebRTC启动失败：服务端响应失败或超时")); }, vhtest::waitBudget(8000));
    }
    void repliesOfAnotherSession()
    {
        devicesim::SimScreenMirror::Script s;
        s.start = devicesim::SimScreenMirror::StartReply::Fail;
        s.wrongSessionId = QStringLiteral("1-99");
        // The refusal names another session: it is dropped and the start runs into its wait.
        vhtest::runCoro([&s] { return scripted(s, 5162, QStringLiteral("WebRTC启动失败：服务端响应失败或超时")); }, vhtest::waitBudget(8000));
    }
    void answerRefused()
    {
        devicesim::SimScreenMirror::Script s;
        s.answer = devicesim::SimScreenMirror::AnswerReply::Fail;
        vhtest::runCoro([&s] { return scripted(s, 5163, QStringLiteral("设备端Answer响应失败")); }, vhtest::waitBudget(8000));
    }
    void answerUnanswered()
    {
        devicesim::SimScreenMirror::Script s;
        s.start = devicesim::SimScreenMirror::StartReply::OfferFirst;
        s.answer = devicesim::SimScreenMirror::AnswerReply::Silence;
        vhtest::runCoro([&s] { return scripted(s, 5164, QStringLiteral("设备端Answer响应失败")); }, vhtest::waitBudget(8000));
    }
    void webSocketRefusedForAWhile()
    {
        vhtest::runCoro([] { return refusedForAWhile(5165); }, vhtest::waitBudget(15000));
    }
};

VH_TEST_CLASS(RemoteSimScriptTest)

#include "remote_sim_script_test.moc"
