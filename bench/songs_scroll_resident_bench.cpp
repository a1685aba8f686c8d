// A user scrolling the songs tab through a 100,000-song library, a screen a frame, the tab loading
// its pages from the player as the end comes near: the resident size that the scroll adds to the
// connected app showing the tab's first screen, and the size after it. The rows, their covers and
// their layout that left the screen must not stay. The code, fonts and picture decoders that a first
// painted list pages in belong to the app at rest (its home shows lists and covers), not to the
// scroll: the growth is counted from the first screen painted with its covers, and the growth from
// the bare connected app is reported beside it. The simulated player runs in a process of its own,
// so that nothing of its library is counted; the app's objects a library page reads are in this
// process, offscreen.
#include "library_scroll_rig.h"

#include "screens/library/songs_tab_screen.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"

#include <malloc.h>

namespace {

const QString kHost = QStringLiteral("127.0.126.22");
const QString kSn = QStringLiteral("VLM0000128");
constexpr int kSongs = 100000;

using scrollrig::residentMb;
using scrollrig::runUntil;

void BM_SongsTabScroll100000Resident(benchmark::State &state)
{
    scrollrig::Session session(kHost, kSn, QStringLiteral("Scroll Bench"), {QStringLiteral("--songs"), QString::number(kSongs)});
    if (!session.ready(state))
        return;
    scrollrig::ConnectedApp &app = session.app();
    double growth = 0;
    double fromConnected = 0;
    double after = 0;
    double trimmed = 0;
    int rows = 0;
    for (auto _ : state) {
        QApplication::processEvents();
        malloc_trim(0);
        const double connected = residentMb();
        auto *tab = new SongsTab({kSn, true, QStringLiteral("nameAZ"), 0, false}, app.window());
        scrollrig::Frames frames(tab->listView());
        const std::optional<double> before = scrollrig::firstScreen(
            state, app, tab, frames, [tab] { return tab->model()->rowCount() > 0 && tab->shownView() == SongsTab::View::content; },
            "the songs tab did not load");
        if (!before)
            return;
        QElapsedTimer clock;
        clock.start();
        frames.scrollToEnd([tab] { return tab->hasMore(); }, clock, 240000);
        // The covers of the last screen arrive and are painted; then the figure.
        runUntil([] { return false; }, 500);
        after = residentMb();
        growth = after - *before;
        fromConnected = after - connected;
        rows = tab->model()->rowCount();
        // What the allocator holds free beside the live rows: returned, the size that is left.
        malloc_trim(0);
        trimmed = residentMb();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        delete tab;
    }
    state.counters["rows"] = rows;
    state.counters["scroll_growth_mb"] = growth;
    state.counters["growth_from_connected_mb"] = fromConnected;
    state.counters["rss_after_mb"] = after;
    state.counters["rss_after_trim_mb"] = trimmed;
}
BENCHMARK(BM_SongsTabScroll100000Resident)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) { return scrollrig::runBenchmarks(argc, argv); }
