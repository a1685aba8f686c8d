// The cloud-music detail pages: the row and paging rules, the playlist page against the fake
// OpenAPI and the simulated player (first page, further pages, refresh, closing, collect, play
// in both device modes), the chart and album pages, and memory pressure.

#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"
#include "neteasemusic/presentation/pages/memory_pressure_source.h"
#include "neteasemusic/presentation/pages/netease_album_detail_page.h"
#include "neteasemusic/presentation/pages/netease_artist_detail_page.h"
#include "neteasemusic/presentation/pages/netease_detail_rules.h"
#include "neteasemusic/presentation/pages/netease_detail_song_list.h"
#include "neteasemusic/presentation/pages/netease_detail_top_bar.h"
#include "neteasemusic/presentation/pages/netease_playlist_detail_page.h"
#include "neteasemusic/presentation/pages/netease_toplist_detail_page.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "kit/widgets/common/content_column.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/pull_to_refresh.h"

#include "netease_support.h"
#include "support/test_registry.h"

#include <QtGui/QAccessible>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

using Json = nlohmann::ordered_json;
using Rules = NetEaseDetailRules::Limits;

namespace {

const QString kNeteaseDetailPagesPlayer = QStringLiteral("127.0.176.94");
const QString kNeteaseDetailPagesFake = QStringLiteral("127.0.176.95");
const QString kSongsPath = QStringLiteral("/openapi/music/basic/playlist/song/list/get/v3");
const QString kDetailPath = QStringLiteral("/openapi/music/basic/playlist/detail/get/v2");

// Builds one song record whose id is n in hex, padded on the left to 24 characters with the letter
// a. As the pad is itself a hex digit, ids stay plain hex of one length: n = 1 gives 23 letters a
// and a 1, n = 26 ends in 1a.
Json record(int n)
{
    Json r;
    r["id"] = QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('a')).toStdString();
    r["name"] = QStringLiteral("Song %1").arg(n).toStdString();
    r["artists"] = Json::array({Json{{"name", "Ann"}}});
    return r;
}

// A page of the songs path: count records from offset, with the given flag and total.
Json page(int offset, int count, std::optional<bool> more, std::optional<int> total, int firstId = -1)
{
    // Ids follow the offset unless firstId is given: offset 100 starts at record 101, while offset
    // 100 with firstId 0 starts at record 1 again. That is how a test gets a further page made of
    // songs already shown.
    Json records = Json::array();
    for (int i = 0; i < count; ++i)
        records.push_back(record((firstId >= 0 ? firstId : offset) + i + 1));
    Json data;
    data["records"] = records;
    // Without a value the key is left out altogether, so the page under test meets a missing field
    // and not a false or a null. The same goes for the total below.
    if (more)
        data["hasMore"] = *more;
    if (total)
        data["total"] = *total;
    return Json{{"code", 200}, {"data", data}};
}

// Title and subtitle are fixed so that a test can tell text taken from the card from text that
// came with an answer.
NetEaseCard playlistCard(const QString &id)
{
    NetEaseCard card;
    card.id = id;
    card.title = QStringLiteral("Night Drive");
    card.subtitle = QStringLiteral("Mira");
    card.resourceType = QStringLiteral("playlist");
    return card;
}

// The name repeats the id, so one string identifies the row in lists and in accessible names. Pass
// false for serviceId to get a row whose id did not come from the service.
NetEasePlaylistSong song(const QString &id, bool serviceId = true)
{
    NetEasePlaylistSong s;
    s.id = id;
    s.name = id;
    s.hasServiceId = serviceId;
    return s;
}

// Gives the first value under the key. A missing key reads as an empty string, the same as a key
// sent with an empty value.
QString formValue(const QList<std::pair<QString, QString>> &form, const char *key)
{
    for (const auto &[k, v] : form)
        if (k == QLatin1String(key))
            return v;
    return QString();
}

} // namespace

class NetEaseDetailPagesTest : public QObject {
    Q_OBJECT

    vhtest::NetEaseRig rig;
    // Parent of the pages made through show. Destroying it destroys the pages that a test has not
    // deleted itself.
    std::unique_ptr<QWidget> window;

    // Hands the page to the window, which then owns it. setParent hides a widget, so show has to
    // come after it, and tests that check isVisible also rely on the window being shown already.
    template<typename Page>
    Page *show(Page *page)
    {
        page->setParent(window.get());
        page->setGeometry(0, 0, 420, 760);
        page->show();
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(rig.start(kNeteaseDetailPagesPlayer, kNeteaseDetailPagesFake, &error), qPrintable(error));
    }
    // Runs before each test function and before each data row. Fixtures go in after the reset, and
    // the window comes last so that pages are built on a signed-in, clean state.
    void init()
    {
        rig.reset();
        rig.fake->setCatalogueFixtures();
        NetEasePlaybackFeedbackController::instance().clear();
        // Tests change the simulated service version, and what was learned about the device in an
        // earlier test must not decide the mode of the next.
        NetEaseMusicDeviceControlService::instance().clearDeviceCapabilityCache();
        // timeLimits shortens these shared limits; a fresh Limits value brings the defaults back
        // for the tests after it.
        NetEaseDetailRules::limits() = Rules();
        vhtest::signInAs(QStringLiteral("user-tok-detail"));
        window = std::make_unique<QWidget>();
        window->resize(420, 760);
        window->show();
    }
    // Removes the pages after each test, before the next init resets the rig they talk to.
    void cleanup() { window.reset(); }
    void cleanupTestCase() { rig.stop(); }

