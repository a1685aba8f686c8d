/*
 * Opens real page widgets, calls their coroutines directly and compares the page state with the
 * requests the fake API recorded. The fake, the player and the host widget are set up once and
 * shared by the tests, while init() clears the messages and request records and stores a login
 * again. Route handlers, dialog hooks and the sort sheet hook outlive a single test, so a test
 * that replaces one puts it back at its end. Slow answers are made by wrapping a route's normal
 * handler with a delay, which holds a request open while the test acts on the page.
 */
#include "kugou/kugou_test_support.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_playlist_detail_page.h"
#include "kugoumusic/presentation/widgets/kugou_palette_background.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kugoumusic/presentation/widgets/kugou_song_actions.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_sort_bottom_sheet.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/state_view.h"
#include "providers/music_provider.h"

#include "sim_bridge_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;
using Source = KugouPlaylistSongSource;
using Result = std::optional<KugouPlaylistMutationResult>;

namespace {

const QString kPlayerHost = QStringLiteral("127.0.76.21");
const QHostAddress kApiHost(QStringLiteral("127.0.76.22"));

// Fills KugouPlaylistPageInputs by position, so the order here must follow that struct. The
// defaults carry meaning in the tests: a count of 0 gives the page no total to stop at, an empty
// extraId leaves out the delete row, and the default title is the name that the rename test enters
// again.
KugouPlaylistPageInputs inputs(const char *id, Source source, qint64 count = 0, const char *extraId = "", const char *title = "周末自建")
{
    return KugouPlaylistPageInputs{QString::fromUtf8(id), QString::fromUtf8(extraId), QString::fromUtf8(title), QString(),
                                   QStringLiteral("精心挑选"), source, count};
}

// Keeps the row order, since the tests compare whole menus or look at the last row.
QStringList labelsOf(const QList<KugouSongActionSheetOption> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << row.label;
    return out;
}

} // namespace

