// A user scrolling one of the library's long lists (an album, an artist, a scan folder, the
// recently played) of 20,000 songs to its end and back, a screen a frame, the list loading its
// pages from the player as the end comes near: the resident size that the scroll adds to the app
// showing the list's first screen. As on the songs tab, the rows, their covers and their layout
// that left the screen must not stay; what a first painted list pages in belongs to the app at
// rest. The simulated player runs in a process of its own (this executable started with
// --player), so that nothing of its library is counted.
#include "app_process_rig.h"

#include "device_simulator.h"
#include "sim_demo_state.h"
#include "sim_library_routes.h"
#include "sim_music_routes.h"
#include "sim_scan_routes.h"
#include "sim_ws_behaviour.h"

#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "presentation/navigation/app_scope.h"
#include "presentation/screens/library/album_songs_screen.h"
#include "presentation/screens/library/artist_detail_screen.h"
#include "presentation/screens/library/recent_played_list_screen.h"
#include "presentation/screens/scan_folders/folder_music_list_screen.h"
#include "presentation/widgets/music/smooth_list_view.h"
#include "presentation/widgets/music/song_list_model.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <functional>

namespace {

const QString kHost = QStringLiteral("127.0.126.23");
const QString kSn = QStringLiteral("VLM0000129");
const QString kAlbum = QStringLiteral("Long Album");
const QString kArtist = QStringLiteral("Long Artist");
const QString kFolder = QStringLiteral("/mnt/sata/disk1/Long Folder");
constexpr int kSongs = 20000;

enum class Kind { album, artist, folder, recent };

double residentMb()
{
    return apprig::statusField(QCoreApplication::applicationPid(), "VmRSS") / 1024.0;
}

bool runUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

// The player: the demo's library of 20,000 songs, one album and one artist holding all of them
// (their song pages list the library in its order), a scan folder and a play history as long.
int runPlayer()
{
    devicesim::SimConfig config;
    config.address = QHostAddress(kHost);
    config.sn = kSn;
    config.songs = kSongs;
    devicesim::DeviceSimulator sim(config);
    devicesim::installMusicRoutes(sim);
    devicesim::demo::apply(sim);
    sim.libraryState().recentHistory = devicesim::SimRecentHistory{.contract = 2, .records = kSongs};
    sim.scan().addFolder(kFolder, false).songCount = kSongs;
    sim.scan().generatedSongs.insert(kFolder, kSongs);
    auto allSongs = [&sim](const devicesim::RecordedRequest &r, const char *sizeKey) {
        const int page = std::max(0, r.queryValue(QStringLiteral("page")).toInt());
        const int pageSize = std::clamp(r.queryValue(QString::fromLatin1(sizeKey)).toInt(), 1, 500);
        const QList<devicesim::SimSong> &songs = sim.library().songs();
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        for (qsizetype i = qsizetype(page) * pageSize; i < songs.size() && i < qsizetype(page + 1) * pageSize; ++i) {
            nlohmann::ordered_json entry = devicesim::musicListEntry(songs[i], int(i));
            entry["album"] = kAlbum.toStdString();
            entry["artist"] = kArtist.toStdString();
            data.push_back(std::move(entry));
        }
        const nlohmann::ordered_json j{{"code", 1}, {"message", "success"}, {"data", std::move(data)}, {"total", songs.size()}};
        return devicesim::HttpAnswer::json(QByteArray::fromStdString(j.dump()));
    };
    sim.route("GET", QStringLiteral("/music/artistsagg/album"), [allSongs](const devicesim::RecordedRequest &r) { return allSongs(r, "pagesize"); });
    sim.route("GET", QStringLiteral("/music/artistsagg/artist"), [allSongs](const devicesim::RecordedRequest &r) { return allSongs(r, "pageSize"); });
    devicesim::SimWebSocketBehaviour webSocket(&sim);
    QString error;
    if (!sim.start(&error)) {
        fprintf(stderr, "the player did not start: %s\n", qPrintable(error));
        return 1;
    }
    return QCoreApplication::exec();
}

class PlayerProcess {
public:
    PlayerProcess()
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({QStringLiteral("--player")});
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000 && m_process.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(kHost, 5000);
            if (probe.waitForConnected(200)) {
                m_ready = true;
                return;
            }
            QThread::msleep(50);
        }
    }
    ~PlayerProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    bool isReady() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// One list of the four, as the scroll sees it.
struct List {
    QWidget *page = nullptr;
    SmoothListView *view = nullptr;
    std::function<int()> rows;
    std::function<bool()> shown;
    std::function<bool()> more;
};

