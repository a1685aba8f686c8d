/*
 * Runs the library reads and artist artwork lookups of AppleMusicService against a fake web API,
 * checking both what the caller receives and which requests were sent. One server serves the whole
 * class: initTestCase points the API base URL setting at it, and init empties its log, its routes
 * and the static artwork cache before each test, then sets the tokens again. Each coroutine test
 * is a slot that starts its body through VH_RUN_CORO. A body sets up the replies, awaits the
 * service and then reads the request log, so the log has to be cleared wherever a later count must
 * leave out earlier calls. The last test compares the Open Graph reader with the output of a
 * Python process.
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
#include "support/test_support.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

using json = nlohmann::ordered_json;
using vhtest::FakeAppleMusicApi;
using Reply = FakeAppleMusicApi::Reply;
using Request = FakeAppleMusicApi::Request;
namespace fx = vhtest::applefix;

namespace {

// A loopback address, so the traffic stays on this machine. The genres test uses other addresses
// of the same range, which keeps the fake servers apart.
const QString kAppleMusicFavoriteStrictApi = QStringLiteral("127.0.175.48");
// Asked first for recent additions. kOlderRecent is asked after a 404 or a 405 from this path, but
// not after a 500 or an empty list.
const QString kRecent = QStringLiteral("/v1/me/library/recently-added");
const QString kOlderRecent = QStringLiteral("/v1/me/recent/added");
const QString kArtists = QStringLiteral("/v1/me/library/artists");

// Builds one row of the library's artist list. Leaving out the artwork gives the kind of row for
// which the service goes to the catalogue.
json artist(const QString &id, const QString &name, const QString &artwork = QString())
{
    return fx::resource(id, QStringLiteral("library-artists"), name, QString(), artwork);
}

} // namespace

// The favourites' reads of the user's library against the fake web API: failures reach the
// caller, the recently-added fallback, and the artwork that library artists get from the
// catalogue, looked up four at a time and remembered.
class AppleMusicFavoriteStrictTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeAppleMusicApi> m_api;

    // Catalogue artist searches per storefront: "Mira Sol" is found in "us" only (in "cn" two
    // artists share the name), "Blue Harbour" in "cn".
    void routeArtistSearches()
    {
        // Each storefront gets its own handler. The handler holds sf by value because it runs when
        // a request arrives, long after this loop variable is gone.
        for (const char *storefront : {"cn", "us", "hk", "jp"}) {
            const QString sf = QString::fromLatin1(storefront);
            m_api->route(QStringLiteral("/v1/catalog/%1/search").arg(sf), [sf](const Request &request) {
                const QString term = request.queryValue(QStringLiteral("term"));
                // Stays empty for a name the storefront does not know. The reply is then a 200
                // with no artists, which the service must treat as not found and not as a failure.
                QList<json> found;
                // The two names differ from the term in letter case and in outer spaces. A
                // comparison that ignored just one of these would see a single match and take its
                // picture; ignoring both sees two, and cn is passed over.
                if (term == QLatin1String("Mira Sol") && sf == QLatin1String("cn")) {
                    found = {fx::resource(QStringLiteral("m1"), QStringLiteral("artists"), QStringLiteral("mira sol"), QString(), QStringLiteral("https://img.example/a/{w}x{h}.{f}")),
                             fx::resource(QStringLiteral("m2"), QStringLiteral("artists"), QStringLiteral(" Mira Sol "), QString(), QStringLiteral("https://img.example/b.jpg"))};
                } else if (term == QLatin1String("Mira Sol") && sf == QLatin1String("us")) {
                    // The address has no scheme and still holds its size and format placeholders,
                    // so the expected result also covers the rewriting: https is put in front, 360
                    // goes in for both sizes and jpg for the format.
                    found = {fx::resource(QStringLiteral("m3"), QStringLiteral("artists"), QStringLiteral("Mira Sol"), QString(), QStringLiteral("//img.example/us/{w}x{h}bb.{f}"))};
                } else if (term.startsWith(QLatin1String("Blue Harbour")) && sf == QLatin1String("cn")) {
                    // The picture is named after the length of the term: "Blue Harbour 1" has 14
                    // characters and gives 14.jpg.
                    found = {fx::resource(QStringLiteral("b1"), QStringLiteral("artists"), term, QString(), QStringLiteral("https://img.example/%1.jpg").arg(term.size()))};
                }
                return Reply{200, fx::search({{QStringLiteral("artists"), found}})};
            });
        }
    }
    // Counts the searches logged for one storefront since the log was last cleared. The cast to
    // int lets callers compare with plain literals.
    int searches(const QString &storefront) const { return int(m_api->requestsTo(QStringLiteral("/v1/catalog/%1/search").arg(storefront)).size()); }

private Q_SLOTS:
    // Qt Test runs this once, before the first test. A failed QVERIFY leaves the function, so the
    // setting is not changed unless the server has started.
    void initTestCase()
    {
        m_api = std::make_unique<FakeAppleMusicApi>();
        m_api->developerToken = QStringLiteral("dev-token");
        m_api->userToken = QStringLiteral("user-token");
        QVERIFY(m_api->start(QHostAddress(kAppleMusicFavoriteStrictApi)));
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    // The setting and the tokens are reached through static calls and outlive this object, so they
    // are emptied here and do not stay pointed at this class's server.
    void cleanupTestCase()
    {
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    void init()
    {
        m_api->requests.clear();
        m_api->clearRoutes();
        // Artwork remembered by one test would spare the next one its searches and spoil the
        // counts; batchesAndCache alone leaves 200 entries behind.
        AppleMusicService::_favoriteArtworkCacheClear();
        // Set before each test, because failuresReachTheCaller ends with the user token removed.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QStringLiteral("user-token"));
    }

    // A failed read is an error, not an empty list; without a user token nothing is sent.
    void failuresReachTheCaller() { VH_RUN_CORO(failuresReachTheCallerBody()); }
    QCoro::Task<> failuresReachTheCallerBody()
    {
        AppleMusicService service;
        m_api->answer(QStringLiteral("/v1/me/library/albums"), {Reply{500, R"({"errors":[{"status":"500"}]})"}});
        // The helper awaits the read and gives back the text of its failure. An empty text means
        // that the read succeeded, which is the case this check rejects.
        const QString failure = co_await vhtest::appleFailureText(service.getLibraryAlbumsStrict(20));
        VH_CO_VERIFY2(!failure.isEmpty(), "the failure was hidden");
        m_api->answer(QStringLiteral("/v1/me/library/playlists"), {Reply{200, fx::dataList({fx::resource(QStringLiteral("p.1"), QStringLiteral("library-playlists"), QStringLiteral("Road"))})}});
        // The first argument is the limit and the second the offset. The limit of 500 goes out as
        // 100, while the offset of 30 is sent unchanged.
        const QList<AppleMusicItem> playlists = co_await service._getLibraryPlaylistsStrict(500, 30);
        VH_CO_COMPARE(playlists.size(), qsizetype(1));
        const Request asked = m_api->requestsTo(QStringLiteral("/v1/me/library/playlists")).first();
        VH_CO_COMPARE(asked.queryValue(QStringLiteral("limit")), QStringLiteral("100"));
        VH_CO_COMPARE(asked.queryValue(QStringLiteral("offset")), QStringLiteral("30"));

        // Without this the two reads above would still be in the log, and the check that nothing
        // was sent could not hold.
        m_api->requests.clear();
        // The developer token stays in place, so the failure must come from the missing user
        // token; the text has to name it.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QString());
        const QString noToken = co_await vhtest::appleFailureText(service.getLibrarySongsStrict(10));
        VH_CO_VERIFY(noToken.contains(QStringLiteral("Music-User-Token")));
        VH_CO_VERIFY(m_api->requests.isEmpty());
    }

    // Recently added: 25 at most, an empty answer as it is, one fallback on 404 whose failure
    // passes on, and a 500 passed on at once.
    void recentlyAdded() { VH_RUN_CORO(recentlyAddedBody()); }
    QCoro::Task<> recentlyAddedBody()
    {
        AppleMusicService service;
        // No answer is set up for this path in this test, and the read comes back empty without
        // failing. An empty list is a valid result, so the older path must stay unasked.
        VH_CO_VERIFY((co_await service._getLibraryRecentlyAddedStrict(50)).isEmpty());
        VH_CO_COMPARE(m_api->requestsTo(kRecent).first().queryValue(QStringLiteral("limit")), QStringLiteral("25"));
        VH_CO_VERIFY(m_api->requestsTo(kOlderRecent).isEmpty());

        m_api->answer(kRecent, {Reply{404, "{}"}});
        m_api->answer(kOlderRecent, {Reply{200, fx::dataList({fx::resource(QStringLiteral("a.1"), QStringLiteral("library-albums"), QStringLiteral("Tides"))})}});
        VH_CO_COMPARE((co_await service._getLibraryRecentlyAddedStrict(10)).size(), qsizetype(1));
        // A 405 leads to the older path just as the 404 above does. This time that path fails as
        // well, and its failure has to reach the caller.
        m_api->answer(kRecent, {Reply{405, "{}"}});
        m_api->answer(kOlderRecent, {Reply{500, "{}"}});
        // The fallback that succeeded above is already in the log; left there, the count below
        // would be 2 and not 1.
        m_api->requests.clear();
        VH_CO_VERIFY(!(co_await vhtest::appleFailureText(service.getLibraryRecentlyAddedStrict(10))).isEmpty());
        VH_CO_COMPARE(m_api->requestsTo(kOlderRecent).size(), qsizetype(1));

        // A 500 says nothing about whether the path exists, so it is passed on and the older path
        // gets no request.
        m_api->answer(kRecent, {Reply{500, "{}"}});
        m_api->requests.clear();
        VH_CO_VERIFY(!(co_await vhtest::appleFailureText(service.getLibraryRecentlyAddedStrict(10))).isEmpty());
        VH_CO_VERIFY(m_api->requestsTo(kOlderRecent).isEmpty());
    }

    // Artists without artwork get the catalogue's: a name two catalogue artists share is not
    // taken from that storefront; one id is looked up once, a blank name never; found artwork is
    // remembered, so a second read sends no search.
    void artistArtwork() { VH_RUN_CORO(artistArtworkBody()); }
    QCoro::Task<> artistArtworkBody()
    {
        routeArtistSearches();
        // Five rows for five cases: r.1 twice, a blank name, a row with its own picture, and a
        // name the catalogue does not know.
        m_api->answer(kArtists, {Reply{200, fx::dataList({artist(QStringLiteral("r.1"), QStringLiteral("Mira Sol")), artist(QStringLiteral("r.1"), QStringLiteral("Mira Sol")),
                                                          artist(QStringLiteral("r.2"), QStringLiteral(" ")), artist(QStringLiteral("r.3"), QStringLiteral("Has Art"), QStringLiteral("https://img.example/own.jpg")),
                                                          artist(QStringLiteral("r.4"), QStringLiteral("Nobody Known"))})}});
        AppleMusicService service;
        const QList<AppleMusicItem> artists = co_await service._getLibraryArtistsStrict(20);
        // Looking up an id once does not merge its rows: five rows go in and five come out, both
        // r.1 rows among them.
        VH_CO_COMPARE(artists.size(), qsizetype(5));
        VH_CO_COMPARE(artists[0].artworkUrl, QStringLiteral("https://img.example/us/360x360bb.jpg"));
        VH_CO_COMPARE(artists[1].artworkUrl, artists[0].artworkUrl);
        VH_CO_VERIFY(artists[2].artworkUrl.isEmpty());
        // A picture the library already has is kept as it came, without being replaced from the
        // catalogue.
        VH_CO_COMPARE(artists[3].artworkUrl, QStringLiteral("https://img.example/own.jpg"));
        // Finding nothing in any storefront leaves the artwork empty and does not fail the read of
        // the library.
        VH_CO_VERIFY(artists[4].artworkUrl.isEmpty());
        // Mira Sol: cn (two of that name), then us; Nobody Known: all four storefronts.
        VH_CO_COMPARE(searches(QStringLiteral("cn")), 2);
        // One search is for Mira Sol and one for Nobody Known. The match in us ends the first
        // lookup, so jp sees just the second name.
        VH_CO_COMPARE(searches(QStringLiteral("us")), 2);
        VH_CO_COMPARE(searches(QStringLiteral("jp")), 1);
        const Request asked = m_api->requestsTo(QStringLiteral("/v1/catalog/cn/search")).first();
        VH_CO_COMPARE(asked.queryValue(QStringLiteral("types")), QStringLiteral("artists"));
        VH_CO_COMPARE(asked.queryValue(QStringLiteral("limit")), QStringLiteral("5"));
        // Catalogue searches do not need the user's account, so the user token must not travel
        // with them although it is set.
        VH_CO_VERIFY(asked.header("Music-User-Token").isEmpty());

        // The log is cleared but the cache is not. The second read therefore shows what was
        // remembered: Mira Sol costs no search, while a miss is not stored and is looked up again.
        m_api->requests.clear();
        co_await service._getLibraryArtistsStrict(20);
        VH_CO_COMPARE(searches(QStringLiteral("us")), 1); // only the one never found is asked again
    }

    // Nine lookups run as batches of four, four and one; the 201st remembered artist pushes the
    // oldest out.
    void batchesAndCache() { VH_RUN_CORO(batchesAndCacheBody()); }
    QCoro::Task<> batchesAndCacheBody()
    {
        routeArtistSearches();
        QList<json> nine;
        for (int i = 1; i <= 9; ++i)
            nine.append(artist(QStringLiteral("n.%1").arg(i), QStringLiteral("Blue Harbour %1").arg(i)));
        m_api->answer(kArtists, {Reply{200, fx::dataList(nine)}});
        // Takes the place of the cn handler set by routeArtistSearches. It echoes the term as the
        // artist's name, so each of the nine names has exactly one match in the first storefront.
        m_api->route(QStringLiteral("/v1/catalog/cn/search"), [](const Request &request) {
            const QString term = request.queryValue(QStringLiteral("term"));
            const json found = fx::resource(QStringLiteral("b"), QStringLiteral("artists"), term, QString(), QStringLiteral("https://img.example/b.jpg"));
            return Reply{200, fx::search({{QStringLiteral("artists"), {found}}}), 150};
        });
        // The peak is reset just before the read so that it measures this read alone. The list of
        // artists has to arrive before any lookup can start, so a peak of 4 comes from the
        // lookups.
        m_api->maxInFlight = 0;
        AppleMusicService service;
        const QList<AppleMusicItem> artists = co_await service._getLibraryArtistsStrict(20);
        VH_CO_COMPARE(artists.last().artworkUrl, QStringLiteral("https://img.example/b.jpg"));
        VH_CO_COMPARE(m_api->maxInFlight, 4);
        // Nine different ids were found, which gives nine entries.
        VH_CO_COMPARE(AppleMusicService::_favoriteArtworkCacheSize(), 9);

        AppleMusicService::_favoriteArtworkCacheClear();
        // Fills the cache to its limit directly, without requests. The keys have the form cn|id:0,
        // with the storefront in front of the id.
        for (int i = 0; i < 200; ++i)
            AppleMusicService::_favoriteArtworkRemember(QStringLiteral("cn|id:%1").arg(i), QStringLiteral("https://img.example/%1").arg(i));
        // Remembering a key that is already held neither adds an entry nor makes it younger. id:0
        // is still the oldest, so the new key below pushes it out, and id:1 stays.
        AppleMusicService::_favoriteArtworkRemember(QStringLiteral("cn|id:0"), QStringLiteral("https://img.example/again"));
        VH_CO_COMPARE(AppleMusicService::_favoriteArtworkCacheSize(), 200);
        AppleMusicService::_favoriteArtworkRemember(QStringLiteral("cn|id:new"), QStringLiteral("https://img.example/new"));
        VH_CO_COMPARE(AppleMusicService::_favoriteArtworkCacheSize(), 200);
        VH_CO_VERIFY(AppleMusicService::_favoriteArtworkCached(QStringLiteral("cn|id:0")).isEmpty());
        VH_CO_COMPARE(AppleMusicService::_favoriteArtworkCached(QStringLiteral("cn|id:1")), QStringLiteral("https://img.example/1"));
        // The address is trimmed, given a scheme and has its placeholders filled, in one call.
        VH_CO_COMPARE(AppleMusicService::_normalizeFavoriteArtistArtworkUrl(QStringLiteral(" //x.example/{w}x{h}bb.{f} ")), QStringLiteral("https://x.example/360x360bb.jpg"));
    }

    // An artist page's picture: only on the web host of the setting, without tokens, at most
    // 2 MiB; either attribute order; entities decoded once.
    void artistPage() { VH_RUN_CORO(artistPageBody()); }
    QCoro::Task<> artistPageBody()
    {
        // The web host has its own setting, separate from the API's. init does not touch it, so
        // this test empties it again once its page reads are done.
        VH_CO_VERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kWebBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
        m_api->routePrefix(QStringLiteral("/artist/"), [](const Request &request) {
            FakeAppleMusicApi::Reply reply;
            reply.contentType = "text/html";
            if (request.path.endsWith(QLatin1String("/big")))
                reply.body = QByteArray(3 * 1024 * 1024, 'x');
            else
                reply.body = R"(<html><head><meta content="//img.example/{w}x{h}bb.{f}?a=1&amp;b=2" property="og:image"></head></html>)";
            return reply;
        });
        AppleMusicService service;
        const QString page = m_api->baseUrl() + QStringLiteral("/artist/mira-sol/1");
        // The leading space is trimmed from the page address. The tag has content before property,
        // and its &amp; turns into a plain & in the result, next to the filled placeholders.
        VH_CO_COMPARE(co_await service._fetchFavoriteArtistArtworkFromPage(QStringLiteral(" ") + page), QStringLiteral("https://img.example/360x360bb.jpg?a=1&b=2"));
        const Request asked = m_api->requestsTo(QStringLiteral("/artist/mira-sol/1")).first();
        // Both tokens are set at this point, so their absence here shows that page reads leave
        // them out.
        VH_CO_VERIFY(asked.header("Authorization").isEmpty());
        VH_CO_VERIFY(asked.header("Music-User-Token").isEmpty());
        VH_CO_COMPARE(asked.header("Accept"), QByteArray("text/html,application/xhtml+xml"));

        VH_CO_VERIFY((co_await service._fetchFavoriteArtistArtworkFromPage(m_api->baseUrl() + QStringLiteral("/artist/big"))).isEmpty());
        m_api->requests.clear();
        // Another loopback address, another public host and a local file: none is on the
        // configured web host, so each must give an empty result.
        for (const QString &elsewhere : {QStringLiteral("http://127.0.0.99/artist/x"), QStringLiteral("https://other.example/artist/x"), QStringLiteral("file:///etc/hosts")})
            VH_CO_VERIFY((co_await service._fetchFavoriteArtistArtworkFromPage(elsewhere)).isEmpty());
        VH_CO_VERIFY(m_api->requests.isEmpty());
        AppConfig::setOverride(AppleMusicLocalConfig::kWebBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());

        // The first pair shows the single pass: &amp;quot; becomes &quot;, and a second pass would
        // turn that into a quotation mark. The second pair is a script-style escape of the same
        // ampersand.
        const QList<std::pair<QString, QString>> decoded{{QStringLiteral("&amp;quot;"), QStringLiteral("&quot;")},
                                                         {QStringLiteral("a\\u0026b"), QStringLiteral("a&b")},
                                                         {QStringLiteral("&lt;x&gt; &#39;&apos;&quot;"), QStringLiteral("<x> ''\"")}};
        for (const auto &[in, out] : decoded)
            VH_CO_COMPARE(AppleMusicService::_decodeFavoriteHtmlAttribute(in), out);
        // The cases cover upper-case tags with single quotes, name used in place of property, and
        // an og:title to be skipped. The last one needs the whole property name to match, since
        // og:image:alt only begins with og:image.
        const QList<std::pair<QString, QString>> pages{
            {QStringLiteral("<META NAME='og:image' CONTENT='https://img.example/n.jpg'>"), QStringLiteral("https://img.example/n.jpg")},
            {QStringLiteral("<meta property=\"og:title\" content=\"x\"><meta content=\"https://img.example/c.jpg\" name=\"og:image\">"), QStringLiteral("https://img.example/c.jpg")},
            {QStringLiteral("<meta property=\"og:image:alt\" content=\"x\">"), QString()}};
        for (const auto &[in, out] : pages)
            VH_CO_COMPARE(AppleMusicService::_extractFavoriteOpenGraphImage(in), out);
    }

    // The Open Graph reader agrees with Python's own HTML parser over a table of pages and pages
    // generated with shuffled attributes, quoting, letter case and entities.
    void openGraphAgainstPythonsParser()
    {
        QProcess python;
        python.start(vhtest::systemPython(), {vhtest::sourceDir() + QStringLiteral("/tests/applemusic/support/og_image_oracle.py")});
        QVERIFY(python.waitForStarted(10000));
        // QProcess keeps the output buffered, so it can be read after the script has ended. Both
        // waits have a time limit, and a script that does not start or finish in time fails the
        // test.
        QVERIFY(python.waitForFinished(30000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        int pages = 0;
        // The script prints one JSON object per line, holding the page and the image it found. The
        // newline at the end leaves an empty piece after the split, which is skipped.
        for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const json sample = json::parse(line.toStdString());
            const QString page = QString::fromStdString(sample["html"].get<std::string>());
            QCOMPARE(AppleMusicService::_extractFavoriteOpenGraphImage(page), QString::fromStdString(sample["image"].get<std::string>()));
            ++pages;
        }
        // Guards against a loop that compared too little: a script that printed nothing and exited
        // with 0 would otherwise pass. The number has to change when the script's pages change.
        QCOMPARE(pages, 46);
    }
};

// Adds the class to the test registry. Q_OBJECT is used in a .cpp file here, so the generated moc
// code has to be included after the class.
VH_TEST_CLASS(AppleMusicFavoriteStrictTest)

#include "apple_music_favorite_strict_test.moc"
