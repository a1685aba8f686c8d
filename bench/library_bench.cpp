// The music library against the simulated player on loopback, offscreen: the songs tab of a
// 100,000-song library (first page cold and from the first-page cache, scrolling 10,000 loaded
// rows, a page applied at 200 and at 99,800 songs), the albums tab with 20,000 albums, the
// artists index over 20,000 names, 2,000 singer photos decoded at display size, the overview
// on screen after opening the library page, and the recently played list's first 100 visible
// records when the filter has to read three device pages.
#include "support/paged_list_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "kit/navigation/app_scope.h"
#include "data/repositories/music_repository.h"
#include "screens/home/home_screen.h"
#include "screens/library/album_card_widget.h"
#include "screens/library/albums_tab.h"
#include "screens/library/artists_tab.h"
#include "screens/library/music_library_overview_tab.h"
#include "screens/library/music_management_page.h"
#include "screens/library/recent_played_list_screen.h"
#include "screens/library/songs_tab_screen.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include "device_simulator.h"
#include "sim_library_routes.h"
#include "sim_music_routes.h"
#include "sim_storage_routes.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#ifdef __linux__
#include <sched.h>
#endif

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const QString kHost = QStringLiteral("127.0.125.10");
const QString kSn = QStringLiteral("LIB-BENCH-1");
constexpr int kSongs = 100000;
constexpr int kAlbums = 20000;

double peakResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return double(kb) / 1024.0;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// The album summary of a large library, written once: about 5 MB.
QByteArray albumSummaryBody()
{
    static const QByteArray body = [] {
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        const char *const words[] = {"Amber", "Cedar", "Harbor", "Velvet", "Midnight", "Golden", "月亮", "春风", "周末", "刘海"};
        for (int i = 0; i < kAlbums; ++i) {
            const std::string name = std::string(words[i % 10]) + " Collection Volume " + std::to_string(i + 1);
            data.push_back({{"name", name}, {"trackCount", 10 + i % 7},
                            {"coverArt", "/mnt/sdcard/Music/Artist " + std::to_string(i % 997) + "/" + name + "/cover.jpg"},
                            {"artist", "Artist " + std::to_string(i % 997) + " and the Long Ensemble Name"},
                            {"firstLetter", std::string(1, char('A' + i % 26))},
                            {"path", "/mnt/sdcard/Music/Artist " + std::to_string(i % 997) + "/" + name},
                            {"lastModified", 1700000000 + i}, {"addalbum", i % 9 == 0 ? 1 : 0}});
        }
        return QByteArray::fromStdString(nlohmann::ordered_json{{"code", 1}, {"message", "success"}, {"data", data}, {"total", kAlbums}}.dump());
    }();
    return body;
}

// The player on its own thread, as a real device answers while the app works.
class SimulatorThread : public QThread {
public:
    QSemaphore ready;
    bool started = false;

protected:
    void run() override
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.sn = kSn;
        config.songs = kSongs;
        config.features = {QStringLiteral("httpAlbumSummaryV1"), QStringLiteral("httpArtistSummaryV1")};
        devicesim::DeviceSimulator sim(config);
        devicesim::installMusicRoutes(sim);
        const QByteArray albums = albumSummaryBody();
        sim.route("GET", QStringLiteral("/music/albumsagg"), [albums](const devicesim::RecordedRequest &) {
            return devicesim::HttpAnswer::json(albums);
        });
        // A long play history of every origin in turn; outside the Greater China region, with no
        // streaming app installed, two records in five are visible: 100 of them take three pages.
        devicesim::SimRecentHistory history;
        history.contract = 2;
        history.records = 1000;
        history.mixedOrigins = true;
        sim.libraryState().recentHistory = history;
        nlohmann::ordered_json music = nlohmann::ordered_json::array();
        music.push_back({{"app_name", "Velmora Music"}, {"install", "true"}});
        for (const char *name : {"Apple Music", "网易云音乐", "KUGOU HiFi"})
            music.push_back({{"app_name", name}, {"install", "false"}});
        sim.storage().apps = {{"vlm_music_app", music}, {"stream_app", nlohmann::ordered_json::array()},
                              {"netfile_app", nlohmann::ordered_json::array()}, {"video_app", nlohmann::ordered_json::array()}};
        started = sim.start();
        ready.release();
        if (started)
            exec();
        sim.stop();
    }
};

// The app-wide objects a library page reads, in one window, connected to the player.
struct App {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    WebSocketService ws;
    ThemeProvider theme;
    std::unique_ptr<MdnsDeviceProvider> mdns;
    MusicProvider music{nullptr, &ws};

