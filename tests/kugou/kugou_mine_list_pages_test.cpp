/*
 * Drives the account's list pages (favourite songs, albums and singers, recent plays, own and
 * saved playlists) and checks their paging, removal, playback, lookup and creation behaviour. Most
 * tests hand a page a scripted service, call the page's load methods directly and compare both the
 * page's state and the log of requests the service kept. Playing goes to a simulated player, and
 * one test reads through a fake open API over HTTP. The language, the player, the fake and the
 * published music provider are set up once and shared by the tests in order. Test openers and the
 * active language are also shared state, so a test that changes them puts them back at its end.
 */
#include "kugou/kugou_test_support.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_mine_list_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/models/kugou_mine_favorite_models.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_mine_recent_song_models.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_favorite_albums_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_favorite_singers_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_favorite_songs_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_list_page_base.h"
#include "kugoumusic/presentation/pages/kugou_mine_lists.h"
#include "kugoumusic/presentation/pages/kugou_mine_playlists_page.h"
#include "kugoumusic/presentation/pages/kugou_playlist_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_recent_playback_page.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_list_page_frame.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/route.h"
#include "providers/music_provider.h"
#include "providers/music_provider_test_support.h"

#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QProcess>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace kugoutest;
using Mode = KugouMinePlaylistMode;

namespace {

// The simulated player and the API fake listen on separate loopback hosts, so a request meant for
// one cannot be answered by the other.
const QString kKugouMineListPagesPlayerHost = QStringLiteral("127.0.76.41");
const QHostAddress kKugouMineListPagesApiHost(QStringLiteral("127.0.76.42"));

// A service whose account reads answer from the test's scripts, recording what was asked.
class ScriptedLibrary : public KugouMusicHomeService {
public:
    // Each script is called with the requested page number, counted from 1. A script has to be
    // assigned before a page that reads that list is opened, because calling an empty
    // std::function throws std::bad_function_call.
    std::function<KugouMineFavoriteSongsPayload(int page)> songs;
    std::function<KugouMineFavoriteAlbumPayload(int page)> albums;
    std::function<KugouMineFavoriteSingerPayload(int page)> singers;
    std::function<KugouMinePlaylistPayload(int page)> selfLists;
    std::function<KugouMinePlaylistPayload(int page)> savedLists;
    std::function<KugouMineRecentSongsPayload(bool force)> recent;
    // Search answers are fixed lists returned whole whatever the keyword, so choosing the right
    // hit is left entirely to the page under test.
    QList<KugouSearchAlbum> albumHits;
    QList<KugouSearchSinger> singerHits;
    // One-shot: the next call that goes through maybeFail() consumes it. Creation, the searches
    // and the delayed album reads in SlowAlbums do not look at it.
    bool failNext = false;
    // Unlike failNext this stays set, so creations keep failing until the test clears it.
    bool failCreate = false;
    // Log of requests in the order they arrived. Entries are written before a scripted failure is
    // raised, so a failed request counts in the expected sizes as well.
    QStringList calls;

    // Called inside the coroutines after logging. The exception is held by the returned task and
    // reaches the page where it awaits the answer, as a failed network call would.
    void maybeFail()
    {
        if (failNext) {
            // Cleared before the throw, so a retry straight after the failure gets the scripted
            // answer.
            failNext = false;
            // The type prefix is part of the message on purpose: the tests expect the pages to
            // show only 网络不可用, which proves the prefix is stripped.
            throw HttpException(QStringLiteral("HttpException: 网络不可用"));
        }
    }
    QCoro::Task<KugouMineFavoriteSongsPayload> _fetchMineFavoriteSongs(int page, int size) override
    {
        calls << QStringLiteral("songs %1/%2").arg(page).arg(size);
        maybeFail();
        // Nothing suspends between the call and this answer, and QCoro tasks start running at
        // once, so a page reading from this class can finish its load before control returns to
        // the test.
        co_return songs(page);
    }
    QCoro::Task<KugouMineFavoriteAlbumPayload> _fetchMineFavoriteAlbumList(int page, int size) override
    {
        calls << QStringLiteral("albums %1/%2").arg(page).arg(size);
        maybeFail();
        co_return albums(page);
    }
    QCoro::Task<KugouMineFavoriteSingerPayload> _fetchMineFavoriteSingerList(int page, int size) override
    {
        calls << QStringLiteral("singers %1/%2").arg(page).arg(size);
        maybeFail();
        co_return singers(page);
    }
    // Both playlist reads log the same page/size form under different words, self and saved, so a
    // test can tell which tab asked.
    QCoro::Task<KugouMinePlaylistPayload> _fetchMineSelfPlaylists(int page, int size, bool) override
    {
        calls << QStringLiteral("self %1/%2").arg(page).arg(size);
        maybeFail();
        co_return selfLists(page);
    }
    QCoro::Task<KugouMinePlaylistPayload> _fetchMineFavoritePlaylists(int page, int size) override
    {
        calls << QStringLiteral("saved %1/%2").arg(page).arg(size);
        maybeFail();
        co_return savedLists(page);
    }
    QCoro::Task<KugouMineRecentSongsPayload> _fetchMineRecentPlayedSongs(bool force, std::optional<std::chrono::milliseconds>) override
    {
        // Records whether the page asked for a fresh read, which is the only thing separating a
        // refresh from an ordinary load in the log.
        calls << QStringLiteral("recent %1").arg(force ? "force" : "cached");
        maybeFail();
        co_return recent(force);
    }
    // Echoes the requested flag back as the new state. The log keeps the flag and the song id, for
    // example "favorite off 9000".
    QCoro::Task<KugouFavoriteState> _setSongFavorite(bool favorite, QString, QString songId) override
    {
        calls << QStringLiteral("favorite %1 %2").arg(favorite ? "on" : "off", songId);
        maybeFail();
        co_return KugouFavoriteState{favorite, QString()};
    }
    QCoro::Task<> _createMinePlaylist(QString name) override
    {
        calls << QStringLiteral("create ") + name;
        // The pause keeps a creation in flight for a moment, so a test can press the add button
        // again while the first one is still running.
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        if (failCreate)
            throw HttpException(QStringLiteral("歌单名称重复"));
    }
    QCoro::Task<KugouSearchPagePayload<KugouSearchAlbum>> _fetchSearchAlbums(QString keyword, int size, int, std::optional<QString>) override
    {
        // The second number is the requested result size, so the log also pins how many hits a
        // lookup asks for.
        calls << QStringLiteral("search album %1/%2").arg(keyword).arg(size);
        co_return KugouSearchPagePayload<KugouSearchAlbum>{albumHits, albumHits.size(), albumHits.size()};
    }
    QCoro::Task<KugouSearchPagePayload<KugouSearchSinger>> _fetchSearchSingers(QString keyword, int size, int, std::optional<QString>) override
    {
        calls << QStringLiteral("search singer %1/%2").arg(keyword).arg(size);
        co_return KugouSearchPagePayload<KugouSearchSinger>{singerHits, singerHits.size(), singerHits.size()};
    }
};

// Only a null id is replaced by a generated one; a blank string is kept, which is how tests build
// a song that cannot be played. For example, song(3) has id fs3, 歌手0, 专辑3 and duration 200003.
KugouPlaylistSong song(int n, const QString &id = QString())
{
    KugouPlaylistSong s;
    s.songId = id.isNull() ? QStringLiteral("fs%1").arg(n) : id;
    s.songName = QStringLiteral("收藏 %1").arg(n);
    s.singerName = QStringLiteral("歌手%1").arg(n % 3);
    s.albumName = QStringLiteral("专辑%1").arg(n % 4);
    s.duration = 200000 + n;
    return s;
}

// Consecutive songs starting at the given number: songs(30, 15) runs from fs30 to fs44, so pages
// built from different offsets never share ids.
QList<KugouPlaylistSong> songs(int from, int count)
{
    QList<KugouPlaylistSong> out;
    for (int i = 0; i < count; ++i)
        out << song(from + i);
    return out;
}

// Follows the same rule as song(): a null id becomes pl plus the number, while a blank one is kept
// for the invalid id case.
KugouMinePlaylist playlist(int n, const QString &id = QString())
{
    return KugouMinePlaylist{id.isNull() ? QStringLiteral("pl%1").arg(n) : id, QStringLiteral("歌单 %1").arg(n), QString(), n % 5, QString(),
                                QStringLiteral("x%1").arg(n)};
}

// The raw count stands for what the service read before hidden entries were dropped. Left at 0 it
// takes the visible count, so playlistPage(0, 38, 0, 40) shows 38 of 40 raw rows while
// playlistPage(40, 39, 0) has 39 of both.
KugouMinePlaylistPayload playlistPage(int from, int count, qint64 total, qint64 raw = 0)
{
    KugouMinePlaylistPayload p;
    for (int i = 0; i < count; ++i)
        p.playlists << playlist(from + i);
    p.total = total;
    p.rawCount = raw ? raw : count;
    return p;
}

// Album pages answered after a delay of their own, as over a network.
class SlowAlbums : public ScriptedLibrary {
public:
    // Delay by page number, so a test can make one page slow and let another overtake it.
    std::function<int(int page)> delayMs = [](int) { return 30; };
    QCoro::Task<KugouMineFavoriteAlbumPayload> _fetchMineFavoriteAlbumList(int page, int size) override
    {
        // Logged before the wait, so a test sees that the request went out while its answer is
        // still pending. This override does not consult failNext.
        calls << QStringLiteral("albums %1/%2").arg(page).arg(size);
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs(page)));
        // The script runs after the wait, so the answer reflects the test's data at the moment of
        // replying and not at the moment of asking.
        co_return albums(page);
    }
};

