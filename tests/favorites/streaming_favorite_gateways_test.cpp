/*
 * Tests how the NetEase, Apple Music and Kugou gateways turn service answers into availability,
 * pages and failures, using in-memory service fakes behind the real availability check. A
 * simulated player lists the three apps as installed, so availability results depend on the login
 * state that the fakes give. The usual path is connect(), then a gateway that takes ownership of a
 * fake, then a load whose arguments and results are compared; a raw pointer kept from before the
 * handover lets the test change and inspect the fake. A table test at the end covers the NetEase
 * login rule on its own.
 */
#include "core/utils/preferences_utils.h"
#include "data/services/websocket_service.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "features/unified_favorites/data/apple_favorite_source_gateway.h"
#include "features/unified_favorites/data/kugou_favorite_source_gateway.h"
#include "features/unified_favorites/data/netease_favorite_source_gateway.h"
#include "features/unified_favorites/device_favorite_availability_service.h"
#include "providers/mdns_device_provider.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "device_simulator.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

const QString kStreamingFavoriteGatewaysHost = QStringLiteral("127.0.171.5");
const QString kStreamingFavoriteGatewaysSn = QStringLiteral("FAV-SIM-2");

// An id missing from the catalogue still gives a usable definition that carries the id, with
// NetEase song values for the rest, so a gateway can be asked about a section it does not know.
FavoriteSectionDefinition section(const QString &id)
{
    for (const FavoriteSectionDefinition &d : FavoriteSections::all())
        if (d.id == id)
            return d;
    return {id, QString(), FavoriteSource::netease, FavoriteResourceType::song, FavoriteMembershipRole::saved};
}

// Makes n cards with ids from 0. Just the first has an artist, so one page shows both the artist
// and the fallback to the subtitle.
QList<NetEaseCard> cards(int n)
{
    QList<NetEaseCard> out;
    for (int i = 0; i < n; ++i) {
        NetEaseCard card;
        card.id = QString::number(i);
        card.title = QStringLiteral("card %1").arg(i);
        card.subtitle = QStringLiteral("sub");
        if (i == 0)
            card.artist = QStringLiteral("Ann");
        out.append(card);
    }
    return out;
}

// Starts as a configured, signed-in service; tests change single fields to get the other states.
// List calls are noted in asked and answered with cardsGiven cards, whatever limit was requested,
// so a test decides whether a page looks full or short.
struct NetEaseFake final : NetEaseFavoriteService {
    bool usable = true;
    std::optional<Json> answer = Json{{"code", 200}};
    bool token = true;
    std::chrono::milliseconds delay{0};
    int cardsGiven = 0;
    QStringList asked;
    bool canUseOpenApi() const override { return usable; }
    QCoro::Task<std::optional<Json>> deviceLogin() override
    {
        // Only locals after the wait: a slow answer outlives the gateway that asked for it.
        const std::optional<Json> given = answer;
        const std::chrono::milliseconds wait = delay;
        // Without a delay the coroutine does not suspend here, so the fast cases answer without
        // going through a timer.
        if (wait.count() > 0)
            co_await QCoro::sleepFor(wait);
        co_return given;
    }
    bool takeDeviceLoginToken(const std::optional<Json> &) override { return token; }
    // Shared by the five list calls. It notes the call as text, such as "liked 3 6" for limit 3
    // and offset 6, so a test can compare the name and both numbers at once.
    QCoro::Task<ServiceResult<QList<NetEaseCard>>> give(QString what, int limit, int offset)
    {
        asked.append(QStringLiteral("%1 %2 %3").arg(what).arg(limit).arg(offset));
        co_return cards(cardsGiven);
    }
    using Cards = ServiceResult<QList<NetEaseCard>>;
    QCoro::Task<Cards> createdPlaylists(int l, int o) override { return give(QStringLiteral("created"), l, o); }
    QCoro::Task<Cards> likedSongs(int l, int o) override { return give(QStringLiteral("liked"), l, o); }
    QCoro::Task<Cards> collectedPlaylists(int l, int o) override { return give(QStringLiteral("playlists"), l, o); }
    QCoro::Task<Cards> collectedAlbums(int l, int o) override { return give(QStringLiteral("albums"), l, o); }
    QCoro::Task<Cards> collectedArtists(int l, int o) override { return give(QStringLiteral("artists"), l, o); }
};