    App()
    {
        ws.setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services services;
        services.webSocket = &ws;
        services.localAddressFor = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.1"); };
        mdns = std::make_unique<MdnsDeviceProvider>(services);
        for (QObject *o : std::initializer_list<QObject *>{&theme, mdns.get(), &music})
            AppScope::publish(window.get(), o);
        window->resize(402, 760);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window->show();
    }
    ~App() { window.reset(); }

    bool connect()
    {
        ServiceInfo d{.name = QStringLiteral("Library Bench"), .hostName = kHost, .address = kHost, .port = 5000};
        d.sn = kSn;
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().saveLastConnectedDevice(d.name, kHost, 5000, QString(), kSn);
        return QCoro::waitFor(mdns->connectToDevice(d));
    }
};

// Runs the event loop until the condition holds or the limit passes; the elapsed milliseconds.
std::optional<double> timeUntil(const std::function<bool()> &done, int limitMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return std::nullopt;
        QApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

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

std::unique_ptr<App> g_app;
bool g_simulatorStarted = false;

App *connectedApp()
{
    static bool tried = false;
    if (!tried) {
        tried = true;
        g_simulatorStarted = true;
        if (simulator()) {
            g_app = std::make_unique<App>();
            if (!g_app->connect())
                g_app.reset();
        }
    }
    return g_app.get();
}

// Opens the songs tab in name order and times until its first page is on screen.
std::optional<double> openSongsTab(App &app, SongsTab **out = nullptr)
{
    auto *tab = new SongsTab({kSn, true, QStringLiteral("nameAZ"), 0, false}, app.window.get());
    app.window->layout()->addWidget(tab);
    QElapsedTimer clock;
    clock.start();
    tab->show();
    const std::optional<double> waited =
        timeUntil([tab] { return tab->model()->rowCount() >= SongsTab::kPageSize && tab->shownView() == SongsTab::View::content; });
    if (waited)
        tab->listView()->viewport()->repaint();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (out)
        *out = tab;
    else
        delete tab;
    if (!waited)
        return std::nullopt;
    return ms;
}

void BM_SongsTabFirstPageCold(benchmark::State &state)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated player did not start or connect on 127.0.125.10");
        return;
    }
    // The player sorts its library once; that is the device's work, not the app's.
    MusicRepository::instance().clearFirstScreenSongs();
    openSongsTab(*app);
    double worst = 0;
    for (auto _ : state) {
        MusicRepository::instance().clearFirstScreenSongs();
        const std::optional<double> ms = openSongsTab(*app);
        if (!ms) {
            state.SkipWithError("the first page did not arrive");
            return;
        }
        worst = std::max(worst, *ms);
        state.SetIterationTime(*ms / 1000.0);
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_SongsTabFirstPageCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SongsTabFirstPageCached(benchmark::State &state)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated player did not start or connect on 127.0.125.10");
        return;
    }
    // One load in name order fills the first-page cache.
    openSongsTab(*app);
    if (!MusicRepository::instance().firstScreenSongs(kSn)) {
        state.SkipWithError("no first-page cache after a name-ordered load");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        const std::optional<double> ms = openSongsTab(*app);
        if (!ms) {
            state.SkipWithError("the cached page did not show");
            return;
        }
        worst = std::max(worst, *ms);
        state.SetIterationTime(*ms / 1000.0);
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_SongsTabFirstPageCached)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

QList<MusicModel> generatedSongs(int from, int count)
{
    QList<MusicModel> out;
    out.reserve(count);
    for (int i = from; i < from + count; ++i) {
        MusicModel::Builder b(QStringLiteral("Song %1.flac").arg(i), QStringLiteral("/mnt/sdcard/Music/Artist %1/Album %2/%3.flac").arg(i % 97).arg(i / 10).arg(i));
        b.set(MusicModel::Text::title, QStringLiteral("Song title number %1 of a long library").arg(i));
        b.set(MusicModel::Text::artist, QStringLiteral("Artist %1").arg(i % 97));
        b.set(MusicModel::Text::album, QStringLiteral("Album %1").arg(i / 10));
        b.set(MusicModel::Text::format, QStringLiteral("flac"));
        b.set(MusicModel::Int::id, i + 1);
        b.set(MusicModel::Int::isFavorite, i % 7 == 0 ? 1 : 0);
        out.append(b.build());
    }
    return out;
}

