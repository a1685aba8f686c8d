// The Kugou search page's per-keystroke and per-notification work: a page of 20 song records
// mapped into rows with 20 hints highlighted (goal: under 1 ms), and 200 result rows each asked
// whether they are the playing song on a playback notification (goal: under 2 ms).
#include "kugoumusic/presentation/pages/kugou_search_results.h"
#include "kugoumusic/presentation/pages/kugou_search_result_item.h"
#include "providers/music_provider.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

namespace {

QList<KugouSong> songs(int n)
{
    QList<KugouSong> out;
    for (int i = 0; i < n; ++i) {
        KugouSong s;
        s.songId = QStringLiteral("ks%1").arg(i);
        s.songName = QStringLiteral("夏天的风 Love Story %1").arg(i);
        s.singerName = i % 2 ? QStringLiteral("Mira Vale") : QStringLiteral("林间");
        s.albumName = QStringLiteral("夏日");
        s.qualityLabel = i % 3 ? QStringLiteral("flac") : QStringLiteral("hi-res");
        out << s;
    }
    return out;
}

void BM_MapPageAndHighlightHints(benchmark::State &state)
{
    const QList<KugouSong> page = songs(20);
    QStringList hints;
    for (int i = 0; i < 20; ++i)
        hints << QStringLiteral("Love Story 夏天 live %1 loooo").arg(i);
    for (auto _ : state) {
        QList<KugouSearchListItem> rows;
        for (const KugouSong &s : page)
            rows << KugouSearchListItem::ofResult(KugouSearchRules::mapSong(s));
        int spans = 0;
        for (const QString &hint : hints)
            spans += int(KugouSearchRules::highlightText(hint, QStringLiteral("lo")).size());
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(spans);
    }
}

void BM_CurrentSongMatchPerNotification(benchmark::State &state)
{
    MusicProvider provider;
    const QList<KugouSong> rows = songs(200);
    provider.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
        .showPreview({rows[150].albumName, rows[150].singerName, QString(), rows[150].qualityLabel, rows[150].songId,
                      rows[150].songName, 200000});
    for (auto _ : state) {
        int playing = 0;
        for (const KugouSong &s : rows)
            playing += provider.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
                .isCurrentSong(s.singerName, s.songName, s.songId) ? 1 : 0;
        benchmark::DoNotOptimize(playing);
    }
}

} // namespace

BENCHMARK(BM_MapPageAndHighlightHints)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurrentSongMatchPerNotification)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : QByteArray("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
