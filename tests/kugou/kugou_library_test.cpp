/*
 * Drives the home service's collected-album and followed-singer calls against a fake open API on a
 * loopback address. A test gives the fake an answer for a path, awaits the service coroutine, then
 * checks the parsed records and often the payload the fake recorded. The fake lives as long as the
 * test object, so init() empties its answers and records and signs the user in again before each
 * test.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QHostAddress kKugouLibraryFakeHost(QStringLiteral("127.0.68.13"));
const QString kAlbums = QString::fromLatin1(KugouOpenApiPaths::favoriteAlbumList);
const QString kSingers = QString::fromLatin1(KugouOpenApiPaths::favoriteSingerList);

} // namespace

// The user's collected albums and followed singers: the records from their nested shapes, the
// totals when the service sends none, the pages sent, and nothing sent while signed out.
class KugouLibraryTest : public QObject {
    Q_OBJECT
    KugouOpenApiFake m_fake;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fake.start(kKugouLibraryFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }
    void init()
    {
        resetRuntime();
        // Comes after resetRuntime() so that the reset cannot undo the sign-in.
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.9f8e7d6c"));
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
    }

    void albums() { VH_RUN_CORO(albumsBody()); }
    QCoro::Task<> albumsBody()
    {
        // The total of 0 counts as none sent, so page.total is the number of records, 7. The
        // records mix three shapes: fields nested under "album", a flat "albumId" and a flat "id".
        m_fake.answer(kAlbums, KugouOpenApiFake::success(Json::parse("{\"total\": 0, \"list\": {\"albums\": ["
            "{\"album\": {\"album_id\": \" 11 \", \"album_name\": \"Night Drive\", \"album_img\": \"http://img.example/{size}/a.jpg\"},"
            "\"singers\": [{\"singer_id\": \"5\", \"singer_name\": \"A\"}, {\"name\": \"\"}, {\"singerName\": \"B\"}], \"song_cnt\": \"12\"},"
            "{\"albumId\": \"12\", \"singers\": [], \"singer_name_bak\": \"Bak\", \"singer_name\": \"Plain\", \"singer_id\": \"9\"},"
            "{\"id\": \"13\", \"singer_name\": \"Plain\"}, {\"id\": \"14\"}, {\"id\": \"15\"}, {\"id\": \"16\"}, {\"id\": \"17\"}]}}")));
        KugouMusicHomeService service;
        const KugouMineFavoriteAlbumPayload page = co_await service._fetchMineFavoriteAlbumList(2, 30);
        VH_CO_COMPARE(page.total, qint64(7));
        VH_CO_COMPARE(page.albums.size(), qsizetype(7));
        const KugouMineFavoriteAlbum &first = page.albums[0];
        VH_CO_COMPARE(first.albumId, QStringLiteral("11"));
        VH_CO_COMPARE(first.albumName, QStringLiteral("Night Drive"));
        VH_CO_VERIFY(first.coverUrl.startsWith(QStringLiteral("https://")));
        VH_CO_COMPARE(first.singerId, QStringLiteral("5"));
        // Three singers go in; the one with an empty name drops out, and the names under
        // singer_name and singerName are joined.
        VH_CO_COMPARE(first.singerName, QStringLiteral("A / B"));
        VH_CO_COMPARE(first.songCount, qint64(12));
        // With an empty singers array the name comes from singer_name_bak before singer_name, so
        // "Bak" beats "Plain". The third record has no singer_name_bak and gets "Plain".
        VH_CO_COMPARE(page.albums[1].singerName, QStringLiteral("Bak"));
        VH_CO_COMPARE(page.albums[1].singerId, QStringLiteral("9"));
        VH_CO_COMPARE(page.albums[2].singerName, QStringLiteral("Plain"));
        const Json sent = m_fake.payloadsFor(kAlbums).last();
        VH_CO_COMPARE(sent["page"].get<int>(), 2);
        VH_CO_COMPARE(sent["size"].get<int>(), 30);

        // The counter reads page 1 of 50 and reports the service's total when it sends one.
        m_fake.answer(kAlbums, KugouOpenApiFake::success(Json::parse("{\"count\": 93, \"list\": [{\"id\": \"1\"}]}")));
        VH_CO_COMPARE((co_await service._fetchMineFavoriteAlbums()).count, qint64(93));
        // last() is needed because the request for page 2 is still among the records.
        VH_CO_COMPARE(m_fake.payloadsFor(kAlbums).last()["page"].get<int>(), 1);
        VH_CO_COMPARE(m_fake.payloadsFor(kAlbums).last()["size"].get<int>(), 50);
    }

    void singers() { VH_RUN_CORO(singersBody()); }
    QCoro::Task<> singersBody()
    {
        m_fake.answer(kSingers, KugouOpenApiFake::success(Json::parse("{\"page_info\": {\"total\": 41}, \"singer_list\": ["
            "{\"base\": {\"singer_id\": \"7\", \"singer_name\": \"Mira\"}, \"avatar\": \"http://img.example/m.jpg\"},"
            "{\"singer_img\": \"http://img.example/x.jpg\"}, {\"name\": \"Only a name\"}]}")));
        KugouMusicHomeService service;
        const KugouMineFavoriteSingerPayload page = co_await service._fetchMineFavoriteSingerList(1, 20);
        // Three records give two: the one with only a picture has neither id nor name and is
        // dropped, while a name alone is enough to stay. The total remains the 41 from page_info,
        // whatever the list holds.
        VH_CO_COMPARE(page.singers.size(), qsizetype(2));
        VH_CO_COMPARE(page.singers[0].singerId, QStringLiteral("7"));
        VH_CO_COMPARE(page.singers[0].singerName, QStringLiteral("Mira"));
        VH_CO_VERIFY(page.singers[0].avatarUrl.startsWith(QStringLiteral("https://")));
        VH_CO_COMPARE(page.singers[1].singerName, QStringLiteral("Only a name"));
        VH_CO_COMPARE(page.total, qint64(41));

        // No total anywhere: the number of kept singers; the counter sends page 1 of 20.
        m_fake.answer(kSingers, KugouOpenApiFake::success(Json::parse("{\"singers\": [{\"id\": \"1\"}, {\"id\": \"2\"}, {}]}")));
        // The empty object is dropped before counting, so three records give 2.
        VH_CO_COMPARE((co_await service._fetchMineFavoriteSingers()).count, qint64(2));
        VH_CO_COMPARE(m_fake.payloadsFor(kSingers).last()["size"].get<int>(), 20);
    }

    void signedOutSendsNothing() { VH_RUN_CORO(signedOutBody()); }
    QCoro::Task<> signedOutBody()
    {
        KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
        KugouMusicHomeService service;
        VH_CO_COMPARE((co_await service._fetchMineFavoriteAlbums()).count, qint64(0));
        VH_CO_COMPARE((co_await service._fetchMineFavoriteSingerList(1, 20)).singers.size(), qsizetype(0));
        // records() is not tied to one path, so a request to any address of the fake would show
        // here.
        VH_CO_COMPARE(m_fake.records().size(), qsizetype(0));
    }

    void failures() { VH_RUN_CORO(failuresBody()); }
    QCoro::Task<> failuresBody()
    {
        KugouMusicHomeService service;
        // Neither the empty 502 nor the failure below brings a text from the service, so each list
        // falls back to its own fixed message.
        m_fake.answer(kAlbums, KugouOpenApiFake::raw(502, QByteArray()));
        // outcomeOf takes a task of Json, so the lambda awaits the list, discards it and returns
        // an empty value. The service is a parameter and not a capture, because a coroutine keeps
        // its parameters while the captures go with the temporary lambda.
        const Outcome albums = co_await outcomeOf([](KugouMusicHomeService &s) -> QCoro::Task<Json> {
            (void)co_await s._fetchMineFavoriteAlbumList(1, 50);
            co_return Json();
        }(service));
        VH_CO_COMPARE(albums.message, QStringLiteral("收藏专辑加载失败"));
        m_fake.answer(kSingers, KugouOpenApiFake::failure(0, QString()));
        const Outcome singers = co_await outcomeOf([](KugouMusicHomeService &s) -> QCoro::Task<Json> {
            (void)co_await s._fetchMineFavoriteSingerList(1, 20);
            co_return Json();
        }(service));
        VH_CO_COMPARE(singers.message, QStringLiteral("收藏歌手加载失败"));
    }
};

VH_TEST_CLASS(KugouLibraryTest)
#include "kugou_library_test.moc"