// One frame of a fling through 10,000 loaded rows of the songs tab's own list: move and paint.
void BM_SongsTabScroll10000(benchmark::State &state)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated player did not start or connect on 127.0.125.10");
        return;
    }
    SongsTab *tab = nullptr;
    if (!openSongsTab(*app, &tab)) {
        state.SkipWithError("the songs tab did not load");
        delete tab;
        return;
    }
    tab->model()->setSongs(generatedSongs(0, 10000));
    QApplication::processEvents();
    QWidget *viewport = tab->listView()->viewport();
    QImage frame(viewport->size() * viewport->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(viewport->devicePixelRatio());
    QScrollBar *bar = tab->listView()->verticalScrollBar();
    int position = 0;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        position = (position + 24) % std::max(1, bar->maximum());
        bar->setValue(position);
        QPainter painter(&frame);
        viewport->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
        worst = std::max(worst, double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    delete tab;
}
BENCHMARK(BM_SongsTabScroll10000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// A page of 200 applied to the model in place, after `loaded` songs: the cost is the page's alone.
void BM_SongListApplyPage(benchmark::State &state)
{
    const int loaded = int(state.range(0));
    SongListModel model;
    model.setSongs(generatedSongs(0, loaded));
    const QList<MusicModel> page = generatedSongs(loaded, SongListModel::kPageSize);
    const int index = loaded / SongListModel::kPageSize;
    for (auto _ : state) {
        model.applyPage(index, page, false);
        state.PauseTiming();
        model.truncate(loaded);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(BM_SongListApplyPage)->Arg(200)->Arg(99800)->Unit(benchmark::kMicrosecond);

// The list test run over the whole merged copy, as a page merged into a copy would need it.
bool hasMusicListChanges(const QList<MusicModel> &before, const QList<MusicModel> &after)
{
    if (before.size() != after.size())
        return true;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (!SongListModel::sameInList(before.at(i), after.at(i)))
            return true;
    return false;
}

// What merging each page into a copy of the whole list costs, for comparison.
void BM_SongListMergeCopy(benchmark::State &state)
{
    const int loaded = int(state.range(0));
    const QList<MusicModel> current = generatedSongs(0, loaded);
    const QList<MusicModel> page = generatedSongs(loaded, SongListModel::kPageSize);
    for (auto _ : state) {
        QList<MusicModel> merged = PagedListUtils::mergePage(current, page, loaded / SongListModel::kPageSize, false);
        benchmark::DoNotOptimize(hasMusicListChanges(current, merged));
    }
}
BENCHMARK(BM_SongListMergeCopy)->Arg(200)->Arg(99800)->Unit(benchmark::kMicrosecond);

// The cores this process may run on: those of its CPU affinity (a run pinned with taskset has
// only these), else every core of the machine.
int usableCores()
{
#ifdef __linux__
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0)
        return CPU_COUNT(&cpus);
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Threads that keep every core busy while they live, as other work on a loaded machine does.
class MachineLoad {
public:
    explicit MachineLoad(int threads)
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed))
                    benchmark::DoNotOptimize(m_spins++);
            });
    }
    ~MachineLoad()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<quint64> m_spins{0};
    std::vector<std::thread> m_threads;
};

// The albums tab from opening to 20,000 albums listed; the longest the window went without
// handling events shows the download, the parse and the rows' letters stay off the UI thread.
void albumsTab20000(benchmark::State &state, int loadThreads)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated player did not start or connect on 127.0.125.10");
        return;
    }
    double worstStall = 0;
    for (auto _ : state) {
        QElapsedTimer beat;
        beat.start();
        double stall = 0;
        QTimer heartbeat;
        heartbeat.setInterval(1);
        const MachineLoad load(loadThreads);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            stall = std::max(stall, double(beat.nsecsElapsed()) / 1e6);
            beat.restart();
        });
        auto *tab = new AlbumsTab({kSn, 0, false}, app->window.get());
        app->window->layout()->addWidget(tab);
        QElapsedTimer clock;
        clock.start();
        heartbeat.start();
        tab->show();
        const std::optional<double> waited = timeUntil([tab] { return tab->model()->rowCount() == kAlbums && !tab->isLoading(); });
        tab->listView()->viewport()->repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        heartbeat.stop();
        delete tab;
        if (!waited) {
            state.SkipWithError("the albums did not arrive");
            return;
        }
        worstStall = std::max(worstStall, stall);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["body_mb"] = double(albumSummaryBody().size()) / (1024.0 * 1024.0);
    state.counters["worst_ui_stall_ms"] = worstStall;
}
void BM_AlbumsTab20000(benchmark::State &state) { albumsTab20000(state, 0); }
BENCHMARK(BM_AlbumsTab20000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same on a loaded machine: a spinning thread per core the app may run on, beside the app.
void BM_AlbumsTab20000Loaded(benchmark::State &state)
{
    const int cores = usableCores();
    albumsTab20000(state, cores);
    state.counters["load_threads"] = cores;
}
BENCHMARK(BM_AlbumsTab20000Loaded)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

QList<LibraryEntry> artistEntries(int count)
{
    const char *const chinese[] = {"周", "刘", "陈", "王", "林", "张", "李", "赵", "黄", "吴"};
    const char *const given[] = {"杰伦", "德华", "奕迅", "菲", "俊杰", "学友", "宇春", "薇", "家驹", "青峰"};
    QList<LibraryEntry> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        LibraryEntry e;
        if (i % 3 == 0)
            e.name = QString::fromUtf8(chinese[i % 10]) + QString::fromUtf8(given[(i / 10) % 10]) + QString::number(i);
        else if (i % 17 == 0)
            e.name = QStringLiteral("%1 Degrees").arg(i);
        else
            e.name = QString(QChar(u'A' + i % 26)) + QStringLiteral("rtist Name %1").arg(i);
        e.songCount = 3 + i % 40;
        out.append(e);
    }
    return out;
}

