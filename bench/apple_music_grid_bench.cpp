// Home's full rows and the ranking tab's song pager, offscreen, against the fake web API on
// loopback: a grid grown to 300 items by paging scrolls (goal: under 4 ms a frame), appending a
// page of 25 to it (goal: under 2 ms, painting none of the cards already there), and the pager turning a page (goal: painted once, within
// one 16 ms frame).
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_home_collection_page.h"
#include "applemusic/presentation/pages/apple_music_ranking_tab.h"
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"

#include "applemusic/support/apple_ranking_fixtures.h"
#include "support/painted_region.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kApi = QStringLiteral("127.0.175.89");

struct Rig {
    vhtest::FakeAppleMusicApi api;
    std::shared_ptr<vhtest::applefix::RankingFixtureState> state;

    Rig()
    {
        api.developerToken = QStringLiteral("bench-developer");
        api.userToken = QStringLiteral("bench-user");
        if (!api.start(QHostAddress(kApi)))
            qFatal("fake web API did not start");
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, api.baseUrl(), PreferencesUtils::instance(), SecretStore::instance());
        AppleMusicLocalConfig::setRuntimeTokens(api.developerToken, QStringLiteral("1.6.0"), api.userToken);
        vhtest::applefix::HomeFixtureOptions options;
        options.imageBase = api.baseUrl();
        vhtest::applefix::installHomeFixtures(api, options);
        vhtest::applefix::installCoverPictures(api);
        state = vhtest::applefix::installRankingFixtures(api, options);
        state->albumCount = 400;
    }
};

Rig &rig()
{
    static Rig r;
    return r;
}

struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

