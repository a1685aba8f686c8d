/*
 * Checks that favourites loaded through the real NetEase, Kugou and Apple Music clients come out
 * with the right keys, titles, totals and cursors, and that failed reads come out as gateway
 * failures. Each body points its client at a loopback fake, sets a signed-in user, scripts the
 * answers and then calls loadSection. Endpoints and tokens are process-wide settings rather than
 * members, so a body sets the state it needs before loading, and what a test redirects is put back
 * afterwards. The device provider exists to build the availability service; no body connects to a
 * player.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/support/apple_catalog_fixtures.h"
#include "applemusic/support/fake_apple_music_api.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "features/unified_favorites/data/apple_favorite_source_gateway.h"
#include "features/unified_favorites/data/kugou_favorite_source_gateway.h"
#include "features/unified_favorites/data/netease_favorite_source_gateway.h"
#include "features/unified_favorites/device_favorite_availability_service.h"
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "netease_support.h"
#include "providers/mdns_device_provider.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using kugoufake::KugouOpenApiFake;
using vhtest::FakeAppleMusicApi;
namespace applefix = vhtest::applefix;

namespace {

// One loopback address per server, so the fakes can run side by side without sharing an address.
const QString kPlayer = QStringLiteral("127.0.171.20");
const QString kNetEaseApi = QStringLiteral("127.0.171.21");
const QString kKugouApi = QStringLiteral("127.0.171.22");
const QString kAppleApi = QStringLiteral("127.0.171.23");

// Finds a section by id in the real catalogue. An id that is not there gives a default definition
// instead of an error, so a misspelt id shows up later as a failed load or comparison.
FavoriteSectionDefinition section(const QString &id)
{
    for (const FavoriteSectionDefinition &d : FavoriteSections::all())
        if (d.id == id)
            return d;
    return {};
}

// Keeps the page order, so comparing the list checks both which items came back and their
// sequence.
QStringList keysOf(const FavoritePage &page)
{
    QStringList keys;
    for (const FavoriteItem &item : page.items)
        keys << item.stableKey();
    return keys;
}

} // namespace

// Each streaming gateway over its real service client, against the loopback fake of that
// service's web API: what the user's library reads become as favourites, and a refusal as the
// gateway's failure.
class StreamingFavoriteClientsTest : public QObject {
    Q_OBJECT
    vhtest::NetEaseRig m_netease;
    KugouOpenApiFake m_kugou;
    FakeAppleMusicApi m_apple;
    WebSocketService m_ws;
    // Declared before the availability service, which points to it; members are destroyed in
    // reverse order, so the provider would outlive its user even without the explicit resets in
    // cleanupTestCase.
    std::unique_ptr<MdnsDeviceProvider> m_mdns;
    std::unique_ptr<DeviceFavoriteAvailabilityService> m_availability;

    // Turns the outcome into text that is easy to compare: the kind, a space, then the message, as
    // in "server service unavailable". An empty result means that the load succeeded, and other
    // exception types are not caught.
    static QCoro::Task<QString> failureOf(QCoro::Task<FavoritePage> task)
    {
        try {
            co_await std::move(task);
        } catch (const FavoriteGatewayFailure &failure) {
            co_return favoriteValueName(failure.kind()) + u' ' + failure.message();
        }
        co_return QString();
    }

    QCoro::Task<> neteaseBody()
    {
        m_netease.reset();
        // The login is set after the rig's reset and before the gateway reads anything.
        vhtest::signInAs(QStringLiteral("user-tok-fav"));
        m_netease.fake->setCatalogueFixtures();
        NetEaseFavoriteSourceGateway gateway(*m_availability);
        const FavoritePage created = co_await gateway.loadSection(section(QStringLiteral("netease_created_playlists")), 20);
        VH_CO_COMPARE(keysOf(created), (QStringList{"netease:playlist:pl_star_3001", "netease:playlist:pl_3002"}));
        VH_CO_COMPARE(created.items.at(1).title, QStringLiteral("Kitchen Radio"));
        // Two playlists for a limit of 20 is a short page, so there is nothing further to ask for.
        VH_CO_VERIFY(!created.nextCursor);
        const QList<vhtest::NetEaseOpenApiFake::Call> sent =
            m_netease.fake->calls(QStringLiteral("/openapi/music/basic/playlist/created/get/v2"));
        VH_CO_COMPARE(sent.size(), 1);
        // The page size reaches the service inside the request's business parameters, unchanged.
        VH_CO_COMPARE(sent.first().biz().at("limit").get<int>(), 20);

        // Replaces the answer for the albums path alone. The test asks just that some failure
        // arises; its kind and wording are pinned down in failureKindsBody.
        m_netease.fake->setFailure(QStringLiteral("/openapi/music/basic/album/subed/get/v2"), 500, QStringLiteral("service unavailable"));
        const QString failure = co_await failureOf(gateway.loadSection(section(QStringLiteral("netease_albums")), 20));
        VH_CO_VERIFY2(!failure.isEmpty(), "a refused read is a failure");
    }

    QCoro::Task<> kugouBody()
    {
        // Clears what an earlier test left in the Kugou runtime, then sets the user and the
        // endpoint. The order matters, as a later reset could undo both.
        kugoutest::resetRuntime();
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.9f8e7d6c"));
        kugoutest::setConfig(ConfigKeys::kugouOpenApiEndpoint, m_kugou.baseUrl());
        m_kugou.clearAnswers();
        m_kugou.clearRecords();
        const QString path = QString::fromLatin1(KugouOpenApiPaths::favoriteAlbumList);
        // Two albums of a stated 25, the second without singers: enough to check the subtitle
        // taken from a singer, the total, and that a missing singer list does not break the page.
        m_kugou.answer(path, KugouOpenApiFake::success(Json::parse(R"({"total": 25, "list": [
            {"album_id": "a1", "album_name": "Dawn", "singers": [{"singer_id": "s1", "singer_name": "Lin"}]},
            {"album_id": "a2", "album_name": "Dusk"}]})")));
        KugouFavoriteSourceGateway gateway(*m_availability);
        const FavoritePage albums = co_await gateway.loadSection(section(QStringLiteral("kugou_albums")), 2);
        VH_CO_COMPARE(keysOf(albums), (QStringList{"kugou:album:a1", "kugou:album:a2"}));
        VH_CO_COMPARE(albums.items.at(0).subtitle, QStringLiteral("Lin"));
        VH_CO_COMPARE(albums.total, std::optional<qint64>(25));
        VH_CO_VERIFY(albums.nextCursor.has_value());
        // Kugou pages by number. The first load was page 1 with a size of 2, and 2 of 25 albums
        // are read, so the next cursor is page 2.
        VH_CO_COMPARE(favoriteCursorAs<FavoriteNumberedPageCursor>(albums.nextCursor)->page, 2);
        // A single request was sent: the gateway does not read ahead when more albums remain.
        VH_CO_COMPARE(m_kugou.payloadsFor(path).size(), qsizetype(1));

        // Overrides the earlier success on the same path with a gateway error that has an empty
        // body, so the client gets no text to report.
        m_kugou.answer(path, KugouOpenApiFake::raw(502, QByteArray()));
        const QString failure = co_await failureOf(gateway.loadSection(section(QStringLiteral("kugou_albums")), 2));
        VH_CO_VERIFY2(!failure.isEmpty(), "a refused read is a failure");
    }

    // How a failed library read reaches the favourites through the real NetEase and Kugou
    // clients: a read that got no usable answer is a network failure; a refusal reads by its
    // words, an expired login as unauthenticated, anything else as the service's failure.
    QCoro::Task<> failureKindsBody()
    {
        const QString neteaseAlbums = QStringLiteral("/openapi/music/basic/album/subed/get/v2");
        const QString kugouAlbums = QString::fromLatin1(KugouOpenApiPaths::favoriteAlbumList);
        // Same host as the fake but another port, so the connection itself fails instead of
        // meeting a scripted refusal.
        const QString closedNetEase = QStringLiteral("http://") + kNetEaseApi + QStringLiteral(":9");
        const QString closedKugou = QStringLiteral("http://") + kKugouApi + QStringLiteral(":9");
        // One row of the table. The flag picks the client, and just the answer belonging to that
        // client is looked at; a row with neither answer is the unreachable case.
        struct Case {
            const char *name;
            bool kugou;
            // The service's answer, or none for an address nothing listens on.
            std::optional<Json> neteaseAnswer;
            std::optional<KugouOpenApiFake::Answer> kugouAnswer;
            FavoriteFailureKind kind;
            // Null where the client's own wording of the failure is not the point.
            QString message;
        };
        // The two clients differ when nothing listens: NetEase gives a network failure, while
        // Kugou gives a server failure with the section's own fallback words, the same as for an
        // empty 502. Words can also outweigh the status, as in the Kugou 500 whose text speaks of
        // a connection timeout and is classed as network.
        const QList<Case> cases{
            {"netease refusal", false, Json{{"code", 500}, {"message", "service unavailable"}}, std::nullopt, FavoriteFailureKind::server,
             QStringLiteral("service unavailable")},
            {"netease refusal without text", false, Json{{"code", 500}}, std::nullopt, FavoriteFailureKind::server,
             QStringLiteral("NetEase API failed: ") + neteaseAlbums + QStringLiteral(" (code=500)")},
            {"netease unreachable", false, std::nullopt, std::nullopt, FavoriteFailureKind::network, QString()},
            {"netease login words", false, Json{{"code", 301}, {"message", "请重新登录"}}, std::nullopt, FavoriteFailureKind::unauthenticated,
             QStringLiteral("请重新登录")},
            {"kugou empty failure", true, std::nullopt, KugouOpenApiFake::raw(502, QByteArray()), FavoriteFailureKind::server,
             QStringLiteral("收藏专辑加载失败")},
            {"kugou refusal", true, std::nullopt, KugouOpenApiFake::failure(20010, QStringLiteral("会员服务维护中")),
             FavoriteFailureKind::server, QStringLiteral("会员服务维护中")},
            {"kugou network words", true, std::nullopt, KugouOpenApiFake::raw(500, R"({"error_msg": "网络连接超时"})"),
             FavoriteFailureKind::network, QStringLiteral("网络连接超时")},
            {"kugou expired login", true, std::nullopt, KugouOpenApiFake::failure(20018, QStringLiteral("token expired")),
             FavoriteFailureKind::unauthenticated, QStringLiteral("KugouAuthExpiredException: token expired")},
            {"kugou unreachable", true, std::nullopt, std::nullopt, FavoriteFailureKind::server, QStringLiteral("收藏专辑加载失败")},
        };
        // Once is enough for NetEase: each row with an answer overwrites the one before on the
        // same path, and the unreachable row uses another address, so it cannot meet a leftover
        // answer.
        m_netease.reset();
        for (const Case &c : cases) {
            QString failure;
            if (c.kugou) {
                // Done for each Kugou row, because a row with an expired login could otherwise
                // affect the rows after it.
                kugoutest::resetRuntime();
                KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.9f8e7d6c"));
                kugoutest::setConfig(ConfigKeys::kugouOpenApiEndpoint, c.kugouAnswer ? m_kugou.baseUrl() : closedKugou);
                // Drops the previous row's answer, so a row cannot pass on what an earlier one
                // scripted.
                m_kugou.clearAnswers();
                if (c.kugouAnswer)
                    m_kugou.answer(kugouAlbums, *c.kugouAnswer);
                KugouFavoriteSourceGateway gateway(*m_availability);
                failure = co_await failureOf(gateway.loadSection(section(QStringLiteral("kugou_albums")), 20));
            } else {
                vhtest::signInAs(QStringLiteral("user-tok-fav"));
                // The base address is chosen per row too, which brings the client back to the fake
                // after the unreachable row.
                vhtest::NetEaseRig::setConfig(ConfigKeys::neteaseOpenApiBaseUrl, c.neteaseAnswer ? m_netease.fake->baseUrl() : closedNetEase);
                if (c.neteaseAnswer)
                    m_netease.fake->setAnswer(neteaseAlbums, *c.neteaseAnswer);
                NetEaseFavoriteSourceGateway gateway(*m_availability);
                failure = co_await failureOf(gateway.loadSection(section(QStringLiteral("netease_albums")), 20));
            }
            // Has the same form as failureOf, kind then space, so the prefix check cannot match a
            // longer kind name that merely begins alike. A success gives an empty string and fails
            // the check.
            const QString kind = favoriteValueName(c.kind) + u' ';
            VH_CO_VERIFY2(failure.startsWith(kind), qPrintable(QString::fromLatin1(c.name) + QStringLiteral(": ") + failure));
            // The test is for null, not for empty: a row with an empty but non-null message would
            // demand that the failure have no text.
            if (!c.message.isNull())
                VH_CO_VERIFY2(failure == kind + c.message, qPrintable(QString::fromLatin1(c.name) + QStringLiteral(": ") + failure));
        }
        // The last Kugou row leaves its endpoint on the closed address, so both endpoints are put
        // back for whatever runs next.
        vhtest::NetEaseRig::setConfig(ConfigKeys::neteaseOpenApiBaseUrl, m_netease.fake->baseUrl());
        kugoutest::setConfig(ConfigKeys::kugouOpenApiEndpoint, m_kugou.baseUrl());
    }

    QCoro::Task<> appleBody()
    {
        // The fake is shared by the whole class; clearing its record makes the request count below
        // belong to this test.
        m_apple.requests.clear();
        m_apple.clearRoutes();
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QStringLiteral("user-token"));
        const QString songs = QStringLiteral("/v1/me/library/songs");
        // Answers any request to the songs path with one library song, whatever limit or offset
        // was asked for.
        m_apple.route(songs, [](const FakeAppleMusicApi::Request &) {
            return FakeAppleMusicApi::Reply{200, applefix::dataList({applefix::resource(QStringLiteral("i.1"), QStringLiteral("library-songs"),
                                                                                         QStringLiteral("Blue"), QStringLiteral("Ann"))})};
        });
        AppleFavoriteSourceGateway gateway(*m_availability);
        const FavoritePage page = co_await gateway.loadSection(section(QStringLiteral("apple_songs")), 25);
        // The key keeps the library id i.1 as it came, behind the service and resource type.
        VH_CO_COMPARE(keysOf(page), QStringList{QStringLiteral("appleMusic:song:i.1")});
        VH_CO_COMPARE(page.items.at(0).title, QStringLiteral("Blue"));
        // One song for a limit of 25 is a short page, so paging ends here.
        VH_CO_VERIFY(!page.nextCursor);
        VH_CO_COMPARE(m_apple.requestsTo(songs).size(), 1);

        // A user token the web API no longer takes.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QStringLiteral("stale"));
        const QString failure = co_await failureOf(gateway.loadSection(section(QStringLiteral("apple_songs")), 25));
        VH_CO_VERIFY2(!failure.isEmpty(), "a refused read is a failure");

        // A failing status is weighed by its words, as Apple Music's failures always were: a
        // refusal by the service, not a lost connection.
        AppleMusicLocalConfig::setRuntimeTokens(QStringLiteral("dev-token"), QStringLiteral("1.0.4"), QStringLiteral("user-token"));
        m_apple.route(songs, [](const FakeAppleMusicApi::Request &) { return FakeAppleMusicApi::Reply{500, QByteArray("boom")}; });
        // The leading word is the failure kind added by failureOf. The rest is the client's
        // message, with the status, the path and the response body kept for diagnosis.
        VH_CO_COMPARE(co_await failureOf(gateway.loadSection(section(QStringLiteral("apple_songs")), 25)),
                      QStringLiteral("server Apple Music HTTP错误: 500 (/v1/me/library/songs) 响应=boom"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_netease.start(kPlayer, kNetEaseApi, &error), qPrintable(error));
        QVERIFY(m_kugou.start(QHostAddress(kKugouApi)));
        m_kugou.setPkey(QStringLiteral("kgpk_test_5e1f"));
        QVERIFY(m_apple.start(QHostAddress(kAppleApi)));
        // These two must equal the tokens that appleBody sets at run time, or its first load would
        // be refused.
        m_apple.developerToken = QStringLiteral("dev-token");
        m_apple.userToken = QStringLiteral("user-token");
        // Sends the real Apple Music client to the fake. The setting is made through the shared
        // stores, so it would last beyond this class if cleanupTestCase did not overwrite it.
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_apple.baseUrl(), PreferencesUtils::instance(),
                                       SecretStore::instance()));
        m_ws.setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services services;
        services.webSocket = &m_ws;
        m_mdns = std::make_unique<MdnsDeviceProvider>(services);
        m_availability = std::make_unique<DeviceFavoriteAvailabilityService>(m_mdns.get());
    }
    void cleanupTestCase()
    {
        // The override and the tokens are global, so destroying this object would not clear them.
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        // The availability service goes before the provider it points to.
        m_availability.reset();
        m_mdns.reset();
        m_netease.stop();
    }

    void netease() { VH_RUN_CORO(neteaseBody()); }
    void kugou() { VH_RUN_CORO(kugouBody()); }
    void failureKinds() { VH_RUN_CORO(failureKindsBody()); }
    void apple() { VH_RUN_CORO(appleBody()); }
};

VH_TEST_CLASS(StreamingFavoriteClientsTest)
#include "streaming_favorite_clients_test.moc"
