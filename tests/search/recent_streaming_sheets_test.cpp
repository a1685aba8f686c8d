/*
 * Tests the actions behind the sheets for recently played streaming tracks against local servers:
 * a simulated player, a fake Kugou API and a fake Apple Music API. `initTestCase` brings them up
 * once; the coroutine bodies then run the app's actions on bare widgets and judge them by the
 * recorded requests and the toasts shown. The remaining slots check which sheet a song is sent to
 * and how albums, artists and songs are chosen. Scripted answers, records, login mode and runtime
 * tokens outlast a slot, so a body has to set or clear what it depends on.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/widgets/apple_music_song_links.h"
#include "applemusic/support/fake_apple_music_api.h"
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "core/localization/hardcoded_ui_text.h"
#include "kit/navigation/navigator.h"
#include "screens/recent_music/recent_streaming_sheets.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/recent_music_action_sheet.h"
#include "kit/widgets/music/song_picker_sheet.h"
#include "search/streaming_loopback.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using kugoufake::KugouOpenApiFake;
using vhtest::FakeAppleMusicApi;
using namespace RecentStreamingSheets;

namespace {

const QString kPlayer = QStringLiteral("127.0.185.40");
const QString kKugouApi = QStringLiteral("127.0.185.42");
const QString kAppleApi = QStringLiteral("127.0.185.43");

// An empty platform or id leaves the field unset instead of storing an empty text, so a row can
// describe a song known by its path alone.
MusicModel streamingSong(const QString &path, const QString &platform, const QString &id)
{
    MusicModel::Builder b(QStringLiteral("Blue"), path);
    b.set(MusicModel::Text::title, QStringLiteral("Blue"));
    b.set(MusicModel::Text::artist, QStringLiteral("Ann"));
    if (!platform.isEmpty())
        b.set(MusicModel::Text::sourcePlatform, platform);
    if (!id.isEmpty())
        b.set(MusicModel::Text::sourceId, id);
    return b.build();
}

// Finds toasts as child widgets at any depth, so only those raised under this window count. A
// toast already destroyed is no longer listed, hence the callers look right after the action.
QStringList toastsOn(QWidget *window)
{
    QStringList texts;
    for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
        texts << toast->message();
    return texts;
}

KugouSong kugouSong(const QString &id, const QString &name, const QString &singer)
{
    KugouSong song;
    song.songId = id;
    song.songName = name;
    song.singerName = singer;
    return song;
}

template <typename T>
QCoro::Task<T> answered(T value)
{
    co_return value;
}

// The Apple Music add's picker and playlist write, stood in for while it lives.
struct ApplePickAndWrite {
    // `writes` is kept by reference in the installed function, so the caller's counter must
    // outlive this object.
    ApplePickAndWrite(std::function<void()> whilePicking, ServiceResult<bool> written, int &writes)
    {
        AppleMusicItem playlist;
        playlist.id = QStringLiteral("p.1");
        // The playlists offered are ignored and `p.1` is picked each time. `whilePicking` runs
        // before the pick is handed back, so the action goes on with whatever it changed, such as
        // a deleted page.
        standInForTesting<ItemPicker<AppleMusicItem>>() = [whilePicking, playlist](QWidget *, QList<AppleMusicItem>) {
            whilePicking();
            return answered(std::optional<AppleMusicItem>(playlist));
        };
        // Counts first, so a write with wrong arguments is counted too. The prepared answer is
        // given only for playlist `p.1` with exactly the song 1440857781; other arguments get
        // false.
        standInForTesting<ApplePlaylistWrite>() = [written, &writes](QString playlistId, QStringList songIds) {
            ++writes;
            return answered(playlistId == QLatin1String("p.1") && songIds == QStringList{QStringLiteral("1440857781")}
                                ? written
                                : ServiceResult<bool>(false));
        };
    }
    ~ApplePickAndWrite()
    {
        standInForTesting<ItemPicker<AppleMusicItem>>() = {};
        standInForTesting<ApplePlaylistWrite>() = {};
    }
};

} // namespace

// The sheets of recently played streaming tracks: the dispatch through the installed handlers,
// the Apple Music album address rules and actions, the Kugou resolution order.
class RecentStreamingSheetsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_kugou;
    FakeAppleMusicApi m_apple;

    // Both searches succeed with empty lists, so nothing found can name a singer. The action must
    // ask the singer search exactly once and then say that the singer is missing.
    QCoro::Task<> kugouSingerMissingBody()
    {
        kugoutest::resetRuntime();
        kugoutest::setConfig(ConfigKeys::kugouOpenApiEndpoint, m_kugou.baseUrl());
        // Answers and records remain from earlier use of the fake; the count of one request below
        // needs a clean start.
        m_kugou.clearAnswers();
        m_kugou.clearRecords();
        m_kugou.answer(QString::fromLatin1(KugouOpenApiPaths::searchSong), KugouOpenApiFake::success(Json{{"list", Json::array()}}));
        m_kugou.answer(QString::fromLatin1(KugouOpenApiPaths::searchSinger), KugouOpenApiFake::success(Json{{"list", Json::array()}}));
        QWidget window;
        window.resize(400, 600);
        SongTexts texts;
        texts.title = QStringLiteral("晴天");
        texts.artist = QStringLiteral("周末乐队");
        co_await openKugouSinger(&window, texts, QString(), QStringLiteral("周末乐队"), QString(), QString());
        VH_CO_COMPARE(m_kugou.payloadsFor(QString::fromLatin1(KugouOpenApiPaths::searchSinger)).size(), qsizetype(1));
        VH_CO_COMPARE(toastsOn(&window), QStringList{localizeHardcodedUiText(kSingerMissing)});
    }

    // Runs three cases in a row on shared state: no song id, a sign-in that fails, and an album
    // found by its name. Each case relies on the login mode and tokens set just before it, so the
    // steps cannot be reordered freely.
    QCoro::Task<> appleActionsBody()
    {
        // Drops requests from the setup and earlier slots, so that the emptiness check below
        // speaks only of the two refused actions.
        m_sim->http().clearRequests();
        QWidget window;
        window.resize(400, 600);
        auto service = std::make_shared<AppleMusicService>();
        // No song id: refused before the player is asked.
        const AppleMusicTrack noId = appleTrackOf(streamingSong(QStringLiteral("x"), QStringLiteral("com.velmora.vlmapplemusic"), QString()), QString());
        co_await appleAddToLibrary(&window, service, noId);
        co_await appleAddToPlaylist(&window, service, noId);
        VH_CO_COMPARE(toastsOn(&window), (QStringList{localizeHardcodedUiText(QStringLiteral("歌曲信息缺失，暂时无法添加到资料库")),
                                                      localizeHardcodedUiText(QStringLiteral("歌曲信息缺失，暂时无法添加到歌单"))}));
        VH_CO_VERIFY(m_sim->http().requests().isEmpty());

        // A sign-in that leaves no user token makes the library call throw: the action's
        // failure toast, not a silent end.
        m_sim->bridges().apple.login = devicesim::SimBridges::Apple::Login::noUserToken;
        // With no tokens to reuse, the action depends on the sign-in whose mode was set above.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        // A second window, because the first may still hold the two refusal toasts, which
        // `toastsOn` would list as well.
        QWidget other;
        other.resize(400, 600);
        const AppleMusicTrack track = appleTrackOf(streamingSong(QStringLiteral("x"), QStringLiteral("com.velmora.vlmapplemusic"), QStringLiteral("1440857781")),
                                                   QStringLiteral("1440857781"));
        co_await appleAddToLibrary(&other, service, track);
        VH_CO_COMPARE(toastsOn(&other), QStringList{localizeHardcodedUiText(QStringLiteral("添加到资料库失败"))});
        // The failure has to come before the Apple Music API is asked, so the fake must have seen
        // no library request.
        VH_CO_VERIFY(m_apple.requestsTo(QStringLiteral("/v1/me/library")).isEmpty());
        // The mode belongs to the shared simulator and would otherwise make sign-ins fail in later
        // steps and slots.
        m_sim->bridges().apple.login = devicesim::SimBridges::Apple::Login::tokensInData;

        // An album address without an album id: the catalogue search by album name decides.
        m_apple.developerToken = m_sim->bridges().apple.developerToken;
        // The app gets the same developer token as the fake API, so both sides agree, and a user
        // token, so this case does not depend on the failed sign-in before it.
        AppleMusicLocalConfig::setRuntimeTokens(m_sim->bridges().apple.developerToken, QStringLiteral("1.4.2"), m_sim->bridges().apple.userToken);
        m_apple.requests.clear();
        AppleMusicTrack byName = track;
        // The number follows `song` and not `album`, so it does not count as an album id; the row
        // "no album segment" of `appleAlbumAddress_data` checks the same rule.
        byName.targetUrl = QStringLiteral("https://music.example/cn/song/blue/1440857781");
        byName.albumName = QStringLiteral("Blue LP");
        co_await appleOpenAlbum(&other, service, byName);
        VH_CO_COMPARE(m_apple.requestsTo(QStringLiteral("/v1/catalog/cn/search")).size(), 1);
        // The song's title is `Blue`, so the term `Blue LP` shows that the album name was searched
        // for.
        VH_CO_COMPARE(m_apple.requestsTo(QStringLiteral("/v1/catalog/cn/search")).first().queryValue(QStringLiteral("term")), QStringLiteral("Blue LP"));
        // The tokens are runtime state of the app; clearing them keeps later slots from starting
        // signed in.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }

    // Picks a playlist over a page under a navigator; the page goes during the pick when asked.
    QCoro::Task<> applePickedPlaylistBody(bool pageGoes, ServiceResult<bool> written, int wantedWrites, QString wantedToast)
    {
        // Toasts are read from this outer window, which is still there after the page has been
        // deleted.
        QWidget window;
        window.resize(400, 600);
        auto *root = new Navigator(&window);
        // The navigator owns the page and deletes it with the window, unless the pick has done so
        // before. The QPointer turns null on deletion, so it never dangles.
        QPointer<QWidget> page = new QWidget(root);
        int writes = 0;
        const ApplePickAndWrite standIns([&page, pageGoes] { if (pageGoes) delete page.data(); }, written, writes);
        const AppleMusicTrack track = appleTrackOf(streamingSong(QStringLiteral("x"), QStringLiteral("com.velmora.vlmapplemusic"), QStringLiteral("1440857781")),
                                                   QStringLiteral("1440857781"));
        co_await appleAddToPlaylist(page, std::make_shared<AppleMusicService>(), track);
        VH_CO_COMPARE(writes, wantedWrites);
        // An empty `wantedToast` means that no toast at all may appear, not one with an empty
        // text.
        VH_CO_COMPARE(toastsOn(&window), wantedToast.isEmpty() ? QStringList() : QStringList{localizeHardcodedUiText(wantedToast)});
    }

private Q_SLOTS:
    void initTestCase()
    {
        vhtest::keepStreamingServicesOnLoopback();
        QString error;
        m_sim = kugoutest::startPlayer(kPlayer, &error);
        QVERIFY2(m_sim, qPrintable(error));
        kugoutest::selectPlayer(kPlayer);
        QVERIFY(m_kugou.start(QHostAddress(kKugouApi)));
        m_kugou.setPkey(QStringLiteral("kgpk_test_5e1f"));
        QVERIFY(m_apple.start(QHostAddress(kAppleApi)));
        // The address is read after `start`, once the fake is listening. The Kugou endpoint is set
        // in the slot's body instead, after the runtime has been reset there.
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_apple.baseUrl(), PreferencesUtils::instance(),
                                       SecretStore::instance()));
    }
    void cleanupTestCase()
    {
        // The handlers that `dispatch` installs outlive its rows and refer to the local list
        // `calls`, so none may stay installed.
        for (auto type : {RecentMusicActionSheetType::appleMusic, RecentMusicActionSheetType::netease, RecentMusicActionSheetType::kugou})
            RecentMusicActionSheet::streamingSheet(type) = {};
        // The app lets go of the player first; only then is the simulator destroyed.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    // `sheet` is either the name of a sheet type, which expects one handler call, or `toast`,
    // which expects one message and no call, or `local`, which expects neither.
    void dispatch_data()
    {
        QTest::addColumn<MusicModel>("song");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("songId");
        // The spaces around 55 must be gone by the time the id reaches the handler.
        QTest::newRow("apple by source") << streamingSong(QStringLiteral("x"), QStringLiteral("com.velmora.vlmapplemusic"), QStringLiteral(" 55 "))
                                         << "RecentMusicActionSheetType.appleMusic" << "55";
        QTest::newRow("netease by source") << streamingSong(QStringLiteral("x"), QStringLiteral("com.velmora.vlmcloudmusic"), QStringLiteral("77"))
                                           << "RecentMusicActionSheetType.netease" << "77";
        QTest::newRow("kugou by source") << streamingSong(QStringLiteral("x"), QStringLiteral("com.velmora.kugouhifi"), QStringLiteral("9"))
                                         << "RecentMusicActionSheetType.kugou" << "9";
        // The path names a streaming app, so the song is not taken for a library song, but the
        // rest cannot be read. No handler is called and the user gets a message.
        QTest::newRow("unparsable recent-play path") << streamingSong(QStringLiteral("vlmmedia://com.velmora.kugouhifi/bad"), QString(), QString())
                                                     << "toast" << "";
        QTest::newRow("library song") << streamingSong(QStringLiteral("/music/a.flac"), QString(), QString()) << "local" << "";
    }
    void dispatch()
    {
        QFETCH(MusicModel, song);
        QFETCH(QString, sheet);
        QFETCH(QString, songId);
        QStringList calls;
        for (auto type : {RecentMusicActionSheetType::appleMusic, RecentMusicActionSheetType::netease, RecentMusicActionSheetType::kugou})
            RecentMusicActionSheet::streamingSheet(type) = [&calls, type](const RecentStreamingSheetRequest &request) {
                // All handlers write to one list, so a song sent to a wrong sheet or to two sheets
                // shows up as well. The first row gives `RecentMusicActionSheetType.appleMusic 55
                // r-`: `r` for the remove callback passed in, `-` for the favorite action left
                // out.
                calls << recentMusicActionSheetTypeName(type) + u' ' + request.songId + u' ' + (request.onRemoveRecent ? u'r' : u'-')
                             + (request.showFavoriteAction ? u'f' : u'-');
            };
        QWidget window;
        window.resize(400, 600);
        RecentMusicActionSheet::show(&window, song, {}, [] {}, false);
        if (sheet.startsWith(QLatin1String("RecentMusicActionSheetType."))) {
            QCOMPARE(calls, QStringList{sheet + u' ' + songId + QStringLiteral(" r-")});
            QCOMPARE(recentMusicActionSheetTypeName(resolveRecentMusicActionSheetType(song)), sheet);
        } else {
            QVERIFY(calls.isEmpty());
            QCOMPARE(toastsOn(&window).size(), qsizetype(sheet == QLatin1String("toast") ? 1 : 0));
        }
        // Without an installed sheet a streaming origin says it is not supported.
        RecentMusicActionSheet::streamingSheet(RecentMusicActionSheetType::kugou) = {};
        if (sheet == QLatin1String("RecentMusicActionSheetType.kugou")) {
            RecentMusicActionSheet::show(&window, song, {});
            // The handler took the first call without a toast, so the single one found here comes
            // from the second call.
            QCOMPARE(toastsOn(&window).size(), qsizetype(1));
        }
    }

    void appleAlbumAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        // The id is the segment after the name, and the query `i=99` plays no part. The title
        // comes from the path with hyphens turned into spaces, and it wins over the given album
        // name `Other`.
        QTest::newRow("album path with a song query") << "https://music.example/cn/album/some-album-name/1234567?i=99" << "Other"
                                                      << "1234567" << "some album name";
        // The percent code is decoded as well: `caf%C3%A9-blue` becomes `café blue`.
        QTest::newRow("encoded name") << "https://music.example/cn/album/caf%C3%A9-blue/42" << "" << "42" << "café blue";
        // Without an `album` segment the id is empty, even though the path ends in a number, and
        // the given album name becomes the title.
        QTest::newRow("no album segment") << "https://music.example/cn/song/blue/1234567" << "Blue LP" << "" << "Blue LP";
        // With neither a name in the path nor a given album name, a fixed text serves as the
        // title.
        QTest::newRow("album last, no id") << "https://music.example/cn/album" << "" << "" << "专辑";
        // An empty address leaves the given name, trimmed of its spaces.
        QTest::newRow("not a url") << "" << " Blue " << "" << "Blue";
    }
    void appleAlbumAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, album);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QCOMPARE(AppleMusicSongLinks::_extractAlbumIdFromDeeplink(url), id);
        QCOMPARE(AppleMusicSongLinks::_extractAlbumTitleFromDeeplink(url, album), title);
    }

    void appleChoices()
    {
        // The id spells out title and artist, so each comparison shows which entry was chosen.
        auto item = [](const QString &title, const QString &artist) {
            AppleMusicItem a;
            a.id = title + u'/' + artist;
            a.title = title;
            a.subtitle = artist;
            return a;
        };
        AppleMusicTrack track;
        track.albumName = QStringLiteral("Blue");
        track.artistName = QStringLiteral("Ann");
        // Both titles match, as case is ignored. The second entry wins because its artist `Ann &
        // Co` contains `Ann`.
        QCOMPARE(_bestAppleAlbum({item("Blue", "Bo"), item("blue", "Ann & Co")}, track)->id, QStringLiteral("blue/Ann & Co"));
        // No entry matches in both respects: the right title with another artist beats the right
        // artist with another title, even from second place.
        QCOMPARE(_bestAppleAlbum({item("Red", "Ann"), item("BLUE", "Bo")}, track)->id, QStringLiteral("BLUE/Bo"));
        // A list without a matching title still yields an album; only the empty list below yields
        // none.
        QCOMPARE(_bestAppleAlbum({item("Red", "Ann")}, track)->id, QStringLiteral("Red/Ann"));
        QVERIFY(!_bestAppleAlbum({}, track));

        track.id = QStringLiteral("12");
        track.artistName = QStringLiteral(" Ann  Lee ");
        // The name is trimmed and lower-cased, and the run of two spaces becomes one underscore,
        // so ` Ann  Lee ` with id 12 gives `artist_ann_lee_12`.
        QCOMPARE(AppleMusicSongLinks::artistItemFor(track.artistName, track.id, track.artworkUrl, track.targetUrl)->id, QStringLiteral("artist_ann_lee_12"));
    }

    void kugouSongOrder()
    {
        SongTexts texts;
        texts.title = QStringLiteral("Blue");
        texts.artist = QStringLiteral("ann");
        const QList<KugouSong> found{kugouSong("1", "Other", "Ann"), kugouSong("2", "blue", "Bo"), kugouSong("3", "BLUE", "Ann Lee")};
        // A known id decides alone once its spaces are trimmed: song 2 is chosen although its
        // singer `Bo` does not match.
        QCOMPARE(_pickKugouSong(found, texts, QStringLiteral(" 2 "))->songId, QStringLiteral("2"));
        // Without an id, title and singer must both match, ignoring case. Song 2 fails on the
        // singer, while song 3 passes because `Ann Lee` contains `ann`.
        QCOMPARE(_pickKugouSong(found, texts, QString())->songId, QStringLiteral("3"));
        // An id that is not in the list counts as none, so the choice falls back to title and
        // singer.
        QCOMPARE(_pickKugouSong(found, texts, QStringLiteral("99"))->songId, QStringLiteral("3"));
        texts.artist = QStringLiteral("Zed");
        // With no matching singer the first entry is taken, although song 2 has the right title.
        // Unlike in `_bestAppleAlbum`, the title alone does not decide here.
        QCOMPARE(_pickKugouSong(found, texts, QString())->songId, QStringLiteral("1"));
        QVERIFY(!_pickKugouSong({}, texts, QString()));
    }

    void kugouSingerMissing() { vhtest::runCoro([this] { return kugouSingerMissingBody(); }, 20000); }
    void appleActions() { vhtest::runCoro([this] { return appleActionsBody(); }, 30000); }

    // The add to a picked playlist: what it writes and says.
    void applePickedPlaylist_data()
    {
        QTest::addColumn<bool>("pageGoes");
        QTest::addColumn<QString>("written"); // the write's answer: "added", else the kind of its failure
        QTest::addColumn<int>("writes");
        QTest::addColumn<QString>("toast");
        QTest::newRow("added") << false << "added" << 1 << QStringLiteral("已添加到我的歌单");
        QTest::newRow("failed") << false << "network" << 1 << QStringLiteral("添加到我的歌单失败");
        // The write is made and counted, but a cancelled one stays silent, whereas the network
        // failure above is reported.
        QTest::newRow("cancelled: nothing said") << false << "cancelled" << 1 << QString();
        // The prepared answer would be a success, so the zero count and the missing toast show
        // that the action stops once its page is gone.
        QTest::newRow("page gone during the pick: nothing added") << true << "added" << 0 << QString();
    }
    void applePickedPlaylist()
    {
        QFETCH(bool, pageGoes);
        QFETCH(QString, written);
        QFETCH(int, writes);
        QFETCH(QString, toast);
        // The rows carry plain texts, and the result is built from them here. A text other than
        // `added` or `cancelled` becomes a network failure.
        const ServiceResult<bool> answer = written == QLatin1String("added")
            ? ServiceResult<bool>(true)
            : ServiceResult<bool>(ServiceFailure{written == QLatin1String("cancelled") ? ServiceFailureKind::cancelled : ServiceFailureKind::network,
                                                 std::nullopt, QStringLiteral("x")});
        vhtest::runCoro([=, this] { return applePickedPlaylistBody(pageGoes, answer, writes, toast); }, 20000);
    }
};

VH_TEST_CLASS(RecentStreamingSheetsTest)
#include "recent_streaming_sheets_test.moc"
