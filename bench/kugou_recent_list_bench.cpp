// The Kugou recent plays offscreen: a list of 500 songs, and a playback notification that moves
// the playing song a row at a time. Each notification asks every row whether it is the current
// song and repaints the rows whose mark changes. Goal: under 2 ms per notification.
#include "kugoumusic/data/models/kugou_mine_recent_song_models.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/pages/kugou_recent_playback_page.h"
#include "kit/navigation/app_scope.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

void spin(std::chrono::milliseconds ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// 500 recent songs, answered at once.
class FullHistory : public KugouMusicHomeService {
public:
    // Ignores both arguments. There is no co_await before the co_return, so the task completes
    // without waiting on anything.
    QCoro::Task<KugouMineRecentSongsPayload> _fetchMineRecentPlayedSongs(bool, std::optional<std::chrono::milliseconds>) override
    {
        KugouMineRecentSongsPayload p;
        for (int i = 0; i < 500; ++i) {
            KugouSong s;
            s.songId = QString::number(700000 + i);
            s.songName = QStringLiteral("最近播放 %1").arg(i + 1);
            s.singerName = QStringLiteral("林间乐队 %1").arg(i % 17);
            s.albumName = QStringLiteral("专辑 %1").arg(i % 23);
            s.qualityLabel = i % 3 ? QStringLiteral("flac") : QStringLiteral("hires");
            p.songs << s;
        }
        p.count = p.songs.size();
        co_return p;
    }
};

void BM_RecentPlaybackNotification(benchmark::State &state)
{
    ThemeProvider theme;
    MusicProvider music;
    QWidget window;
    AppScope::publish(&window, &theme);
    AppScope::publish(&window, &music);
    window.resize(402, 874);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new KugouRecentPlaybackPage(500, std::make_shared<FullHistory>(), &window);
    layout->addWidget(page);
    window.show();
    // The loop below depends on this wait: at(0) and the remainder by the list's size both need a
    // list that is not empty.
    spin(std::chrono::milliseconds(300));
    std::vector<double> costs;
    int row = 0;
    for (auto _ : state) {
        // Taken from the page's own list, so the announced song id is one that a row carries. The
        // lookup stays outside the timed part.
        const KugouSong &song = page->songs().at(row);
        QElapsedTimer t;
        t.start();
        // Sets the device's current track and notifies every listener, the page among them.
        music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({song.albumName, song.singerName, song.coverUrl, song.qualityLabel, song.songId,
                          song.songName});
        // Widgets that call update() only queue a repaint; handling the events here brings that
        // painting into the measured time.
        QCoreApplication::processEvents();
        costs.push_back(double(t.nsecsElapsed()) / 1e6);
        // Wraps to the first row after the last. With 300 iterations over 500 songs it stops short
        // of that, so every notification names a different row.
        row = (row + 1) % int(page->songs().size());
    }
    std::sort(costs.begin(), costs.end());
    if (!costs.empty()) {
        double sum = 0;
        for (double c : costs)
            sum += c;
        state.counters["ms_per_notification_mean"] = sum / double(costs.size());
        // For 300 samples this is index 285 of the sorted costs.
        state.counters["ms_per_notification_p95"] = costs[std::min(costs.size() - 1, costs.size() * 95 / 100)];
        state.counters["ms_per_notification_max"] = costs.back();
    }
    window.hide();
    // Deleted by hand so that the page is gone before the providers are withdrawn. A deleted child
    // leaves its parent, so the window does not delete it a second time.
    delete page;
    AppScope::unpublish(&window, &music);
    AppScope::unpublish(&window, &theme);
}

} // namespace

BENCHMARK(BM_RecentPlaybackNotification)->Iterations(300)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to precede QApplication, which chooses its platform plugin on construction; an existing
    // setting is kept.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : QByteArray("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