// The page number is part of each id: the last row of a full first page is p1-39 and that of the
// second p2-39. A test can therefore tell which answer a row came from.
KugouMineFavoriteAlbumPayload albumPage(int page, int count, qint64 total)
{
    KugouMineFavoriteAlbumPayload p{total, {}};
    for (int i = 0; i < count; ++i)
        p.albums << KugouMineFavoriteAlbum{QStringLiteral("p%1-%2").arg(page).arg(i), QStringLiteral("专辑 %1").arg(i)};
    return p;
}

// Polls the predicate while the event loop keeps running, so timers, layouts and HTTP replies can
// make progress. It reports a timeout by returning false, so the caller has to check the result.
// The predicate is copied, but what it captures by reference must outlive the wait.
template <class Pred>
QCoro::Task<bool> until(Pred pred, int ms = 4000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (pred())
            co_return true;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    // One last look after the final sleep, so a condition that came true during those last 10 ms
    // still counts.
    co_return pred();
}

} // namespace

// The account's list pages against scripted service answers (paging, removal, playlists) and,
// for playing, the simulated player through its real HTTP path.
class KugouMineListPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Answers the open API requests and keeps their payloads. The records persist between tests,
    // so a test that counts requests clears them first.
    kugoufake::KugouOpenApiFake m_fake;
    MusicProvider m_music;
    // Parent of the opened pages and the widget the music provider is published on. It has to be
    // shown too, since Qt reports a child as visible only when its ancestors are.
    QWidget m_host;

    // The host is passed as the last constructor argument, so a page that takes further optional
    // arguments needs all of them spelled out before it. The returned pointer owns the page, and
    // deleting it detaches it from the host.
    template <class Page, class... Args>
    std::unique_ptr<Page> open(Args &&...args)
    {
        auto page = std::make_unique<Page>(std::forward<Args>(args)..., &m_host);
        // A fixed phone-sized window gives 40 rows something to scroll in, which the tests on
        // scroll distance depend on.
        page->resize(402, 874);
        page->show();
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Chosen before a page exists, because most expected titles and toasts are written as
        // Chinese literals.
        S::activate(QStringLiteral("zh"));
        QString error;
        m_sim = startPlayer(kKugouMineListPagesPlayerHost, &error);
        // A failure in initTestCase makes QtTest skip the test functions, so the bodies may use
        // m_sim without checking it for null.
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kKugouMineListPagesApiHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoufake::installMineListRoutes(m_fake, QString());
        selectPlayer(kKugouMineListPagesPlayerHost);
        resetRuntime();
        // The endpoint comes from the fake after it has started, so services that read the
        // configuration talk to it.
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        AppScope::publish(&m_host, &m_music);
        m_host.resize(402, 874);
        m_host.show();
        // Short polls keep the playback tests quick. The first resend is set no earlier than the
        // deadline, so the tests that expect exactly one recorded play are not given a repeated
        // send to count.
        KugouMusicDeviceControlService::instance().setTiming({.pollIntervalMs = 50, .deadlineMs = 3000, .firstResendMs = 3000, .nextResendMs = 4000});
    }
    void cleanupTestCase()
    {
        // The openers and the dialog are static hooks, and the lambdas installed by tests refer to
        // locals of those tests. Each body resets its own hook as its last step; a body that ended
        // early did not get there, so they are cleared again here.
        KugouMineLists::setOpenersForTesting({}, {});
        KugouDetailOpeners::setAlbumOpenerForTesting({});
        KugouDetailOpeners::setSingerOpenerForTesting({});
        KugouMinePlaylistsPage::setNameDialogForTesting({});
        setKugouPlaylistPageOpenerForTesting({});
        // Undone while both members still exist, with the same pair of pointers that was
        // published.
        AppScope::unpublish(&m_host, &m_music);
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
        // The active language is global, so it is set back to English for whatever runs next in
        // the process.
        S::activate(QStringLiteral("en"));
    }

    // Through the open API: the collected albums as 40 + 5, the followed singers as 50, 50 and 20
    // and the recent plays in one read, each page asked with its own size.
    void throughTheOpenApi() { VH_RUN_CORO(throughTheOpenApiBody()); }
    // The coroutine is kept apart from its void slot because QtTest runs only slots that return
    // void and take no arguments. The Body functions in this section return a task, so they are
    // not picked up as tests themselves.
    QCoro::Task<> throughTheOpenApiBody()
    {
        // Login is stored before the pages open, and the records are cleared so that the request
        // counts below belong to this test alone.
        storeLogin(QStringLiteral("884213007"), QStringLiteral("tok"));
        m_fake.clearRecords();
        auto albums = open<KugouMineFavoriteAlbumsPage>(qint64(3), std::make_shared<KugouMusicHomeService>());
        // The real service answers over HTTP, so the first load is still running when open()
        // returns and must be waited for before the next page is requested.
        VH_CO_VERIFY(co_await until([&] { return !albums->isLoading(); }));
        co_await albums->_loadAlbums(false);
        VH_CO_COMPARE(albums->albums().size(), qsizetype(45));
        VH_CO_VERIFY(!albums->hasMore());
        // The opener passed 3; the title now shows the total the service reported.
        VH_CO_COMPARE(albums->title(), QStringLiteral("收藏专辑 45"));
        const QList<nlohmann::ordered_json> asked = m_fake.payloadsFor(QStringLiteral("/favorite/album/list"));
        VH_CO_COMPARE(asked.size(), qsizetype(2));
        VH_CO_COMPARE(asked[1]["page"].get<int>(), 2);
        // A page size of 40 turns 45 albums into 40 + 5, so the second request is the last one.
        VH_CO_COMPARE(asked[1]["size"].get<int>(), 40);

        auto singers = open<KugouMineFavoriteSingersPage>(qint64(0), std::make_shared<KugouMusicHomeService>());
        VH_CO_VERIFY(co_await until([&] { return !singers->isLoading(); }));
        co_await singers->_loadSingers(false);
        co_await singers->_loadSingers(false);
        // Opening read 50 and the two loads before this one brought 100 and then 120. This one
        // finds the list complete and sends nothing, which is why the fake has seen three requests
        // and not four.
        co_await singers->_loadSingers(false);
        VH_CO_COMPARE(singers->singers().size(), qsizetype(120));
        VH_CO_COMPARE(m_fake.payloadsFor(QStringLiteral("/favorite/singer/list")).size(), qsizetype(3));

        auto recent = open<KugouRecentPlaybackPage>(qint64(5), std::make_shared<KugouMusicHomeService>());
        VH_CO_VERIFY(co_await until([&] { return !recent->isLoading(); }));
        // The count of 5 given by the opener is replaced by the one in the answer.
        VH_CO_COMPARE(recent->total(), qint64(36));
        VH_CO_COMPARE(recent->songs().first().songId, QStringLiteral("7100"));
    }

    // Favourite songs: more pages need a full page of 30 and a total above what is held.
    void favoritePaging_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<int>("loads");
        QTest::addColumn<bool>("more");
        // After each page the held count is compared with the total: 30 and 60 are below 75, so
        // paging goes on, and 75 is not, so it ends after three loads.
        QTest::newRow("75 as 30, 30, 15") << qint64(75) << QList<int>{30, 30, 15} << 3 << false;
        // The short first page ends the list even though 29 is far below 300. The second size is
        // there so that a wrong extra request would find songs and show up.
        QTest::newRow("29 stops whatever the total") << qint64(300) << QList<int>{29, 30} << 1 << false;
        // With a total of 0 the 30 songs held are not below it, so a full page alone does not ask
        // for another.
        QTest::newRow("no total stops after a full page") << qint64(0) << QList<int>{30, 30} << 1 << false;
    }
    void favoritePaging() { VH_RUN_CORO(favoritePagingBody()); }
    QCoro::Task<> favoritePagingBody()
    {
        QFETCH(qint64, total);
        QFETCH(QList<int>, sizes);
        QFETCH(int, loads);
        QFETCH(bool, more);
        auto service = std::make_shared<ScriptedLibrary>();
        service->songs = [&](int page) {
            // value() gives 0 for an index outside the list, so a request past the scripted pages
            // gets an empty answer instead of an assertion.
            const int n = sizes.value(page - 1);
            return KugouMineFavoriteSongsPayload{total, {}, songs((page - 1) * 30, n)};
        };
        auto page = open<KugouMineFavoriteSongsPage>(service);
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        // More attempts than there are pages: with the load done on opening that makes five
        // chances to read, and the log must still hold only the expected number.
        for (int i = 0; i < 4; ++i)
            co_await page->_loadSongs(false);
        VH_CO_COMPARE(int(service->calls.size()), loads);
        VH_CO_COMPARE(page->hasMore(), more);
        VH_CO_COMPARE(service->calls.first(), QStringLiteral("songs 1/30"));
    }

    // Unfavouriting: the last song leaves for the empty text; the playing song unfavourited
    // here is removed once by the player's notice and then page 1 reloads; a notice on the
    // now-playing page removes a row, an absent flag keeps it; a failure says which change failed.
    void unfavorite() { VH_RUN_CORO(unfavoriteBody()); }
    QCoro::Task<> unfavoriteBody()
    {
        auto service = std::make_shared<ScriptedLibrary>();
        // Stands for the account's favourites on the server. The script returns whatever it holds
        // at the time of the request, so the test edits it to match each change before a reload
        // can happen.
        QList<KugouPlaylistSong> held{song(0, QStringLiteral("9000")), song(1, QStringLiteral("9001")), song(2, QStringLiteral("9002"))};
        service->songs = [&](int) { return KugouMineFavoriteSongsPayload{held.size(), {}, held}; };
        auto page = open<KugouMineFavoriteSongsPage>(service);
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading() && page->songs().size() == 3; }));
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));

        // Puts a playing song into the provider and sends its change signal by hand, as a report
        // from the player would. Without a value the collect key is left out altogether, which is
        // a different case from sending false.
        auto playing = [&](const QString &id, std::optional<bool> collect) {
            nlohmann::ordered_json j{{"title", "收藏 1"}, {"artist", "歌手1"}, {"packageName", "com.velmora.kugouhifi"},
                                     {"song_id", id.toStdString()}};
            if (collect)
                j["collect"] = *collect;
            MusicProviderTestAccess::setThirdParty(m_music, ThirdPartyMusicInfo::fromJson(j));
            Q_EMIT m_music.changed();
        };
        // An absent flag keeps the row; a false flag removes it.
        playing(QStringLiteral("9001"), std::nullopt);
        // Missing information is not read as "no longer a favourite", so the three rows stay.
        VH_CO_COMPARE(page->songs().size(), qsizetype(3));
        held.removeAt(1);
        playing(QStringLiteral("9001"), false);
        VH_CO_COMPARE(page->songs().size(), qsizetype(2));
        // Still only the first read: the player's notice takes the row out locally without asking
        // the service again.
        VH_CO_COMPARE(service->calls.size(), qsizetype(1));

        // The playing song unfavourited here: the provider's notice removes it, then page 1 reloads.
        playing(QStringLiteral("9000"), true);
        // The account now holds 9002 alone, so the reload that follows agrees with the page and
        // the final count of 1 is stable.
        held.removeAt(0);
        co_await page->_setSongFavorite(page->songs().first(), false);
        // One row is left, not zero: the notice and the unfavouriting concern the same song and
        // must remove it once between them.
        VH_CO_COMPARE(page->songs().size(), qsizetype(1));
        // The reload is not part of the awaited call, so the third log entry is waited for.
        VH_CO_VERIFY(co_await until([&] { return service->calls.size() == 3; }));
        VH_CO_COMPARE(service->calls.at(1), QStringLiteral("favorite off 9000"));
        VH_CO_COMPARE(service->calls.at(2), QStringLiteral("songs 1/30"));
        VH_CO_COMPARE(page->lastToast().value_or(QString()), QStringLiteral("已取消收藏"));
        // An empty object clears the playing song, so the remaining row takes the path for songs
        // that are not playing.
        MusicProviderTestAccess::setThirdParty(m_music, ThirdPartyMusicInfo::fromJson(nlohmann::ordered_json::object()));

        service->failNext = true;
        co_await page->_setSongFavorite(page->songs().first(), false);
        // The toast is built from the failed action and the message without its exception prefix,
        // and the row stays in the list.
        VH_CO_COMPARE(page->lastToast().value_or(QString()), QStringLiteral("取消收藏失败：网络不可用"));
        VH_CO_COMPARE(page->songs().size(), qsizetype(1));

        // Not the playing song: removed locally, no reload; the list is then empty.
        held.clear();
        // Taken after the failed attempt, which was logged too. The next change may add exactly
        // one entry, the favourite call itself, because no reload follows for a song that is not
        // playing.
        const qsizetype before = service->calls.size();
        co_await page->_setSongFavorite(page->songs().first(), false);
        VH_CO_COMPARE(service->calls.size(), before + 1);
        VH_CO_VERIFY(page->songs().isEmpty());
        VH_CO_COMPARE(page->frame()->statusView()->message(), QStringLiteral("暂无收藏歌曲"));
        VH_CO_VERIFY(page->frame()->statusView()->isVisible());
    }

    // A tap on the fourth row with a blank first song sends the other songs from index 2 with the
    // favourites source and flags; the preview shows the song as a favourite at once.
    void playFavorites() { VH_RUN_CORO(playFavoritesBody()); }
    QCoro::Task<> playFavoritesBody()
    {
        auto service = std::make_shared<ScriptedLibrary>();
        // Four rows, the first with a blank id. It still occupies row 0 on the page but cannot be
        // sent to the player, which shifts the indices of the others by one.
        QList<KugouPlaylistSong> held{song(0, QStringLiteral(" ")), song(1), song(2), song(3)};
        service->songs = [&](int) { return KugouMineFavoriteSongsPayload{4, {}, held}; };
        auto page = open<KugouMineFavoriteSongsPage>(service);
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        auto &player = m_sim->bridges().kugou;
        // The simulator is shared by the playback tests and keeps earlier plays, so its list is
        // emptied before counting.
        player.plays.clear();
        player.finalCode = 200;
        player.finalMessage = QStringLiteral("play_success");
        // The task is started but not awaited yet. It runs up to its first suspension, so the
        // check below sees the preview before the player's final answer has been taken in.
        auto play = page->_playSong(page->songs().at(3), 3);
        VH_CO_VERIFY(m_music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .isCurrentSong(held[3].singerName, held[3].songName, held[3].songId));
        // Finishing the play before looking at the player makes sure the request has been
        // delivered.
        co_await std::move(play);
        VH_CO_COMPARE(player.plays.size(), qsizetype(1));
        const nlohmann::ordered_json &sent = player.plays.first();
        const std::string dump = sent.dump();
        VH_CO_VERIFY2(dump.find("\"favorite_song\"") != std::string::npos, dump.c_str());
        VH_CO_VERIFY2(dump.find("\"fs0\"") == std::string::npos && dump.find("\"fs1\"") != std::string::npos, dump.c_str());
        VH_CO_VERIFY2(dump.find("fs3") != std::string::npos, dump.c_str());
        // Accepts the track list either at the top level of the message or inside its data object,
        // so the checks do not depend on the envelope.
        const nlohmann::ordered_json tracks = sent.contains("tracks") ? sent["tracks"] : sent.value("data", nlohmann::ordered_json::object()).value("tracks", nlohmann::ordered_json::array());
        // Four rows less the blank one leave fs1, fs2 and fs3, so the tapped row 3 is sent as
        // index 2.
        VH_CO_COMPARE(int(tracks.size()), 3);
        VH_CO_VERIFY2(tracks[2].dump().find("true") != std::string::npos, tracks.dump().c_str());
        // A blank id plays nothing.
        player.plays.clear();
        co_await page->_playSong(page->songs().at(0), 0);
        // The id is checked before anything is sent: the player gets no request and the user gets
        // the toast.
        VH_CO_VERIFY(player.plays.isEmpty());
        VH_CO_COMPARE(page->lastToast().value_or(QString()), QStringLiteral("歌曲信息缺失，暂时无法播放"));
        // Enter plays the focused row.
        page->rows()->setFocusedRow(2);
        // The key goes to the rows widget, which starts the play without giving the test a task to
        // await, hence the polling that follows.
        QTest::keyClick(page->rows(), Qt::Key_Return);
        VH_CO_VERIFY(co_await until([&] { return player.plays.size() == 1; }));
        VH_CO_VERIFY(player.plays.first().dump().find("fs2") != std::string::npos);
    }

    // The sheets: the favourites' reads 取消收藏 and unfavourites through the page; the recent
    // list's offers no album of its own for a song without album id.
    void sheets() { VH_RUN_CORO(sheetsBody()); }
    QCoro::Task<> sheetsBody()
    {
        auto service = std::make_shared<ScriptedLibrary>();
        QList<KugouPlaylistSong> held{song(0, QStringLiteral("9100")), song(1, QStringLiteral("9101"))};
        service->songs = [&](int) { return KugouMineFavoriteSongsPayload{held.size(), {}, held}; };
        auto page = open<KugouMineFavoriteSongsPage>(service);
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        // The sheet's arguments are taken straight from the page, so its callbacks can be run
        // without showing a sheet.
        KugouSongActionSheetArgs args = page->_sheetArgs(page->songs().at(1));
        VH_CO_VERIFY(args.isFavorite);
        VH_CO_COMPARE(args.songId, QStringLiteral("9101"));
        VH_CO_VERIFY(args.onViewAlbumTap && args.onViewArtistTap && args.onViewSingerTap);
        // This is the path a tap in the sheet takes. The change runs on its own, so the row's
        // removal is waited for; the scripted list keeps both songs because no reload is expected
        // here.
        args.onFavoriteTap(false);
        VH_CO_VERIFY(co_await until([&] { return page->songs().size() == 1; }));
        VH_CO_VERIFY(service->calls.contains(QStringLiteral("favorite off 9101")));

        KugouMineRecentSongsPayload recent;
        // The first song has no album id; in the second the last field is the album id, and that
        // alone decides whether the album entry is offered.
        recent.songs << KugouSong{QStringLiteral("r1"), QStringLiteral("无专辑")}
                     << KugouSong{QStringLiteral("r2"), QStringLiteral("有专辑"), QString(), QString(), QStringLiteral("ra2")};
        service->recent = [&](bool) { return recent; };
        auto recentPage = open<KugouRecentPlaybackPage>(qint64(2), std::static_pointer_cast<KugouMusicHomeService>(service));
        VH_CO_VERIFY(co_await until([&] { return !recentPage->isLoading(); }));
        // An empty callback is how the sheet is told to leave an action out.
        VH_CO_VERIFY(!recentPage->_sheetArgs(recentPage->songs().at(0)).onViewAlbumTap);
        VH_CO_VERIFY(recentPage->_sheetArgs(recentPage->songs().at(1)).onViewAlbumTap);
        // Being in the recent list says nothing about favourites, so the flag starts as false
        // here, unlike on the favourites page.
        VH_CO_VERIFY(!recentPage->_sheetArgs(recentPage->songs().at(1)).isFavorite);
    }

    // Album and singer by name: the best search match opens; nothing to search by says so.
    void lookupsByName() { VH_RUN_CORO(lookupsByNameBody()); }
    QCoro::Task<> lookupsByNameBody()
    {
        QList<KugouAlbumPageInputs> albums;
        QList<KugouSingerPageInputs> singers;
        // The openers record their inputs and open nothing, so the chosen match can be read from
        // the lists above.
        KugouDetailOpeners::setAlbumOpenerForTesting([&](QWidget *, const KugouAlbumPageInputs &in) { albums << in; });
        KugouDetailOpeners::setSingerOpenerForTesting([&](QWidget *, const KugouSingerPageInputs &in) { singers << in; });
        auto service = std::make_shared<ScriptedLibrary>();
        // The page itself stays empty; the lookups below work on the song passed in and not on a
        // row.
        service->songs = [](int) { return KugouMineFavoriteSongsPayload{}; };
        // Three near matches in rising quality. The first has the right names but no id, the
        // second the right album by another singer, and the third matches both once the spaces are
        // ignored. So a2 must win although it comes last.
        service->albumHits = {{QString(), QStringLiteral("夜曲"), QStringLiteral("周杰伦")},
                              {QStringLiteral("a1"), QStringLiteral("夜 曲"), QStringLiteral("别人")},
                              {QStringLiteral("a2"), QStringLiteral("夜曲"), QStringLiteral(" 周 杰伦 "), QStringLiteral("c2")}};
        // The wanted name is JayChou, so this hit is found only when case and spaces are ignored.
        service->singerHits = {{QStringLiteral("s1"), QStringLiteral("Other")}, {QStringLiteral("s2"), QStringLiteral("jay chou"), QStringLiteral("av")}};
        auto page = open<KugouMineFavoriteSongsPage>(service);
        KugouPlaylistSong s = song(1);
        s.albumName = QStringLiteral("夜曲");
        s.singerName = QStringLiteral("周杰伦");
        co_await page->_openAlbumDetail(s);
        VH_CO_COMPARE(albums.size(), qsizetype(1));
        VH_CO_COMPARE(albums[0].albumId, QStringLiteral("a2"));
        VH_CO_VERIFY(service->calls.contains(QStringLiteral("search album 夜曲/5")));
        // With no album name and no album id there is nothing to search by, so the opener is not
        // called a second time.
        s.albumName.clear();
        co_await page->_openAlbumDetail(s);
        VH_CO_COMPARE(albums.size(), qsizetype(1));
        VH_CO_COMPARE(page->lastToast().value_or(QString()), QStringLiteral("专辑信息缺失，暂时无法打开"));
        co_await page->_openSingerDetail(s, KugouSongSinger{QString(), QStringLiteral("JayChou"), QString()});
        VH_CO_COMPARE(singers.size(), qsizetype(1));
        VH_CO_COMPARE(singers[0].singerId, QStringLiteral("s2"));
        VH_CO_COMPARE(singers[0].avatarUrl, QStringLiteral("av"));
        KugouDetailOpeners::setAlbumOpenerForTesting({});
        KugouDetailOpeners::setSingerOpenerForTesting({});
    }

    // Albums: 45 as 40 + 5 ends paging; an empty next page under the total keeps has-more and
    // asks for the same page again; the title follows the total; a later failure toasts.
    void albumPaging() { VH_RUN_CORO(albumPagingBody()); }
    QCoro::Task<> albumPagingBody()
    {
        auto service = std::make_shared<ScriptedLibrary>();
        // Sizes and total are captured by reference, so changing them later in the test changes
        // what the next request gets.
        QList<int> sizes{40, 5};
        qint64 total = 45;
        service->albums = [&](int page) {
            KugouMineFavoriteAlbumPayload p{total, {}};
            for (int i = 0; i < sizes.value(page - 1); ++i)
                p.albums << KugouMineFavoriteAlbum{QStringLiteral("al%1").arg(i), QStringLiteral("专辑 %1").arg(i)};
            return p;
        };
        // Armed before the page exists, because the page starts its first load as it opens. The
        // scripted failure needs no event loop turn, so its effects can be checked straight after
        // open().
        service->failNext = true;
        auto page = open<KugouMineFavoriteAlbumsPage>(qint64(12), service);
        // A failed first load leaves the opener's count of 12 in the title.
        VH_CO_COMPARE(page->title(), QStringLiteral("收藏专辑 12"));
        VH_CO_COMPARE(page->frame()->statusView()->message(), QStringLiteral("网络不可用"));
        // With no rows to keep, the error takes the place of the list and is not repeated as a
        // toast.
        VH_CO_VERIFY(!page->lastToast());
        co_await page->_loadAlbums(true);
        VH_CO_COMPARE(page->title(), QStringLiteral("收藏专辑 45"));
        co_await page->_loadAlbums(false);
        VH_CO_COMPARE(page->albums().size(), qsizetype(45));
        VH_CO_VERIFY(!page->hasMore());

        // The second page will be empty while the total still says 45. The refresh first replaces
        // the 45 rows by 40, then the empty answer arrives.
        sizes = {40, 0};
        total = 45;
        co_await page->_loadAlbums(true);
        co_await page->_loadAlbums(false);
        VH_CO_VERIFY(page->hasMore());
        // The page number moves on only when rows arrive, so the following load asks for page 2
        // again.
        VH_CO_COMPARE(page->nextPage(), 2);
        co_await page->_loadAlbums(false);
        VH_CO_COMPARE(service->calls.last(), QStringLiteral("albums 2/40"));

        // The same failure as at the start, but now with 40 rows held: it becomes a toast, the
        // rows stay and the status view remains hidden.
        service->failNext = true;
        co_await page->_loadAlbums(false);
        VH_CO_COMPARE(page->lastToast().value_or(QString()), QStringLiteral("网络不可用"));
        VH_CO_COMPARE(page->albums().size(), qsizetype(40));
        VH_CO_VERIFY(page->frame()->statusView()->isHidden());
    }

    // An empty next page under the total, answered after a moment while the list stands at its
    // end: it is asked for once, and not again as its spinner goes and the list's end moves up.
    void emptyPageAtTheEnd() { VH_RUN_CORO(emptyPageAtTheEndBody()); }
    QCoro::Task<> emptyPageAtTheEndBody()
    {
        auto service = std::make_shared<SlowAlbums>();
        service->albums = [](int page) { return albumPage(page, page == 1 ? 40 : 0, 45); };
        auto page = open<KugouMineFavoriteAlbumsPage>(qint64(0), service);
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        // Gives the layout time to place 40 rows, since the scroll bar has no useful maximum
        // before that.
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        QScrollBar *bar = page->frame()->scrollArea()->verticalScrollBar();
        // Reaching the end triggers the next page, and the spinner row then changes the height of
        // the list while the bar stands at its end.
        bar->setValue(bar->maximum());
        VH_CO_VERIFY(co_await until([&] { return service->calls.contains(QStringLiteral("albums 2/40")) && !page->isLoadingMore(); }));
        // Many times the 30 ms answer delay, so a repeated request set off by the moving end would
        // have been logged by now.
        co_await QCoro::sleepFor(std::chrono::milliseconds(600));
        VH_CO_COMPARE(service->calls.count(QStringLiteral("albums 2/40")), qsizetype(1));
        // The list still counts as unfinished, so it is the scroll handling and not the end of the
        // list that holds back another request.
        VH_CO_VERIFY(page->hasMore() && !page->isLoadingMore());
    }

    // A refresh while a slow next page runs: that page's answer is dropped when it lands, so the
    // refreshed list holds its first page only and asks for page 2 next.
    void refreshDropsARunningNextPage() { VH_RUN_CORO(refreshDropsARunningNextPageBody()); }
    QCoro::Task<> refreshDropsARunningNextPageBody()
    {
        auto service = std::make_shared<SlowAlbums>();
        service->albums = [](int page) { return albumPage(page, 40, 200); };
        // Page 2 takes 400 ms and page 1 has no delay, so a refresh started after the request for
        // page 2 is answered first.
        service->delayMs = [](int page) { return page == 2 ? 400 : 0; };
        auto page = open<KugouMineFavoriteAlbumsPage>(qint64(0), service);
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        // Started without awaiting, so page 2 is in flight when the refresh begins.
        auto more = page->_loadAlbums(false);
        VH_CO_VERIFY(page->isLoadingMore());
        co_await page->_loadAlbums(true);
        // Awaiting the overtaken load lets its late answer land; the checks must come after this,
        // or they would pass simply because page 2 had not arrived.
        co_await std::move(more);
        VH_CO_COMPARE(page->albums().size(), qsizetype(40));
        // The id shows that the last row belongs to page 1. Had the late answer been appended
        // there would be 80 rows ending in p2-39.
        VH_CO_COMPARE(page->albums().last().albumId, QStringLiteral("p1-39"));
        VH_CO_COMPARE(page->nextPage(), 2);
        VH_CO_VERIFY(!page->isLoadingMore());
    }

    // The next page is asked for at 240 px from the end for albums, below 320 px for playlists.
    void nextPageDistance() { VH_RUN_CORO(nextPageDistanceBody()); }
    QCoro::Task<> nextPageDistanceBody()
    {
        auto service = std::make_shared<ScriptedLibrary>();
        service->albums = [](int page) {
            KugouMineFavoriteAlbumPayload p{200, {}};
            for (int i = 0; i < 40; ++i)
                p.albums << KugouMineFavoriteAlbum{QStringLiteral("al%1-%2").arg(page).arg(i), QStringLiteral("专辑")};
            return p;
        };
        // A total of 200 leaves more to read in both lists, so distance is the only thing that
        // decides whether a scroll asks for a page.
        service->selfLists = [](int page) { return playlistPage((page - 1) * 40, 40, 200); };
        auto albums = open<KugouMineFavoriteAlbumsPage>(qint64(0), service);
        auto lists = open<KugouMinePlaylistsPage>(Mode::self, qint64(0), qint64(0), KugouMinePlaylistsPage::Changed{}, service);
        VH_CO_VERIFY(co_await until([&] { return lists->bucket(Mode::self).load.hasLoaded(); }));
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        // Places the bar a given number of pixels above its maximum, which is the distance the
        // pages compare with their limits.
        auto scrollTo = [](KugouMineListPageBase *page, int fromEnd) {
            QScrollBar *bar = page->frame()->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum() - fromEnd);
        };
        // Both pages share one service, so the count covers the two of them together.
        const qsizetype before = service->calls.size();
        // The nearest positions that must not load yet: 241 is one pixel outside the album limit,
        // and 320 is exactly at the playlist limit, which is exclusive.
        scrollTo(albums.get(), 241);
        scrollTo(lists.get(), 320);
        VH_CO_COMPARE(service->calls.size(), before);
        // One pixel further down each list asks. For albums 240 itself counts, while for playlists
        // 319 is the first distance below 320.
        scrollTo(albums.get(), 240);
        scrollTo(lists.get(), 319);
        VH_CO_VERIFY(co_await until([&] { return service->calls.size() == before + 2; }));
        VH_CO_VERIFY(service->calls.contains(QStringLiteral("albums 2/40")));
        VH_CO_VERIFY(service->calls.contains(QStringLiteral("self 2/40")));
    }

    // The subtitle and the badge of an album row.
    void albumRowTexts()
    {
        KugouMineFavoriteAlbum a;
        // An album without a singer gets the placeholder, and its unset song count adds no suffix.
        QCOMPARE(KugouMineFavoriteAlbumsPage::subtitleFor(a), QStringLiteral("未知歌手"));
        a.singerName = QStringLiteral(" 陈奕迅 ");
        a.songCount = 12;
        // The singer is trimmed and the count follows after a middle dot.
        QCOMPARE(KugouMineFavoriteAlbumsPage::subtitleFor(a), QStringLiteral("陈奕迅 · 12首"));
        // Labels are matched without regard to case or surrounding spaces, and spellings such as
        // Hi-Res and HIRES share one badge. An unknown label like flac is passed through as it is,
        // and a blank one gives no badge.
        const QList<std::pair<QString, QString>> badges{{"SUPER_MASTER", "超母带"}, {"super", "超母带"},     {"超清母带", "超母带"},
                                                        {"Master_Tape", "母带"},    {" Hi-Res ", "Hi-Res"}, {"HIRES", "Hi-Res"},
                                                        {"dsd", "DSD"},             {"flac", "flac"},       {"  ", ""}};
        for (const auto &[label, badge] : badges)
            QCOMPARE(KugouMineLists::qualityBadge(label), badge);
    }

    // Singers: 120 as 50, 50 and 20, then nothing; the title from the opener, then the total.
    void singerPaging() { VH_RUN_CORO(singerPagingBody()); }
    QCoro::Task<> singerPagingBody()
    {
        auto service = std::make_shared<ScriptedLibrary>();
        service->singers = [](int page) {
            KugouMineFavoriteSingerPayload p{120, {}};
            // Pages 1 and 2 are full, page 3 brings the last 20 and later ones would be empty. Ids
            // continue across pages: page 2 starts at sg50.
            const int n = page < 3 ? 50 : (page == 3 ? 20 : 0);
            for (int i = 0; i < n; ++i)
                p.singers << KugouMineFavoriteSinger{QStringLiteral("sg%1").arg((page - 1) * 50 + i), QStringLiteral("歌手")};
            return p;
        };
        auto page = open<KugouMineFavoriteSingersPage>(qint64(7), service);
        co_await page->_loadSingers(false);
        co_await page->_loadSingers(false);
        // One load more than needed, since opening has already read page 1. The log below must
        // still show three requests.
        co_await page->_loadSingers(false);
        VH_CO_COMPARE(page->singers().size(), qsizetype(120));
        VH_CO_VERIFY(!page->hasMore());
        VH_CO_COMPARE(service->calls, (QStringList{"singers 1/50", "singers 2/50", "singers 3/50"}));
        VH_CO_COMPARE(page->title(), QStringLiteral("收藏歌手(120)"));
        // Built without a host and never shown: the constructor alone starts the load, which the
        // scripted answer completes, so the total has already replaced the opener's 7.
        KugouMineFavoriteSingersPage fresh(7, service);
        VH_CO_COMPARE(fresh.title(), QStringLiteral("收藏歌手(120)"));
    }

    // Two characters of the name at most, counted as the reader sees them.
    void avatarText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // A name with nothing to show, blank or a lone dash, falls back to the word for singer.
        QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("歌手");
        QTest::newRow("dash") << QStringLiteral(" - ") << QStringLiteral("歌手");
        QTest::newRow("two whole") << QStringLiteral("王菲") << QStringLiteral("王菲");
        // The text is taken from the end of the name: three characters give the last two.
        QTest::newRow("three, last two") << QStringLiteral("周杰伦") << QStringLiteral("杰伦");
        // The emoji and its skin tone are two code points and four UTF-16 units but one visible
        // character. Cutting by QChar would split it, so the expected text keeps b and the whole
        // emoji.
        QTest::newRow("emoji with a modifier") << QStringLiteral("Ab\U0001F44D\U0001F3FD") << QStringLiteral("b\U0001F44D\U0001F3FD");
        // The letter e and its combining accent count as one, so two visible characters are three
        // code units here.
        QTest::newRow("combining sequence") << QStringLiteral("Zoe\u0301") << QStringLiteral("oe\u0301");
    }
    void avatarText()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(KugouMineLists::avatarText(name), text);
    }

    // The colour of a seed against Python's HSV conversion over a table of hues; one id one
    // colour, a singer without id coloured by its name.
    void fallbackColor()
    {
        // Plain and Chinese names, digits and an empty seed; the loop below adds one seed for each
        // hue where the calculation changes.
        QStringList seeds{"sg1", "sg2", "周杰伦", "", "a", "singer-42", "Adele", "9999999"};
        // Seeds for the hues where the conversion changes branch.
        for (int hue : {0, 59, 60, 119, 120, 179, 180, 239, 240, 299, 300, 359}) {
            // Tries 0, 1, 2 and so on until a number hashes to the wanted hue. It has no upper
            // bound and relies on the hash reaching each of these twelve hues.
            for (int n = 0;; ++n) {
                if (KugouMineLists::seedHash(QString::number(n)) % 360 == quint32(hue)) {
                    seeds << QString::number(n);
                    break;
                }
            }
        }
        // An independent calculation of the same colour: hue in degrees over 360, saturation 0.52,
        // value 0.64, each channel rounded to 0..255 and printed on a line of its own.
        QStringList args{QStringLiteral("-c"),
                         QStringLiteral("import colorsys,sys\nfor h in sys.argv[1:]:\n r,g,b=colorsys.hsv_to_rgb(int(h)/360.0,0.52,0.64)\n"
                                        " print('%d %d %d'%(round(r*255),round(g*255),round(b*255)))")};
        // Python receives the hue and not the seed, so it verifies the conversion to RGB and not
        // the hash. The order of the arguments is the order of the result lines.
        for (const QString &seed : seeds)
            args << QString::number(KugouMineLists::seedHash(seed) % 360);
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"), args);
        // If the interpreter cannot be started, fails or needs more than ten seconds, the test is
        // skipped and does not fail.
        if (!py.waitForFinished(10000) || py.exitCode() != 0)
            QSKIP("the system Python is not there");
        const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Checked before the loop, which reads the lines by seed index.
        QCOMPARE(lines.size(), seeds.size());
        for (qsizetype i = 0; i < seeds.size(); ++i) {
            const QColor c = KugouMineLists::fallbackColor(seeds.at(i));
            QCOMPARE(QStringLiteral("%1 %2 %3").arg(c.red()).arg(c.green()).arg(c.blue()), lines.at(i));
        }
        QCOMPARE(KugouMineLists::fallbackColor(QStringLiteral("sg1")), KugouMineLists::fallbackColor(QStringLiteral("sg1")));
        // The hash has to stay within 31 bits even for a long seed whose running value would
        // overflow that range.
        QVERIFY(KugouMineLists::seedHash(QStringLiteral("周杰伦周杰伦周杰伦周杰伦周杰伦")) <= 0x7fffffffu);
        // The row takes the id, else the name, as its seed.
        auto service = std::make_shared<ScriptedLibrary>();
        // One singer with an id padded by spaces and one with a name only, so the rows are built
        // for both kinds of seed.
        service->singers = [](int) {
            return KugouMineFavoriteSingerPayload{2, {{QStringLiteral(" sg9 "), QStringLiteral("甲")}, {QString(), QStringLiteral("乙")}}};
        };
        KugouMineFavoriteSingersPage page(2, service);
        QCOMPARE(page.singers().size(), qsizetype(2));
    }

    // Recent plays: the opener's count, then the list's; a failed refresh with songs is silent;
    // only a pull reads afresh; the tapped song alone when the others lack ids.
    void recent() { VH_RUN_CORO(recentBody()); }
    QCoro::Task<> recentBody()
    {
        auto service = std::make_shared<ScriptedLibrary>();
        KugouMineRecentSongsPayload answer;
        // Only the middle song has an id. The others are listed like the rest but cannot be sent
        // to the player.
        for (int i = 0; i < 3; ++i)
            answer.songs << KugouSong{i == 1 ? QStringLiteral("r1") : QString(), QStringLiteral("最近 %1").arg(i)};
        answer.count = 3;
        service->recent = [&](bool) { return answer; };
        service->failNext = true;
        auto page = open<KugouRecentPlaybackPage>(qint64(41), std::static_pointer_cast<KugouMusicHomeService>(service));
        // The first read failed, so the title still shows the opener's 41 while the error fills
        // the status view.
        VH_CO_COMPARE(page->title(), S::of(page.get()).kugouRecentPlayedWithCount(41));
        VH_CO_COMPARE(page->frame()->statusView()->message(), QStringLiteral("网络不可用"));
        co_await page->_loadSongs();
        VH_CO_COMPARE(page->total(), qint64(3));
        service->failNext = true;
        // A forced read that fails with three songs on show leaves them there, without status text
        // and without a toast.
        co_await page->_loadSongs(true);
        VH_CO_COMPARE(page->songs().size(), qsizetype(3));
        VH_CO_VERIFY(page->frame()->statusView()->isHidden());
        VH_CO_VERIFY(!page->lastToast());
        // The first two reads, opening and retry, accept a cached answer; only the explicit
        // refresh asks with force. The failed ones are in the log as well.
        VH_CO_COMPARE(service->calls, (QStringList{"recent cached", "recent cached", "recent force"}));
        // The F5 key refreshes like a pull.
        QTest::keyClick(page.get(), Qt::Key_F5);
        // The key press returns before the reload is certain to have begun, so the fourth entry is
        // waited for.
        VH_CO_VERIFY(co_await until([&] { return service->calls.size() == 4; }));
        VH_CO_COMPARE(service->calls.last(), QStringLiteral("recent force"));

        auto &player = m_sim->bridges().kugou;
        player.plays.clear();
        player.finalCode = 200;
        // Row 1 is the only one with an id, so the list sent to the player shrinks to that song.
        co_await page->_playSong(page->songs().at(1), 1);
        VH_CO_COMPARE(player.plays.size(), qsizetype(1));
        const std::string dump = player.plays.first().dump();
        VH_CO_VERIFY2(dump.find("\"recent_play\"") != std::string::npos && dump.find("\"r1\"") != std::string::npos, dump.c_str());
    }

    // My playlists without a total: a page of 40 allows another, 39 ends; hidden containers do
    // not stop paging (the raw count decides); a raw count of 0 keeps the page number.
    void playlistPagingWithoutTotal() { VH_RUN_CORO(playlistPagingWithoutTotalBody()); }
    QCoro::Task<> playlistPagingWithoutTotalBody()
    {
        auto service = std::make_shared<ScriptedLibrary>();
        // The first page shows 38 playlists but read 40, so another may follow; the second read
        // 39, fewer than a page, and ends the list. The ids do not overlap, so 38 + 39 leaves 77
        // rows.
        QList<KugouMinePlaylistPayload> pages{playlistPage(0, 38, 0, 40), playlistPage(40, 39, 0), playlistPage(0, 0, 0, 0)};
        service->selfLists = [&](int page) { return pages.value(page - 1); };
        // The two numbers are the counts known to the opener for the created and the saved tab,
        // shown until a list has answered.
        auto page = open<KugouMinePlaylistsPage>(Mode::self, qint64(3), qint64(4), KugouMinePlaylistsPage::Changed{}, service);
        VH_CO_VERIFY(co_await until([&] { return page->bucket(Mode::self).load.hasLoaded(); }));
        VH_CO_VERIFY(page->bucket(Mode::self).load.hasMore());
        // The service gave no total, so the number of rows held takes its place and replaces the
        // opener's 3.
        VH_CO_COMPARE(page->bucket(Mode::self).total, qint64(38));
        co_await page->_loadMode(Mode::self, false);
        VH_CO_VERIFY(!page->bucket(Mode::self).load.hasMore());
        VH_CO_COMPARE(page->bucket(Mode::self).items.size(), qsizetype(77));

        // Now a full page is followed by one that read nothing at all.
        pages = {playlistPage(0, 40, 0), playlistPage(0, 0, 0, 0)};
        co_await page->_loadMode(Mode::self, true);
        co_await page->_loadMode(Mode::self, false);
        // The empty read does not advance the page number, but without a total it does end the
        // list. Albums with a total above the rows held behave differently and keep asking.
        VH_CO_COMPARE(page->bucket(Mode::self).nextPage(), 2);
        VH_CO_VERIFY(!page->bucket(Mode::self).load.hasMore());
    }

    // A total of 85: three loads, the third ends the list; a later failure toasts and keeps it.
    void playlistPagingWithTotal() { VH_RUN_CORO(playlistPagingWithTotalBody()); }
    QCoro::Task<> playlistPagingWithTotalBody()
    {
        auto service = std::make_shared<ScriptedLibrary>();
        service->selfLists = [&](int page) { return playlistPage((page - 1) * 40, page < 3 ? 40 : 5, 85); };
        auto page = open<KugouMinePlaylistsPage>(Mode::self, qint64(0), qint64(0), KugouMinePlaylistsPage::Changed{}, service);
        VH_CO_VERIFY(co_await until([&] { return page->bucket(Mode::self).load.hasLoaded(); }));
        // The failure hits page 2, so that page is requested again by the next load and appears
        // twice in the log.
        service->failNext = true;
        co_await page->_loadMode(Mode::self, false);
        VH_CO_COMPARE(page->lastToast().value_or(QString()), QStringLiteral("网络不可用"));
        co_await page->_loadMode(Mode::self, false);
        co_await page->_loadMode(Mode::self, false);
        // By now 40 + 40 + 5 rows match the total of 85, and this call sends nothing.
        co_await page->_loadMode(Mode::self, false);
        VH_CO_COMPARE(service->calls, (QStringList{"self 1/40", "self 2/40", "self 2/40", "self 3/40"}));
        VH_CO_COMPARE(page->bucket(Mode::self).items.size(), qsizetype(85));
        VH_CO_VERIFY(!page->bucket(Mode::self).load.hasMore());
        VH_CO_COMPARE(page->tabButton(Mode::self)->text(), S::of(page.get()).kugouCreatedPlaylistsWithCount(85));
    }

    // A row too narrow for both tab labels (Arabic, at a phone's width): both tabs stay inside it,
    // the chosen one shows its whole label and the other, cut in its middle, keeps its count.
    void tabsFitANarrowRow() { VH_RUN_CORO(tabsFitANarrowRowBody()); }
    QCoro::Task<> tabsFitANarrowRowBody()
    {
        // The language is switched before the page is built, so its labels are laid out in Arabic
        // from the start.
        S::activate(QStringLiteral("ar"));
        auto service = std::make_shared<ScriptedLibrary>();
        service->selfLists = [](int) { return playlistPage(0, 7, 7); };
        // The saved tab is never visited, so its count of 4 can come only from the opener.
        auto page = open<KugouMinePlaylistsPage>(Mode::self, qint64(0), qint64(4), KugouMinePlaylistsPage::Changed{}, service);
        VH_CO_VERIFY(co_await until([&] { return page->bucket(Mode::self).load.hasLoaded(); }));
        const S &s = S::of(page.get());
        QPushButton *chosen = page->tabButton(Mode::self);
        QPushButton *other = page->tabButton(Mode::favorite);
        // The tooltip carries the full label of a tab that had to be shortened, so a non-empty one
        // tells that the layout has settled.
        VH_CO_VERIFY(co_await until([&] { return !other->toolTip().isEmpty(); }));
        VH_CO_COMPARE(chosen->text(), s.kugouCreatedPlaylistsWithCount(7));
        VH_CO_COMPARE(other->toolTip(), s.kugouSavedPlaylistsWithCount(4));
        // The ellipsis stands inside the label while the digit still ends it, so the cut was made
        // in the middle.
        VH_CO_VERIFY(other->text().contains(QChar(0x2026)));
        VH_CO_VERIFY(other->text().endsWith(QLatin1Char('4')));
        for (QPushButton *tab : {chosen, other})
            VH_CO_VERIFY(tab->geometry().left() >= 0 && tab->geometry().right() < tab->parentWidget()->width());
        // Put back because the tests that follow compare against Chinese literals.
        S::activate(QStringLiteral("zh"));
    }

    // A refresh that fails with rows shown keeps them and reads nothing more until a first page
    // answers: a scroll does not append page 1 again beneath them. The retry reads afresh.
    void failedRefreshReadsNoMore() { VH_RUN_CORO(failedRefreshReadsNoMoreBody()); }
    QCoro::Task<> failedRefreshReadsNoMoreBody()
    {
        auto service = std::make_shared<ScriptedLibrary>();
        service->albums = [](int page) { return albumPage(page, 40, 85); };
        service->selfLists = [](int page) { return playlistPage((page - 1) * 40, 40, 85); };
        auto albums = open<KugouMineFavoriteAlbumsPage>(qint64(0), service);
        auto lists = open<KugouMinePlaylistsPage>(Mode::self, qint64(0), qint64(0), KugouMinePlaylistsPage::Changed{}, service);
        VH_CO_VERIFY(co_await until([&] { return !albums->isLoading() && lists->bucket(Mode::self).load.hasLoaded(); }));
        // The flag is consumed by the album refresh, so it has to be armed again for the
        // playlists, which share this service.
        service->failNext = true;
        co_await albums->_loadAlbums(true);
        // With the refresh failed, the place to continue from is unknown; this call must do
        // nothing, although 40 rows of 85 are on show.
        co_await albums->_loadAlbums(false);
        service->failNext = true;
        co_await lists->_loadMode(Mode::self, true);
        co_await lists->_loadMode(Mode::self, false);
        VH_CO_COMPARE(albums->albums().size(), qsizetype(40));
        VH_CO_COMPARE(lists->bucket(Mode::self).items.size(), qsizetype(40));
        // Two requests for page 1 per list: the opening read and the failed refresh. A third would
        // be the ignored load reading page 1 again and doubling the rows.
        VH_CO_COMPARE(service->calls.count(QStringLiteral("albums 1/40")), qsizetype(2));
        VH_CO_COMPARE(service->calls.count(QStringLiteral("self 1/40")), qsizetype(2));
        VH_CO_VERIFY(!service->calls.contains(QStringLiteral("albums 2/40")) && !service->calls.contains(QStringLiteral("self 2/40")));
        // A first page that answers makes further reading possible again, so the next load brings
        // page 2 and 80 rows in all.
        co_await albums->_loadAlbums(true);
        co_await albums->_loadAlbums(false);
        VH_CO_COMPARE(albums->albums().size(), qsizetype(80));
    }

    // The saved tab loads on its first visit only; + works on the created tab alone and once at a
    // time; a creation reloads the created list and calls back; a failed one changes nothing.
    void playlistTabsAndCreate() { VH_RUN_CORO(playlistTabsAndCreateBody()); }
    QCoro::Task<> playlistTabsAndCreateBody()
    {
        auto service = std::make_shared<ScriptedLibrary>();
        service->selfLists = [](int) { return playlistPage(0, 2, 2); };
        service->savedLists = [](int) { return playlistPage(10, 3, 3); };
        int changed = 0;
        int dialogs = 0;
        // Stands in for the name dialog and answers at once. The counter shows how often the page
        // got as far as asking for a name.
        KugouMinePlaylistsPage::setNameDialogForTesting([&](QWidget *) -> QCoro::Task<std::optional<QString>> {
            ++dialogs;
            co_return QStringLiteral("新歌单");
        });
        auto page = open<KugouMinePlaylistsPage>(Mode::self, qint64(2), qint64(9), KugouMinePlaylistsPage::Changed([&]() -> QCoro::Task<> {
                                                     ++changed;
                                                     co_return;
                                                 }),
                                                 service);
        VH_CO_VERIFY(co_await until([&] { return page->bucket(Mode::self).load.hasLoaded(); }));
        page->_selectMode(Mode::favorite);
        VH_CO_VERIFY(co_await until([&] { return page->bucket(Mode::favorite).load.hasLoaded(); }));
        VH_CO_VERIFY(!page->addButton()->isEnabled());
        // Qt ignores click() on a disabled button, so the dialog counter stays at 0 on the saved
        // tab.
        page->addButton()->click();
        VH_CO_COMPARE(dialogs, 0);
        page->_selectMode(Mode::self);
        page->_selectMode(Mode::favorite);
        // Switching back and forth adds nothing to the log: each tab keeps what its first visit
        // loaded.
        VH_CO_COMPARE(service->calls, (QStringList{"self 1/40", "saved 1/40"}));
        page->_selectMode(Mode::self);

        // Left running on purpose. The dialog has answered and the service is in its 30 ms pause,
        // so the creation is under way when the button is clicked again.
        auto create = page->_showCreatePlaylistDialog();
        VH_CO_VERIFY(page->isCreating());
        page->addButton()->click();
        co_await std::move(create);
        // The second click did not reach the dialog, so there is one dialog and one create entry.
        VH_CO_COMPARE(dialogs, 1);
        // mid(2) leaves out the two first reads of the tabs. The creation comes before the reload,
        // so the new list can contain the new playlist.
        VH_CO_COMPARE(service->calls.mid(2), (QStringList{"create 新歌单", "self 1/40"}));
        VH_CO_COMPARE(changed, 1);
        VH_CO_COMPARE(page->lastToast().value_or(QString()), QStringLiteral("歌单创建成功"));
        VH_CO_VERIFY(!page->isCreating());

        service->failCreate = true;
        co_await page->_showCreatePlaylistDialog();
        VH_CO_COMPARE(page->lastToast().value_or(QString()), QStringLiteral("歌单名称重复"));
        VH_CO_COMPARE(changed, 1);
        // Two first reads, a creation with its reload, and the failed creation: five entries, so
        // the failure caused no reload and no callback.
        VH_CO_COMPARE(service->calls.size(), qsizetype(5));
        KugouMinePlaylistsPage::setNameDialogForTesting({});
    }

    // Back from an own playlist: the created list reloads, then the opener hears of it; from a
    // saved one nothing reloads; a blank id opens nothing.
    void playlistReturn() { VH_RUN_CORO(playlistReturnBody()); }
    QCoro::Task<> playlistReturnBody()
    {
        QList<KugouPlaylistPageInputs> opened;
        // Returns a route that is already finished, so the page treats the detail view as opened
        // and closed again in one step and goes straight on to its return handling.
        setKugouPlaylistPageOpenerForTesting([&](QWidget *, const KugouPlaylistPageInputs &in) {
            opened << in;
            return RouteFuture::completed();
        });
        auto service = std::make_shared<ScriptedLibrary>();
        service->selfLists = [](int) { return playlistPage(0, 2, 2); };
        service->savedLists = [](int) { return playlistPage(10, 3, 3); };
        int changed = 0;
        auto page = open<KugouMinePlaylistsPage>(Mode::self, qint64(2), qint64(3), KugouMinePlaylistsPage::Changed([&]() -> QCoro::Task<> {
                                                     ++changed;
                                                     co_return;
                                                 }),
                                                 service);
        VH_CO_VERIFY(co_await until([&] { return page->bucket(Mode::self).load.hasLoaded(); }));
        co_await page->_openPlaylistDetail(page->bucket(Mode::self).items.first());
        VH_CO_COMPARE(opened.last().source, KugouPlaylistSongSource::selfBuilt);
        // The second read is the reload after coming back; it is done when the awaited call
        // returns.
        VH_CO_COMPARE(service->calls, (QStringList{"self 1/40", "self 1/40"}));
        VH_CO_COMPARE(changed, 1);
        page->_selectMode(Mode::favorite);
        VH_CO_VERIFY(co_await until([&] { return page->bucket(Mode::favorite).load.hasLoaded(); }));
        co_await page->_openPlaylistDetail(page->bucket(Mode::favorite).items.first());
        VH_CO_COMPARE(opened.last().source, KugouPlaylistSongSource::favorite);
        // Two created reads and the saved tab's first one. Coming back from a saved playlist added
        // none, and the callback count stays at 1.
        VH_CO_COMPARE(service->calls.size(), qsizetype(3));
        VH_CO_COMPARE(changed, 1);
        // An id of spaces is treated as missing: the opener is not called and a toast tells the
        // user.
        co_await page->_openPlaylistDetail(playlist(1, QStringLiteral("  ")));
        VH_CO_COMPARE(opened.size(), qsizetype(2));
        VH_CO_COMPARE(page->lastToast().value_or(QString()), S::of(page.get()).kugouPlaylistIdInvalid());
        setKugouPlaylistPageOpenerForTesting({});
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included after it.
VH_TEST_CLASS(KugouMineListPagesTest)
#include "kugou_mine_list_pages_test.moc"
