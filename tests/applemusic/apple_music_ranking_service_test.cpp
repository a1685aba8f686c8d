/*
 * Runs AppleMusicService and the Top-100 catalog against a fake HTTP server on a loopback address,
 * checking both what they return and which requests they sent. The expected ids, regions and city
 * names are held here a second time, so a change to the catalog tables has to be made in both
 * places. A test that needs replies first lays routes with an arrange method, then awaits the
 * service, then reads the fake's request log. The fake is shared by the whole class, so init
 * empties its routes and log before each test and puts the tokens back.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/config/apple_music_top100_playlist_catalog.h"
#include "applemusic/data/services/apple_music_service.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"

#include "support/apple_catalog_fixtures.h"
#include "support/coro_test.h"
#include "support/fake_apple_music_api.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using json = nlohmann::ordered_json;
using vhtest::FakeAppleMusicApi;
using Reply = FakeAppleMusicApi::Reply;
using Request = FakeAppleMusicApi::Request;
using Catalog = AppleMusicTop100PlaylistCatalog;
namespace fx = vhtest::applefix;

namespace {

const QString kAppleMusicRankingServiceApi = QStringLiteral("127.0.175.2");

// The tables as they were agreed, row by row.
const char *const kWeekly[][3] = {
    {"全球", "us", "pl.d25f5d1181894928af76c85c967f8f31"},     {"中国大陆", "cn", "pl.fde851dc95ce4ffbb74028dfd254ced5"},
    {"中国香港", "hk", "pl.7f35cffa10b54b91aab128ccc547f6ef"}, {"韩国", "kr", "pl.d3d10c32fbc540b38e266367dc8cb00c"},
    {"日本", "jp", "pl.043a2c9876114d95a4659988497567be"},     {"美国", "us", "pl.606afcbb70264d2eb2b51d8dbcfa6a12"},
    {"英国", "gb", "pl.c2273b7e89b44121b3093f67228918e7"},     {"法国", "fr", "pl.6e8cfd81d51042648fa36c9df5236b8d"},
    {"德国", "de", "pl.c10a2c113db14685a0b09fa5834d8e8b"},     {"澳大利亚", "au", "pl.18be1cf04dfd4ffb9b6b0453e8fae8f1"},
    {"新加坡", "sg", "pl.4d763fa1cf15433b9994a14be6a46164"},   {"加拿大", "ca", "pl.79bac9045a2540e0b195e983df8ba569"},
    {"巴西", "br", "pl.11ac7cc7d09741c5822e8c66e5c7edbb"},     {"印度", "in", "pl.c0e98d2423e54c39b3df955c24df3cc5"},
    {"墨西哥", "mx", "pl.df3f10ca27b1479087de2cd3f9f6716b"}};
// Label and playlist id only: a city row names no storefront, so the service has to try several.
// The tests refer to these rows by index.
const char *const kCities[][2] = {
    {"上海", "pl.4cc86bb8172b45f4a2f4aec473176320"}, {"北京", "pl.85439c5739b547c6a805a0aede6a7865"},
    {"成都", "pl.a91e9af475e447fcb7252f6e0a5aa72e"}, {"广州", "pl.5b45c8decd4c4c40b40239136fe5b9ff"},
    {"东京", "pl.b00965bf8c6c4be8b4721e9293e8ceab"}, {"首尔", "pl.d6f003a501da4b3c9d33b0c7b8cfa0ae"},
    {"纽约", "pl.a88b5c26caea48a59484370b6f79c9df"}, {"伦敦", "pl.d50f89dc1bbe47eba03caec1fe6280db"},
    {"巴黎", "pl.ab3e1b83c13744aa958ba2b334ba0e6d"}, {"柏林", "pl.184d7987ce334147bfd1511c050c1a23"},
    {"悉尼", "pl.3a862f5540f44d6baa96db6b2888c751"}, {"多伦多", "pl.14144d2c98604927ac05f222f8bafeb1"},
    {"洛杉矶", "pl.a42d6fd3917f4445b18468109d27f201"}, {"吉隆坡", "pl.747fb128283b4ad89c59b369ee26bb61"},
    {"釜山", "pl.b4a7b0c2558941f68b329cde7774139a"}, {"曼谷", "pl.59fb2f733b5f4312821f8d7d83f934e1"}};

QString playlistsPath(const QString &sf) { return QStringLiteral("/v1/catalog/%1/playlists").arg(sf); }
QString chartsPath(const QString &sf) { return QStringLiteral("/v1/catalog/%1/charts").arg(sf); }

QStringList idsOf(const QList<AppleMusicItem> &items)
{
    QStringList ids;
    for (const AppleMusicItem &i : items)
        ids.append(i.id);
    return ids;
}

// Splitting an empty value gives one empty entry, so a request with an empty ids parameter counts
// as 1 here and not 0.
QStringList requestedIds(const Request &request) { return request.queryValue(QStringLiteral("ids")).split(u','); }

// Answers the asked ids that are in `known`, as the storefront would: some in capitals, some
// with a different id whose web address ends with the wanted one.
FakeAppleMusicApi::Handler playlistsAnswering(QSet<QString> known)
{
    return [known](const Request &request) {
        QList<json> found;
        int n = 0;
        for (const QString &id : requestedIds(request)) {
            if (!known.contains(id))
                continue;
            // Counts the known ids only, not the asked ones. With rows 12, 13 and 14 asked of us,
            // row 12 gets n = 1 and comes back in capitals, row 13 gets n = 2 and comes back as
            // other.2, and row 14 gets n = 3 and keeps its id.
            ++n;
            if (n % 5 == 1)
                found.append(fx::resource(id.toUpper(), "playlists", id));
            else if (n % 5 == 2)
                found.append(fx::resource("other." + QString::number(n), "playlists", id, QString(), QString(),
                                          "https://music.example/cn/playlist/top/" + id));
            else
                found.append(fx::resource(id, "playlists", id));
        }
        // Unknown ids are left out of a 200 reply rather than turned into an error, so a gap shows
        // only when the reply is compared with what was asked.
        return Reply{200, fx::dataList(found)};
    };
}

// Half-open range of table rows: weeklyIds(0, 12) holds rows 0 to 11.
QSet<QString> weeklyIds(int from, int to)
{
    QSet<QString> ids;
    for (int i = from; i < to; ++i)
        ids.insert(QString::fromLatin1(kWeekly[i][2]));
    return ids;
}

json group(const QString &chart, const QString &name, const QList<json> &items)
{
    json g{{"chart", chart.toStdString()}, {"name", name.toStdString()}, {"data", json::array()}};
    for (const json &item : items)
        g["data"].push_back(item);
    return g;
}

QByteArray groups(const QList<json> &list)
{
    json all = json::array();
    for (const json &g : list)
        all.push_back(g);
    return fx::dump(json{{"results", {{"playlists", all}}}});
}

// A track that is fully playable under its own id, so a test that expects it to lose that or to
// get another id sees a real change.
AppleMusicTrack track(const QString &id, const QString &title)
{
    AppleMusicTrack t;
    t.id = id;
    t.title = title;
    t.playabilityKnown = true;
    t.hasPlayParameters = true;
    t.isPlayable = true;
    t.playableSongId = id;
    return t;
}

QList<AppleMusicTrack> twoTracks() { return {track("j1", "One"), track("j2", "Two")}; }

} // namespace

// The weekly Top-100 and city chart rows: the tables, the batch read by id over storefronts,
// the city probes and their fallback, and the equivalents that carry a region's chart into the
// service storefront.
class AppleMusicRankingServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeAppleMusicApi> m_api;

    void arrangeWeekly()
    {
        QSet<QString> cnKnown = weeklyIds(0, 12);
        m_api->route(playlistsPath("cn"), playlistsAnswering(cnKnown));
        m_api->route(playlistsPath("us"), playlistsAnswering(weeklyIds(0, 15)));
    }
    // Gives each storefront a different reason to be passed over or taken: cn has no group that
    // counts as a city chart, hk answers with status 500, and us has usable groups. jp gets no
    // route, since the search should end before it.
    void arrangeCityGroups()
    {
        const QList<json> cnGroups{group("most-played", "Top playlists", {fx::resource("pl.x", "playlists", "Top 25: 上海")}),
                                   group("other", "每日榜", {fx::resource("pl.y", "playlists", "Daily")})};
        m_api->route(chartsPath("cn"), [cnGroups](const Request &) { return Reply{200, groups(cnGroups)}; });
        m_api->route(chartsPath("hk"), [](const Request &) { return Reply{500, "{}"}; });
        // The three groups qualify in three ways: by the chart value, by two Top 25 titles, and by
        // a name with a full-width colon. The first also repeats c1 and carries a blank id, both
        // of which must be dropped.
        const QList<json> usGroups{
            group("city-charts", "", {fx::resource("c1", "playlists", "Top 25: NYC"), fx::resource("c1", "playlists", "dup"), fx::resource(" ", "playlists", "blank"),
                                      fx::resource("c2", "playlists", "Top 25: LA")}),
            group("mixed", "", {fx::resource("c3", "playlists", "Top 25： 东京"), fx::resource("c4", "playlists", "top25:Paris")}),
            group("x", "城市：榜单", {fx::resource("c5", "playlists", "Five")})};
        m_api->route(chartsPath("us"), [usGroups](const Request &) { return Reply{200, groups(usGroups)}; });
    }
    // Empty chart replies make the probes come to nothing and push the service to the lookup by
    // id. The playlists path of jp has no route, yet the test still expects one request to it.
    void arrangeCityFallback()
    {
        for (const QString &sf : {QStringLiteral("cn"), QStringLiteral("hk"), QStringLiteral("us"), QStringLiteral("jp")})
            m_api->route(chartsPath(sf), [](const Request &) { return Reply{200, groups({})}; });
        // cn finds three cities, us three others (no better), hk five: the best.
        m_api->route(playlistsPath("cn"), playlistsAnswering({kCities[0][1], kCities[1][1], kCities[2][1]}));
        m_api->route(playlistsPath("us"), playlistsAnswering({kCities[3][1], kCities[4][1], kCities[5][1]}));
        m_api->route(playlistsPath("hk"), playlistsAnswering({kCities[6][1], kCities[1][1], kCities[0][1], kCities[9][1], kCities[8][1]}));
    }
    // Answers that j1 corresponds to cn1 and that j2 has an empty list of equivalents. The next
    // link turns the same reply into a partial one.
    void arrangeEquivalents(bool withNext)
    {
        m_api->route(QStringLiteral("/v1/catalog/cn/songs"), [withNext](const Request &request) {
            json reply{{"data", {{{"id", "cn1"}, {"type", "songs"}, {"attributes", {{"name", "CN One"}, {"playParams", {{"id", "cn1"}, {"kind", "song"}}}}}}}},
                       {"meta", {{"filters", {{"equivalents", {{"j1", {{{"id", "cn1"}}}}, {"j2", json::array()}}}}}}}};
            if (withNext)
                reply["next"] = "/v1/catalog/cn/songs?offset=300";
            Q_UNUSED(request)
            return Reply{200, fx::dump(reply)};
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicRankingServiceApi)));
        m_api->developerToken = QStringLiteral("dev-token");
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    // The override and the tokens are set through static calls, so they outlive this object and
    // would otherwise reach test classes that run later in the same process.
    void cleanupTestCase()
    {
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    // Qt Test calls this before each test function and each data row. The tokens are set again
    // because weeklyOverStorefronts blanks them halfway through.
    void init()
    {
        m_api->requests.clear();
        m_api->clearRoutes();
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QString());
    }

    void tablesAndStorefronts()
    {
        const QList<AppleMusicTop100PlaylistSpec> &weekly = Catalog::playlists();
        QCOMPARE(weekly.size(), 15);
        // The parentheses keep the commas of the braced value from splitting the macro's
        // arguments.
        for (int i = 0; i < 15; ++i)
            QCOMPARE(weekly[i], (AppleMusicTop100PlaylistSpec{QString::fromUtf8(kWeekly[i][0]), kWeekly[i][1], kWeekly[i][2]}));
        const QList<AppleMusicCityPlaylistSpec> &cities = Catalog::cityPlaylists();
        QCOMPARE(cities.size(), 16);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(cities[i], (AppleMusicCityPlaylistSpec{QString::fromUtf8(kCities[i][0]), kCities[i][1]}));
        // The page size is held between 1 and the table length: 0 gives one row, 25 gives all
        // fifteen.
        QCOMPARE(Catalog::page(0).size(), 1);
        QCOMPARE(Catalog::page(0).first().regionLabel, QStringLiteral("全球"));
        QCOMPARE(Catalog::page(25).size(), 15);
        // The given storefront comes first and the others follow in the order us, cn, hk, jp: jp
        // gives jp, us, cn, hk. Spaces and capitals in the argument must not matter.
        QCOMPARE(Catalog::storefrontCandidates(QStringLiteral("cn")), (QStringList{"cn", "us", "hk", "jp"}));
        QCOMPARE(Catalog::storefrontCandidates(QStringLiteral(" JP ")), (QStringList{"jp", "us", "cn", "hk"}));
        // For cn the chart probes put hk ahead of us, while the fallback by id puts us ahead of
        // hk, so one list cannot serve both. For us the probes stay in that one storefront.
        QCOMPARE(AppleMusicService::_buildCityChartProbeStorefronts(QStringLiteral("cn")), (QStringList{"cn", "hk", "us", "jp"}));
        QCOMPARE(AppleMusicService::_buildCityChartProbeStorefronts(QStringLiteral("us")), QStringList{"us"});
        QCOMPARE(AppleMusicService::_buildCityFallbackStorefrontCandidates(QStringLiteral("cn")), (QStringList{"cn", "us", "hk", "jp"}));
        QCOMPARE(Catalog::metadataStorefrontFor(QStringLiteral(" PL.043A2C9876114D95A4659988497567BE ")), QStringLiteral("jp"));
        QCOMPARE(Catalog::metadataStorefrontFor(QStringLiteral("pl.other")), QString());
    }

    void cityGroupTest_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("city");
        QTest::newRow("chart city") << R"({"chart":"City-Charts","data":[]})" << true;
        QTest::newRow("name with full-width colon") << R"({"chart":"x","name":"城市：Top"})" << true;
        QTest::newRow("attributes name") << R"({"chart":"x","attributes":{"name":"Top Cities"}})" << true;
        // Two Top 25 titles are enough when chart and name say nothing, and the ASCII and
        // full-width colons count alike. One such title is not enough, as the next row shows,
        // which is why cn is passed over in the probe test.
        QTest::newRow("two top 25 titles") << R"({"chart":"x","name":"y","data":[{"id":"1","attributes":{"name":"Top 25: Berlin"}},{"id":"2","attributes":{"name":"Top 25：北京"}}]})" << true;
        QTest::newRow("one top 25 title") << R"({"chart":"x","name":"y","data":[{"id":"1","attributes":{"name":"Top 25: Berlin"}},{"id":"2","attributes":{"name":"Hits"}}]})" << false;
        QTest::newRow("nothing") << R"({"chart":"most-played"})" << false;
    }
    void cityGroupTest()
    {
        QFETCH(QString, group);
        QFETCH(bool, city);
        QCOMPARE(AppleMusicService::_isCityChartGroup(json::parse(group.toStdString())), city);
        // This folding makes the different spellings equal: blanks and the tab go, letters become
        // small, and the full-width colon becomes an ASCII one. It does not depend on the data
        // row.
        QCOMPARE(AppleMusicService::_normalizeCityToken(QStringLiteral(" Top 25：\tTokyo ")), QStringLiteral("top25:tokyo"));
    }

    void weeklyOverStorefronts() { VH_RUN_CORO(weeklyOverStorefrontsBody()); }
    // Qt Test runs only private slots that return void, so this coroutine is not taken for a test
    // although it stands among the slots; the wrapper above starts it.
    QCoro::Task<> weeklyOverStorefrontsBody()
    {
        arrangeWeekly();
        AppleMusicService service;
        const QList<AppleMusicItem> weekly = co_await service._getRankingWeekly(15);
        VH_CO_COMPARE(weekly.size(), 15);
        // One request carries all 15 ids to cn, which knows rows 0 to 11, so us is asked for rows
        // 12 to 14 only. With nothing left to find, hk and jp must stay untouched.
        const QList<Request> cn = m_api->requestsTo(playlistsPath("cn"));
        const QList<Request> us = m_api->requestsTo(playlistsPath("us"));
        VH_CO_COMPARE(cn.size(), 1);
        VH_CO_COMPARE(requestedIds(cn.first()).size(), 15);
        VH_CO_COMPARE(us.size(), 1);
        VH_CO_COMPARE(requestedIds(us.first()), (QStringList{kWeekly[12][2], kWeekly[13][2], kWeekly[14][2]}));
        VH_CO_COMPARE(m_api->requestsTo(playlistsPath("hk")).size() + m_api->requestsTo(playlistsPath("jp")).size(), 0);
        for (int i = 0; i < 15; ++i) {
            VH_CO_COMPARE(weekly[i].title, QStringLiteral("每周Top100"));
            VH_CO_COMPARE(weekly[i].subtitle, QString::fromUtf8(kWeekly[i][0]));
            VH_CO_COMPARE(weekly[i].type, QStringLiteral("playlists"));
        }
        VH_CO_COMPARE(weekly[0].sourceStorefront, QStringLiteral("cn"));
        // The table gives row 13 the storefront in, but the item records where it was found, which
        // is us.
        VH_CO_COMPARE(weekly[13].sourceStorefront, QStringLiteral("us"));
        // Matched by case and by the web address.
        VH_CO_COMPARE(weekly[0].id, QString::fromLatin1(kWeekly[0][2]).toUpper());
        // Row 1 was the second known id, so it came back as other.2 and could be recognised only
        // by the end of its web address. The item keeps the id from the reply, not the one in the
        // table.
        VH_CO_VERIFY(weekly[1].id.startsWith(QLatin1String("other.")));

        // Blank ids send nothing; without a developer token nothing is sent at all.
        m_api->requests.clear();
        const QStringList blanks{QStringLiteral(" "), QString()};
        const QList<AppleMusicItem> none = co_await service._fetchPlaylistsByIds(blanks, QStringLiteral("cn"));
        VH_CO_VERIFY(none.isEmpty() && m_api->requests.isEmpty());
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        // The public method reports the failure in its result instead of throwing. An unexpected
        // success leaves refusal empty, so the comparison below fails.
        const ServiceResult<QList<AppleMusicItem>> refused = co_await service.getRankingWeekly(15);
        const QString refusal = refused ? QString() : refused.failure().message;
        VH_CO_COMPARE(refusal, QStringLiteral("HttpException: 缺少 Developer Token"));
        VH_CO_COMPARE(m_api->requests.size(), 0);
    }

    void cityChartsFromProbes() { VH_RUN_CORO(cityChartsFromProbesBody()); }
    QCoro::Task<> cityChartsFromProbesBody()
    {
        arrangeCityGroups();
        AppleMusicService service;
        // The first group gives c1 and c2, the second c3 and c4, and the limit of 4 then shuts out
        // c5. The repeated c1 and the blank id take up no place.
        const QList<AppleMusicItem> cities = co_await service._getRankingCityCharts(4);
        // cn holds one Top 25 title only (no city group); hk fails; us answers.
        VH_CO_COMPARE(idsOf(cities), (QStringList{"c1", "c2", "c3", "c4"}));
        VH_CO_COMPARE(cities.first().sourceStorefront, QStringLiteral("us"));
        VH_CO_COMPARE(m_api->requestsTo(chartsPath("jp")).size(), 0);
        const Request probe = m_api->requestsTo(chartsPath("cn")).first();
        VH_CO_COMPARE(probe.queryValue("with"), QStringLiteral("cityCharts"));
        VH_CO_COMPARE(probe.queryValue("types"), QStringLiteral("playlists"));
        const QList<AppleMusicItem> all = co_await service._getRankingCityCharts(15);
        VH_CO_COMPARE(idsOf(all), (QStringList{"c1", "c2", "c3", "c4", "c5"}));
    }

    void cityChartsFallback() { VH_RUN_CORO(cityChartsFallbackBody()); }
    QCoro::Task<> cityChartsFallbackBody()
    {
        arrangeCityFallback();
        AppleMusicService service;
        const QList<AppleMusicItem> cities = co_await service._getRankingCityCharts(15);
        QStringList titles;
        for (const AppleMusicItem &city : cities)
            titles.append(city.title + u'|' + city.subtitle + u'|' + city.sourceStorefront);
        // hk wins with five cities against three each in cn and us. The rows follow the table's
        // order, and storefronts are not mixed: 成都, which only cn knows, is not added.
        VH_CO_COMPARE(titles, (QStringList{"Top 25: 上海|上海|hk", "Top 25: 北京|北京|hk", "Top 25: 纽约|纽约|hk", "Top 25: 巴黎|巴黎|hk",
                                            "Top 25: 柏林|柏林|hk"}));
        // Every fallback storefront was asked (none answered all 15), each once.
        for (const char *sf : {"cn", "us", "hk", "jp"})
            VH_CO_COMPARE(m_api->requestsTo(playlistsPath(sf)).size(), 1);
    }

    // Without a next link the reply is the whole answer, so a track with no equivalent becomes
    // unplayable. With one, the equivalent could still be on a later page, and the track must stay
    // playable.
    void equivalents_data()
    {
        QTest::addColumn<bool>("withNext");
        QTest::addColumn<bool>("missingUnplayable");
        QTest::newRow("complete") << false << true;
        QTest::newRow("next page") << true << false;
    }
    void equivalents() { VH_RUN_CORO(equivalentsBody()); }
    QCoro::Task<> equivalentsBody()
    {
        QFETCH(bool, withNext);
        QFETCH(bool, missingUnplayable);
        arrangeEquivalents(withNext);
        AppleMusicService service;
        // The Japanese chart read from "jp": no metadata lookup, playback ids from "cn".
        const QList<AppleMusicTrack> tracks = twoTracks();
        const QList<AppleMusicTrack> shown = co_await service._localizeWeeklyTop100Tracks(QString::fromLatin1(kWeekly[4][2]), QStringLiteral(" JP"), tracks);
        VH_CO_COMPARE(m_api->requests.size(), 1);
        VH_CO_COMPARE(m_api->requests.first().path, QStringLiteral("/v1/catalog/cn/songs"));
        VH_CO_COMPARE(m_api->requests.first().queryValue("filter[equivalents]"), QStringLiteral("j1,j2"));
        VH_CO_COMPARE(shown.size(), 2);
        VH_CO_COMPARE(shown[0].title, QStringLiteral("One"));
        VH_CO_COMPARE(shown[0].playableSongId, QStringLiteral("cn1"));
        VH_CO_COMPARE(shown[1].isPlayable, !missingUnplayable);
        VH_CO_COMPARE(shown[1].playableSongId.isEmpty(), missingUnplayable);

        // Any other playlist's tracks come back unchanged, with no request.
        m_api->requests.clear();
        const QList<AppleMusicTrack> other = co_await service._localizeWeeklyTop100Tracks(QStringLiteral("pl.other"), QStringLiteral("jp"), tracks);
        VH_CO_COMPARE(other, tracks);
        VH_CO_VERIFY(m_api->requests.isEmpty());
    }

    void equivalentReplies()
    {
        const json reply = json::parse(R"({"data":[{"id":"t1","type":"songs","attributes":{"name":"T1"}},{"id":"t2","type":"songs","attributes":{"name":"T2"}}],
            "meta":{"filters":{"equivalents":{"a":[{"id":"zz"},{"id":"t2"}],"b":[],"c":[{"id":"zz"}],"d":{"id":"t1"}}}}})");
        // t1 is itself among the songs. For a, zz has no song in data, so t2 is taken. The empty
        // list of b is a definite no: it leaves the result complete but adds no song, hence two
        // songs for three ids.
        const auto direct = AppleMusicService::_parseEquivalentTrackMetadata(reply, {QStringLiteral("t1"), QStringLiteral("a"), QStringLiteral("b")});
        QVERIFY(direct.complete);
        QCOMPARE(direct.songs.value(QStringLiteral("a")).id, QStringLiteral("t2"));
        QCOMPARE(direct.songs.size(), 2);
        // Each of these stays undecided: c names only a song that is not in data, d holds an
        // object where a list belongs, and the last is not mentioned at all. One undecided id is
        // enough to make the result incomplete.
        for (const char *lowering : {"c", "d", "missing"})
            QVERIFY2(!AppleMusicService::_parseEquivalentTrackMetadata(reply, {QString::fromLatin1(lowering)}).complete, lowering);

        // Merging: texts from the metadata songs, ids from the playable ones.
        AppleMusicTrack meta = track("x", "Meta title");
        meta.artistName = QStringLiteral("Meta artist");
        // A blank text must not overwrite a filled one, so the merged subtitle stays Own sub.
        meta.subtitle = QStringLiteral(" ");
        AppleMusicTrack playable = track("cnx", "ignored");
        playable.targetUrl = QStringLiteral("https://music.example/cn/song/cnx");
        AppleMusicTrack own = track("x", "Own");
        own.subtitle = QStringLiteral("Own sub");
        // The title of playable must not show up in the result. y has no playable counterpart
        // while the flag is true, so it becomes known to be unplayable; with the flag false and
        // empty maps, as in the last check, a track comes back unchanged.
        const QList<AppleMusicTrack> merged =
            Catalog::mergeRegionalTrackData({{QStringLiteral("x"), meta}}, {own, track("y", "Y")}, true, {{QStringLiteral("x"), playable}});
        QCOMPARE(merged[0].title, QStringLiteral("Meta title"));
        QCOMPARE(merged[0].subtitle, QStringLiteral("Own sub"));
        QCOMPARE(merged[0].artistName, QStringLiteral("Meta artist"));
        QCOMPARE(merged[0].playableSongId, QStringLiteral("cnx"));
        QCOMPARE(merged[0].targetUrl, playable.targetUrl);
        QVERIFY(!merged[1].isPlayable && merged[1].playabilityKnown && !merged[1].hasPlayParameters);
        QCOMPARE(Catalog::mergeRegionalTrackData({}, {own}, false, {}), QList<AppleMusicTrack>{own});
    }
};
VH_TEST_CLASS(AppleMusicRankingServiceTest)

#include "apple_music_ranking_service_test.moc"
