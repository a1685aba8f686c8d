// The cloud-music Playlist and Mine tabs, the quality sheet, the collection pages, the liked and
// recent lists and the search page, against the fake OpenAPI and the simulated player.

#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/presentation/pages/netease_grid_box.h"
#include "neteasemusic/presentation/pages/netease_mine_album_collection_page.h"
#include "neteasemusic/presentation/pages/netease_mine_artist_collection_page.h"
#include "neteasemusic/presentation/pages/netease_mine_playlist_collection_page.h"
#include "neteasemusic/presentation/pages/netease_mine_recent_play_page.h"
#include "neteasemusic/presentation/pages/netease_mine_tab.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_playlist_tab.h"
#include "neteasemusic/presentation/pages/netease_search_page.h"
#include "neteasemusic/presentation/pages/netease_song_row_list.h"
#include "neteasemusic/presentation/state/netease_mine_provider.h"
#include "kit/widgets/common/toast_utils.h"

#include "netease_support.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <QCoro/QCoroTimer>

using Json = nlohmann::ordered_json;
using Pref = NetEasePlaybackQualityPreference;
using namespace std::chrono_literals;

namespace {

// A different pair from the one in the shots test, so the two rigs do not ask for the same
// addresses.
const QString kNeteaseTabsPlayer = QStringLiteral("127.0.176.182");
const QString kNeteaseTabsFake = QStringLiteral("127.0.176.183");
const QString kNeteaseTabsByTag = QStringLiteral("/openapi/music/basic/playlist/oftag/get/v2");
const QString kNeteaseTabsTags = QStringLiteral("/openapi/music/basic/playlist/tag/get/v2");
const QString kNeteaseTabsCreated = QStringLiteral("/openapi/music/basic/playlist/created/get/v2");
const QString kNeteaseTabsCollected = QStringLiteral("/openapi/music/basic/playlist/subed/get/v2");
const QString kSongSearch = QStringLiteral("/openapi/music/basic/search/song/get/v3");
const QString kArtistSearch = QStringLiteral("/openapi/music/basic/search/artists/get/v2");
const QString kAlbumSearch = QStringLiteral("/openapi/music/basic/search/album/get/v2");
const QString kPlaylistSearch = QStringLiteral("/openapi/music/basic/search/playlist/get/v2");

// Builds a successful list answer. records({"a0"}, "x") gives one record with id a0 and name xa0;
// without a prefix the name equals the id, which lets a test read the id back from a title.
Json records(const QStringList &ids, const QString &prefix = QString())
{
    // Starts as an explicit array so that no ids give an empty list; a default Json value would be
    // written as null.
    Json list = Json::array();
    for (const QString &id : ids)
        list.push_back({{"id", id.toStdString()}, {"name", QString(prefix + id).toStdString()}});
    return {{"code", 200}, {"data", {{"records", list}}}};
}

// idRange("a", 20, 3) gives a20, a21 and a22. A count of 0 gives an empty list.
QStringList idRange(const QString &stem, int from, int count)
{
    QStringList out;
    for (int i = from; i < from + count; ++i)
        out.append(stem + QString::number(i));
    return out;
}

// Keeps order and duplicates, so comparing the result checks both at once.
QStringList idsOf(const QList<NetEaseCard> &cards)
{
    QStringList out;
    for (const NetEaseCard &card : cards)
        out.append(card.id);
    return out;
}

// Without an artist argument the field stays unset, which is not the same as an empty text; the
// artist fallback tests depend on that. The title goes into the cover address, so songs with
// different titles get different covers.
NetEaseCard song(const QString &id, const QString &title, std::optional<QString> artist = std::nullopt)
{
    NetEaseCard card;
    card.id = id;
    card.title = title;
    card.artist = artist;
    card.coverUrl = QStringLiteral("https://p1.music.example/") + title + QStringLiteral(".jpg");
    card.resourceType = QStringLiteral("song");
    return card;
}

// Reads the toasts that exist as widgets under the window at this moment, at any depth. The window
// is new for each test, so the list starts empty and grows as messages appear.
QStringList toasts(QWidget *window)
{
    QStringList out;
    for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
        out.append(toast->message());
    return out;
}

// Polls a condition on the event loop; false after the limit.
QCoro::Task<bool> waitUntil(std::function<bool()> condition, std::chrono::milliseconds limit)
{
    // The condition is tried before the clock, so one that already holds returns true without a
    // pause, even when the limit has passed. waitBudget turns the nominal limit into the one in
    // force.
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() >= vhtest::waitBudget(int(limit.count())))
            co_return false;
        // Suspending here hands control back to the event loop, which the replies and timers being
        // waited for need in order to run.
        co_await QCoro::sleepFor(10ms);
    }
    co_return true;
}

} // namespace

// Each test builds a page inside a fresh window, drives it through its own methods and compares
// its state with the calls the fake and the simulated player recorded. Tests that must wait for
// answers are coroutines, started by a plain slot through VH_RUN_CORO.
class NetEaseTabsTest : public QObject {
    Q_OBJECT

    vhtest::NetEaseRig rig;
    // Owns the pages made by shown(). Declared after the rig, so it would also be destroyed before
    // it.
    std::unique_ptr<QWidget> window;
    devicesim::SimBridges::NetEase &player() { return rig.sim->bridges().netease; }

    // Builds the widget from the given arguments and gives it to the window, which deletes it.
    // setParent() hides a widget, so show() has to come after it. Several pages in one test lie on
    // top of each other at the same place.
    template<typename T, typename... Args>
    T *shown(Args &&...args)
    {
        auto *widget = new T(std::forward<Args>(args)...);
        widget->setParent(window.get());
        widget->setGeometry(0, 0, 420, 760);
        widget->show();
        return widget;
    }

