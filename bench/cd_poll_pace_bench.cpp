// The CD page's poll pace against the simulated player on loopback: two minutes of the page's own
// schedule per disc state, driven on a fake clock (each poll fires when the page's timer says),
// so a run takes well under a second. Counters: requests (in the two minutes, the first one
// included) and goal, the most the pace allows: reading 1 s until the 60-s give-up, ready 5 s,
// metadata pending 2 s for 30 s then 10 s, no disc 3 s, not an audio CD 5 s, a failed reply none.
#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/storage/cd_track_list_screen.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include "device_simulator.h"
#include "storage_bench_rig.h"
#include "sim_cd_routes.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

using storagebench::Rig;
using storagebench::waitUntil;

const QString kHost = QStringLiteral("127.0.172.6");
const QString kSn = QStringLiteral("CD-BENCH-1");
constexpr qint64 kWindowMs = 120000;


void runPace(benchmark::State &state, const QString &discState, bool metadataPending, int goal)
{
    PreferencesUtils::instance().init();
    devicesim::SimConfig config;
    config.address = QHostAddress(kHost);
    config.sn = kSn;
    devicesim::DeviceSimulator sim(config);
    if (!sim.start()) {
        state.SkipWithError("the simulated player did not start on 127.0.172.6");
        return;
    }
    Rig rig;
    if (!rig.connect(QStringLiteral("CD Bench"), kHost, kSn)) {
        state.SkipWithError("the app did not connect to the simulated player");
        return;
    }
    int requests = 0;
    for (auto _ : state) {
        sim.http().clearRequests();
        sim.cdScript() = devicesim::SimCdScript();
        sim.cdScript().steps = {devicesim::SimCdScript::Step{discState, metadataPending, 0}};
        qint64 now = 0;
        CdTrackListScreen::Services services;
        services.monotonicMs = [&now] { return now; };
        rig.root->push(new AppPageRoute([services] { return new CdTrackListScreen(services); }));
        auto polls = [&sim] { return int(sim.requests(QStringLiteral("/music/cd/current-tracks")).size()); };
        auto *screen = [&rig]() -> CdTrackListScreen * {
            waitUntil([&rig] { return rig.root->currentRoute() && !rig.root->isTransitionRunning(); });
            return qobject_cast<CdTrackListScreen *>(rig.root->currentRoute()->page());
        }();
        if (!screen || !waitUntil([&] { return polls() == 1 && !screen->isLoadInFlight(); })) {
            state.SkipWithError("the first poll did not arrive");
            return;
        }
        // Fire each poll when the page's timer would, until the two minutes are over.
        while (true) {
            const std::optional<int> next = screen->scheduledPollMs();
            if (!next || now + *next > kWindowMs)
                break;
            now += *next;
            const int before = polls();
            screen->_pollTimerFired();
            if (!waitUntil([&] { return polls() > before && !screen->isLoadInFlight(); })) {
                state.SkipWithError("a poll was not answered");
                return;
            }
        }
        requests = polls();
        rig.root->pop();
        waitUntil([&rig] { return !rig.root->isTransitionRunning(); });
    }
    state.counters["requests"] = requests;
    state.counters["goal"] = goal;
    if (requests > goal)
        state.SkipWithError("the page polled faster than its pace");
}

void BM_CdPollReading(benchmark::State &state) { runPace(state, QStringLiteral("reading"), false, 1 + 60); }
void BM_CdPollReady(benchmark::State &state) { runPace(state, QStringLiteral("ready"), false, 1 + 24); }
void BM_CdPollMetadataPending(benchmark::State &state) { runPace(state, QStringLiteral("ready"), true, 1 + 15 + 9); }
void BM_CdPollNoDisc(benchmark::State &state) { runPace(state, QStringLiteral("no_disc"), false, 1 + 40); }
void BM_CdPollUnsupportedDisc(benchmark::State &state) { runPace(state, QStringLiteral("unsupported_disc"), false, 1 + 24); }
void BM_CdPollFailed(benchmark::State &state) { runPace(state, QStringLiteral("failed"), false, 1); }
BENCHMARK(BM_CdPollReading)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CdPollReady)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CdPollMetadataPending)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CdPollNoDisc)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CdPollUnsupportedDisc)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CdPollFailed)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