// The index letters of 20,000 artist names, with the pinyin of earlier loads cached.
void BM_ArtistsIndex20000(benchmark::State &state)
{
    const QList<LibraryEntry> entries = artistEntries(20000);
    LibraryEntryModel model;
    model.setEntries(entries);
    for (auto _ : state) {
        model.setEntries(entries);
        benchmark::DoNotOptimize(model.firstRowWithLetter(QStringLiteral("Z")));
    }
}
BENCHMARK(BM_ArtistsIndex20000)->Unit(benchmark::kMillisecond);

// 2,000 singer photos as the device sends them (Base64 JPEG of 600 px) decoded at the list's size.
void BM_SingerPhotosDecode2000(benchmark::State &state)
{
    QImage source(600, 600, QImage::Format_RGB32);
    QPainter painter(&source);
    for (int y = 0; y < 600; y += 20)
        for (int x = 0; x < 600; x += 20)
            painter.fillRect(x, y, 20, 20, QColor::fromHsv((x + y) % 360, 160, 200));
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "JPEG", 85);
    const QString text = QString::fromLatin1(jpeg.toBase64());
    QList<QPair<QString, QString>> items;
    for (int i = 0; i < 2000; ++i)
        items.append({QStringLiteral("Artist %1").arg(i), i % 2 ? QStringLiteral("data:image/jpeg;base64,") + text : text});
    qint64 kept = 0;
    for (auto _ : state) {
        const QHash<QString, QImage> photos = ArtistsTab::decodePhotos(items, 2 * ArtistsTab::kPhotoDecodePx, ArtistsTab::kMaxPhotoChars);
        kept = 0;
        for (const QImage &image : photos)
            kept += image.sizeInBytes();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["decoded_mb"] = double(kept) / (1024.0 * 1024.0);
    state.counters["peak_rss_mb"] = peakResidentMb();
}
BENCHMARK(BM_SingerPhotosDecode2000)->Unit(benchmark::kMillisecond)->Iterations(2);

// From creating the library page on its overview tab until the overview's content is on screen
// (goal: 500 ms on loopback).
void BM_LibraryOverviewVisible(benchmark::State &state)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated player did not start or connect on 127.0.125.10");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto *page = new MusicManagementPage(MusicManagementPage::overview, app->window.get());
        app->window->layout()->addWidget(page);
        page->show();
        const std::optional<double> waited = timeUntil([page] {
            MusicLibraryOverviewTab *tab = page->overviewTab();
            return tab && tab->hasLoadedOnce() && tab->shownView() == MusicLibraryOverviewTab::View::content;
        });
        if (waited)
            page->repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        delete page;
        QApplication::processEvents();
        if (!waited) {
            state.SkipWithError("the overview did not show");
            return;
        }
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_ms"] = worst;
    state.counters["goal_ms"] = 500;
}
BENCHMARK(BM_LibraryOverviewVisible)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From opening the recently played list until its first 100 visible records are on screen, the
// filter reading three device pages of 100 (goal: 1 s).
void BM_RecentPlayedFirst100(benchmark::State &state)
{
    App *app = connectedApp();
    if (!app) {
        state.SkipWithError("the simulated player did not start or connect on 127.0.125.10");
        return;
    }
    double worst = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto *screen = new RecentPlayedListScreen(app->window.get());
        app->window->layout()->addWidget(screen);
        screen->show();
        const std::optional<double> waited = timeUntil([screen] {
            return screen->records().size() >= RecentPlayedListScreen::kPageLimit && screen->shownView() == RecentPlayedListScreen::View::list;
        });
        if (waited)
            screen->repaint();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        shown = screen->records().size();
        // The removal probe follows the first page; it ends before the screen goes.
        timeUntil([] { return false; }, 50);
        delete screen;
        QApplication::processEvents();
        if (!waited) {
            state.SkipWithError("the first 100 records did not show");
            return;
        }
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_ms"] = worst;
    state.counters["records"] = double(shown);
    state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_RecentPlayedFirst100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The connection keeps preferences and the per-device cache: in a home of its own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    // Per-request log lines would measure the terminal, not the library.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_app.reset();
    if (SimulatorThread *thread = g_simulatorStarted ? simulator() : nullptr) {
        thread->quit();
        thread->wait();
        delete thread;
    }
    return 0;
}
