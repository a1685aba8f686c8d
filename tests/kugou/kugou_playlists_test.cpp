#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "core/services/diagnostic_log_service.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/data/services/kugou_value_rules.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QHostAddress kFakeHost(QStringLiteral("127.0.68.14"));
const QString kSelf = QString::fromLatin1(KugouOpenApiPaths::favoriteSelfList);
const QString kOther = QString::fromLatin1(KugouOpenApiPaths::favoriteOtherList);
const QString kSong = QString::fromLatin1(KugouOpenApiPaths::favoriteSong);

QString logText()
{
    QFile file(DiagnosticLogService::instance().logPath(0));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString idOf(const Json &payload)
{
    for (const char *k : {"playlist_id", "playlistid", "playlistId"}) {
        if (payload.contains(k))
            return QString::fromStdString(payload.at(k).get<std::string>());
    }
    return QString();
}

QString cover(const QString &name) { return KugouValueRules::_normalizeImage(QStringLiteral("http://img.example/") + name + QStringLiteral(".jpg")); }

// A first-song reply whose album picture names the playlist.
KugouOpenApiFake::Answer firstSongOf(const Json &payload, int delayMs = 0)
{
    const std::string id = idOf(payload).toStdString();
    KugouOpenApiFake::Answer answer = KugouOpenApiFake::success(
        Json{{"songs", Json::array({Json{{"base", Json{{"album_img", "http://img.example/song-" + id + ".jpg"}}}, {"name", "x"}}})}});
    answer.delayMs = delayMs;
    return answer;
}

KugouMinePlaylist playlist(const char *name, const char *id, const char *extraId)
{
    KugouMinePlaylist out;
    out.playlistName = QString::fromUtf8(name);
    out.playlistId = QString::fromUtf8(id);
    out.playlistExtraId = QString::fromUtf8(extraId);
    return out;
}

} // namespace

