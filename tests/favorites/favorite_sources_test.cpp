/*
 * Checks the data side of the favourites: keys, state copies, the section table, the sorting of
 * errors into failure kinds, the installed-app rules and the pages read from the player's library.
 * Value tests are plain slots, while device tests are coroutine bodies that share one simulator
 * and one provider. Such a body connects if needed, puts a fixed JSON reply on a simulator route,
 * loads a section through the gateway and compares the page or the failure. Routes stay installed
 * on the shared simulator, so a body sets its own reply before it loads a section that needs one.
 */
#include "core/utils/preferences_utils.h"
#include "core/utils/timeout_exception.h"
#include "data/models/streaming_apps_response.h"
#include "data/services/api_errors.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "features/unified_favorites/data/local_favorite_source_gateway.h"
#include "features/unified_favorites/device_favorite_availability_service.h"
#include "features/unified_favorites/domain/favorite_gateway_failure.h"
#include "features/unified_favorites/domain/favorite_page.h"
#include "features/unified_favorites/domain/favorite_section_definition.h"
#include "features/unified_favorites/domain/favorite_source_state.h"
#include "providers/mdns_device_provider.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_music_routes.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Used for the simulator's bind address and for the device record in connect(), which have to
// agree.
const QString kHost = QStringLiteral("127.0.171.4");
const QString kSn = QStringLiteral("FAV-SIM-1");

// ordered_json keeps keys in the order they are written, so the reply body reads like the literal
// in the test.
QByteArray dump(const Json &j)
{
    return QByteArray::fromStdString(j.dump());
}

// Finds a definition by id in the full table. An unknown id gives a local song definition carrying
// that id instead of a failed check, so a misspelt id shows up only in what the gateway answers.
FavoriteSectionDefinition section(const QString &id)
{
    for (const FavoriteSectionDefinition &d : FavoriteSections::all())
        if (d.id == id)
            return d;
    return {id, QString(), FavoriteSource::local, FavoriteResourceType::song, FavoriteMembershipRole::saved};
}

// Sets just the source, the type and the ref, which is enough for a key of the form
// source:type:id.
FavoriteItem songItem(FavoriteSource source, FavoriteResourceRef ref)
{
    return FavoriteItem{.source = source, .resourceType = FavoriteResourceType::song, .ref = std::move(ref)};
}

// Builds a reply with two app groups. The first is the one that counts for availability; the
// second is there to show that an app listed in it does not.
StreamingAppsResponse apps(const Json &firstGroup, const Json &laterGroup = Json::array())
{
    return StreamingAppsResponse::fromJson(Json{{"vlm_music_app", firstGroup}, {"stream_app", laterGroup}});
}

} // namespace