    // The playlist square's categories: A and B (and C when asked), their pages by offset.
    QHash<QString, std::function<Json(int offset)>> m_pages;
    // The defaults are put back by init(), since playlistRefresh changes the list.
    QStringList m_tags{QStringLiteral("Alpha"), QStringLiteral("Beta")};
    void serveSquare()
    {
        // Both handlers read m_tags and m_pages when a call arrives, not when they are set up, so
        // a test can change either later and the next request sees it.
        rig.fake->setHandler(kNeteaseTabsTags, [this](const vhtest::NetEaseOpenApiFake::Call &) {
            Json list = Json::array();
            for (const QString &tag : m_tags)
                list.push_back({{"id", tag.toStdString()}, {"name", tag.toStdString()}});
            return Json{{"code", 200}, {"data", list}};
        });
        rig.fake->setHandler(kNeteaseTabsByTag, [this](const vhtest::NetEaseOpenApiFake::Call &call) {
            const Json biz = call.biz();
            const QString tag = QString::fromStdString(biz.value("tag", std::string()));
            const int offset = biz.value("offset", 0);
            // A tag with no entry gets a successful empty list rather than a failure.
            if (!m_pages.contains(tag))
                return records({});
            return m_pages.value(tag)(offset);
        });
    }
    // The offsets in the order the calls came in, for one tag. A call that carried no offset shows
    // as -1, which keeps it apart from a request for the first page at 0.
    QList<int> offsetsAsked(const QString &tag) const
    {
        QList<int> out;
        for (const auto &call : rig.fake->calls(kNeteaseTabsByTag))
            if (QString::fromStdString(call.biz().value("tag", std::string())) == tag)
                out.append(call.biz().value("offset", -1));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Several tests compare with literal English texts, so the language is fixed before a page
        // is made.
        S::activate(QStringLiteral("en"));
        QString error;
        QVERIFY2(rig.start(kNeteaseTabsPlayer, kNeteaseTabsFake, &error), qPrintable(error));
    }
    void cleanupTestCase() { rig.stop(); }
    void init()
    {
        // reset() signs out and empties the fake, so the catalogue and the login come after it.
        // The window is made last, when everything a page may ask for is in place.
        rig.reset();
        rig.fake->setCatalogueFixtures();
        vhtest::signInAs(QStringLiteral("user-tok-tabs"));
        window = std::make_unique<QWidget>();
        window->resize(420, 760);
        window->show();
        m_pages.clear();
        m_tags = {QStringLiteral("Alpha"), QStringLiteral("Beta")};
        // mineQualityChange installs a picker that refers to its own local variables. Emptying it
        // here keeps a later test from calling into a test that has ended.
        NetEaseMineTab::setSheetPickerForTesting({});
        // The history lives in the shared preferences, so without this a keyword searched in one
        // test would show up as recent in the next.
        PreferencesUtils::instance().clearNetEaseSearchHistory();
    }
    // Deletes the pages while the rig is still running, and before the next init() resets it under
    // them.
    void cleanup() { window.reset(); }

    // ---- Playlist tab ----

    void playlistMerge()
    {
        // On a repeated id the first card wins, whether the repeat is of an existing card or
        // within the page. Song 2 is dropped as already known and the second 3 as a repeat, which
        // leaves 1, 2, 3 with the title c for 3.
        const QList<NetEaseCard> existing{song(QStringLiteral("1"), QStringLiteral("a")), song(QStringLiteral("2"), QStringLiteral("b"))};
        const QList<NetEaseCard> page{song(QStringLiteral("2"), QStringLiteral("again")), song(QStringLiteral("3"), QStringLiteral("c")),
                                      song(QStringLiteral("3"), QStringLiteral("twice"))};
        const auto merged = NetEasePlaylistTab::_mergePlaylists(existing, page);
        QCOMPARE(idsOf(merged), (QStringList{"1", "2", "3"}));
        QCOMPARE(merged.at(2).title, QStringLiteral("c"));
        QCOMPARE(idsOf(NetEasePlaylistTab::_mergePlaylists(existing, {})), (QStringList{"1", "2"}));
        // The cell: a third of the screen less the gaps, then the two title lines.
        QCOMPARE(NetEasePlaylistTab::cellHeight(400), (360.0 - 24) / 3 + 8 + 33.6 + 12);
        // Below the side margins the usable width stops at 0 instead of going negative. With 30
        // less 40 taken as 0, a third of 0 - 24 is -8, and the fixed parts bring the cell to 45.6.
        // At 400 the same sum gives 112 + 53.6 = 165.6.
        QCOMPARE(NetEasePlaylistTab::cellHeight(30), -8.0 + 8 + 33.6 + 12);
    }

    // 20 cards page on, 19 do not; a page of known ids ends paging and still moves the offset;
    // a revisit is served from the cache; the selected chip does nothing.
    void playlistPaging() { VH_RUN_CORO(playlistPagingBody()); }
    QCoro::Task<> playlistPagingBody()
    {
        serveSquare();
        // Both offsets give the ids a0 to a19, so the second page is full in size but holds
        // nothing new. That is the case in which paging must stop although 20 cards came back.
        m_pages.insert(QStringLiteral("Alpha"), [](int offset) { return offset == 0 ? records(idRange("a", 0, 20)) : records(idRange("a", 0, 20)); });
        m_pages.insert(QStringLiteral("Beta"), [](int) { return records(idRange("b", 0, 19)); });
        auto *tab = shown<NetEasePlaylistTab>();
        // A page of 20 counts as full, so hasMore() is expected to hold after it.
        VH_CO_VERIFY(co_await waitUntil([&] { return tab->playlists().size() == 20; }, 5s));
        VH_CO_COMPARE(tab->categories(), (QStringList{"Alpha", "Beta"}));
        VH_CO_COMPARE(tab->selectedCategory(), QStringLiteral("Alpha"));
        VH_CO_VERIFY(tab->hasMore());
        VH_CO_COMPARE(tab->shownState(), QStringLiteral("grid"));
        // The merge drops all 20 known ids, so the list stays at 20 and paging ends.
        co_await tab->_loadMorePlaylistsForSelected();
        VH_CO_COMPARE(tab->playlists().size(), 20);
        VH_CO_VERIFY(!tab->hasMore());
        // The offset still moves on by the page asked for, from 20 to 40, even though no card was
        // added.
        VH_CO_COMPARE(tab->categoryCache().value(QStringLiteral("Alpha")).paging.nextOffset(), 40);
        VH_CO_COMPARE(offsetsAsked(QStringLiteral("Alpha")), (QList<int>{0, 20}));

        tab->_onCategoryTap(QStringLiteral("Beta"));
        VH_CO_VERIFY(co_await waitUntil([&] { return tab->playlists().size() == 19; }, 5s));
        VH_CO_VERIFY(!tab->hasMore());
        // Beta gave 19 cards, one short of a full page, so this returns without a request and the
        // recorded offsets stay at a single 0.
        co_await tab->_loadMorePlaylistsForSelected();
        VH_CO_COMPARE(offsetsAsked(QStringLiteral("Beta")), (QList<int>{0}));

        // There is no wait between the tap and the checks below: the cached list has to be in
        // place when the tap returns, with no third request for Alpha.
        tab->_onCategoryTap(QStringLiteral("Alpha"));
        VH_CO_COMPARE(tab->playlists().size(), 20);
        VH_CO_VERIFY(!tab->isLoadingPlaylists());
        VH_CO_COMPARE(offsetsAsked(QStringLiteral("Alpha")).size(), 2);
        const int generation = tab->requestGeneration();
        // Tapping the category already chosen must not start a new generation, since that would
        // throw away a load still running for it.
        tab->_onCategoryTap(QStringLiteral("Alpha"));
        VH_CO_COMPARE(tab->requestGeneration(), generation);
        VH_CO_COMPARE(tab->grid()->cells().size(), 20);
    }

