/*
 * Tests the Home requests of the service client against a fake web API that records what it
 * receives. A test installs its answers through the arrange methods, calls the service, then
 * compares both the returned items and the requests sent. Charts, topics, search, genres and
 * recommendations are told apart by path, and chart answers further by their type. A route
 * installed later for a path takes the place of the earlier one, which is how a test moves from
 * success to an empty answer or a failure. Recorded requests, routes and tokens are reset before a
 * test, and the service object with its artwork cache is created inside it.
 */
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

// A loopback address apart from the one used by the collection page test, so both fakes can have
// their own endpoint.
const QString kAppleMusicHomeServiceApi = QStringLiteral("127.0.175.1");
// The catalog paths contain the storefront "cn". A call for another storefront is recorded under
// another path and is not counted under these.
const QString kAppleMusicHomeServiceCharts = QStringLiteral("/v1/catalog/cn/charts");
const QString kAppleMusicHomeServiceSearch = QStringLiteral("/v1/catalog/cn/search");
const QString kAppleMusicHomeServiceGenres = QStringLiteral("/v1/catalog/cn/genres");
const QString kAppleMusicHomeServiceTopics = QStringLiteral("/v1/catalog/cn/playlists");
const QString kAppleMusicHomeServicePersonal = QStringLiteral("/v1/me/recommendations");

QStringList idsOf(const QList<AppleMusicItem> &items)
{
    QStringList ids;
    for (const AppleMusicItem &i : items)
        ids.append(i.id);
    return ids;
}

// The title repeats the id, which is enough for the interleave test, where results are compared by
// id.
AppleMusicItem item(const QString &id, const QString &type)
{
    AppleMusicItem i;
    i.id = id;
    i.type = type;
    i.title = id;
    return i;
}

// Numbers run from 1, and the artists differ from song to song, so hot artists made from these
// songs do not merge among themselves.
QList<json> songs(int count, const QString &prefix = QStringLiteral("s"))
{
    QList<json> list;
    for (int i = 1; i <= count; ++i)
        list.append(fx::song(prefix + QString::number(i), QStringLiteral("Song %1").arg(i), QStringLiteral("Artist %1").arg(i)));
    return list;
}

// Gives every n-th genre an artwork link; 0 means none and also keeps the modulo from dividing by
// zero. With 13 genres and 3, the genres 3, 6, 9 and 12 have one.
QList<json> genres(int count, int withArtworkEvery)
{
    QList<json> list;
    for (int i = 1; i <= count; ++i) {
        const QString artwork = withArtworkEvery && i % withArtworkEvery == 0 ? QStringLiteral("https://img.example/g%1.jpg").arg(i) : QString();
        list.append(fx::resource(QString::number(i), QStringLiteral("genres"), QStringLiteral("Genre %1").arg(i), QString(), artwork));
    }
    return list;
}

// Answers a chart request by its `types` key.
FakeAppleMusicApi::Handler chartsByType(QHash<QString, Reply> answers)
{
    // The answers are captured by value because the handler outlives the arrange method that built
    // them. A type without an entry gets a successful chart with no items, so "nothing found"
    // stays distinct from a failure.
    return [answers](const Request &request) {
        return answers.value(request.queryValue(QStringLiteral("types")), Reply{200, fx::chart(QStringLiteral("x"), {})});
    };
}

} // namespace

