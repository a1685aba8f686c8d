// The Kugou recommend tab offscreen: a tab of 30 cards with their bottom blurs scrolled frame by
// frame (goal: every frame within 16 ms), the first paint of 200 generated covers against a
// repaint from the pixmap cache (goal: cached under 10 % of first), and the playing marks'
// repaints per 640 ms cycle (counted; goal: at most 4 per mark).
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/pages/kugou_recommend_tab.h"
#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/state/kugou_playlist_showcase.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kugoumusic/presentation/widgets/kugou_playing_eq_indicator.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <memory>

namespace {

// Runs three separate measurements on real widgets and painters: scroll frames of a filled tab, a
// cold against a warm pass over generated covers, and paint counts of animated marks. The first
// two time the work themselves and report it with SetIterationTime, which leaves their preparation
// and bookkeeping out of the result. The third is about a count, so its elapsed time is mostly
// waiting. Widgets are shown and given a short turn of the event loop before measuring, since a
// hidden widget gets no paint events.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

KugouCollectionItem item(int n)
{
    KugouCollectionItem it;
    it.title = QStringLiteral("专辑 %1").arg(n);
    it.subtitle = QStringLiteral("歌手 %1").arg(n % 7);
    it.artLabel = KugouMusicHomeProvider::_buildArtLabel(it.title);
    it.albumId = QStringLiteral("a%1").arg(n);
    it.playlistId = QStringLiteral("p%1").arg(n);
    // The day stays within 1 to 28 and is padded to two digits, so the date is valid for any n
    // used here: n = 27 gives 28, n = 28 gives 01 and n = 60 gives 05.
    it.publishTime = QStringLiteral("2026-11-%1").arg(1 + n % 28, 2, 10, QLatin1Char('0'));
    it.chips = {QStringLiteral("Hi-Res")};
    it.qualityBadge = QStringLiteral("DSD");
    const auto palettes = KugouStyle::current().collectionPalettes;
    // Refers into the local copy of the palettes, which lives until the item is returned. The
    // remainder reuses the palettes in turn and needs at least one of them.
    const KugouCardPalette &p = palettes[std::size_t(n) % palettes.size()];
    it.startColor = p.start;
    it.endColor = p.end;
    it.textColor = p.text;
    return it;
}

void BM_RecommendTabScroll(benchmark::State &state)
{
    auto home = std::make_unique<KugouMusicHomeProvider>(nullptr, nullptr);
    // 30 cards: 10 hot albums, 8 editors' picks, 6 curated albums, 3 highlights and 3 showcases.
    for (int i = 0; i < 10; ++i)
        home->hotAlbums.append(item(i));
    for (int i = 0; i < 8; ++i)
        home->editorsPicks.append(item(20 + i));
    for (int i = 0; i < 6; ++i)
        home->perfectionAlbums.append(item(40 + i));
    for (int i = 0; i < 3; ++i)
        home->recommendPlaylists.append(item(60 + i));
    for (int i = 0; i < 3; ++i) {
        KugouPlaylistShowcase showcase;
        showcase.title = QStringLiteral("歌单 %1").arg(i);
        showcase.playlistId = QStringLiteral("pl%1").arg(i);
        for (int t = 0; t < 5; ++t)
            showcase.tracks.append(KugouTrackPreview{QStringLiteral("曲目 %1").arg(t), QStringLiteral("歌手"), QString(),
                                                     QStringLiteral("T%1").arg(t), 0xFF74B8E5, 0xFF1C557B});
        home->playlistShowcases.append(showcase);
    }
    home->homeLoaded = true;
    KugouRecommendTab tab(home.get());
    tab.resize(720, 720);
    tab.show();
    // The lists and the loaded flag were written directly, so the change is announced by hand,
    // once the tab exists to hear it.
    Q_EMIT home->changed();
    spin(50);
    QScrollBar *bar = tab.verticalScrollBar();
    // One pass over the whole tab first, so every card's blur is made once per size and picture.
    for (int y = 0; y <= bar->maximum(); y += 200) {
        bar->setValue(y);
        tab.viewport()->repaint();
    }
    bar->setValue(0);
    int direction = 1;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        int next = bar->value() + direction * 40;
        // The bar limits the value it is given, so next may overshoot. With a maximum of 100 the
        // positions run 40, 80, 100, 60, 20, 0 and then up again.
        if (next >= bar->maximum() || next <= 0)
            direction = -direction;
        bar->setValue(next);
        tab.viewport()->repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        // The slowest frame is kept because the average that the library reports would hide a
        // single long one.
        worst = std::max(worst, ms);
        // The library expects seconds, and with UseManualTime each iteration has to set its time.
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["cards"] = 30;
}
BENCHMARK(BM_RecommendTabScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_GeneratedCoversFirstAndCached(benchmark::State &state)
{
    QImage target(720, 720, QImage::Format_ARGB32_Premultiplied);
    double first = 0;
    double cached = 0;
    for (auto _ : state) {
        // Emptied in each iteration; otherwise the first pass of the second iteration would
        // already find its covers cached.
        KugouMusicGeneratedCover::clearArtworkCache();
        auto paintAll = [&target] {
            QElapsedTimer clock;
            clock.start();
            // Local to the lambda, so it ends when a pass returns. The second pass could not open
            // its own painter on the image while this one was active.
            QPainter painter(&target);
            for (int i = 0; i < 200; ++i) {
                KugouCoverSpec spec{QStringLiteral("封面 %1").arg(i), QString(), QStringLiteral("C%1").arg(i), 0xFFDB6FA5, 0xFF8F3A63,
                                    KugouColors::labelColor, 10, 10, i % 2 == 0, i % 3 == 0};
                // Ten columns and ten rows of 72 px, so covers 100 to 199 paint over the first
                // hundred: i = 137 lands in column 7, row 3, at 504, 216. The last cell ends at
                // 712, inside the 720 px image.
                const QRectF rect((i % 10) * 72, (i / 10 % 10) * 72, 64, 64);
                KugouMusicGeneratedCover::paint(painter, rect, spec, QImage(), 1);
            }
            return double(clock.nsecsElapsed()) / 1e6;
        };
        first = paintAll();
        cached = paintAll();
        // Only the cold pass counts as the iteration's time; the warm one shows up in the
        // counters, which hold the values of the last iteration.
        state.SetIterationTime(first / 1000.0);
    }
    state.counters["first_ms"] = first;
    state.counters["cached_ms"] = cached;
    state.counters["cached_to_first"] = first > 0 ? cached / first : 0;
}
BENCHMARK(BM_GeneratedCoversFirstAndCached)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlayingMarkRepaints(benchmark::State &state)
{
    QWidget host;
    host.resize(200, 60);
    std::vector<KugouPlayingEqIndicator *> marks;
    for (int i = 0; i < 4; ++i) {
        // The host owns the marks as their parent; the vector only points to them. At 40 px apart
        // they all start inside the 200 px host.
        auto *mark = new KugouPlayingEqIndicator(18, &host);
        mark->move(i * 40, 10);
        marks.push_back(mark);
    }
    host.show();
    // Lets the first paints after showing happen now, so they are not counted in the first cycle.
    spin(50);
    int worst = 0;
    for (auto _ : state) {
        // Counts are taken anew for each cycle, so worst is the highest rise of one mark within
        // one cycle, not a running total: from 10 to 14 counts as 4.
        std::vector<int> before;
        for (auto *mark : marks)
            before.push_back(mark->paintCount());
        // The marks can only animate while the event loop runs, so a plain sleep would count no
        // repaints.
        spin(640);
        for (std::size_t i = 0; i < marks.size(); ++i)
            worst = std::max(worst, marks[i]->paintCount() - before[i]);
    }
    state.counters["paints_per_cycle_max"] = worst;
}
BENCHMARK(BM_PlayingMarkRepaints)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Set whatever the environment says, so this program does not open a window on a display. It
    // has to happen before QApplication is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
