// The favourites' full list with 5,000 entries, offscreen at 402 x 874: painting frames while the
// list scrolls, as a grid of albums and as a list of songs (goal under 8 ms a frame).

#include "features/unified_favorites/domain/favorite_source_gateway.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "features/unified_favorites/presentation/unified_favorites_list_page.h"
#include "kit/widgets/music/smooth_list_view.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Answers every first page with the whole section at once, so the page holds all of it.
struct WholeSection final : FavoriteSourceGateway {
    QList<FavoriteItem> items;
    QList<FavoriteSectionDefinition> sections() const override { return FavoriteSections::of(FavoriteSource::kugou); }
    QCoro::Task<FavoriteAvailability> checkAvailability() override { co_return FavoriteAvailability{FavoriteAvailabilityStatus::available, QString()}; }
    // The section, the number and the cursor are all ignored, so a second request would get the
    // same entries again. Nothing is awaited, so the task is already finished when the call
    // returns.
    QCoro::Task<FavoritePage> loadSection(FavoriteSectionDefinition, int, std::optional<FavoritePageCursor>) override
    {
        FavoritePage page;
        page.items = items;
        co_return page;
    }
};

// The index serves as id and title, so no two entries share either. The type decides both whether
// an entry is playable and which kind of reference it carries.
QList<FavoriteItem> entries(FavoriteResourceType type, int n)
{
    QList<FavoriteItem> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        FavoriteItem item;
        item.source = FavoriteSource::kugou;
        item.resourceType = type;
        item.title = QStringLiteral("Entry %1").arg(i);
        // Artists repeat after 97 entries: entry 98 gets "Artist 1" again.
        item.subtitle = QStringLiteral("Artist %1").arg(i % 97);
        item.count = i % 40;
        item.isPlayable = type == FavoriteResourceType::song;
        if (type == FavoriteResourceType::song)
            item.ref = KugouSongFavoriteRef{.songId = QString::number(i), .title = item.title};
        else
            item.ref = KugouCollectionFavoriteRef{.id = QString::number(i)};
        out.append(item);
    }
    return out;
}

// The type and the section index must describe the same section; nothing here checks that they do.
void scrollFrames(benchmark::State &state, FavoriteResourceType type, int sectionIndex)
{
    auto gateway = std::make_shared<WholeSection>();
    gateway->items = entries(type, 5000);
    UnifiedFavoritesListPage::Params params;
    params.definition = FavoriteSections::of(FavoriteSource::kugou).at(sectionIndex);
    params.gateway = gateway;
    params.firstItems = gateway->items;
    QWidget window;
    window.resize(402, 874);
    // The window owns the page and deletes it when this function returns.
    auto *page = new UnifiedFavoritesListPage(params, &window);
    page->setGeometry(window.rect());
    window.show();
    QElapsedTimer settle;
    settle.start();
    // The event loop has to run before the scroll bar is read, as its range depends on the
    // laid-out list.
    while (settle.elapsed() < 400)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QScrollBar *bar = page->listView()->verticalScrollBar();
    QImage frame(page->size(), QImage::Format_ARGB32_Premultiplied);
    double worst = 0;
    int frames = 0;
    // Kept outside the benchmark loop, so each iteration scrolls on from where the last one
    // stopped.
    int position = bar->maximum() / 3;
    for (auto _ : state) {
        // A fling of about 30 frames at 60 Hz, 40 px a frame.
        for (int i = 0; i < 30; ++i) {
            // Wraps to the top near the end: with a maximum of 1000, 980 moves to 20. The lower
            // bound of 1 avoids a modulo by zero when nothing can scroll.
            position = (position + 40) % std::max(1, bar->maximum());
            // Moved before the timer starts: the work of scrolling counts in the iteration's time
            // but not in the worst frame.
            bar->setValue(position);
            QElapsedTimer t;
            t.start();
            frame.fill(Qt::black);
            // Paints synchronously into the image, so no event loop is needed between frames.
            page->render(&frame);
            worst = std::max(worst, t.nsecsElapsed() / 1e6);
            ++frames;
        }
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["frames"] = frames;
}

void BM_ScrollGrid5000(benchmark::State &state)
{
    // The index is a position in the Kugou section list, so reordering that list means changing it
    // here too.
    scrollFrames(state, FavoriteResourceType::album, 3);
}
// Ten iterations of 30 frames give 300 timed frames.
BENCHMARK(BM_ScrollGrid5000)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ScrollList5000(benchmark::State &state)
{
    scrollFrames(state, FavoriteResourceType::song, 1);
}
BENCHMARK(BM_ScrollList5000)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede the application object, which picks its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
