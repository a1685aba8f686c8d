#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/services/apple_music_service.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"

#include "support/apple_catalog_fixtures.h"
#include "support/apple_failure_text.h"
#include "support/coro_test.h"
#include "support/fake_apple_music_api.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using json = nlohmann::ordered_json;
using vhtest::FakeAppleMusicApi;
using Reply = FakeAppleMusicApi::Reply;
using Request = FakeAppleMusicApi::Request;
namespace fx = vhtest::applefix;

namespace {

const QString kAppleMusicDetailsServiceApi = QStringLiteral("127.0.175.2");
const QString kAppleMusicDetailsServiceSearch = QStringLiteral("/v1/catalog/cn/search");

template<typename T>
QStringList idsOf(const QList<T> &items)
{
    QStringList ids;
    for (const T &i : items)
        ids.append(i.id);
    return ids;
}

QList<json> resources(int count, const QString &prefix, const QString &type)
{
    QList<json> list;
    for (int i = 1; i <= count; ++i)
        list.append(fx::resource(prefix + QString::number(i), type, QStringLiteral("%1 %2").arg(prefix).arg(i), QStringLiteral("Someone")));
    return list;
}

// A page of a long list as the web API serves it, by the request's limit and offset.
FakeAppleMusicApi::Handler pagedList(int total, QString prefix, QString type)
{
    return [total, prefix, type](const Request &request) {
        const int limit = request.queryValue(QStringLiteral("limit")).toInt();
        const int offset = request.queryValue(QStringLiteral("offset")).toInt();
        QList<json> page;
        for (int i = offset; i < qMin(total, offset + limit); ++i)
            page.append(fx::resource(prefix + QString::number(i), type, QStringLiteral("T%1").arg(i)));
        return Reply{200, fx::dataList(page)};
    };
}

} // namespace

