/*
 * Calls the device control service over loopback against a simulated player, then inspects the
 * JSON bodies the player collected in queueAdds. The album test first reads its songs from the
 * fake open API through the home service, so both servers take part in one run. init() gives each
 * test new bridge state and an emptied fake, and within a test the adds accumulate, so first(),
 * last() and size() depend on the order of the calls. The factory test at the end works on plain
 * values and sends nothing.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;
using Fault = devicesim::SimBridges::Kugou::ListAddFault;

namespace {

// Player and open API have separate loopback addresses, so each can listen in the same process
// without taking the other's requests. The machine must allow binding to 127.x.x.x addresses other
// than 127.0.0.1.
const QString kKugouQueueAddPlayerHost = QStringLiteral("127.0.68.4");
const QHostAddress kKugouQueueAddApiHost(QStringLiteral("127.0.68.5"));

// Only the id varies between tests. It is stored as given, so a blank id reaches the service
// untouched.
KugouDeviceTrack track(const QString &id)
{
    KugouDeviceTrack t;
    t.id = id;
    t.title = QStringLiteral("So What");
    t.artist = QStringLiteral("Miles Davis");
    return t;
}

} // namespace

// Songs and collections appended to the player's queue: what the player's Kugou app receives,
// nothing sent for a blank id, the time-out that reads as sent, and the road from an album read
// on the fake open API to the player's queue.
class KugouQueueAddTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;
    // Dereferences m_sim, so it is valid only between a successful initTestCase() and
    // cleanupTestCase().
    devicesim::SimBridges::Kugou &player() { return m_sim->bridges().kugou; }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // A failed start leaves m_sim null and the reason in error. QVERIFY2 then returns at once,
        // before anything uses the simulator.
        m_sim = startPlayer(kKugouQueueAddPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kKugouQueueAddApiHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }
    void cleanupTestCase()
    {
        // The HTTP client is shared and outlives this class, so it must let go of the device
        // before the simulator is destroyed.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        // Assigning a new value drops the recorded adds and any fault still set.
        // timeoutReadsAsSentBody() ends with otherTimeout in place, which would otherwise carry
        // over into the album test.
        m_sim->bridges() = devicesim::SimBridges();
        selectPlayer(kKugouQueueAddPlayerHost);
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
    }

    // Qt Test runs only slots that return void and take no arguments. The Body coroutine sits
    // among the slots too but returns a task, so it runs once, through this wrapper.
    void singleSong() { VH_RUN_CORO(singleSongBody()); }
    QCoro::Task<> singleSongBody()
    {
        KugouMusicDeviceControlService &control = KugouMusicDeviceControlService::instance();
        // Two spaces rather than an empty text: an id of whitespace alone must also count as
        // blank.
        VH_CO_VERIFY(!(co_await control.addSingleToCurrentPlaylist(track(QStringLiteral("  ")))));
        VH_CO_VERIFY(player().queueAdds.isEmpty());

        const std::optional<Json> reply = co_await control.addSingleToCurrentPlaylist(track(QStringLiteral("kg_song_0123456789abcdef")));
        VH_CO_VERIFY(KugouMusicDeviceControlService::isSuccess(reply));
        VH_CO_COMPARE(player().queueAdds.size(), 1);
        const Json body = player().queueAdds.first();
        // The list comparison is sensitive to order, so a key that is added, dropped or moved
        // fails here.
        VH_CO_COMPARE(keysOf(body), QStringList({"ip", "requestId", "action", "card", "tracks"}));
        VH_CO_COMPARE(body.at("action"), Json("add_song_to_current_playlist"));
        VH_CO_COMPARE(body.at("card").at("resourceType"), Json("song"));
        // The last 12 characters of the literal are "456789abcdef". The request id must end with
        // this tail of the song id; its beginning is left open.
        VH_CO_VERIFY(QString::fromStdString(body.at("requestId").get<std::string>()).endsWith(QStringLiteral("0123456789abcdef").right(12)));
        VH_CO_COMPARE(body.at("tracks").size(), std::size_t(1));
    }

    void timeoutReadsAsSent() { VH_RUN_CORO(timeoutReadsAsSentBody()); }
    QCoro::Task<> timeoutReadsAsSentBody()
    {
        KugouMusicDeviceControlService &control = KugouMusicDeviceControlService::instance();
        player().listAddFault = Fault::addTimeout;
        std::optional<Json> reply = co_await control.addSingleToCurrentPlaylist(track(QStringLiteral("32041")));
        VH_CO_VERIFY(reply);
        // The player's time-out does not reach the caller as 408: the service replaces it with a
        // pending reply of code 100, which isSuccess() accepts.
        VH_CO_COMPARE(reply->at("code"), Json(100));
        VH_CO_COMPARE(reply->at("message"), Json("添加指令已发送，请稍候"));
        const Json data = reply->at("data");
        VH_CO_COMPARE(data.at("listAddState"), Json("pending"));
        VH_CO_COMPARE(data.at("isPending"), Json(true));
        VH_CO_COMPARE(data.at("timeoutTreatedAsPending"), Json(true));
        VH_CO_VERIFY(KugouMusicDeviceControlService::isSuccess(reply));
        // The reply has its own message, so the text passed as second argument is not used.
        VH_CO_COMPARE(KugouMusicDeviceControlService::messageOf(reply, QStringLiteral("添加失败")), QStringLiteral("添加指令已发送，请稍候"));

        // The code alone does not decide. This time-out keeps its 408 and stays a failure.
        player().listAddFault = Fault::otherTimeout;
        reply = co_await control.addSingleToCurrentPlaylist(track(QStringLiteral("32041")));
        VH_CO_VERIFY(reply);
        VH_CO_COMPARE(reply->at("code"), Json(408));
        VH_CO_VERIFY(!KugouMusicDeviceControlService::isSuccess(reply));

        // The rule itself: the code as text, the first non-empty message.
        VH_CO_VERIFY(KugouMusicDeviceControlService::_isListAddTimeoutResponse(Json::parse(R"({"code": " 408 ", "msg": "添加超时"})")));
        // The empty "message" is passed over and "busy" is read, so a 408 with an unrelated text
        // is not taken for an add time-out.
        VH_CO_VERIFY(!KugouMusicDeviceControlService::_isListAddTimeoutResponse(Json::parse(R"({"code": 408, "message": "", "msg": "busy"})")));
        VH_CO_VERIFY(!KugouMusicDeviceControlService::_isListAddTimeoutResponse(std::nullopt));
    }

    // Album page 1 on the fake, its songs as tracks, the album appended to the player's queue.
    void albumToQueue() { VH_RUN_CORO(albumToQueueBody()); }
    QCoro::Task<> albumToQueueBody()
    {
        // The answer is untidy on purpose of the checks below: a padded album name, an http image
        // address and the raw label "hires". They must come out trimmed, as https and as "Hi-Res".
        m_fake.answer(QLatin1String(KugouOpenApiPaths::albumSongs),
                      KugouOpenApiFake::success(Json::parse(
                          R"({"album": {"album_name": " Kind of Blue ", "album_img": "http://img.test/kob.jpg", )"
                          R"("singers": [{"singer_name": "Miles Davis", "singer_id": "51"}], "quality_label": "hires"}, )"
                          R"("songs": [{"song_id": "s1", "song_name": "So What", "duration": 545}, {"song_id": "s2", "song_name": "Blue in Green"}]})")));
        KugouMusicHomeService service;
        const KugouAlbumDetail album = co_await service._fetchAlbumDetail(QStringLiteral("kob"), 1);
        VH_CO_COMPARE(album.coverUrl, QStringLiteral("https://img.test/kob.jpg"));
        QList<KugouDeviceTrack> tracks;
        for (const KugouAlbumSong &song : album.songs)
            tracks.append(KugouDeviceTrack::fromAlbumSong(song, album.albumName, album.coverUrl));
        VH_CO_COMPARE(tracks.size(), 2);
        VH_CO_COMPARE(tracks.at(0).album, QStringLiteral("Kind of Blue"));
        VH_CO_COMPARE(tracks.at(0).qualityLabel, QStringLiteral("Hi-Res"));
        // The answer gives s1 a duration of 545, yet a track made from an album song leaves the
        // key out of its JSON.
        VH_CO_VERIFY(!tracks.at(0).toJson().contains("duration"));

        // Every field is blank or empty, so the body must carry no "source" key at all.
        KugouDeviceSource blank{QStringLiteral(" "), QString(), QStringLiteral("  "), QString()};
        const KugouDeviceCard card =
            KugouDeviceCard::forAlbum(QStringLiteral("kob"), album.singerName, album.coverUrl, album.albumName, tracks.at(0).id);
        const std::optional<Json> reply = co_await KugouMusicDeviceControlService::instance().addCollectionToCurrentPlaylist(
            card, QStringLiteral("  Kind of Blue "), QStringLiteral(" "), blank);
        VH_CO_VERIFY(KugouMusicDeviceControlService::isSuccess(reply));
        VH_CO_COMPARE(player().queueAdds.size(), 1);
        const Json body = player().queueAdds.first();
        VH_CO_COMPARE(keysOf(body), QStringList({"ip", "requestId", "action", "card", "tracks", "defaultAlbum"}));
        VH_CO_COMPARE(body.at("action"), Json("add_list_to_current_playlist"));
        // The padded title arrives trimmed, while the blank argument after it adds no key.
        VH_CO_COMPARE(body.at("defaultAlbum"), Json("Kind of Blue"));
        // The first entry of tracks is the album itself under the card's id "kob", not the song
        // "s1".
        VH_CO_COMPARE(body.at("tracks").at(0).at("resourceType"), Json("album"));
        VH_CO_COMPARE(body.at("tracks").at(0).at("id"), Json("kob"));
        VH_CO_COMPARE(keysOf(body.at("card")),
                      QStringList({"id", "title", "resourceType", "subtitle", "imageUrl", "category", "artist", "extAlbumId", "extSongId"}));

        // With a source it travels before the card.
        (void)co_await KugouMusicDeviceControlService::instance().addCollectionToCurrentPlaylist(
            card, std::nullopt, std::nullopt, KugouDeviceSource{QStringLiteral("album"), QStringLiteral("kob"), QString(), QString()});
        // Without the two optional texts "defaultAlbum" disappears from the body.
        VH_CO_COMPARE(keysOf(player().queueAdds.last()), QStringList({"ip", "requestId", "action", "source", "card", "tracks"}));
        VH_CO_VERIFY(!(co_await KugouMusicDeviceControlService::instance().addCollectionToCurrentPlaylist(
            KugouDeviceCard::forAlbum(QStringLiteral(" "), QString(), QString(), QString()), std::nullopt, std::nullopt, blank)));
        // Still two, one for each accepted call: the card with a blank id was refused before
        // anything was sent.
        VH_CO_COMPARE(player().queueAdds.size(), 2);
    }

    // The factories: songs, the duration rule, the favourite flag, a blank id never valid.
    void trackFactories()
    {
        KugouSong category;
        category.songId = QStringLiteral("c1");
        category.songName = QStringLiteral("Cat");
        category.duration = 245000;
        KugouDeviceTrack t = KugouDeviceTrack::fromSong(category);
        // fromSong() passes the duration through without converting units: 245000 stays 245000,
        // and 200 further down stays 200.
        QCOMPARE(t.duration, qint64(245000));
        QCOMPARE(t.resourceType, QStringLiteral("song"));
        // Unset rather than false: a plain song does not tell whether it is a favourite.
        QVERIFY(!t.isFavorite.has_value());

        KugouSingerSong singer;
        singer.songId = QStringLiteral("s1");
        QCOMPARE(KugouDeviceTrack::fromSingerSong(singer).duration, qint64(0));

        KugouSong recent;
        recent.duration = 200;
        QCOMPARE(KugouDeviceTrack::fromSong(recent).duration, qint64(200));
        QVERIFY(!KugouDeviceTrack::fromSong(recent).isValid());

        KugouPlaylistSong favourite;
        favourite.songId = QStringLiteral("f1");
        favourite.albumName = QStringLiteral("Al");
        favourite.duration = 180;
        const Json j = KugouDeviceTrack::fromFavoriteSong(favourite).toJson();
        QCOMPARE(j.at("collect"), Json(true));
        QCOMPARE(j.at("isFavorite"), Json(true));
        QCOMPARE(j.at("duration"), Json(180));
        // The same song through the other factory: only fromFavoriteSong() marks it as collected,
        // so the mark comes from the factory chosen and not from the song's data.
        QVERIFY(!KugouDeviceTrack::fromPlaylistSong(favourite).toJson().contains("collect"));
    }
};

// Q_OBJECT in a .cpp file needs its moc output included after the complete class, so the include
// below has to stay at the end.
VH_TEST_CLASS(KugouQueueAddTest)
#include "kugou_queue_add_test.moc"
