/*
 * Drives the favourite operations of KugouMusicHomeService against an HTTP fake: songs, singers,
 * albums and playlists, plus creating, renaming and deleting playlists. Each slot runs a coroutine
 * body that scripts the fake's answers by path, calls the service, then compares the returned
 * state or error with the expected one and often the payloads the fake recorded. Song overrides
 * and their clock are static state of the service, so init() resets them before every slot
 * together with the sign-in, the answers and the records. Time moves only when a test adds to
 * m_now, which is how an override is made to expire.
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
using Service = KugouMusicHomeService;

namespace {

// The other two test classes start their fakes on different loopback hosts, so the three never
// share an address.
const QHostAddress kFakeHost(QStringLiteral("127.0.68.16"));
const QString kSelf = QString::fromLatin1(KugouOpenApiPaths::favoriteSelfList);
const QString kSong = QString::fromLatin1(KugouOpenApiPaths::favoriteSong);
const QString kOperSong = QString::fromLatin1(KugouOpenApiPaths::favoriteOperSong);
const QString kOperSinger = QString::fromLatin1(KugouOpenApiPaths::favoriteOperSinger);

// The single container is the default one, so a song favourite or unfavourite is expected to carry
// playlist_id u9_1_0.
Json containers() { return Json::parse("{\"list\": [{\"name\": \"默认收藏\", \"id\": \"u9_1_0\", \"total\": 0}]}"); }

// {"error_code": 0, "status": 0}: success for the favourite operations.
KugouOpenApiFake::Answer accepted(const Json &data = Json())
{
    // The "data" key is left out altogether when no data is given, which is what a bare accepted()
    // sends; a JSON null cannot be sent through this helper.
    Json body{{"error_code", 0}, {"status", 0}, {"error_msg", ""}};
    if (!data.is_null())
        body["data"] = data;
    return KugouOpenApiFake::raw(200, QByteArray::fromStdString(body.dump()));
}

// Each pair is a song id and its extra id. The total stays 0 unless given, even with songs in the
// list, and the lookups below still find their song; only the paging test passes a total of its
// own.
Json listedSongs(const std::vector<std::pair<std::string, std::string>> &songs, qint64 total = 0)
{
    Json list = Json::array();
    for (const auto &song : songs)
        list.push_back(Json{{"song_id", song.first}, {"song_name", "Song"}, {"song_extra_id", song.second}});
    return Json{{"total", total}, {"songs", list}};
}

// Flattens the state to Json so that outcomeOf() can take it like any other call. Whatever the
// service call throws passes through the co_await and ends up in the Outcome.
QCoro::Task<Json> stateOf(QCoro::Task<KugouFavoriteState> call)
{
    // A QCoro task can be moved but not copied, hence the std::move on a parameter taken by value.
    const KugouFavoriteState state = co_await std::move(call);
    co_return Json{{"favorite", state.isFavorite}, {"extra", state.extraId.toStdString()}};
}

} // namespace

// Songs favourited and unfavourited through the favourite container, the favourite
// operations' own reply rule, followed singers, and the song lookups the overrides answer.
class KugouFavoriteOpsTest : public QObject {
    Q_OBJECT
    KugouOpenApiFake m_fake;
    // Milliseconds, read by the service through the clock installed in init().
    qint64 m_now = 1000;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fake.start(kFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }
    void init()
    {
        // The reset comes first, so the sign-in and endpoint set after it are the ones the slot
        // starts with.
        resetRuntime();
        KugouVipLocalConfig::setRuntimeUserAuth(QStringLiteral("884213007"), QStringLiteral("kgUt.9f8e7d6c"));
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
        // These two answers are the default for every slot: one container and no favourite songs.
        // A slot replaces only what it needs, and a lookup that falls through to the service finds
        // nothing.
        m_fake.answer(kSelf, KugouOpenApiFake::success(containers()));
        m_fake.answer(kSong, KugouOpenApiFake::success(listedSongs({})));
        m_now = 1000;
        Service::_setFavoriteOverrideClock([this] { return m_now; });
        Service::_clearFavoriteSongOverrides();
    }
    // The installed clock is static and captures this object. An empty function replaces it before
    // the object goes away, otherwise a later override check in the same process would read
    // through a dangling pointer.
    void cleanupTestCase() { Service::_setFavoriteOverrideClock({}); }

    // "0" is no song, checked before the sign-in; signed out nothing is sent.
    void checks() { VH_RUN_CORO(checksBody()); }
    QCoro::Task<> checksBody()
    {
        Service service;
        KugouVipLocalConfig::setRuntimeUserAuth(QString(), QString());
        // Both conditions fail here, signed out and id "0", so the message shows which check runs
        // first. The blanks around the 0 show that the id is trimmed before it is compared.
        const Outcome zero = co_await outcomeOf(stateOf(service._setSongFavorite(true, QString(), QStringLiteral(" 0 "))));
        VH_CO_COMPARE(zero.message, QStringLiteral("歌曲信息缺失"));
        const Outcome signedOut = co_await outcomeOf(stateOf(service._setSongFavorite(false, QString(), QStringLiteral("5"))));
        VH_CO_COMPARE(signedOut.message, QStringLiteral("请先登录"));
        const Outcome singer = co_await outcomeOf(stateOf(service._setSingerFavorite(true, QStringLiteral("0"))));
        VH_CO_COMPARE(singer.message, QStringLiteral("歌手信息缺失"));
        // Covers all three calls above, since the records were last cleared in init().
        VH_CO_VERIFY(m_fake.records().isEmpty());
    }

    // A favourite with no extra id sends the song id as one; the state comes from the override
    // with no request; the unfavourite before the service lists the song still reaches it with
    // the extra id the favourite used, and the lookup after it answers not favourite.
    void favoriteThenUnfavorite() { VH_RUN_CORO(favoriteThenUnfavoriteBody()); }
    QCoro::Task<> favoriteThenUnfavoriteBody()
    {
        m_fake.answer(kOperSong, accepted());
        Service service;
        // The blanks are trimmed and the empty extra id is filled from the song id, so " 77 "
        // comes back as extra "77" and goes out as both song_id and song_extra_id.
        const Outcome added = co_await outcomeOf(stateOf(service._setSongFavorite(true, QString(), QStringLiteral(" 77 "))));
        VH_CO_COMPARE(added.kind, Outcome::ok);
        VH_CO_COMPARE(added.data, Json({{"favorite", true}, {"extra", "77"}}));
        const Json sent = m_fake.payloadsFor(kOperSong).last();
        VH_CO_COMPARE(sent["cmd"].get<int>(), 1);
        VH_CO_COMPARE(sent["playlist_id"].get<std::string>(), std::string("u9_1_0"));
        VH_CO_COMPARE(sent["song_id"].get<std::string>(), std::string("77"));
        VH_CO_COMPARE(sent["song_extra_id"].get<std::string>(), std::string("77"));

        // Without clearing, the favourite's own requests would still be recorded and the check for
        // no request could not hold.
        m_fake.clearRecords();
        const Outcome state = co_await outcomeOf(stateOf(service._fetchSongFavoriteState(QStringLiteral("77"))));
        VH_CO_COMPARE(state.data, Json({{"favorite", true}, {"extra", "77"}}));
        VH_CO_VERIFY(m_fake.records().isEmpty());

        // Favourited again with its own extra id; the service has not caught up yet.
        (void)co_await outcomeOf(stateOf(service._setSongFavorite(true, QStringLiteral("e77"), QStringLiteral("77"))));
        // Leaves only the unfavourite's requests, so that exactly one operation can be expected
        // below.
        m_fake.clearRecords();
        // No extra id is passed and init() answers with an empty song list, so the "e77" sent must
        // come from the override, where it replaced the earlier "77".
        const Outcome removed = co_await outcomeOf(stateOf(service._setSongFavorite(false, QString(), QStringLiteral("77"))));
        VH_CO_COMPARE(removed.data, Json({{"favorite", false}, {"extra", ""}}));
        const QList<Json> operations = m_fake.payloadsFor(kOperSong);
        VH_CO_COMPARE(operations.size(), qsizetype(1));
        VH_CO_COMPARE(operations[0]["cmd"].get<int>(), 2);
        VH_CO_COMPARE(operations[0]["song_extra_id"].get<std::string>(), std::string("e77"));

        // The service still lists it; the app's unfavourite answers for five minutes.
        m_fake.answer(kSong, KugouOpenApiFake::success(listedSongs({{"77", "e77"}})));
        m_fake.clearRecords();
        const Outcome after = co_await outcomeOf(stateOf(service._fetchSongFavoriteState(QStringLiteral("77"))));
        // The override keeps the extra id it used, "e77", although the unfavourite itself answered
        // with an empty one. A later favourite state can therefore differ in its extra id from the
        // operation's result.
        VH_CO_COMPARE(after.data, Json({{"favorite", false}, {"extra", "e77"}}));
        VH_CO_VERIFY(m_fake.records().isEmpty());
        // The override was recorded with the clock at 1000. Adding the whole lifetime ends it on
        // that very millisecond, so the next lookup reads the service's list and finds the song
        // there.
        m_now += Service::kFavoriteOverrideLifetimeMs;
        const Outcome later = co_await outcomeOf(stateOf(service._fetchSongFavoriteState(QStringLiteral("77"))));
        VH_CO_COMPARE(later.data, Json({{"favorite", true}, {"extra", "e77"}}));
    }

    // Unfavouriting a song nobody favourited sends nothing; one the service lists uses the
    // listed extra id, matched as an integer.
    void unfavoriteLookup() { VH_RUN_CORO(unfavoriteLookupBody()); }
    QCoro::Task<> unfavoriteLookupBody()
    {
        m_fake.answer(kOperSong, accepted());
        Service service;
        // Neither an override nor the list knows song 31, so there is no extra id to send. The
        // call still succeeds and records an unfavourite override, which is checked below.
        const Outcome nothing = co_await outcomeOf(stateOf(service._setSongFavorite(false, QString(), QStringLiteral("31"))));
        VH_CO_COMPARE(nothing.data, Json({{"favorite", false}, {"extra", ""}}));
        VH_CO_VERIFY(m_fake.payloadsFor(kOperSong).isEmpty());
        VH_CO_COMPARE(Service::_favoriteSongOverrideFor(QStringLiteral("31"))->isFavorite, false);

        // "032" and "32" are both 32 as integers, so the lookup takes "x32". The blank extra id
        // passed in the call counts as missing, otherwise no lookup would happen.
        m_fake.answer(kSong, KugouOpenApiFake::success(listedSongs({{"1", "x1"}, {"032", "x32"}})));
        (void)co_await outcomeOf(stateOf(service._setSongFavorite(false, QStringLiteral(" "), QStringLiteral("32"))));
        VH_CO_COMPARE(m_fake.payloadsFor(kOperSong).last()["song_extra_id"].get<std::string>(), std::string("x32"));

        // A library of 2,000 songs without the one looked for: at most 40 pages are read.
        m_fake.handle(kSong, [](const Json &payload) {
            const int page = payload["page"].get<int>();
            std::vector<std::pair<std::string, std::string>> page50;
            // The page number is part of each id, so no page repeats another and 999 is on none of
            // them. Fifty entries make a full page, so the search has no short page to stop at.
            for (int i = 0; i < 50; ++i)
                page50.emplace_back("p" + std::to_string(page) + "_" + std::to_string(i), "");
            return KugouOpenApiFake::success(listedSongs(page50, 2000));
        });
        m_fake.clearRecords();
        const Outcome absent = co_await outcomeOf(stateOf(service._fetchSongFavoriteState(QStringLiteral("999"))));
        VH_CO_COMPARE(absent.data, Json({{"favorite", false}, {"extra", ""}}));
        // 2,000 songs at 50 a page make 40 requests.
        VH_CO_COMPARE(m_fake.payloadsFor(kSong).size(), qsizetype(40));
    }

    // A refusal is a success when the song turns out to be a favourite; otherwise the
    // service's message; a login reported invalid is the expired sign-in.
    void refusals() { VH_RUN_CORO(refusalsBody()); }
    QCoro::Task<> refusalsBody()
    {
        Service service;
        // The same refusal serves both songs below; only the list differs. Song 40 is in it, so
        // the call answers as a favourite with the listed "x40" rather than the default "40". Song
        // 41 is not, so the refusal stands with its message.
        m_fake.answer(kOperSong, KugouOpenApiFake::failure(30002, QStringLiteral("已收藏")));
        m_fake.answer(kSong, KugouOpenApiFake::success(listedSongs({{"40", "x40"}})));
        const Outcome listed = co_await outcomeOf(stateOf(service._setSongFavorite(true, QString(), QStringLiteral("40"))));
        VH_CO_COMPARE(listed.data, Json({{"favorite", true}, {"extra", "x40"}}));
        const Outcome refused = co_await outcomeOf(stateOf(service._setSongFavorite(true, QString(), QStringLiteral("41"))));
        VH_CO_COMPARE(refused.kind, Outcome::requestError);
        VH_CO_COMPARE(refused.message, QStringLiteral("已收藏"));

        // This code maps to authExpired where 30002 gave a requestError. The extra id is passed
        // in, so the unfavourite has no need to look one up first.
        m_fake.answer(kOperSong, KugouOpenApiFake::failure(300003, QStringLiteral("登录失效")));
        const Outcome expired = co_await outcomeOf(stateOf(service._setSongFavorite(false, QStringLiteral("x40"), QStringLiteral("40"))));
        VH_CO_COMPARE(expired.kind, Outcome::authExpired);
    }

    // The reply rule: code 0 alone is success, text data becomes {"value"}; a 502 without a
    // body is the fallback text. Following a singer answers (true, "").
    void operationReplies() { VH_RUN_CORO(operationRepliesBody()); }
    QCoro::Task<> operationRepliesBody()
    {
        Service service;
        m_fake.answer(kOperSinger, accepted(Json("done")));
        // Calls the shared posting step directly, with the common payload alone, because
        // setSingerFavorite returns a state and would hide the reply's data.
        const Outcome text = co_await outcomeOf(service._postFavoriteOperationWithSignature(
            QStringLiteral("关注歌手失败"), kOperSinger, Service::_buildCommonPayload()));
        VH_CO_COMPARE(text.data, Json({{"value", "done"}}));
        const Outcome follow = co_await outcomeOf(stateOf(service._setSingerFavorite(true, QStringLiteral(" 8 "))));
        VH_CO_COMPARE(follow.data, Json({{"favorite", true}, {"extra", ""}}));
        VH_CO_COMPARE(m_fake.payloadsFor(kOperSinger).last()["singer_id"].get<std::string>(), std::string("8"));
        VH_CO_COMPARE(m_fake.payloadsFor(kOperSinger).last()["cmd"].get<int>(), 1);

        // With an empty body there is no service message to show, so the text is the one for the
        // direction asked for, here the unfollow.
        m_fake.answer(kOperSinger, KugouOpenApiFake::raw(502, QByteArray()));
        const Outcome down = co_await outcomeOf(stateOf(service._setSingerFavorite(false, QStringLiteral("8"))));
        VH_CO_COMPARE(down.message, QStringLiteral("取消关注歌手失败"));
    }

    // Songs into and out of a playlist; create, rename and delete with their codes.
    void playlistMutations() { VH_RUN_CORO(playlistMutationsBody()); }
    QCoro::Task<> playlistMutationsBody()
    {
        Service service;
        m_fake.answer(kOperSong, accepted());
        // The playlist id is trimmed and the song id doubles as the extra id, as with a favourite.
        // The target is an ordinary playlist, though, so no favourite override may be recorded for
        // song 88.
        co_await service._addSongToMinePlaylist(QStringLiteral(" p1 "), QStringLiteral("88"));
        const Json added = m_fake.payloadsFor(kOperSong).last();
        VH_CO_COMPARE(added["cmd"].get<int>(), 1);
        VH_CO_COMPARE(added["playlist_id"].get<std::string>(), std::string("p1"));
        VH_CO_COMPARE(added["song_extra_id"].get<std::string>(), std::string("88"));
        VH_CO_VERIFY(!Service::_favoriteSongOverrideFor(QStringLiteral("88")));
        m_fake.clearRecords();
        // Wraps a task without a result into one that outcomeOf() takes. The service is passed as
        // a parameter, since a coroutine frame keeps its parameters but not the captures of the
        // lambda it came from.
        const Outcome noExtra = co_await outcomeOf([](Service &s) -> QCoro::Task<Json> {
            // A blank extra id is refused before anything is sent. Unlike unfavouriting, removal
            // from a playlist does not look the id up.
            co_await s._removeSongFromMinePlaylist(QStringLiteral("p1"), QStringLiteral(" "), QStringLiteral("88"));
            co_return Json();
        }(service));
        VH_CO_COMPARE(noExtra.message, QStringLiteral("歌曲关联信息缺失，请刷新歌单后重试"));
        VH_CO_VERIFY(m_fake.records().isEmpty());
        const Outcome emptyName = co_await outcomeOf([](Service &s) -> QCoro::Task<Json> {
            co_await s._createMinePlaylist(QStringLiteral("  "));
            co_return Json();
        }(service));
        VH_CO_COMPARE(emptyName.message, QStringLiteral("歌单名称不能为空"));
        const QString addList = QString::fromLatin1(KugouOpenApiPaths::favoriteAddList);
        m_fake.answer(addList, KugouOpenApiFake::success(Json::object()));
        co_await service._createMinePlaylist(QStringLiteral(" Night "));
        VH_CO_COMPARE(m_fake.payloadsFor(addList).last()["name"].get<std::string>(), std::string("Night"));

        using Code = KugouPlaylistMutationErrorCode;
        // The public playlist methods return a ServiceResult instead of throwing, so this reduces
        // one to its error code; an empty optional is the success case.
        const auto codeOf = [](QCoro::Task<ServiceResult<void>> call) -> QCoro::Task<std::optional<Code>> {
            const ServiceResult<void> result = co_await std::move(call);
            co_return result ? std::nullopt : kugouPlaylistMutationCode(result.failure());
        };
        // The name comes first and the playlist id second. Both are empty here, so the id is shown
        // to be checked before the name.
        VH_CO_COMPARE(co_await codeOf(service.renameMinePlaylist(QString(), QString())), std::optional<Code>(Code::invalidPlaylistId));
        VH_CO_COMPARE(co_await codeOf(service.renameMinePlaylist(QStringLiteral(" "), QStringLiteral("p1"))),
                      std::optional<Code>(Code::emptyPlaylistName));
        const QString modify = QString::fromLatin1(KugouOpenApiPaths::favoriteModifyList);
        const QString remove = QString::fromLatin1(KugouOpenApiPaths::favoriteDeleteList);
        // The same service code, 30010, becomes renameFailed here and deleteFailed below: the
        // operation picks the error, not the number.
        m_fake.answer(modify, KugouOpenApiFake::failure(30010, QStringLiteral("名称重复")));
        VH_CO_COMPARE(co_await codeOf(service.renameMinePlaylist(QStringLiteral("A"), QStringLiteral("p1"))), std::optional<Code>(Code::renameFailed));
        m_fake.answer(remove, KugouOpenApiFake::failure(30010, QStringLiteral("busy")));
        VH_CO_COMPARE(co_await codeOf(service.deleteMinePlaylist(QStringLiteral("e1"))), std::optional<Code>(Code::deleteFailed));
        m_fake.answer(remove, KugouOpenApiFake::success(Json::object()));
        VH_CO_COMPARE(co_await codeOf(service.deleteMinePlaylist(QStringLiteral(" e1 "))), std::optional<Code>());
        VH_CO_COMPARE(m_fake.payloadsFor(remove).last()["playlist_extra_id"].get<std::string>(), std::string("e1"));
        // An invalid login is the exception: it gives loginRequired rather than deleteFailed and
        // also drops the stored sign-in, so the delete after it is made signed out.
        m_fake.answer(remove, KugouOpenApiFake::failure(300003, QStringLiteral("登录失效")));
        VH_CO_COMPARE(co_await codeOf(service.deleteMinePlaylist(QStringLiteral("e1"))), std::optional<Code>(Code::loginRequired));
        VH_CO_VERIFY(!KugouVipLocalConfig::hasUserAuth());
        VH_CO_COMPARE(co_await codeOf(service.deleteMinePlaylist(QStringLiteral("e1"))), std::optional<Code>(Code::loginRequired));
        VH_CO_COMPARE(kugouPlaylistMutationFailure(Code::renameFailed).message,
                      QStringLiteral("KugouPlaylistMutationException: renameFailed"));
        VH_CO_COMPARE(toString(Code::loginRequired), QStringLiteral("KugouPlaylistMutationErrorCode.loginRequired"));
    }

    // Albums and playlists: collecting takes the new extra id from the reply; uncollecting
    // needs one, found in the collection when not given; the album search stops at a short page.
    void albumsAndPlaylists() { VH_RUN_CORO(albumsAndPlaylistsBody()); }
    QCoro::Task<> albumsAndPlaylistsBody()
    {
        Service service;
        const QString albums = QString::fromLatin1(KugouOpenApiPaths::favoriteAlbumList);
        const QString operAlbum = QString::fromLatin1(KugouOpenApiPaths::favoriteOperAlbum);
        // The request carries the album id "5" as its extra id because none is known yet; the
        // state then takes "ae5" from this reply.
        m_fake.answer(operAlbum, accepted(Json{{"album_extra_id", "ae5"}}));
        const Outcome collected = co_await outcomeOf(stateOf(service._setAlbumFavorite(QStringLiteral("5"), true)));
        VH_CO_COMPARE(collected.data, Json({{"favorite", true}, {"extra", "ae5"}}));
        VH_CO_COMPARE(m_fake.payloadsFor(operAlbum).last()["album_extra_id"].get<std::string>(), std::string("5"));

        Json page = Json::array();
        // Ids run from 100 to 138, so album 5 is absent. The 39 entries fall one short of the page
        // size of 40, which ends the search after one request although the total claims 100.
        for (int i = 0; i < 39; ++i)
            page.push_back(Json{{"album_id", std::to_string(100 + i)}, {"album_extra_id", "x"}});
        m_fake.answer(albums, KugouOpenApiFake::success(Json{{"total", 100}, {"list", page}}));
        m_fake.clearRecords();
        // The "ae5" returned a moment ago is not remembered: albums have no override here, so the
        // extra id has to be found in the collection.
        const Outcome missing = co_await outcomeOf(stateOf(service._setAlbumFavorite(QStringLiteral("5"), false)));
        VH_CO_COMPARE(missing.message, QStringLiteral("收藏专辑信息缺失"));
        VH_CO_COMPARE(m_fake.payloadsFor(albums).size(), qsizetype(1));
        VH_CO_COMPARE(m_fake.payloadsFor(albums)[0]["size"].get<int>(), 40);
        VH_CO_VERIFY(m_fake.payloadsFor(operAlbum).isEmpty());

        const QString other = QString::fromLatin1(KugouOpenApiPaths::favoriteOtherList);
        const QString operPlaylist = QString::fromLatin1(KugouOpenApiPaths::favoriteOperPlaylist);
        // The listed "012" matches the "12" asked for as an integer, which yields the extra id
        // "pe12" for the request.
        m_fake.answer(other, KugouOpenApiFake::success(Json::parse("{\"list\": [{\"id\": \"012\", \"extra_id\": \"pe12\"}]}")));
        m_fake.answer(operPlaylist, accepted());
        const Outcome uncollected = co_await outcomeOf(
            stateOf(service._setPlaylistFavorite(QStringLiteral("/favorite/playlist"), KugouBiPages::userFavorite, false, QString(), QStringLiteral("12"))));
        VH_CO_COMPARE(uncollected.data, Json({{"favorite", false}, {"extra", ""}}));
        const Json sent = m_fake.payloadsFor(operPlaylist).last();
        VH_CO_COMPARE(sent["cmd"].get<int>(), 2);
        VH_CO_COMPARE(sent["playlist_extra_id"].get<std::string>(), std::string("pe12"));
        // The fake still lists the playlist, so it is a favourite again right after being
        // uncollected. For songs an override would have answered instead.
        const Outcome state = co_await outcomeOf(stateOf(service._fetchPlaylistFavoriteState(QStringLiteral("12"))));
        VH_CO_COMPARE(state.data, Json({{"favorite", true}, {"extra", "pe12"}}));
    }
};

VH_TEST_CLASS(KugouFavoriteOpsTest)
#include "kugou_favorite_ops_test.moc"
