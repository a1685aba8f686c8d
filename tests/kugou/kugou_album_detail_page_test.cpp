/*
 * Drives the album detail page against a fake open API and a simulated player, each on its own
 * loopback address, then checks both the page's state and what the two servers recorded. The
 * servers start once for the class, and shared config and device selection point at them before
 * any page is opened. Tests that have to wait consist of a void slot and a coroutine body, because
 * QtTest runs only void slots as tests. Shown messages, recorded requests and the stored login
 * outlive a single test, so init clears them each time.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_palette_background.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kugoumusic/presentation/widgets/kugou_song_actions.h"
#include "kugoumusic/data/models/kugou_song_singers.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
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

namespace {

const QString kPlayerHost = QStringLiteral("127.0.76.11");
const QHostAddress kApiHost(QStringLiteral("127.0.76.12"));

// The fields are filled by position, and the last one is the album extra id that favouriteMark
// passes in. The title and artist defaults are distinct texts, so headerValues can tell the
// opener's values from answered ones.
KugouAlbumPageInputs album(const char *id, const char *title = "Opener title", const char *extraId = "")
{
    return KugouAlbumPageInputs{QString::fromUtf8(id), QString::fromUtf8(title), QString(), QStringLiteral("Opener artist"), QString(), QString(),
                                QString(), QString::fromUtf8(extraId)};
}

// A fixed pause for places where there is no condition to poll, or where work may still follow the
// condition already seen.
QCoro::Task<> settle(int ms = 50) { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }

} // namespace

// The album page against the fake open API and the simulated player: its pages of 20, the
// header values, the favourite mark, the singer shortcut, the song sheet and the play commands.
class KugouAlbumDetailPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    KugouOpenApiFake m_fake;
    MusicProvider m_music;
    QWidget m_host;

    // Polls pred every 20 ms and suspends in between, so the event loop can deliver replies to the
    // page under test. Time is counted in sleeps rather than by a clock: the default 8000 allows
    // 400 of them, and the real wait can be somewhat longer.
    template <class Pred>
    static QCoro::Task<bool> until(Pred pred, int ms = 8000)
    {
        for (int waited = 0; waited < ms; waited += 20) {
            if (pred())
                co_return true;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        }
        // One last look after the final sleep, so a condition that turns true in the last 20 ms
        // still counts.
        co_return pred();
    }

    // The page has both a parent and an owning pointer. The pointer deletes it at the end of the
    // test and Qt then takes it out of m_host's children, so it is not deleted twice; it must not
    // outlive m_host. It is returned while still loading, so callers wait on isLoading() before
    // they read songs or answered values.
    std::unique_ptr<KugouAlbumDetailPage> open(const KugouAlbumPageInputs &inputs)
    {
        auto page = std::make_unique<KugouAlbumDetailPage>(inputs, &m_host);
        page->resize(402, 874);
        page->show();
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_sim = startPlayer(kPlayerHost, &error);
        QVERIFY2(m_sim, qPrintable(error));
        // The fake has to be listening before its baseUrl() goes into the config further down.
        QVERIFY(m_fake.start(kApiHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoufake::installDetailPageRoutes(m_fake, QString());
        selectPlayer(kPlayerHost);
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        // Published on the host before any page exists, since the pages are created as its
        // children.
        AppScope::publish(&m_host, &m_music);
        m_host.resize(402, 874);
        m_host.show();
        // Polling every 50 ms keeps the play tests quick. The first resend is due no earlier than
        // the 3000 ms deadline, which matters to songSheetAndPlay, as it expects exactly one
        // recorded play.
        KugouMusicDeviceControlService::instance().setTiming({.pollIntervalMs = 50, .deadlineMs = 3000, .firstResendMs = 3000, .nextResendMs = 4000});
    }
    void cleanupTestCase()
    {
        // The singer opener and the selected device belong to the process, not to this object, so
        // both are put back before the simulator goes away.
        KugouDetailOpeners::setSingerOpenerForTesting({});
        AppScope::unpublish(&m_host, &m_music);
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    // QtTest calls this before every test function and again before every data row, so each starts
    // signed out and with empty records.
    void init()
    {
        KugouPageMessages::shownForTesting().clear();
        m_fake.clearRecords();
        signOut();
    }
    static void signOut()
    {
        vhtest::runCoro([]() -> QCoro::Task<> {
            KugouAuthService auth;
            co_await auth.clearAuth();
        });
    }

    // 45 songs in pages of 20, 20 and 5: three loads, then nothing more; the rows count from "01".
    void pagesOfTwenty() { VH_RUN_CORO(pagesOfTwentyBody()); }
    QCoro::Task<> pagesOfTwentyBody()
    {
        auto page = open(album("a101"));
        // The first page is loaded by the page itself; the test only waits for it.
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        VH_CO_COMPARE(page->songs().size(), qsizetype(20));
        VH_CO_VERIFY(page->hasMore());
        // The argument false asks for the next page, while true starts over from the first one, as
        // refreshOutdatesLoadMore does.
        co_await page->_loadDetail(false);
        co_await page->_loadDetail(false);
        VH_CO_COMPARE(page->songs().size(), qsizetype(45));
        VH_CO_VERIFY(!page->hasMore());
        // With hasMore() false this call must end without a request. The count of 3 below is the
        // opening load plus the two calls above; a fourth entry would mean the page asked past the
        // end.
        co_await page->_loadDetail(false);
        VH_CO_COMPARE(m_fake.payloadsFor(QStringLiteral("/album/songs")).size(), qsizetype(3));
        VH_CO_COMPARE(page->rows()->rowCount(), 45);
    }

    // The playing mark follows the rows: a list whose playing song left it shows no mark, and one
    // whose playing song moved shows it on the song's new row.
    void playingMarkFollowsNewRows()
    {
        for (const auto style : {KugouSongRowsView::Style::album, KugouSongRowsView::Style::playlist}) {
            KugouSongRowsView view(style);
            view.resize(400, 300);
            // The matcher reads the view's current rows whenever it is called, so after setRows it
            // judges the new list. It matches on the title "b", whichever row that is in.
            view.setCurrentMatcher([&view](int i) { return view.model()->rows().at(i).title == QStringLiteral("b"); });
            const auto rows = [](std::initializer_list<const char *> titles) {
                QList<KugouSongRowsView::Row> out;
                for (const char *t : titles)
                    out.append(KugouSongRowsView::Row{QString::fromLatin1(t), {}, {}, {}, {}, false, 0, false});
                return out;
            };
            // The view is shown first because isVisible() is false for the children of a hidden
            // widget, and marks() would then find nothing.
            view.show();
            view.setRows(rows({"a", "b", "c"}));
            // Every visible direct child of the view counts as a mark, so another visible child
            // widget added to the view would break the sizes expected below.
            auto marks = [&view] {
                QList<QWidget *> shown;
                for (QWidget *w : view.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    if (w->isVisible())
                        shown.append(w);
                return shown;
            };
            QCOMPARE(marks().size(), 1);
            QVERIFY(view.rowRect(1).intersects(marks().first()->geometry()));
            // Dropping "a" moves "b" from row 1 to row 0, and the mark has to move with it instead
            // of staying at its old place.
            view.setRows(rows({"b", "c"}));
            QCOMPARE(marks().size(), 1);
            QVERIFY(view.rowRect(0).intersects(marks().first()->geometry()));
            view.setRows(rows({"a", "c"}));
            QVERIFY(marks().isEmpty());
        }
    }

    // A refresh during a slow load-more drops the late page.
    void refreshOutdatesLoadMore() { VH_RUN_CORO(refreshOutdatesLoadMoreBody()); }
    QCoro::Task<> refreshOutdatesLoadMoreBody()
    {
        auto page = open(album("a101"));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        // The usual handler is copied so that the replacement can call it and the test can put it
        // back afterwards.
        const KugouOpenApiFake::Handler normal = m_fake.handlerFor(QStringLiteral("/album/songs"));
        m_fake.handle(QStringLiteral("/album/songs"), [normal](const Json &payload) {
            KugouOpenApiFake::Answer answer = normal(payload);
            // Only page 2 is held back, by 600 ms; a payload without a page number counts as page
            // 1. The refresh therefore overtakes the load-more.
            if (payload.value("page", Json(1)).get<int>() == 2)
                answer.delayMs = 600;
            return answer;
        });
        // A QCoro task runs at once up to its first suspension, so the load-more is under way
        // before it is awaited. The 100 ms pause keeps well inside the 600 ms delay, so the answer
        // is still outstanding when the refresh starts.
        auto more = page->_loadDetail(false);
        co_await settle(100);
        co_await page->_loadDetail(true);
        // Waits for the outdated load to finish, so that its answer has had its chance to do
        // damage before the checks.
        co_await std::move(more);
        m_fake.handle(QStringLiteral("/album/songs"), normal);
        // Had the late page been appended there would be 40 songs and a next page of 3. The
        // loading flag must also come down although the answer was dropped.
        VH_CO_COMPARE(page->songs().size(), qsizetype(20));
        VH_CO_COMPARE(page->nextPage(), 2);
        VH_CO_VERIFY(!page->isLoadingMore());
    }

    // Header values: a blank answered title keeps the opener's; with both blank "专辑详情"; a blank
    // artist "未知歌手"; answered texts replace the opener's.
    void headerValues() { VH_RUN_CORO(headerValuesBody()); }
    QCoro::Task<> headerValuesBody()
    {
        auto kept = open(album("a103"));
        VH_CO_VERIFY(co_await until([&] { return !kept->isLoading(); }));
        VH_CO_COMPARE(kept->_displayTitle(), QStringLiteral("Opener title"));
        VH_CO_COMPARE(kept->_displayArtistName(), QStringLiteral("Opener artist"));
        // album() always fills in an artist, so it is cleared by hand to leave both header texts
        // blank.
        KugouAlbumPageInputs blank = album("a103", "");
        blank.artistName.clear();
        auto fallback = open(blank);
        VH_CO_VERIFY(co_await until([&] { return !fallback->isLoading(); }));
        VH_CO_COMPARE(fallback->_displayTitle(), QStringLiteral("专辑详情"));
        VH_CO_COMPARE(fallback->_displayArtistName(), QStringLiteral("未知歌手"));
        auto answered = open(album("a101"));
        VH_CO_VERIFY(co_await until([&] { return !answered->isLoading(); }));
        VH_CO_COMPARE(answered->_displayTitle(), QStringLiteral("Album a101"));
        VH_CO_COMPARE(answered->_displayArtistName(), QStringLiteral("Mira Vale"));
        VH_CO_COMPARE(answered->singerId(), QStringLiteral("s501"));
        VH_CO_COMPARE(answered->publishTime(), QStringLiteral("2026-11-28"));
        // An id made only of spaces counts as missing: the page fails with its own text, and the
        // status view shows the same one.
        auto missing = open(album("  "));
        co_await settle();
        VH_CO_COMPARE(missing->failureText(), std::optional<QString>(QStringLiteral("专辑信息错误")));
        VH_CO_COMPARE(missing->statusView()->message(), QStringLiteral("专辑信息错误"));
    }

    void qualityLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        // The rows pin down the order of the rules: "96kHz" alone passes through unchanged, and
        // becomes "母带" only together with a tape or master word. Case is ignored for the tape
        // labels, and outer spaces are trimmed, as in " Hi-Res ".
        QTest::newRow("tape 192") << "Tape_192kHz" << "超母带";
        QTest::newRow("tape 96") << "tape_96khz" << "母带";
        QTest::newRow("96k master") << "96k母带" << "母带";
        QTest::newRow("dsd") << "DSD" << "DSD";
        QTest::newRow("super") << "super" << "DSD";
        QTest::newRow("hires") << " Hi-Res " << "Hi-Res";
        QTest::newRow("96kHz") << "96kHz" << "96kHz";
        QTest::newRow("flac") << "flac" << "flac";
        QTest::newRow("blank") << "  " << "";
    }
    void qualityLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QCOMPARE(KugouAlbumDetailPage::_normalizeQualityLabel(label), shown);
    }

    // An extra id from the opener fills the mark before any request; signed out the lookup
    // clears it. An answer with an album extra id marks the album.
    void favouriteMark() { VH_RUN_CORO(favouriteMarkBody()); }
    QCoro::Task<> favouriteMarkBody()
    {
        auto page = open(album("a101", "A", "ae101"));
        // Checked before control returns to the event loop, so no answer can have arrived and the
        // mark can only come from the opener's extra id.
        VH_CO_VERIFY(page->isFavorite());
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading() && !page->isFavorite(); }));
        storeLogin(QStringLiteral("884213007"), QStringLiteral("tok"));
        // No extra id is passed here, so both the mark and "ae202" must come from the answers.
        auto marked = open(album("a202"));
        VH_CO_VERIFY(co_await until([&] { return !marked->isLoading(); }));
        co_await settle();
        VH_CO_VERIFY(marked->isFavorite());
        VH_CO_COMPARE(marked->albumExtraId(), QStringLiteral("ae202"));
        // A refused change (signed out) is silent and keeps the mark.
        KugouAuthService auth;
        // Signing out while the page stays open makes the toggle fail. The mark must survive, and
        // the busy flag must be down again so that a later tap can work.
        co_await auth.clearAuth();
        co_await marked->_toggleFavorite();
        VH_CO_VERIFY(marked->isFavorite());
        VH_CO_VERIFY(!marked->isFavoriteBusy());
        VH_CO_VERIFY(KugouPageMessages::shownForTesting().isEmpty());
    }

    // The album-singer shortcut: a picked record without id whose name equals the album artist
    // apart from case opens the album's singer without a search; inner spaces differ → search.
    void singerShortcut() { VH_RUN_CORO(singerShortcutBody()); }
    QCoro::Task<> singerShortcutBody()
    {
        QList<KugouSingerPageInputs> opened;
        // The replacement opener records inputs instead of opening a page. It refers to the local
        // list, so it is removed again at the end of the body.
        KugouDetailOpeners::setSingerOpenerForTesting([&](QWidget *, const KugouSingerPageInputs &in) { opened.append(in); });
        auto early = open(album("a101"));
        // Called before any answer can arrive, so the singer id is still unknown and the page can
        // only show the hint. value(0) yields an empty string on an empty list, so a missing hint
        // fails the comparison instead of going out of bounds.
        early->_openSingerDetail();
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().value(0), QStringLiteral("歌手信息加载中，请稍后重试"));
        VH_CO_VERIFY(co_await until([&] { return !early->isLoading(); }));
        // The singer line opens the singer on a left click only: a right click opens nothing.
        auto *singerLine = early->findChild<QWidget *>(QStringLiteral("kugou-album-singer"));
        VH_CO_VERIFY(singerLine);
        QTest::mouseClick(singerLine, Qt::RightButton);
        VH_CO_COMPARE(opened.size(), qsizetype(0));
        QTest::mouseClick(singerLine, Qt::LeftButton);
        VH_CO_COMPARE(opened.size(), qsizetype(1));
        opened.clear();
        // Starts the request records afresh, so the search counts below cover only the two picks.
        m_fake.clearRecords();
        co_await early->_openSelectedSingerDetail(KugouSongSinger{QString(), QStringLiteral("MIRA VALE"), QString()});
        VH_CO_COMPARE(opened.size(), qsizetype(1));
        VH_CO_COMPARE(opened.last().singerId, QStringLiteral("s501"));
        VH_CO_VERIFY(m_fake.payloadsFor(QStringLiteral("/search/singer")).isEmpty());
        // Two inner spaces make "Mira  Vale" differ from "Mira Vale", so the shortcut does not
        // apply and one search goes out.
        co_await early->_openSelectedSingerDetail(KugouSongSinger{QString(), QStringLiteral("Mira  Vale"), QString()});
        VH_CO_COMPARE(m_fake.payloadsFor(QStringLiteral("/search/singer")).size(), qsizetype(1));
        // The search answers only a candidate without an id: nothing opens, the hint says so.
        VH_CO_COMPARE(opened.size(), qsizetype(1));
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().last(), QStringLiteral("歌手信息缺失，暂时无法打开"));
        KugouDetailOpeners::setSingerOpenerForTesting({});
    }

    // The song sheet's album row hints "已在专辑详情页"; play shows the song at once, sends it in
    // the album's context and says nothing on success; a refusal shows the player's message.
    void songSheetAndPlay() { VH_RUN_CORO(songSheetAndPlayBody()); }
    QCoro::Task<> songSheetAndPlayBody()
    {
        auto page = open(album("a101"));
        VH_CO_VERIFY(co_await until([&] { return !page->isLoading(); }));
        const KugouAlbumSong song = page->songs().at(1);
        const KugouSongActionSheetArgs args = page->_songActionArgs(song);
        VH_CO_COMPARE(args.singerId, QStringLiteral("s501"));
        const QList<KugouSongActionSheetOption> rows = KugouSongActions::optionsFor(page.get(), args);
        // The album row is the last option; its action is called directly, without showing a
        // sheet.
        rows.last().action();
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().last(), QStringLiteral("已在专辑详情页"));
        VH_CO_COMPARE(kugouSongSingers(args.singerId, args.singerName, args.singers).size(), qsizetype(3));

        auto &player = m_sim->bridges().kugou;
        // The player keeps its plays and its final answer between tests, so both are set here, and
        // the messages are cleared to drop the album hint from above.
        player.plays.clear();
        player.finalCode = 200;
        player.finalMessage = QStringLiteral("play_success");
        KugouPageMessages::shownForTesting().clear();
        // Not awaited yet: the song must already be the current one when the coroutine first
        // suspends, before the player has reported a result.
        auto play = page->_playSong(song);
        VH_CO_VERIFY(m_music.thirdPartyMusicInfo() && m_music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .isCurrentSong(song.singerName, song.songName, song.songId));
        co_await std::move(play);
        VH_CO_COMPARE(player.plays.size(), qsizetype(1));
        const std::string sent = player.plays.first().dump();
        // Index 1 is the second song, hence "a101-s02". The command is searched as text, and the
        // whole of it is printed on failure.
        VH_CO_VERIFY2(sent.find("\"extSongId\":\"a101-s02\"") != std::string::npos, sent.c_str());
        VH_CO_VERIFY2(sent.find("\"album\"") != std::string::npos, sent.c_str());
        VH_CO_VERIFY(KugouPageMessages::shownForTesting().isEmpty());
        co_await page->_addAlbumToCurrentPlaylist();
        VH_CO_VERIFY(KugouPageMessages::shownForTesting().isEmpty());
        // From here the player ends a command with 500, and its own message must reach the user.
        player.finalCode = 500;
        player.finalMessage = QStringLiteral("设备繁忙");
        co_await page->_playAlbum();
        VH_CO_COMPARE(KugouPageMessages::shownForTesting().value(0), QStringLiteral("设备繁忙"));
        // Back to success, since the simulated player is shared by the whole class.
        player.finalCode = 200;
        player.finalMessage = QStringLiteral("play_success");
    }

    // The pinned bar shows when the title's top is at most the inset plus 8.
    void pinnedRule()
    {
        // Both sides of the limit with an inset of 0: 8 <= 0 + 8 pins the bar, 9 does not.
        QVERIFY(KugouAlbumDetailPage::pinnedForTitleTop(8, 0));
        QVERIFY(!KugouAlbumDetailPage::pinnedForTitleTop(9, 0));
    }
};

VH_TEST_CLASS(KugouAlbumDetailPageTest)
#include "kugou_album_detail_page_test.moc"
