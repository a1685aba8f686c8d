/*
 * Runs favourite operations with a simulated player attached and checks what they leave in the log
 * and on the player. KugouOpenApiFake answers the requests, while the simulator collects the
 * reported events in its kugou bridge. An operation can finish before its event arrives, so tests
 * poll with eventsReach(), or wait a fixed time to show that none came. The simulator lives as
 * long as the test class, and init() empties its events along with the fake's records and the song
 * overrides.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/constants/kugou_bi_constants.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;
using Service = KugouMusicHomeService;

namespace {

const QString kKugouFavoriteReportsPlayerHost = QStringLiteral("127.0.68.45");
const QHostAddress kKugouFavoriteReportsFakeHost(QStringLiteral("127.0.68.46"));
const QString kKugouFavoriteReportsSelf = QString::fromLatin1(KugouOpenApiPaths::favoriteSelfList);
const QString kKugouFavoriteReportsSong = QString::fromLatin1(KugouOpenApiPaths::favoriteSong);
const QString kKugouFavoriteReportsOperSong = QString::fromLatin1(KugouOpenApiPaths::favoriteOperSong);
const QString kOperAlbum = QString::fromLatin1(KugouOpenApiPaths::favoriteOperAlbum);
const QString kKugouFavoriteReportsOperSinger = QString::fromLatin1(KugouOpenApiPaths::favoriteOperSinger);

// Takes the HTTP status separately from the Json, so a 502 can still carry an error_msg.
KugouOpenApiFake::Answer body(int httpStatus, const Json &j) { return KugouOpenApiFake::raw(httpStatus, QByteArray::fromStdString(j.dump())); }

QCoro::Task<Json> stateOf(QCoro::Task<KugouFavoriteState> call)
{
    const KugouFavoriteState state = co_await std::move(call);
    co_return Json{{"favorite", state.isFavorite}, {"extra", state.extraId.toStdString()}};
}

// A missing or non-string value reads as empty, so a comparison fails with a plain mismatch. The
// contains() test has to come first: indexing a const Json with an absent key is undefined.
std::string field(const Json &event, const char *key) { return event.contains(key) && event[key].is_string() ? event[key].get<std::string>() : std::string(); }

} // namespace

// What the favourite operations write to the log ([KugouMine][…FavoriteOper] before sending,
// [KugouMine][FavoriteOper] for the answer) and the analytics events they report on the player,
// in order: favourites and unfavourites of songs and albums, none for singers, none for a refusal.
class KugouFavoriteReportsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;

    // Reads the bridge afresh on each call, which the polling loop below relies on.
    QList<Json> events() const { return m_sim->bridges().kugou.events; }
    // Events are never awaited: give the last one its moment to arrive.
    QCoro::Task<bool> eventsReach(qsizetype count)
    {
        // The limit is 5000 ms passed through waitBudget(). Awaiting the 20 ms sleep returns
        // control to the event loop between looks. The count is taken once more at the end, so an
        // event that arrives during the last sleep still counts.
        QElapsedTimer clock;
        clock.start();
        while (events().size() < count && clock.elapsed() < vhtest::waitBudget(5000))
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return events().size() >= count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_sim = startPlayer(kKugouFavoriteReportsPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kKugouFavoriteReportsFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }
    void cleanupTestCase()
    {
        // The client lets go of its device before the simulator behind it is destroyed.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        selectPlayer(kKugouFavoriteReportsPlayerHost);
        resetRuntime();
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.9f8e7d6c"));
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
        m_fake.answer(kKugouFavoriteReportsSelf, KugouOpenApiFake::success(Json::parse("{\"list\": [{\"name\": \"默认收藏\", \"id\": \"u9_1_0\", \"total\": 0}]}")));
        m_fake.answer(kKugouFavoriteReportsSong, KugouOpenApiFake::success(Json{{"total", 0}, {"songs", Json::array()}}));
        // Events left by an earlier slot would otherwise count towards this one, and the exact
        // sizes and emptiness checked below would not hold.
        m_sim->bridges().kugou.events.clear();
        Service::_clearFavoriteSongOverrides();
    }

    void songLinesAndEvents() { VH_RUN_CORO(songBody()); }
    QCoro::Task<> songBody()
    {
        DiagnosticLogScan log;
        Service service;
        m_fake.answer(kKugouFavoriteReportsOperSong, body(200, Json{{"error_code", 0}, {"status", 0}, {"error_msg", ""}}));
        // An extra id that differs from the song id lets the log line show that each lands in its
        // own field.
        const Outcome added = co_await outcomeOf(stateOf(service._setSongFavorite(true, QStringLiteral("e31"), QStringLiteral("31"))));
        VH_CO_COMPARE(added.kind, Outcome::ok);
        VH_CO_VERIFY2(log.contains(QStringLiteral("[KugouMine][SongFavoriteOper] cmd=1 playlist_id=u9_1_0 song_id=31 song_extra_id=e31")),
                      qPrintable(log.matching(QStringLiteral("FavoriteOper")).join(u'\n')));
        VH_CO_VERIFY2(log.contains(QStringLiteral("[KugouMine][FavoriteOper] response code=0 status=0 message=")),
                      qPrintable(log.matching(QStringLiteral("FavoriteOper")).join(u'\n')));
        const Outcome removed = co_await outcomeOf(stateOf(service._setSongFavorite(false, QStringLiteral("e31"), QStringLiteral("31"))));
        VH_CO_COMPARE(removed.kind, Outcome::ok);
        VH_CO_VERIFY(log.contains(QStringLiteral("[KugouMine][SongFavoriteOper] cmd=2 playlist_id=u9_1_0 song_id=31 song_extra_id=e31")));

        // One event each, in order: favourite, then unfavourite, on the song's page.
        VH_CO_VERIFY(co_await eventsReach(2));
        const QList<Json> sent = events();
        VH_CO_COMPARE(sent.size(), qsizetype(2));
        for (int i = 0; i < 2; ++i) {
            const Json &event = sent[i];
            VH_CO_COMPARE(field(event, "eventId"), std::string("Favor"));
            VH_CO_COMPARE(field(event, "mediaId"), std::string("31"));
            VH_CO_COMPARE(field(event, "mediaType"), std::string("song"));
            VH_CO_COMPARE(field(event, "api"), std::string("/favorite/song"));
            VH_CO_COMPARE(field(event, "pageId"), std::string(KugouBiPages::userFavorite.pageId));
            // The first event is the favourite, with isFavorite true and action 1; the second is
            // the unfavourite, with false and action 2. The action numbers equal the cmd values in
            // the log lines.
            VH_CO_COMPARE(event["isFavorite"].get<bool>(), i == 0);
            VH_CO_COMPARE(event["action"].get<int>(), i == 0 ? 1 : 2);
        }
        // Nothing of the user's token reaches the log.
        VH_CO_VERIFY(!log.contains(QStringLiteral("kgUt.9f8e7d6c")));
    }

    // A refusal is answered with the service's code and message and reports no event; a failed
    // exchange writes the error line with the HTTP status.
    void failuresLinesAndNoEvents() { VH_RUN_CORO(failuresBody()); }
    QCoro::Task<> failuresBody()
    {
        DiagnosticLogScan log;
        Service service;
        // The exchange itself works, with HTTP 200, so the refusal lies only in the code and is
        // logged as a response, not as an error.
        m_fake.answer(kOperAlbum, body(200, Json{{"error_code", 20017}, {"status", 0}, {"error_msg", "收藏数量已达上限"}}));
        const Outcome refused = co_await outcomeOf(stateOf(service._setAlbumFavorite(QStringLiteral("a9"), true)));
        VH_CO_COMPARE(refused.kind, Outcome::requestError);
        // This line is written even though the operation is refused. No extra id was known, so the
        // album id stands in both fields.
        VH_CO_VERIFY(log.contains(QStringLiteral("[KugouMine][AlbumFavoriteOper] cmd=1 album_id=a9 album_extra_id=a9")));
        VH_CO_VERIFY2(log.contains(QStringLiteral("[KugouMine][FavoriteOper] response code=20017 status=0 message=收藏数量已达上限")),
                      qPrintable(log.matching(QStringLiteral("FavoriteOper")).join(u'\n')));

        m_fake.answer(kKugouFavoriteReportsOperSong, body(502, Json{{"error_msg", "网关错误"}}));
        // The empty song list from init() does not contain 32, so the failure cannot turn into a
        // success by way of the lookup.
        const Outcome broken = co_await outcomeOf(stateOf(service._setSongFavorite(true, QString(), QStringLiteral("32"))));
        VH_CO_COMPARE(broken.kind, Outcome::requestError);
        VH_CO_COMPARE(broken.message, QStringLiteral("网关错误"));
        VH_CO_VERIFY2(log.contains(QStringLiteral("[KugouMine][FavoriteOper] dio_error status=502 message=网关错误")),
                      qPrintable(log.matching(QStringLiteral("FavoriteOper")).join(u'\n')));

        // Following a singer succeeds and reports nothing.
        m_fake.answer(kKugouFavoriteReportsOperSinger, body(200, Json{{"error_code", 0}, {"status", 1}}));
        const Outcome followed = co_await outcomeOf(stateOf(service._setSingerFavorite(true, QStringLiteral("s7"))));
        VH_CO_COMPARE(followed.data, Json({{"favorite", true}, {"extra", ""}}));
        VH_CO_VERIFY(log.contains(QStringLiteral("[KugouMine][SingerFavoriteOper] cmd=1 singer_id=s7")));
        // An absence cannot be polled for, so a stray event gets 300 ms to show up. The list was
        // not cleared within this slot, so the check covers the refused album and the failed song
        // as well.
        co_await QCoro::sleepFor(std::chrono::milliseconds(300));
        VH_CO_VERIFY2(events().isEmpty(), events().isEmpty() ? "" : events().first().dump().c_str());
    }

    // An album collected: the event carries the caller's analytics api, page and resource.
    void albumEvent() { VH_RUN_CORO(albumBody()); }
    QCoro::Task<> albumBody()
    {
        Service service;
        m_fake.answer(kOperAlbum, body(200, Json{{"error_code", 0}, {"status", 1}, {"data", Json{{"album_extra_id", "x9"}}}}));
        const Outcome collected = co_await outcomeOf(stateOf(service._setAlbumFavorite(QStringLiteral("a9"), true)));
        VH_CO_COMPARE(collected.data, Json({{"favorite", true}, {"extra", "x9"}}));
        VH_CO_VERIFY(co_await eventsReach(1));
        const Json event = events().first();
        // The event names the album by its own id, "a9", not by the extra id "x9" that the reply
        // assigned.
        VH_CO_COMPARE(field(event, "mediaId"), std::string("a9"));
        VH_CO_COMPARE(field(event, "mediaType"), std::string("album"));
        VH_CO_COMPARE(event["isFavorite"].get<bool>(), true);
    }
};

VH_TEST_CLASS(KugouFavoriteReportsTest)
#include "kugou_favorite_reports_test.moc"