// The user's self-made and collected playlists: the favourite containers kept out of the
// self-made page and its total, the covers from each playlist's first song, the two body
// shapes, and the songs of one playlist.
class KugouPlaylistsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_logDir;
    KugouOpenApiFake m_fake;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(DiagnosticLogService::instance().initialize(m_logDir.path()));
        QVERIFY(m_fake.start(kFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }
    void init()
    {
        resetRuntime();
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.9f8e7d6c"));
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
    }

    void containers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("extraId");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<bool>("byDefault");
        QTest::newRow("liked name") << QStringLiteral("我喜欢") << QStringLiteral("7") << QString() << true << false;
        QTest::newRow("spaced english") << QStringLiteral(" Liked Songs ") << QStringLiteral("7") << QString() << true << false;
        QTest::newRow("traditional") << QStringLiteral("喜歡的音樂") << QStringLiteral("7") << QString() << true << false;
        QTest::newRow("liked id") << QStringLiteral("Road") << QStringLiteral("u9_2_0 ") << QString() << true << false;
        QTest::newRow("liked extra id") << QStringLiteral("Road") << QStringLiteral("7") << QStringLiteral(" 2") << true << false;
        QTest::newRow("default spaced") << QStringLiteral("默认 收藏") << QStringLiteral("7") << QString() << false << true;
        QTest::newRow("default id") << QStringLiteral("Road") << QStringLiteral("u9_1_0") << QString() << false << true;
        QTest::newRow("default extra id") << QStringLiteral("Road") << QStringLiteral("7") << QStringLiteral("1") << false << true;
        QTest::newRow("plain") << QStringLiteral("Songs I liked") << QStringLiteral("7_2_01") << QStringLiteral("12") << false << false;
        QTest::newRow("tab is no space") << QStringLiteral("Liked\tSongs") << QStringLiteral("7") << QString() << false << false;
    }
    void containers()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, extraId);
        QFETCH(bool, liked);
        QFETCH(bool, byDefault);
        KugouMinePlaylist p = playlist("", "", "");
        p.playlistName = name;
        p.playlistId = id;
        p.playlistExtraId = extraId;
        QCOMPARE(KugouMusicHomeService::_isLikedFavoriteSongsPlaylist(p), liked);
        QCOMPARE(KugouMusicHomeService::_isDefaultFavoriteSongsPlaylist(p), byDefault);
        QCOMPARE(KugouMusicHomeService::_isHiddenSelfPlaylist(p), liked || byDefault);
    }

    // Three playlists of which two are containers: one shown, its cover from its first song.
    void selfPage() { VH_RUN_CORO(selfPageBody()); }
    QCoro::Task<> selfPageBody()
    {
        m_fake.answer(kSelf, KugouOpenApiFake::success(Json::parse(
            "{\"total\": 3, \"info\": [], \"list\": ["
            "{\"name\": \"我喜欢\", \"listid\": \"x\", \"playlist_id\": \"u9_2_0\", \"count\": 4, \"pic\": \"http://img.example/liked.jpg\"},"
            "{\"playlist_name\": \"默认收藏\", \"playlistId\": \"u9_1_0b\", \"extra_id\": \"1\", \"total\": 2},"
            "{\"title\": \" Road \", \"id\": \"p3\", \"song_count\": \"3\", \"image\": \"http://img.example/road.jpg\", \"desc\": \"d\"}]}")));
        m_fake.handle(kSong, [](const Json &payload) { return firstSongOf(payload); });
        KugouMusicHomeService service;
        const qsizetype logStart = logText().size();
        const KugouMinePlaylistPayload page = co_await service._fetchMineSelfPlaylists(2, 30);
        VH_CO_COMPARE(page.total, qint64(1));
        VH_CO_COMPARE(page.rawCount, qint64(3));
        VH_CO_COMPARE(page.playlists.size(), qsizetype(1));
        const KugouMinePlaylist &road = page.playlists.front();
        VH_CO_COMPARE(road.playlistName, QStringLiteral("Road"));
        VH_CO_COMPARE(road.playlistId, QStringLiteral("p3"));
        VH_CO_COMPARE(road.songCount, qint64(3));
        VH_CO_COMPARE(road.intro, QStringLiteral("d"));
        VH_CO_COMPARE(road.coverUrl, cover(QStringLiteral("song-p3")));
        // Only the shown playlist's first song was read: one body, page 1 of 1, "self".
        const QList<Json> songReads = m_fake.payloadsFor(kSong);
        VH_CO_COMPARE(songReads.size(), qsizetype(1));
        VH_CO_COMPARE(songReads[0]["playlist_id"].get<std::string>(), std::string("p3"));
        VH_CO_COMPARE(songReads[0]["type"].get<std::string>(), std::string("self"));
        VH_CO_COMPARE(songReads[0]["size"].get<int>(), 1);
        const Json sent = m_fake.payloadsFor(kSelf).last();
        VH_CO_COMPARE(sent["page"].get<int>(), 2);
        VH_CO_COMPARE(sent["size"].get<int>(), 30);

        const QStringList lines = logText().mid(logStart).split(QLatin1Char('\n')).filter(QStringLiteral("[KugouMine][SelfPlaylist] "));
        VH_CO_COMPARE(lines.size(), qsizetype(4));
        VH_CO_VERIFY(lines[0].endsWith(QStringLiteral("[KugouMine][SelfPlaylist] page=2 size=30 total=1 count=1 has_hidden_self_playlist=true")));
        VH_CO_VERIFY(lines[1].endsWith(QStringLiteral("hidden_self_playlists=[\"我喜欢\",\"默认收藏\"]")));
        VH_CO_VERIFY(lines[2].endsWith(QStringLiteral("parsed=[{\"name\":\"Road\",\"playlist_id\":\"p3\",\"playlist_extra_id\":\"\",\"song_count\":3}]")));
        VH_CO_VERIFY(lines[3].contains(QStringLiteral("raw={\"total\":3,")));

        // With the containers asked for: all three, the covers as the list sent them, no song reads.
        m_fake.clearRecords();
        const KugouMinePlaylistPayload all = co_await service._fetchMineSelfPlaylists(1, 50, true);
        VH_CO_COMPARE(all.total, qint64(3));
        VH_CO_COMPARE(all.rawCount, qint64(3));
        VH_CO_COMPARE(all.playlists.size(), qsizetype(3));
        VH_CO_COMPARE(all.playlists[0].coverUrl, cover(QStringLiteral("liked")));
        VH_CO_COMPARE(all.playlists[1].playlistExtraId, QStringLiteral("1"));
        VH_CO_COMPARE(all.playlists[2].coverUrl, cover(QStringLiteral("road")));
        VH_CO_VERIFY(m_fake.payloadsFor(kSong).isEmpty());
    }

    // Collected pages are never filtered nor given other covers; a reply total below 1 is the
    // number shown; signed out nothing is sent.
    void collectedPage() { VH_RUN_CORO(collectedPageBody()); }
    QCoro::Task<> collectedPageBody()
    {
        m_fake.answer(kOther, KugouOpenApiFake::success(Json::parse(
            "{\"count\": 0, \"playlists\": [{\"name\": \"我喜欢\", \"id\": \"a_2_0\", \"total\": 5, \"pic\": \"http://img.example/a.jpg\"},"
            "{\"name\": \"默认收藏\", \"id\": \"b\"}, {\"name\": \"c\"}, {\"name\": \"d\"}, {\"name\": \"e\", \"total\": 9}]}")));
        KugouMusicHomeService service;
        const KugouMinePlaylistPayload page = co_await service._fetchMineFavoritePlaylists();
        VH_CO_COMPARE(page.total, qint64(5));
        VH_CO_COMPARE(page.playlists.size(), qsizetype(5));
        VH_CO_COMPARE(page.playlists[0].coverUrl, cover(QStringLiteral("a")));
        VH_CO_VERIFY(m_fake.payloadsFor(kSong).isEmpty());
        VH_CO_COMPARE(m_fake.payloadsFor(kOther).last()["size"].get<int>(), 12);

        // The self-made total is the reply's less the hidden ones, never below 0; a list that is
        // no list is an empty page.
        m_fake.answer(kSelf, KugouOpenApiFake::success(Json::parse("{\"total\": 1, \"list\": [{\"name\": \"我喜欢\"}, {\"name\": \"默认收藏\"}]}")));
        const KugouMinePlaylistPayload hiddenOnly = co_await service._fetchMineSelfPlaylists();
        VH_CO_COMPARE(hiddenOnly.total, qint64(0));
        VH_CO_COMPARE(hiddenOnly.rawCount, qint64(2));
        m_fake.answer(kSelf, KugouOpenApiFake::success(Json::parse("{\"total\": 4, \"list\": \"none\"}")));
        const KugouMinePlaylistPayload malformed = co_await service._fetchMineSelfPlaylists();
        VH_CO_COMPARE(malformed.total, qint64(4));
        VH_CO_VERIFY(malformed.playlists.isEmpty());

        KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
        m_fake.clearRecords();
        const KugouMinePlaylistPayload signedOut = co_await service._fetchMineSelfPlaylists();
        VH_CO_COMPARE(signedOut.total, qint64(0));
        VH_CO_VERIFY(m_fake.records().isEmpty());
    }

    // The first body failing, the second (page_index/page_size) answers; both failing raises
    // the last failure.
    void candidates() { VH_RUN_CORO(candidatesBody()); }
    QCoro::Task<> candidatesBody()
    {
        m_fake.answerSequence(kOther, {KugouOpenApiFake::raw(502, QByteArray()),
                                       KugouOpenApiFake::success(Json::parse("{\"list\": [{\"name\": \"Second\"}]}"))});
        KugouMusicHomeService service;
        const KugouMinePlaylistPayload page = co_await service._fetchMineFavoritePlaylists(3, 12);
        VH_CO_COMPARE(page.playlists.size(), qsizetype(1));
        VH_CO_COMPARE(page.playlists[0].playlistName, QStringLiteral("Second"));
        const QList<Json> sent = m_fake.payloadsFor(kOther);
        VH_CO_COMPARE(sent.size(), qsizetype(2));
        VH_CO_COMPARE(sent[0]["page"].get<int>(), 3);
        VH_CO_VERIFY(!sent[1].contains("page"));
        VH_CO_COMPARE(sent[1]["page_index"].get<int>(), 3);
        VH_CO_COMPARE(sent[1]["page_size"].get<int>(), 12);

        m_fake.answer(kSelf, KugouOpenApiFake::failure(30001, QStringLiteral("busy")));
        const Outcome failed = co_await outcomeOf([](KugouMusicHomeService &s) -> QCoro::Task<Json> {
            (void)co_await s._fetchMineSelfPlaylists();
            co_return Json();
        }(service));
        VH_CO_COMPARE(failed.kind, Outcome::requestError);
        VH_CO_COMPARE(m_fake.payloadsFor(kSelf).size(), qsizetype(2));
    }

    // Nine playlists with songs: each first-song read in order and no more than six open at a
    // time; an empty playlist, an empty reply and a failed read keep the list's cover.
    void covers() { VH_RUN_CORO(coversBody()); }
    QCoro::Task<> coversBody()
    {
        Json list = Json::array();
        for (int i = 0; i < 9; ++i)
            list.push_back(Json{{"name", "P" + std::to_string(i)}, {"id", "p" + std::to_string(i)}, {"total", 2},
                                {"pic", "http://img.example/list" + std::to_string(i) + ".jpg"}});
        list[3]["total"] = 0;
        m_fake.answer(kSelf, KugouOpenApiFake::success(Json{{"list", list}}));
        m_fake.handle(kSong, [](const Json &payload) {
            const QString id = idOf(payload);
            if (id == QStringLiteral("p5"))
                return KugouOpenApiFake::raw(502, QByteArray());
            // p6 answers the second body only; p7 has no picture.
            if (id == QStringLiteral("p6") && payload.contains("playlist_id"))
                return KugouOpenApiFake::success(Json{{"songs", Json::array()}});
            if (id == QStringLiteral("p7"))
                return KugouOpenApiFake::success(Json{{"list", Json::array({Json{{"name", "x"}}})}});
            return firstSongOf(payload, 40);
        });
        KugouMusicHomeService service;
        const KugouMinePlaylistPayload page = co_await service._fetchMineSelfPlaylists();
        VH_CO_COMPARE(page.playlists.size(), qsizetype(9));
        for (int i = 0; i < 9; ++i) {
            const QString id = QStringLiteral("p") + QString::number(i);
            VH_CO_COMPARE(page.playlists[i].playlistId, id);
            const bool keeps = i == 3 || i == 5 || i == 7;
            VH_CO_COMPARE(page.playlists[i].coverUrl, keeps ? cover(QStringLiteral("list") + QString::number(i)) : cover(QStringLiteral("song-") + id));
        }
        VH_CO_VERIFY(m_fake.peakOpenRequests() <= KugouMusicHomeService::kCoverFetchesInFlight);
        VH_CO_VERIFY(m_fake.peakOpenRequests() > 1);
    }

    // A playlist's songs: three id keys, 40 a page, "other" by default, sent signed out too.
    void playlistSongs() { VH_RUN_CORO(playlistSongsBody()); }
    QCoro::Task<> playlistSongsBody()
    {
        KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
        KugouMusicHomeService service;
        VH_CO_VERIFY((co_await service._fetchFavoritePlaylistSongs(1, QStringLiteral("  "), QString())).isEmpty());
        VH_CO_VERIFY(m_fake.records().isEmpty());

        m_fake.answer(kSong, KugouOpenApiFake::success(Json::parse("{\"songs\": []}")));
        VH_CO_VERIFY((co_await service._fetchFavoritePlaylistSongs(0, QStringLiteral(" 55 "), QStringLiteral(" "))).isEmpty());
        const QList<Json> sent = m_fake.payloadsFor(kSong);
        VH_CO_COMPARE(sent.size(), qsizetype(3));
        VH_CO_COMPARE(sent[0]["playlistid"].get<std::string>(), std::string("55"));
        VH_CO_COMPARE(sent[1]["playlist_id"].get<std::string>(), std::string("55"));
        VH_CO_COMPARE(sent[2]["playlistId"].get<std::string>(), std::string("55"));
        VH_CO_COMPARE(sent[0]["type"].get<std::string>(), std::string("other"));
        VH_CO_COMPARE(sent[0]["page"].get<int>(), 1);
        VH_CO_COMPARE(sent[0]["size"].get<int>(), 40);

        // The second body answers with songs; the nameless one is dropped.
        m_fake.clearRecords();
        m_fake.answerSequence(kSong, {KugouOpenApiFake::raw(502, QByteArray()),
                                      KugouOpenApiFake::success(Json::parse(
                                          "{\"list\": [{\"song_name\": \"\"}, {\"name\": \"Rain\", \"hash\": \"H1\", \"audio_id\": \"9\"}]}"))});
        const QList<KugouPlaylistSong> songs = co_await service._fetchFavoritePlaylistSongs(2, QStringLiteral("55"), QStringLiteral("self"));
        VH_CO_COMPARE(songs.size(), qsizetype(1));
        VH_CO_COMPARE(songs[0].songName, QStringLiteral("Rain"));
        VH_CO_COMPARE(m_fake.payloadsFor(kSong).size(), qsizetype(2));
        VH_CO_COMPARE(m_fake.payloadsFor(kSong)[1]["type"].get<std::string>(), std::string("self"));

        m_fake.clearAnswers();
        m_fake.answer(kSong, KugouOpenApiFake::raw(502, QByteArray()));
        const Outcome failed = co_await outcomeOf([](KugouMusicHomeService &s) -> QCoro::Task<Json> {
            (void)co_await s._fetchFavoritePlaylistSongs(1, QStringLiteral("55"), QString());
            co_return Json();
        }(service));
        VH_CO_COMPARE(failed.message, QStringLiteral("歌单歌曲加载失败"));
    }

    // A page that closes drops its service while a request waits: the request keeps the service
    // until it ends and still tries every body.
    void serviceReleasedMidRequest() { VH_RUN_CORO(serviceReleasedMidRequestBody()); }
    QCoro::Task<> serviceReleasedMidRequestBody()
    {
        m_fake.clearRecords();
        m_fake.clearAnswers();
        KugouOpenApiFake::Answer slowEmpty = KugouOpenApiFake::success(Json::parse("{\"songs\": []}"));
        slowEmpty.delayMs = 150;
        m_fake.answer(kSong, slowEmpty);
        auto service = std::make_shared<KugouMusicHomeService>();
        QCoro::Task<QList<KugouPlaylistSong>> pending = service->_fetchFavoritePlaylistSongs(1, QStringLiteral("55"), QString());
        std::weak_ptr<KugouMusicHomeService> watched = service;
        service.reset();
        VH_CO_VERIFY(!watched.expired());
        VH_CO_VERIFY((co_await std::move(pending)).isEmpty());
        VH_CO_COMPARE(m_fake.payloadsFor(kSong).size(), qsizetype(3));
        VH_CO_VERIFY(watched.expired());
    }
};

VH_TEST_CLASS(KugouPlaylistsTest)
#include "kugou_playlists_test.moc"