bool spinUntil(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

// The page grown to 300 albums, 25 at a time, as scrolling to its end asks for them.
std::unique_ptr<AppleMusicHomeCollectionPage> grownPage()
{
    rig();
    auto page = std::make_unique<AppleMusicHomeCollectionPage>(QStringLiteral("home_new_publish"), QStringLiteral("最新发布"));
    page->resize(720, 900);
    page->show();
    spinUntil([&] { return !page->isLoading() && !page->items().isEmpty(); });
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    while (page->items().size() < 300) {
        const qsizetype before = page->items().size();
        bar->setValue(bar->maximum());
        page->loadMoreIfNearEnd();
        if (!spinUntil([&] { return page->items().size() > before && !page->isLoadingMore(); }))
            break;
        QCoreApplication::processEvents();
    }
    return page;
}

void BM_AppleHomeGridScroll(benchmark::State &state)
{
    std::unique_ptr<AppleMusicHomeCollectionPage> page = grownPage();
    if (page->items().size() < 300) {
        state.SkipWithError("the grid did not grow to 300");
        return;
    }
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    // The covers of the whole grid decoded once before measuring.
    for (int y = 0; y < bar->maximum(); y += 400) {
        bar->setValue(y);
        page->scrollArea()->viewport()->repaint();
        spinUntil([] { return false; }, 20);
    }
    // Every answer and decode settled, so no picture arrives during the frames.
    spinUntil([] { return false; }, 3000);
    // Scrolling back and forth through the middle; paging itself stays out of the frames.
    const int low = bar->maximum() / 4;
    const int high = bar->maximum() / 2;
    bar->setValue(low);
    int direction = 1;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        int next = bar->value() + direction * 48;
        if (next >= high || next <= low)
            direction = -direction;
        bar->setValue(next);
        page->scrollArea()->viewport()->repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["items"] = double(page->items().size());
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_AppleHomeGridScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

// The same list with nothing in it: what a repaint of the page costs before any card.
void BM_AppleEmptyListRepaint(benchmark::State &state)
{
    rig();
    AppleMusicHomeCollectionPage page(QStringLiteral("home_unknown"), QStringLiteral("最新发布"));
    page.resize(720, 900);
    page.show();
    spinUntil([&] { return !page.isLoading(); });
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        page.scrollArea()->viewport()->repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_AppleEmptyListRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// A size change climbs one level of the widget tree with each pass over the posted layout
// requests (a request posted while they are handled waits for the next pass), as it does across
// turns of the event loop before the frame is painted.
void settleLayouts()
{
    for (int level = 0; level < 8; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void BM_AppleHomeGridAppendPage(benchmark::State &state)
{
    std::unique_ptr<AppleMusicHomeCollectionPage> page = grownPage();
    AppleMusicGridView *grid = page->grid();
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    QList<AppleMusicItem> more;
    for (int i = 0; i < 25; ++i) {
        AppleMusicItem item = page->items().at(i);
        more.append(item);
    }
    // The appends timed are the benchmark's alone: the page itself asks for no further page
    // when the list is scrolled to its end (its spinner would show below the grid and move the
    // cards' surroundings), and its last page is laid out and painted before the first one.
    QObject::disconnect(bar, nullptr, page.get(), nullptr);
    spinUntil([] { return false; }, 300);
    vhtest::PaintedRegion region;
    grid->viewport()->installEventFilter(&region);
    double worst = 0;
    int round = 0;
    int oldCardsPainted = 0;
    for (auto _ : state) {
        // A further page at the end of the grid the user is looking at: the rows added, the grid
        // laid out again and what the widgets ask to be painted then painted, as the event loop
        // would paint it.
        for (AppleMusicItem &item : more)
            item.id = QStringLiteral("more.%1.").arg(round) + item.id;
        ++round;
        // The last page's layout settled through every level (grid, its box, the list's content,
        // the scroll range) and painted, so what the append paints is the append's alone.
        settleLayouts();
        bar->setValue(bar->maximum());
        page->window()->repaint();
        const int before = grid->gridModel()->rowCount();
        region.painted = QRegion();
        QElapsedTimer clock;
        clock.start();
        grid->appendItems(more);
        grid->doItemsLayout();
        settleLayouts();
        QEvent paint(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(page->window(), &paint);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
        for (int row = 0; row < before; ++row)
            oldCardsPainted += region.painted.intersects(grid->visualRect(grid->gridModel()->index(row))) ? 1 : 0;
    }
    state.counters["items"] = double(grid->gridModel()->rowCount());
    state.counters["worst_ms"] = worst;
    state.counters["old_cards_painted"] = oldCardsPainted;
}
BENCHMARK(BM_AppleHomeGridAppendPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AppleRankPagerPageChange(benchmark::State &state)
{
    QList<AppleMusicItem> songs;
    for (int i = 1; i <= 10; ++i) {
        AppleMusicItem item;
        item.id = QStringLiteral("s%1").arg(i);
        item.type = QStringLiteral("songs");
        item.title = QStringLiteral("Song %1").arg(i);
        item.subtitle = QStringLiteral("Artist %1").arg(i);
        item.artworkUrl = rig().api.baseUrl() + QStringLiteral("/art/s%1/{w}x{h}bb.{f}").arg(i);
        songs.append(item);
    }
    AppleMusicRankSongPager pager;
    pager.resize(688, AppleMusicRankSongPager::kHeight);
    pager.setSongs(songs);
    pager.show();
    for (int page = 0; page < pager.pageCount(); ++page) {
        pager.setCurrentPage(page, false);
        pager.repaint();
        spinUntil([] { return false; }, 50);
    }
    // The change is timed as the event loop delivers it, from the call until the update it asked
    // for is painted; the paints are counted until it settles, so a second pass or a later frame
    // (a deferred layout, a child shown afterwards) shows as more than one paint a change.
    PaintCounter counter;
    pager.installEventFilter(&counter);
    spinUntil([] { return false; }, 50);
    int page = 0;
    double worst = 0;
    int paints = 0;
    int unpainted = 0;
    for (auto _ : state) {
        page = (page + 1) % pager.pageCount();
        counter.paints = 0;
        QElapsedTimer clock;
        clock.start();
        pager.setCurrentPage(page, false);
        QCoreApplication::sendPostedEvents();
        if (counter.paints == 0)
            spinUntil([&] { return counter.paints > 0; }, 100);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
        spinUntil([] { return false; }, 5);
        paints += counter.paints;
        unpainted += counter.paints == 0 ? 1 : 0;
    }
    state.counters["worst_ms"] = worst;
    state.counters["paints_per_change"] = double(paints) / double(state.iterations());
    state.counters["unpainted_changes"] = unpainted;
}
BENCHMARK(BM_AppleRankPagerPageChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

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
