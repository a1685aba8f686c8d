// The favourites hub's paging: a further page of 100 merged into a section of 10,000 entries by
// stable key.
#include "features/unified_favorites/application/favorite_hub_controller.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

namespace {

QList<FavoriteItem> kugouSongs(int from, int count)
{
    QList<FavoriteItem> out;
    out.reserve(count);
    for (int i = from; i < from + count; ++i) {
        const QString id = QString::number(100000 + i);
        out.append(FavoriteItem{.source = FavoriteSource::kugou, .resourceType = FavoriteResourceType::song,
                                .role = FavoriteMembershipRole::saved, .title = QStringLiteral("Song ") + id,
                                .subtitle = QStringLiteral("Singer"), .isPlayable = true,
                                .ref = KugouSongFavoriteRef{.songId = id, .title = QStringLiteral("Song ") + id}});
    }
    return out;
}

// Half of the page is new, half repeats held entries: both paths of the merge run.
void BM_MergePageIntoSection10000(benchmark::State &state)
{
    const QList<FavoriteItem> held = kugouSongs(0, 10000);
    const QList<FavoriteItem> page = kugouSongs(9950, 100);
    qsizetype size = 0;
    for (auto _ : state) {
        const QList<FavoriteItem> merged = FavoriteHubController::mergeByStableKey(held, page);
        size = merged.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["entries"] = double(size);
}
BENCHMARK(BM_MergePageIntoSection10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