    // A cached category chosen while another loads: the late answer is dropped, cache included.
    void playlistLateAnswer() { VH_RUN_CORO(playlistLateAnswerBody()); }
    QCoro::Task<> playlistLateAnswerBody()
    {
        serveSquare();
        m_pages.insert(QStringLiteral("Alpha"), [](int) { return records(idRange("a", 0, 20)); });
        m_pages.insert(QStringLiteral("Beta"), [](int) { return records(idRange("b", 0, 5)); });
        auto *tab = shown<NetEasePlaylistTab>();
        VH_CO_VERIFY(co_await waitUntil([&] { return tab->playlists().size() == 20; }, 5s));
        // Set once Alpha has arrived, so the slow answer is Beta's. It leaves time to switch back
        // while Beta is still loading.
        rig.fake->setDelay(kNeteaseTabsByTag, 600);
        tab->_onCategoryTap(QStringLiteral("Beta"));
        VH_CO_VERIFY(tab->isLoadingPlaylists());
        // The old list stays on screen while the first page loads.
        VH_CO_COMPARE(tab->shownState(), QStringLiteral("grid"));
        // Alpha comes from the cache, so its first card is there at once, with Beta's request
        // still open.
        tab->_onCategoryTap(QStringLiteral("Alpha"));
        VH_CO_COMPARE(idsOf(tab->playlists()).first(), QStringLiteral("a0"));
        // A fixed sleep, because the right outcome is that nothing changes and so there is no
        // condition to wait for. One second outlasts the 600 ms delay, so Beta's answer has had
        // time to arrive.
        co_await QCoro::sleepFor(1000ms);
        VH_CO_COMPARE(tab->playlists().size(), 20);
        // The dropped answer is not cached either, so choosing Beta again would have to ask for it
        // anew.
        VH_CO_VERIFY(!tab->categoryCache().contains(QStringLiteral("Beta")));
        VH_CO_VERIFY(!tab->isLoadingPlaylists());
    }

    // A failed further page is silent and the next one asks for the same offset.
    void playlistFailedFurtherPage() { VH_RUN_CORO(playlistFailedFurtherPageBody()); }
    QCoro::Task<> playlistFailedFurtherPageBody()
    {
        serveSquare();
        // Held in the coroutine and captured by reference, so the count carries over from one
        // request to the next.
        int failures = 1;
        m_pages.insert(QStringLiteral("Alpha"), [&failures](int offset) {
            // The offset is tested first, so the request for the first page does not use up the
            // failure. The first request at 20 finds 1 > 0 and fails; the second finds 0 > 0 and
            // gets a20 to a39.
            if (offset == 20 && failures-- > 0)
                return Json{{"code", 500}, {"message", "busy"}};
            return records(idRange("a", offset, 20));
        });
        auto *tab = shown<NetEasePlaylistTab>();
        VH_CO_VERIFY(co_await waitUntil([&] { return tab->playlists().size() == 20; }, 5s));
        // The failure leaves the 20 cards, no error text and hasMore() still true, so the user can
        // simply scroll again.
        co_await tab->_loadMorePlaylistsForSelected();
        VH_CO_COMPARE(tab->playlists().size(), 20);
        VH_CO_VERIFY(!tab->errorText().has_value());
        VH_CO_VERIFY(tab->hasMore());
        // The offset did not move on the failure, so 20 is asked for twice. The retry then brings
        // the list to 40.
        co_await tab->_loadMorePlaylistsForSelected();
        VH_CO_COMPARE(offsetsAsked(QStringLiteral("Alpha")), (QList<int>{0, 20, 20}));
        VH_CO_COMPARE(tab->playlists().size(), 40);

        // A failed first page: the message and nothing cached.
        m_pages.insert(QStringLiteral("Beta"), [](int) { return Json{{"code", 500}, {"message", "down"}}; });
        // With a first page there is nothing of the new category to keep, so here the failure is
        // shown. It must stay out of the cache, or a later visit would be served the failed load.
        tab->_onCategoryTap(QStringLiteral("Beta"));
        VH_CO_VERIFY(co_await waitUntil([&] { return tab->shownState() == QLatin1String("error"); }, 5s));
        VH_CO_VERIFY(tab->errorText()->startsWith(QStringLiteral("Failed to load playlist: ")));
        VH_CO_VERIFY(!tab->categoryCache().contains(QStringLiteral("Beta")));
    }

    // A refresh keeps the chosen category while it is still offered, else takes the first; the
    // content shows the empty message meanwhile.
    void playlistRefresh() { VH_RUN_CORO(playlistRefreshBody()); }
    QCoro::Task<> playlistRefreshBody()
    {
        // The lists have different lengths, 3 for Alpha and 4 for Beta, so the size alone tells
        // which one is on screen.
        serveSquare();
        m_pages.insert(QStringLiteral("Alpha"), [](int) { return records(idRange("a", 0, 3)); });
        m_pages.insert(QStringLiteral("Beta"), [](int) { return records(idRange("b", 0, 4)); });
        m_pages.insert(QStringLiteral("Gamma"), [](int) { return records({}); });
        auto *tab = shown<NetEasePlaylistTab>();
        VH_CO_VERIFY(co_await waitUntil([&] { return tab->playlists().size() == 3; }, 5s));
        tab->_onCategoryTap(QStringLiteral("Beta"));
        VH_CO_VERIFY(co_await waitUntil([&] { return tab->playlists().size() == 4; }, 5s));
        // The task runs up to its first suspension as soon as it is called, so the state between
        // the start of the refresh and its answer can be read before the task is awaited.
        auto refresh = tab->_loadInitialData();
        VH_CO_COMPARE(tab->shownState(), QStringLiteral("empty"));
        co_await std::move(refresh);
        VH_CO_COMPARE(tab->selectedCategory(), QStringLiteral("Beta"));
        // Beta was asked for by the tap and again by the refresh. Alpha keeps its one call from
        // the first load, so the refresh went straight to the chosen category.
        VH_CO_COMPARE(offsetsAsked(QStringLiteral("Beta")).size(), 2);
        VH_CO_COMPARE(offsetsAsked(QStringLiteral("Alpha")).size(), 1);
        // Beta is no longer offered, so the first category, Gamma, takes over. Its empty list is
        // reported through the error state with a text about the category.
        m_tags = {QStringLiteral("Gamma"), QStringLiteral("Alpha")};
        co_await tab->_loadInitialData();
        VH_CO_COMPARE(tab->selectedCategory(), QStringLiteral("Gamma"));
        VH_CO_COMPARE(tab->shownState(), QStringLiteral("error"));
        VH_CO_COMPARE(*tab->errorText(), S::of(tab).neteaseNoContentForCurrentCategory());
        // Without categories there is no list to ask for, and a different text says so.
        m_tags.clear();
        co_await tab->_loadInitialData();
        VH_CO_COMPARE(*tab->errorText(), S::of(tab).neteaseNoDisplayContentRetry());
    }

    // ---- Mine tab and quality sheet ----

