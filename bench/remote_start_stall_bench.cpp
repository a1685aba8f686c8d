// The start of the player's screen as the page runs it: the WebRTC run time, the session's
// connection, the signalling with the simulated player's sender and its first picture. Measured
// on the UI thread: its longest stall while the start runs (goal: none above 50 ms), from a 1 ms
// timer that notes every gap between its ticks; and where the time to the first picture goes
// (run time ready, start sent, answer sent, ICE connected, video track, first picture).
// GStreamer starts with a registry of its own, as on a first start of the app (the worst case).
// Runs only in a network namespace with loopback alone, as root:
//   unshare -n sh -c 'ip link set lo up && exec ./remote_start_stall_bench'
#include "data/services/websocket_service.h"
#include "plugins/webrtc/gst_webrtc_plugin.h"
#include "remotertc/providers/remote_control_provider.h"
#include "remotertc/services/remote_webrtc_service.h"

#include "device_simulator.h"
#include "sim_screen_mirror.h"
#include "sim_ws_behaviour.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkInterface>
#include <QtWidgets/QApplication>

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include <functional>
#include <optional>

namespace {

bool isolatedNetwork()
{
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        if (!(i.flags() & QNetworkInterface::IsLoopBack))
            return false;
    return true;
}

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The longest gap between two turns of the UI thread's event loop while it runs.
struct StallWatch {
    QTimer ticker;
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longest = 0;
    StallWatch()
    {
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [this] {
            const qint64 now = clock.elapsed();
            if (last >= 0)
                longest = std::max(longest, now - last);
            last = now;
        });
    }
    void start()
    {
        clock.start();
        last = -1;
        longest = 0;
        ticker.start();
    }
    void stop() { ticker.stop(); }
};

void BM_StartToFirstPicture(benchmark::State &state)
{
    if (!isolatedNetwork()) {
        state.SkipWithError("needs a network namespace with only loopback (unshare -n, as root)");
        return;
    }
    const QString host = QStringLiteral("127.0.144.10");
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    config.httpPort = 6433;
    config.webSocketPort = 5433;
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
    if (!QCoro::waitFor(ws.connect(QStringLiteral("ws://%1:%2").arg(host).arg(config.webSocketPort)))) {
        state.SkipWithError("the simulated player's WebSocket did not answer");
        return;
    }
    ws.setSessionTargetHost(host, QStringLiteral("bench"));

    StallWatch watch;
    QElapsedTimer since;
    std::optional<qint64> runtimeAt, startSentAt, answerSentAt, iceAt, trackAt, pictureAt;
    QObject::connect(&sim, &devicesim::DeviceSimulator::webSocketMessage, &sim, [&](const QString &text) {
        if (!startSentAt && text.contains(QLatin1String("\"start_webrtc\"")))
            startSentAt = since.elapsed();
        if (!answerSentAt && text.contains(QLatin1String("\"answer\"")))
            answerSentAt = since.elapsed();
    });
    QObject::connect(&provider, &RemoteControlProvider::changed, &provider, [&] {
        auto *service = provider.webRtcService();
        if (service && !iceAt && service->isConnected())
            iceAt = since.elapsed();
        const auto stream = provider.remoteStream();
        if (!stream || trackAt)
            return;
        trackAt = since.elapsed();
        const auto tracks = stream->videoTracks();
        if (tracks.isEmpty() || !tracks.constFirst()->frameSource())
            return;
        RtcVideoFrameSource *source = tracks.constFirst()->frameSource();
        source->setListener({[&, source] {
            if (!pictureAt && !source->latestFrame().isNull())
                pictureAt = since.elapsed();
        }, {}});
    });

    const nlohmann::ordered_json start{{"width", 1280}, {"height", 720}, {"capture_fps", 30}};
    bool shown = false;
    for (auto _ : state) {
        watch.start();
        since.start();
        // As the page does: the run time first, then the session.
        QCoro::Task<> runtime = provider.prepareWebRtcRuntime();
        bool ready = false;
        QCoro::connect(std::move(runtime), &provider, [&] {
            ready = true;
            runtimeAt = since.elapsed();
        });
        spinUntil([&] { return ready; }, 60000);
        bool started = false;
        bool ended = false;
        QCoro::connect(provider.startRemoteControl(start), &provider, [&](bool ok) {
            started = ok;
            ended = true;
        });
        shown = spinUntil([&] { return ended && pictureAt.has_value(); }, 60000) && started;
        watch.stop();
    }
    if (!shown)
        state.SkipWithError("no first picture within a minute");
    auto at = [](const std::optional<qint64> &t) { return t ? double(*t) : -1.0; };
    state.counters["longest_ui_stall_ms"] = double(watch.longest);
    state.counters["runtime_ready_ms"] = at(runtimeAt);
    state.counters["start_sent_ms"] = at(startSentAt);
    state.counters["answer_sent_ms"] = at(answerSentAt);
    state.counters["connected_ms"] = at(iceAt);
    state.counters["video_track_ms"] = at(trackAt);
    state.counters["first_picture_ms"] = at(pictureAt);
    QCoro::waitFor(provider._stopRemoteControlAndWait(false));
    provider.dispose();
    mirror.killSender();
    ws.disconnect();
}
BENCHMARK(BM_StartToFirstPicture)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A registry of its own: GStreamer reads every plug-in again, as on the app's first start.
    QTemporaryDir registry;
    if (qEnvironmentVariableIsEmpty("GST_REGISTRY"))
        qputenv("GST_REGISTRY", registry.filePath(QStringLiteral("registry.bin")).toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
