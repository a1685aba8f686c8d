// The sources tab with 100 scan folders and a folder's 1,500 songs, offscreen, against the simulated
// player on a thread of its own on loopback.
// - Quiet reloads while nothing changed: the time of one, and the list rebuilds and cache writes
//   they cause (goal: none).
// - One folder scanning, its progress pushed over the WebSocket ten times a second: the UI thread's
//   CPU time per report, card paints per report, the cards other than the scanning one that paint
//   (goal: none) and the list rebuilds meanwhile (goal: none).
// - The folder of 1,500 songs: the time until the first 1,000 are shown (the first page and the
//   four fetched behind it), and the frames of a steady scroll through all of them, each a scroll
//   step and a repaint of the view (goal 16.7 ms, 60 frames a second).
#include "core/platform/lifecycle_source.h"
#include "core/utils/preferences_utils.h"
#include "kit/navigation/app_navigator.h"
#include "screens/scan_folders/folder_music_list_screen.h"
#include "screens/scan_folders/scan_library_tab.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"

#include "device_simulator.h"
#include "sim_scan_routes.h"
#include "storage_bench_rig.h"

#include <QtCore/QSemaphore>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace {

using storagebench::Rig;
using storagebench::waitUntil;

const QString kHost = QStringLiteral("127.0.172.9");
const QString kSn = QStringLiteral("SCAN-BENCH-1");
const QString kBig = QStringLiteral("/mnt/sata/disk1/Hi-Res");
constexpr int kFolders = 100;
constexpr int kBigSongs = 1500;
// The folder that scans; the fourth card, on screen.
constexpr int kScanningRow = 3;
// At 1 % every 100 ms, each report pushed ten times a second moves the scan.
constexpr int kScanMs = 10000;
constexpr int kPushMs = 100;
constexpr int kWindowMs = 3000;

QString folderPath(int i)
{
    return i == 0 ? kBig : QStringLiteral("/storage/usb1/Collection %1").arg(i, 3, 10, QLatin1Char('0'));
}

// Runs the event loop for ms without spinning, so the UI thread's CPU time is the app's own.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The player, answering from its own thread as a real one does while the app works.
class SimulatorThread : public QThread {
public:
    QSemaphore ready;
    bool started = false;
    devicesim::DeviceSimulator *sim = nullptr;

protected:
    void run() override
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.sn = kSn;
        config.features = {QStringLiteral("scanSyncV2"), QStringLiteral("httpScanProgress")};
        devicesim::DeviceSimulator device(config);
        devicesim::SimScan &scan = device.scan();
        scan.scanDurationMs = kScanMs;
        scan.liveRevisions = true;
        scan.pushIntervalMs = kPushMs;
        for (int i = 0; i < kFolders; ++i)
            scan.addFolder(folderPath(i), false).songCount = i == 0 ? kBigSongs : 10 + i * 7;
        scan.generatedSongs.insert(kBig, kBigSongs);
        sim = &device;
        started = device.start();
        ready.release();
        if (started)
            exec();
        device.stop();
        sim = nullptr;
    }
};

SimulatorThread *simulator()
{
    static SimulatorThread *thread = [] {
        auto *t = new SimulatorThread;
        t->start();
        t->ready.acquire();
        return t;
    }();
    return thread->started ? thread : nullptr;
}

// The tab's own card delegate, noting which rows it paints.
class CountingCardDelegate : public QAbstractItemDelegate {
public:
    CountingCardDelegate(QAbstractItemDelegate *inner, QObject *parent)
        : QAbstractItemDelegate(parent)
        , m_inner(inner)
    {
    }
    mutable QList<int> painted;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painted.append(index.row());
        m_inner->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_inner->sizeHint(option, index);
    }

private:
    QAbstractItemDelegate *m_inner;
};

struct Session {
    std::unique_ptr<Rig> rig;
    LifecycleSource lifecycle;
    ScanLibraryTab *tab = nullptr;
    CountingCardDelegate *cards = nullptr;
    int reports = 0;
    QString error;
};

Session *g_session = nullptr;

