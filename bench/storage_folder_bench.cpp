// A folder of 5,000 entries (500 folders, 4,500 files of every kind) on the volume browser,
// against the simulated player on loopback. Counters: the listing from the request until the
// rows are on screen and painted (goal 500 ms), and the frames of a steady scroll through the
// whole list, each a scroll step and a full repaint of the view (goal 16.7 ms, 60 frames a second).
#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/storage/local_storage_browse_screen.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include "device_simulator.h"
#include "storage_bench_rig.h"
#include "sim_storage_routes.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using storagebench::Rig;
using storagebench::waitUntil;

const QString kHost = QStringLiteral("127.0.172.8");
const QString kSn = QStringLiteral("FILES-BENCH-1");
const QString kFolder = QStringLiteral("/storage/bench/big");
constexpr int kFolders = 500;
constexpr int kFiles = 4500;


// The 5,000 rows come from two places: the files hang on the folder's entry in its parent's
// listing, while the subfolders are stored under the folder's own path. Both inserts are needed to
// reach the row count that BM_ListFolderOf5000 checks.
void fillBigFolder(devicesim::SimStorage &storage)
{
    static const char *const kinds[] = {".flac", ".MP3", ".dsf", ".jpg", ".txt", ".iso", ".bin", ".m4a", ".cue"};
    QStringList files;
    files.reserve(kFiles);
    // i % 9 walks through the nine endings: file 10 is Track 0010 with .MP3, and each ending
    // occurs 500 times.
    for (int i = 0; i < kFiles; ++i)
        files.append(QStringLiteral("Track %1 of a rather long album title").arg(i, 4, 10, QLatin1Char('0')) + QLatin1String(kinds[i % 9]));
    storage.folders.insert(QStringLiteral("/storage/bench"), {devicesim::SimStorage::Folder{QStringLiteral("big"), kFolder, files}});
    QList<devicesim::SimStorage::Folder> children;
    children.reserve(kFolders);
    // The shown name is padded but the path is not: entry 7 is Folder 007 at f7 below the big
    // folder. The empty last field leaves it without files.
    for (int i = 0; i < kFolders; ++i)
        children.append({QStringLiteral("Folder %1").arg(i, 3, 10, QLatin1Char('0')), kFolder + QStringLiteral("/f%1").arg(i), {}});
    storage.folders.insert(kFolder, children);
}

// Once session() has run, either page or error is set, never both. sim is a plain pointer to what
// owned holds.
struct Session {
    devicesim::DeviceSimulator *sim = nullptr;
    std::unique_ptr<devicesim::DeviceSimulator> owned;
    std::unique_ptr<Rig> rig;
    LocalStorageBrowseScreen *page = nullptr;
    QString error;
};

Session g_session;

// Builds the shared setup on the first call and hands out the same one afterwards. A failure is
// kept as well, so the second benchmark reports the stored error instead of waiting through the
// timeouts again.
Session &session()
{
    Session &s = g_session;
    if (s.page || !s.error.isEmpty())
        return s;
    PreferencesUtils::instance().init();
    devicesim::SimConfig config;
    config.address = QHostAddress(kHost);
    config.sn = kSn;
    s.owned = std::make_unique<devicesim::DeviceSimulator>(config);
    s.sim = s.owned.get();
    if (!s.sim->start()) {
        s.error = QStringLiteral("the simulated player did not start on 127.0.172.8");
        return s;
    }
    fillBigFolder(s.sim->storage());
    s.rig = std::make_unique<Rig>(QSize(402, 800));
    if (!s.rig->connect(QStringLiteral("Files Bench"), kHost, kSn)) {
        s.error = QStringLiteral("the app did not connect to the simulated player");
        return s;
    }
    LocalStorageBrowseScreen *page = nullptr;
    s.rig->root->push(new AppPageRoute([&page]() -> QWidget * { return page = new LocalStorageBrowseScreen(QStringLiteral("Bench"), kFolder); }));
    // page is null until the route's builder has run, so it is tested first. Waiting for the
    // transition too keeps its animation out of the measurements.
    if (!waitUntil([&] { return page && !s.rig->root->isTransitionRunning() && !page->isLoading(); })) {
        s.error = QStringLiteral("the first listing did not arrive");
        return s;
    }
    // Set last, because a non-null page is what tells callers that all the steps above worked.
    s.page = page;
    return s;
}

void BM_ListFolderOf5000(benchmark::State &state)
{
    Session &s = session();
    if (!s.page) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    double worst = 0;
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::optional<bool> shown;
        QCoro::connect(s.page->_loadFolderList(kFolder), s.page, [&shown](bool r) { shown = r; });
        if (!waitUntil([&] { return shown.has_value(); }) || !*shown) {
            state.SkipWithError("the listing failed");
            return;
        }
        // repaint() paints before it returns, whereas update() would queue the work and leave it
        // out of the clock.
        s.page->list()->view()->viewport()->repaint();
        const double ms = clock.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        total += ms;
        ++runs;
    }
    state.counters["rows"] = double(s.page->list()->model()->rows().size());
    state.counters["mean_ms"] = runs ? total / runs : 0;
    state.counters["worst_ms"] = worst;
    state.counters["goal_ms"] = 500;
    // 500 + 4,500 rows are expected: a listing cut short would look fast, so it is turned into an
    // error.
    if (s.page->list()->model()->rows().size() != kFolders + kFiles)
        state.SkipWithError("the listing did not hold 5,000 rows");
}

void BM_ScrollFolderOf5000(benchmark::State &state)
{
    Session &s = session();
    if (!s.page) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    QAbstractItemView *view = s.page->list()->view();
    QScrollBar *bar = view->verticalScrollBar();
    double worst = 0;
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        bar->setValue(0);
        // A brisk flick: 48 px a frame, through the whole list.
        while (bar->value() < bar->maximum()) {
            QElapsedTimer clock;
            clock.start();
            // The last step is cut to the end of the range: with a maximum of 100 the bar goes to
            // 48, 96 and 100.
            bar->setValue(std::min(bar->maximum(), bar->value() + 48));
            view->viewport()->repaint();
            const double ms = clock.nsecsElapsed() / 1e6;
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
        }
        // Runs between passes, outside the per-frame clock, so events queued by the scrolling do
        // not count towards a frame.
        QApplication::processEvents();
    }
    state.counters["frames"] = frames;
    state.counters["mean_frame_ms"] = frames ? total / frames : 0;
    state.counters["worst_frame_ms"] = worst;
    state.counters["goal_frame_ms"] = 1000.0 / 60;
}

BENCHMARK(BM_ListFolderOf5000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ScrollFolderOf5000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which reads the variable while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Widgets must be gone before QApplication ends, and the global session would outlive it. The
    // rig goes first, so the app's side closes while the simulator still exists. session() must
    // not be called after this, as its page pointer is stale.
    g_session.rig.reset();
    g_session.owned.reset();
    return 0;
}
