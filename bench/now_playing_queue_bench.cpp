// The queue sheet's two hot paths on one core: appending a 500-row page (CUE whole-file rows and
// their tracks mixed in) to a loaded window of 5,000 rows, and finding the playing row among
// 5,000 loaded rows after a track change, with one large CUE file whose tracks share a path.
// Goal: each under 4 ms.

#include "data/models/current_playlist_response.h"
#include "data/models/music_model.h"
#include "screens/music_screen/music_screen_queue_rules.h"
#include "screens/music_screen/queue_window.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

using namespace MusicScreenQueue;
using json = nlohmann::ordered_json;

namespace {

CurrentPlaylistItem rowOf(qint64 id, const std::string &path, qint64 track, qint64 durationMs)
{
    json r;
    r["id"] = id;
    r["title"] = "Song " + std::to_string(id);
    r["artist"] = "Artist";
    r["musicPath"] = path;
    r["trackId"] = track;
    r["duration"] = durationMs;
    r["isCue"] = track > 0 ? 1 : 0;
    return CurrentPlaylistItem::fromJson(r);
}

// Rows from id first on: every tenth row a CUE file's whole-file row followed by its 4 tracks,
// some of them percent-encoded; the rest plain files.
QList<CurrentPlaylistItem> mixedRows(qint64 first, int count)
{
    QList<CurrentPlaylistItem> rows;
    rows.reserve(count);
    qint64 id = first;
    while (rows.size() < count) {
        if (id % 10 == 0) {
            const std::string cue = "/m/disc%20" + std::to_string(id) + ".cue";
            rows.append(rowOf(id++, cue, 0, 0));
            for (int t = 1; t <= 4 && rows.size() < count; ++t)
                rows.append(rowOf(id++, cue + "#track" + std::to_string(t), t, 180000 + t * 1000));
        } else {
            rows.append(rowOf(id, "/m/song" + std::to_string(id) + ".flac", 0, 200000));
            ++id;
        }
    }
    return rows;
}

void BM_AppendCuePageToWindow(benchmark::State &state)
{
    const QList<CurrentPlaylistItem> window = mixedRows(1, 5000);
    const QList<CurrentPlaylistItem> page = mixedRows(6001, 500);
    for (auto _ : state) {
        state.PauseTiming();
        QueueWindow w;
        w._replacePlaylistItems(window, 0);
        w._ensurePlaylistDedupIndex();
        state.ResumeTiming();
        w._appendPlaylistItems(page);
        benchmark::DoNotOptimize(w.items().size());
    }
}
BENCHMARK(BM_AppendCuePageToWindow)->Unit(benchmark::kMillisecond);

void BM_CurrentRowAfterTrackChange(benchmark::State &state)
{
    // 4,000 plain rows, then one CUE file of 1,000 tracks of the same length but two.
    QList<CurrentPlaylistItem> rows = mixedRows(1, 4000);
    for (int t = 1; t <= 1000; ++t)
        rows.append(rowOf(10000 + t, "/m/big%20set.cue#track" + std::to_string(t), t, t % 500 == 0 ? 240000 : 180500));
    // The sheet matches against its loaded window, which keeps the rows' decoded paths.
    QueueWindow window;
    window._replacePlaylistItems(rows, 0);
    int step = 0;
    for (auto _ : state) {
        // Each pass is another track of the large file, as after a track change.
        const int track = 1 + (step++ * 37) % 1000;
        MusicModel::Overrides o;
        o.isCue = QStringLiteral("1");
        o.trackId = track;
        o.duration = track % 500 == 0 ? 240000 : 180500;
        const MusicModel music = MusicModel(QStringLiteral("Song"), QStringLiteral("/m/big set.cue#track") + QString::number(track)).copyWith(o);
        benchmark::DoNotOptimize(_resolveCurrentPlaylistItemIndex(window, &music, nullptr));
    }
}
BENCHMARK(BM_CurrentRowAfterTrackChange)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
