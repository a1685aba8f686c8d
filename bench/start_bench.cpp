// From starting the process until its window is mapped on a private X server: the built app
// (the host loading data/app.so, a simulated player saved as the last device and answering on
// loopback) beside a bare Qt window of the same size started from this executable, in turns in
// the same run so both see the same machine. Counters: the medians of each and their ratio.
#include "app_process_rig.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const QString kHost = QStringLiteral("127.0.126.21");
const QString kSn = QStringLiteral("VLM0000127");
constexpr int kTurns = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds from the start of the process until its first window is mapped.
std::optional<double> timeToWindow(apprig::MapWatcher &watcher, QProcess &process)
{
    watcher.drain();
    QElapsedTimer clock;
    clock.start();
    process.start();
    const bool mapped = process.waitForStarted(10000) && watcher.waitForMap(30000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    apprig::stop(process);
    if (!mapped)
        return std::nullopt;
    return ms;
}

void BM_WindowShown(benchmark::State &state)
{
    apprig::XServer x;
    if (!x.isRunning()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    apprig::MapWatcher watcher(x.display());
    apprig::PlayerSession player(kHost, kSn);
    if (!watcher.isReady() || !player.isReady()) {
        state.SkipWithError("the X connection or the simulated player did not start");
        return;
    }
    const QProcessEnvironment env = player.environment(x.display());
    auto process = [&env](const QString &program, const QStringList &arguments) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProgram(program);
        p->setArguments(arguments);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        return p;
    };
    // The first start of each lays out its data folder and warms the file cache.
    for (int i = 0; i < 2; ++i) {
        auto app = process(apprig::binary(QStringLiteral("velmorahome")), {});
        auto bare = process(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-window")});
        timeToWindow(watcher, *app);
        timeToWindow(watcher, *bare);
    }
    std::vector<double> appMs;
    std::vector<double> bareMs;
    for (auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            auto bare = process(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-window")});
            auto app = process(apprig::binary(QStringLiteral("velmorahome")), {});
            const std::optional<double> b = timeToWindow(watcher, *bare);
            const std::optional<double> a = timeToWindow(watcher, *app);
            if (!a || !b) {
                state.SkipWithError(a ? "the bare window was not shown" : "the app's window was not shown");
                return;
            }
            bareMs.push_back(*b);
            appMs.push_back(*a);
        }
        state.SetIterationTime(median(appMs) / 1000.0);
    }
    state.counters["app_ms"] = median(appMs);
    state.counters["bare_ms"] = median(bareMs);
    state.counters["ratio"] = median(appMs) / median(bareMs);
}
BENCHMARK(BM_WindowShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The reference: a bare Qt window of the app's size, shown at once.
int bareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 720);
    window.setWindowTitle(QStringLiteral("bare"));
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
