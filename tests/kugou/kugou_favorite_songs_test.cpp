/*
 * Checks how the user's favourite songs are fetched page by page and how the app's own recent
 * changes are merged in. A fetch first reads the self-made playlists to choose a container, then
 * requests that container's songs, and lays the recorded overrides over the parsed page. A fetch
 * can also retire an override once the service's list agrees with it, so the order of fetches
 * within a slot matters. Overrides and their clock are static state, reset in init(). applyRules()
 * calls the merge directly on songs built by hand and sends no request.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "core/services/diagnostic_log_service.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;
using Service = KugouMusicHomeService;

namespace {

const QHostAddress kKugouFavoriteSongsFakeHost(QStringLiteral("127.0.68.15"));
const QString kKugouFavoriteSongsSelf = QString::fromLatin1(KugouOpenApiPaths::favoriteSelfList);
const QString kKugouFavoriteSongsSong = QString::fromLatin1(KugouOpenApiPaths::favoriteSong);

// Returns the whole log as text, or an empty string when the file cannot be opened.
QString logText()
{
    QFile file(DiagnosticLogService::instance().logPath(0));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The self-made page with the two containers, the default one first.
Json containers()
{
    // Road stands first and must not be picked by either pid, which shows that position does not
    // decide. The three totals differ, so an expected 37 can only be the default container's.
    return Json::parse("{\"total\": 3, \"list\": [{\"name\": \"Road\", \"id\": \"p1\", \"total\": 4},"
                       "{\"name\": \"默认收藏\", \"id\": \"u9_1_0\", \"total\": 37},"
                       "{\"name\": \"我喜欢\", \"id\": \"u9_2_0\", \"total\": 12}]}");
}

Json songsJson(const QStringList &ids)
{
    Json list = Json::array();
    for (const QString &id : ids)
        list.push_back(Json{{"song_id", id.toStdString()}, {"song_name", "Song " + id.toStdString()}});
    return list;
}

QStringList idsOf(const QList<KugouPlaylistSong> &songs)
{
    QStringList out;
    for (const KugouPlaylistSong &song : songs)
        out << song.songId;
    return out;
}

// An empty id is kept as it is, which gives applyRules() its songs without an id.
QList<KugouPlaylistSong> songs(const QStringList &ids)
{
    QList<KugouPlaylistSong> out;
    for (const QString &id : ids) {
        KugouPlaylistSong song;
        song.songId = id;
        song.songName = QStringLiteral("Song ") + id;
        out.append(song);
    }
    return out;
}

} // namespace

// The user's favourite songs: the container chosen among the self-made playlists, the page
// sent and parsed, and the app's own recent changes laid over each page until the service
// shows them or five minutes pass.
class KugouFavoriteSongsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_logDir;
    KugouOpenApiFake m_fake;
    qint64 m_now = 1000;

private Q_SLOTS:
    void initTestCase()
    {
        // Pointing the log at the temporary directory comes before the first fetch, so that
        // logText() reads what these tests wrote.
        QVERIFY(DiagnosticLogService::instance().initialize(m_logDir.path()));
        QVERIFY(m_fake.start(kKugouFavoriteSongsFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }
    void init()
    {
        resetRuntime();
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.9f8e7d6c"));
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
        m_now = 1000;
        Service::_setFavoriteOverrideClock([this] { return m_now; });
        Service::_clearFavoriteSongOverrides();
    }
    // The clock captures this object and outlives it as static state, so it is taken out before
    // the object is destroyed.
    void cleanupTestCase() { Service::_setFavoriteOverrideClock({}); }

    // "10005" prefers the liked container, any other pid the default one; with neither the
    // page is empty and the warning lists the playlists.
    void container() { VH_RUN_CORO(containerBody()); }
    QCoro::Task<> containerBody()
    {
        m_fake.answer(kKugouFavoriteSongsSelf, KugouOpenApiFake::success(containers()));
        m_fake.answer(kKugouFavoriteSongsSong, KugouOpenApiFake::success(Json{{"songs", songsJson({QStringLiteral("1")})}}));
        Service service;
        (void)co_await service._fetchMineFavoriteSongs();
        VH_CO_COMPARE(m_fake.payloadsFor(kKugouFavoriteSongsSong).last()["playlistid"].get<std::string>(), std::string("u9_1_0"));
        const Json selfRead = m_fake.payloadsFor(kKugouFavoriteSongsSelf).last();
        VH_CO_COMPARE(selfRead["size"].get<int>(), 50);

        // The blanks around the pid must not keep it from matching. The sign-in is set again after
        // the reset, because a fetch without one returns an empty page and sends nothing.
        resetRuntime(QStringLiteral(" 10005 "));
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.9f8e7d6c"));
        (void)co_await service._fetchMineFavoriteSongs();
        VH_CO_COMPARE(m_fake.payloadsFor(kKugouFavoriteSongsSong).last()["playlistid"].get<std::string>(), std::string("u9_2_0"));

        // The earlier fetches requested songs, so their records have to go before the check that
        // this one requests none.
        m_fake.clearRecords();
        m_fake.answer(kKugouFavoriteSongsSelf, KugouOpenApiFake::success(Json::parse("{\"list\": [{\"name\": \"Road\", \"id\": \"p1\", \"total\": 4}]}")));
        // Remembers where the log ends now, so that only lines written by the next fetch are
        // searched.
        const qsizetype logStart = logText().size();
        const KugouMineFavoriteSongsPayload none = co_await service._fetchMineFavoriteSongs();
        VH_CO_VERIFY(none.songs.isEmpty());
        VH_CO_COMPARE(none.total, qint64(0));
        VH_CO_VERIFY(m_fake.payloadsFor(kKugouFavoriteSongsSong).isEmpty());
        // The extra id that the playlist lacks is written as an empty string, and its total
        // appears as song_count.
        VH_CO_VERIFY(logText().mid(logStart).contains(QStringLiteral(
            "[KugouMine][FavoriteSongsPlaylist] missing favorite container. playlists=[{\"name\":\"Road\",\"playlist_id\":\"p1\",\"playlist_extra_id\":\"\",\"song_count\":4}]")));
    }

    // The page sent (size held to 1..50, the second body after a failure), the merged parser,
    // the total from the container, and at most five covers.
    void page() { VH_RUN_CORO(pageBody()); }
    QCoro::Task<> pageBody()
    {
        m_fake.answer(kKugouFavoriteSongsSelf, KugouOpenApiFake::success(containers()));
        // Eight entries give seven songs: the one with a name but no id stays, the one with an
        // empty id and no name is dropped. Fields are read from "base" and from the entry around
        // it.
        m_fake.answer(kKugouFavoriteSongsSong, KugouOpenApiFake::success(Json::parse(
            "{\"total\": 0, \"list\": ["
            "{\"base\": {\"song_id\": \"9\", \"song_name\": \"Rain\", \"singer_name\": \"Plain\", \"album_img\": \"http://img.example/1.jpg\"},"
            " \"singer_name_bak\": \"Bak\", \"audio_id\": \"a9\", \"timelen\": 215000},"
            "{\"song_name\": \"No cover\"}, {\"id\": \"\"},"
            "{\"id\": \"3\", \"pic\": \"http://img.example/3.jpg\"}, {\"id\": \"4\", \"pic\": \"http://img.example/4.jpg\"},"
            "{\"id\": \"5\", \"pic\": \"http://img.example/5.jpg\"}, {\"id\": \"6\", \"pic\": \"http://img.example/6.jpg\"},"
            "{\"id\": \"7\", \"pic\": \"http://img.example/7.jpg\"}]}")));
        Service service;
        // A size of 0 is raised to 1 in the request, yet the reply is not cut to that size: all
        // seven songs are returned.
        const KugouMineFavoriteSongsPayload got = co_await service._fetchMineFavoriteSongs(1, 0);
        // The reply's total is 0, so the 37 of the chosen container is used.
        VH_CO_COMPARE(got.total, qint64(37));
        VH_CO_COMPARE(got.songs.size(), qsizetype(7));
        const KugouPlaylistSong &rain = got.songs.front();
        VH_CO_COMPARE(rain.songId, QStringLiteral("9"));
        VH_CO_COMPARE(rain.songName, QStringLiteral("Rain"));
        // The entry's singer_name_bak wins over the singer_name inside "base".
        VH_CO_COMPARE(rain.singerName, QStringLiteral("Bak"));
        VH_CO_COMPARE(rain.songExtraId, QStringLiteral("a9"));
        VH_CO_COMPARE(rain.duration, qint64(215000));
        // Six songs have a cover; the first five, 1, 3, 4, 5 and 6, are kept in list order and 7
        // is left out. The song without a cover takes no place.
        VH_CO_COMPARE(got.coverUrls.size(), qsizetype(5));
        VH_CO_VERIFY(got.coverUrls.front().endsWith(QStringLiteral("/1.jpg")));
        VH_CO_VERIFY(got.coverUrls.back().endsWith(QStringLiteral("/6.jpg")));
        const Json sent = m_fake.payloadsFor(kKugouFavoriteSongsSong).last();
        VH_CO_COMPARE(sent["size"].get<int>(), 1);
        VH_CO_COMPARE(sent["type"].get<std::string>(), std::string("self"));

        m_fake.clearRecords();
        // The first body meets a 502 and the second succeeds, so one fetch leaves two payloads.
        m_fake.answerSequence(kKugouFavoriteSongsSong, {KugouOpenApiFake::raw(502, QByteArray()),
                                      KugouOpenApiFake::success(Json{{"total", 2}, {"songs", songsJson({QStringLiteral("1")})}})});
        // The size of 80 is lowered to 50. The total is now the reply's own 2, since the
        // container's count is needed only when the reply has none to offer.
        const KugouMineFavoriteSongsPayload second = co_await service._fetchMineFavoriteSongs(3, 80);
        VH_CO_COMPARE(second.total, qint64(2));
        const QList<Json> bodies = m_fake.payloadsFor(kKugouFavoriteSongsSong);
        VH_CO_COMPARE(bodies.size(), qsizetype(2));
        VH_CO_COMPARE(bodies[0]["size"].get<int>(), 50);
        VH_CO_COMPARE(bodies[0]["page"].get<int>(), 3);
        // The retry names the container as "playlist_id", where the first body in container() uses
        // "playlistid".
        VH_CO_VERIFY(bodies[1].contains("playlist_id"));

        // The scripted sequence is removed first; from here both bodies get a 502, and the fetch
        // throws its own text because the replies carry none.
        m_fake.clearAnswers();
        m_fake.answer(kKugouFavoriteSongsSelf, KugouOpenApiFake::success(containers()));
        m_fake.answer(kKugouFavoriteSongsSong, KugouOpenApiFake::raw(502, QByteArray()));
        const Outcome failed = co_await outcomeOf([](Service &s) -> QCoro::Task<Json> {
            (void)co_await s._fetchMineFavoriteSongs();
            co_return Json();
        }(service));
        VH_CO_COMPARE(failed.message, QStringLiteral("收藏歌曲加载失败"));

        KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
        m_fake.clearRecords();
        VH_CO_VERIFY((co_await service._fetchMineFavoriteSongs()).songs.isEmpty());
        VH_CO_VERIFY(m_fake.records().isEmpty());
    }

    // Through the fake, which lists a change only after it caught up: a favourite listed at
    // position 7 goes to the top once and is then reconciled; one not listed yet is kept; an
    // unfavourite disappears and lowers the total until a whole list no longer has it.
    void overridesOverPages() { VH_RUN_CORO(overridesOverPagesBody()); }
    QCoro::Task<> overridesOverPagesBody()
    {
        QStringList listed = {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3"), QStringLiteral("s4"),
                              QStringLiteral("s5"), QStringLiteral("s6"), QStringLiteral("s7"), QStringLiteral("s8")};
        qint64 total = 10;
        m_fake.answer(kKugouFavoriteSongsSelf, KugouOpenApiFake::success(containers()));
        // The handler holds both variables by reference, so assigning to them below changes the
        // next answer. They must therefore live through every fetch of this slot.
        m_fake.handle(kKugouFavoriteSongsSong, [&listed, &total](const Json &) {
            return KugouOpenApiFake::success(Json{{"total", total}, {"songs", songsJson(listed)}});
        });
        // Three changes are pending: s7 and new were favourited, s2 was unfavourited. The blanks
        // around s7 are trimmed, or it would match nothing in the list.
        Service::_recordFavoriteSongOverride(true, QString(), QStringLiteral(" s7 "));
        Service::_recordFavoriteSongOverride(true, QStringLiteral("x"), QStringLiteral("new"));
        Service::_recordFavoriteSongOverride(false, QString(), QStringLiteral("s2"));
        Service service;

        const KugouMineFavoriteSongsPayload first = co_await service._fetchMineFavoriteSongs(1, 50);
        // s7 moves from seventh place to the top and s2 is taken out. "new" is not inserted,
        // because the page has no song to show for it.
        VH_CO_COMPARE(idsOf(first.songs), QStringList({"s7", "s1", "s3", "s4", "s5", "s6", "s8"}));
        // One hidden song lowers the total from 10 to 9; the pending favourite "new" does not
        // raise it.
        VH_CO_COMPARE(first.total, qint64(9));
        // Seeing s7 in the list settles its override. The other two wait: "new" is not listed yet,
        // and s2 still is.
        VH_CO_VERIFY(!Service::_favoriteSongOverrideFor(QStringLiteral("s7")));
        VH_CO_VERIFY(Service::_favoriteSongOverrideFor(QStringLiteral("new")).has_value());
        VH_CO_VERIFY(Service::_favoriteSongOverrideFor(QStringLiteral("s2")).has_value());

        // The service's order again for s7; page 2 moves nothing but still hides s2.
        const KugouMineFavoriteSongsPayload again = co_await service._fetchMineFavoriteSongs(1, 50);
        VH_CO_COMPARE(idsOf(again.songs).first(), QStringLiteral("s1"));
        // The service now lists "new", which settles that override even though this is page 2. It
        // was already first in the answer, so its place says nothing about moving.
        listed = {QStringLiteral("new"), QStringLiteral("s2"), QStringLiteral("s9")};
        const KugouMineFavoriteSongsPayload pageTwo = co_await service._fetchMineFavoriteSongs(2, 50);
        VH_CO_COMPARE(idsOf(pageTwo.songs), QStringList({"new", "s9"}));
        VH_CO_VERIFY(Service::_favoriteSongOverrideFor(QStringLiteral("new")).has_value() == false);

        // The whole list without s2: its override has served.
        listed = {QStringLiteral("s1"), QStringLiteral("s3")};
        // Two songs and a total of 2 make page 1 the whole list, so the absence of s2 proves that
        // the service dropped it. With the earlier total of 10, s2 could still have been on
        // another page.
        total = 2;
        (void)co_await service._fetchMineFavoriteSongs(1, 50);
        VH_CO_VERIFY(!Service::_favoriteSongOverrideFor(QStringLiteral("s2")));
    }

    // The apply rules on their own: integer ids, the empty-id songs, the total floor, expiry
    // at exactly five minutes, the newest favourite first.
    void applyRules()
    {
        Service::_recordFavoriteSongOverride(true, QString(), QStringLiteral("123"));
        Service::_recordFavoriteSongOverride(true, QString(), QStringLiteral("b"));
        // "b" was recorded after "123" and so comes first. "0123" moves up too, as it equals 123
        // as an integer, and "a" follows. The song without an id is dropped, and the total of 40
        // does not change for that.
        Service::_FavoriteSongsOverrideResult r =
            Service::_applyFavoriteSongOverrides(1, songs({QStringLiteral("a"), QString(), QStringLiteral("0123"), QStringLiteral("b")}), 40);
        QCOMPARE(idsOf(r.songs), QStringList({"b", "0123", "a"}));
        QCOMPARE(r.total, qint64(40));
        // "0123" is not "123" for reconciling: that override waits.
        QVERIFY(Service::_favoriteSongOverrideFor(QStringLiteral("123")).has_value());

        Service::_clearFavoriteSongOverrides();
        Service::_recordFavoriteSongOverride(false, QString(), QStringLiteral("a"));
        // Taking "a" off a total of 1 would leave 0 while "b" is still on the page, so the total
        // is held at 1.
        r = Service::_applyFavoriteSongOverrides(1, songs({QStringLiteral("a"), QStringLiteral("b")}), 1);
        QCOMPARE(idsOf(r.songs), QStringList({"b"}));
        QCOMPARE(r.total, qint64(1));

        Service::_clearFavoriteSongOverrides();
        Service::_recordFavoriteSongOverride(false, QStringLiteral(" e1 "), QStringLiteral("z"));
        QCOMPARE(Service::_favoriteSongOverrideFor(QStringLiteral("z"))->songExtraId, QStringLiteral("e1"));
        // Numbering starts again at 1 after a clear; the sequence is what orders favourites by
        // recency.
        QCOMPARE(Service::_favoriteSongOverrideFor(QStringLiteral("z"))->sequence, qint64(1));
        // One millisecond before the full lifetime the override still answers; the next
        // millisecond reaches the limit exactly, and it is gone.
        m_now += Service::kFavoriteOverrideLifetimeMs - 1;
        QVERIFY(Service::_favoriteSongOverrideFor(QStringLiteral("z")).has_value());
        m_now += 1;
        QVERIFY(!Service::_favoriteSongOverrideFor(QStringLiteral("z")));
        // The only override has expired, so the page comes back untouched: "z" is shown again, and
        // the song without an id stays, unlike in the first case above.
        r = Service::_applyFavoriteSongOverrides(1, songs({QStringLiteral("z"), QString()}), 2);
        QCOMPARE(r.songs.size(), qsizetype(2));
    }
};

VH_TEST_CLASS(KugouFavoriteSongsTest)
#include "kugou_favorite_songs_test.moc"
