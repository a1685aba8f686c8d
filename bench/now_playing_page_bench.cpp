// The now-playing page offscreen: which rows repaint while the position advances, the page's
// processor share while idle with a track playing, the UI thread's part of a cover change, and the
// frame times of the palette cross-fade.
//
// The idle measure runs 60 s by default (VH_BENCH_IDLE_SECONDS shortens it); run it under
// `perf stat -e task-clock` to compare with the figure it reports itself.

#include "data/models/music_model.h"
#include "data/services/websocket_service.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_cover.h"
#include "screens/music_screen/progress_view.h"
#include "screens/music_screen/song_info_view.h"
#include "screens/music_screen/transport_row.h"
#include "kit/widgets/player/home_audio_stream_volume_bar.h"
#include "kit/widgets/player/music_blur_gradient_background.h"
#include "providers/music_provider.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

MusicModel playingSong(const QString &title, const QString &localCover = QString())
{
    MusicModel::Overrides o;
    o.artist = QStringLiteral("Blue Meridian");
    o.format = QStringLiteral("flac");
    o.sampleRate = 192000;
    o.bitDepth = 24;
    o.channels = 2;
    o.duration = 240000;
    if (!localCover.isEmpty())
        o.localPath = localCover;
    return MusicModel(title, QStringLiteral("/storage/music/") + title + QStringLiteral(".flac")).copyWith(o);
}

// A page in a phone-sized window over its own playback state, no device behind it.
struct Page {
    WebSocketService socket;
    MusicProvider music{nullptr, &socket};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    MusicScreen *screen = nullptr;

    Page()
    {
        window->resize(402, 874);
        screen = new MusicScreen(MusicScreen::Providers{&music, nullptr, nullptr, nullptr}, window.get());
        screen->setGeometry(window->rect());
        window->show();
        settle(200);
    }
    ~Page() { window.reset(); }
    static void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One second of a playing track: the position advances on the playback state's own timer.
// Only the progress row may repaint; `other_row_paints` counts the paints of every other row.
void BM_ProgressTicksRepaintOnlyTheProgressRow(benchmark::State &state)
{
    Page page;
    page.music.setCurrentPlayingMusic(playingSong(QStringLiteral("Echo River")));
    page.music.setPlayingState(true);
    Page::settle(300);
    int progress = 0, others = 0;
    for (auto _ : state) {
        const int p0 = page.screen->progress()->paintCount();
        const int o0 = page.screen->songInfo()->paintCount() + page.screen->transport()->paintCount()
                       + page.screen->cover()->paintCount() + page.screen->volumeRow()->paintCount();
        Page::settle(1000);
        progress += page.screen->progress()->paintCount() - p0;
        others += page.screen->songInfo()->paintCount() + page.screen->transport()->paintCount()
                  + page.screen->cover()->paintCount() + page.screen->volumeRow()->paintCount() - o0;
    }
    state.counters["progress_paints_per_s"] = double(progress) / double(state.iterations());
    state.counters["other_row_paints"] = others;
}
BENCHMARK(BM_ProgressTicksRepaintOnlyTheProgressRow)->Iterations(3)->Unit(benchmark::kMillisecond);

// The page open with a track playing and nothing else happening: the share of one core the
// process uses (goal: under 2 %).
void BM_IdlePlayingPageCpu(benchmark::State &state)
{
    const int seconds = qEnvironmentVariableIsSet("VH_BENCH_IDLE_SECONDS") ? qEnvironmentVariableIntValue("VH_BENCH_IDLE_SECONDS") : 60;
    Page page;
    page.music.setCurrentPlayingMusic(playingSong(QStringLiteral("Echo River")));
    page.music.setPlayingState(true);
    Page::settle(1000);
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        share = (cpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9);
    }
    state.counters["cpu_percent"] = share * 100;
}
BENCHMARK(BM_IdlePlayingPageCpu)->Iterations(1)->Unit(benchmark::kSecond);

// A track change to a song with a large local cover. `ui_thread_ms` is how long the UI thread is
// held by the change (the decode runs elsewhere); the benchmark's time is until the new picture shows.
void BM_CoverChangeDecodesOffTheUiThread(benchmark::State &state)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 8; ++i) {
        QImage image(2400, 2400, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 2400, 2400);
        g.setColorAt(0, QColor::fromHsv(i * 40 % 360, 200, 220));
        g.setColorAt(1, QColor::fromHsv((i * 40 + 120) % 360, 180, 60));
        p.fillRect(image.rect(), g);
        p.end();
        files << dir.filePath(QStringLiteral("cover%1.png").arg(i));
        image.save(files.last());
    }
    Page page;
    int n = 0;
    double uiWorst = 0, uiTotal = 0;
    for (auto _ : state) {
        QElapsedTimer ui;
        ui.start();
        page.music.setCurrentPlayingMusic(playingSong(QStringLiteral("Song %1").arg(n), files.at(n % files.size())));
        const double held = double(ui.nsecsElapsed()) / 1e6;
        uiWorst = std::max(uiWorst, held);
        uiTotal += held;
        QEventLoop loop;
        QObject::connect(page.screen->cover(), &MusicScreenCover::pictureChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        ++n;
    }
    state.counters["ui_thread_ms"] = uiTotal / double(state.iterations());
    state.counters["ui_thread_worst_ms"] = uiWorst;
}
BENCHMARK(BM_CoverChangeDecodesOffTheUiThread)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The palette cross-fade over a full desktop window: each frame of the 450 ms fade painted offscreen
// at the window's pixel ratio (argument: 1 or 2). `worst_frame_ms` must stay under 16.7 for 60 fps.
void BM_PaletteCrossFadeFrames(benchmark::State &state)
{
    const int ratio = int(state.range(0));
    MusicBlurGradientBackground background;
    background.resize(1280, 720);
    background.show();
    background.setColors(qRgb(40, 80, 160), std::nullopt);
    QImage frame(background.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    {
        // The first paint sets up the raster engine; it is no frame of a fade.
        QPainter p(&frame);
        background.render(&p);
    }
    double worst = 0, total = 0;
    int frames = 0;
    bool warm = false;
    for (auto _ : state) {
        background.setColors(warm ? qRgb(180, 90, 40) : qRgb(30, 120, 90), std::nullopt);
        warm = !warm;
        QElapsedTimer fade;
        fade.start();
        while (fade.elapsed() < MusicBlurGradientBackground::kCrossFadeMs) {
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            QPainter p(&frame);
            background.render(&p);
            p.end();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
        }
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["mean_frame_ms"] = frames ? total / frames : 0;
}
BENCHMARK(BM_PaletteCrossFadeFrames)->Arg(1)->Arg(2)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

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