Session &session()
{
    static Session s;
    g_session = &s;
    if (s.tab || !s.error.isEmpty())
        return s;
    if (!simulator()) {
        s.error = QStringLiteral("the simulated player did not start on 127.0.172.9");
        return s;
    }
    PreferencesUtils::instance().init();
    PreferencesUtils::instance().setString(QStringLiteral("scan_folders_cache_") + kSn, QString());
    s.rig = std::make_unique<Rig>(QSize(402, 800));
    AppScope::publish(s.rig->window.get(), &s.lifecycle);
    if (!s.rig->connect(QStringLiteral("Scan Bench"), kHost, kSn)) {
        s.error = QStringLiteral("the app did not connect to the simulated player");
        return s;
    }
    MdnsDeviceProvider *mdns = s.rig->mdns.get();
    std::optional<bool> session;
    QCoro::connect(mdns->realtime().ensureRealtimeSession(QStringLiteral("scan_folder")), s.rig->window.get(), [&session](bool ok) { session = ok; });
    std::optional<bool> probed;
    QCoro::connect(mdns->resolveServiceCapabilities(true), s.rig->window.get(), [&probed](auto) { probed = true; });
    if (!waitUntil([&] { return session && probed && mdns->realtime().isWebSocketConnected(); }, 10000) || !mdns->scanFolders().supportsScanSyncV2()) {
        s.error = QStringLiteral("no realtime session or no second scan protocol");
        return s;
    }
    ScanLibraryTab *tab = nullptr;
    s.rig->root->push(new AppPageRoute([&tab]() -> QWidget * { return tab = new ScanLibraryTab({kSn, 0, kFolders}, nullptr, {}); }));
    if (!waitUntil([&] { return tab && !s.rig->root->isTransitionRunning() && !tab->isRefreshing() && tab->scanFolders().size() == kFolders; },
                   10000)) {
        s.error = QStringLiteral("the sources tab did not list the 100 folders");
        return s;
    }
    s.cards = new CountingCardDelegate(tab->listView()->itemDelegate(), tab->listView());
    tab->listView()->setItemDelegate(s.cards);
    // Every report the tab hears, counted on its way in.
    auto inner = mdns->onScanProgress;
    Session *counted = &s;
    mdns->onScanProgress = [inner, counted](const QString &path, int percent, const QString &file, std::optional<int> count) {
        ++counted->reports;
        if (inner)
            inner(path, percent, file, count);
    };
    s.tab = tab;
    return s;
}

void BM_QuietReloadOf100Folders(benchmark::State &state)
{
    Session &s = session();
    if (!s.tab) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    const int rebuilds = s.tab->listRebuilds();
    const int resets = s.tab->model()->resets();
    const int writes = s.tab->cacheWrites();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::optional<bool> done;
        QCoro::connect(s.tab->_loadScanFolders(true), s.tab, [&done] { done = true; });
        if (!waitUntil([&] { return done.has_value(); })) {
            state.SkipWithError("a quiet reload did not end");
            return;
        }
        total += clock.nsecsElapsed() / 1e6;
        ++runs;
    }
    state.counters["mean_ms"] = runs ? total / runs : 0;
    state.counters["list_rebuilds"] = s.tab->listRebuilds() - rebuilds;
    state.counters["model_resets"] = s.tab->model()->resets() - resets;
    state.counters["cache_writes"] = s.tab->cacheWrites() - writes;
}