    void badgeRules_data()
    {
        // A vipLevel above 0 decides the badge; at 0 the digits in the text do. The number is held
        // between 1 and 7, so 12 becomes seven while 0 or no digits become one. The kind, svip or
        // vip, comes from the text whatever its case.
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("file");
        QTest::newRow("digits above 7") << 0 << QStringLiteral("SVIP 12") << QStringLiteral("icon_net_svip_seven.png");
        QTest::newRow("no digits") << 0 << QStringLiteral("VIP") << QStringLiteral("icon_net_vip_one.png");
        QTest::newRow("level above 7") << 9 << QStringLiteral("vip 2") << QStringLiteral("icon_net_vip_seven.png");
        // The level 2 wins over the 5 in the text. The number words in the file names are spelled
        // as the asset names are, so they must not be tidied up here alone.
        QTest::newRow("level first, case-free kind") << 2 << QStringLiteral("svip 5") << QStringLiteral("icon_net_svip_twe.png");
        QTest::newRow("digits 4") << 0 << QStringLiteral("VIP 4") << QStringLiteral("icon_net_vip_fore.png");
        QTest::newRow("digit 0") << 0 << QStringLiteral("VIP 0") << QStringLiteral("icon_net_vip_one.png");
    }
    void badgeRules()
    {
        QFETCH(int, level);
        QFETCH(QString, text);
        QFETCH(QString, file);
        NetEaseMineProfile profile;
        profile.vipLevel = level;
        profile.vipBadgeText = text;
        QCOMPARE(NetEaseMineBadge::resolveBadgeAssetPath(profile), QStringLiteral("assets/images/cloudmusic/") + file);
    }

    void qualityTexts()
    {
        // The sheet has a fixed order of its own and the order of the input does not matter: dolby
        // comes before jymaster although it was passed second.
        QCOMPARE(NetEasePlaybackQualityText::sheetOptions({Pref::jymaster, Pref::dolby}), (QList<Pref>{Pref::dolby, Pref::jymaster}));
        QCOMPARE(NetEasePlaybackQualityText::sheetOptions({Pref::standard, Pref::lossless, Pref::vivid, Pref::hires}),
                 (QList<Pref>{Pref::vivid, Pref::hires, Pref::lossless, Pref::standard}));
        QCOMPARE(NetEasePlaybackQualityText::iconAssetPath(Pref::dolby), QStringLiteral("assets/images/netease_quality/quality_dolby.png"));
        const S &s = S::of(nullptr);
        QCOMPARE(NetEasePlaybackQualityText::displayName(Pref::lossless, s), QStringLiteral("Lossless (SQ)"));
        QCOMPARE(NetEasePlaybackQualityText::description(Pref::exhigh, s), QStringLiteral("Up to approximately 320 kbps"));
        NetEaseMineProfile profile;
        profile.avatarUrl = QStringLiteral("   ");
        // An address of blanks counts as none, so the built-in face is used.
        QCOMPARE(NetEaseMineTab::avatarAddress(profile), QStringLiteral("assets/images/icon_heartbeat_face.png"));
        // Up and Down move between the options; Enter chooses the focused one.
        NetEasePlaybackQualitySheet sheet({Pref::dolby, Pref::jymaster, Pref::lossless}, Pref::jymaster);
        sheet.show();
        // The focus starts on the current quality, jymaster, and not on the first row.
        QCOMPARE(sheet.focusedIndex(), 1);
        QSignalSpy chosen(&sheet, &NetEasePlaybackQualitySheet::chosen);
        // From row 1 the first Down reaches row 2, the last of three. The second Down stays there
        // instead of going round to row 0, so Enter reports 2.
        QTest::keyClick(&sheet, Qt::Key_Down);
        QTest::keyClick(&sheet, Qt::Key_Down);
        QTest::keyClick(&sheet, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toInt(), 2);
        // The mark stays on the quality the sheet was opened with. Moving the focus and choosing
        // do not change it; the sheet just reports the choice.
        QCOMPARE(sheet.optionRow(1)->property("selected").toBool(), true);
    }

    // Before any load every counter reads 0; the badge stays away without membership.
    void mineDefaults()
    {
        // loadMineData() is deliberately not called, so the tab shows what the provider holds when
        // new.
        NetEaseMineProvider provider;
        auto *tab = shown<NetEaseMineTab>(&provider);
        const auto counts = tab->content()->findChildren<QLabel *>(QStringLiteral("netease-mine-menu-count"));
        // The count is checked first, as the loop below would pass without a single label if the
        // object name changed.
        QCOMPARE(counts.size(), 4);
        for (const QLabel *count : counts)
            QCOMPARE(count->text(), QStringLiteral("0"));
        QVERIFY(!tab->content()->findChild<QWidget *>(QStringLiteral("netease-vip-badge")));
        QCOMPARE(tab->content()->findChild<QLabel *>(QStringLiteral("netease-mine-quality-value"))->text(), QStringLiteral("Dolby Atmos"));
    }

    // Lossless chosen: an echoing player shows it, with the ring while it is sent; one that does
    // not echo gives the failure toast and keeps the old value; the current one sends nothing.
    void mineQualityChange() { VH_RUN_CORO(mineQualityChangeBody()); }
    QCoro::Task<> mineQualityChangeBody()
    {
        NetEaseMineProvider provider;
        auto *tab = shown<NetEaseMineTab>(&provider);
        // Awaited in full, so the profile and the player's current quality are known before the
        // sheet is used. The lossless checked below has replaced the value a new provider shows.
        co_await provider.loadMineData();
        VH_CO_VERIFY2(!provider.errorMessage(), qPrintable(provider.errorMessage().value_or(QString())));
        VH_CO_COMPARE(provider.playbackQualityPreference(), Pref::lossless);
        // Holds for either kind of account: the badge is there, or the profile says it should not
        // be.
        VH_CO_VERIFY(tab->content()->findChild<QWidget *>(QStringLiteral("netease-vip-badge")) || !provider.profile().showVipBadge);
        QList<Pref> offered;
        Pref answer = Pref::hires;
        // Takes the place of the sheet, so no popup has to be clicked. It notes the options it was
        // given and returns answer as it stands at the time of the call, which is why assigning to
        // answer later is enough for the next round.
        NetEaseMineTab::setSheetPickerForTesting([&](QWidget *, QList<Pref> options, Pref) -> QCoro::Task<std::optional<Pref>> {
            offered = options;
            co_return answer;
        });
        rig.sim->http().clearRequests();
        bool ringSeen = false;
        // The picker answers without suspending, so when this call returns the new quality is on
        // its way to the player. The ring must be looked for now, before the await lets the change
        // finish.
        auto change = tab->_showPlaybackQualitySheet();
        ringSeen = tab->content()->findChild<QWidget *>(QStringLiteral("netease-quality-ring")) != nullptr;
        co_await std::move(change);
        VH_CO_VERIFY(ringSeen);
        VH_CO_COMPARE(offered, (QList<Pref>{Pref::dolby, Pref::jymaster, Pref::hires, Pref::lossless, Pref::exhigh, Pref::standard}));
        VH_CO_COMPARE(tab->content()->findChild<QLabel *>(QStringLiteral("netease-mine-quality-value"))->text(), QStringLiteral("Hi-Res Lossless (Hi-Res)"));
        VH_CO_COMPARE(player().qualitySets.size(), 1);

        // The same quality is chosen again. The number of sets stays at 1 and no toast appears, so
        // the call ended before reaching the player.
        answer = Pref::hires;
        co_await tab->_showPlaybackQualitySheet();
        VH_CO_COMPARE(player().qualitySets.size(), 1);
        VH_CO_VERIFY(toasts(window.get()).isEmpty());

        // The player now takes the command without confirming it. The set is counted, which makes
        // 2, but the tab must trust the echo: it shows the failure toast and keeps Hi-Res.
        player().qualitySet = devicesim::SimBridges::NetEase::QualitySet::noEcho;
        answer = Pref::lossless;
        co_await tab->_showPlaybackQualitySheet();
        VH_CO_COMPARE(player().qualitySets.size(), 2);
        VH_CO_COMPARE(toasts(window.get()), QStringList{S::of(tab).neteasePlaybackQualitySetFailed()});
        VH_CO_COMPARE(tab->content()->findChild<QLabel *>(QStringLiteral("netease-mine-quality-value"))->text(), QStringLiteral("Hi-Res Lossless (Hi-Res)"));
        player().qualitySet = devicesim::SimBridges::NetEase::QualitySet::echo;
    }