List openList(Kind kind, QWidget *parent)
{
    List list;
    switch (kind) {
    case Kind::album: {
        auto *page = new AlbumSongsScreen({.album = kAlbum, .artist = kArtist, .deviceSn = kSn, .songCount = kSongs}, parent);
        list = {page, page->listView(), [page] { return page->songs()->rowCount(); },
                [page] { return page->shownView() == LibrarySongPage::View::content; }, [page] { return page->hasMoreData(); }};
        break;
    }
    case Kind::artist: {
        auto *page = new ArtistDetailScreen({.artistName = kArtist}, parent);
        list = {page, page->listView(), [page] { return page->songs()->rowCount(); },
                [page] { return page->shownView() == LibrarySongPage::View::content; }, [page] { return page->hasMoreData(); }};
        break;
    }
    case Kind::folder: {
        auto *page = new FolderMusicListScreen(kFolder, QStringLiteral("Long Folder"), parent);
        list = {page, page->listView(), [page] { return page->songs()->rowCount(); },
                [page] { return !page->isLoading() && page->songs()->rowCount() > 0; }, [page] { return page->hasMore(); }};
        break;
    }
    case Kind::recent: {
        auto *page = new RecentPlayedListScreen(parent);
        list = {page, page->listView(), [page] { return int(page->records().size()); },
                [page] { return page->shownView() == RecentPlayedListScreen::View::list; }, [page] { return page->hasMore(); }};
        break;
    }
    }
    return list;
}

void BM_LibraryListScroll20000Resident(benchmark::State &state)
{
    const auto kind = Kind(state.range(0));
    PlayerProcess player;
    if (!player.isReady()) {
        state.SkipWithError("the simulated player did not start");
        return;
    }
    auto window = std::make_unique<QWidget>();
    WebSocketService ws;
    ws.setAutoReconnectEnabled(false);
    ThemeProvider theme;
    MdnsDeviceProvider::Services services;
    services.webSocket = &ws;
    services.localAddressFor = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.1"); };
    MdnsDeviceProvider mdns(services);
    MusicProvider music{nullptr, &ws};
    for (QObject *o : std::initializer_list<QObject *>{&theme, &mdns, &music})
        AppScope::publish(window.get(), o);
    window->resize(402, 760);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    window->show();
    ServiceInfo device{.name = QStringLiteral("List Bench"), .hostName = kHost, .address = kHost, .port = 5000};
    device.sn = kSn;
    PreferencesUtils::instance().init();
    PreferencesUtils::instance().saveLastConnectedDevice(device.name, kHost, 5000, QString(), kSn);
    if (!QCoro::waitFor(mdns.connectToDevice(device))) {
        state.SkipWithError("the app did not connect to the simulated player");
        return;
    }
    double growth = 0;
    double after = 0;
    int rows = 0;
    for (auto _ : state) {
        const List list = openList(kind, window.get());
        layout->addWidget(list.page);
        list.page->show();
        if (!runUntil([&list] { return list.rows() > 0 && list.shown(); }, 30000)) {
            state.SkipWithError("the list did not load");
            delete list.page;
            return;
        }
        QWidget *viewport = list.view->viewport();
        QImage frame(viewport->size() * viewport->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(viewport->devicePixelRatio());
        auto paint = [viewport, &frame] {
            QPainter painter(&frame);
            viewport->render(&painter);
        };
        // The first screen and its covers.
        paint();
        runUntil([] { return false; }, 500);
        paint();
        QApplication::processEvents();
        malloc_trim(0);
        const double before = residentMb();
        QScrollBar *bar = list.view->verticalScrollBar();
        QElapsedTimer clock;
        clock.start();
        bool atEnd = false;
        while (!atEnd && clock.elapsed() < 240000) {
            bar->setValue(std::min(bar->maximum(), bar->value() + std::max(1, bar->pageStep())));
            paint();
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            if (bar->value() >= bar->maximum()) {
                // At the end: the next page is on its way, or the list is through.
                runUntil([bar, &list] { return bar->value() < bar->maximum() || !list.more(); }, 10000);
                atEnd = !list.more() && bar->value() >= bar->maximum();
            }
        }
        // And back to the top.
        while (bar->value() > bar->minimum() && clock.elapsed() < 480000) {
            bar->setValue(std::max(bar->minimum(), bar->value() - std::max(1, bar->pageStep())));
            paint();
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        // The covers of the first screen arrive again and are painted; then the figure.
        runUntil([] { return false; }, 500);
        paint();
        after = residentMb();
        growth = after - before;
        rows = list.rows();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        delete list.page;
    }
    state.counters["rows"] = rows;
    state.counters["scroll_growth_mb"] = growth;
    state.counters["rss_after_mb"] = after;
}
BENCHMARK(BM_LibraryListScroll20000Resident)
    ->ArgName("list")
    ->Arg(int(Kind::album))
    ->Arg(int(Kind::artist))
    ->Arg(int(Kind::folder))
    ->Arg(int(Kind::recent))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && qstrcmp(argv[argc - 1], "--player") == 0) {
        QCoreApplication app(argc, argv);
        return runPlayer();
    }
    // The connection keeps preferences and the per-device cache: in a home of its own.
    QTemporaryDir home;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QLatin1String(name)).toUtf8());
    // Per-request log lines would measure the terminal, not the list.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
