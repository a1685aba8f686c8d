// A user scrolling one of the library's long lists (an album, an artist, a scan folder, the
// recently played) of 20,000 songs to its end and back, a screen a frame, the list loading its
// pages from the player as the end comes near: the resident size that the scroll adds to the app
// showing the list's first screen. As on the songs tab, the rows, their covers and their layout
// that left the screen must not stay; what a first painted list pages in belongs to the app at
// rest. The simulated player runs in a process of its own (this executable started with
// --player), so that nothing of its library is counted.
#include "library_scroll_rig.h"

#include "device_simulator.h"
#include "sim_demo_state.h"
#include "sim_library_routes.h"
#include "sim_music_routes.h"
#include "sim_scan_routes.h"
#include "sim_ws_behaviour.h"

#include "screens/library/album_songs_screen.h"
#include "screens/library/artist_detail_screen.h"
#include "screens/library/recent_played_list_screen.h"
#include "screens/scan_folders/folder_music_list_screen.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/song_list_model.h"

namespace {

const QString kHost = QStringLiteral("127.0.126.23");
const QString kSn = QStringLiteral("VLM0000129");
const QString kAlbum = QStringLiteral("Long Album");
const QString kArtist = QStringLiteral("Long Artist");
const QString kFolder = QStringLiteral("/mnt/sata/disk1/Long Folder");
constexpr int kSongs = 20000;

enum class Kind { album, artist, folder, recent };

using scrollrig::residentMb;
using scrollrig::runUntil;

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

void BM_LibraryListScroll20000Resident(benchmark::State &state, Kind kind)
{
    scrollrig::Session session(kHost, kSn, QStringLiteral("List Bench"), {QStringLiteral("--player")}, QCoreApplication::applicationFilePath());
    if (!session.ready(state))
        return;
    scrollrig::ConnectedApp &app = session.app();
    double growth = 0;
    double after = 0;
    int rows = 0;
    for (auto _ : state) {
        const List list = openList(kind, app.window());
        scrollrig::Frames frames(list.view);
        const std::optional<double> before = scrollrig::firstScreen(
            state, app, list.page, frames, [&list] { return list.rows() > 0 && list.shown(); }, "the list did not load");
        if (!before)
            return;
        QElapsedTimer clock;
        clock.start();
        frames.scrollToEnd(list.more, clock, 240000);
        frames.scrollToTop(clock, 480000);
        // The covers of the first screen arrive again and are painted; then the figure.
        runUntil([] { return false; }, 500);
        frames.paint();
        after = residentMb();
        growth = after - *before;
        rows = list.rows();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        delete list.page;
    }
    state.counters["rows"] = rows;
    state.counters["scroll_growth_mb"] = growth;
    state.counters["rss_after_mb"] = after;
}
// The list's kind names the row: BM_LibraryListScroll20000Resident/album and so on.
#define LIST_BENCHMARK(kind) \
    BENCHMARK_CAPTURE(BM_LibraryListScroll20000Resident, kind, Kind::kind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
LIST_BENCHMARK(album);
LIST_BENCHMARK(artist);
LIST_BENCHMARK(folder);
LIST_BENCHMARK(recent);

} // namespace

int main(int argc, char **argv)
{
    // Started by PlayerSession as the player (with its --address, --sn and --demo, which the
    // player here has built in).
    if (argc > 1 && qstrcmp(argv[argc - 1], "--player") == 0) {
        QCoreApplication app(argc, argv);
        return runPlayer();
    }
    return scrollrig::runBenchmarks(argc, argv);
}
