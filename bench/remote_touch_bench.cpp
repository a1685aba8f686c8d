/*
 * Plays one scripted two-second drag through the touch controller in two settings. The first
 * drives the controller with a clock the loop advances itself, so only its thinning of pointer
 * samples counts. The second runs in real time through the provider to a simulated player and
 * matches each reported arrival to its send by sequence number, which yields latency and loss. The
 * live case needs the event loop turning throughout, so its pauses and waits go through nested
 * loops.
 */
#include "data/services/websocket_service.h"
#include "plugins/webrtc/gst_webrtc_plugin.h"
#include "remotertc/providers/remote_control_provider.h"
#include "remotertc/services/touch_stream_controller.h"

#include "device_simulator.h"
#include "sim_screen_mirror.h"
#include "sim_ws_behaviour.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QLineF>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtNetwork/QNetworkInterface>

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace {

// A 2 s drag with a pointer sample every 4 ms, on a driven clock: how many touch-stream events
// leave the controller (the goal: at most 126) and the shortest step between two sent moves.
void BM_TwoSecondDrag(benchmark::State &state)
{
    qint64 sent = 0;
    double shortest = std::numeric_limits<double>::max();
    for (auto _ : state) {
        qint64 clock = 1'700'000'000'000;
        qint64 count = 0;
        std::optional<QPointF> last;
        // The clock is captured by reference, so the controller sees time pass only when the loop
        // below adds to it.
        TouchStreamController controller(
            [&](const TouchStreamEvent &e) {
                ++count;
                const QPointF p(e.x, e.y);
                // The press is stored in last too, so the first move is measured from the press
                // point. The release is left out of the shortest step.
                if (e.action == TouchStreamAction::move && last)
                    shortest = std::min(shortest, QLineF(*last, p).length());
                last = p;
            },
            16, [&] { return clock; });
        controller.handlePointerDown({0, 0});
        // Gives 499 moves, at 4 to 1996 ms; the release follows at 2000 ms. The path reaches x =
        // 24.8 at 496 ms, rests at 25, then gains 2 px per sample up to 623.
        for (int t = 4; t < 2000; t += 4) {
            clock += 4;
            // Slow at the start, still for a while, then fast: thinning by time and by distance.
            const double x = t < 500 ? t * 0.05 : t < 800 ? 25.0 : 25.0 + (t - 800) * 0.5;
            controller.handlePointerMove({x, x / 2});
        }
        clock += 4;
        // Where the path formula arrives at 2000 ms: 25 + 1200 * 0.5 = 625, with y at half of it.
        controller.handlePointerUp({625, 312.5});
        sent = count;
        benchmark::DoNotOptimize(count);
    }
    // Events of the last drag alone, while the shortest step is taken over all rounds.
    state.counters["sent"] = double(sent);
    state.counters["shortest_move_px"] = shortest;
}
BENCHMARK(BM_TwoSecondDrag);

// Waits in a nested event loop, so timers, sockets and queued signals are still served; a plain
// sleep would hold them up.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tests the condition before the time limit, so a condition that already holds returns true
// without waiting. The limit can be overrun by about one 5 ms turn.
bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        spin(5);
    }
    return true;
}

// A single interface without the loopback flag is enough to refuse, even if it is down. An empty
// list counts as isolated.
bool isolatedNetwork()
{
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        if (!(i.flags() & QNetworkInterface::IsLoopBack))
            return false;
    return true;
}

