// The Kugou playlist rows offscreen: 500 songs in the page's painted list, each asked whether it
// is the playing song on every playback notification (10 a second, a new song every tenth).
// Goal: under 2 ms per notification, with no more rows repainted than are on screen.
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kit/navigation/app_scope.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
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

struct Song {
    QString id;
    QString title;
    QString artist;
};

// Counts the rows each paint of the list covers.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(int rowHeight)
        : m_rowHeight(rowHeight)
    {
    }
    int rows = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                rows += (r.height() + m_rowHeight - 1) / m_rowHeight;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_rowHeight;
};

void BM_PlaylistRowsPerNotification(benchmark::State &state)
{
    std::vector<Song> songs;
    QList<KugouSongRowsView::Row> rows;
    for (int i = 0; i < 500; ++i) {
        songs.push_back({QStringLiteral("pl900-s%1").arg(i + 1), QStringLiteral("曲目 %1").arg(i + 1), QStringLiteral("歌手 %1").arg(i % 37)});
        rows.append({songs.back().title, songs.back().artist, QStringLiteral("flac"), QString(), songs.back().title});
    }

    ThemeProvider theme;
    MusicProvider provider;
    QWidget window;
    AppScope::publish(&window, &theme);
    AppScope::publish(&window, &provider);
    window.resize(402, 874);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(&window);
    scroll->setWidgetResizable(true);
    auto *list = new KugouSongRowsView(KugouSongRowsView::Style::playlist);
    list->setRows(rows);
    list->setCurrentMatcher([&provider, &songs](int index) {
        const Song &song = songs.at(std::size_t(index));
        return provider.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .isCurrentSong(song.artist, song.title, song.id);
    });
    QObject::connect(&provider, &MusicProvider::changed, list, &KugouSongRowsView::refreshPlaying);
    scroll->setWidget(list);
    layout->addWidget(scroll);
    window.show();
    spin(std::chrono::milliseconds(300));

    PaintCounter counter(KugouSongRowsView::rowHeight(KugouSongRowsView::Style::playlist) + KugouSongRowsView::kSpacing);
    list->installEventFilter(&counter);
    const int visibleRows = scroll->viewport()->height() / KugouSongRowsView::rowHeight(KugouSongRowsView::Style::playlist) + 2;

    std::vector<double> costs;
    int paintedMax = 0;
    int tick = 0;
    for (auto _ : state) {
        counter.rows = 0;
        QElapsedTimer work;
        work.start();
        if (tick % 10 == 0) {
            const Song &next = songs.at(std::size_t((tick / 10) * 7 % 20));
            provider.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
                .showPreview({QStringLiteral("专辑"), next.artist, QString(), QStringLiteral("flac"), next.id,
                              next.title});
        } else {
            provider.setCurrentPosition(double(tick) / 10.0);
        }
        ++tick;
        QCoreApplication::processEvents();
        costs.push_back(double(work.nsecsElapsed()) / 1e6);
        paintedMax = std::max(paintedMax, counter.rows);
        state.PauseTiming();
        spin(std::chrono::milliseconds(std::max<qint64>(0, 100 - work.elapsed())));
        state.ResumeTiming();
    }
    std::sort(costs.begin(), costs.end());
    if (!costs.empty()) {
        double sum = 0;
        for (double c : costs)
            sum += c;
        state.counters["ms_per_notification_mean"] = sum / double(costs.size());
        state.counters["ms_per_notification_p95"] = costs[std::min(costs.size() - 1, costs.size() * 95 / 100)];
        state.counters["ms_per_notification_max"] = costs.back();
    }
    state.counters["painted_rows_max"] = paintedMax;
    state.counters["visible_rows"] = visibleRows;
    state.counters["playing_rows"] = int(list->playingRows().size());
    window.hide();
    AppScope::unpublish(&window, &provider);
    AppScope::unpublish(&window, &theme);
}

} // namespace

BENCHMARK(BM_PlaylistRowsPerNotification)->Iterations(60)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : QByteArray("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
