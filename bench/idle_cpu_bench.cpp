// The app left alone: the built app (the host and data/app.so) connected to a simulated player
// that plays, both in processes of their own on loopback, the window a real one on a private X
// server (offscreen where there is none), the shell on Home, nothing touched. Over a minute:
// what the app's process spends of one core, from its own processor time; how often its threads
// wake (context switches of all its threads, a second); its resident size at the end.
#include "app_process_rig.h"

#include <benchmark/benchmark.h>

namespace {

const QString kHost = QStringLiteral("127.0.126.20");
const QString kSn = QStringLiteral("VLM0000126");

void BM_IdleConnectedPlaying(benchmark::State &state)
{
    const int seconds = int(state.range(0));
    // VH_BENCH_OFFSCREEN=1 runs the app offscreen, for comparison.
    std::optional<apprig::XServer> x;
    if (!qEnvironmentVariableIsSet("VH_BENCH_OFFSCREEN"))
        x.emplace();
    const QString display = x ? x->display() : QString();
    apprig::PlayerSession player(kHost, kSn);
    if (!player.isReady()) {
        state.SkipWithError("the simulated player did not start");
        return;
    }
    QProcess app;
    app.setProcessEnvironment(player.environment(display));
    app.setProgram(apprig::binary(QStringLiteral("velmorahome")));
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start();
    if (!app.waitForStarted(10000)) {
        state.SkipWithError("the app did not start");
        return;
    }
    // Start-up, the automatic connection and the first reads settle first.
    apprig::waitMs(20000);
    double percent = 0;
    double wakeups = 0;
    for (auto _ : state) {
        const double before = apprig::cpuSeconds(app.processId());
        const QHash<QString, double> switchesBefore = apprig::threadSwitches(app.processId());
        QElapsedTimer clock;
        clock.start();
        apprig::waitMs(seconds * 1000);
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        const double after = apprig::cpuSeconds(app.processId());
        const QHash<QString, double> switchesAfter = apprig::threadSwitches(app.processId());
        if (before < 0 || after < 0) {
            state.SkipWithError("the app ended while it was measured");
            break;
        }
        percent = 100.0 * (after - before) / wall;
        wakeups = apprig::wakeupsBetween(switchesBefore, switchesAfter) / wall;
        state.SetIterationTime(wall);
    }
    const QByteArray now = player.get(QStringLiteral("/music/now_playing/v2"));
    state.counters["cpu_percent_of_core"] = percent;
    state.counters["wakeups_per_s"] = wakeups;
    state.counters["rss_mb"] = apprig::statusField(app.processId(), "VmRSS") / 1024.0;
    state.counters["player_playing"] = now.contains("\"isPlaying\":true") ? 1 : 0;
    state.counters["real_window"] = display.isEmpty() ? 0 : 1;
    apprig::stop(app);
}
BENCHMARK(BM_IdleConnectedPlaying)->Arg(60)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