// Returns the login status it is given and notes the timeout passed to it. The playlist, recently
// added and album lists share one set of items, so differences between those sections come from
// the gateway.
struct AppleFake final : AppleFavoriteService {
    AppleMusicDeviceLoginStatus status = AppleMusicDeviceLoginStatus::loggedIn;
    std::chrono::milliseconds askedTimeout{0};
    QList<AppleMusicItem> items;
    QList<AppleMusicTrack> tracks;
    QCoro::Task<AppleMusicDeviceLoginStatus> deviceLoginStatus(std::chrono::milliseconds timeout) override
    {
        askedTimeout = timeout;
        co_return status;
    }
    // A copy is returned, so the tracks set by the test stay in place for later loads.
    QCoro::Task<QList<AppleMusicTrack>> librarySongs(int, int) override { co_return QList<AppleMusicTrack>(tracks); }
    QCoro::Task<QList<AppleMusicItem>> libraryPlaylists(int, int) override { co_return QList<AppleMusicItem>(items); }
    QCoro::Task<QList<AppleMusicItem>> recentlyAdded(int, int) override { co_return QList<AppleMusicItem>(items); }
    QCoro::Task<QList<AppleMusicItem>> libraryAlbums(int, int) override { co_return QList<AppleMusicItem>(items); }
    QCoro::Task<QList<AppleMusicItem>> libraryArtists(int, int) override
    {
        // The co_return after the throw is never reached, but it makes this function a coroutine.
        // The exception is therefore kept in the task and raised when the gateway awaits it, as a
        // failing request would do, rather than at the call.
        throw std::runtime_error("Exception: token expired");
        co_return QList<AppleMusicItem>(items);
    }
};

// Serves songs and playlists from fields the test fills. Albums and singers come back empty, and
// both playlist calls return the same payload, so what tells own from collected playlists must
// come from the section.
struct KugouFake final : KugouFavoriteService {
    bool signedIn = true;
    KugouMineFavoriteSongsPayload songs;
    KugouMinePlaylistPayload playlists;
    QStringList asked;
    QCoro::Task<bool> isLoggedIn() override { co_return signedIn; }
    QCoro::Task<ServiceResult<KugouMineFavoriteSongsPayload>> favoriteSongs(int page, int size) override
    {
        // Notes the page number and size, not an offset: "songs 1 10" is the first page of ten.
        asked.append(QStringLiteral("songs %1 %2").arg(page).arg(size));
        co_return KugouMineFavoriteSongsPayload(songs);
    }
    QCoro::Task<ServiceResult<KugouMineFavoriteAlbumPayload>> favoriteAlbums(int, int) override { co_return KugouMineFavoriteAlbumPayload(); }
    QCoro::Task<ServiceResult<KugouMineFavoriteSingerPayload>> favoriteSingers(int, int) override
    {
        co_return KugouMineFavoriteSingerPayload();
    }
    QCoro::Task<ServiceResult<KugouMinePlaylistPayload>> selfPlaylists(int page, int size) override
    {
        asked.append(QStringLiteral("self %1 %2").arg(page).arg(size));
        co_return KugouMinePlaylistPayload(playlists);
    }
    QCoro::Task<ServiceResult<KugouMinePlaylistPayload>> favoritePlaylists(int, int) override
    {
        co_return KugouMinePlaylistPayload(playlists);
    }
};

AppleMusicItem appleItem(const QString &id, const QString &type)
{
    AppleMusicItem item;
    item.id = id;
    item.type = type;
    item.title = id;
    return item;
}

} // namespace

