/*
 * Runs SearchProvider's streaming searches against a simulated player and loopback fakes of the
 * NetEase, Kugou and Apple Music services. The class starts the servers once; coroutine bodies
 * then set sign-in state and answers, await the engine's searches, and check both the mapped
 * results and the requests the fakes recorded. Servers, recorded requests and the Apple runtime
 * tokens outlive a single body, so the bodies reset what they use before they start. That lets the
 * log test run three of them back to back, while thin slots run them singly under a time limit.
 * Table-driven slots check the login, mapping and playability rules without any server.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/support/apple_catalog_fixtures.h"
#include "applemusic/support/fake_apple_music_api.h"
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "netease_support.h"
#include "providers/search_provider.h"
#include "providers/search_streaming_support.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using kugoufake::KugouOpenApiFake;
using vhtest::FakeAppleMusicApi;
using namespace std::chrono_literals;
namespace applefix = vhtest::applefix;

namespace {

const QString kPlayer = QStringLiteral("127.0.185.20");
const QString kNetEaseApi = QStringLiteral("127.0.185.21");
const QString kKugouApi = QStringLiteral("127.0.185.22");
const QString kAppleApi = QStringLiteral("127.0.185.23");
// The same constants register answers and look up recorded calls. They have to equal the path the
// client requests, or an answer would not be found and a call count would stay at zero.
const QString kNeteaseSongs = QStringLiteral("/openapi/music/basic/search/song/get/v3");
const QString kNeteaseAlbums = QStringLiteral("/openapi/music/basic/search/album/get/v2");
const QString kAppleSearch = QStringLiteral("/v1/catalog/cn/search");

QString kugouPath(const char *path) { return QString::fromLatin1(path); }

// Looks for the id at the top level first, then inside "data" when that is an object. For {"data":
// {"requestid": "r1"}} the first pass finds nothing and the second returns r1. An empty string
// means neither level holds one.
QString requestIdOf(const Json &payload)
{
    // Both branches are const lvalues, so body refers into payload and nothing is copied. Without
    // an object under "data" it is payload itself, and the second pass just repeats the first.
    const Json &body = payload.contains("data") && payload.at("data").is_object() ? payload.at("data") : payload;
    for (const Json *map : {&payload, &body})
        if (map->contains("requestid"))
            return QString::fromStdString(map->at("requestid").get<std::string>());
    return QString();
}

// The inner pair of a string and a value makes nlohmann build an object, so an array [a, b]
// becomes {"list": [a, b]}.
Json kugouSongs(const Json &list) { return Json{{"list", list}}; }

} // namespace

// The login table below stores this type in a QtTest column, which goes through Qt's meta-type
// system. The declaration has to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(std::optional<Json>)

// The nine outside-service lanes over the real service clients: the simulated player hands out
// the sign-ins, the services' loopback fakes answer the searches.
class SearchStreamingLanesTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig m_netease;
    // Both fakes keep their answers and recorded requests between test slots, so a body that
    // counts requests has to clear them first.
    KugouOpenApiFake m_kugou;
    FakeAppleMusicApi m_apple;

    // Returns a reference, so an assignment changes the running player's state at once, even from
    // inside a service handler as kugouBody does.
    devicesim::SimBridges &bridges() { return m_netease.sim->bridges(); }

    void resetKugou()
    {
        // The endpoint can be set here because initTestCase has already started the fake and its
        // base URL is known. Dropping old answers and records makes the request counts in
        // kugouBody begin at zero.
        kugoutest::resetRuntime();
        kugoutest::setConfig(ConfigKeys::kugouOpenApiEndpoint, m_kugou.baseUrl());
        m_kugou.clearAnswers();
        m_kugou.clearRecords();
    }

    QCoro::Task<> kugouBody()
    {
        // The phases below share one engine and run in order: signed out, signed in, sign-in
        // expired, signed out in mid-request. Sign-in state and answers carry over until a phase
        // changes them. The VH_CO_ macros are used because the plain return in QVERIFY and
        // QCOMPARE is not allowed in a coroutine.
        m_netease.reset();
        resetKugou();
        const QString songs = kugouPath(KugouOpenApiPaths::searchSong);
        const QString albums = kugouPath(KugouOpenApiPaths::searchAlbum);
        // The padded title checks trimming, and the record without song_id checks that such a song
        // is still listed.
        m_kugou.answer(songs, KugouOpenApiFake::success(kugouSongs(Json::parse(R"([
            {"song_id": "329618427", "song_name": " 晴天 ", "singer_name": "周末乐队", "album_name": "叶惠美",
             "duration": 269},
            {"song_name": "No Id"}])"))));
        // Both answers are in place before the signed-out check, so its empty results cannot come
        // from a service that had nothing to give.
        m_kugou.answer(albums, KugouOpenApiFake::success(Json{{"list", Json::array({Json{{"album_id", "a9"}, {"album_name", "叶惠美"}}})}}));

        // Signed out on the player: nothing goes to the service.
        bridges().kugou.signedIn = false;
        SearchProvider engine;
        VH_CO_VERIFY((co_await engine._searchKugouHifiSongs(QStringLiteral("晴天"))).isEmpty());
        VH_CO_VERIFY((co_await engine._searchKugouHifiAlbums(QStringLiteral("晴天"))).isEmpty());
        VH_CO_COMPARE(m_kugou.records().size(), qsizetype(0));

        // Signed in: one page of 20, mapped in service order; a song without an id has no path.
        bridges().kugou.signedIn = true;
        const QList<MusicModel> found = co_await engine._searchKugouHifiSongs(QStringLiteral(" 晴天 "));
        VH_CO_COMPARE(found.size(), qsizetype(2));
        VH_CO_COMPARE(found.at(0).path(), QStringLiteral("external_com.velmora.kugouhifi:329618427"));
        VH_CO_COMPARE(found.at(0).name(), QStringLiteral("晴天"));
        VH_CO_COMPARE(found.at(0).trackId(), std::optional<qint64>(329618427));
        VH_CO_COMPARE(found.at(1).path(), QString());
        VH_CO_VERIFY(!found.at(1).musicId() && !found.at(1).trackId());
        // dump() without an indent writes no spaces, so the pattern has none either. It finds the
        // field at whatever depth it sits, and a size sent as text would not match.
        const Json sent = m_kugou.payloadsFor(songs).last();
        VH_CO_COMPARE(QString::fromStdString(sent.dump()).contains(QStringLiteral("\"size\":20")), true);

        // An expired sign-in, a forced check that finds the player signed in, one repeat: the
        // songs repeat with the same request id, albums with a new one.
        const KugouOpenApiFake::Answer expired = KugouOpenApiFake::failure(300003, QStringLiteral("登录已失效"));
        // Earlier searches used the same paths. Without clearing, the counts of 2 below would
        // include them.
        m_kugou.clearRecords();
        // The first request gets the failure and the second gets the page. Two recorded payloads
        // together with one result therefore mean exactly one repeat.
        m_kugou.answerSequence(songs, {expired, KugouOpenApiFake::success(kugouSongs(Json::array({Json{{"song_id", "7"}, {"song_name", "S"}}})))});
        m_kugou.answerSequence(albums, {expired, KugouOpenApiFake::success(Json{{"list", Json::array({Json{{"album_id", "a9"}, {"album_name", "A"}}})}})});
        VH_CO_COMPARE((co_await engine._searchKugouHifiSongs(QStringLiteral("晴天"))).size(), qsizetype(1));
        VH_CO_COMPARE((co_await engine._searchKugouHifiAlbums(QStringLiteral("晴天"))).size(), qsizetype(1));
        const QList<Json> songTries = m_kugou.payloadsFor(songs);
        const QList<Json> albumTries = m_kugou.payloadsFor(albums);
        VH_CO_COMPARE(songTries.size(), qsizetype(2));
        VH_CO_COMPARE(requestIdOf(songTries.at(0)), requestIdOf(songTries.at(1)));
        VH_CO_COMPARE(albumTries.size(), qsizetype(2));
        VH_CO_VERIFY(requestIdOf(albumTries.at(0)) != requestIdOf(albumTries.at(1)));

        // The forced check says signed out: empty, no repeat. The player signs out while the
        // request is on its way.
        m_kugou.clearAnswers();
        m_kugou.clearRecords();
        // The search starts while the player is signed in, so the request does go out. The handler
        // flips the state before it replies, and the check made after the failure sees the change.
        // The reply is captured by value because the handler stays registered after this coroutine
        // has ended.
        m_kugou.handle(songs, [this, expired](const Json &) {
            bridges().kugou.signedIn = false;
            return expired;
        });
        VH_CO_VERIFY((co_await engine._searchKugouHifiSongs(QStringLiteral("晴天"))).isEmpty());
        VH_CO_COMPARE(m_kugou.payloadsFor(songs).size(), qsizetype(1));
    }

    QCoro::Task<> neteaseBody()
    {
        // One engine goes through four sign-in cases. Where an earlier case left a device token
        // behind, it is cleared first, so that the next search has to ask the player again.
        m_netease.reset();
        m_netease.fake->setFixture(kNeteaseSongs, QStringLiteral("search_songs.json"));
        m_netease.fake->setAnswer(kNeteaseAlbums, Json::parse(R"({"code": 200, "data": {"records": [{"id": "al1", "name": "Kind of Blue", "artistName": "Miles Davis"}]}})"));
        SearchProvider engine;
        const QList<MusicModel> songs = co_await engine._searchNeteaseSongsWithLogin(QStringLiteral("blue"));
        VH_CO_VERIFY(!songs.isEmpty());
        VH_CO_COMPARE(songs.at(0).name(), QStringLiteral("Blue in Green"));
        // This id contains letters, so it is kept as musicId but gives no numeric trackId. A
        // purely numeric id such as 42 fills both, as songMapping shows.
        VH_CO_COMPARE(songs.at(0).musicId(), std::optional<QString>(QStringLiteral("0a1b2c3d4e5f60718293a4b5c6d7e8f9")));
        VH_CO_VERIFY(!songs.at(0).trackId());
        VH_CO_COMPARE(m_netease.fake->calls(kNeteaseSongs).last().biz().at("limit").get<int>(), 20);
        const QList<NetEaseCard> albums = co_await engine._searchNeteaseAlbumsWithLogin(QStringLiteral("blue"));
        VH_CO_COMPARE(albums.size(), qsizetype(1));
        VH_CO_COMPARE(m_netease.fake->calls(kNeteaseAlbums).last().biz().at("offset").get<int>(), 0);

        // Code 200 without a token: no token taken, nothing searched.
        m_netease.fake->clear();
        // The searches above signed in. With their token still held, the new login answer would
        // not be put to the test.
        NetEaseMusicHomeService::clearDeviceLoginAccessToken();
        // The login rule alone accepts code 200, as the table in neteaseLoginDecision_data shows.
        // This case checks that a positive verdict without an access token still sends no search.
        bridges().netease.loginAnswer = Json{{"code", 200}, {"data", {{"is_login", true}}}};
        VH_CO_VERIFY((co_await engine._searchNeteaseSongsWithLogin(QStringLiteral("blue"))).isEmpty());
        VH_CO_VERIFY(m_netease.fake->calls(kNeteaseSongs).isEmpty());

        // A token with code 500 and is_login "TRUE": signed in.
        bridges().netease.loginAnswer = Json::parse(R"({"code": 500, "data": {"access_token": "ne_at_9c1f7e2d4a6b8c0e", "is_login": "TRUE"}})");
        // The fixture is set again because the fake was cleared for the case before.
        m_netease.fake->setFixture(kNeteaseSongs, QStringLiteral("search_songs.json"));
        VH_CO_VERIFY(!(co_await engine._searchNeteaseSongsWithLogin(QStringLiteral("blue"))).isEmpty());

        // A player that does not answer within the limit: empty.
        bridges().netease.loginAnswer = Json();
        // The player holds its reply back for 400 ms while the engine waits 100 ms, so the limit
        // ends the wait first. The limits belong to this local engine and end with it, but the
        // fault sits in the shared player and has to be removed below.
        m_netease.sim->http().setFault(QStringLiteral("/netease/music/login"), devicesim::Fault::delayedHead(400));
        engine.setStreamingLimits({.neteaseLogin = 100ms});
        NetEaseMusicHomeService::clearDeviceLoginAccessToken();
        VH_CO_VERIFY((co_await engine._searchNeteaseSongsWithLogin(QStringLiteral("blue"))).isEmpty());
        m_netease.sim->http().clearFaults();
    }

    QCoro::Task<> appleBody()
    {
        m_netease.reset();
        m_apple.requests.clear();
        m_apple.clearRoutes();
        // The runtime tokens are static state. They are emptied here so that the first search must
        // fetch them from the player, and again at the end so that later tests start without them.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        // The fake receives the same tokens the player hands out, so both sides agree once the
        // engine has fetched them.
        m_apple.developerToken = bridges().apple.developerToken;
        m_apple.userToken = bridges().apple.userToken;
        Json playableNoParams = applefix::song(QStringLiteral("900"), QStringLiteral("Gone"), QStringLiteral("X"));
        playableNoParams["attributes"].erase("playParams");
        playableNoParams["attributes"]["playParams"] = nullptr;
        // A request whose types value is exactly "songs" gets the song page at once. Any other
        // request gets albums and artists in one reply after 150 ms, which leaves time for two
        // searches to overlap and is longer than the 50 ms limit set later.
        m_apple.route(kAppleSearch, [playableNoParams](const FakeAppleMusicApi::Request &request) {
            if (request.queryValue(QStringLiteral("types")) == QLatin1String("songs"))
                return FakeAppleMusicApi::Reply{200, applefix::search({{QStringLiteral("songs"),
                                                                        {applefix::song(QStringLiteral("1440857781"), QStringLiteral("Blue"), QStringLiteral("Ann")),
                                                                         applefix::song(QStringLiteral("i.AbC"), QStringLiteral("Lib"), QStringLiteral("Ann"))}}})};
            return FakeAppleMusicApi::Reply{200, applefix::search({{QStringLiteral("albums"), {applefix::resource(QStringLiteral("al1"), QStringLiteral("albums"), QStringLiteral("Blue LP"), QStringLiteral("Ann"))}},
                                                                   {QStringLiteral("artists"), {applefix::resource(QStringLiteral("ar1"), QStringLiteral("artists"), QStringLiteral("Ann"))}}}),
                                            150};
        });
        SearchProvider engine;
        // No developer token held: the player hands one over first.
        const QList<MusicModel> songs = co_await engine._searchAppleCatalogSongs(QStringLiteral("blue"));
        VH_CO_COMPARE(songs.size(), qsizetype(2));
        VH_CO_COMPARE(songs.at(0).path(), QStringLiteral("applemusic:song:1440857781"));
        // 1440857781 converts to a number and becomes the trackId, while "i.AbC" does not, so the
        // second song has none.
        VH_CO_COMPARE(songs.at(0).trackId(), std::optional<qint64>(1440857781));
        VH_CO_COMPARE(songs.at(0).sourcePlatform(), std::optional<QString>(QStringLiteral("com.velmora.vlmapplemusic")));
        VH_CO_VERIFY(!songs.at(1).trackId());

        // Albums and artists share one catalogue request per query.
        m_apple.requests.clear();
        // A QCoro task starts running when it is created, so both searches are under way before
        // the first co_await. Awaiting the albums before starting the artists would no longer test
        // two overlapping searches.
        QCoro::Task<QList<AppleMusicItem>> albums = engine._searchAppleCatalogAlbums(QStringLiteral("blue"));
        QCoro::Task<QList<AppleMusicItem>> artists = engine._searchAppleCatalogArtists(QStringLiteral("blue"));
        VH_CO_COMPARE((co_await std::move(albums)).size(), qsizetype(1));
        VH_CO_COMPARE((co_await std::move(artists)).size(), qsizetype(1));
        VH_CO_COMPARE(m_apple.requestsTo(kAppleSearch).size(), 1);

        // A catalogue slower than the limit: empty.
        engine.setStreamingLimits({.appleRequest = 50ms});
        // The keyword differs from the earlier "blue", so a result shared under that query cannot
        // answer this one.
        VH_CO_VERIFY((co_await engine._searchAppleCatalogAlbums(QStringLiteral("late"))).isEmpty());
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }

    // A search the engine has left publishes nothing, though its lanes carry no cancel handle.
    QCoro::Task<> supersessionBody()
    {
        m_netease.reset();
        m_apple.clearRoutes();
        // With the tokens set up front, the search does not have to ask the player first, which
        // keeps the timing below down to the two catalogue delays.
        AppleMusicLocalConfig::setRuntimeTokens(bridges().apple.developerToken, QStringLiteral("1.4.2"), bridges().apple.userToken);
        // The reply uses the search term as the album id, so the published list shows which search
        // it came from. "old" takes 400 ms and "new" 20 ms, which makes the older answer arrive
        // last.
        m_apple.route(kAppleSearch, [](const FakeAppleMusicApi::Request &request) {
            const QString term = request.queryValue(QStringLiteral("term"));
            return FakeAppleMusicApi::Reply{200, applefix::search({{QStringLiteral("albums"), {applefix::resource(term, QStringLiteral("albums"), term)}}}),
                                            term == QLatin1String("old") ? 400 : 20};
        });
        SearchProvider engine;
        // The older search starts at once and gets 50 ms to send its request. The newer one then
        // finishes at about 70 ms, and the older answer is due at about 400 ms.
        QCoro::Task<> older = engine.searchMusic(QStringLiteral("old"), SearchScope::albums);
        co_await QCoro::sleepFor(50ms);
        co_await engine.searchMusic(QStringLiteral("new"), SearchScope::albums);
        co_await std::move(older);
        // This wait lasts past the old answer's arrival. Checking earlier could pass simply
        // because the late reply had not yet had a chance to replace the list.
        co_await QCoro::sleepFor(500ms);
        VH_CO_COMPARE(engine.appleAlbums().size(), qsizetype(1));
        VH_CO_COMPARE(engine.appleAlbums().first().id, QStringLiteral("new"));
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }

private Q_SLOTS:
    // QtTest calls this once before the test functions and runs none of them if it fails. The
    // fakes are started before their base URLs are read, since the override for the Apple client
    // needs the address of a running server.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_netease.start(kPlayer, kNetEaseApi, &error), qPrintable(error));
        QVERIFY(m_kugou.start(QHostAddress(kKugouApi)));
        m_kugou.setPkey(QStringLiteral("kgpk_test_5e1f"));
        QVERIFY(m_apple.start(QHostAddress(kAppleApi)));
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_apple.baseUrl(), PreferencesUtils::instance(),
                                       SecretStore::instance()));
    }
    void cleanupTestCase()
    {
        // The tokens are static and would outlive this object.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        m_netease.stop();
    }

    void neteaseLoginDecision_data()
    {
        // The rows fix an order of precedence. A code of 0, 1 or 200 decides first, as a number or
        // as padded text. Otherwise a login flag at the top level decides, then the flag inside
        // data, and last a non-blank access token.
        QTest::addColumn<std::optional<Json>>("answer");
        QTest::addColumn<bool>("signedIn");
        auto row = [](const char *name, const char *json, bool in) { QTest::newRow(name) << std::optional<Json>(Json::parse(json)) << in; };
        // Written out by hand because the row helper parses JSON text, and an empty optional has
        // none.
        QTest::newRow("no answer") << std::optional<Json>() << false;
        row("code 0 wins over a token", R"({"code": 0, "data": {"access_token": "t"}})", false);
        row("code 200", R"({"code": 200})", true);
        row("code text 1", R"({"code": " 1 "})", true);
        // Code "0" rejects even though is_login is true, so the flag is not consulted once the
        // code has decided.
        row("code text 0", R"({"code": "0", "is_login": true})", false);
        row("top is_login text", R"({"code": 500, "is_login": " True "})", true);
        row("top isLogin number 0", R"({"code": 500, "isLogin": 0, "data": {"access_token": "t"}})", false);
        // At the top level an unknown text counts as signed out, even with a token present. Inside
        // data the text "no" settles nothing and the token decides, as a later row shows.
        row("top is_login other text", R"({"is_login": "yes", "data": {"access_token": "t"}})", false);
        row("data not a map", R"({"code": 500, "data": "ok"})", false);
        row("data is_login TRUE", R"({"code": 500, "data": {"is_login": "TRUE"}})", true);
        row("data is_login false", R"({"code": 500, "data": {"is_login": false, "access_token": "t"}})", false);
        row("data other text, token decides", R"({"data": {"is_login": "no", "accessToken": " t "}})", true);
        // A token made up of spaces counts as none, whereas " t " above is accepted.
        row("blank token", R"({"data": {"access_token": "  "}})", false);
    }
    void neteaseLoginDecision()
    {
        // The rule is a static method, so the table needs neither an engine nor the player.
        QFETCH(std::optional<Json>, answer);
        QFETCH(bool, signedIn);
        QCOMPARE(SearchProvider::_isNeteaseDeviceLoginSuccess(answer), signedIn);
    }

    void songMapping()
    {
        AppleMusicTrack track;
        track.id = QStringLiteral("1234");
        // A title of spaces gives the fallback name, while the optional title stays empty, so
        // callers can still tell that there was none. A duration of 0 is likewise left unset and
        // not stored as zero.
        track.title = QStringLiteral("  ");
        track.artistName = QStringLiteral(" Ann ");
        track.durationMs = 0;
        track.targetUrl = QStringLiteral("https://music.example/cn/album/x/1?i=1234");
        const MusicModel apple = mapAppleCatalogTrackToSearchMusic(track);
        QCOMPARE(apple.name(), QStringLiteral("Unknown Song"));
        QVERIFY(!apple.title() && !apple.duration());
        QCOMPARE(apple.artist(), std::optional<QString>(QStringLiteral("Ann")));
        QCOMPARE(apple.sourceId(), std::optional<QString>(QStringLiteral("1234")));
        QCOMPARE(apple.sourceCategory(), std::optional<QString>(QStringLiteral("song")));
        QCOMPARE(apple.platformURL(), std::optional<QString>(track.targetUrl));
        // Without an id there is nothing to build a path from, so the path is empty and not a bare
        // prefix.
        track.id.clear();
        QCOMPARE(mapAppleCatalogTrackToSearchMusic(track).path(), QString());

        NetEaseCard card;
        // The card carries two ids with different uses: id becomes the path, and the trimmed
        // extSongId becomes musicId and, being numeric, trackId.
        card.id = QStringLiteral("c1");
        card.extSongId = QStringLiteral(" 42 ");
        card.title = QStringLiteral("Song");
        card.subtitle = QStringLiteral("Ann/Bo");
        const MusicModel netease = SearchProvider::_mapNeteaseCardToMusicModel(card);
        QCOMPARE(netease.path(), QStringLiteral("c1"));
        QCOMPARE(netease.musicId(), std::optional<QString>(QStringLiteral("42")));
        QCOMPARE(netease.trackId(), std::optional<qint64>(42));
        QCOMPARE(netease.artist(), std::optional<QString>(QStringLiteral("Ann/Bo")));
        // The subtitle fills both artist and album, so "Ann/Bo" is expected twice.
        QCOMPARE(netease.album(), std::optional<QString>(QStringLiteral("Ann/Bo")));
    }

    void applePlayability_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("playable");
        QTest::addColumn<bool>("params");
        QTest::addColumn<bool>("kept");
        // A track is kept if its id is not blank and its playability is either unknown or reported
        // as playable with play parameters. Here both flags are false, yet the track stays,
        // because they do not count until playability is known.
        QTest::newRow("no playability reported") << "1" << false << false << false << true;
        QTest::newRow("playable with parameters") << "1" << true << true << true << true;
        QTest::newRow("playable without parameters") << "1" << true << true << false << false;
        QTest::newRow("not playable") << "1" << true << false << true << false;
        // Playability is unknown in this row, which alone would keep the track, so the blank id is
        // what rejects it.
        QTest::newRow("blank id") << " " << false << true << true << false;
    }
    void applePlayability()
    {
        QFETCH(QString, id);
        QFETCH(bool, known);
        QFETCH(bool, playable);
        QFETCH(bool, params);
        QFETCH(bool, kept);
        AppleMusicTrack track;
        track.id = id;
        track.playabilityKnown = known;
        track.isPlayable = playable;
        track.hasPlayParameters = params;
        QCOMPARE(isAppleCatalogTrackSearchable(track), kept);
    }

    // What the lanes log while they ask the player and the services never holds a token the
    // player handed over.
    void logsHoldNoTokens()
    {
        // The scan has to exist before the bodies run in order to see what they log.
        kugoutest::DiagnosticLogScan scan;
        // This lambda is itself a coroutine, so its captured this lives in the lambda object and
        // not in the coroutine frame. The temporary lasts until the runCoro statement ends, which
        // covers the whole run.
        vhtest::runCoro([this]() -> QCoro::Task<> {
            co_await kugouBody();
            co_await neteaseBody();
            // A failing song search logs its error.
            m_netease.fake->setFailure(kNeteaseSongs, 500, QStringLiteral("busy"));
            SearchProvider engine;
            VH_CO_VERIFY((co_await engine._searchNeteaseSongsWithLogin(QStringLiteral("blue"))).isEmpty());
            co_await appleBody();
        }, 60000);
        // A fresh SimBridges supplies the player's default tokens to search for. The extra literal
        // in the list is the token that neteaseBody puts into its own login answer.
        const devicesim::SimBridges defaults;
        // Finding a line that is known to be logged proves that the scan captured output. Without
        // it, the absence of tokens could just mean that nothing was recorded.
        QVERIFY(scan.contains(QStringLiteral("SearchProvider: netease song search failed: ")));
        // A failure prints the first six characters of the token, so the test report does not
        // expose it in full.
        for (const QString &token : {defaults.kugou.token, defaults.netease.accessToken, defaults.apple.developerToken, defaults.apple.userToken,
                                     QStringLiteral("ne_at_9c1f7e2d4a6b8c0e")})
            QVERIFY2(!scan.contains(token), qPrintable(token.left(6)));
    }

    // These lambdas are not coroutines: they just return the member's task, which holds this
    // itself. The second argument is the time limit in milliseconds.
    void kugou() { vhtest::runCoro([this] { return kugouBody(); }, 30000); }
    void netease() { vhtest::runCoro([this] { return neteaseBody(); }, 30000); }
    void apple() { vhtest::runCoro([this] { return appleBody(); }, 30000); }
    void supersession() { vhtest::runCoro([this] { return supersessionBody(); }, 20000); }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included after it,
// as the next line does.
VH_TEST_CLASS(SearchStreamingLanesTest)
#include "search_streaming_lanes_test.moc"
