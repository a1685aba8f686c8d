// The favourite-song overrides laid over an answer: 200 overrides the app recorded (favourites
// and unfavourites, some for songs on the page, most not) applied to a first page of 50 songs,
// with the total rule (goal under 0.5 ms).
#include "kugoumusic/data/services/kugou_music_home_service.h"

#include <benchmark/benchmark.h>

namespace {

QList<KugouPlaylistSong> pageOf50()
{
    QList<KugouPlaylistSong> songs;
    for (int i = 0; i < 50; ++i) {
        KugouPlaylistSong song;
        song.songId = QString::number(70000 + i);
        song.songName = QStringLiteral("曲目 %1").arg(i);
        song.singerName = QStringLiteral("歌手 %1").arg(i % 7);
        song.songExtraId = QString::number(i + 1);
        songs.append(song);
    }
    return songs;
}

void BM_ApplyFavoriteOverrides(benchmark::State &state)
{
    using Service = KugouMusicHomeService;
    qint64 now = 1000;
    Service::_setFavoriteOverrideClock([&now] { return now; });
    Service::_clearFavoriteSongOverrides();
    // 200 overrides: 20 unfavourite songs on the page, 30 favourite songs on the page (written
    // with a leading zero, matched as integers, moved to the top), 150 favourite songs the answer
    // does not list yet.
    for (int i = 0; i < 200; ++i) {
        if (i < 20)
            Service::_recordFavoriteSongOverride(false, QString::number(i + 1), QString::number(70000 + i));
        else if (i < 50)
            Service::_recordFavoriteSongOverride(true, QString::number(i + 1), QStringLiteral("0") + QString::number(70000 + i));
        else
            Service::_recordFavoriteSongOverride(true, QString::number(i), QString::number(90000 + i));
    }
    const QList<KugouPlaylistSong> page = pageOf50();
    for (auto _ : state) {
        const auto result = Service::_applyFavoriteSongOverrides(1, page, 50);
        benchmark::DoNotOptimize(result);
    }
    const auto result = Service::_applyFavoriteSongOverrides(1, page, 50);
    state.counters["songs_out"] = double(result.songs.size());
    state.counters["total_out"] = double(result.total);
    Service::_clearFavoriteSongOverrides();
    Service::_setFavoriteOverrideClock({});
}
BENCHMARK(BM_ApplyFavoriteOverrides)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
