// The player's screen end to end: the simulated player's sender stamps every picture with its
// send time and number (bar codes in its top rows), the app receives it over WebRTC and the
// remote page's video view paints it. Measured at each paint: the stamp-to-paint latency (goal at
// the standard profile: median at most 120 ms, p95 at most 250 ms) and the share of the sent
// pictures that were painted (goal: at least 0.95); the high profile's figures beside them.
// Runs only in a network namespace with loopback alone, as root:
//   unshare -n sh -c 'ip link set lo up && exec ./remote_screen_latency_bench'
#include "data/services/websocket_service.h"
#include "plugins/webrtc/gst_webrtc_plugin.h"
#include "remotertc/providers/remote_control_provider.h"
#include "remotertc/screens/remote_screen_logic.h"
#include "remotertc/widgets/aligned_rtc_video_view.h"

#include "device_simulator.h"
#include "sim_screen_mirror.h"
#include "sim_ws_behaviour.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QPaintEvent>
#include <QtNetwork/QNetworkInterface>
#include <QtWidgets/QApplication>

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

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

bool isolatedNetwork()
{
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        if (!(i.flags() & QNetworkInterface::IsLoopBack))
            return false;
    return true;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// One bar code row of the sender's picture: `bits` blocks of 16 px, most significant first.
std::optional<quint64> readBars(const QImage &frame, int row, int bits)
{
    constexpr int block = 16;
    const int y = row * block + block / 2;
    if (frame.height() <= y || frame.width() < bits * block)
        return std::nullopt;
    quint64 value = 0;
    for (int i = 0; i < bits; ++i) {
        const int gray = qGray(frame.pixel(i * block + block / 2, y));
        value = (value << 1) | (gray > 128 ? 1u : 0u);
    }
    return value;
}

// The remote page's view, noting each picture it paints.
class TimedView final : public AlignedRTCVideoView {
public:
    using AlignedRTCVideoView::AlignedRTCVideoView;
    RemoteVideoRenderer *renderer = nullptr;
    bool recording = false;
    std::vector<double> latencies;
    std::set<quint64> painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const int before = framesRendered();
        AlignedRTCVideoView::paintEvent(event);
        if (!recording || framesRendered() == before || !renderer || !renderer->frameSource())
            return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch() & ((qint64(1) << 48) - 1);
        const QImage frame = renderer->frameSource()->latestFrame();
        const auto stamp = readBars(frame, 0, 48);
        const auto number = readBars(frame, 1, 32);
        if (!stamp || !number)
            return;
        latencies.push_back(double(now - qint64(*stamp)));
        painted.insert(*number);
    }
};

// A 5 s watch of the player's screen at one profile (0 standard, 1 high) on a 1920 x 1080 player.
void BM_StampToPaint(benchmark::State &state)
{
    if (!isolatedNetwork()) {
        state.SkipWithError("needs a network namespace with only loopback (unshare -n, as root)");
        return;
    }
    const bool high = state.range(0) == 1;
    const QString host = high ? QStringLiteral("127.0.144.9") : QStringLiteral("127.0.144.8");
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    config.httpPort = high ? 6432 : 6431;
    config.webSocketPort = high ? 5432 : 5431;
    devicesim::DeviceSimulator sim(config);
    devicesim::SimScreenMirror mirror(&sim);
    devicesim::SimScreenMirror::Script script;
    script.touchSize = devicesim::SimScreenMirror::TouchSize::Landscape1080p;
    mirror.setScript(script);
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
    // The profile as the page sends it to a player that takes its settings with the start.
    const remotescreen::AutoProfile profile = remotescreen::findAutoProfileById(high ? QStringLiteral("high") : QStringLiteral("standard"));
    const auto resolution = remotescreen::resolveAutoProfileResolution(profile, 1920, 1080);
    const nlohmann::ordered_json start = remotescreen::buildInitialRemoteControlConfig(resolution, profile.captureFps, profile.bitrateMbps, profile.qp);
    const bool connected = QCoro::waitFor(ws.connect(QStringLiteral("ws://%1:%2").arg(host).arg(config.webSocketPort)));
    ws.setSessionTargetHost(host, QStringLiteral("bench"));
    const bool started = connected && QCoro::waitFor(provider.startRemoteControl(start));
    if (!started || !spinUntil([&] { return provider.remoteStream() != nullptr; }, 30000)) {
        state.SkipWithError("the remote-screen session did not come up");
        provider.dispose();
        mirror.killSender();
        return;
    }
    RemoteVideoRenderer renderer;
    renderer.initialize();
    renderer.setSource(provider.remoteStream());
    TimedView view(&renderer);
    view.renderer = &renderer;
    view.resize(1280, 720);
    view.show();
    spinUntil([&] { return view.framesRendered() > 30; }, 20000); // past the first key frames

    double median = -1, p95 = -1, ratio = -1, fps = -1;
    for (auto _ : state) {
        view.latencies.clear();
        view.painted.clear();
        view.recording = true;
        QElapsedTimer watch;
        watch.start();
        spin(5000);
        view.recording = false;
        const double seconds = double(watch.elapsed()) / 1000.0;
        median = percentile(view.latencies, 0.5);
        p95 = percentile(view.latencies, 0.95);
        if (!view.painted.empty()) {
            // The sender numbers its pictures one after another: what it sent in the window is
            // the span between the first and the last number seen.
            const double sent = double(*view.painted.rbegin() - *view.painted.begin() + 1);
            ratio = double(view.painted.size()) / sent;
            fps = double(view.painted.size()) / seconds;
        }
    }
    state.counters["latency_median_ms"] = median;
    state.counters["latency_p95_ms"] = p95;
    state.counters["painted_ratio"] = ratio;
    state.counters["painted_fps"] = fps;
    state.counters["width"] = resolution.first;
    state.counters["height"] = resolution.second;
    state.counters["capture_fps"] = profile.captureFps;
    view.hide();
    renderer.clearSource();
    QCoro::waitFor(provider._stopRemoteControlAndWait(false));
    provider.dispose();
    mirror.killSender();
    ws.disconnect();
}
BENCHMARK(BM_StampToPaint)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
