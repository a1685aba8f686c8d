// The Kugou category and curated grids offscreen: 200 category cards and 200 curated albums in
// their tabs, scrolled a step at a time with every frame painted. The covers are drawn once and
// then come from the artwork cache. Goal: under 16 ms a frame for each grid.
#include "kugoumusic/presentation/pages/kugou_category_library_tab.h"
#include "kugoumusic/presentation/pages/kugou_selected_albums_tab.h"
#include "kugoumusic/presentation/state/kugou_category_item.h"
#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kit/navigation/app_scope.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace {

// Measures two grid tabs through one shared path: a benchmark passes a factory to runGrid, which
// fills a home provider, puts the tab in a phone-sized window, warms it up and hands its scroll
// area to scrollFrames. The window has to be shown and the event loop run for a while before the
// scroll range is read, since layout and first paints happen there. Frame costs are gathered one
// by one and reported as mean, 95th percentile and maximum, because the library's own figure is
// only an average.
void spin(std::chrono::milliseconds ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<KugouMusicHomeProvider> filledHome()
{
    auto home = std::make_unique<KugouMusicHomeProvider>();
    // Replaces the restore step with a coroutine that finishes at once, so it waits for nothing.
    home->setAuthRestore([](bool) -> QCoro::Task<> { co_return; });
    static const char *names[] = {"流行", "摇滚", "古典", "爵士", "民谣", "电子", "DSD", "Hi-Res"};
    for (int i = 0; i < 200; ++i) {
        KugouCategoryItem category;
        category.id = QString::number(700 + i);
        // The name repeats every 8 entries and the number rises with each round, which keeps all
        // 200 titles distinct: i = 9 gives the second name with 2, i = 199 the eighth with 25.
        category.title = QString::fromUtf8(names[i % 8]) + QString::number(i / 8 + 1);
        home->categories.append(category);
        KugouCollectionItem album;
        album.albumId = QStringLiteral("fa%1").arg(i);
        album.title = QStringLiteral("甄选专辑 %1").arg(i + 1);
        album.subtitle = QStringLiteral("Aurora Orchestra · 2026");
        album.qualityBadge = i % 2 ? QStringLiteral("Hi-Res") : QStringLiteral("母带");
        home->featuredAlbums.append(album);
    }
    return home;
}

// Scrolls the area by a step per frame and paints it, measuring each frame.
void scrollFrames(benchmark::State &state, QAbstractScrollArea *area)
{
    QScrollBar *bar = area->verticalScrollBar();
    std::vector<double> costs;
    int direction = 1;
    for (auto _ : state) {
        QElapsedTimer frame;
        frame.start();
        int next = bar->value() + direction * 48;
        // Turns round on the frame that reaches an end, and the clamp below keeps the value in
        // range. With a maximum of 100 the positions run 48, 96, 100, 52, 4, 0 and then up again.
        if (next >= bar->maximum() || next <= 0)
            direction = -direction;
        bar->setValue(std::clamp(next, 0, bar->maximum()));
        // repaint() paints before it returns, where update() would only queue the work and could
        // merge several frames into one.
        area->viewport()->repaint();
        // Inside the timed span, so that events posted by the scroll are charged to the frame that
        // caused them.
        QCoreApplication::processEvents();
        costs.push_back(double(frame.nsecsElapsed()) / 1e6);
    }
    std::sort(costs.begin(), costs.end());
    // Without samples, back() and the index below would be undefined, so the counters are then
    // left out.
    if (!costs.empty()) {
        double sum = 0;
        for (double c : costs)
            sum += c;
        state.counters["ms_per_frame_mean"] = sum / double(costs.size());
        // The costs are sorted by now: with 120 frames the index is 114, the 115th smallest.
        state.counters["ms_per_frame_p95"] = costs[std::min(costs.size() - 1, costs.size() * 95 / 100)];
        state.counters["ms_per_frame_max"] = costs.back();
    }
}

void runGrid(benchmark::State &state, const std::function<QAbstractScrollArea *(KugouMusicHomeProvider *, QWidget *)> &make)
{
    ThemeProvider theme;
    MusicProvider music;
    // The providers and the home data are declared before the window, so they are destroyed after
    // it; the tab holds a raw pointer to the home data and dies with the window as its child.
    auto home = filledHome();
    QWidget window;
    AppScope::publish(&window, &theme);
    AppScope::publish(&window, &music);
    window.resize(402, 874);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QAbstractScrollArea *area = make(home.get(), &window);
    layout->addWidget(area);
    window.show();
    spin(std::chrono::milliseconds(300));
    // One pass over the whole grid, so every cover is drawn and cached before measuring.
    for (int v = 0; v <= area->verticalScrollBar()->maximum(); v += 400) {
        area->verticalScrollBar()->setValue(v);
        area->viewport()->repaint();
    }
    area->verticalScrollBar()->setValue(0);
    scrollFrames(state, area);
    window.hide();
    // Withdrawn in the reverse order of publishing, while the window and both providers still
    // exist.
    AppScope::unpublish(&window, &music);
    AppScope::unpublish(&window, &theme);
}

void BM_CategoryGridScroll(benchmark::State &state)
{
    runGrid(state, [](KugouMusicHomeProvider *home, QWidget *parent) { return new KugouCategoryLibraryTab(home, parent); });
}

void BM_CuratedGridScroll(benchmark::State &state)
{
    runGrid(state, [](KugouMusicHomeProvider *home, QWidget *parent) { return new KugouSelectedAlbumsTab(home, parent); });
}

} // namespace

// The fixed count makes one run of 120 frames, which is also the sample size behind the
// percentile.
BENCHMARK(BM_CategoryGridScroll)->Iterations(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CuratedGridScroll)->Iterations(120)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The platform is read when QApplication is constructed, so this has to come first. A value
    // already in the environment wins, which lets the grids be run on a real display.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : QByteArray("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
