#include "library_test_support.h"

#include "data/services/device_clients.h"
#include "screens/library/album_songs_screen.h"
#include "screens/library/artist_detail_screen.h"
#include "kit/widgets/music/song_list_model.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "sim_library.h"
#include "sim_scan_routes.h"

using namespace librarytest;

namespace {

const QString kHomeTilesHost = QStringLiteral("127.0.126.7");
const QString kHomeTilesSn = QStringLiteral("HOME-TILES-1");

} // namespace

// What Home's favourite shelves and the library overview show, against the simulated player,
// is what their tiles open and count: an artist's page holds that artist's favourites, as many
// as the tile said; recently added albums carry their artist, cover and track count; the scan
// sources count is the player's number of scan folders.
class HomeTilesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kHomeTilesHost);
        config.sn = kHomeTilesSn;
        config.songs = 120;
        config.features = {QStringLiteral("httpMusicHomeSummaryV1")};
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_sim.reset(); }

    void favouriteAlbumOpensItsSongs() { VH_RUN_CORO(favouriteAlbumBody()); }
    void favouriteArtistOpensItsOwnSongs() { VH_RUN_CORO(favouriteArtistBody()); }
    void overviewCountsWhatItShows() { VH_RUN_CORO(overviewBody()); }

private:
    // A favourite album tile opens from the local cache; an album the cache does not hold yet
    // comes from the player, with every song the library has for it.
    QCoro::Task<> favouriteAlbumBody()
    {
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kHomeTilesHost, kHomeTilesSn));
        const MusicHomeSummary summary = co_await DeviceClients::instance().library().getMusicHomeSummary(std::nullopt, 10);
        VH_CO_VERIFY(!summary.recentCollected.isEmpty());
        const MusicModel favourite = summary.recentCollected.first();
        const QString album = favourite.album().value_or(QString());
        VH_CO_VERIFY(!album.isEmpty());
        qint64 tracks = 0;
        for (const devicesim::SimSong &song : m_sim->library().songs())
            tracks += song.album == album ? 1 : 0;
        auto *page = rig.push<AlbumSongsScreen>([&] {
            AlbumSongsScreen::Params p;
            p.album = album;
            p.artist = favourite.artist().value_or(QString());
            p.deviceSn = kHomeTilesSn;
            p.dataSource = AlbumDataSource::local;
            return new AlbumSongsScreen(p);
        });
        VH_CO_VERIFY(page);
        VH_CO_VERIFY(co_await waitFor([page] { return page->shownView() != LibrarySongPage::View::loading && !page->isPrefetching(); }));
        VH_CO_COMPARE(page->shownView(), LibrarySongPage::View::content);
        VH_CO_COMPARE(qint64(page->songs()->rowCount()), tracks);
        for (const MusicModel &song : page->songs()->songs())
            VH_CO_COMPARE(song.album().value_or(QString()), album);
        // The tile gave no count: the header counts the songs it shows, never "0 songs".
        VH_CO_COMPARE(page->shownSongCount(), tracks);
    }

    QCoro::Task<> favouriteArtistBody()
    {
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kHomeTilesHost, kHomeTilesSn));
        const MusicHomeSummary summary = co_await DeviceClients::instance().library().getMusicHomeSummary(std::nullopt, 10);
        VH_CO_VERIFY(summary.favoriteArtists.size() >= 2);
        for (const RecentlyCollectedArtistItem &tile : summary.favoriteArtists.mid(0, 2)) {
            auto *page = rig.push<ArtistDetailScreen>([name = tile.displayArtist()] {
                ArtistDetailScreen::Params p;
                p.artistName = name;
                p.dataSource = ArtistDataSource::collectApi;
                return new ArtistDetailScreen(p);
            });
            VH_CO_VERIFY(page);
            VH_CO_VERIFY(co_await waitFor([page] { return page->shownView() == LibrarySongPage::View::content && !page->isPrefetching(); }));
            QStringList artists;
            for (const MusicModel &song : page->songs()->songs())
                artists.append(song.artist().value_or(QString()));
            VH_CO_COMPARE(qint64(artists.size()), tile.songNum);
            VH_CO_COMPARE(artists.count(tile.artist), artists.size());
        }
    }

    QCoro::Task<> overviewBody()
    {
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kHomeTilesHost, kHomeTilesSn));
        const MusicLibraryOverviewResponse overview = co_await DeviceClients::instance().library().getMusicLibraryOverview();
        VH_CO_VERIFY(!overview.data.recentAlbums.isEmpty());
        const QList<devicesim::SimSong> &songs = m_sim->library().songs();
        for (const AlbumItem &album : overview.data.recentAlbums) {
            qint64 tracks = 0;
            const devicesim::SimSong *first = nullptr;
            for (const devicesim::SimSong &song : songs)
                if (song.album == album.name) {
                    first = first ? first : &song;
                    ++tracks;
                }
            VH_CO_VERIFY2(first, qPrintable(album.name));
            VH_CO_COMPARE(album.artist.value_or(QString()), first->artist);
            VH_CO_VERIFY(!album.coverArt.value_or(QString()).isEmpty());
            VH_CO_COMPARE(album.trackCount, tracks);
        }
        VH_CO_COMPARE(overview.data.sourceCount, qint64(m_sim->scan().folders.size()));
    }
};

VH_TEST_CLASS(HomeTilesTest)
#include "home_tiles_test.moc"