    // ---- Collection pages ----

    void titles_data()
    {
        // A caller count above 0 is shown even when it differs from the number of cards; otherwise
        // the cards are counted. A total of 0 leaves the bare title, unless always is set.
        QTest::addColumn<int>("caller");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("always");
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing") << 0 << 0 << false << QStringLiteral("N");
        QTest::newRow("cards only") << 0 << 7 << false << QStringLiteral("N(7)");
        QTest::newRow("older counter") << 57 << 60 << false << QStringLiteral("N(57)");
        // One page holds 100 cards, but the caller knows of 250, so the larger total is the one
        // shown.
        QTest::newRow("beyond the page") << 250 << 100 << false << QStringLiteral("N(250)");
        QTest::newRow("list, songs only") << 0 << 37 << true << QStringLiteral("N(37)");
        QTest::newRow("list, counter") << 40 << 37 << true << QStringLiteral("N(40)");
        QTest::newRow("list, nothing") << 0 << 0 << true << QStringLiteral("N(0)");
    }
    void titles()
    {
        QFETCH(int, caller);
        QFETCH(int, items);
        QFETCH(bool, always);
        QFETCH(QString, title);
        QCOMPARE(NetEasePageKit::titleWithCount(QStringLiteral("N"), caller, items, always), title);
    }

    void playlistCardRules()
    {
        using Type = NetEaseMinePlaylistCollectionType;
        // The first flag is optional and the recommend type leaves it without a value, so it must
        // not be read as false. The second flag is true for created lists alone.
        QCOMPARE(NetEaseMinePlaylistCollectionPage::detailFlags(Type::created), (std::pair<std::optional<bool>, bool>{false, true}));
        QCOMPARE(NetEaseMinePlaylistCollectionPage::detailFlags(Type::collected), (std::pair<std::optional<bool>, bool>{true, false}));
        QCOMPARE(NetEaseMinePlaylistCollectionPage::detailFlags(Type::recommend), (std::pair<std::optional<bool>, bool>{std::nullopt, false}));
        // The second line is the trimmed artist field, and blanks fall back to a count of 0 songs.
        NetEaseCard card;
        card.artist = QStringLiteral("  ");
        QCOMPARE(NetEaseMinePlaylistCollectionPage::secondLine(card, S::of(nullptr)), QStringLiteral("0 songs"));
        card.artist = QStringLiteral(" 33 songs ");
        QCOMPARE(NetEaseMinePlaylistCollectionPage::secondLine(card, S::of(nullptr)), QStringLiteral("33 songs"));
        QCOMPARE(toString(Type::recommend), QStringLiteral("NetEaseMinePlaylistCollectionType.recommend"));
    }

    // The created list holds the liked playlist; a failed reload keeps the grid without its
    // error; empty lists show their own texts; the recommend page titles itself by its cards.
    void collectionPages() { VH_RUN_CORO(collectionPagesBody()); }
    QCoro::Task<> collectionPagesBody()
    {
        using Type = NetEaseMinePlaylistCollectionType;
        // The page starts to load by itself, so the state is already loading right after it is
        // built.
        auto *created = shown<NetEaseMinePlaylistCollectionPage>(Type::created, 0);
        VH_CO_COMPARE(created->shownState(), QStringLiteral("loading"));
        VH_CO_VERIFY(co_await waitUntil([&] { return !created->isLoading(); }, 5s));
        VH_CO_VERIFY2(!created->items().isEmpty(), qPrintable(created->error().value_or(QString())));
        VH_CO_COMPARE(idsOf(created->items()).first(), QStringLiteral("pl_star_3001"));
        // The caller count is 0, so the 2 comes from the cards received.
        VH_CO_COMPARE(created->title(), S::of(created).neteaseMineCreatedPlaylists() + QStringLiteral("(2)"));
        VH_CO_COMPARE(created->grid()->cells().size(), 2);
        // A reload over existing cards keeps both of them on screen. The error is stored, yet the
        // shown state stays grid.
        rig.fake->setFailure(kNeteaseTabsCreated);
        co_await created->load();
        VH_CO_COMPARE(created->shownState(), QStringLiteral("grid"));
        VH_CO_VERIFY(created->error().has_value());
        VH_CO_COMPARE(created->items().size(), 2);

        // The answers have to be set before the page that asks for them is built. The two pages
        // use different paths, so they can load side by side.
        rig.fake->setAnswer(kNeteaseTabsCreated, records({}));
        auto *empty = shown<NetEaseMinePlaylistCollectionPage>(Type::created, 0);
        rig.fake->setAnswer(kNeteaseTabsCollected, records({}));
        auto *emptyCollected = shown<NetEaseMinePlaylistCollectionPage>(Type::collected, 3);
        VH_CO_VERIFY(co_await waitUntil([&] { return !empty->isLoading() && !emptyCollected->isLoading(); }, 5s));
        VH_CO_COMPARE(empty->shownState(), QStringLiteral("empty"));
        VH_CO_COMPARE(empty->findChild<QLabel *>(QStringLiteral("netease-collection-empty"))->text(), S::of(empty).noPlaylistsAvailable());
        VH_CO_COMPARE(emptyCollected->findChild<QLabel *>(QStringLiteral("netease-collection-empty"))->text(), S::of(empty).playlistNoSongs());
        // The caller's 3 stays in the title although no card came back.
        VH_CO_COMPARE(emptyCollected->title(), S::of(empty).neteaseMineCollectedPlaylists() + QStringLiteral("(3)"));

        auto *recommend = shown<NetEaseMinePlaylistCollectionPage>(Type::recommend, 0);
        VH_CO_VERIFY(co_await waitUntil([&] { return !recommend->isLoading(); }, 5s));
        VH_CO_VERIFY(!recommend->items().isEmpty());
        VH_CO_COMPARE(recommend->title(), S::of(empty).neteaseSectionRecommendedPlaylists() + QStringLiteral("(%1)").arg(recommend->items().size()));

        // A first load that fails: the error with its retry.
        rig.fake->setFailure(QStringLiteral("/openapi/music/basic/album/subed/get/v2"), 500, QStringLiteral("down"));
        // With no earlier cards to fall back on, the failure becomes the shown state, and the
        // label carries the same text as error().
        auto *albums = shown<NetEaseMineAlbumCollectionPage>(0);
        VH_CO_VERIFY(co_await waitUntil([&] { return albums->shownState() == QLatin1String("error"); }, 5s));
        VH_CO_VERIFY(albums->error()->startsWith(QStringLiteral("Failed to get album list: ")));
        VH_CO_COMPARE(albums->findChild<QLabel *>(QStringLiteral("netease-collection-error"))->text(), *albums->error());
        // The failure was set on the album path alone, so the artist page next to it still loads.
        auto *artists = shown<NetEaseMineArtistCollectionPage>(0);
        VH_CO_VERIFY(co_await waitUntil([&] { return !artists->isLoading(); }, 5s));
        VH_CO_COMPARE(artists->shownState(), QStringLiteral("grid"));
    }

