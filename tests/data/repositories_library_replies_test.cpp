/*
 * Fetches library replies from a simulated device over HTTP and reads them into their record
 * types, then compares the replies with one another. One simulator with 120 songs serves the whole
 * class, and the tests only read from it, so they do not depend on their order. A blocking helper
 * runs each request to its end and returns the raw JSON, which the test hands to the matching
 * fromJson. Most checks tie a count in one reply to a list or total in another, so the replies
 * must agree and not merely parse.
 */
#include "data/models/album_summary_list_response.h"
#include "data/models/artist_list_response.h"
#include "data/models/collect_albums_response.h"
#include "data/models/music_library_overview_response.h"
#include "data/models/scan_folder_model.h"
#include "data/models/service_info.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_music_routes.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

#include <algorithm>

using Json = nlohmann::ordered_json;

// The library replies of the player, read by their records through the real HTTP path.
class RepositoriesLibraryRepliesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<devicesim::DeviceSimulator> sim;

    // Path and query are taken by value, so the coroutine owns them while it waits for the reply;
    // only the result goes out by reference.
    QCoro::Task<> fetch(QString path, QList<std::pair<QString, QString>> query, Json &out)
    {
        out = co_await DeviceClients::instance().http().get(path, query);
    }

    // Lets a test written as plain code make a request: the coroutine has run to its end before
    // the JSON is returned.
    Json get(const QString &path, QList<std::pair<QString, QString>> query = {})
    {
        Json out;
        VH_RUN_CORO(fetch(path, query, out));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(QStringLiteral("127.0.0.154"));
        // The song count returned by the overview and by the scan folder is compared with this
        // number.
        config.songs = 120;
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*sim);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        DeviceClients::instance().http().init();
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(QStringLiteral("127.0.0.154"), QStringLiteral("sim")));
    }
    void cleanupTestCase()
    {
        sim->stop();
        sim.reset();
    }

    void overviewArtistsAlbums()
    {
        const auto overview = MusicLibraryOverviewResponse::fromJson(get(QStringLiteral("/music/library_overview"), {{"limit", "20"}}));
        QCOMPARE(overview.code, qint64(1));
        QCOMPARE(overview.data.songCount, qint64(120));
        // The limit of 20 cuts the recent songs, while songCount still gives the whole library of
        // 120.
        QCOMPARE(overview.data.recentSongs.size(), 20);
        QVERIFY(overview.data.recentSongs.first().sampleRate().has_value());

        const auto artists = ArtistListResponse::fromJson(get(QStringLiteral("/music/artistsagg")));
        // No page is asked for here, so the total must equal the number of artists returned.
        QCOMPARE(artists.total, qint64(artists.data.size()));
        QVERIFY(artists.data.size() > 1);
        // A new artist counts the songs the library holds for it.
        const ArtistItem &newest = overview.data.newArtists.first();
        // Artists are matched by name, as the two replies are separate lists. The iterator is
        // checked against the end before it is read.
        const auto same = std::find_if(artists.data.cbegin(), artists.data.cend(), [&](const ArtistItem &a) { return a.name == newest.name; });
        QVERIFY(same != artists.data.cend());
        QCOMPARE(newest.songCount, same->songCount);

        const auto albums = AlbumSummaryListResponse::fromJson(get(QStringLiteral("/music/albumsagg")));
        QVERIFY(albums.data.size() >= 12);
        QCOMPARE(albums.total, qint64(albums.data.size()));

        // The type picks what is listed: 1 gives favourite albums, read by albumName, and 2 gives
        // favourite artists, read by singerName. The path must be spelled exactly as the device
        // route is.
        const auto favouriteAlbums = CollectAlbumsResponse::fromJson(get(QStringLiteral("/music/collect_lbums"), {{"type", "1"}, {"page", "0"}}));
        QVERIFY(!favouriteAlbums.data.isEmpty());
        // A favourite album counts the songs the library holds for it.
        const auto favouriteSongs = CollectListResponse::fromJson(get(QStringLiteral("/music/artistsagg/album"),
            {{"albumname", favouriteAlbums.data.first().albumName.value_or(QString())}, {"page", "0"}, {"pagesize", "200"}}));
        // The total is compared and not the size of the returned page, so an album with more than
        // 200 songs would still match.
        QCOMPARE(favouriteAlbums.data.first().songNum, std::optional<qint64>(favouriteSongs.total));
        const auto favouriteArtists = CollectAlbumsResponse::fromJson(get(QStringLiteral("/music/collect_lbums"), {{"type", "2"}}));
        // An artist entry carries no album name, so the display name falls back to the text for an
        // unknown album.
        QCOMPARE(favouriteArtists.data.first().displayAlbumName(), QStringLiteral("未知专辑"));
        // Each favourite album and artist is listed once.
        QStringList albumNames, artistNames;
        for (const CollectAlbumsItem &item : favouriteAlbums.data)
            albumNames << item.albumName.value_or(QString());
        for (const CollectAlbumsItem &item : favouriteArtists.data)
            artistNames << item.singerName.value_or(QString());
        // With more than one artist in the list, the check for repeated names has something to
        // compare.
        QVERIFY(artistNames.size() > 1);
        // removeDuplicates returns how many entries it removed, so 0 means that the names were
        // already unique.
        QCOMPARE(albumNames.removeDuplicates(), 0);
        QCOMPARE(artistNames.removeDuplicates(), 0);

        const QString album = albums.data.first().name;
        const auto songs = CollectListResponse::fromJson(get(QStringLiteral("/music/artistsagg/album"),
                                                             {{"albumname", album}, {"page", "0"}, {"pagesize", "4"}}));
        // The page is cut to four songs, while the total still counts the whole album and so
        // equals the trackCount of the album list.
        QCOMPARE(songs.data.size(), 4);
        QCOMPARE(songs.total, albums.data.first().trackCount);
        QCOMPARE(songs.data.first().album(), std::optional<QString>(album));
    }

    void scanFolders()
    {
        const auto list = ScanFolderListResponse::fromJson(get(QStringLiteral("/scan/list")));
        QVERIFY(list.isSuccess);
        QCOMPARE(list.data.size(), 1);
        QCOMPARE(list.data.first().songCount, qint64(120));
        // The phase comes from a snapshot that the folder record derives from its own fields; a
        // finished scan must read as completed.
        QCOMPARE(list.data.first().progressSnapshot().phase(), ScanTaskPhase::completed);
    }
};

VH_TEST_CLASS(RepositoriesLibraryRepliesTest)
#include "repositories_library_replies_test.moc"