void BM_ScanProgressOf100Folders(benchmark::State &state)
{
    Session &s = session();
    if (!s.tab) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    double cpu = 0;
    int reports = 0;
    int paints = 0;
    int resets = 0;
    int rebuilds = 0;
    int rowUpdates = 0;
    QSet<int> others;
    for (auto _ : state) {
        // A rescan from the card's sheet starts the pushes; the window opens once its message bar
        // has gone (the window's overlay repaints what lies beneath while a bar slides).
        const ScanFolderModel folder = s.tab->scanFolders().at(kScanningRow);
        std::optional<bool> sent;
        QCoro::connect(s.tab->_scanFolder(folder), s.tab, [&sent] { sent = true; });
        if (!waitUntil([&] { return sent.has_value(); })) {
            state.SkipWithError("the rescan did not end");
            return;
        }
        idleFor(2600);
        s.cards->painted.clear();
        const int reportsBefore = s.reports;
        const int resetsBefore = s.tab->model()->resets();
        const int rebuildsBefore = s.tab->listRebuilds();
        const int updatesBefore = s.tab->model()->rowUpdates();
        const double cpuBefore = threadCpuMs();
        idleFor(kWindowMs);
        cpu += threadCpuMs() - cpuBefore;
        reports += s.reports - reportsBefore;
        resets += s.tab->model()->resets() - resetsBefore;
        rebuilds += s.tab->listRebuilds() - rebuildsBefore;
        rowUpdates += s.tab->model()->rowUpdates() - updatesBefore;
        paints += int(s.cards->painted.size());
        for (int row : std::as_const(s.cards->painted))
            if (row != kScanningRow)
                others.insert(row);
    }
    state.counters["reports"] = reports;
    state.counters["reports_per_s"] = reports * 1000.0 / (kWindowMs * double(state.iterations()));
    state.counters["ui_cpu_ms_per_report"] = reports ? cpu / reports : 0;
    state.counters["card_paints_per_report"] = reports ? double(paints) / reports : 0;
    state.counters["row_updates"] = rowUpdates;
    state.counters["other_cards_painted"] = others.size();
    state.counters["model_resets"] = resets;
    state.counters["list_rebuilds"] = rebuilds;
    if (reports == 0)
        state.SkipWithError("no progress report reached the tab");
}

void BM_ScrollFolderOf1500Songs(benchmark::State &state)
{
    Session &s = session();
    if (!s.tab) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    QElapsedTimer opened;
    opened.start();
    FolderMusicListScreen *page = nullptr;
    s.rig->root->push(new AppPageRoute([&page]() -> QWidget * { return page = new FolderMusicListScreen(kBig, QStringLiteral("Hi-Res")); }));
    if (!waitUntil([&] { return page && !page->isLoading() && !page->isPrefetching() && page->songs()->rowCount() >= 1000; }, 20000)) {
        state.SkipWithError("the first 1,000 songs did not arrive");
        return;
    }
    const double firstThousandMs = opened.nsecsElapsed() / 1e6;
    SmoothListView *view = page->listView();
    QScrollBar *bar = view->verticalScrollBar();
    // Scrolling to the end loads the rest, 200 at a time.
    while (page->hasMore()) {
        bar->setValue(bar->maximum());
        if (!waitUntil([&] { return !page->isLoadingMore(); }, 10000)) {
            state.SkipWithError("a later page did not arrive");
            return;
        }
        QApplication::processEvents();
    }
    if (page->songs()->rowCount() != kBigSongs) {
        state.SkipWithError("the folder did not show 1,500 songs");
        return;
    }
    double worst = 0;
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        bar->setValue(0);
        QApplication::processEvents();
        // A brisk flick: 48 px a frame, through the whole list.
        while (bar->value() < bar->maximum()) {
            QElapsedTimer clock;
            clock.start();
            bar->setValue(std::min(bar->maximum(), bar->value() + 48));
            view->viewport()->repaint();
            const double ms = clock.nsecsElapsed() / 1e6;
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
        }
        QApplication::processEvents();
    }
    state.counters["songs"] = page->songs()->rowCount();
    state.counters["first_1000_ms"] = firstThousandMs;
    state.counters["frames"] = frames;
    state.counters["mean_frame_ms"] = frames ? total / frames : 0;
    state.counters["worst_frame_ms"] = worst;
    state.counters["goal_frame_ms"] = 1000.0 / 60;
    s.rig->root->pop();
    waitUntil([&] { return !s.rig->root->isTransitionRunning(); });
}

BENCHMARK(BM_QuietReloadOf100Folders)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ScanProgressOf100Folders)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollFolderOf1500Songs)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tab keeps its per-device cache in the preferences: in a home of its own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_session) {
        g_session->rig.reset();
    }
    if (SimulatorThread *thread = simulator()) {
        thread->quit();
        thread->wait();
        delete thread;
    }
    return 0;
}
