/*
 * Drives the Apple Music web client against two local servers: a simulated player that hands out
 * the tokens and a fake of the web API that checks them and records the requests. A test usually
 * signs in on the player, scripts the fake's answers by path, makes a call and then compares the
 * result, the recorded requests and the player's list of sign-ins. Changing a token on the fake
 * alone is how a test produces a 401, since the client then still holds the old one. Servers,
 * tokens and the API address are shared by the whole class, so init() resets most of that state
 * between tests. Slots that need the network hand a coroutine body to VH_RUN_CORO, while the
 * others call static helpers directly.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/services/apple_music_device_control_service.h"
#include "applemusic/data/services/apple_music_service.h"

#include "core/config/app_config.h"
#include "core/services/diagnostic_log_service.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/apple_player.h"
#include "support/coro_test.h"
#include "support/fake_apple_music_api.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
using devicesim::Fault;
using vhtest::FakeAppleMusicApi;
using Reply = FakeAppleMusicApi::Reply;

namespace {

// Three separate loopback addresses, so the player, the API fake and the silent listener do not
// meet on one host, and none of them needs a real network.
const QString kPlayer = QStringLiteral("127.0.169.3");
const QString kApi = QStringLiteral("127.0.169.4");
const QString kSilent = QStringLiteral("127.0.169.5");

// The client takes a path as segments while the fake looks its answers up by the joined path.
// kSong and kSongPath therefore name one route and have to change together, as do
// kAppleMusicServiceLibrary and kLibraryPath.
const QStringList kSong{QStringLiteral("v1"), QStringLiteral("catalog"), QStringLiteral("us"), QStringLiteral("songs"), QStringLiteral("1")};
const QString kSongPath = QStringLiteral("/v1/catalog/us/songs/1");
const QStringList kAppleMusicServiceLibrary{QStringLiteral("v1"), QStringLiteral("me"), QStringLiteral("library"), QStringLiteral("playlists"),
                           QStringLiteral("p.1"), QStringLiteral("tracks")};
const QStringList kLibraryRoot{QStringLiteral("v1"), QStringLiteral("me"), QStringLiteral("library")};
const QString kLibraryPath = QStringLiteral("/v1/me/library/playlists/p.1/tracks");

void pointApiAt(const QString &base)
{
    // QVERIFY in a helper returns from the helper only. A failure here marks the test as failed,
    // but the caller goes on with its next line.
    QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, base, PreferencesUtils::instance(), SecretStore::instance()));
}

AppleMusicItem item(const QString &id, const QString &type = QStringLiteral("songs"), const QString &title = QStringLiteral("T"),
                    const QString &subtitle = QStringLiteral("S"))
{
    AppleMusicItem i;
    i.id = id;
    i.type = type;
    i.title = title;
    i.subtitle = subtitle;
    return i;
}

// Built outside the coroutines: their compiler mishandles braced lists of aggregates there.
QList<Reply> replies(int status, const QByteArray &body)
{
    return {Reply{status, body}};
}

QList<Reply> bodies(const QList<QByteArray> &list)
{
    // One reply per body, all with status 200, in the given order; oddBodies() relies on the fake
    // serving them one per request.
    QList<Reply> r;
    for (const QByteArray &body : list)
        r.append(Reply{200, body});
    return r;
}

// The value holds a space, an ampersand and an equals sign. Sent without escaping it would split
// in two, leaving l as "en US" and adding a parameter x.
AppleMusicService::Query languageQuery() { return {{QStringLiteral("l"), QStringLiteral("en US&x=1")}}; }

QStringList playlistTracks(const QString &id)
{
    return {QStringLiteral("v1"), QStringLiteral("catalog"), QStringLiteral("us"), QStringLiteral("playlists"), id, QStringLiteral("tracks")};
}

// A catalogue answer whose data is a list nested 100,000 levels deep.
QByteArray deepSongs()
{
    // The brackets balance, so the text is valid JSON of about 200,000 bytes and only its depth is
    // unusual.
    return "{\"data\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
}

json libraryBody() { return json{{"ids", {"1"}}}; }

QStringList idsOf(const QList<AppleMusicItem> &items)
{
    // Joins id and title, so a comparison shows which of two duplicates survived and whether its
    // id was trimmed: "1|T" comes from the item with id "1", not from the one with id " 1 ".
    QStringList ids;
    for (const AppleMusicItem &i : items)
        ids.append(i.id + u'|' + i.title);
    return ids;
}

// A failed request as the checks read it: its failure, and the service's own message without
// the "HttpException: " every Apple Music failure's text starts with.
struct Failed {
    // The parameter hides the member of the same name and has been moved from by the time text is
    // built, so text has to read this->failure.
    explicit Failed(ServiceFailure failure)
        : failure(std::move(failure))
        , text(this->failure.message.toStdString())
    {
    }
    QString message() const
    {
        // A text that lacks the prefix is returned whole, so a comparison then shows what really
        // came back.
        const QString prefix = QStringLiteral("HttpException: ");
        return failure.message.startsWith(prefix) ? failure.message.mid(prefix.size()) : failure.message;
    }
    std::optional<int> statusCode() const { return failure.httpStatus; }
    const char *what() const { return text.c_str(); }

    // Declared before text because members are initialised in declaration order and text is made
    // from this one.
    ServiceFailure failure;
    // Holds the UTF-8 bytes that what() points into, so that pointer is valid as long as this
    // object is.
    std::string text;
};

// Runs a request that must fail and gives its failure.
template<typename Body>
QCoro::Task<std::optional<Failed>> failureOf(Body body)
{
    // Only ServiceError is turned into a result; another exception passes on to the awaiting test.
    // The body is taken by value, so the lambda lives in this coroutine's frame while it is
    // suspended, and what it captures by reference stays alive because the caller is waiting here.
    try {
        co_await body();
    } catch (const ServiceError &error) {
        co_return Failed(error.failure());
    }
    // Reached when the request succeeded. Callers test the optional before reading it, so an
    // unexpected success is a failed check and not a read of an empty optional.
    co_return std::nullopt;
}

} // namespace

// The web-API client against its loopback fake, with the simulated player handing out the
// tokens: headers, empty and odd bodies, the one refresh after a 401 shared by the requests
// that meet it, failures and their texts, refused path segments, and the shared readers.
class AppleMusicServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<FakeAppleMusicApi> m_api;
    AppleMusicDeviceControlService &device = AppleMusicDeviceControlService::instance();

    devicesim::SimBridges::Apple &apple() { return m_sim->bridges().apple; }
    QString renewed(int n) const
    {
        // The token the player hands out after its n-th forced sign-in. Cutting at the first
        // ".renewed" keeps suffixes from piling up: with a current token of "a.b.c.renewed1",
        // renewed(2) gives "a.b.c.renewed2".
        return m_sim->bridges().apple.developerToken.section(QStringLiteral(".renewed"), 0, 0) + QStringLiteral(".renewed") + QString::number(n);
    }
    // The player's sign-in fills the tokens; the fake accepts them.
    QCoro::Task<bool> signIn()
    {
        const AppleMusicDeviceControlService::Answer a = co_await device.login(std::nullopt, 5000ms);
        // Copied after the sign-in, so the fake accepts what the player holds at that moment. The
        // copies do not follow later renewals, which is what lets a test set the two apart.
        m_api->developerToken = apple().developerToken;
        m_api->userToken = apple().userToken;
        co_return AppleMusicDeviceControlService::isSuccess(a) && AppleMusicLocalConfig::hasMusicUserToken();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The fake has to be listening before its base URL is handed to the configuration, and
        // both servers then serve all tests of the class.
        m_sim = vhtest::startApplePlayer(kPlayer);
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kApi)));
        pointApiAt(m_api->baseUrl());
    }
    void cleanupTestCase()
    {
        // The setting is changed while the fake still exists, so it does not go on naming a server
        // that has stopped.
        pointApiAt(QString());
        m_api.reset();
        vhtest::stopApplePlayer(m_sim);
    }
    void init()
    {
        // Qt Test runs this before each test function, so counts of requests and sign-ins start
        // from zero there. The tokens the fake accepts and the API base address are not reset: a
        // test sets the former itself or through signIn(), and one that moves the address has to
        // put it back.
        vhtest::resetApplePlayer(*m_sim);
        m_api->requests.clear();
        m_api->answer(kSongPath, {});
        m_api->answer(kLibraryPath, {});
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }

    void readers()
    {
        // A storefront is trimmed and lowercased, and one that is blank after trimming becomes
        // "cn".
        QCOMPARE(AppleMusicService::_normalizeStorefront(QStringLiteral(" US ")), QStringLiteral("us"));
        QCOMPARE(AppleMusicService::_normalizeStorefront(QStringLiteral("   ")), QStringLiteral("cn"));
        // One answer with several wrong shapes: data is an object instead of a list, the
        // music-videos data is an object too, and albums is a list where a map is expected. Only
        // songs is well formed. The readers give an empty list for the wrong ones instead of
        // throwing.
        const json answer = json::parse(R"({"data":{"x":1},"results":{"songs":{"data":[{"id":"1"}]},"music-videos":{"data":{"id":"2"}},"albums":[1]}})");
        QCOMPARE(AppleMusicService::_extractData(answer), json::array());
        QCOMPARE(AppleMusicService::_extractData(json::parse(R"({"data":[1,2]})")).size(), std::size_t(2));
        QCOMPARE(AppleMusicService::_extractSearchDataByType(answer, QStringLiteral("songs")).size(), std::size_t(1));
        QCOMPARE(AppleMusicService::_extractSearchDataByType(answer, QStringLiteral("music-videos")), json::array());
        QCOMPARE(AppleMusicService::_extractSearchDataByType(answer, QStringLiteral("albums")), json::array());
        QCOMPARE(AppleMusicService::_extractSearchDataByType(json::array(), QStringLiteral("songs")), json::array());
        QCOMPARE(AppleMusicService::_toMap(json::array({1})), json::object());

        // An absent body and a blank one read differently, as "null" and "empty", so an error text
        // tells the two apart.
        QCOMPARE(AppleMusicService::_previewResponseData(std::nullopt), QStringLiteral("null"));
        QCOMPARE(AppleMusicService::_previewResponseData(QByteArray(" \r\n ")), QStringLiteral("empty"));
        // Line breaks are replaced character by character, so "\r\n" leaves two spaces and "\n"
        // leaves one.
        QCOMPARE(AppleMusicService::_previewResponseData(QByteArray("a\r\nb\nc")), QStringLiteral("a  b c"));
        const QString longPreview = AppleMusicService::_previewResponseData(FakeAppleMusicApi::longErrorBody());
        // 240 characters of the body and the three dots.
        QCOMPARE(longPreview.size(), 243);
        QVERIFY(longPreview.endsWith(QLatin1String("...")) && !longPreview.contains(u'\n'));

        QVERIFY(AppleMusicSearchPayload::empty().isEmpty());
        // Compares addresses: empty() hands out one shared object, not a new one per call.
        QCOMPARE(&AppleMusicSearchPayload::empty(), &AppleMusicSearchPayload::empty());
        AppleMusicService::_favoriteArtworkRemember(QStringLiteral("cn|id:a"), QStringLiteral("u"));
        QCOMPARE(AppleMusicService::_favoriteArtworkCached(QStringLiteral("cn|id:a")), QStringLiteral("u"));
        // The cache is shared by the whole process, so the entry is removed again before other
        // tests run.
        AppleMusicService::_favoriteArtworkCacheClear();
    }

    void distinctLists()
    {
        const QList<AppleMusicItem> five{item(QStringLiteral("1")), item(QStringLiteral(" 1 ")), item(QStringLiteral("2")), item(QStringLiteral("3")),
                                         item(QStringLiteral("4"))};
        // The limit counts kept items. " 1 " equals "1" once trimmed and is dropped, so three
        // results need the first four inputs; with a limit of 10 the five inputs still give only
        // four.
        QCOMPARE(idsOf(AppleMusicService::_buildBestMatchItems(five, 3)), (QStringList{"1|T", "2|T", "3|T"}));
        QCOMPARE(idsOf(AppleMusicService::_buildBestMatchItems(five, 10)).size(), 4);
        // Items without an id are one when type, title and subtitle agree.
        const QList<AppleMusicItem> idless{item(QString()), item(QStringLiteral(" ")), item(QString(), QStringLiteral("songs"), QStringLiteral("U")),
                                           item(QStringLiteral("9"))};
        // The blank ids "" and " " with title T share one identity and the first is kept, U
        // differs by its title, and "9" goes by its id.
        QCOMPARE(idsOf(AppleMusicService::_buildBestMatchItems(idless, 3)), (QStringList{"|T", "|U", "9|T"}));
        // Unlike the best-match list, this one drops items without an id altogether, so only "9"
        // is left.
        QCOMPARE(idsOf(AppleMusicService::_dedupeItemsById(idless)), QStringList{"9|T"});
        QCOMPARE(idsOf(AppleMusicService::_dedupeItemsById(five)), (QStringList{"1|T", "2|T", "3|T", "4|T"}));
        // Without an id the key is type, title and subtitle joined by underscores. The type is
        // used untrimmed, hence the leading space.
        QCOMPARE(AppleMusicService::_identityKey(item(QString(), QStringLiteral(" albums"), QStringLiteral("A"), QStringLiteral("B"))),
                 QStringLiteral(" albums_A_B"));
    }

    void pathSegments()
    {
        // Dots, hyphens and letters stay as they are, a space becomes %20, é becomes its two UTF-8
        // bytes, and a percent sign is itself escaped so it can't be read as the start of an
        // escape.
        QCOMPARE(AppleMusicService::_encodePath({QStringLiteral("v1"), QStringLiteral("catalog"), QStringLiteral("us"), QStringLiteral("pl.u-1 é%")}),
                 QStringLiteral("/v1/catalog/us/pl.u-1%20%C3%A9%25"));
        // Put into a path as they stand, these would change which route is asked for: dot segments
        // move within the path, an empty one doubles the slash, a slash adds a segment, and ? or #
        // ends the path early.
        for (const char *bad : {"..", ".", "", "a/b", "x?y", "x#y"}) {
            bool refused = false;
            try {
                AppleMusicService::_encodePath({QStringLiteral("v1"), QString::fromUtf8(bad)});
            } catch (const ServiceError &) {
                refused = true;
            }
            QVERIFY2(refused, bad);
        }
    }

    // The player's sign-in fills the tokens, a catalogue GET carries them, and a user GET adds its token.
    void tokensReachTheApi() { VH_RUN_CORO(tokensReachTheApiBody()); }
    QCoro::Task<> tokensReachTheApiBody()
    {
        VH_CO_VERIFY(co_await signIn());
        AppleMusicService service;
        m_api->answer(kSongPath, replies(200, R"({"data":[{"id":"1","type":"songs"}]})"));
        const json answer = co_await service._get(kSong, languageQuery());
        VH_CO_COMPARE(AppleMusicService::_extractData(answer).size(), std::size_t(1));
        // Copied, because later requests are appended to the same list and a reference into it
        // could go stale.
        const FakeAppleMusicApi::Request sent = m_api->requests.last();
        VH_CO_COMPARE(sent.header("Authorization"), "Bearer " + apple().developerToken.toUtf8());
        // A plain catalogue request must not carry the user's token, although the client holds one
        // after the sign-in.
        VH_CO_VERIFY(sent.header("Music-User-Token").isEmpty());
        VH_CO_VERIFY(sent.header("Cookie").isEmpty());
        VH_CO_COMPARE(sent.query.queryItemValue(QStringLiteral("l"), QUrl::FullyDecoded), QStringLiteral("en US&x=1"));
        // With both flags set the request also carries the user token.
        co_await service._get(kAppleMusicServiceLibrary, AppleMusicService::Query(), true, true);
        VH_CO_COMPARE(m_api->requests.last().header("Music-User-Token"), apple().userToken.toUtf8());
        VH_CO_COMPARE(m_api->requests.last().path, kLibraryPath);

        // The body of a POST is sent and its answer never read.
        m_api->answer(QStringLiteral("/v1/me/library"), replies(202, "not json"));
        co_await service._post(kLibraryRoot, libraryBody());
        VH_CO_COMPARE(m_api->requests.last().method, QByteArray("POST"));
        VH_CO_COMPARE(m_api->requests.last().body, QByteArray(R"({"ids":["1"]})"));
        VH_CO_COMPARE(m_api->requests.last().header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    }

    void oddBodies() { VH_RUN_CORO(oddBodiesBody()); }
    QCoro::Task<> oddBodiesBody()
    {
        VH_CO_VERIFY(co_await signIn());
        AppleMusicService service;
        // Served in this order to the three calls below: an empty body fails, a JSON list reads as
        // an empty object, and a JSON null fails as the empty body does.
        m_api->answer(kSongPath, bodies(QList<QByteArray>{"", "[1,2]", "null"}));
        std::optional<Failed> empty = co_await failureOf([&]() -> QCoro::Task<> { co_await service._get(kSong); });
        VH_CO_VERIFY(empty.has_value());
        VH_CO_COMPARE(QString::fromUtf8(empty->what()), QStringLiteral("HttpException: Apple Music 返回空数据"));
        VH_CO_COMPARE(co_await service._get(kSong), json::object());
        empty = co_await failureOf([&]() -> QCoro::Task<> { co_await service._get(kSong); });
        VH_CO_VERIFY(empty && empty->message() == QStringLiteral("Apple Music 返回空数据") && empty->failure.kind == ServiceFailureKind::format);
    }

    // A body nested 100,000 levels deep reads as text that is not JSON does: an empty object.
    void deepBody() { VH_RUN_CORO(deepBodyBody()); }
    QCoro::Task<> deepBodyBody()
    {
        VH_CO_VERIFY(co_await signIn());
        AppleMusicService service;
        m_api->answer(kSongPath, replies(200, deepSongs()));
        VH_CO_COMPARE(co_await service._get(kSong), json::object());
        // One request shows that an unreadable body is not asked for again.
        VH_CO_COMPARE(m_api->requestsTo(kSongPath).size(), qsizetype(1));
    }

    // Two GETs whose 401s meet one refresh share it: one device sign-in, two retries. A 401 after
    // it ended starts a new one; a 401 on the retry is the failure.
    void unauthorisedRefreshesOnce() { VH_RUN_CORO(unauthorisedRefreshesOnceBody()); }
    QCoro::Task<> unauthorisedRefreshesOnceBody()
    {
        VH_CO_VERIFY(co_await signIn());
        AppleMusicService service;
        // From here the fake accepts only the token of the player's next forced sign-in, while the
        // client still holds the first one, so the next GET meets a 401.
        m_api->developerToken = renewed(1);
        // Slows the next sign-in only (remaining is 1). The refresh has to be still running when
        // the second 401 arrives; with a quick answer it could be over by then, and the second GET
        // would start one of its own.
        m_sim->setFault(QStringLiteral("/apple/music/login"), [] {
            Fault slow = Fault::delayedHead(400);
            slow.remaining = 1;
            return slow;
        }());
        // A QCoro task starts running when it is called, so both requests are under way before the
        // first co_await. Awaiting them one after the other does not put them in sequence.
        QCoro::Task<json> first = service._get(kSong);
        QCoro::Task<json> second = service._get(kSong);
        co_await std::move(first);
        co_await std::move(second);
        // The false is the plain sign-in at the start and the single true is the shared refresh.
        VH_CO_COMPARE(apple().loginForced, (QList<bool>{false, true}));
        // Two requests that got a 401 and one retry for each.
        VH_CO_COMPARE(m_api->requestsTo(kSongPath).size(), 4);
        VH_CO_COMPARE(AppleMusicLocalConfig::developerToken(), renewed(1));
        VH_CO_COMPARE(AppleMusicLocalConfig::musicUserToken(), apple().userToken);

        // The earlier refresh has ended, so it can't be joined, and this 401 forces another
        // sign-in.
        m_api->developerToken = renewed(2);
        co_await service._get(kSong);
        VH_CO_COMPARE(apple().loginForced, (QList<bool>{false, true, true}));

        // No sign-in yields this token, so the retry meets a 401 as well. It must end there: one
        // more forced sign-in is recorded below, not a loop of them.
        m_api->developerToken = QStringLiteral("accepted-by-nobody");
        const std::optional<Failed> again = co_await failureOf([&]() -> QCoro::Task<> { co_await service._get(kSong); });
        VH_CO_VERIFY(again.has_value());
        VH_CO_COMPARE(again->statusCode(), std::optional<int>(401));
        VH_CO_VERIFY2(again->message().startsWith(QStringLiteral("Apple Music HTTP错误: 401 (") + kSongPath + QStringLiteral(") 响应={")),
                      again->what());
        VH_CO_COMPARE(apple().loginForced, (QList<bool>{false, true, true, true}));

        // A user request renews both tokens through a plain sign-in.
        m_api->developerToken = apple().developerToken;
        m_api->userToken = QStringLiteral("the player's next user token");
        // The player and the fake change together while the client keeps the old user token, so
        // the sign-in after the 401 brings one that the retry can use.
        apple().userToken = m_api->userToken;
        co_await service._get(kAppleMusicServiceLibrary, AppleMusicService::Query(), true, true);
        VH_CO_COMPARE(apple().loginForced.last(), false);
        VH_CO_COMPARE(m_api->requestsTo(kLibraryPath).size(), 2);
    }

    void failuresWithoutRefresh() { VH_RUN_CORO(failuresWithoutRefreshBody()); }
    QCoro::Task<> failuresWithoutRefreshBody()
    {
        AppleMusicService service;
        // The tokens are set by hand without a sign-in. The third argument is the user token, left
        // empty so that the user request below has none to send.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("d"), QString(), QString());
        m_api->developerToken = QStringLiteral("d");
        const std::optional<Failed> noUser =
            co_await failureOf([&]() -> QCoro::Task<> { co_await service._get(kAppleMusicServiceLibrary, AppleMusicService::Query(), true, true); });
        VH_CO_VERIFY(noUser && noUser->message() == QStringLiteral("缺少 Music-User-Token") && noUser->failure.kind == ServiceFailureKind::config);
        // The request was refused before anything was sent, so the fake saw nothing.
        VH_CO_VERIFY(m_api->requests.isEmpty());

        const QList<int> statuses{403, 404};
        for (const int status : statuses) {
            // Only a 401 leads to a refresh. After both statuses the fake has seen two requests,
            // one for each, and the player no sign-in.
            m_api->answer(kSongPath, replies(status, FakeAppleMusicApi::longErrorBody()));
            const std::optional<Failed> e = co_await failureOf([&]() -> QCoro::Task<> { co_await service._get(kSong); });
            VH_CO_VERIFY(e.has_value());
            VH_CO_COMPARE(e->statusCode(), std::optional<int>(status));
            VH_CO_VERIFY(e->failure.kind == ServiceFailureKind::http);
            // The body's preview is appended and not passed through arg(), so a percent sign in it
            // could not be taken for a placeholder.
            const QString expected = QStringLiteral("Apple Music HTTP错误: %1 (%2) 响应=").arg(status).arg(kSongPath)
                + AppleMusicService::_previewResponseData(FakeAppleMusicApi::longErrorBody());
            VH_CO_COMPARE(e->message(), expected);
        }
        VH_CO_COMPARE(m_api->requestsTo(kSongPath).size(), 2);
        VH_CO_VERIFY(apple().loginForced.isEmpty());

        const QStringList refusedSegments{QStringLiteral(".."), QStringLiteral("a/b")};
        for (const QString &bad : refusedSegments) {
            const std::optional<Failed> refused = co_await failureOf(
                [&]() -> QCoro::Task<> { co_await service._get(playlistTracks(bad)); });
            VH_CO_VERIFY(refused.has_value());
        }
        // Still the two requests from the status loop: a refused segment fails before a request is
        // made.
        VH_CO_COMPARE(m_api->requests.size(), 2);

        // A failed POST carries no status.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("d"), QString(), QStringLiteral("u"));
        m_api->userToken = QStringLiteral("u");
        // The body is short enough for the message to repeat it whole, without the closing dots.
        m_api->answer(QStringLiteral("/v1/me/library"), replies(500, "boom"));
        const std::optional<Failed> post = co_await failureOf(
            [&]() -> QCoro::Task<> { co_await service._post(kLibraryRoot, json::object()); });
        // A refused write is an HTTP failure with its status, as a refused read is.
        VH_CO_VERIFY(post && post->failure.kind == ServiceFailureKind::http && post->statusCode() == std::optional<int>(500)
                     && post->message() == QStringLiteral("Apple Music HTTP错误: 500 (/v1/me/library) 响应=boom"));
    }

    // An address that never answers ends at the client's limits; one that refuses is a connection error.
    void timeoutsAndConnectionErrors() { VH_RUN_CORO(timeoutsAndConnectionErrorsBody()); }
    QCoro::Task<> timeoutsAndConnectionErrorsBody()
    {
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("d"), QString(), QString());
        vhtest::SilentListener silent;
        VH_CO_VERIFY(silent.start(QHostAddress(kSilent)));
        pointApiAt(silent.baseUrl());
        AppleMusicService slow;
        // Short limits keep the test quick, since the listener sends no answer and the call ends
        // only when one of them runs out.
        slow.setTimeouts({300ms, 300ms, 300ms});
        const std::optional<Failed> timedOut = co_await failureOf([&]() -> QCoro::Task<> { co_await slow._get(kSong); });
        // No response arrived, so the failure has no HTTP status and its kind is network.
        VH_CO_VERIFY(timedOut && timedOut->message() == QStringLiteral("Apple Music 请求超时") && !timedOut->statusCode()
                     && timedOut->failure.kind == ServiceFailureKind::network);

        // The address is read while the listener is open. Once closed, the same address has nobody
        // listening on it and the connection is refused.
        const QString closed = silent.baseUrl();
        silent.close();
        pointApiAt(closed);
        AppleMusicService refused;
        const std::optional<Failed> error = co_await failureOf([&]() -> QCoro::Task<> { co_await refused._get(kSong); });
        VH_CO_VERIFY2(error && error->message().startsWith(QStringLiteral("Apple Music 连接错误: ")) && error->failure.kind == ServiceFailureKind::network,
                      error ? error->what() : "none");

        // Plain http only toward this machine.
        pointApiAt(QStringLiteral("http://api.music.invalid"));
        // The reserved .invalid domain does not resolve. The failure's kind is config and not
        // network, which shows that the address was turned down for its scheme and not for a
        // failed lookup.
        AppleMusicService plain;
        const std::optional<Failed> insecure = co_await failureOf([&]() -> QCoro::Task<> { co_await plain._get(kSong); });
        VH_CO_VERIFY(insecure && insecure->message().startsWith(QStringLiteral("Apple Music 请求失败: ")) && insecure->failure.kind == ServiceFailureKind::config);
        // init() does not restore the address, and the tests after this one need the fake again.
        pointApiAt(m_api->baseUrl());
    }

    // A whole sign-in and a 401 refresh leave no token in the diagnostic log.
    void noTokenReachesTheLog() { VH_RUN_CORO(noTokenReachesTheLogBody()); }
    QCoro::Task<> noTokenReachesTheLogBody()
    {
        DiagnosticLogService &log = DiagnosticLogService::instance();
        VH_CO_VERIFY(log.initialize());
        // Capture starts before the sign-in, so the lines that the sign-in writes are in the log
        // that is searched below.
        log.installDebugPrintCapture();
        // Saved now, because the refresh below replaces the player's token and the first one has
        // to be searched for too.
        const QString original = apple().developerToken;
        VH_CO_VERIFY(co_await signIn());
        // Makes the next GET meet a 401, so the log also covers a refresh.
        m_api->developerToken = renewed(1);
        AppleMusicService service;
        co_await service._get(kSong);
        co_await service._get(kAppleMusicServiceLibrary, AppleMusicService::Query(), true, true);
        QFile file(log.logPath(0));
        VH_CO_VERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // These two checks prove that the log did record the sign-in. Without them an empty log
        // would pass the search for tokens.
        VH_CO_VERIFY2(text.contains(QLatin1String("[ApiService] appleMusicLogin")), qPrintable(text.right(2000)));
        VH_CO_VERIFY(text.contains(QLatin1String("[AppleMusicDeviceControlService] login synced")));
        // The last entry is what follows the second dot of the first token ("c" in "a.b.c"), so a
        // line that printed only the token's end would be caught as well.
        const QStringList tokens{original, renewed(1), apple().userToken, original.section(u'.', 2)};
        for (const QString &token : tokens)
            VH_CO_VERIFY2(!text.contains(token), qPrintable(token));
    }
};
VH_TEST_CLASS(AppleMusicServiceTest)

#include "apple_music_service_test.moc"
