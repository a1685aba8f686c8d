// The lyrics view with a 2,000-line lyric: one playback notification (track description, request
// key, line search and timer re-arm, no I/O; goal under 50 µs), parsing the LRC text (goal under
// 5 ms), and painting frames while the view scrolls to the next line offscreen at 480 x 1040
// (goal under 8 ms a frame).

#include "data/models/lyric_model.h"
#include "data/models/music_model.h"
#include "data/services/lyric_service.h"
#include "data/services/websocket_service.h"
#include "screens/lyrics/lyrics_list.h"
#include "screens/lyrics/lyrics_page.h"
#include "providers/music_provider.h"

#include "sim_lyrics_routes.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString longLrc() { return devicesim::SimLyrics::lrcFixture(QStringLiteral("long")); }

struct Page {
    WebSocketService socket;
    MusicProvider music{nullptr, &socket};
    QWidget window;
    LyricsPage *page = nullptr;
    Page()
    {
        MusicModel::Overrides o;
        o.artist = QStringLiteral("Mira Vale");
        o.duration = 3'000'000;
        music.setCurrentPlayingMusic(MusicModel(QStringLiteral("Long Song"), QStringLiteral("/m/long.flac")).copyWith(o));
        music.updateRealTimeProgress(600'000, 3'000'000, true, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        window.resize(480, 1040);
        LyricsPage::Inputs in;
        in.playerCoverRect = QRectF(40, 80, 400, 400);
        page = new LyricsPage(std::move(in), LyricsPage::Services{&music, nullptr}, &window);
        page->setGeometry(window.rect());
        window.show();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 600)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        page->_adoptResolvedLyric(LyricService::_parseLrcContent(longLrc()), false);
        QApplication::processEvents();
    }
};

void BM_Notification(benchmark::State &state)
{
    Page p;
    for (auto _ : state)
        Q_EMIT p.music.changed();
}
BENCHMARK(BM_Notification)->Unit(benchmark::kMicrosecond);

void BM_ParseLrc(benchmark::State &state)
{
    const QString text = longLrc();
    for (auto _ : state) {
        LyricModel model = LyricService::_parseLrcContent(text);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_ParseLrc)->Unit(benchmark::kMillisecond);

void BM_ScrollFrames(benchmark::State &state)
{
    Page p;
    LyricsListView *list = p.page->listView();
    QImage frame(p.page->size(), QImage::Format_ARGB32_Premultiplied);
    const double from = 400 * list->lineHeight();
    double worst = 0;
    int frames = 0;
    for (auto _ : state) {
        // One 360 ms scroll to the next line at 60 Hz is about 22 frames.
        for (int i = 0; i <= 22; ++i) {
            list->setOffset(from + list->lineHeight() * i / 22.0);
            QElapsedTimer t;
            t.start();
            frame.fill(Qt::black);
            p.page->render(&frame);
            worst = std::max(worst, t.nsecsElapsed() / 1e6);
            ++frames;
        }
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_ScrollFrames)->Iterations(10)->Unit(benchmark::kMillisecond);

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