    // Each row gives the song's properties and the exact tag list, so order counts as well as
    // content: VIP comes before the quality tag, and the spatial tag comes last.
    void rowTags_data()
    {
        QTest::addColumn<bool>("vip");
        QTest::addColumn<int>("level"); // -1 none
        QTest::addColumn<bool>("spatial");
        QTest::addColumn<bool>("highQuality");
        QTest::addColumn<bool>("hqFallback");
        QTest::addColumn<QStringList>("tags");
        const QString dolby = S::of(nullptr).neteaseQualityDolby();
        QTest::newRow("vip, lossless, spatial") << true << int(NetEaseTrackQualityLevel::lossless) << true << false << false
                                                << QStringList{"VIP", "SQ", dolby};
        // Both the level and the spatial flag ask for the same text here, and the row must not
        // show it twice.
        QTest::newRow("dolby and spatial: one Dolby tag") << false << int(NetEaseTrackQualityLevel::dolby) << true << false << false << QStringList{dolby};
        QTest::newRow("hires") << false << int(NetEaseTrackQualityLevel::hires) << false << false << false << QStringList{"Hi-Res"};
        QTest::newRow("standard reads HQ") << false << int(NetEaseTrackQualityLevel::standard) << false << false << false << QStringList{"HQ"};
        // hqFallback is the difference between a chart row and a playlist row. With no level and
        // highQuality set, the chart row reads HQ and the playlist row in the last case stays
        // without tags.
        QTest::newRow("chart: high quality without a level") << false << -1 << false << true << true << QStringList{"HQ"};
        QTest::newRow("chart: the level replaces HQ") << false << int(NetEaseTrackQualityLevel::master) << false << true << true
                                                      << QStringList{S::of(nullptr).neteaseQualityMaster()};
        QTest::newRow("playlist: no HQ fallback") << false << -1 << false << true << false << QStringList{};
    }
    void rowTags()
    {
        QFETCH(bool, vip);
        QFETCH(int, level);
        QFETCH(bool, spatial);
        QFETCH(bool, highQuality);
        QFETCH(bool, hqFallback);
        QFETCH(QStringList, tags);
        NetEasePlaylistSong s = song(QStringLiteral("a"));
        s.vip = vip;
        s.isSpatialAudio = spatial;
        s.highQuality = highQuality;
        // A negative level leaves qualityLevel unset, which is a different case from the lowest
        // level.
        if (level >= 0)
            s.qualityLevel = NetEaseTrackQualityLevel(level);
        QCOMPARE(NetEaseDetailRules::rowTags(s, S::of(nullptr), hqFallback), tags);
    }

    // The paging table of the playlist page.
    void playlistPaging_data()
    {
        QTest::addColumn<int>("flag"); // -1 none, 0 false, 1 true
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("total"); // -1 none
        QTest::addColumn<bool>("first");
        QTest::addColumn<int>("newRows");
        QTest::addColumn<bool>("more");
        // With neither a flag nor a total, the size of the page decides: 100 records count as a
        // full page and allow another request, 99 do not.
        QTest::newRow("100 without a flag: one more page") << -1 << 0 << 100 << -1 << true << 100 << true;
        QTest::newRow("99 without a flag ends") << -1 << 0 << 99 << -1 << true << 99 << false;
        QTest::newRow("40 of a total of 40 ends") << -1 << 0 << 40 << 40 << true << 40 << false;
        QTest::newRow("hasMore without a total goes on") << 1 << 0 << 40 << -1 << true << 40 << true;
        QTest::newRow("flag false ends at 100") << 0 << 0 << 100 << -1 << true << 100 << false;
        // Here the flag still says there is more, but the page added no new rows. Stopping on zero
        // new rows keeps a server that repeats itself from being asked again and again.
        QTest::newRow("only repeated ids end it") << 1 << 100 << 100 << -1 << false << 0 << false;
        QTest::newRow("an empty page ends it") << 1 << 100 << 0 << -1 << false << 0 << false;
        // Offset 100 plus 100 records reaches the total of 200, and that outweighs a flag that
        // says true.
        QTest::newRow("reaching the total ends it") << 1 << 100 << 100 << 200 << false << 100 << false;
    }
    void playlistPaging()
    {
        QFETCH(int, flag);
        QFETCH(int, offset);
        QFETCH(int, records);
        QFETCH(int, total);
        QFETCH(bool, first);
        QFETCH(int, newRows);
        QFETCH(bool, more);
        // The data table holds three states in an int: -1 becomes no value, 0 false and 1 true.
        // The total uses -1 for no value in the same way.
        const std::optional<bool> given = flag < 0 ? std::nullopt : std::optional<bool>(flag == 1);
        const std::optional<qint64> all = total < 0 ? std::nullopt : std::optional<qint64>(total);
        QCOMPARE(NetEaseDetailRules::playlistHasMore(given, offset, records, all, first, newRows), more);
    }