// Catalogue search, the album, playlist and artist reads and the user's library against the fake
// web API: pages, fallbacks, merging and what is (not) sent.
class AppleMusicDetailsServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeAppleMusicApi> m_api;

    void routeSearchByTypes(int songsPerPage)
    {
        m_api->route(kAppleMusicDetailsServiceSearch, [songsPerPage](const Request &request) {
            const QString types = request.queryValue(QStringLiteral("types"));
            const int offset = request.queryValue(QStringLiteral("offset")).toInt();
            QList<std::pair<QString, QList<json>>> groups;
            // The same song twice, and a station that only the best match may keep.
            QList<json> songs = resources(songsPerPage, QStringLiteral("s") + QString::number(offset) + u'_', QStringLiteral("songs"));
            if (!songs.isEmpty())
                songs.append(songs.first());
            groups.append({QStringLiteral("songs"), songs});
            groups.append({QStringLiteral("albums"), {fx::resource(QStringLiteral("al.1"), QStringLiteral("albums"), QStringLiteral("Album"))}});
            if (types.contains(QLatin1String("stations")))
                groups.append({QStringLiteral("stations"), {fx::resource(QStringLiteral("ra.1"), QStringLiteral("stations"), QStringLiteral("Radio"))}});
            if (types.contains(QLatin1String("music-videos")))
                groups.append({QStringLiteral("music-videos"), {fx::resource(QStringLiteral("mv.1"), QStringLiteral("music-videos"), QStringLiteral("MV"))}});
            return Reply{200, fx::search(groups)};
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicDetailsServiceApi)));
        m_api->developerToken = QStringLiteral("dev-token");
        m_api->userToken = QStringLiteral("user-token");
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    void cleanupTestCase()
    {
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    void init()
    {
        m_api->requests.clear();
        m_api->clearRoutes();
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QStringLiteral("user-token"));
    }

    void searchPagesAndFallback() { VH_RUN_CORO(searchPagesAndFallbackBody()); }
    QCoro::Task<> searchPagesAndFallbackBody()
    {
        AppleMusicService service;
        // A blank term sends nothing.
        const AppleMusicSearchPayload blank = co_await service._searchCatalog(QStringLiteral("  "), 20);
        VH_CO_VERIFY(blank.isEmpty());
        VH_CO_VERIFY((co_await service._searchCatalogSongs(QStringLiteral(" "))).isEmpty());
        VH_CO_VERIFY((co_await service._getSearchHints(QString())).isEmpty());
        VH_CO_VERIFY(m_api->requests.isEmpty());

        // Limit 0 asks one page of 1, with the offset key even at 0; the duplicate song counts once.
        routeSearchByTypes(1);
        const AppleMusicSearchPayload one = co_await service._searchCatalog(QStringLiteral(" blue "), 0);
        QList<Request> sent = m_api->requestsTo(kAppleMusicDetailsServiceSearch);
        VH_CO_COMPARE(sent.size(), 1);
        VH_CO_COMPARE(sent[0].queryValue("term"), QStringLiteral("blue"));
        VH_CO_COMPARE(sent[0].queryValue("limit"), QStringLiteral("1"));
        VH_CO_COMPARE(sent[0].queryValue("offset"), QStringLiteral("0"));
        VH_CO_COMPARE(sent[0].queryValue("types"), QStringLiteral("songs,albums,artists,playlists,music-videos,stations"));
        VH_CO_COMPARE(idsOf(one.songs), QStringList{"s0_1"});
        VH_CO_COMPARE(idsOf(one.bestMatch), QStringList{"s0_1"});

        // Limit 50: two pages of 25; stations reach only the best match.
        m_api->requests.clear();
        routeSearchByTypes(2);
        const AppleMusicSearchPayload fifty = co_await service._searchCatalog(QStringLiteral("blue"), 50);
        sent = m_api->requestsTo(kAppleMusicDetailsServiceSearch);
        VH_CO_COMPARE(sent.size(), 2);
        VH_CO_COMPARE(sent[1].queryValue("limit"), QStringLiteral("25"));
        VH_CO_COMPARE(sent[1].queryValue("offset"), QStringLiteral("25"));
        VH_CO_COMPARE(idsOf(fifty.songs), (QStringList{"s0_1", "s0_2", "s25_1", "s25_2"}));
        VH_CO_COMPARE(idsOf(fifty.albums), QStringList{"al.1"});
        VH_CO_COMPARE(idsOf(fifty.musicVideos), QStringList{"mv.1"});
        VH_CO_COMPARE(idsOf(fifty.bestMatch), (QStringList{"s0_1", "s0_2", "s25_1", "s25_2", "al.1", "mv.1", "ra.1"}));

        // An all-empty first page: no second page.
        m_api->requests.clear();
        m_api->route(kAppleMusicDetailsServiceSearch, [](const Request &) { return Reply{200, fx::search({})}; });
        VH_CO_VERIFY((co_await service._searchCatalog(QStringLiteral("blue"), 50)).isEmpty());
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicDetailsServiceSearch).size(), 1);

        // An error status on the first page: one retry with the four core types.
        m_api->requests.clear();
        routeSearchByTypes(1);
        auto primaryRefused = [](const Request &request) {
            if (request.queryValue(QStringLiteral("types")).contains(QLatin1String("stations")))
                return Reply{400, "{}"};
            return Reply{200, fx::search({{QStringLiteral("songs"), {fx::song(QStringLiteral("c1"), QStringLiteral("C"), QStringLiteral("X"))}}})};
        };
        m_api->route(kAppleMusicDetailsServiceSearch, primaryRefused);
        const AppleMusicSearchPayload core = co_await service._searchCatalog(QStringLiteral("blue"), 30);
        sent = m_api->requestsTo(kAppleMusicDetailsServiceSearch);
        VH_CO_COMPARE(sent.size(), 3);
        VH_CO_COMPARE(sent[1].queryValue("types"), QStringLiteral("songs,albums,artists,playlists"));
        VH_CO_COMPARE(sent[1].queryValue("offset"), QStringLiteral("0"));
        VH_CO_COMPARE(sent[2].queryValue("types"), QStringLiteral("songs,albums,artists,playlists"));
        VH_CO_COMPARE(sent[2].queryValue("limit"), QStringLiteral("5"));
        VH_CO_COMPARE(idsOf(core.songs), QStringList{"c1"});

        // A failing second page fails the whole search.
        m_api->requests.clear();
        auto secondPageFails = [](const Request &request) {
            if (request.queryValue(QStringLiteral("offset")) == QLatin1String("25"))
                return Reply{500, "{}"};
            return Reply{200, fx::search({{QStringLiteral("songs"), {fx::song(QStringLiteral("c1"), QStringLiteral("C"), QStringLiteral("X"))}}})};
        };
        m_api->route(kAppleMusicDetailsServiceSearch, secondPageFails);
        const QString error = co_await vhtest::appleFailureText(service.searchCatalog(QStringLiteral("blue"), 50));
        VH_CO_VERIFY2(error.contains(QLatin1String("500")), qPrintable(error));
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicDetailsServiceSearch).size(), 2);
    }

    void searchSongsAndHints() { VH_RUN_CORO(searchSongsAndHintsBody()); }
    QCoro::Task<> searchSongsAndHintsBody()
    {
        QList<json> songs = resources(12, QStringLiteral("s"), QStringLiteral("songs"));
        songs.insert(1, songs.first());
        songs.insert(2, json{{"id", "  "}, {"type", "songs"}, {"attributes", {{"name", "No id"}}}});
        m_api->route(kAppleMusicDetailsServiceSearch, [songs](const Request &) { return Reply{200, fx::search({{QStringLiteral("songs"), songs}})}; });
        AppleMusicService service;
        const QList<AppleMusicTrack> tracks = co_await service._searchCatalogSongs(QStringLiteral("x"));
        VH_CO_COMPARE(idsOf(tracks), (QStringList{"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10"}));
        const Request sent = m_api->requestsTo(kAppleMusicDetailsServiceSearch).first();
        VH_CO_COMPARE(sent.queryValue("types"), QStringLiteral("songs"));
        VH_CO_COMPARE(sent.queryValue("limit"), QStringLiteral("10"));

        // Fourteen texts, one blank and one repeated: the first ten of the twelve others.
        const json hints{{"results",
                          {{"terms", {"h1", "h2", " ", "h3", "h1", "h4"}},
                           {"suggestions", {{{"displayTerm", "h5"}, {"searchTerm", "h6"}}, {{"displayTerm", "h7"}, {"n", 3}}}},
                           {"more", {"h8", "h9", " h10 ", "h11", "h12"}}}}};
        m_api->route(QStringLiteral("/v1/catalog/cn/search/hints"), [hints](const Request &) { return Reply{200, fx::dump(hints)}; });
        const QStringList texts = co_await service._getSearchHints(QStringLiteral("h"));
        VH_CO_COMPARE(texts, (QStringList{"h1", "h2", "h3", "h4", "h5", "h6", "h7", "h8", "h9", "h10"}));
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/catalog/cn/search/hints")).first().queryValue("limit"), QStringLiteral("10"));
    }

    void albumAndPlaylistReads() { VH_RUN_CORO(albumAndPlaylistReadsBody()); }
    QCoro::Task<> albumAndPlaylistReadsBody()
    {
        AppleMusicService service;
        // Empty in the catalogue and no user token: one request, an empty list.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QString());
        VH_CO_VERIFY((co_await service._getAlbumTracks(QStringLiteral(" 512 "))).isEmpty());
        VH_CO_COMPARE(m_api->requests.size(), 1);
        VH_CO_COMPARE(m_api->requests[0].path, QStringLiteral("/v1/catalog/cn/albums/512/tracks"));
        VH_CO_COMPARE(m_api->requests[0].queryValue("limit"), QStringLiteral("200"));
        VH_CO_VERIFY((co_await service._getAlbumTracks(QStringLiteral("  "))).isEmpty());
        VH_CO_COMPARE(m_api->requests.size(), 1);

        // 150 library tracks through the fallback: 100, then 100 at offset 100.
        m_api->requests.clear();
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QStringLiteral("user-token"));
        m_api->route(QStringLiteral("/v1/catalog/cn/albums/512/tracks"), [](const Request &) { return Reply{404, "{}"}; });
        m_api->route(QStringLiteral("/v1/me/library/albums/512/tracks"), pagedList(150, QStringLiteral("l"), QStringLiteral("library-songs")));
        const QList<AppleMusicTrack> library = co_await service._getAlbumTracks(QStringLiteral("512"));
        VH_CO_COMPARE(library.size(), 150);
        const QList<Request> pages = m_api->requestsTo(QStringLiteral("/v1/me/library/albums/512/tracks"));
        VH_CO_COMPARE(pages.size(), 2);
        VH_CO_COMPARE(pages[0].queryValue("limit"), QStringLiteral("100"));
        VH_CO_VERIFY(!pages[0].hasQueryKey("offset"));
        VH_CO_COMPARE(pages[1].queryValue("offset"), QStringLiteral("100"));
        VH_CO_COMPARE(pages[1].header("Music-User-Token"), QByteArray("user-token"));

        // 200 or more catalogue tracks: exactly 200 from one request, on the storefront as passed.
        m_api->requests.clear();
        m_api->route(QStringLiteral("/v1/catalog/us/playlists/pl.9/tracks"), pagedList(260, QStringLiteral("t"), QStringLiteral("songs")));
        const QList<AppleMusicTrack> tracks = co_await service._getPlaylistTracks(QStringLiteral("pl.9"), QStringLiteral("us"));
        VH_CO_COMPARE(tracks.size(), 200);
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/catalog/us/playlists/pl.9/tracks")).size(), 1);

        // The header: the storefront is kept only for what the catalogue found.
        m_api->route(QStringLiteral("/v1/catalog/jp/playlists/pl.9"),
                     [](const Request &) { return Reply{200, fx::dataList({fx::resource("pl.9", "playlists", "Nine")})}; });
        const std::optional<AppleMusicItem> catalog = co_await service._getPlaylistDetail(QStringLiteral("pl.9"), QStringLiteral("jp"));
        VH_CO_VERIFY(catalog.has_value());
        VH_CO_COMPARE(catalog->sourceStorefront, QStringLiteral("jp"));
        m_api->route(QStringLiteral("/v1/me/library/playlists/p.lib"),
                     [](const Request &) { return Reply{200, fx::dataList({fx::resource("p.lib", "library-playlists", "Mine")})}; });
        const std::optional<AppleMusicItem> mine = co_await service._getPlaylistDetail(QStringLiteral("p.lib"), QStringLiteral("cn"));
        VH_CO_VERIFY(mine.has_value());
        VH_CO_COMPARE(mine->title, QStringLiteral("Mine"));
        VH_CO_VERIFY(mine->sourceStorefront.isEmpty());
        VH_CO_VERIFY(!(co_await service._getPlaylistDetail(QStringLiteral("gone"), QStringLiteral("cn"))).has_value());
    }

    void artistDetail() { VH_RUN_CORO(artistDetailBody()); }
    QCoro::Task<> artistDetailBody()
    {
        AppleMusicService service;
        // A synthetic id: no catalogue artist request; the relations use the search's artist.
        m_api->route(kAppleMusicDetailsServiceSearch, [](const Request &) {
            return Reply{200, fx::search({{QStringLiteral("artists"), {fx::resource("777", "artists", "Blue Harbour")}},
                                          {QStringLiteral("songs"), {fx::song("s1", "One", "Blue Harbour"), fx::song("s9", "Nine", "Blue Harbour")}},
                                          {QStringLiteral("albums"), {fx::resource("al.s", "albums", "Searched")}}})};
        });
        m_api->route(QStringLiteral("/v1/catalog/cn/artists/777/view/top-songs"),
                     [](const Request &) { return Reply{200, fx::dataList(resources(15, QStringLiteral("top"), QStringLiteral("songs")))}; });
        m_api->route(QStringLiteral("/v1/catalog/cn/artists/777/songs"),
                     [](const Request &) { return Reply{200, fx::dataList({fx::song("s1", "One", "Blue Harbour"), fx::song("top2", "T", "B")})}; });
        const AppleMusicArtistDetail synthetic
            = co_await service._getArtistDetail(QStringLiteral("artist_blue_harbour_1440"), QStringLiteral(" Blue Harbour "), QString());
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/catalog/cn/artists/artist_blue_harbour_1440")).size(), 0);
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicDetailsServiceSearch).size(), 1);
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicDetailsServiceSearch).first().queryValue("limit"), QStringLiteral("20"));
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/catalog/cn/artists/777/playlists")).first().queryValue("limit"), QStringLiteral("10"));
        VH_CO_COMPARE(synthetic.artist.id, QStringLiteral("777"));
        VH_CO_VERIFY(synthetic.latestRelease.has_value());
        VH_CO_COMPARE(synthetic.latestRelease->id, QStringLiteral("al.s"));
        // 15 top songs, then s1 (songs and search), s9 once: 17, no repeat.
        VH_CO_COMPARE(synthetic.topSongs.size(), 17);
        VH_CO_COMPARE(synthetic.topSongs[15].id, QStringLiteral("s1"));
        VH_CO_COMPARE(synthetic.topSongs[16].id, QStringLiteral("s9"));

        // The search finds no artist: no relation request, a fallback keeping the synthetic id.
        m_api->requests.clear();
        m_api->route(kAppleMusicDetailsServiceSearch, [](const Request &) { return Reply{200, fx::search({{QStringLiteral("songs"), {fx::song("s1", "One", "X")}}})}; });
        const AppleMusicArtistDetail alone = co_await service._getArtistDetail(QStringLiteral("artist_x_1"), QStringLiteral("X"), QStringLiteral(" https://a/b.jpg "));
        VH_CO_COMPARE(m_api->requests.size(), 1);
        VH_CO_COMPARE(alone.artist.id, QStringLiteral("artist_x_1"));
        VH_CO_COMPARE(alone.artist.artworkUrl, QStringLiteral("https://a/b.jpg"));
        VH_CO_COMPARE(idsOf(alone.topSongs), QStringList{"s1"});

        // Neither id nor name: nothing sent, the unknown artist.
        m_api->requests.clear();
        const AppleMusicArtistDetail nobody = co_await service._getArtistDetail(QString(), QStringLiteral("  "), QString());
        VH_CO_VERIFY(m_api->requests.isEmpty());
        VH_CO_COMPARE(nobody.artist.title, QStringLiteral("未知艺人"));
        VH_CO_COMPARE(nobody.artist.id, QStringLiteral("artist_未知艺人"));
        VH_CO_COMPARE(nobody.artist.typeLabel, QStringLiteral("艺人"));
        VH_CO_VERIFY(!nobody.latestRelease && nobody.topSongs.isEmpty() && nobody.albums.isEmpty() && nobody.representativeWorks.isEmpty());
        VH_CO_COMPARE(AppleMusicService::_buildArtistFallbackItem(QString(), QStringLiteral("Blue  Harbour"), QString()).id,
                      QStringLiteral("artist_blue__harbour"));

        // Without a developer token nothing is sent and the error passes on.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        const QString error = co_await vhtest::appleFailureText(service.getArtistDetail(QStringLiteral("1"), QString(), QString()));
        VH_CO_COMPARE(error, QStringLiteral("缺少 Developer Token"));
        VH_CO_VERIFY(m_api->requests.isEmpty());
    }

    void libraryLimitsAndOffsets_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("sentLimit");
        QTest::addColumn<QString>("sentOffset");
        QTest::newRow("limit 0") << 0 << 0 << "1" << "";
        QTest::newRow("200 at 50") << 200 << 50 << "100" << "50";
        QTest::newRow("negative offset") << 25 << -3 << "25" << "";
    }
    void libraryLimitsAndOffsets()
    {
        QFETCH(int, limit);
        QFETCH(int, offset);
        QFETCH(QString, sentLimit);
        QFETCH(QString, sentOffset);
        VH_RUN_CORO(libraryLimitsAndOffsetsBody(limit, offset, sentLimit, sentOffset));
    }
    QCoro::Task<> libraryLimitsAndOffsetsBody(int limit, int offset, QString sentLimit, QString sentOffset)
    {
        AppleMusicService service;
        co_await service._getLibraryAlbums(limit, offset);
        co_await service._getLibraryArtists(limit, offset);
        co_await service._getLibraryPlaylists(limit, offset);
        VH_CO_COMPARE(m_api->requests.size(), 3);
        for (const Request &sent : m_api->requests) {
            VH_CO_COMPARE(sent.queryValue("limit"), sentLimit);
            VH_CO_COMPARE(sent.hasQueryKey("offset"), !sentOffset.isEmpty());
            VH_CO_COMPARE(sent.queryValue("offset"), sentOffset);
            VH_CO_COMPARE(sent.header("Music-User-Token"), QByteArray("user-token"));
        }
    }

    void libraryReads() { VH_RUN_CORO(libraryReadsBody()); }
    QCoro::Task<> libraryReadsBody()
    {
        AppleMusicService service;
        const QString songsPath = QStringLiteral("/v1/me/library/songs");
        m_api->route(songsPath, pagedList(1000, QStringLiteral("i"), QStringLiteral("library-songs")));
        VH_CO_COMPARE((co_await service._getLibrarySongs(250)).size(), 250);
        QList<Request> sent = m_api->requestsTo(songsPath);
        VH_CO_COMPARE(sent.size(), 3);
        VH_CO_COMPARE(sent[2].queryValue("limit"), QStringLiteral("50"));
        VH_CO_COMPARE(sent[2].queryValue("offset"), QStringLiteral("200"));
        m_api->requests.clear();
        VH_CO_COMPARE((co_await service._getLibrarySongs(1000)).size(), 300);
        m_api->requests.clear();
        m_api->route(songsPath, pagedList(40, QStringLiteral("i"), QStringLiteral("library-songs")));
        VH_CO_COMPARE((co_await service._getLibrarySongs(250)).size(), 40);
        VH_CO_COMPARE(m_api->requestsTo(songsPath).size(), 1);
        // A failing later page drops the earlier ones too.
        m_api->route(songsPath, [](const Request &request) {
            if (request.hasQueryKey(QStringLiteral("offset")))
                return Reply{500, "{}"};
            return pagedList(1000, QStringLiteral("i"), QStringLiteral("library-songs"))(request);
        });
        VH_CO_VERIFY((co_await service._getLibrarySongs(250)).isEmpty());

        // Recently added: an empty data array and results groups holding data arrays.
        const json grouped{{"data", json::array()},
                           {"results",
                            {{"first", {{{"data", {fx::resource("r1", "albums", "R1")}}}, {{"data", {fx::resource("r2", "playlists", "R2")}}}}},
                             {"second", {{"data", {fx::resource("r3", "albums", "R3")}}}},
                             {"odd", 5}}}};
        m_api->route(QStringLiteral("/v1/me/library/recently-added"), [grouped](const Request &) { return Reply{200, fx::dump(grouped)}; });
        VH_CO_COMPARE(idsOf(co_await service._getLibraryRecentlyAdded(0)), (QStringList{"r1", "r2", "r3"}));
        const Request recent = m_api->requestsTo(QStringLiteral("/v1/me/library/recently-added")).last();
        VH_CO_COMPARE(recent.queryValue("limit"), QStringLiteral("25"));
        VH_CO_VERIFY(!recent.hasQueryKey("offset"));
        m_api->requests.clear();
        m_api->route(QStringLiteral("/v1/me/library/recently-added"), [](const Request &) { return Reply{200, "{\"data\":[]}"}; });
        m_api->route(QStringLiteral("/v1/me/recent/added"), [](const Request &) { return Reply{200, fx::dataList({fx::resource("z", "albums", "Z")})}; });
        VH_CO_COMPARE(idsOf(co_await service._getLibraryRecentlyAdded(25)), QStringList{"z"});
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/me/recent/added")).first().queryValue("offset"), QStringLiteral("25"));
        m_api->route(QStringLiteral("/v1/me/library/recently-added"), [](const Request &) { return Reply{500, "{}"}; });
        m_api->route(QStringLiteral("/v1/me/recent/added"), [](const Request &) { return Reply{503, "{}"}; });
        VH_CO_VERIFY((co_await service._getLibraryRecentlyAdded(0)).isEmpty());

        // The display name, untrimmed; an empty data array gives the empty text.
        m_api->route(QStringLiteral("/v1/me/social-profile"),
                     [](const Request &) { return Reply{200, R"({"data":[{"attributes":{"name":" Mia "}}]})"}; });
        VH_CO_COMPARE(co_await service._getUserDisplayName(), QStringLiteral(" Mia "));
        m_api->route(QStringLiteral("/v1/me/social-profile"), [](const Request &) { return Reply{200, R"({"data":[]})"}; });
        VH_CO_COMPARE(co_await service._getUserDisplayName(), QString());
    }

    void libraryWrites() { VH_RUN_CORO(libraryWritesBody()); }
    QCoro::Task<> libraryWritesBody()
    {
        AppleMusicService service;
        VH_CO_VERIFY(co_await service._addCatalogResourceToLibrary(QStringLiteral(" 123 "), QStringLiteral("Album")));
        Request sent = m_api->requestsTo(QStringLiteral("/v1/me/library")).first();
        VH_CO_COMPARE(sent.method, QByteArray("POST"));
        VH_CO_COMPARE(sent.queryValue("ids[albums]"), QStringLiteral("123"));
        VH_CO_COMPARE(sent.body, QByteArray("{}"));
        VH_CO_VERIFY(co_await service._addCatalogResourceToLibrary(QStringLiteral("9"), QStringLiteral("library-songs")));
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/me/library")).last().queryValue("ids[songs]"), QStringLiteral("9"));
        m_api->requests.clear();
        VH_CO_VERIFY(!(co_await service._addCatalogResourceToLibrary(QStringLiteral("1"), QStringLiteral("station"))));
        VH_CO_VERIFY(!(co_await service._addAlbumToLibrary(QStringLiteral("  "))));
        VH_CO_VERIFY(m_api->requests.isEmpty());
        m_api->route(QStringLiteral("/v1/me/library"), [](const Request &) { return Reply{500, "{}"}; });
        VH_CO_VERIFY(!(co_await service._addSongToLibrary(QStringLiteral("1"))));

        // Playlist tracks: ids trimmed and distinct; "songs" refused once, then "library-songs".
        const QString tracksPath = QStringLiteral("/v1/me/library/playlists/p.1/tracks");
        m_api->route(tracksPath, [](const Request &request) {
            return request.body.contains("\"library-songs\"") ? Reply{204, QByteArray()} : Reply{400, "{}"};
        });
        VH_CO_VERIFY(co_await service._addSongsToLibraryPlaylist(QStringLiteral(" p.1 "), {QStringLiteral(" a"), QStringLiteral("a"), QString(), QStringLiteral("b")}));
        const QList<Request> attempts = m_api->requestsTo(tracksPath);
        VH_CO_COMPARE(attempts.size(), 2);
        VH_CO_COMPARE(json::parse(attempts[0].body.toStdString()),
                      json::parse(R"({"data":[{"id":"a","type":"songs"},{"id":"b","type":"songs"}]})"));
        VH_CO_COMPARE(json::parse(attempts[1].body.toStdString())["data"][1]["type"], json("library-songs"));
        VH_CO_COMPARE(attempts[0].header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        m_api->requests.clear();
        VH_CO_VERIFY(!(co_await service._addSongsToLibraryPlaylist(QStringLiteral("p.1"), {QStringLiteral(" ")})));
        VH_CO_VERIFY(!(co_await service._addSongsToLibraryPlaylist(QStringLiteral(" "), {QStringLiteral("a")})));
        VH_CO_VERIFY(m_api->requests.isEmpty());

        // Without the user token every operation fails before sending.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QString());
        QStringList errors;
        errors << co_await vhtest::appleFailureText(service.getLibrarySongs(5));
        errors << co_await vhtest::appleFailureText(service.getLibraryPlaylists(5));
        errors << co_await vhtest::appleFailureText(service.getLibraryRecentlyAdded());
        errors << co_await vhtest::appleFailureText(service.getUserDisplayName());
        errors << co_await vhtest::appleFailureText(service.addSongToLibrary(QStringLiteral("1")));
        errors << co_await vhtest::appleFailureText(service.addSongsToLibraryPlaylist(QStringLiteral("p"), {QStringLiteral("1")}));
        VH_CO_COMPARE(errors, QStringList(6, QStringLiteral("缺少 Music-User-Token")));
        VH_CO_VERIFY(m_api->requests.isEmpty());
    }
};
VH_TEST_CLASS(AppleMusicDetailsServiceTest)

#include "apple_music_details_service_test.moc"