    // ---- Liked songs and recent plays ----

    void rotation()
    {
        // The queue starts at the tapped song and wraps round to the ones before it: index 2 of
        // five gives 3, 4, 5, 1, 2. The category is written to the cards, and extSongId is filled
        // from the id.
        QList<NetEaseCard> songs;
        for (int i = 1; i <= 5; ++i)
            songs.append(song(QString::number(i), QStringLiteral("t%1").arg(i), QStringLiteral("A")));
        auto queue = NetEaseMineRecentPlayPage::rotatedQueue(songs, 2, QStringLiteral("favorite_music"));
        QCOMPARE(idsOf(queue), (QStringList{"3", "4", "5", "1", "2"}));
        QCOMPARE(queue.first().category.value_or(QString()), QStringLiteral("favorite_music"));
        QCOMPARE(queue.first().extSongId.value_or(QString()), QStringLiteral("3"));
        // Song 4 now has a blank id and is left out of the queue, while the others keep their
        // order: 3, 5, 1, 2.
        songs[3].id = QStringLiteral("  ");
        QCOMPARE(idsOf(NetEaseMineRecentPlayPage::rotatedQueue(songs, 2, QStringLiteral("x"))), (QStringList{"3", "5", "1", "2"}));
        // The artist falls back to the subtitle, on the card and on the row.
        NetEaseCard bare = song(QStringLiteral("9"), QStringLiteral("t"));
        // The card for the player keeps the subtitle as it came, spaces included, while the text
        // for the row is trimmed. With neither artist nor subtitle the row text is empty.
        bare.subtitle = QStringLiteral(" Sub ");
        QCOMPARE(NetEaseMineRecentPlayPage::_mapSongToSourceCard(bare, QStringLiteral("c")).artist.value_or(QString()), QStringLiteral(" Sub "));
        QCOMPARE(NetEaseMineRecentPlayPage::artistText(bare), QStringLiteral("Sub"));
        bare.subtitle.reset();
        QCOMPARE(NetEaseMineRecentPlayPage::artistText(bare), QString());
    }

    // The liked list plays from the tapped song on as one source queue; a song without id sends
    // nothing; a failed reload keeps the rows.
    void likedAndRecent() { VH_RUN_CORO(likedAndRecentBody()); }
    QCoro::Task<> likedAndRecentBody()
    {
        auto *liked = shown<NetEaseMineRecentPlayPage>(0, NetEaseMineSongListType::liked);
        VH_CO_VERIFY(co_await waitUntil([&] { return !liked->isLoading(); }, 5s));
        VH_CO_COMPARE(liked->shownState(), QStringLiteral("list"));
        const int count = int(liked->songs().size());
        // The song at index 1 is played below, so a fixture with fewer than two songs has to stop
        // the test here.
        VH_CO_VERIFY(count >= 2);
        VH_CO_COMPARE(liked->title(), S::of(liked).neteaseMineLiked() + QStringLiteral("(%1)").arg(count));
        VH_CO_VERIFY(liked->listBox()->findChild<NetEaseSongRowList *>());
        VH_CO_COMPARE(liked->listBox()->findChild<NetEaseSongRowList *>()->count(), count);

        // Both id fields are emptied, so nothing is left to identify the song. It must then
        // neither play nor enter the player's queue.
        NetEaseCard nameless = liked->songs().at(1);
        nameless.id.clear();
        nameless.extSongId.reset();
        co_await liked->_playSong(nameless, 1);
        VH_CO_VERIFY(player().plays.isEmpty() && player().queueAdds.isEmpty());

        co_await liked->_playSong(liked->songs().at(1), 1);
        // The play may reach the simulated player after the call has returned, so its arrival is
        // waited for before first() is read.
        VH_CO_VERIFY(co_await waitUntil([&] { return !player().plays.isEmpty(); }, 5s));
        const auto &fields = player().plays.first();
        // Looks through the values without naming a field, so the check holds wherever the play
        // request carries the source.
        bool sourced = false;
        for (const auto &[key, value] : fields)
            sourced = sourced || value.contains(QLatin1String("favorite_music"));
        VH_CO_VERIFY2(sourced, "the play names the liked list as its source");

        auto *recent = shown<NetEaseMineRecentPlayPage>(40, NetEaseMineSongListType::recent);
        VH_CO_VERIFY(co_await waitUntil([&] { return !recent->isLoading(); }, 5s));
        VH_CO_COMPARE(recent->_sourceCategory(), QStringLiteral("recently_played"));
        VH_CO_COMPARE(recent->title(), S::of(liked).recentlyPlayed() + QStringLiteral("(40)"));
        // The number of recent rows is left to the fixture. With rows, a failed reload keeps the
        // list; without them the same failure shows as the error state, which the last check
        // allows for.
        const int shownRows = int(recent->songs().size());
        rig.fake->setFailure(QStringLiteral("/openapi/music/basic/song/play/record/list"));
        co_await recent->_loadSongs();
        VH_CO_COMPARE(int(recent->songs().size()), shownRows);
        VH_CO_VERIFY(recent->error()->startsWith(S::of(liked).loadFailed() + QStringLiteral(": ")));
        VH_CO_COMPARE(recent->shownState(), shownRows > 0 ? QStringLiteral("list") : QStringLiteral("error"));
    }

    // ---- Search ----