    // Covers three list helpers: rotation for playing from a row, the filter for rows that can be
    // sent, and the filter for rows that a further page adds.
    void rotationAndPlayableRows()
    {
        QList<NetEasePlaylistSong> ten;
        for (int i = 1; i <= 10; ++i)
            ten.append(song(QString::number(i)));
        QStringList order;
        // The start is an index, not an id: index 2 is the third song, and the two songs before it
        // move to the end in their old order.
        for (const NetEasePlaylistSong &s : NetEaseDetailRules::rotatedFrom(ten, 2))
            order.append(s.id);
        QCOMPARE(order, (QStringList{"3", "4", "5", "6", "7", "8", "9", "10", "1", "2"}));
        // A row whose key was made from its name is shown but never sent.
        const QList<NetEaseCard> cards = NetEaseDetailRules::playableCards({song("1"), song("song_ab12", false), song("3")});
        QCOMPARE(cards.size(), 2);
        // The middle row is dropped, so the song with id 3 moves up to index 1.
        QCOMPARE(cards[1].extSongId, std::optional<QString>(QStringLiteral("3")));
        // Of the four incoming rows one remains: 2 is already shown, the empty id is refused, and
        // the second 3 repeats the first within the same page.
        QCOMPARE(NetEaseDetailRules::newRows({song("1"), song("2")}, {song("2"), song(""), song("3"), song("3")}).size(), 1);
    }

    // Checks the pinned bar's colours for charts and albums, first without a cover colour, then
    // with one whose result can be worked out by hand.
    void pinnedColours()
    {
        QCOMPARE(NetEaseDetailRules::toplistPinnedColor(std::nullopt).rgba(), QRgb(0xFF394236));
        // #B1455135 then #26000000 over black.
        const QColor over = NetEaseDetailRules::toplistPinnedColor(0xFF000000);
        QCOMPARE(over.alpha(), 255);
        // For red, 0x45 is 69; at alpha 0xB1 over black that gives about 47.9, and the 0x26 black
        // layer brings it to about 40.8. The cast cuts this to 40, and a difference of one is
        // allowed for rounding between the two blends.
        QVERIFY(qAbs(over.red() - int(0x45 * 0xB1 / 255.0 * (1 - 0x26 / 255.0))) <= 1);
        QCOMPARE(NetEaseDetailRules::albumPinnedColor(std::nullopt).rgba(), QRgb(0xFF15191D));
        const QColor lerp = NetEaseDetailRules::albumPinnedColor(0xFFFFFFFF);
        // A mix of 38 percent towards the dark colour: 255 + (11 - 255) * 0.38 is 162.28, which
        // rounds to 162.
        QCOMPARE(lerp.red(), int(std::lround(255 + (0x0B - 255) * 0.38)));
        QCOMPARE(NetEaseDetailRules::stripException(QStringLiteral("Exception: busy")), QStringLiteral("busy"));
    }

