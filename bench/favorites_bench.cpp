// The favourites hub's paging: a further page of 100 merged into a section of 10,000 entries by
// stable key.
#include "features/unified_favorites/application/favorite_hub_controller.h"
#include "features/unified_favorites/application/favorite_playback_coordinator.h"
#include "providers/music_provider.h"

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

// Half of the page is new, half repeats held entries: both paths of the merge run. The section is
// held as the hub holds it, grown page by page.
void BM_MergePageIntoSection10000(benchmark::State &state)
{
    FavoriteItemList held;
    for (int from = 0; from < 10000; from += 100)
        held.appendNew(kugouSongs(from, 100));
    const QList<FavoriteItem> page = kugouSongs(9950, 100);
    qsizetype size = 0;
    for (auto _ : state) {
        const FavoriteItemList merged = FavoriteHubController::mergeByStableKey(held, page);
        size = merged.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["entries"] = double(size);
}
BENCHMARK(BM_MergePageIntoSection10000)->Unit(benchmark::kMillisecond);

// Every shown row asks its state on each playback notification: 500 rows of the three kinds that
// compare differently (library songs by playback identity, Kugou and NetEase songs by id and
// title), while a Kugou HiFi song plays.
void BM_StateFor500Rows(benchmark::State &state)
{
    MusicProvider music;
    const MusicModel playing = MusicModel::Builder(QStringLiteral("Song 100250"), QStringLiteral("external_kugou:100250"))
                                   .set(MusicModel::Text::title, QStringLiteral("Song 100250"))
                                   .set(MusicModel::Text::artist, QStringLiteral("Singer"))
                                   .build();
    music.syncThirdPartyPlaybackSnapshotFromHttp(QStringLiteral("Album"), QStringLiteral("Singer"), playing, 200000,
                                                 QStringLiteral("100250"), {}, QStringLiteral("com.velmora.kugouhifi"),
                                                 QStringLiteral("Song 100250"));
    QList<FavoriteItem> rows = kugouSongs(0, 300);
    for (int i = 0; i < 100; ++i) {
        const QString title = QStringLiteral("Track %1").arg(i);
        const MusicModel song = MusicModel::Builder(title, QStringLiteral("/music/a/%1.flac").arg(i))
                                    .set(MusicModel::Text::title, title)
                                    .build();
        rows.append(FavoriteItem{.source = FavoriteSource::local, .resourceType = FavoriteResourceType::song,
                                 .role = FavoriteMembershipRole::saved, .title = title, .isPlayable = true,
                                 .ref = LocalSongFavoriteRef{.music = song}});
    }
    for (int i = 0; i < 100; ++i) {
        NetEaseCard card;
        card.id = QString::number(500 + i);
        card.title = QStringLiteral("Cloud %1").arg(i);
        rows.append(FavoriteItem{.source = FavoriteSource::netease, .resourceType = FavoriteResourceType::song,
                                 .role = FavoriteMembershipRole::liked, .title = card.title, .isPlayable = true,
                                 .ref = NetEaseCardFavoriteRef{.card = card}});
    }
    FavoritePlaybackCoordinator coordinator(nullptr, &music);
    int selected = 0;
    for (auto _ : state) {
        selected = 0;
        for (const FavoriteItem &row : std::as_const(rows))
            selected += coordinator.stateFor(row, music) != FavoritePlaybackState::idle;
        benchmark::DoNotOptimize(selected);
    }
    state.counters["selected"] = selected;
}
BENCHMARK(BM_StateFor500Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