// The playlist page against the fake open API and the simulated player: paging by begin index
// and by page, sorting, favourites, song removal, rename and delete behind the barrier, and
// what the page hands back when it closes.
class KugouPlaylistDetailPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;
    MusicProvider m_music;
    // Parent of the pages and the widget on which the MusicProvider is published, so it has to be
    // set up before a page is opened.
    QWidget m_host;

    // Polls every 20 ms and yields to the event loop in between, so that replies and timers can
    // run; a blocking wait would stall them. The default of 8000 ms means up to 400 sleeps, then
    // one last check. The time counted is the sum of the sleeps, so the real wait can be longer.
    // The predicate is held by value, but locals it captures by reference must outlive the await.
    template <class Pred>
    static QCoro::Task<bool> until(Pred pred, int ms = 8000)
    {
        for (int waited = 0; waited < ms; waited += 20) {
            if (pred())
                co_return true;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        }
        co_return pred();
    }

    // The caller owns the page although it also has m_host as parent: a QWidget deleted first
    // removes itself from its parent, so it is not deleted twice. The first load may still be
    // running on return, so tests wait for isLoading() to turn false before they read songs.
    std::unique_ptr<KugouPlaylistDetailPage> open(const KugouPlaylistPageInputs &in)
    {
        auto page = std::make_unique<KugouPlaylistDetailPage>(in, &m_host);
        page->resize(402, 874);
        page->show();
        return page;
    }

    // Payloads for one route in the order they arrived since the records were last cleared, so
    // index 1 is the second request.
    QList<Json> sent(const char *path) const { return m_fake.payloadsFor(QString::fromLatin1(path)); }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        QString error;
        m_sim = startPlayer(kPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        QVERIFY(m_fake.start(kApiHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        // Installed once and not renewed by init(), which is why tests that swap a handler fetch
        // the normal one first and restore it.
        kugoufake::installDetailPageRoutes(m_fake, QString());
        selectPlayer(kPlayerHost);
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        AppScope::publish(&m_host, &m_music);
        m_host.resize(402, 874);
        m_host.show();
        // The first resend is due no earlier than the 3000 ms deadline. favouriteSheetAndPlay
        // expects exactly one recorded play, and an earlier resend could add a second.
        KugouMusicDeviceControlService::instance().setTiming({.pollIntervalMs = 50, .deadlineMs = 3000, .firstResendMs = 3000, .nextResendMs = 4000});
    }
    void cleanupTestCase()
    {
        setKugouSortSheetForTesting({});
        KugouPlaylistDetailPage::setDialogsForTesting({}, {});
        AppScope::unpublish(&m_host, &m_music);
        // The HTTP client lets go of the player before the simulator behind it is destroyed.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        // Messages and requests pile up in shared lists; clearing them makes last(), first() and
        // the counts speak for one test only.
        KugouPageMessages::shownForTesting().clear();
        m_fake.clearRecords();
        storeLogin(QStringLiteral("884213007"), QStringLiteral("tok"));
    }

    // 95 catalogue songs as 40, 40 and 15 by begin index; then no further request.
    void catalogueBeginIndex() { VH_RUN_CORO(catalogueBeginIndexBody()); }
    QCoro::Task<> catalogueBeginIndexBody()
    {
        auto page = open(inputs("pl401", Source::regular, 0, "", "Hi-Res 发烧试音"));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        // Passing false asks for the next page and appends it to the songs already there. The load
        // started by opening the page brought songs 1 to 40, and these two calls bring 41 to 80
        // and 81 to 95.
        co_await page->_loadSongs(false);
        co_await page->_loadSongs(false);
        VH_CO_COMPARE(page->songs().size(), qsizetype(95));
        VH_CO_VERIFY(!page->hasMore());
        // With hasMore() false this returns without a request, so the count below stays at 3.
        co_await page->_loadSongs(false);
        const QList<Json> requests = sent("/playlist/songs");
        VH_CO_COMPARE(requests.size(), qsizetype(3));
        // The begin index equals the number of songs already loaded: 40 for the second request, 80
        // for the third.
        VH_CO_COMPARE(requests[1]["begin_idx"].get<int>(), 40);
        VH_CO_COMPARE(requests[2]["begin_idx"].get<int>(), 80);
        VH_CO_VERIFY(!page->showsDefaultCover());
    }

    // A collected playlist with a count of 40 stops after one page; without a count it goes on
    // while pages are full.
    void userPlaylistPages() { VH_RUN_CORO(userPlaylistPagesBody()); }
    QCoro::Task<> userPlaylistPagesBody()
    {
        auto counted = open(inputs("fp1", Source::favorite, 40));
        VH_CO_VERIFY(co_await until([&] { return !counted->isLoading(); }));
        // The 40 songs of the first page already reach the given count of 40, so a full page alone
        // does not mean there is more.
        VH_CO_VERIFY(!counted->hasMore());
        VH_CO_COMPARE(sent("/favorite/song").first()["type"].get<std::string>(), std::string("other"));
        m_fake.clearRecords();
        auto uncounted = open(inputs("fp1", Source::favorite, 0));
        VH_CO_VERIFY(co_await until([&] { return !uncounted->isLoading(); }));
        co_await uncounted->_loadSongs(false);
        co_await uncounted->_loadSongs(false);
        VH_CO_VERIFY(uncounted->hasMore());
        // Pages count from 1: the opening load took page 1 and the two calls took 2 and 3, so 4 is
        // next. The third page was full as well, which keeps hasMore() true.
        VH_CO_COMPARE(uncounted->nextPage(), 4);
        VH_CO_VERIFY(uncounted->showsDefaultCover());
        VH_CO_VERIFY(!uncounted->palette()->baseColor());
    }

    // A sort change during a load drops the old order's page; smart order sends sort 1; the
    // same order again sends nothing.
    void sorting() { VH_RUN_CORO(sortingBody()); }
    QCoro::Task<> sortingBody()
    {
        int answer = 1;
        // Stands in for the sort sheet and picks index 1, the smart order. It refers to the local
        // answer, so it has to be removed before this body ends.
        setKugouSortSheetForTesting([&](QWidget *, QList<KugouSortOption>, int) -> QCoro::Task<std::optional<int>> { co_return answer; });
        const KugouOpenApiFake::Handler normal = m_fake.handlerFor(QStringLiteral("/playlist/songs"));
        // Delays only the old order, sort 0 or no sort field, by 500 ms. The request with sort 1
        // is answered at once and overtakes it, so the stale page arrives after the new one and
        // the page has to tell them apart.
        m_fake.handle(QStringLiteral("/playlist/songs"), [normal](const Json &payload) {
            KugouOpenApiFake::Answer a = normal(payload);
            if (payload.value("sort", Json(0)).get<int>() == 0)
                a.delayMs = 500;
            return a;
        });
        auto page = open(inputs("pl402", Source::regular));
        // Gives the opening load time to send its request, so that the sort changes while that
        // request is still waiting for its answer.
        co_await settle();
        co_await page->_showSortSheet();
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading() && page->songs().size() == 40; }));
        // By now the old order's slow page has come back too.
        co_await QCoro::sleepFor(std::chrono::milliseconds(700));
        m_fake.handle(QStringLiteral("/playlist/songs"), normal);
        VH_CO_COMPARE(page->sort(), KugouPlaylistDetailPage::Sort::smartOrder);
        // Had the late page been appended there would be 80 songs; had it replaced the list, the
        // first song would not be "Song 95".
        VH_CO_COMPARE(page->songs().size(), qsizetype(40));
        VH_CO_COMPARE(page->songs().first().songName, QStringLiteral("Song 95"));
        VH_CO_COMPARE(sent("/playlist/songs").last()["sort"].get<int>(), 1);
        const qsizetype before = sent("/playlist/songs").size();
        // The hook still answers 1, which is now the current order, so the number of requests must
        // not change.
        co_await page->_showSortSheet();
        VH_CO_COMPARE(sent("/playlist/songs").size(), before);
        setKugouSortSheetForTesting({});
    }

    // A failed next page keeps the songs, shows nothing and is retried by the next scroll.
    void failedNextPage() { VH_RUN_CORO(failedNextPageBody()); }
    QCoro::Task<> failedNextPageBody()
    {
        auto page = open(inputs("pl403", Source::regular));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        const KugouOpenApiFake::Handler normal = m_fake.handlerFor(QStringLiteral("/playlist/songs"));
        // An HTTP error with an empty body, so the page has no server message to work with.
        m_fake.handle(QStringLiteral("/playlist/songs"), [](const Json &) { return KugouOpenApiFake::raw(502, QByteArray()); });
        co_await page->_loadSongs(false);
        VH_CO_COMPARE(page->songs().size(), qsizetype(40));
        VH_CO_VERIFY(page->hasMore());
        VH_CO_VERIFY(page->statusView()->isHidden());
        m_fake.handle(QStringLiteral("/playlist/songs"), normal);
        // The failure did not move the paging position: the retry fetches the second page and 40
        // songs become 80.
        co_await page->_loadSongs(false);
        VH_CO_COMPARE(page->songs().size(), qsizetype(80));
    }

    // Two quick removals of one song send one request; the song leaves and the list reloads.
    void removal() { VH_RUN_CORO(removalBody()); }
    QCoro::Task<> removalBody()
    {
        auto page = open(inputs("up1", Source::selfBuilt, 3, "ue1"));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        const KugouPlaylistSong song = page->songs().first();
        // QCoro tasks start at once and run to their first suspension, so this removal is under
        // way before the next line. The second call finds the song's key in removingKeys() and
        // returns without a request. Awaiting them the other way round would make two removals in
        // sequence and test nothing about overlap.
        auto first = page->_removeSongFromPlaylist(song);
        co_await page->_removeSongFromPlaylist(song);
        co_await std::move(first);
        VH_CO_COMPARE(sent("/favorite/oper/song").size(), qsizetype(1));
        VH_CO_VERIFY(page->removingKeys().isEmpty());
        VH_CO_VERIFY(KugouPageMessages::shownForTesting().contains(S::of(page.get()).kugouRemoveSongFromPlaylistSuccess()));
        const QList<KugouSongActionSheetOption> rows = KugouSongActions::optionsFor(page.get(), page->_songActionArgs(song));
        VH_CO_COMPARE(rows.last().label, S::of(page.get()).kugouRemoveSongFromPlaylist());
        // Error texts from the service are Chinese whatever the app language, so known ones are
        // mapped to localized messages.
        VH_CO_COMPARE(KugouPlaylistDetailPage::_normalizeSongRemovalError(QStringLiteral("请先登录"), S::of(page.get())),
                      S::of(page.get()).kugouLoginRequired());
        VH_CO_COMPARE(KugouPlaylistDetailPage::_normalizeSongRemovalError(QStringLiteral("歌曲关联信息缺失"), S::of(page.get())),
                      S::of(page.get()).kugouPlaylistSongExtraIdMissing());
    }

    // Renaming: the same name with blanks is unchanged; a new name shows in the header and the
    // pinned bar and is handed back by the back control and by Esc; leaving is refused meanwhile.
    void rename() { VH_RUN_CORO(renameBody()); }
    QCoro::Task<> renameBody()
    {
        QString answer = QStringLiteral("  周末自建 ");
        // The hook does the trimming itself: "  周末自建 " becomes "周末自建", the title the page was
        // opened with. It reads answer by reference, so assigning a new value later changes what
        // the next dialog returns.
        KugouPlaylistDetailPage::setDialogsForTesting(
            [&](QWidget *, QString, QString) -> QCoro::Task<std::optional<QString>> { co_return answer.trimmed(); }, {});
        auto page = open(inputs("up1", Source::selfBuilt, 3, "ue1"));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        co_await page->_showRenamePlaylistDialog();
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().last(), S::of(page.get()).kugouPlaylistNameUnchanged());
        VH_CO_VERIFY(sent("/favorite/modify/list").isEmpty());
        QList<Result> closes;
        // Records the result in place of a real close, so the page can still be examined
        // afterwards.
        page->setCloserForTesting([&](Result r) { closes.append(r); });
        answer = QStringLiteral("Sunday");
        const KugouOpenApiFake::Handler modify = m_fake.handlerFor(QStringLiteral("/favorite/modify/list"));
        // The 400 ms delay keeps the rename in flight long enough to see the barrier and to try
        // leaving.
        m_fake.handle(QStringLiteral("/favorite/modify/list"), [modify](const Json &payload) {
            KugouOpenApiFake::Answer a = modify(payload);
            a.delayMs = 400;
            return a;
        });
        auto renaming = page->_showRenamePlaylistDialog();
        VH_CO_VERIFY(co_await until([&] { return page->mutationBusy(); }, 2000));
        VH_CO_VERIFY(page->barrier()->isVisible());
        // Both ways out must be refused while the mutation runs; _handleSystemBack() returns false
        // and the closer is not called.
        page->_closePage();
        VH_CO_VERIFY(!page->_handleSystemBack());
        VH_CO_VERIFY(closes.isEmpty());
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().last(), S::of(page.get()).kugouPlaylistMutationInProgress());
        co_await std::move(renaming);
        m_fake.handle(QStringLiteral("/favorite/modify/list"), modify);
        VH_CO_VERIFY(!page->barrier()->isVisible());
        VH_CO_COMPARE(page->titleLabel()->text(), QStringLiteral("Sunday"));
        VH_CO_COMPARE(page->pinnedBar()->title(), QStringLiteral("Sunday"));
        QTest::keyClick(page.get(), Qt::Key_Escape);
        VH_CO_VERIFY(co_await until([&] { return !closes.isEmpty(); }, 2000));
        // The page remembers the successful rename and reports it only when it closes.
        VH_CO_COMPARE(closes.first(), Result(KugouPlaylistMutationResult::renamed));
        KugouPlaylistDetailPage::setDialogsForTesting({}, {});
    }

    // No delete row without an extra id; a refused delete clears the barrier and stays; a
    // successful one closes with deleted.
    void deletion() { VH_RUN_CORO(deletionBody()); }
    QCoro::Task<> deletionBody()
    {
        // The confirmation is answered with yes; the empty first argument sets no hook for the
        // rename dialog.
        KugouPlaylistDetailPage::setDialogsForTesting({}, [](QWidget *, QString) -> QCoro::Task<std::optional<bool>> { co_return true; });
        auto plain = open(inputs("up3", Source::selfBuilt, 0, ""));
        const S &s = S::of(plain.get());
        VH_CO_COMPARE(labelsOf(plain->_playlistMoreOptions()), (QStringList{QStringLiteral("添加到当前播放列表"), s.kugouRenamePlaylist()}));
        // The route fixtures refuse the delete for this extra id. The await returns after the
        // failure is handled, so the busy flag and barrier can be checked straight away.
        auto refused = open(inputs("up9", Source::selfBuilt, 3, "refuse-1"));
        QList<Result> closes;
        refused->setCloserForTesting([&](Result r) { closes.append(r); });
        co_await refused->_showDeletePlaylistConfirmation();
        VH_CO_VERIFY(!refused->mutationBusy());
        VH_CO_VERIFY(!refused->barrier()->isVisible());
        VH_CO_VERIFY(closes.isEmpty());
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().last(), s.kugouPlaylistDeleteFailed());
        auto own = open(inputs("up2", Source::selfBuilt, 45, "ue2"));
        own->setCloserForTesting([&](Result r) { closes.append(r); });
        VH_CO_COMPARE(labelsOf(own->_playlistMoreOptions()).last(), s.deletePlaylist());
        co_await own->_showDeletePlaylistConfirmation();
        // Both pages write to the same list, so a single entry also shows that the refused page
        // never closed.
        VH_CO_COMPARE(closes, (QList<Result>{Result(KugouPlaylistMutationResult::deleted)}));
        VH_CO_COMPARE(sent("/favorite/delete/list").last()["playlist_extra_id"].get<std::string>(), std::string("ue2"));
        KugouPlaylistDetailPage::setDialogsForTesting({}, {});
    }

    // Collecting a catalogue playlist; a song without singer reads "未知歌手" in its sheet and is
    // queued with that artist; play sends the playlist card with the song.
    void favouriteSheetAndPlay() { VH_RUN_CORO(favouriteSheetAndPlayBody()); }
    QCoro::Task<> favouriteSheetAndPlayBody()
    {
        auto collected = open(inputs("fp1", Source::favorite, 40));
        // Waits for the favourite state itself, since that is what the extra id check below
        // depends on.
        VH_CO_VERIFY(co_await until([&] { return collected->isFavorite(); }));
        VH_CO_COMPARE(collected->favoriteExtraId(), QStringLiteral("fe1"));
        auto page = open(inputs("pl401", Source::regular, 0, "", "Hi-Res 发烧试音"));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        co_await page->_toggleFavorite();
        const QList<Json> ops = sent("/favorite/oper/playlist");
        VH_CO_COMPARE(ops.size(), qsizetype(1));
        // This song keeps its empty singerName in the page's list; the placeholder artist appears
        // only in the arguments built for the sheet.
        const KugouPlaylistSong nameless = page->songs().at(2);
        VH_CO_VERIFY(nameless.singerName.isEmpty());
        const KugouSongActionSheetArgs args = page->_songActionArgs(nameless);
        VH_CO_COMPARE(args.subtitle, QStringLiteral("未知歌手"));
        auto &player = m_sim->bridges().kugou;
        // The simulator is shared by the tests, so older entries are dropped before first() is
        // read.
        player.queueAdds.clear();
        // The action starts the work and gives nothing to await, so the result is polled on the
        // player. _playSong() below is a task and can be awaited instead.
        KugouSongActions::optionsFor(page.get(), args).first().action();
        VH_CO_VERIFY(co_await until([&] { return !player.queueAdds.isEmpty(); }));
        const std::string queued = player.queueAdds.first().dump();
        VH_CO_VERIFY2(queued.find("未知歌手") != std::string::npos, queued.c_str());
        player.plays.clear();
        co_await page->_playSong(page->songs().first());
        VH_CO_COMPARE(player.plays.size(), qsizetype(1));
        const std::string played = player.plays.first().dump();
        // The quotes are part of the search, so "playlist" has to be a complete JSON string and
        // not just a piece of a longer one.
        VH_CO_VERIFY2(played.find("\"playlist\"") != std::string::npos && played.find("pl401-s1") != std::string::npos, played.c_str());
    }

private:
    // A fixed pause for cases with no state to poll; until() returns sooner where there is one.
    static QCoro::Task<> settle(int ms = 50) { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }
};

VH_TEST_CLASS(KugouPlaylistDetailPageTest)
#include "kugou_playlist_detail_page_test.moc"