// Nearest rank on a sorted copy, so the caller's order is kept. With 10 values, p = 0.95 gives
// 8.55 + 0.5, cut to index 9, the largest.
double percentile(std::vector<double> values, double p)
{
    // Must come first: size() - 1 would wrap round on an empty list.
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// The same 2 s drag on the real stack, in real time: the provider sends it over the WebRTC control
// channel to the simulated player's sender, which reports each message back as it arrives. Counted
// at the sender: the messages, the shortest step between two moves and the touch-to-sender
// latency (from the controller handing the event over to the sender having it). Runs only in a
// network namespace with loopback alone, as root: unshare -n sh -c 'ip link set lo up && exec ...'.
void BM_TouchToSenderLatency(benchmark::State &state)
{
    if (!isolatedNetwork()) {
        state.SkipWithError("needs a network namespace with only loopback (unshare -n, as root)");
        return;
    }
    const QString host = QStringLiteral("127.0.144.7");
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    config.httpPort = 6430;
    config.webSocketPort = 5430;
    devicesim::DeviceSimulator sim(config);
    devicesim::SimScreenMirror mirror(&sim);
    devicesim::SimWebSocketBehaviour behaviour(&sim);
    QString error;
    if (!sim.start(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    WebSocketService ws;
    ws.setAutoReconnectEnabled(false);
    GstWebRtcPlugin plugin;
    RemoteControlProvider provider;
    provider.setWebSocketService(&ws);
    provider.setWebRtcPlugin(&plugin);
    const bool connected = QCoro::waitFor(ws.connect(QStringLiteral("ws://%1:%2").arg(host).arg(config.webSocketPort)));
    ws.setSessionTargetHost(host, QStringLiteral("bench"));
    nlohmann::ordered_json capture{{"width", 1280}, {"height", 720}, {"capture_fps", 30}};
    // Without a connection the start is not attempted. A successful start is not enough either:
    // the touch channel is polled for up to 30 s.
    const bool started = connected && QCoro::waitFor(provider.startRemoteControl(capture));
    if (!started || !spinUntil([&] { return provider.touchReady(); }, 30000)) {
        state.SkipWithError("the remote-screen session did not come up");
        provider.dispose();
        mirror.killSender();
        return;
    }

    // Send and arrival are both read from this one clock. Arrival is when the sender's report
    // reaches the handler below, so the way back is part of the latency.
    QElapsedTimer clock;
    clock.start();
    std::map<int, double> sentAt;
    std::vector<double> latencies;
    qint64 atSender = 0;
    double shortest = std::numeric_limits<double>::max();
    std::optional<QPointF> lastMove;
    QObject::connect(&mirror, &devicesim::SimScreenMirror::channelMessage, &provider, [&](const QString &text) {
        // Parses without exceptions: malformed text yields a value that is not an object and is
        // dropped before value(), which would throw on it.
        const auto j = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
        if (!j.is_object() || j.value("type", std::string()) != "touch_stream")
            return;
        const double arrived = double(clock.nsecsElapsed()) / 1e6;
        ++atSender;
        // find() rather than [], so an unknown number adds no entry and no false latency; the
        // message still counts as arrived.
        const auto it = sentAt.find(j.value("seq", 0));
        if (it != sentAt.end())
            latencies.push_back(arrived - it->second);
        const QPointF p(j.value("x", 0.0), j.value("y", 0.0));
        if (j.value("action", std::string()) == "move" && lastMove)
            shortest = std::min(shortest, QLineF(*lastMove, p).length());
        lastMove = p;
    });
    qint64 sent = 0;
    TouchStreamController controller([&](const TouchStreamEvent &e) {
        ++sent;
        // Noted before the send, so the hand-over is included and the entry exists when the report
        // comes.
        sentAt[e.seq] = double(clock.nsecsElapsed()) / 1e6;
        provider.sendTouchEvent(e);
    });
    qint64 perDrag = 0;
    for (auto _ : state) {
        const qint64 before = atSender;
        lastMove.reset();
        controller.handlePointerDown({0, 0});
        QElapsedTimer drag;
        drag.start();
        while (drag.elapsed() < 2000) {
            // Both paces the samples and lets reports arrive. The position follows the time really
            // elapsed, so a late turn skips ahead on the path instead of lengthening the drag.
            spin(4);
            const double t = double(drag.elapsed());
            const double x = t < 500 ? t * 0.05 : t < 800 ? 25.0 : 25.0 + (t - 800) * 0.5;
            controller.handlePointerMove({x, x / 2});
        }
        controller.handlePointerUp({625, 312.5});
        // Lets late messages arrive so that they count for this drag; after a loss it gives up at
        // 5 s.
        spinUntil([&] { return atSender == sent; }, 5000);
        perDrag = atSender - before;
    }
    state.counters["at_sender_per_drag"] = double(perDrag);
    // Loss and latencies cover all drags, the count above only the last.
    state.counters["lost"] = double(sent - atSender);
    state.counters["shortest_move_px"] = shortest;
    state.counters["latency_median_ms"] = percentile(latencies, 0.5);
    state.counters["latency_p95_ms"] = percentile(latencies, 0.95);
    state.counters["latency_max_ms"] = percentile(latencies, 1.0);
    // The session is stopped and awaited while the WebSocket is still open; the socket is closed
    // last.
    QCoro::waitFor(provider._stopRemoteControlAndWait(false));
    provider.dispose();
    mirror.killSender();
    ws.disconnect();
}
// Real time is reported because the drag is mostly waiting, which CPU time would not show.
BENCHMARK(BM_TouchToSenderLatency)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the application object is built, which picks the platform then; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