// The favourites' values, the section table, failure normalisation, the availability rules and
// the player's library gateway against the simulator.
class FavoriteSourcesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Outlives m_mdns, which keeps a pointer to it, because members are destroyed in reverse order
    // of declaration.
    WebSocketService m_ws;
    std::unique_ptr<MdnsDeviceProvider> m_mdns;

    QCoro::Task<bool> connect()
    {
        // The device tests share one connection, so any of them can run alone or after another.
        if (m_mdns->isHttpMainPathUsable())
            co_return true;
        ServiceInfo d{.name = QStringLiteral("Favourites Sim"), .hostName = kHost, .address = kHost, .port = 5000};
        d.sn = kSn;
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().saveLastConnectedDevice(d.name, kHost, 5000, QString(), kSn);
        co_return co_await m_mdns->connectToDevice(d);
    }

    // Turns an expected failure into a value the test can inspect. An empty result means the page
    // loaded; an exception of another type is not caught here and ends the test body.
    static QCoro::Task<std::optional<FavoriteGatewayFailure>> failureOf(QCoro::Task<FavoritePage> task)
    {
        try {
            // The exception stored in the task is rethrown at this await, so the await has to
            // stand inside the try block.
            co_await std::move(task);
        } catch (const FavoriteGatewayFailure &failure) {
            co_return failure;
        }
        co_return std::nullopt;
    }

    QCoro::Task<> disconnectedEverywhereBody()
    {
        // A separate provider that is never connected, so the result does not depend on whether an
        // earlier test has already connected m_mdns.
        WebSocketService ws;
        ws.setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services services;
        services.webSocket = &ws;
        MdnsDeviceProvider idle(services);
        DeviceFavoriteAvailabilityService availability(&idle);
        // The player's own sources are in the list as well: local and recent entries also need a
        // connected device.
        for (FavoriteSource source : {FavoriteSource::local, FavoriteSource::recent, FavoriteSource::netease,
                                      FavoriteSource::appleMusic, FavoriteSource::kugou}) {
            const FavoriteAvailability answer = co_await availability.check(source);
            VH_CO_COMPARE(answer.status, FavoriteAvailabilityStatus::disconnected);
            VH_CO_COMPARE(answer.message, QStringLiteral("请先连接设备"));
        }
    }

    QCoro::Task<> localPlaylistsBody()
    {
        VH_CO_VERIFY(co_await connect());
        DeviceFavoriteAvailabilityService availability(m_mdns.get());
        LocalFavoriteSourceGateway gateway(DeviceClients::instance().library(), availability);
        VH_CO_COMPARE((co_await gateway.checkAvailability()).status, FavoriteAvailabilityStatus::available);

        // Without a code the reply counts as a success; covers are optional.
        m_sim->route("GET", QStringLiteral("/music/all/playlists"), [](const auto &) {
            // The first playlist has two covers and the second has none, which covers both artwork
            // cases in one reply.
            return devicesim::HttpAnswer::json(dump({{"playlists",
                                                      {{{"playListId", 7}, {"playListName", "Road"}, {"songCount", 3},
                                                        {"coverUrls", {"http://127.0.171.4/c1.jpg", "http://127.0.171.4/c2.jpg"}}},
                                                       {{"playListId", 8}, {"playListName", "Quiet"}, {"songCount", 0}}}}}));
        });
        const FavoritePage page = co_await gateway.loadSection(section(QStringLiteral("local_playlists")), 100);
        VH_CO_COMPARE(page.items.size(), 2);
        // The reply states no total, so the number of rows stands in for it, and without a cursor
        // the list is complete in one page.
        VH_CO_COMPARE(page.total, std::optional<qint64>(2));
        VH_CO_VERIFY(!page.nextCursor);
        // A reference into page, valid only as long as page itself is.
        const FavoriteItem &road = page.items.at(0);
        VH_CO_COMPARE(road.title, QStringLiteral("Road"));
        VH_CO_COMPARE(road.subtitle, QStringLiteral("3首歌曲"));
        // The first cover becomes the artwork, while the ref keeps both addresses.
        VH_CO_COMPARE(road.artworkUrl, QStringLiteral("http://127.0.171.4/c1.jpg"));
        VH_CO_COMPARE(road.count, std::optional<qint64>(3));
        // A playlist entry is not playable itself, unlike the song entries checked in
        // localSongPagesBody.
        VH_CO_VERIFY(!road.isPlayable);
        VH_CO_COMPARE(road.stableKey(), QStringLiteral("local:playlist:7"));
        VH_CO_COMPARE(std::get<LocalCollectionFavoriteRef>(road.ref).coverUrls.size(), 2);
        // Missing covers leave the artwork empty and do not fail the page.
        VH_CO_VERIFY(page.items.at(1).artworkUrl.isEmpty());

        // Code 0 without a message.
        m_sim->route("GET", QStringLiteral("/music/all/playlists"), [](const auto &) {
            // Replaces the route set above. The playlists array is present and well formed, so the
            // failure can come only from the code.
            return devicesim::HttpAnswer::json(dump({{"code", 0}, {"playlists", Json::array()}}));
        });
        const auto failure = co_await failureOf(gateway.loadSection(section(QStringLiteral("local_playlists")), 100));
        VH_CO_VERIFY(failure.has_value());
        VH_CO_COMPARE(failure->kind(), FavoriteFailureKind::server);
        // The reply has no message, so the gateway supplies its own text for this section.
        VH_CO_COMPARE(failure->message(), QStringLiteral("歌单加载失败"));

        // A section the gateway does not serve.
        const auto unknown = co_await failureOf(gateway.loadSection(section(QStringLiteral("kugou_songs")), 10));
        VH_CO_VERIFY(unknown.has_value());
        // Refused by kind as well as by text, so a caller can tell this from a server failure
        // without reading the message.
        VH_CO_COMPARE(unknown->kind(), FavoriteFailureKind::unsupported);
        VH_CO_COMPARE(unknown->message(), QStringLiteral("暂不支持此收藏分类"));
    }

    // One data row of localSongPages: the reply holds the given rows and total, and nextPage is
    // the page the cursor should point to, with -1 for no cursor. At least three rows are needed,
    // because items 0 to 2 are read at the end.
    QCoro::Task<> localSongPagesBody(int rows, int total, int page, int nextPage)
    {
        VH_CO_VERIFY(co_await connect());
        DeviceFavoriteAvailabilityService availability(m_mdns.get());
        LocalFavoriteSourceGateway gateway(DeviceClients::instance().library(), availability);
        // The route outlives this row: what it saw is kept beside it.
        auto asked = std::make_shared<QStringList>();
        // The counts are captured by value because the handler stays on the simulator after this
        // coroutine has ended.
        m_sim->route("GET", QStringLiteral("/music/collect_list"), [asked, rows, total](const devicesim::RecordedRequest &r) {
            *asked = {r.queryValue(QStringLiteral("page")), r.queryValue(QStringLiteral("pageSize")),
                      r.queryValue(QStringLiteral("detailInfo"))};
            Json data = Json::array();
            // Row 0 has an empty title and row 1 an empty artist; row 2 has both and serves as the
            // normal case.
            for (int i = 0; i < rows; ++i)
                data.push_back({{"id", 100 + i}, {"name", "song " + std::to_string(i)}, {"path", "/music/s" + std::to_string(i) + ".flac"},
                                {"title", i == 0 ? Json("") : Json("Song " + std::to_string(i))}, {"artist", i == 1 ? "" : "Ann"}});
            return devicesim::HttpAnswer::json(dump({{"code", 1}, {"message", "success"}, {"data", data}, {"total", total}}));
        });
        const FavoritePage result = co_await gateway.loadSection(section(QStringLiteral("local_songs")), 5,
                                                                 FavoriteNumberedPageCursor{page});
        // The cursor's page number goes out unchanged, and the limit of 5 becomes the page size.
        VH_CO_COMPARE(*asked, (QStringList{QString::number(page), QStringLiteral("5"), QStringLiteral("singleSong")}));
        VH_CO_COMPARE(result.items.size(), rows);
        // A total of 0 counts as unknown, even though rows came with it, and not as an empty list.
        VH_CO_COMPARE(result.total, total >= 1 ? std::optional<qint64>(total) : std::nullopt);
        if (nextPage < 0)
            VH_CO_VERIFY(!result.nextCursor);
        else
            VH_CO_VERIFY(result.nextCursor == FavoritePageCursor(FavoriteNumberedPageCursor{nextPage}));
        // An empty title does not make a song unplayable.
        VH_CO_VERIFY(result.items.at(0).isPlayable);
        // An empty artist is shown as a placeholder, while row 2 keeps its real name.
        VH_CO_COMPARE(result.items.at(1).subtitle, QStringLiteral("未知艺术家"));
        VH_CO_COMPARE(result.items.at(2).subtitle, QStringLiteral("Ann"));
        // Only the prefix is fixed here; what follows is the song's playback identity, checked in
        // stableKeys.
        VH_CO_VERIFY(result.items.at(2).stableKey().startsWith(QStringLiteral("local:song:")));
    }

    QCoro::Task<> localAlbumsAndArtistsBody()
    {
        VH_CO_VERIFY(co_await connect());
        DeviceFavoriteAvailabilityService availability(m_mdns.get());
        LocalFavoriteSourceGateway gateway(DeviceClients::instance().library(), availability);
        m_sim->route("GET", QStringLiteral("/music/collect_lbums"), [](const devicesim::RecordedRequest &r) {
            // Albums and artists come from the same path, and the type in the query tells them
            // apart. Type 1 gets the albums here and any other value gets the artists.
            if (r.queryValue(QStringLiteral("type")) == QLatin1String("1"))
                return devicesim::HttpAnswer::json(dump(
                    {{"code", 1},
                     {"data",
                      {{{"albumName", ""}, {"singerName", "Ann"}, {"songNum", 4}},
                       {{"albumName", "Blue"}, {"singerPhoto", " http://127.0.171.4/ann.jpg "}, {"coverArt", "  "}}}}}));
            // nlohmann reads a brace list as an object when all its elements are pairs that begin
            // with a string, and as an array otherwise. So the last entry is an artist with a song
            // count and no name.
            return devicesim::HttpAnswer::json(dump({{"code", 1}, {"data", {{{"singerName", "Bo"}, {"songNum", 2}}, {{"songNum", 1}}}}}));
        });
        const FavoritePage albums = co_await gateway.loadSection(section(QStringLiteral("local_albums")), 100);
        VH_CO_COMPARE(albums.items.size(), 2);
        // As with playlists, the total is the number of rows because the reply gives none.
        VH_CO_COMPARE(albums.total, std::optional<qint64>(2));
        // The empty albumName is replaced by a placeholder, and the row is kept.
        VH_CO_COMPARE(albums.items.at(0).title, QStringLiteral("未知专辑"));
        VH_CO_COMPARE(albums.items.at(0).count, std::optional<qint64>(4));
        // This row has no singerName at all, which also leads to a placeholder.
        VH_CO_COMPARE(albums.items.at(1).subtitle, QStringLiteral("未知歌手"));
        // Only the singer photo: it is the cover.
        VH_CO_COMPARE(albums.items.at(1).artworkUrl, QStringLiteral("http://127.0.171.4/ann.jpg"));
        VH_CO_COMPARE(std::get<LocalCollectionFavoriteRef>(albums.items.at(1).ref).lookupName, QStringLiteral("Blue"));
        // The lookup name follows the shown title, so for an unnamed album it is the placeholder
        // and not an empty string.
        VH_CO_COMPARE(std::get<LocalCollectionFavoriteRef>(albums.items.at(0).ref).lookupName, QStringLiteral("未知专辑"));

        const FavoritePage artists = co_await gateway.loadSection(section(QStringLiteral("local_artists")), 100);
        VH_CO_COMPARE(artists.items.size(), 2);
        VH_CO_COMPARE(artists.items.at(0).title, QStringLiteral("Bo"));
        // The song count of 2 is not turned into a subtitle here, whereas a playlist shows its
        // count there.
        VH_CO_VERIFY(artists.items.at(0).subtitle.isEmpty());
        // An artist without a name is kept under a placeholder, like an album without one.
        VH_CO_COMPARE(artists.items.at(1).title, QStringLiteral("未知歌手"));
        VH_CO_VERIFY(artists.items.at(1).artworkUrl.isEmpty());

        // Takes over the shared path, so a load of either section would now get code 0.
        m_sim->route("GET", QStringLiteral("/music/collect_lbums"), [](const devicesim::RecordedRequest &) {
            return devicesim::HttpAnswer::json(dump({{"code", 0}, {"data", Json::array()}}));
        });
        const auto failure = co_await failureOf(gateway.loadSection(section(QStringLiteral("local_artists")), 100));
        VH_CO_VERIFY(failure.has_value());
        // The text belongs to the section that was asked for: artists here, playlists in the test
        // above.
        VH_CO_COMPARE(failure->message(), QStringLiteral("艺人加载失败"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.sn = kSn;
        config.songs = 30;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // Installed before the start; the bodies later override single paths with their own
        // replies.
        devicesim::installMusicRoutes(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // Keeps the socket from trying again by itself once the simulator is gone.
        m_ws.setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services services;
        services.webSocket = &m_ws;
        services.localAddressFor = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.1"); };
        m_mdns = std::make_unique<MdnsDeviceProvider>(services);
    }
    void cleanupTestCase()
    {
        // The provider goes first, while the simulator it is connected to still exists.
        m_mdns.reset();
        m_sim.reset();
    }

    void stableKeys()
    {
        // An extSongId of blanks counts as missing, so the card's id is used, and that id keeps
        // its own blanks: " card-9 " comes back unchanged.
        NetEaseCard blank;
        blank.id = QStringLiteral(" card-9 ");
        blank.extSongId = QStringLiteral("   ");
        // Both ids are set: extSongId wins and is trimmed, so " 77 " gives 77.
        NetEaseCard padded;
        padded.id = QStringLiteral("card-1");
        padded.extSongId = QStringLiteral(" 77 ");
        NetEaseCard numbered;
        numbered.extSongId = QStringLiteral("123");
        // Both services use the id 123, and the source at the front of the key keeps the two
        // entries apart.
        const FavoriteItem netease = songItem(FavoriteSource::netease, NetEaseCardFavoriteRef{numbered});
        const FavoriteItem kugou = songItem(FavoriteSource::kugou, KugouSongFavoriteRef{.songId = QStringLiteral("123")});
        QCOMPARE(netease.stableKey(), QStringLiteral("netease:song:123"));
        QCOMPARE(kugou.stableKey(), QStringLiteral("kugou:song:123"));
        QCOMPARE(songItem(FavoriteSource::netease, NetEaseCardFavoriteRef{blank}).sourceId(), QStringLiteral(" card-9 "));
        QCOMPARE(songItem(FavoriteSource::netease, NetEaseCardFavoriteRef{padded}).sourceId(), QStringLiteral("77"));

        // One song played twice is two records and two entries.
        const MusicModel song(QStringLiteral("a"), QStringLiteral("/music/a.flac"));
        const FavoriteItem first = songItem(FavoriteSource::recent, RecentSongFavoriteRef{song, 1});
        const FavoriteItem second = songItem(FavoriteSource::recent, RecentSongFavoriteRef{song, 2});
        QVERIFY(first.stableKey() != second.stableKey());
        // The record id stands before the playback identity, which makes the two plays of one song
        // differ: 1 and 2 in front of the same identity.
        QCOMPARE(first.sourceId(), QStringLiteral("1:") + song.playbackIdentity());
        // A saved local song has no record id, so its key rests on the playback identity alone.
        QCOMPARE(songItem(FavoriteSource::local, LocalSongFavoriteRef{song}).stableKey(),
                 QStringLiteral("local:song:") + song.playbackIdentity());
        FavoriteItem album{.source = FavoriteSource::appleMusic, .resourceType = FavoriteResourceType::album};
        AppleMusicItem item;
        item.id = QStringLiteral("l.abc");
        album.ref = AppleItemFavoriteRef{item};
        // The middle part follows the resource type, album here where the other keys say song.
        QCOMPARE(album.stableKey(), QStringLiteral("appleMusic:album:l.abc"));
    }

    void sectionStateCopies()
    {
        FavoriteSectionState state;
        // Fills the fields first, so that the copies below have something to keep or to drop.
        state = state.copyWith({.status = FavoriteSectionStatus::data, .nextCursor = FavoriteOffsetCursor{10}, .total = 42,
                                .isLoadingMore = true, .loadMoreErrorMessage = QStringLiteral("x")});
        QCOMPARE(state.total, std::optional<qint64>(42));
        QVERIFY(state.isLoadingMore);
        // No total given keeps the known one; every copy states the load-more pair.
        FavoriteSectionState kept = state.copyWith({.nextCursor = FavoriteOffsetCursor{20}});
        QCOMPARE(kept.total, std::optional<qint64>(42));
        QVERIFY(kept.nextCursor == FavoritePageCursor(FavoriteOffsetCursor{20}));
        // The load-more flag and its error fall back to their defaults unless a copy names them.
        // Code that wants to keep them has to pass them each time.
        QVERIFY(!kept.isLoadingMore);
        QVERIFY(kept.loadMoreErrorMessage.isEmpty());
        // No cursor given keeps the cursor; clearCursor wins over a given one.
        QVERIFY(kept.copyWith({}).nextCursor == FavoritePageCursor(FavoriteOffsetCursor{20}));
        // A plain empty cursor means keep, so removing a cursor needs a flag of its own.
        QVERIFY(!kept.copyWith({.nextCursor = FavoriteTokenCursor{QStringLiteral("t")}, .clearCursor = true}).nextCursor);

        FavoriteSourceState source;
        // A new source starts as checking, not as available or disconnected.
        QCOMPARE(source.availability.status, FavoriteAvailabilityStatus::checking);
        source = source.copyWith({.isLoading = true});
        source = source.copyWith({.availability = FavoriteAvailability{FavoriteAvailabilityStatus::available, QString()}});
        // Unlike the load-more flag of a section, isLoading survives a copy that does not mention
        // it.
        QVERIFY(source.isLoading);
        QCOMPARE(source.availability.status, FavoriteAvailabilityStatus::available);
    }

    void sectionTable()
    {
        const QList<FavoriteSectionDefinition> all = FavoriteSections::all();
        QCOMPARE(all.size(), 20);
        QSet<QString> ids;
        for (const FavoriteSectionDefinition &d : all)
            ids.insert(d.id);
        // Lookups by id, as in section() above, take the first match, so a repeated id would hide
        // the later definition.
        QCOMPARE(ids.size(), 20);
        // The counts add up to 4 + 1 + 5 + 5 + 5 = 20, the size of the table, so no section lies
        // outside these five sources.
        const QList<std::pair<FavoriteSource, int>> counts{{FavoriteSource::local, 4}, {FavoriteSource::recent, 1},
                                                           {FavoriteSource::netease, 5}, {FavoriteSource::appleMusic, 5},
                                                           {FavoriteSource::kugou, 5}};
        for (const auto &[source, count] : counts)
            QCOMPARE(FavoriteSections::of(source).size(), count);
        // Positions are part of the check: moving sections within a source would break callers
        // that take them by index.
        QCOMPARE(FavoriteSections::of(FavoriteSource::appleMusic).at(2).id, QStringLiteral("apple_recently_added"));
        QCOMPARE(FavoriteSections::of(FavoriteSource::appleMusic).at(2).role, FavoriteMembershipRole::recentlyAdded);
    }

    void failureNormalisation_data()
    {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // The kinds travel through the data table as ints and are compared as ints.
        const int network = int(FavoriteFailureKind::network), server = int(FavoriteFailureKind::server);
        const int unauthenticated = int(FavoriteFailureKind::unauthenticated), unsupported = int(FavoriteFailureKind::unsupported);
        // thrown: 0 runtime_error, 1 HttpException, 2 TimeoutException, 3 client error, 4 gateway failure
        QTest::newRow("token expired") << 0 << QStringLiteral("Exception: token expired") << unauthenticated << QStringLiteral("token expired");
        // An empty text gives no hint of the kind, so it ends as a server failure with the
        // caller's fallback text.
        QTest::newRow("empty") << 0 << QString() << server << QStringLiteral("fallback");
        // The type name in front of the text is removed from the message.
        QTest::newRow("http prefix") << 1 << QStringLiteral("HttpException: 连接失败") << network << QStringLiteral("连接失败");
        // The word slow says nothing about the network, so the kind comes from the exception type.
        // The prefix stays in this message, unlike the one of HttpException.
        QTest::newRow("time-out by type") << 2 << QStringLiteral("slow") << network << QStringLiteral("TimeoutException: slow (timeout: 8s)");
        // The type alone decides the kind here too, while the empty text still gives way to the
        // fallback.
        QTest::newRow("client error") << 3 << QString() << network << QStringLiteral("fallback");
        QTest::newRow("login words") << 0 << QStringLiteral("请重新登录") << unauthenticated << QStringLiteral("请重新登录");
        QTest::newRow("unsupported") << 0 << QStringLiteral("Unsupported here") << unsupported << QStringLiteral("Unsupported here");
        QTest::newRow("network word") << 0 << QStringLiteral("Network down") << network << QStringLiteral("Network down");
        // No known word in the text: the kind is server, and the blanks around it are trimmed.
        QTest::newRow("plain") << 0 << QStringLiteral("  busy  ") << server << QStringLiteral("busy");
        // Passes through with its own kind, although its text shares a word with the first row,
        // which ends as unauthenticated.
        QTest::newRow("gateway failure kept") << 4 << QStringLiteral("token") << unsupported << QStringLiteral("token");
    }
    void failureNormalisation()
    {
        QFETCH(int, thrown);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The function under test takes an exception_ptr, so the error is really thrown and caught
        // to keep its dynamic type.
        std::exception_ptr error;
        try {
            switch (thrown) {
            case 0: throw std::runtime_error(text.toStdString());
            case 1: throw HttpException(text);
            case 2: throw TimeoutException(text, 8s);
            case 3: throw ApiClientError(ApiClientError::Kind::connectionError, text);
            default: throw FavoriteGatewayFailure(FavoriteFailureKind::unsupported, text);
            }
        } catch (...) {
            // The pointer keeps the exception alive after the handler has ended.
            error = std::current_exception();
        }
        const FavoriteGatewayFailure failure = normalizeFavoriteFailure(error, QStringLiteral("fallback"));
        QCOMPARE(int(failure.kind()), kind);
        QCOMPARE(failure.message(), message);
    }

    void availabilityFromApps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("install");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("available");
        const int apple = int(FavoriteSource::appleMusic), kugou = int(FavoriteSource::kugou), netease = int(FavoriteSource::netease);
        // The blank at the end of the name must not prevent the match.
        QTest::newRow("trailing blank") << QStringLiteral("Apple Music ") << QStringLiteral("true") << apple << true;
        // A different app whose name begins with the same words, so a plain prefix test would
        // wrongly accept it.
        QTest::newRow("classical") << QStringLiteral("Apple Music Classical") << QStringLiteral("true") << apple << false;
        // Written without the blank, the name matches even with another word after it.
        QTest::newRow("joined name") << QStringLiteral("AppleMusic TV") << QStringLiteral("true") << apple << true;
        QTest::newRow("kugou by han") << QStringLiteral("酷狗音乐") << QStringLiteral("true") << kugou << true;
        // Being listed is not enough: the install field, sent as text, has to say true.
        QTest::newRow("kugou not installed") << QStringLiteral("酷狗音乐") << QStringLiteral("false") << kugou << false;
        QTest::newRow("netease") << QStringLiteral("NetEase Cloud") << QStringLiteral("true") << netease << true;
    }
    void availabilityFromApps()
    {
        QFETCH(QString, name);
        QFETCH(QString, install);
        QFETCH(int, source);
        QFETCH(bool, available);
        // The group holds a single app, written with Json::array so that it is a list and not an
        // object.
        const FavoriteAvailability answer = DeviceFavoriteAvailabilityService::fromApps(
            FavoriteSource(source), apps(Json::array({{{"app_name", name.toStdString()}, {"install", install.toStdString()}}})));
        QCOMPARE(answer.status, available ? FavoriteAvailabilityStatus::available : FavoriteAvailabilityStatus::uninstalled);
        // Only this source's message is compared; for the others the status is enough.
        if (!available && FavoriteSource(source) == FavoriteSource::kugou)
            QCOMPARE(answer.message, QStringLiteral("KUGOU HiFi尚未安装"));
        // A later group never counts.
        const FavoriteAvailability later = DeviceFavoriteAvailabilityService::fromApps(
            FavoriteSource(source), apps(Json::array(), Json::array({{{"app_name", name.toStdString()}, {"install", "true"}}})));
        // The app is marked as installed even for the row that says false, so only its place in
        // the second group can be the reason.
        QCOMPARE(later.status, FavoriteAvailabilityStatus::uninstalled);
    }

    void disconnectedEverywhere()
    {
        VH_RUN_CORO(disconnectedEverywhereBody());
    }

    void localPlaylists()
    {
        VH_RUN_CORO(localPlaylistsBody());
    }

    void localSongPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("nextPage");
        // A full page with total 0 asks for the next; a total equal to the rows seen ends it.
        QTest::newRow("full page, no total") << 5 << 0 << 0 << 1;
        // Page 1 follows five earlier rows, so 5 + 5 = 10 rows have been seen, equal to the total,
        // and there is no next page.
        QTest::newRow("full page, total reached") << 5 << 10 << 1 << -1;
        // Ten of eleven rows have been seen, so page 2 still has one.
        QTest::newRow("full page, more to come") << 5 << 11 << 1 << 2;
        // Three rows where five were asked for end the list, even without a total.
        QTest::newRow("short page") << 3 << 0 << 0 << -1;
    }
    void localSongPages()
    {
        QFETCH(int, rows);
        QFETCH(int, total);
        QFETCH(int, page);
        QFETCH(int, nextPage);
        VH_RUN_CORO(localSongPagesBody(rows, total, page, nextPage));
    }

    void localAlbumsAndArtists()
    {
        VH_RUN_CORO(localAlbumsAndArtistsBody());
    }
};

VH_TEST_CLASS(FavoriteSourcesTest)
#include "favorite_sources_test.moc"
