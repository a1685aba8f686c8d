#include "remotertc/services/touch_stream_controller.h"

#include <QtCore/QLineF>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <optional>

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
        TouchStreamController controller(
            [&](const TouchStreamEvent &e) {
                ++count;
                const QPointF p(e.x, e.y);
                if (e.action == TouchStreamAction::move && last)
                    shortest = std::min(shortest, QLineF(*last, p).length());
                last = p;
            },
            16, [&] { return clock; });
        controller.handlePointerDown({0, 0});
        for (int t = 4; t < 2000; t += 4) {
            clock += 4;
            // Slow at the start, still for a while, then fast: thinning by time and by distance.
            const double x = t < 500 ? t * 0.05 : t < 800 ? 25.0 : 25.0 + (t - 800) * 0.5;
            controller.handlePointerMove({x, x / 2});
        }
        clock += 4;
        controller.handlePointerUp({625, 312.5});
        sent = count;
        benchmark::DoNotOptimize(count);
    }
    state.counters["sent"] = double(sent);
    state.counters["shortest_move_px"] = shortest;
}
BENCHMARK(BM_TwoSecondDrag);

} // namespace

BENCHMARK_MAIN();