    void recentKeywords()
    {
        // A keyword already in the list moves to the front instead of being added twice. The
        // comparison minds case, so A and a are kept as two entries.
        QStringList recent = NetEaseSearchPage::withRecent({"b", "a"}, QStringLiteral("a"));
        QCOMPARE(recent, (QStringList{"a", "b"}));
        QCOMPARE(NetEaseSearchPage::withRecent(recent, QStringLiteral("A")), (QStringList{"A", "a", "b"}));
        // The list holds 12 keywords. Adding new to k0 to k11 puts it first and pushes out the
        // last one, k11.
        QStringList twelve = idRange("k", 0, 12);
        QStringList thirteen = NetEaseSearchPage::withRecent(twelve, QStringLiteral("new"));
        QCOMPARE(thirteen.size(), 12);
        QCOMPARE(thirteen.first(), QStringLiteral("new"));
        QVERIFY(!thirteen.contains(QStringLiteral("k11")));
        // The key is the trimmed, lower-case keyword with the tab's number, so one query in
        // another case shares an entry while each tab keeps its own.
        QCOMPARE(NetEaseSearchPage::cacheKey(QStringLiteral("  Rain "), NetEaseSearchPage::Tab::song), QStringLiteral("rain|1"));
        // Ranks count from 1 in list order, and the first three are marked hot: index 2 is, index
        // 3 is not.
        const auto hot = NetEaseSearchPage::hotEntriesOf(idRange("h", 1, 10));
        QCOMPARE(hot.size(), 10);
        QVERIFY(hot.at(2).isHot && !hot.at(3).isHot);
        QCOMPARE(hot.at(9).rank, 10);
        NetEaseSearchPage page;
        // No artist and a blank subtitle: a song then gets the unknown singer text, while a text
        // card gets the fallback passed in, here Album.
        NetEaseCard bare;
        bare.id = QStringLiteral("s1");
        bare.subtitle = QStringLiteral("  ");
        QCOMPARE(page._mapSongCards({bare}).first().artist, S::of(nullptr).unknownSinger());
        QCOMPARE(NetEaseSearchPage::_mapTextCards({bare}, QStringLiteral("Album")).first().subtitle, QStringLiteral("Album"));
    }

    // Answers the four search paths by keyword: nothing gives an empty list, broken a failure, and
    // any other as many records as the request's limit. With songsOnly the three other kinds come
    // back empty. It can be called again within a test to replace the answers.
    void serveSearch(bool songsOnly = false)
    {
        // The kind is captured by value because the handlers are used long after this function has
        // returned. Its letter starts each id, so Snow gives sSnow-0 as a song and lSnow-0 as an
        // album.
        auto byKeyword = [](const QString &kind) {
            return [kind](const vhtest::NetEaseOpenApiFake::Call &call) {
                const QString keyword = QString::fromStdString(call.biz().value("keyword", std::string()));
                // The size of the answer follows the request, which is how the tests tell the all
                // tab, with 5 of a kind, from a single tab, with 20.
                const int limit = call.biz().value("limit", 0);
                if (keyword == QLatin1String("nothing"))
                    return records({});
                if (keyword == QLatin1String("broken"))
                    return Json{{"code", 500}, {"message", "down"}};
                return records(idRange(kind + keyword + QStringLiteral("-"), 0, limit));
            };
        };
        rig.fake->setHandler(kSongSearch, byKeyword(QStringLiteral("s")));
        if (songsOnly) {
            for (const QString &path : {kArtistSearch, kAlbumSearch, kPlaylistSearch})
                rig.fake->setAnswer(path, records({}));
        } else {
            rig.fake->setHandler(kArtistSearch, byKeyword(QStringLiteral("r")));
            rig.fake->setHandler(kAlbumSearch, byKeyword(QStringLiteral("l")));
            rig.fake->setHandler(kPlaylistSearch, byKeyword(QStringLiteral("p")));
        }
    }
    // A search on the all tab adds 4 to this sum and a load of a single tab adds 1.
    qsizetype searchCalls() const
    {
        return rig.fake->calls(kSongSearch).size() + rig.fake->calls(kArtistSearch).size() + rig.fake->calls(kAlbumSearch).size()
               + rig.fake->calls(kPlaylistSearch).size();
    }