// The Home operations of the web-API client against the fake: limits and offsets, the chart of a
// type, hot artists from hot songs, the topic fallback, personal recommendations, the genres'
// artwork in batches with its cache, the genre preview and section content, and the interleave.
class AppleMusicHomeServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeAppleMusicApi> m_api;

    // Two album charts in one answer, a1 in the first and a2 in the second, so that reading past
    // the first chart would show in the result.
    void arrangeLimitsOffsetsAndChartOfType1()
    {
    m_api->route(kAppleMusicHomeServiceCharts, chartsByType({{QStringLiteral("albums"),
                                         Reply{200, fx::chart(QStringLiteral("albums"), {fx::resource("a1", "albums", "A1")},
                                                              {fx::resource("a2", "albums", "A2")})}}}));
    }
    void arrangeHotArtistsFromHotSongs1()
    {
        // Two spellings of one artist, a blank artist and a second name come before 40 distinct
        // artists, which makes 44 songs. The fake sends them whatever limit is asked for, so the
        // service has to do the cutting.
        QList<json> list{fx::song("10", "a", " Lin "), fx::song("11", "b", "lin"), fx::song("12", "c", "  "), fx::song("13", "d", "Mo")};
        list.append(songs(40));
    m_api->route(kAppleMusicHomeServiceCharts, chartsByType({{QStringLiteral("songs"), Reply{200, fx::chart(QStringLiteral("songs"), list)}}}));
    }
    // The playlist chart is the fallback source. It is in place in both halves of the test, so a
    // missing fallback after a failure is the service's decision.
    void arrangeTopicFallbackOnlyAfterAnEmptyAnswer1()
    {
    m_api->route(kAppleMusicHomeServiceCharts, chartsByType({{QStringLiteral("playlists"),
                                         Reply{200, fx::chart(QStringLiteral("playlists"), {fx::resource("pl.1", "playlists", "P")})}}}));
    }
    void arrangeTopicFallbackOnlyAfterAnEmptyAnswer2()
    {
    m_api->route(kAppleMusicHomeServiceTopics, [](const Request &) { return Reply{200, fx::dataList({})}; });
    }
    void arrangeTopicFallbackOnlyAfterAnEmptyAnswer3()
    {
    m_api->route(kAppleMusicHomeServiceTopics, [](const Request &) { return Reply{500, "{}"}; });
    }
    // The first group is empty, the second mixes usable entries with a station, a blank id and a
    // repeated id, and the third holds a further playlist. This shows which group is chosen and
    // which entries survive in it.
    void arrangePersonalRecommendations1()
    {
        const json answer{{"data",
                           {{{"id", "g1"}, {"relationships", {{"contents", {{"data", json::array()}}}}}},
                            {{"id", "g2"},
                             {"relationships",
                              {{"contents",
                                {{"data",
                                  {fx::resource("pl.a", "playlists", "A"), fx::resource("st.1", "stations", "Radio"), fx::resource("", "albums", "Blank"),
                                   fx::resource("pl.a", "playlists", "A again"), fx::resource("al.1", "library-albums", "L")}}}}}}},
                            {{"id", "g3"}, {"relationships", {{"contents", {{"data", {fx::resource("x", "playlists", "X")}}}}}}}}}};
    m_api->route(kAppleMusicHomeServicePersonal, [answer](const Request &) { return Reply{200, fx::dump(answer)}; });
    }
    // Nine of the 13 genres come without artwork and have to be searched for by name.
    void arrangeGenresWithArtworkInBatchesAndTheCache1()
    {
    m_api->route(kAppleMusicHomeServiceGenres, [](const Request &) { return Reply{200, fx::dataList(genres(13, 3))}; });
    }
    void arrangeGenresWithArtworkInBatchesAndTheCache2()
    {
    m_api->route(kAppleMusicHomeServiceSearch, [](const Request &request) {
        // The term picks the answer: "Genre 5" succeeds with nothing, "Genre 7" fails, and any
        // other name finds both an album and a station.
        const QString term = request.queryValue(QStringLiteral("term"));
        if (term == QLatin1String("Genre 5"))
            return Reply{200, fx::search({}), 40};
        if (term == QLatin1String("Genre 7"))
            return Reply{500, "{}", 40};
        // The first artwork in the fixed order of kinds wins: stations come last.
        const json found = fx::resource("al", "albums", "A", QString(), QStringLiteral("https://img.example/{w}x{h}/{w}.{f}"));
        const json station = fx::resource("st", "stations", "S", QString(), QStringLiteral("https://img.example/station.jpg"));
        return Reply{200, fx::search({{QStringLiteral("stations"), {station}}, {QStringLiteral("albums"), {found}}}), 40};
    });
    }
    // The playlist chart fails, while the album chart holds a repeated album and a station. One
    // answer thus covers a tolerated failure, the merging of repeats and the dropping of stations.
    void arrangeGenrePreview1()
    {
    m_api->route(kAppleMusicHomeServiceCharts, chartsByType({{QStringLiteral("playlists"), Reply{500, "{}"}},
                                        {QStringLiteral("albums"),
                                         Reply{200, fx::chart(QStringLiteral("albums"), {fx::resource("a1", "albums", "A"), fx::resource("a1", "albums", "A"),
                                                                                          fx::resource("st", "stations", "S")})}}}));
    }
    void arrangeGenrePreview2()
    {
    m_api->route(kAppleMusicHomeServiceCharts, chartsByType({}));
    }
    // Artists are written before playlists here, while the test expects the playlist first, so the
    // order must come from the service.
    void arrangeGenrePreview3()
    {
    m_api->route(kAppleMusicHomeServiceSearch, [](const Request &) {
        return Reply{200, fx::search({{QStringLiteral("artists"), {fx::resource("r1", "artists", "R")}},
                                      {QStringLiteral("playlists"), {fx::resource("p1", "playlists", "P")}}})};
    });
    }
    void arrangeGenrePreview4()
    {
    m_api->route(kAppleMusicHomeServiceSearch, [](const Request &) { return Reply{503, "{}"}; });
    }
    // Three of the four kinds have content and albums fail, so the merge has to work around a
    // missing list.
    void arrangeGenreSectionContent1()
    {
    m_api->route(kAppleMusicHomeServiceCharts, chartsByType({{QStringLiteral("playlists"),
                                         Reply{200, fx::chart(QStringLiteral("playlists"), {fx::resource("p1", "playlists", "P1"),
                                                                                             fx::resource("p2", "playlists", "P2")})}},
                                        {QStringLiteral("albums"), Reply{500, "{}"}},
                                        {QStringLiteral("songs"), Reply{200, fx::chart(QStringLiteral("songs"), {fx::song("s1", "S", "X")})}},
                                        {QStringLiteral("artists"), Reply{200, fx::chart(QStringLiteral("artists"), {fx::resource("r1", "artists", "R")})}}}));
    }
    void arrangeGenreSectionContent2()
    {
    m_api->route(kAppleMusicHomeServiceCharts, chartsByType({}));
    }
    void arrangeGenreSectionContent3()
    {
    m_api->route(kAppleMusicHomeServiceSearch, [](const Request &) { return Reply{200, fx::search({{QStringLiteral("albums"), {fx::resource("a9", "albums", "A")}}})}; });
    }
    void arrangeGenreSectionContent4()
    {
    m_api->route(kAppleMusicHomeServiceSearch, [](const Request &) { return Reply{500, "{}"}; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicHomeServiceApi)));
        m_api->developerToken = QStringLiteral("dev-token");
        m_api->userToken = QStringLiteral("user-token");
        // The override needs the address of a running server, so it follows the start.
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    // The override and the tokens are process-wide settings, so they are withdrawn for the test
    // classes that may run after this one.
    void cleanupTestCase()
    {
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    void init()
    {
        m_api->requests.clear();
        m_api->clearRoutes();
        // The counter keeps the highest number of requests that overlapped, so a value from an
        // earlier test would spoil the check of the batches.
        m_api->maxInFlight = 0;
        // Set again for each test because the recommendations test takes the user token away.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QStringLiteral("user-token"));
    }

    void limitsOffsetsAndChartOfType() { VH_RUN_CORO(limitsOffsetsAndChartOfTypeBody()); }
    QCoro::Task<> limitsOffsetsAndChartOfTypeBody()
    {
        arrangeLimitsOffsetsAndChartOfType1();
        AppleMusicService service;
        // A limit of 0 is raised to 1 and an offset of 0 is left out of the query, as the first
        // recorded request shows.
        const QList<AppleMusicItem> first = co_await service._getHomeNewReleases(0);
        // Only the first chart of the type counts.
        VH_CO_COMPARE(idsOf(first), QStringList{"a1"});
        // A negative offset is treated like 0 and is not sent; the next call shows that a positive
        // one is.
        co_await service._getHomeNewReleases(5, -3);
        co_await service._getHomeNewReleases(5, 25);
        const QList<Request> sent = m_api->requestsTo(kAppleMusicHomeServiceCharts);
        VH_CO_COMPARE(sent.size(), 3);
        VH_CO_COMPARE(sent[0].queryValue("limit"), QStringLiteral("1"));
        VH_CO_VERIFY(!sent[0].hasQueryKey("offset"));
        VH_CO_VERIFY(!sent[1].hasQueryKey("offset"));
        VH_CO_COMPARE(sent[2].queryValue("offset"), QStringLiteral("25"));
        VH_CO_COMPARE(sent[2].queryValue("types"), QStringLiteral("albums"));

        // The storefront of the hot songs is trimmed, not lower-cased; blank is "cn".
        co_await service._getHomeHotSongs(3, 0, QStringLiteral(" US"));
        co_await service._getHomeHotSongs(3, 0, QStringLiteral("  "));
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/catalog/US/charts")).size(), 1);
        // Three album requests plus the one whose blank storefront became "cn" make four. The call
        // for " US" was recorded under its own path.
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicHomeServiceCharts).size(), 4);

        // A chart answer without the type, or with an empty list, gives nothing.
        VH_CO_COMPARE(AppleMusicService::_extractChartDataByType(json::parse(R"({"results":{"albums":[]}})"), "albums"), json::array());
        // The songs chart is filled here, but albums were asked for: content of another type must
        // not be handed out in its place.
        VH_CO_COMPARE(AppleMusicService::_extractChartDataByType(json::parse(R"({"results":{"songs":[{"data":[1]}]}})"), "albums"), json::array());
    }

    void hotArtistsFromHotSongs() { VH_RUN_CORO(hotArtistsFromHotSongsBody()); }
    QCoro::Task<> hotArtistsFromHotSongsBody()
    {
        arrangeHotArtistsFromHotSongs1();
        AppleMusicService service;
        // A limit of 60 is above what the service asks the chart for, so 50 is sent, and the
        // offset is passed on unchanged.
        const QList<AppleMusicItem> artists = co_await service._getHomeHotArtists(60, 2);
        const Request sent = m_api->requestsTo(kAppleMusicHomeServiceCharts).first();
        VH_CO_COMPARE(sent.queryValue("limit"), QStringLiteral("50"));
        VH_CO_COMPARE(sent.queryValue("offset"), QStringLiteral("2"));
        // 44 songs, less one for the repeated "lin" and one for the blank artist, leave 42.
        VH_CO_COMPARE(artists.size(), 42);
        // The id is made of the trimmed, lower-cased name and the id of the first song that had
        // it, here song 10. The title keeps its own capitals and loses just the spaces.
        VH_CO_COMPARE(artists[0].id, QStringLiteral("artist_lin_10"));
        VH_CO_COMPARE(artists[0].title, QStringLiteral("Lin"));
        VH_CO_COMPARE(artists[0].subtitle, QStringLiteral("热门艺人"));
        VH_CO_COMPARE(artists[0].typeLabel, QStringLiteral("艺人"));
        VH_CO_COMPARE(artists[0].type, QStringLiteral("artists"));
        VH_CO_COMPARE(artists[1].id, QStringLiteral("artist_mo_13"));
        // These entries are made from songs and not received as artists, so their playability is
        // unknown; they stay playable by default and name no song.
        VH_CO_VERIFY(!artists[0].playabilityKnown && artists[0].isPlayable && artists[0].playableSongId.isEmpty());
        // The limit counts artists after merging, not songs: the first two songs both belong to
        // Lin, and Mo still takes the second place.
        const QList<AppleMusicItem> two = co_await service._getHomeHotArtists(2);
        VH_CO_COMPARE(idsOf(two), (QStringList{"artist_lin_10", "artist_mo_13"}));
    }

    void topicFallbackOnlyAfterAnEmptyAnswer() { VH_RUN_CORO(topicFallbackOnlyAfterAnEmptyAnswerBody()); }
    QCoro::Task<> topicFallbackOnlyAfterAnEmptyAnswerBody()
    {
        arrangeTopicFallbackOnlyAfterAnEmptyAnswer1();
        arrangeTopicFallbackOnlyAfterAnEmptyAnswer2();
        AppleMusicService service;
        // The topics request succeeds without items, and that is what leads to the playlist chart.
        const QList<AppleMusicItem> fallback = co_await service._getHomeTopicRecommendations(15);
        VH_CO_COMPARE(idsOf(fallback), QStringList{"pl.1"});
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicHomeServiceTopics).first().queryValue("filter[storefront-chart]"), QStringLiteral("cn"));
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicHomeServiceCharts).first().queryValue("types"), QStringLiteral("playlists"));

        // Cleared so that the chart count below covers the second call alone.
        m_api->requests.clear();
        // Replaces the empty topics answer with a failure; the chart route stays as it was.
        arrangeTopicFallbackOnlyAfterAnEmptyAnswer3();
        // A failure is passed on with its status and is not hidden behind the fallback, so the
        // chart is not asked at all.
        const QString error = co_await vhtest::appleFailureText(service.getHomeTopicRecommendations(15));
        VH_CO_VERIFY2(error.contains(QLatin1String("500")), qPrintable(error));
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicHomeServiceCharts).size(), 0);
    }

    void personalRecommendations() { VH_RUN_CORO(personalRecommendationsBody()); }
    QCoro::Task<> personalRecommendationsBody()
    {
        arrangePersonalRecommendations1();
        AppleMusicService service;
        const QList<AppleMusicItem> items = co_await service._getHomePersonalizedRecommendations();
        // The empty first group is skipped, and the second supplies the whole result: the station,
        // the blank id and the second "pl.a" are dropped, and the library album is kept. "x" from
        // the third group is absent because reading stops at the first group with content.
        VH_CO_COMPARE(idsOf(items), (QStringList{"pl.a", "al.1"}));
        const Request sent = m_api->requestsTo(kAppleMusicHomeServicePersonal).first();
        // The call names no limit, so 12 is the default.
        VH_CO_COMPARE(sent.queryValue("limit"), QStringLiteral("12"));
        VH_CO_COMPARE(sent.header("Music-User-Token"), QByteArray("user-token"));

        // Without a user token nothing is sent.
        m_api->requests.clear();
        // The developer token stays in place, so the error below can come from nothing but the
        // missing user token.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QString());
        const QString error = co_await vhtest::appleFailureText(service.getHomePersonalizedRecommendations());
        VH_CO_COMPARE(error, QStringLiteral("缺少 Music-User-Token"));
        VH_CO_VERIFY(m_api->requests.isEmpty());
    }

    void genresWithArtworkInBatchesAndTheCache() { VH_RUN_CORO(genresWithArtworkInBatchesAndTheCacheBody()); }
    QCoro::Task<> genresWithArtworkInBatchesAndTheCacheBody()
    {
        // Every third genre has artwork; "Genre 5" finds nothing.
        arrangeGenresWithArtworkInBatchesAndTheCache1();
        arrangeGenresWithArtworkInBatchesAndTheCache2();
        AppleMusicService service;
        const QList<AppleMusicItem> first = co_await service._getGenresWithArtwork();
        VH_CO_COMPARE(first.size(), 13);
        // Searches in a batch may finish in any order, yet the genres have to keep the order of
        // the server's list.
        for (int i = 0; i < 13; ++i)
            VH_CO_COMPARE(first[i].id, QString::number(i + 1));
        // Six at a time: each batch of six holds two genres with artwork, so four searches overlap.
        VH_CO_COMPARE(m_api->maxInFlight, 4);
        // The album's link wins although the station was listed first, and its placeholders are
        // filled: 360 by 360, with jpg as the format.
        VH_CO_COMPARE(first[0].artworkUrl, QStringLiteral("https://img.example/360x360/360.jpg"));
        VH_CO_COMPARE(first[2].artworkUrl, QStringLiteral("https://img.example/g3.jpg"));
        // "Genre 5" found nothing and "Genre 7" failed. Both stay without artwork, and neither
        // spoils the list for the others.
        VH_CO_VERIFY(first[4].artworkUrl.isEmpty() && first[6].artworkUrl.isEmpty());
        const QList<Request> searches = m_api->requestsTo(kAppleMusicHomeServiceSearch);
        // 13 genres less the 4 that brought their own artwork leave 9 searches.
        VH_CO_COMPARE(searches.size(), 9);
        VH_CO_COMPARE(searches.first().queryValue("types"), QStringLiteral("playlists,albums,songs"));
        VH_CO_COMPARE(searches.first().queryValue("limit"), QStringLiteral("3"));
        // The key joins the storefront and the genre id, and the value is the link after its
        // placeholders were filled.
        VH_CO_COMPARE(service.genreArtworkCache().value(QStringLiteral("cn:1")), first[0].artworkUrl);

        // A second call asks again only for the two that found nothing.
        m_api->requests.clear();
        // Seven of the nine searches found a link and are now answered from the cache. Misses and
        // failures are not stored, so those two genres get another chance. The same service object
        // has to be used, since it holds the cache.
        co_await service._getGenresWithArtwork();
        QStringList searched;
        for (const Request &r : m_api->requestsTo(kAppleMusicHomeServiceSearch))
            searched.append(r.queryValue(QStringLiteral("term")));
        // The two searches can overlap, so the order of arrival is not fixed and must not decide
        // the comparison.
        searched.sort();
        VH_CO_COMPARE(searched, (QStringList{"Genre 5", "Genre 7"}));
        // Without an id the key falls back to the title, trimmed and lower-cased, so spelling
        // differences of that kind share one entry.
        AppleMusicItem idless;
        idless.title = QStringLiteral(" Jazz ");
        VH_CO_COMPARE(AppleMusicService::_buildGenreArtworkCacheKey(idless), QStringLiteral("cn:jazz"));
    }

    void genrePreview() { VH_RUN_CORO(genrePreviewBody()); }
    QCoro::Task<> genrePreviewBody()
    {
        arrangeGenrePreview1();
        AppleMusicService service;
        const QList<AppleMusicItem> preview = co_await service._getHomeGenrePreview(QStringLiteral(" 14 "), QStringLiteral("Pop"));
        // The failed playlist chart counts as empty, the repeated album appears once and the
        // station is left out.
        VH_CO_COMPARE(idsOf(preview), QStringList{"a1"});
        const QList<Request> charts = m_api->requestsTo(kAppleMusicHomeServiceCharts);
        // Playlists and albums were asked for. The album chart gave a result, so the third chart,
        // which the next step does reach, was not needed.
        VH_CO_COMPARE(charts.size(), 2);
        VH_CO_COMPARE(charts[0].queryValue("genre"), QStringLiteral("14"));
        VH_CO_COMPARE(charts[0].queryValue("limit"), QStringLiteral("15"));

        // Nothing in the charts: the name search, whose failure is passed on.
        m_api->requests.clear();
        // With no entries in the table, each chart type answers successfully but empty, which
        // opens the way to the search.
        arrangeGenrePreview2();
        arrangeGenrePreview3();
        const QList<AppleMusicItem> searched = co_await service._getHomeGenrePreview(QStringLiteral("14"), QStringLiteral(" Pop "));
        VH_CO_COMPARE(idsOf(searched), (QStringList{"p1", "r1"}));
        // The three charts are tried before the name search starts.
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicHomeServiceCharts).size(), 3);
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicHomeServiceSearch).first().queryValue("term"), QStringLiteral("Pop"));
        arrangeGenrePreview4();
        // Here the search is the last resort, so its failure reaches the caller instead of looking
        // like an empty genre.
        const QString error = co_await vhtest::appleFailureText(service.getHomeGenrePreview("14", "Pop"));
        VH_CO_VERIFY2(error.contains(QLatin1String("503")), qPrintable(error));
        m_api->requests.clear();
        // A blank genre id ends the call before a request is made. The name alone does not start a
        // search, even though one was given.
        const QList<AppleMusicItem> blank = co_await service._getHomeGenrePreview(QStringLiteral("  "), QStringLiteral("Pop"));
        VH_CO_VERIFY(blank.isEmpty() && m_api->requests.isEmpty());
    }

    void genreSectionContent() { VH_RUN_CORO(genreSectionContentBody()); }
    QCoro::Task<> genreSectionContentBody()
    {
        arrangeGenreSectionContent1();
        AppleMusicService service;
        const QList<AppleMusicItem> content = co_await service._getGenreSectionContent(QStringLiteral("7"), QStringLiteral("Rock"), 80);
        // The lists are dealt out in turns: p1, s1 and r1 in the first pass, with the failed
        // albums contributing nothing, then p2 in the second.
        VH_CO_COMPARE(idsOf(content), (QStringList{"p1", "s1", "r1", "p2"}));
        // All four kinds are asked for, unlike in the preview, which stops at the first kind with
        // a result.
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicHomeServiceCharts).size(), 4);

        m_api->requests.clear();
        arrangeGenreSectionContent2();
        arrangeGenreSectionContent3();
        // Every chart is empty now, so the first page falls back to a search by the genre's name,
        // with the caller's limit.
        const QList<AppleMusicItem> searched = co_await service._getGenreSectionContent(QStringLiteral("7"), QStringLiteral("Rock"), 25);
        VH_CO_COMPARE(idsOf(searched), QStringList{"a9"});
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicHomeServiceSearch).first().queryValue("limit"), QStringLiteral("25"));
        m_api->requests.clear();
        // On a later page the search is not used: it would bring the first page's hits again and
        // the list would not come to an end. Empty charts then mean an empty page.
        const QList<AppleMusicItem> later = co_await service._getGenreSectionContent(QStringLiteral("7"), QStringLiteral("Rock"), 25, 25);
        VH_CO_VERIFY(later.isEmpty());
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicHomeServiceSearch).size(), 0);
        VH_CO_COMPARE(m_api->requestsTo(kAppleMusicHomeServiceCharts).first().queryValue("offset"), QStringLiteral("25"));
        arrangeGenreSectionContent4();
        // Unlike in the preview, a failed search gives an empty list here and no error.
        const QList<AppleMusicItem> failed = co_await service._getGenreSectionContent(QStringLiteral("7"), QStringLiteral("Rock"), 25);
        VH_CO_VERIFY(failed.isEmpty());
    }

    void interleave_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");
        // The three playlists, one album and two artists are taken one per list and pass. Six
        // items exist, so 10 cuts nothing, 4 stops inside the second pass after P2, and 0 gives an
        // empty list.
        QTest::newRow("10") << 10 << QStringList{"P1", "A1", "R1", "P2", "R2", "P3"};
        QTest::newRow("4") << 4 << QStringList{"P1", "A1", "R1", "P2"};
        QTest::newRow("0") << 0 << QStringList{};
    }
    void interleave()
    {
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        // Here A1 also stands third in the first list. The second list has already given it in the
        // first pass, so it is skipped when its turn comes, P3 still follows, and the result is
        // the same as for the plain lists.
        const QList<QList<AppleMusicItem>> lists{{item("P1", "playlists"), item("P2", "playlists"), item("A1", "albums"), item("P3", "playlists")},
                                                 {item("A1", "albums")},
                                                 {},
                                                 {item("R1", "artists"), item("R2", "artists")}};
        // P2 of the first list is taken in pass 2; A1 repeated there is skipped.
        const QList<QList<AppleMusicItem>> plain{{item("P1", "playlists"), item("P2", "playlists"), item("P3", "playlists")},
                                                 {item("A1", "albums")},
                                                 {},
                                                 {item("R1", "artists"), item("R2", "artists")}};
        // The empty third list takes no turn away from the others: R1 follows directly after A1.
        QCOMPARE(idsOf(AppleMusicService::_interleaveDistinctItems(plain, limit)), expected);
        QCOMPARE(idsOf(AppleMusicService::_interleaveDistinctItems(lists, 10)), (QStringList{"P1", "A1", "R1", "P2", "R2", "P3"}));
        // With no lists at all the result is empty, even though the limit would allow five items.
        QVERIFY(AppleMusicService::_interleaveDistinctItems({}, 5).isEmpty());
    }
};
VH_TEST_CLASS(AppleMusicHomeServiceTest)

#include "apple_music_home_service_test.moc"