    // An id of blanks counts as empty. The error state is compared right after show without
    // waiting, so the page has to reach it without going through the event loop.
    void emptyIdFailsWithoutARequest()
    {
        auto *page = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("  ")), std::nullopt, false));
        QCOMPARE(page->shownState(), QStringLiteral("error"));
        QCOMPARE(*page->errorMessage(), QStringLiteral("Failed to load playlist: Playlist has no songs"));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("netease-detail-retry"))->isVisible());
        // Gives a request sent by mistake time to arrive before the call list is checked.
        QTest::qWait(100);
        QVERIFY(rig.fake->calls(kSongsPath).isEmpty());
    }

    // First page of 100 without a flag, then a second page at offset 100 of only shown ids,
    // which ends paging.
    void pagingAgainstTheFake()
    {
        // The second page says hasMore but holds records 1 to 100 again, so paging can end only
        // because nothing new was added.
        rig.fake->setHandler(kSongsPath, [](const vhtest::NetEaseOpenApiFake::Call &call) {
            const int offset = call.biz().value("offset", 0);
            return offset == 0 ? page(0, 100, std::nullopt, std::nullopt) : page(offset, 100, true, std::nullopt, 0);
        });
        auto *page = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("pl-100")), std::nullopt, false));
        QTRY_COMPARE_WITH_TIMEOUT(page->songs().size(), 100, vhtest::waitBudget(8000));
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->nextOffset(), 100);
        QVERIFY(page->hasMore());
        QCOMPARE(page->rowList()->count(), 100);
        // The wheel to the end asks for the next page 260 px before it.
        QTRY_VERIFY(page->scrollArea()->verticalScrollBar()->maximum() > 1000);
        // 240 px before the end lies inside the 260 px zone, so the request starts although the
        // bar has not reached its maximum.
        page->scrollArea()->verticalScrollBar()->setValue(page->scrollArea()->verticalScrollBar()->maximum() - 240);
        QTRY_COMPARE_WITH_TIMEOUT(rig.fake->calls(kSongsPath).size(), 2, vhtest::waitBudget(5000));
        QTRY_VERIFY(!page->isLoadingMore());
        QCOMPARE(rig.fake->calls(kSongsPath).last().biz().value("offset", -1), 100);
        // The second hundred were repeats, so the row count stays at 100, and hasMore turns false
        // against the flag in the answer.
        QCOMPARE(page->songs().size(), 100);
        QVERIFY(!page->hasMore());
    }

    // A refresh while a further page runs: that page's answer is dropped and its spinner goes.
    void refreshDropsARunningFurtherPage()
    {
        // Further pages bring records with later ids, unlike in the test above, so an answer that
        // was wrongly kept would add rows.
        rig.fake->setHandler(kSongsPath, [](const vhtest::NetEaseOpenApiFake::Call &call) {
            const int offset = call.biz().value("offset", 0);
            return page(offset, 100, true, std::nullopt);
        });
        // The delays belong to the calls in order: the first page at once, the further page after
        // 1500 ms, the reload at once. The reload therefore finishes while the further page is
        // still on its way.
        rig.fake->setDelays(kSongsPath, {0, 1500, 0});
        auto *page = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("pl-r")), std::nullopt, false));
        QTRY_COMPARE_WITH_TIMEOUT(page->songs().size(), 100, vhtest::waitBudget(8000));
        QTRY_VERIFY(!page->isLoading());
        page->_loadMoreSongs();
        QVERIFY(page->isLoadingMore());
        page->reload();
        // Checked without waiting: reload itself has to clear the loading state, not the late
        // answer.
        QVERIFY(!page->isLoadingMore());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), vhtest::waitBudget(5000));
        // Longer than the 1500 ms delay, so the dropped answer has had time to come in. Had it
        // been used, the next offset would have moved past 100.
        QTest::qWait(1800);
        QCOMPARE(page->songs().size(), 100);
        QCOMPARE(page->nextOffset(), 100);
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("netease-detail-more-spinner"))->isVisible());
    }

    // A first page past its limit is reported with its own text; slow metadata only logs.
    void timeLimits()
    {
        // Both limits lie far below the 1500 ms delays set here, so the two requests run out of
        // time before an answer can come.
        NetEaseDetailRules::limits().songsMs = 300;
        NetEaseDetailRules::limits().metadataMs = 200;
        rig.fake->setDelay(kSongsPath, 1500);
        rig.fake->setDelay(kDetailPath, 1500);
        auto *page = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("pl-slow")), std::nullopt, false));
        QTRY_COMPARE_WITH_TIMEOUT(page->shownState(), QStringLiteral("error"), vhtest::waitBudget(5000));
        // The timeout text is put inside the general load failure text, so the user sees both what
        // failed and why.
        QCOMPARE(*page->errorMessage(), S::of(page).neteasePlaylistLoadFailed(S::of(page).neteasePlaylistSongsLoadTimeout()));
        // The metadata did not come in time, so the title is still the one from the card.
        QCOMPARE(page->titleLabel()->text(), QStringLiteral("Night Drive"));
    }

    // Deletes a page while its songs request is open. The late answer then meets a page that is
    // gone, which any continuation in the page has to survive.
    void closingDuringRequests()
    {
        rig.fake->setDelay(kSongsPath, 800);
        QPointer<NetEasePlaylistDetailPage> page = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("pl-c")), std::nullopt, false));
        // Waits until the fake has the request. Deleting earlier could end the page before
        // anything was under way, and the test would then prove nothing.
        QTRY_COMPARE(rig.fake->calls(kSongsPath).size(), 1);
        delete page.data();
        // No redraw can reach the deleted page, and nothing is reported (the sanitizer watches).
        QTest::qWait(1200);
        QVERIFY(!page);
    }

    // The page's second argument is the collected state if it is known, and the third marks the
    // user's own playlist. Both cases must do without the request that asks for the state.
    void collectStates()
    {
        // Opened from the collected list: collected without asking.
        auto *collected = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("pl-1")), true, false));
        QTRY_VERIFY_WITH_TIMEOUT(!collected->isLoading(), vhtest::waitBudget(8000));
        // The songs have landed by now; the pause leaves room for a late collected-state request
        // before the call list is checked.
        QTest::qWait(200);
        QVERIFY(collected->isCollected());
        QCOMPARE(collected->actionsRow()->collectText(), S::of(collected).favoriteAdded());
        QVERIFY(rig.fake->calls(QStringLiteral("/openapi/music/basic/playlist/subed/get/v2")).isEmpty());
        QCOMPARE(collected->topSheetLabels(), (QList<QString>{S::of(collected).addToCurrentPlayQueue(), S::of(collected).unfavoriteAction()}));
        // The user's own playlist: no collect, a one-row sheet, no collected-state request.
        auto *own = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("pl-2")), std::nullopt, true));
        QTRY_VERIFY_WITH_TIMEOUT(!own->isLoading(), vhtest::waitBudget(8000));
        QVERIFY(!own->actionsRow()->collectShown());
        QCOMPARE(own->topSheetLabels().size(), 1);
        QTest::qWait(200);
        // The call list covers both pages of this test, so it must still be empty here.
        QVERIFY(rig.fake->calls(QStringLiteral("/openapi/music/basic/playlist/subed/get/v2")).isEmpty());
    }

    // The pinned bar shows once the title passes the inset + 8, and goes on the way back.
    void pinnedBar()
    {
        rig.fake->setHandler(kSongsPath, [](const vhtest::NetEaseOpenApiFake::Call &) { return page(0, 40, false, 40); });
        auto *page = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("pl-p")), std::nullopt, false));
        QTRY_COMPARE_WITH_TIMEOUT(page->songs().size(), 40, vhtest::waitBudget(8000));
        QVERIFY(!page->hasMore());
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        // The range has to be there before positions are set, since a scroll bar cuts values down
        // to its current maximum.
        QTRY_VERIFY(bar->maximum() > 1000);
        // Measured in page coordinates while the page is unscrolled, so scrolling by this much
        // would bring the title's top to the page's upper edge.
        const int titleTop = page->titleLabel()->mapTo(page, QPoint(0, 0)).y();
        // Scrolled by titleTop - 9 the title sits at 9 px, one short of the limit; by titleTop - 8
        // it sits at 8 px and the bar is due.
        bar->setValue(titleTop - 9);
        QVERIFY(!page->showPinnedHeader());
        bar->setValue(titleTop - 8);
        QVERIFY(page->showPinnedHeader());
        // The state flips at once but the opacity is given time to reach 1, hence a direct check
        // above and a waiting one here.
        QTRY_COMPARE(page->topBar()->opacity(), 1.0);
        bar->setValue(titleTop - 9);
        QVERIFY(!page->showPinnedHeader());
    }

    // On a page wider than the column the top bar still spans the page; a pull spins until the
    // reload's first page has landed.
    void wideFrameAndPull()
    {
        rig.fake->setHandler(kSongsPath, [](const vhtest::NetEaseOpenApiFake::Call &) { return page(0, 40, false, 40); });
        auto *page = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("pl-w")), std::nullopt, false));
        // Wider than the column's maximum, so the rows have to stop growing while the bar takes
        // the full 1400 px.
        page->resize(1400, 760);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), vhtest::waitBudget(8000));
        QTRY_COMPARE(page->rowList()->width(), ContentColumn::kMaxWidth - 40);
        QCOMPARE(page->topBar()->geometry(), QRect(0, 0, 1400, NetEaseDetailTopBar::kHeight));

        auto *pull = page->findChild<PullToRefresh *>();
        QVERIFY(pull);
        // Set after the first load, so it slows the reload alone and leaves a span in which the
        // spinner can be seen.
        rig.fake->setDelay(kSongsPath, 600);
        // Ten px past the threshold, so that letting go starts a refresh.
        pull->setPullDistance(PullToRefresh::kThresholdPx + 10);
        pull->release();
        QVERIFY(page->isLoading());
        // Half of the 600 ms delay: the reload is still waiting for its answer, and the pull has
        // to go on spinning.
        QTest::qWait(300);
        QVERIFY(pull->isRefreshing());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), vhtest::waitBudget(5000));
        QVERIFY(!pull->isRefreshing());
        // The reload lists forty songs again and does not leave eighty.
        QCOMPARE(page->songs().size(), 40);
    }

    // Song 3 of 10: on a 1.0.6 service one request names the playlist; on 1.0.5 the rotated
    // list goes as a list. The row goes preparing.
    void playFromARow_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("sourceMode");
        QTest::newRow("1.0.6") << QStringLiteral("1.0.6") << true;
        QTest::newRow("1.0.5") << QStringLiteral("1.0.5") << false;
    }
    void playFromARow()
    {
        QFETCH(QString, version);
        QFETCH(bool, sourceMode);
        // Set before anything is played, as the version decides whether the playlist is named or
        // its songs are sent.
        rig.sim->bridges().netease.serviceVersion = version;
        rig.fake->setHandler(kSongsPath, [](const vhtest::NetEaseOpenApiFake::Call &) { return page(0, 10, false, 10); });
        auto *page = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("pl-ten")), std::nullopt, false));
        QTRY_COMPARE_WITH_TIMEOUT(page->rowList()->count(), 10, vhtest::waitBudget(8000));
        NetEaseDetailSongList *rows = page->rowList();
        if (sourceMode) {
            // The point lies 120 px in and 20 px down from the row's corner, over the text and
            // away from the more button at the row's end.
            QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(2).topLeft() + QPoint(120, 20));
        } else {
            // The keyboard: Down to the third row, Enter plays it.
            page->setFocus();
            // With no row focused at first, the first Down goes to the first row, so the third
            // press lands on index 2.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(page, Qt::Key_Down);
            QTest::keyClick(page, Qt::Key_Return);
        }
        QTRY_COMPARE_WITH_TIMEOUT(int(rows->state(2)), int(NetEasePlaybackVisualState::preparing), vhtest::waitBudget(4000));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.sim->bridges().netease.plays.isEmpty(), vhtest::waitBudget(4000));
        const Json tracks = Json::parse(formValue(rig.sim->bridges().netease.plays.first(), "tracks").toStdString());
        const QString thirdId = page->songs().at(2).id;
        if (sourceMode) {
            // The one entry carries the playlist's id and not that of a song.
            QCOMPARE(tracks.size(), size_t(1));
            QCOMPARE(QString::fromStdString(tracks[0].value("id", std::string())), page->playlistId());
        } else {
            // The list starts at the third song. Songs 3 to 10 fill places 0 to 7, so place 8
            // holds the first song of the page.
            QCOMPARE(tracks.size(), size_t(10));
            QCOMPARE(QString::fromStdString(tracks[0].value("id", std::string())), thirdId);
            QCOMPARE(QString::fromStdString(tracks[8].value("id", std::string())), page->songs().at(0).id);
        }
    }

    // The painted rows: a click plays the row under it, the more button and a right-click ask
    // for that row's sheet, hover follows the mouse and leaves with it; right to left the more
    // button sits on the left. Assistive tools see each row as a list item named by its song.
    void rowPointerAndDirection_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    // Uses the list widget without a page, so geometry and signals are checked with no requests
    // involved.
    void rowPointerAndDirection()
    {
        QFETCH(bool, rightToLeft);
        auto *rows = new NetEaseDetailSongList(window.get());
        rows->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        rows->setSpacing(20);
        QList<NetEasePlaylistSong> songs{song(QStringLiteral("a")), song(QStringLiteral("b")), song(QStringLiteral("c"))};
        // One row gets an artist so that the accessible description has something to show further
        // down.
        songs[1].artist = QStringLiteral("Mira");
        rows->append(songs, [](int) { return NetEaseDetailSongList::Options(); });
        rows->setGeometry(0, 0, 400, rows->height());
        rows->show();
        // Three rows of 50 px and two gaps of 20 px make 190 px; there is no gap after the last
        // row.
        QCOMPARE(rows->height(), 3 * 50 + 2 * 20);
        // Row 0 covers y 0 to 49 and row 1 starts at 70, so y 60 falls between them and y 75 is in
        // row 1.
        QCOMPARE(rows->rowAt(QPoint(100, 60)), -1); // the gap between rows
        QCOMPARE(rows->rowAt(QPoint(100, 75)), 1);
        const QRect more = rows->moreRect(2);
        QVERIFY(rightToLeft ? more.right() < 50 : more.left() > 350);

        QSignalSpy played(rows, &NetEaseDetailSongList::activated);
        QSignalSpy sheets(rows, &NetEaseDetailSongList::menuRequested);
        // Mirrors the point for right to left: in a list 400 px wide, x 120 becomes 279.
        // Unmirrored, the click would not test the same part of the row in both directions.
        const QPoint text = QStyle::visualPos(rows->layoutDirection(), rows->rect(), QPoint(120, 20));
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(1).topLeft() + text);
        QTest::mouseClick(rows, Qt::LeftButton, {}, more.center());
        QContextMenuEvent right(QContextMenuEvent::Mouse, rows->rowRect(0).center(), rows->mapToGlobal(rows->rowRect(0).center()));
        QCoreApplication::sendEvent(rows, &right);
        // One play out of two left clicks shows that the more button does not also play its row.
        QCOMPARE(played.size(), 1);
        QCOMPARE(played.first().first().toInt(), 1);
        QCOMPARE(sheets.size(), 2);
        // The sheets come in the order of the actions: row 2 from its more button, then row 0 from
        // the context menu event.
        QCOMPARE(sheets.at(0).first().toInt(), 2);
        QCOMPARE(sheets.at(1).first().toInt(), 0);

        const QPointF over = rows->rowRect(1).center();
        // Sent straight to the widget, as is the leave event below, so the result does not depend
        // on where the real pointer is.
        QMouseEvent move(QEvent::MouseMove, over, rows->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rows, &move);
        QCOMPARE(rows->hoveredRow(), 1);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(rows, &leave);
        QCOMPARE(rows->hoveredRow(), -1);

        rows->setFocusedRow(1);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rows);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 3);
        QAccessibleInterface *second = list->child(1);
        QCOMPARE(second->role(), QAccessible::ListItem);
        QCOMPARE(second->text(QAccessible::Name), QStringLiteral("b"));
        QCOMPARE(second->text(QAccessible::Description), QStringLiteral("Mira"));
        QCOMPARE(list->indexOfChild(second), 1);
        // This compares pointers, so the list has to hand out the same interface object for a row
        // each time and not a new one per query.
        QCOMPARE(list->focusChild(), second);
        QVERIFY(second->state().focused);
        QCOMPARE(second->rect().size(), rows->rowRect(1).size());
        // Clearing has to drop the focused row too; otherwise index 1 would point into an empty
        // list.
        rows->clear();
        QCOMPARE(rows->height(), 0);
        QCOMPARE(rows->focusedRow(), -1);
    }

    // Add all: once in the source mode, once as cards.
    void addAll()
    {
        rig.fake->setHandler(kSongsPath, [](const vhtest::NetEaseOpenApiFake::Call &) { return page(0, 12, false, 12); });
        for (const QString &version : {QStringLiteral("1.0.6"), QStringLiteral("1.0.5")}) {
            // Emptied for each version, so the count and the first entry below belong to the
            // current pass.
            rig.sim->bridges().netease.queueAdds.clear();
            rig.sim->bridges().netease.serviceVersion = version;
            // Makes the second pass find out the changed version afresh and not go by what the
            // first pass learned.
            NetEaseMusicDeviceControlService::instance().clearDeviceCapabilityCache();
            auto *page = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("pl-add")), std::nullopt, false));
            QTRY_COMPARE_WITH_TIMEOUT(page->songs().size(), 12, vhtest::waitBudget(8000));
            page->_addAllSongsToCurrentPlaylist();
            QTRY_VERIFY_WITH_TIMEOUT(!rig.sim->bridges().netease.queueAdds.isEmpty(), vhtest::waitBudget(4000));
            // The wait above ends with the first addition. The pause lets further ones arrive, so
            // that the count shows a surplus request in one mode and the second batch in the
            // other.
            QTest::qWait(300);
            const auto &adds = rig.sim->bridges().netease.queueAdds;
            if (version == QLatin1String("1.0.6")) {
                QCOMPARE(adds.size(), 1);
                QCOMPARE(formValue(adds.first(), "source_id"), page->playlistId());
            } else {
                // Without the source mode songs go in batches of at most ten, so twelve songs need
                // two requests.
                QCOMPARE(adds.size(), 2); // 10 and 2
            }
            delete page;
        }
    }

    // Decoded covers have to outlive the page that used them, but go when the system reports low
    // memory while a page is open.
    void memoryPressure()
    {
        MemoryPressureSource fake;
        // Put in place before the first page is built, so that the pages here meet this source and
        // not the platform's.
        MemoryPressureSource::setInstanceForTesting(&fake);
        bool done = false;
        const QImage red = [] {
            QImage i(8, 8, QImage::Format_ARGB32);
            i.fill(Qt::red);
            return i;
        }();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        // The picture comes from the PNG bytes handed over, so nothing is fetched. The cache
        // lookups below repeat the same source kind, key and size to find this entry.
        CoverImageCache::instance().request(CoverImageCache::Source::bytes, QStringLiteral("mem-red"), QSize(8, 8), window.get(),
                                            [&done](const QImage &) { done = true; }, png);
        QTRY_VERIFY(done);
        QVERIFY(!CoverImageCache::instance().cached(CoverImageCache::Source::bytes, QStringLiteral("mem-red"), QSize(8, 8)).isNull());
        auto *page = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("pl-m")), std::nullopt, false));
        // Closing keeps the decoded covers.
        delete page;
        QVERIFY(!CoverImageCache::instance().cached(CoverImageCache::Source::bytes, QStringLiteral("mem-red"), QSize(8, 8)).isNull());
        page = show(new NetEasePlaylistDetailPage(playlistCard(QStringLiteral("pl-m")), std::nullopt, false));
        // The lookup follows without a wait, so the cache has to be emptied within fire itself.
        fake.fire();
        QVERIFY(CoverImageCache::instance().cached(CoverImageCache::Source::bytes, QStringLiteral("mem-red"), QSize(8, 8)).isNull());
        delete page;
        MemoryPressureSource::setInstanceForTesting(nullptr);
    }

    void artistPayloads()
    {
        using Service = NetEaseMusicHomeService;
        // The name is trimmed and tried whole first. Cutting at the slash gives A, and cutting at
        // the listing comma gives A/B.
        QCOMPARE(Service::_artistNameVariants(QStringLiteral(" A/B、C ")), (QStringList{"A/B、C", "A", "A/B"}));
        const QStringList nameOnly = Service::_buildArtistQueryPayloads(QString(), QStringLiteral("Mira"));
        QCOMPARE(nameOnly.size(), 4);
        // The payload is compared as text, so the order of the keys matters as well as their
        // values.
        QCOMPARE(nameOnly.first(), QStringLiteral(R"({"artistName":"Mira","limit":30,"offset":0})"));
        // Two payloads use the id, and each of the two name variants, A/B and A, adds four, which
        // makes ten.
        QCOMPARE(Service::_buildArtistQueryPayloads(QStringLiteral("77"), QStringLiteral("A/B")).size(), 2 + 4 * 2);
        QCOMPARE(Service::_buildArtistSongQueryPayloads(QStringLiteral("77"), QString(), 30, 60).first(),
                 QStringLiteral(R"({"artistId":"77","limit":30,"offset":60,"qualityFlag":true})"));
        QCOMPARE(Service::_buildArtistDescriptionFallback(4, QStringLiteral("Mira"), 25), QStringLiteral("Mira · 25 songs · Album4"));
    }

    // A known id whose first request answers makes no search; 30 songs allow a next page at 30,
    // a page of 29 ends it; the albums tab pages albums by a search at offset 30.
    void artistPage()
    {
        const QString songList = QStringLiteral("/openapi/music/basic/artists/song/list/get");
        rig.fake->setHandler(songList, [](const vhtest::NetEaseOpenApiFake::Call &call) {
            const int offset = call.biz().value("offset", 0);
            // Neither a flag nor a total is sent, so the page size decides: 30 records allow a
            // further page and 29 end the list.
            Json answer = page(offset, offset == 0 ? 30 : 29, std::nullopt, std::nullopt);
            return answer;
        });
        Json albums = Json::array();
        // Thirty albums make a full page, so more can be asked for. Their ids run from 900 to 929,
        // which keeps the later album with id 999 from being taken for a repeat.
        for (int i = 0; i < 30; ++i)
            albums.push_back(Json{{"id", std::to_string(900 + i)}, {"name", "Album " + std::to_string(i)}, {"picUrl", "https://p1.music.example/a.jpg"}});
        rig.fake->setAnswer(QStringLiteral("/openapi/music/basic/search/song/by/album/artist/get/v2"), Json{{"code", 200}, {"data", {{"records", albums}}}});
        rig.fake->setAnswer(QStringLiteral("/openapi/music/basic/search/album/get/v2"),
                            Json{{"code", 200}, {"data", {{"records", Json::array({Json{{"id", "999"}, {"name", "Later"}}})}}}});
        NetEaseCard card;
        card.id = QStringLiteral("4471");
        card.title = QStringLiteral("Mira Solen");
        card.resourceType = QStringLiteral("artist");
        auto *page = show(new NetEaseArtistDetailPage(card));
        QTRY_VERIFY_WITH_TIMEOUT(page->detail().has_value(), vhtest::waitBudget(8000));
        QCOMPARE(page->detail()->songs.size(), 30);
        // The song list answered for the known id, so the page needed neither of the two searches.
        QVERIFY(rig.fake->calls(QStringLiteral("/openapi/music/basic/search/artists/get/v2")).isEmpty());
        QCOMPARE(rig.fake->calls(QStringLiteral("/openapi/music/basic/search/song/by/artist/song/get/v2")).size(), 0);
        QVERIFY(page->hasMoreSongs());
        QVERIFY(page->hasMoreAlbums());
        page->_loadMoreSongs();
        QTRY_COMPARE_WITH_TIMEOUT(page->songs().size(), 59, vhtest::waitBudget(5000));
        // The offset moves on by the page size and not by the rows received: 59 songs are shown,
        // yet it stands at 60.
        QCOMPARE(page->songOffset(), 60);
        QVERIFY(!page->hasMoreSongs());
        page->setTab(NetEaseArtistDetailPage::Tab::albums);
        QCOMPARE(page->albumCells(), 30);
        page->_loadMoreAlbums();
        // The search adds its one album to the thirty already there instead of replacing them.
        QTRY_COMPARE_WITH_TIMEOUT(page->detail()->albums.size(), 31, vhtest::waitBudget(5000));
        QCOMPARE(rig.fake->calls(QStringLiteral("/openapi/music/basic/search/album/get/v2")).last().biz().value("offset", -1), 30);
        QTRY_COMPARE(page->albumCells(), 31);
        // A name as id goes to the player as the source id.
        NetEaseCard named = card;
        named.id = QStringLiteral("Mira Solen");
        auto *byName = show(new NetEaseArtistDetailPage(named));
        QCOMPARE(byName->sourceId(), QStringLiteral("Mira Solen"));
    }

    // The chart: the detail failing falls back to a search by title, without tags or date; a
    // row plays only its song, play all the list; the sheet's collect label is the same in both
    // states; the bar's colour is the default until a cover colour is known.
    void chartFallbackAndPlays()
    {
        rig.sim->bridges().netease.serviceVersion = QStringLiteral("1.0.6");
        // With the detail request failing, the rows have to come from the song search set up in
        // the next line.
        rig.fake->setFailure(kDetailPath);
        rig.fake->setFixture(QStringLiteral("/openapi/music/basic/search/song/get/v3"), QStringLiteral("search_songs.json"));
        NetEaseCard card = playlistCard(QStringLiteral("chart-1"));
        card.resourceType = QStringLiteral("toplist");
        auto *page = show(new NetEaseToplistDetailPage(card));
        // State and colour are read straight after show, before any answer can have been handled.
        QCOMPARE(page->shownState(), QStringLiteral("loading"));
        QCOMPARE(page->topBar()->backgroundColor().rgba(), QRgb(0xFF394236));
        // Waits for the load to finish as a whole, since the failed detail request is followed by
        // another one.
        QTRY_VERIFY_WITH_TIMEOUT(page->loadsFinished() == 1, vhtest::waitBudget(8000));
        QVERIFY(!page->songs().isEmpty());
        QVERIFY(page->dateText().isEmpty());
        // Search results may keep the VIP tag, but no quality tag may appear on a row.
        for (int i = 0; i < page->rowList()->count(); ++i)
            QVERIFY(page->rowList()->tags(i).isEmpty() || page->rowList()->tags(i) == QStringList{QStringLiteral("VIP")});
        // Ranks 3 and 4 lie on either side of the border between the highlighted colour and the
        // grey one.
        QCOMPARE(NetEaseDetailSongList::rankColor(3).rgba(), QRgb(0xFFFF3A3A));
        QCOMPARE(NetEaseDetailSongList::rankColor(4).rgba(), QRgb(0xFF8E8E93));
        QCOMPARE(page->topSheetLabels().at(1), S::of(page).favoriteAction());
        page->_playSong(0);
        QTRY_COMPARE_WITH_TIMEOUT(rig.sim->bridges().netease.plays.size(), 1, vhtest::waitBudget(4000));
        const Json single = Json::parse(formValue(rig.sim->bridges().netease.plays.first(), "tracks").toStdString());
        // As on the playlist page, this service version gets the id of the source, here the chart,
        // in the track entry. The card field tells the player that it is a chart.
        QCOMPARE(QString::fromStdString(single[0].value("id", std::string())), QStringLiteral("chart-1"));
        QVERIFY(formValue(rig.sim->bridges().netease.plays.first(), "card").contains(QStringLiteral("toplist")));
    }

    // Albums: 80 songs allow a next page at 80; the daily mode from a card of the daily kind in
    // odd case shows no collect or more button and plays as the daily list with the card's id.
    void albumPagingAndDailyMode()
    {
        // The kind is padded and in mixed case, and the title is a blank. The card must still be
        // recognised although the second argument does not mark it as daily.
        NetEaseCard daily;
        daily.id = QStringLiteral("daily-7");
        daily.title = QStringLiteral(" ");
        daily.resourceType = QStringLiteral("  Daily_Song_REC ");
        QVERIFY(NetEaseAlbumDetailPage::isDailyCard(daily, false));
        auto *page = show(new NetEaseAlbumDetailPage(daily, false));
        QVERIFY(page->isDailyRecommendEntry());
        QVERIFY(!page->actionsRow()->collectShown());
        QCOMPARE(page->sourceCategory(), QStringLiteral("daily_recommend"));
        QCOMPARE(page->sourceId(), QStringLiteral("daily-7"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), vhtest::waitBudget(8000));
        // A blank title counts as none, so the localized name of the daily list stands in for it.
        QCOMPARE(page->titleLabel()->text(), S::of(page).neteaseQuickDailyRecommend());
        QVERIFY(!page->hasMore());
        // This card has no id, so the album has to be found from its title and artist.
        NetEaseCard album;
        album.title = QStringLiteral("Coastlines");
        album.artist = QStringLiteral("Mira Solen");
        album.resourceType = QStringLiteral("album");
        auto *plain = show(new NetEaseAlbumDetailPage(album, false));
        // Read before the load has finished, so the artist line comes from the card.
        QCOMPARE(plain->artistLine()->text(), QStringLiteral("Mira Solen"));
        QCOMPARE(plain->sourceCategory(), QStringLiteral("album"));
        QTRY_VERIFY_WITH_TIMEOUT(!plain->isLoading(), vhtest::waitBudget(8000));
        // The first page moved the offset on by 80, which is where a further request would start.
        QCOMPARE(plain->nextOffset(), 80);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated .moc file has to be
// included after the class.
VH_TEST_CLASS(NetEaseDetailPagesTest)
#include "netease_detail_pages_test.moc"