    // A submit remembers its keyword and loads the all tab; a tab visited for the same query in
    // another case is served from the cache; back leaves the results first.
    void searchFlow() { VH_RUN_CORO(searchFlowBody()); }
    QCoro::Task<> searchFlowBody()
    {
        serveSearch();
        auto *page = shown<NetEaseSearchPage>();
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoadingHotKeywords(); }, 5s));
        VH_CO_VERIFY(!page->hotEntries().isEmpty());
        // Blanks alone are no query: the page stays on its start view and nothing is remembered.
        page->field()->setText(QStringLiteral("   "));
        page->_submitSearch();
        VH_CO_VERIFY(!page->showingResults());
        VH_CO_VERIFY(page->recentKeywords().isEmpty());

        // The field keeps the text as typed, while the remembered and stored keyword is the
        // trimmed Rain.
        page->field()->setText(QStringLiteral(" Rain "));
        QTest::keyClick(page->field(), Qt::Key_Return);
        VH_CO_VERIFY(page->showingResults());
        VH_CO_COMPARE(page->field()->text(), QStringLiteral(" Rain "));
        VH_CO_COMPARE(page->recentKeywords(), QStringList{"Rain"});
        VH_CO_COMPARE(PreferencesUtils::instance().getNetEaseSearchHistory(), QStringList{"Rain"});
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }, 5s));
        VH_CO_COMPARE(page->shownState(), QStringLiteral("all"));
        VH_CO_COMPARE(page->songs().size(), 5);
        VH_CO_COMPARE(page->playlists().size(), 5);
        VH_CO_COMPARE(searchCalls(), 4);
        // A QPointer turns null when its widget is deleted, so the later checks can tell a kept
        // view from one that was built again.
        const QPointer<QWidget> allView = page->resultArea();

        page->_onTabChanged(NetEaseSearchPage::Tab::song);
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }, 5s));
        VH_CO_COMPARE(page->songs().size(), 20);
        VH_CO_COMPARE(page->shownState(), QStringLiteral("list"));
        const QPointer<QWidget> songView = page->resultArea();
        VH_CO_VERIFY(songView->findChild<NetEaseSongRowList *>());
        VH_CO_COMPARE(songView->findChild<NetEaseSongRowList *>()->count(), 20);
        // Noted before the switch back. An unchanged id afterwards shows that no new search was
        // started, on top of the call count.
        const int requests = page->searchRequestId();
        // RAIN gives the same cache key as Rain, so the all tab must be filled when the call
        // returns, without a wait.
        page->field()->setText(QStringLiteral("RAIN"));
        page->_onTabChanged(NetEaseSearchPage::Tab::all);
        VH_CO_VERIFY(!page->isLoading());
        VH_CO_COMPARE(page->searchRequestId(), requests);
        VH_CO_COMPARE(page->songs().size(), 5);
        // Four calls for the all tab and one for the song tab; the visit from the cache adds none.
        VH_CO_COMPARE(searchCalls(), 5);
        // The cached tabs show the rows they built before, one at a time.
        VH_CO_VERIFY(allView && songView);
        VH_CO_COMPARE(page->resultArea(), allView.data());
        VH_CO_VERIFY(!allView->isHidden() && songView->isHidden());
        page->_onTabChanged(NetEaseSearchPage::Tab::song);
        VH_CO_COMPARE(page->resultArea(), songView.data());
        VH_CO_VERIFY(allView->isHidden() && !songView->isHidden());
        page->_onTabChanged(NetEaseSearchPage::Tab::all);
        VH_CO_COMPARE(searchCalls(), 5);

        // The cancel icon empties the field and keeps the results; a tab then loads nothing.
        page->findChild<QToolButton *>(QStringLiteral("netease-search-icon"))->click();
        VH_CO_COMPARE(page->field()->text(), QString());
        VH_CO_COMPARE(page->shownState(), QStringLiteral("all"));
        // The field is empty, so there is no query to load for this tab and the count stays at 5.
        page->_onTabChanged(NetEaseSearchPage::Tab::artist);
        VH_CO_COMPARE(searchCalls(), 5);
        // A new text, not submitted, loads into the tab chosen next.
        page->field()->setText(QStringLiteral("Snow"));
        // Changing the tab reads the field as it is now, so the albums are those for Snow. The
        // text was not submitted, so it does not enter the recent keywords.
        page->_onTabChanged(NetEaseSearchPage::Tab::album);
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }, 5s));
        VH_CO_COMPARE(page->albums().first().title, QStringLiteral("lSnow-0"));
        VH_CO_COMPARE(page->recentKeywords(), QStringList{"Rain"});

        page->_handleBack();
        VH_CO_VERIFY(!page->showingResults());
        VH_CO_COMPARE(page->shownState(), QStringLiteral("start"));
        // Rain is still cached from before, so a plain lookup would add no calls. A submit must go
        // past the cache, and it returns to the all tab, hence 4 more.
        const qsizetype before = searchCalls();
        page->_submitSearch(QStringLiteral("Rain"));
        VH_CO_COMPARE(page->currentTab(), NetEaseSearchPage::Tab::all);
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }, 5s));
        // The same keyword asks again.
        VH_CO_COMPARE(searchCalls(), before + 4);
        VH_CO_COMPARE(page->recentKeywords(), QStringList{"Rain"});
    }

    // A slow earlier answer is ignored; nothing found and a failure show their texts; songs
    // alone leave the other sections as headers.
    void searchAnswers() { VH_RUN_CORO(searchAnswersBody()); }
    QCoro::Task<> searchAnswersBody()
    {
        serveSearch();
        auto *page = shown<NetEaseSearchPage>();
        // One delay is queued, for the first song request. The later search is not held up by it
        // and can overtake the slow one.
        rig.fake->setDelays(kSongSearch, {700});
        page->_submitSearch(QStringLiteral("slow"));
        // Lets the slow request go out first. Without the pause the fast search could meet the
        // delay instead, and the order under test would be lost.
        co_await QCoro::sleepFor(100ms);
        page->_submitSearch(QStringLiteral("fast"));
        // Past the slow answer, which lands about 700 ms after its request; the fast search may
        // still be on its way on a busy machine.
        co_await QCoro::sleepFor(1000ms);
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }, 5s));
        VH_CO_COMPARE(page->songs().first().title, QStringLiteral("sfast-0"));

        page->_submitSearch(QStringLiteral("nothing"));
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }, 5s));
        VH_CO_COMPARE(page->shownState(), QStringLiteral("empty"));
        page->_submitSearch(QStringLiteral("broken"));
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }, 5s));
        VH_CO_COMPARE(page->shownState(), QStringLiteral("error"));
        VH_CO_COMPARE(*page->errorMessage(), S::of(page).neteaseSearchUnavailable());
        // The two entries are fast and nothing. The answer for slow came too late and broken
        // failed, and neither is stored; an empty result is a valid answer and is.
        VH_CO_COMPARE(page->cacheSize(), 2);

        // Replaces the earlier handlers, so from here on just the song path returns records.
        serveSearch(true);
        page->_submitSearch(QStringLiteral("solo"));
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }, 5s));
        VH_CO_COMPARE(page->shownState(), QStringLiteral("all"));
        // All four section headers are there although three of the sections have no entries.
        VH_CO_COMPARE(page->resultArea()->findChildren<QLabel *>(QStringLiteral("netease-search-section")).size(), 4);
        VH_CO_VERIFY(page->resultArea()->findChild<NetEaseSongRowList *>());
        VH_CO_COMPARE(page->resultArea()->findChild<NetEaseSongRowList *>()->count(), 5);
        // The all tab was rebuilt for these results: no row of an earlier answer is left.
        const QList<QWidget *> textRows = page->resultArea()->findChildren<QWidget *>(QStringLiteral("netease-text-row"));
        VH_CO_VERIFY(!textRows.isEmpty());
        // The titles carry their keyword, as in ssolo-0, so a row left from the fast search would
        // lack solo. The name of the offending row goes into the failure message.
        for (QWidget *row : textRows)
            VH_CO_VERIFY2(row->accessibleName().contains(QLatin1String("solo")), qPrintable(row->accessibleName()));
    }

    // A song plays alone on the player with the toast; a song without id and a playlist
    // without id only tell why.
    void searchPlay() { VH_RUN_CORO(searchPlayBody()); }
    QCoro::Task<> searchPlayBody()
    {
        auto *page = shown<NetEaseSearchPage>();
        // The id is a single space, which has to count as missing: the reason is shown and the
        // player gets nothing.
        co_await page->_playSong(NetEaseSearchPage::SongItem{QStringLiteral(" "), QStringLiteral("t"), QStringLiteral("a"), QString()});
        VH_CO_COMPARE(toasts(window.get()), QStringList{S::of(page).neteaseSongIdMissingCannotPlay()});
        VH_CO_VERIFY(player().plays.isEmpty());
        co_await page->_playSong(NetEaseSearchPage::SongItem{QStringLiteral("song-77"), QStringLiteral("Blue"), QStringLiteral("Miles"), QString()});
        VH_CO_COMPARE(player().plays.size(), 1);
        // Looks for the song id in any value of the play request, without tying the test to the
        // name of a field.
        bool named = false;
        for (const auto &[key, value] : player().plays.first())
            named = named || value.contains(QLatin1String("song-77"));
        VH_CO_VERIFY(named);
        // The message about the missing id is still there, and the successful play has added its
        // own.
        VH_CO_COMPARE(toasts(window.get()).size(), 2);
        // The card in the item is empty and so has no id. Opening it must end in the message about
        // incomplete information.
        page->_openPlaylistDetail(NetEaseSearchPage::TextItem{QStringLiteral("P"), QString(), QString(), NetEaseCard()});
        VH_CO_VERIFY(toasts(window.get()).contains(S::of(page).neteasePlaylistInfoIncomplete()));
    }
};

VH_TEST_CLASS(NetEaseTabsTest)
#include "netease_tabs_test.moc"