// The three streaming gateways over fakes of their services, behind the real availability check
// against the simulator (the player lists the three apps as installed).
class StreamingFavoriteGatewaysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    WebSocketService m_ws;
    std::unique_ptr<MdnsDeviceProvider> m_mdns;
    // Points to the provider declared above it, and the gateways in turn take it by reference, so
    // it has to outlive each gateway made in the tests.
    std::unique_ptr<DeviceFavoriteAvailabilityService> m_availability;

    // Connects on first use and returns early later on. Each test body calls it first, because the
    // availability check needs a reachable player.
    QCoro::Task<bool> connect()
    {
        if (m_mdns->isHttpMainPathUsable())
            co_return true;
        ServiceInfo d{.name = QStringLiteral("Favourites Sim"), .hostName = kStreamingFavoriteGatewaysHost, .address = kStreamingFavoriteGatewaysHost, .port = 5000};
        d.sn = kStreamingFavoriteGatewaysSn;
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().saveLastConnectedDevice(d.name, kStreamingFavoriteGatewaysHost, 5000, QString(), kStreamingFavoriteGatewaysSn);
        co_return co_await m_mdns->connectToDevice(d);
    }

    // Gives the failure itself so that kind and message can be checked apart, or null when the
    // load succeeds. Exceptions that the gateway did not turn into its own failure type are not
    // caught.
    static QCoro::Task<std::optional<FavoriteGatewayFailure>> failureOf(QCoro::Task<FavoritePage> task)
    {
        try {
            co_await std::move(task);
        } catch (const FavoriteGatewayFailure &failure) {
            co_return failure;
        }
        co_return std::nullopt;
    }

    QCoro::Task<> neteaseAvailabilityBody()
    {
        VH_CO_VERIFY(co_await connect());
        // One row: the state of the fake, then the status and message expected from
        // checkAvailability.
        struct Case {
            const char *name;
            bool usable;
            std::optional<Json> answer;
            bool token;
            int delayMs;
            FavoriteAvailabilityStatus status;
            QString message;
        };
        // A failed login check and a missing login are kept apart: a missing token or code 0 asks
        // the user to sign in on the device, while no answer or a late one is an error. The slow
        // row expects "0s" because its timeout of 200 ms is less than one whole second.
        const QList<Case> cases{
            {"signed in", true, Json{{"code", 200}}, true, 0, FavoriteAvailabilityStatus::available, QString()},
            {"no token", true, Json{{"code", 200}}, false, 0, FavoriteAvailabilityStatus::unauthenticated,
             QStringLiteral("请先在设备端登录网易云音乐")},
            {"signed out", true, Json{{"code", "0"}}, true, 0, FavoriteAvailabilityStatus::unauthenticated,
             QStringLiteral("请先在设备端登录网易云音乐")},
            {"no answer", true, std::nullopt, true, 0, FavoriteAvailabilityStatus::error, QStringLiteral("暂时无法确认网易云音乐登录状态")},
            {"not configured", false, Json{{"code", 200}}, true, 0, FavoriteAvailabilityStatus::unsupported,
             QStringLiteral("当前版本暂不支持网易云音乐")},
            {"slow", true, Json{{"code", 200}}, true, 600, FavoriteAvailabilityStatus::error,
             QStringLiteral("TimeoutException: 网易云音乐登录检查超时 (timeout: 0s)")},
        };
        for (const Case &c : cases) {
            // A new fake and gateway for each row, so no login result is carried over. Both are
            // destroyed at the end of the pass, even if the fake's answer is still on its way.
            auto fake = std::make_unique<NetEaseFake>();
            fake->usable = c.usable;
            fake->answer = c.answer;
            fake->token = c.token;
            fake->delay = std::chrono::milliseconds(c.delayMs);
            NetEaseFavoriteSourceGateway gateway(*m_availability, std::move(fake));
            // Set between the two delays used in the table: an answer without delay arrives in
            // time, and one after 600 ms is too late.
            gateway.setLoginTimeout(200ms);
            const FavoriteAvailability answer = co_await gateway.checkAvailability();
            // The row name is given as the failure text, since the line number is the same for all
            // rows.
            VH_CO_VERIFY2(answer.status == c.status, c.name);
            VH_CO_VERIFY2(answer.message == c.message, qPrintable(QString::fromLatin1(c.name) + u' ' + answer.message));
        }
        // The slow answer still comes; it is let finish before the test ends.
        co_await QCoro::sleepFor(600ms);
    }

    QCoro::Task<> neteaseSectionsBody()
    {
        VH_CO_VERIFY(co_await connect());
        auto owned = std::make_unique<NetEaseFake>();
        // Taken before ownership moves to the gateway; it stays valid as long as the gateway
        // lives.
        NetEaseFake *fake = owned.get();
        NetEaseFavoriteSourceGateway gateway(*m_availability, std::move(owned));
        fake->cardsGiven = 3;
        FavoritePage full = co_await gateway.loadSection(section(QStringLiteral("netease_liked_songs")), 3, FavoriteOffsetCursor{6});
        VH_CO_COMPARE(fake->asked.last(), QStringLiteral("liked 3 6"));
        // Three cards for a limit of 3 make a full page, so the next offset is 6 + 3 = 9. With no
        // total from the service, a full page is the sign that more may follow.
        VH_CO_VERIFY(full.nextCursor == FavoritePageCursor(FavoriteOffsetCursor{9}));
        VH_CO_VERIFY(!full.total);
        VH_CO_VERIFY(full.items.at(0).isPlayable);
        // The artist first, else the subtitle.
        VH_CO_COMPARE(full.items.at(0).subtitle, QStringLiteral("Ann"));
        VH_CO_COMPARE(full.items.at(1).subtitle, QStringLiteral("sub"));
        // A cursor of another kind counts as none.
        const FavoritePage albums =
            co_await gateway.loadSection(section(QStringLiteral("netease_albums")), 5, FavoriteNumberedPageCursor{3});
        // The page number 3 is ignored and the read starts at offset 0. Three cards for a limit of
        // 5 is then a short page, so no cursor follows.
        VH_CO_COMPARE(fake->asked.last(), QStringLiteral("albums 5 0"));
        VH_CO_VERIFY(!albums.nextCursor);
        // An album is opened, not played, so its item is not playable, unlike the songs above.
        VH_CO_VERIFY(!albums.items.at(0).isPlayable);
        VH_CO_COMPARE(albums.items.at(0).resourceType, FavoriteResourceType::album);
        // The section exists but belongs to another service; the gateway refuses it with a failure
        // instead of returning an empty page.
        const auto unknown = co_await failureOf(gateway.loadSection(section(QStringLiteral("kugou_songs")), 5));
        VH_CO_VERIFY(unknown && unknown->message() == QStringLiteral("暂不支持此网易云音乐分类"));
    }

    QCoro::Task<> appleBody()
    {
        VH_CO_VERIFY(co_await connect());
        // Each device login status beside the availability it should become. Logged out is the one
        // that asks for a login; a timeout and an unknown status are both errors but with
        // different words.
        const QList<std::tuple<AppleMusicDeviceLoginStatus, FavoriteAvailabilityStatus, QString>> statuses{
            {AppleMusicDeviceLoginStatus::loggedIn, FavoriteAvailabilityStatus::available, QString()},
            {AppleMusicDeviceLoginStatus::loggedOut, FavoriteAvailabilityStatus::unauthenticated, QStringLiteral("请先在设备端登录Apple Music")},
            {AppleMusicDeviceLoginStatus::timeout, FavoriteAvailabilityStatus::error, QStringLiteral("Apple Music登录检查超时")},
            {AppleMusicDeviceLoginStatus::unknown, FavoriteAvailabilityStatus::error, QStringLiteral("暂时无法确认Apple Music登录状态")}};
        for (const auto &[device, status, message] : statuses) {
            auto owned = std::make_unique<AppleFake>();
            AppleFake *fake = owned.get();
            fake->status = device;
            AppleFavoriteSourceGateway gateway(*m_availability, std::move(owned));
            const FavoriteAvailability answer = co_await gateway.checkAvailability();
            VH_CO_COMPARE(answer.status, status);
            VH_CO_COMPARE(answer.message, message);
            // Shows that the gateway hands its own limit of ten seconds to the service.
            VH_CO_COMPARE(fake->askedTimeout, std::chrono::milliseconds(10000));
        }

        auto owned = std::make_unique<AppleFake>();
        AppleFake *fake = owned.get();
        AppleFavoriteSourceGateway gateway(*m_availability, std::move(owned));
        // Two items for the albums section. The first has a known type and becomes a playlist in
        // spite of the section; the second has a type that is not mapped and takes the section's
        // type, album.
        fake->items = {appleItem(QStringLiteral("p.1"), QStringLiteral("library-playlists")), appleItem(QStringLiteral("x"), QStringLiteral("stations"))};
        const FavoritePage albums = co_await gateway.loadSection(section(QStringLiteral("apple_albums")), 10);
        VH_CO_COMPARE(albums.items.at(0).resourceType, FavoriteResourceType::playlist);
        VH_CO_COMPARE(albums.items.at(1).resourceType, FavoriteResourceType::album);
        VH_CO_VERIFY(!albums.items.at(0).isPlayable);

        // Recently added: at most 25 a request, so 25 of 100 asked is a full page.
        for (const int given : {25, 24}) {
            fake->items.clear();
            for (int i = 0; i < given; ++i)
                fake->items.append(appleItem(QString::number(i), QStringLiteral("library-albums")));
            const FavoritePage recent =
                co_await gateway.loadSection(section(QStringLiteral("apple_recently_added")), 100, FavoriteOffsetCursor{50});
            if (given == 25)
                VH_CO_VERIFY(recent.nextCursor == FavoritePageCursor(FavoriteOffsetCursor{75}));
            else
                VH_CO_VERIFY(!recent.nextCursor);
        }

        // Three states of playability: known and playable, known and blocked, and not known. An
        // unknown state counts as playable, so a song is marked unplayable just when the service
        // said so.
        AppleMusicTrack playable, blocked, unknownTrack;
        playable.id = QStringLiteral("i.1");
        playable.playabilityKnown = true;
        playable.hasPlayParameters = true;
        // Blank but not empty: the gateway has to see past the spaces and use the subtitle,
        // "Album".
        playable.artistName = QStringLiteral("  ");
        playable.subtitle = QStringLiteral("Album");
        // Copied after the common fields are set, so the two differ in id and play parameters
        // alone.
        blocked = playable;
        blocked.id = QStringLiteral("i.2");
        blocked.hasPlayParameters = false;
        unknownTrack.id = QStringLiteral("i.3");
        unknownTrack.artistName = QStringLiteral("Bo");
        fake->tracks = {playable, blocked, unknownTrack};
        const FavoritePage songs = co_await gateway.loadSection(section(QStringLiteral("apple_songs")), 10);
        VH_CO_VERIFY(songs.items.at(0).isPlayable);
        VH_CO_VERIFY(!songs.items.at(1).isPlayable);
        VH_CO_VERIFY(songs.items.at(2).isPlayable);
        VH_CO_COMPARE(songs.items.at(0).subtitle, QStringLiteral("Album"));
        VH_CO_COMPARE(songs.items.at(2).subtitle, QStringLiteral("Bo"));
        VH_CO_COMPARE(songs.items.at(0).stableKey(), QStringLiteral("appleMusic:song:i.1"));

        // The artists call of the fake throws a plain runtime error. The gateway turns it into its
        // own failure, reads the kind from the words and leaves out the leading "Exception: ".
        const auto failure = co_await failureOf(gateway.loadSection(section(QStringLiteral("apple_artists")), 10));
        VH_CO_VERIFY(failure.has_value());
        VH_CO_COMPARE(failure->kind(), FavoriteFailureKind::unauthenticated);
        VH_CO_COMPARE(failure->message(), QStringLiteral("token expired"));
    }

    QCoro::Task<> kugouBody()
    {
        VH_CO_VERIFY(co_await connect());
        {
            // Lives in its own block with its own gateway, so the signed-out result cannot affect
            // the signed-in checks that follow.
            auto owned = std::make_unique<KugouFake>();
            owned->signedIn = false;
            KugouFavoriteSourceGateway gateway(*m_availability, std::move(owned));
            const FavoriteAvailability answer = co_await gateway.checkAvailability();
            VH_CO_COMPARE(answer.status, FavoriteAvailabilityStatus::unauthenticated);
            VH_CO_COMPARE(answer.message, QStringLiteral("请先登录KUGOU HiFi"));
        }
        auto owned = std::make_unique<KugouFake>();
        KugouFake *fake = owned.get();
        KugouFavoriteSourceGateway gateway(*m_availability, std::move(owned));
        VH_CO_COMPARE((co_await gateway.checkAvailability()).status, FavoriteAvailabilityStatus::available);
        // Ten songs fill a page of ten. Number 3 has an id of spaces: it stays in the list but
        // cannot be played, so positions and counts are unchanged.
        for (int i = 0; i < 10; ++i)
            fake->songs.songs.append(KugouPlaylistSong{.songId = i == 3 ? QStringLiteral("   ") : QString::number(i),
                                                          .songName = QStringLiteral("s")});
        fake->songs.total = 10;
        const FavoritePage last = co_await gateway.loadSection(section(QStringLiteral("kugou_songs")), 10);
        VH_CO_COMPARE(fake->asked.last(), QStringLiteral("songs 1 10"));
        // The page is full, but page 1 of size 10 already covers the total of 10, so the total
        // ends the paging.
        VH_CO_VERIFY(!last.nextCursor);
        VH_CO_COMPARE(last.total, std::optional<qint64>(10));
        VH_CO_VERIFY(!last.items.at(3).isPlayable);
        VH_CO_VERIFY(last.items.at(2).isPlayable);
        // A total of 0 beside ten songs is taken as not known: the result carries no total, and
        // the full page alone leads on to page 2.
        fake->songs.total = 0;
        const FavoritePage open = co_await gateway.loadSection(section(QStringLiteral("kugou_songs")), 10);
        VH_CO_VERIFY2(open.nextCursor == FavoritePageCursor(FavoriteNumberedPageCursor{2}),
                      qPrintable(QStringLiteral("%1 %2 %3").arg(open.items.size()).arg(open.nextCursor.has_value()).arg(open.total.value_or(-1))));
        VH_CO_VERIFY(!open.total);

        // Eight playlists shown of a raw page of ten: the paging goes on.
        for (int i = 0; i < 8; ++i)
            fake->playlists.playlists.append(KugouMinePlaylist{.playlistId = QString::number(i), .playlistName = QStringLiteral("p"),
                                                                  .songCount = 4});
        // The raw count is what the service sent before some entries were dropped. Judged by the
        // eight that are left, page 2 would look short and the paging would stop; ten raw entries
        // and a total of 30 lead on to page 3.
        fake->playlists.rawCount = 10;
        fake->playlists.total = 30;
        const FavoritePage own =
            co_await gateway.loadSection(section(QStringLiteral("kugou_self_playlists")), 10, FavoriteNumberedPageCursor{2});
        VH_CO_COMPARE(fake->asked.last(), QStringLiteral("self 2 10"));
        VH_CO_VERIFY(own.nextCursor == FavoritePageCursor(FavoriteNumberedPageCursor{3}));
        VH_CO_COMPARE(own.items.size(), 8);
        // The fake returns the same playlists for both sections, so this flag follows from the
        // section asked for: set for own playlists, clear for collected ones below.
        VH_CO_VERIFY(std::get<KugouCollectionFavoriteRef>(own.items.at(0).ref).isSelfBuilt);
        VH_CO_COMPARE(own.items.at(0).subtitle, QStringLiteral("4首歌曲"));
        const FavoritePage collected = co_await gateway.loadSection(section(QStringLiteral("kugou_playlists")), 10);
        VH_CO_VERIFY(!std::get<KugouCollectionFavoriteRef>(collected.items.at(0).ref).isSelfBuilt);
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kStreamingFavoriteGatewaysHost);
        config.sn = kStreamingFavoriteGatewaysSn;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // Set before start, and needed for the availability check: the app names and the text
        // "true" are what mark the three services as installed.
        m_sim->route("GET", QStringLiteral("/apps/search"), [](const devicesim::RecordedRequest &) {
            // The JSON library reads a braced list as an object when each element is a pair
            // beginning with a string, otherwise as an array. The nesting here gives an array of
            // app objects, so taking out a pair of braces would change the shape.
            const Json apps{{"code", 200}, {"message", "success"},
                            {"data",
                             {{"vlm_music_app",
                               {{{"app_name", "Apple Music"}, {"install", "true"}},
                                {{"app_name", "网易云音乐"}, {"install", "true"}},
                                {{"app_name", "KUGOU HiFi"}, {"install", "true"}}}}}}};
            return devicesim::HttpAnswer::json(QByteArray::fromStdString(apps.dump()));
        });
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        m_ws.setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services services;
        services.webSocket = &m_ws;
        // A fixed local address keeps the connection independent of the machine's network
        // interfaces.
        services.localAddressFor = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.1"); };
        m_mdns = std::make_unique<MdnsDeviceProvider>(services);
        m_availability = std::make_unique<DeviceFavoriteAvailabilityService>(m_mdns.get());
    }
    void cleanupTestCase()
    {
        // A check that answers from the held app list refreshes it silently: let those end.
        QTest::qWait(500);
        // Taken down in reverse order of dependence: the availability service points to the
        // provider, and the provider is connected to the simulator.
        m_availability.reset();
        m_mdns.reset();
        m_sim.reset();
    }

    // The rows set out which field decides. A code of 200 or 0 comes first, as number or text;
    // then data, as a boolean or through its login field; then the login field at the top. Texts
    // are compared without regard to case or surrounding spaces.
    void neteaseLoginRule_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("code 200") << QByteArray(R"({"code":200})") << true;
        QTest::newRow("code text 200") << QByteArray(R"({"code":" 200 "})") << true;
        QTest::newRow("code 0 beats data") << QByteArray(R"({"code":"0","data":{"is_login":true}})") << false;
        QTest::newRow("data true") << QByteArray(R"({"data":true})") << true;
        QTest::newRow("data isLogin 1") << QByteArray(R"({"data":{"isLogin":"1"}})") << true;
        // A login field inside data settles the matter even when it is false, so the true at the
        // top is not used. In the next row data is empty, and the top field does decide.
        QTest::newRow("data is_login false") << QByteArray(R"({"data":{"is_login":false},"is_login":true})") << false;
        QTest::newRow("top TRUE blank") << QByteArray(R"({"data":{},"is_login":"TRUE "})") << true;
        QTest::newRow("top 1 number") << QByteArray(R"({"isLogin":1})") << true;
        // A code other than 200 with no login field anywhere counts as not signed in.
        QTest::newRow("nothing") << QByteArray(R"({"code":500})") << false;
    }
    void neteaseLoginRule()
    {
        // The names fetched here must match the columns added in neteaseLoginRule_data, which
        // QtTest pairs with this slot by its name.
        QFETCH(QByteArray, answer);
        QFETCH(bool, signedIn);
        QCOMPARE(isNetEaseLoginSuccess(Json::parse(answer.toStdString())), signedIn);
    }
    void neteaseAvailability() { VH_RUN_CORO(neteaseAvailabilityBody()); }
    void neteaseSections() { VH_RUN_CORO(neteaseSectionsBody()); }
    void appleGateway() { VH_RUN_CORO(appleBody()); }
    void kugouGateway() { VH_RUN_CORO(kugouBody()); }
};

VH_TEST_CLASS(StreamingFavoriteGatewaysTest)
#include "streaming_favorite_gateways_test.moc"
