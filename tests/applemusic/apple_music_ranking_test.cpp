/*
 * Checks the ranking feature from static helpers and single widgets up to whole pages, with a
 * simulated player and a fake web API standing in for the outside world. Widget tests feed item
 * lists made by local builders and read back geometry, state, signals or painted pixels. Page
 * tests are coroutines: a plain slot runs a body, which puts a page into a Navigator inside a
 * window, awaits a load and compares the result. One fixture state object is shared with the
 * fake's routes, so a body changes it before a load to make the answers slow, failing or empty.
 * Tokens, recorded requests and routes are set afresh before a test function runs.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_item_routes.h"
#include "applemusic/presentation/pages/apple_music_ranking_collection_page.h"
#include "applemusic/presentation/pages/apple_music_ranking_song_list_page.h"
#include "applemusic/presentation/pages/apple_music_ranking_tab.h"
#include "applemusic/presentation/state/apple_music_playback_state_provider.h"
#include "applemusic/presentation/state/apple_music_ranking_provider.h"
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "applemusic/presentation/widgets/apple_music_grid_cells.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_rank_row.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "kit/widgets/common/state_view.h"

#include "core/config/app_config.h"
#include "core/localization/active_locale.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/placeholder_page.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/apple_player.h"
#include "support/apple_ranking_fixtures.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using vhtest::FakeAppleMusicApi;
namespace fx = vhtest::applefix;
using Route_ = AppleMusicItemRoutes::Route;

namespace {

// The player and the API listen on separate loopback addresses, which also differ from the two the
// walk test uses, so the servers don't meet on one address.
const QString kAppleMusicRankingPlayer = QStringLiteral("127.0.175.80");
const QString kAppleMusicRankingApi = QStringLiteral("127.0.175.81");

// Polls a condition while the event loop keeps running, which the awaited sleep allows. A
// condition that already holds returns true without a suspension. The predicate may capture the
// caller's locals by reference, provided the caller awaits the task at once and so keeps them
// alive.
QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The time is checked after the condition has failed, so a condition that turns true
        // during the last sleep still counts. waitBudget() turns the asked milliseconds into the
        // limit that applies.
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

// Builds a song that is known to be playable, so a test has to switch a flag off to get another
// state. The number runs through the texts: song(3) has the id "s3", the title "Song 3" and the
// subtitle "Artist 3".
AppleMusicItem song(int n, const QString &title = QString())
{
    AppleMusicItem item;
    item.id = QStringLiteral("s%1").arg(n);
    item.type = QStringLiteral("songs");
    // The default title is a null string, which isNull() tells from an empty one: an empty title
    // passed on purpose would be kept.
    item.title = title.isNull() ? QStringLiteral("Song %1").arg(n) : title;
    item.subtitle = QStringLiteral("Artist %1").arg(n);
    item.playabilityKnown = true;
    item.hasPlayParameters = true;
    item.isPlayable = true;
    return item;
}

// Numbers start at 1 while list positions start at 0, so songs(10)[2] is "s3". The tests that tap
// the third row or tile rely on this shift. A count of 0 gives an empty list.
QList<AppleMusicItem> songs(int count)
{
    QList<AppleMusicItem> list;
    for (int i = 1; i <= count; ++i)
        list.append(song(i));
    return list;
}

// A bare item whose title repeats its id. The playability flags keep their defaults, so this suits
// albums and artists in grids; tests of playing songs use song().
AppleMusicItem typed(const QString &id, const QString &type)
{
    AppleMusicItem item;
    item.id = id;
    item.type = type;
    item.title = id;
    return item;
}

// A grid as painted, laid out first; neither focus nor the pointer marks a card, so only the cards
// tell two grids apart.
QImage gridShot(AppleMusicGridView &grid)
{
    grid.setFocusPolicy(Qt::NoFocus);
    grid.clearFocus();
    // The layout is made now, and layout requests still in the queue are delivered before the
    // grab. Otherwise the picture could show the cards at their earlier size.
    grid.doItemsLayout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Both pictures of a comparison get the same pixel format, since images in different formats
    // can compare unequal even when they look alike.
    return grid.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The ranking tab, its song pager and tiles, and the two pages it opens, against the simulated
// player and the fake web API.
class AppleMusicRankingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<FakeAppleMusicApi> m_api;
    // Shared with the routes that installRankingFixtures() sets up: a change to failAll, delayMs
    // or albumCount shows in later answers without installing the routes again.
    std::shared_ptr<fx::RankingFixtureState> m_state;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through the widget tree, so it dangles once the window is gone; cleanup()
    // clears it right after.
    Navigator *m_root = nullptr;

    // Drops the previous test's routes before installing new ones and takes a new state object, so
    // a failure, a delay or an album count set by one test can't reach the next.
    void arrange()
    {
        m_api->clearRoutes();
        fx::HomeFixtureOptions options;
        options.genreCount = 7;
        fx::installHomeFixtures(*m_api, options);
        m_state = fx::installRankingFixtures(*m_api, options);
    }
    // A window with a navigator whose first page the builder makes.
    template<typename T>
    QCoro::Task<T *> host(std::function<T *()> make)
    {
        // Replacing the window deletes an earlier one with its navigator and pages, so one hosted
        // page tree exists at a time.
        m_window = std::make_unique<QWidget>();
        m_window->resize(720, 900);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_root = new Navigator(m_window.get());
        layout->addWidget(m_root);
        m_window->show();
        // A guarded pointer turns null if the page is deleted. The route's builder writes it
        // through a reference, which holds because the variable lives in this coroutine's frame
        // until the wait below has ended.
        QPointer<T> made;
        m_root->push(new AppPageRoute([&made, make]() -> QWidget * {
            made = make();
            return made;
        }));
        // Returns once the page exists and its transition is over, so later clicks meet a page at
        // rest. The wait's result isn't looked at: on a timeout the caller gets what has been
        // built so far, possibly null.
        co_await waitUntil([&] { return made && !m_root->isTransitionRunning(); });
        co_return made.data();
    }
    template<typename T>
    T *top() const
    {
        Route *route = m_root ? m_root->currentRoute() : nullptr;
        return route ? qobject_cast<T *>(route->page()) : nullptr;
    }
    // Counts the recorded chart requests whose "types" value equals the given type exactly; a
    // request naming several types in one value would not count. Tests take the figure before and
    // after an action and compare the difference.
    qsizetype chartRequests(const QString &type) const
    {
        qsizetype n = 0;
        for (const FakeAppleMusicApi::Request &r : m_api->requestsTo(QStringLiteral("/v1/catalog/cn/charts")))
            n += r.queryValue(QStringLiteral("types")) == type ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    // The language is set first because later tests compare Chinese texts. The fake has to be
    // started before its base URL is read for the override.
    void initTestCase()
    {
        QVERIFY(S::activate(QStringLiteral("zh")));
        m_sim = vhtest::startApplePlayer(kAppleMusicRankingPlayer);
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicRankingApi)));
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    void cleanupTestCase()
    {
        // The window goes before the fake and the player, so no page is left that could still call
        // either of them.
        m_window.reset();
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        vhtest::stopApplePlayer(m_sim);
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    void init()
    {
        // The player is reset first, then its tokens are copied to the fake and to the app's
        // configuration, so all three agree. Clearing the recorded requests lets a test claim that
        // nothing was asked for.
        vhtest::resetApplePlayer(*m_sim);
        m_api->developerToken = m_sim->bridges().apple.developerToken;
        m_api->userToken = m_sim->bridges().apple.userToken;
        AppleMusicLocalConfig::setRuntimeTokens(m_api->developerToken, QStringLiteral("1.6.0"), m_api->userToken);
        m_api->requests.clear();
        arrange();
    }
    // Runs after a data row as well as after a plain test, and also when a check has ended the
    // test early, so a hosted window doesn't leak into the next one.
    void cleanup()
    {
        m_window.reset();
        m_root = nullptr;
    }

    // Ten songs give pages of 4, 4 and 2; the last page keeps its two empty slots and no gap.
    void pagerPages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("ten") << 10 << QList<int>{4, 4, 2};
        // An exactly full page must not bring an empty one after it, and no songs must give no
        // page at all instead of one without songs.
        QTest::newRow("four") << 4 << QList<int>{4};
        QTest::newRow("three") << 3 << QList<int>{3};
        QTest::newRow("none") << 0 << QList<int>{};
    }
    void pagerPages()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, sizes);
        QList<int> got;
        // The static split is checked by itself first; the widget below must then arrive at the
        // same number of pages from the same songs.
        for (const QList<AppleMusicItem> &page : AppleMusicRankSongPager::chunks(songs(count)))
            got.append(int(page.size()));
        QCOMPARE(got, sizes);
        AppleMusicRankSongPager pager;
        pager.resize(500, AppleMusicRankSongPager::kHeight);
        pager.setSongs(songs(count));
        QCOMPARE(pager.pageCount(), int(sizes.size()));
        // A page that has a neighbour on its right gives up kPageGap of its width to the space
        // between them. The last page has no neighbour, so its slots take the full page width.
        // With no songs the loop doesn't run.
        for (int page = 0; page < pager.pageCount(); ++page) {
            const bool last = page == pager.pageCount() - 1;
            QCOMPARE(pager.hasTrailingGap(page), !last);
            QCOMPARE(pager.slotRect(page, 0).width(), pager.pageWidth() - (last ? 0 : AppleMusicRankSongPager::kPageGap));
        }
        // The fourth slot, filled or not, sits where a full page ends.
        if (count > 0)
            QCOMPARE(pager.slotRect(pager.pageCount() - 1, 3).bottom(), double(AppleMusicRankSongPager::kHeight));
        // A page takes 82 percent of the widget: 410 of 500 pixels, which leaves 90 for the edge
        // of the next page. This holds with no songs too.
        QCOMPARE(pager.pageWidth(), 500 * 0.82);
    }

    // The page survives new songs (a reload); fewer songs bring it back to their last page.
    void pagerKeepsItsPage()
    {
        AppleMusicRankSongPager pager;
        pager.resize(500, AppleMusicRankSongPager::kHeight);
        pager.setSongs(songs(10));
        pager.setCurrentPage(2, false);
        // The offset is read straight after the call, so passing false must move the pager at
        // once, without a glide. Page 2 starts at 2 × 410 = 820.
        QCOMPARE(pager.scrollOffset(), 2 * pager.pageWidth());
        QList<AppleMusicItem> renamed = songs(10);
        renamed[0].title = QStringLiteral("Again");
        pager.setSongs(renamed);
        QCOMPARE(pager.currentPage(), 2);
        // Five songs make two pages, of 4 and 1, so page 2 no longer exists and the pager falls
        // back to page 1.
        pager.setSongs(songs(5));
        QCOMPARE(pager.currentPage(), 1);
    }

    // The mouse drags the pager and it snaps to a column; Shift+wheel turns a page; a short drag
    // springs back; a click is a tap, not a drag.
    void pagerDragAndWheel()
    {
        AppleMusicRankSongPager pager;
        pager.resize(500, AppleMusicRankSongPager::kHeight);
        pager.setSongs(songs(10));
        pager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pager));
        QSignalSpy taps(&pager, &AppleMusicRankSongPager::songTapped);
        // Moves in steps of 20 pixels, so the pager sees a drag and not one jump. The extra move
        // to the end point covers distances that are no multiple of 20 and makes the release
        // happen where the last move ended.
        const auto drag = [&](int from, int to) {
            QTest::mousePress(&pager, Qt::LeftButton, {}, QPoint(from, 100));
            for (int x = from; from > to ? x >= to : x <= to; x += from > to ? -20 : 20)
                QTest::mouseMove(&pager, QPoint(x, 100));
            QTest::mouseMove(&pager, QPoint(to, 100));
            QTest::mouseRelease(&pager, Qt::LeftButton, {}, QPoint(to, 100));
        };
        // Pulling 200 pixels to the left, slightly under half of the 410 pixel page, is enough to
        // turn it.
        drag(400, 200);
        QCOMPARE(pager.currentPage(), 1);
        // Forty pixels are too few to turn the page, so it stays at 1. Neither release may be
        // reported as a tap.
        drag(300, 260);
        QCOMPARE(pager.currentPage(), 1);
        QCOMPARE(taps.size(), 0);
        // currentPage() already names the target while the offset is still gliding towards it, so
        // the end of the glide has to be awaited separately.
        QVERIFY(QTest::qWaitFor([&] { return std::abs(pager.scrollOffset() - pager.pageWidth()) < 0.01; }, 2000));
        // A turn asked for while the pager still glides is dropped, so one notch turns one page.
        QTest::qWait(300);
        // One notch is 120 units; the negative vertical value with Shift held moves on to the next
        // page. sendEvent() delivers at once, so the page can be compared on the next line.
        QWheelEvent wheel(QPointF(100, 100), pager.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&pager, &wheel);
        QCOMPARE(pager.currentPage(), 2);
        // A plain wheel is the page's: the pager leaves it.
        QWheelEvent plain(QPointF(100, 100), pager.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&pager, &plain);
        // An event starts out accepted, so a cleared flag shows that the pager explicitly ignored
        // it and left it for the widgets around it.
        QVERIFY(!plain.isAccepted());
        QCOMPARE(pager.currentPage(), 2);
    }

    // The block's content by its inputs: songs stay while a reload runs and after a failure.
    void songBlockStates_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("content");
        using C = AppleMusicRankSongSection::Content;
        // Songs win over both flags: spinner and error appear when there is nothing to show, and
        // the empty state needs both flags off as well.
        QTest::newRow("loading, none") << 0 << true << false << int(C::spinner);
        QTest::newRow("loading, songs") << 6 << true << false << int(C::songs);
        QTest::newRow("error, none") << 0 << false << true << int(C::error);
        QTest::newRow("error, songs") << 6 << false << true << int(C::songs);
        QTest::newRow("empty") << 0 << false << false << int(C::empty);
    }
    void songBlockStates()
    {
        QFETCH(int, count);
        QFETCH(bool, loading);
        QFETCH(bool, failed);
        QFETCH(int, content);
        AppleMusicRankSongSection section;
        int retries = 0;
        // The callback counts through a reference to a local, which works because the section was
        // declared earlier in the same function and isn't used after it returns.
        section.setOnRetry([&] { ++retries; });
        section.setState(songs(count), loading, failed ? std::optional<QString>(QStringLiteral("排行榜加载失败: HttpException: 超时")) : std::nullopt);
        QCOMPARE(int(section.content()), content);
        // The section cleans the message before showing it: the reason at the end stays readable,
        // while the exception's type name must not reach the user. The click calls back before it
        // returns.
        if (section.content() == AppleMusicRankSongSection::Content::error) {
            QVERIFY(section.errorText().contains(QStringLiteral("超时")));
            QVERIFY(!section.errorText().contains(QStringLiteral("HttpException")));
            section.retryButton()->click();
            QCOMPARE(retries, 1);
        }
        // The section isn't shown, so isVisible() would be false for the pager in each row.
        // isVisibleTo() asks whether it would appear if the section did.
        QCOMPARE(section.pager()->isVisibleTo(&section), content == int(AppleMusicRankSongSection::Content::songs));
    }

    // The routing of a tapped item, by its type.
    void routing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("route");
        QTest::newRow("songs") << "songs" << int(Route_::play);
        QTest::newRow("library-songs") << "library-songs" << int(Route_::play);
        QTest::newRow("albums") << "albums" << int(Route_::album);
        // The capital letter is deliberate input: the type is matched without regard to case.
        // Types with no page and no playback of their own here, such as stations, map to none.
        QTest::newRow("playlists") << "Playlists" << int(Route_::playlist);
        QTest::newRow("artists") << "artists" << int(Route_::artist);
        QTest::newRow("music-videos") << "music-videos" << int(Route_::none);
        QTest::newRow("stations") << "stations" << int(Route_::none);
    }
    void routing()
    {
        QFETCH(QString, type);
        QFETCH(int, route);
        QCOMPARE(int(AppleMusicItemRoutes::routeFor(type)), route);
    }

    // A known-unplayable tile is dimmed and answers neither a tap nor its more button; a tile
    // without a provider shows no mark; the artwork's letters.
    void tiles()
    {
        AppleMusicRankSongPager pager;
        pager.resize(500, AppleMusicRankSongPager::kHeight);
        QList<AppleMusicItem> list = songs(3);
        // The second song is known but has no play parameters, which makes it unplayable. The
        // third isn't marked as playable either, but its playability is unknown, so it has to stay
        // usable.
        list[1].hasPlayParameters = false;
        list[2].playabilityKnown = false;
        list[2].isPlayable = false;
        pager.setSongs(list);
        QSignalSpy taps(&pager, &AppleMusicRankSongPager::songTapped);
        QSignalSpy mores(&pager, &AppleMusicRankSongPager::songMoreTapped);
        QCOMPARE(pager.visualState(0), AppleMusicVisualPlaybackState::idle);
        QCOMPARE(pager.visualState(1), AppleMusicVisualPlaybackState::unplayable);
        // Unplayable only when the catalogue is known to say so.
        QCOMPARE(pager.visualState(2), AppleMusicVisualPlaybackState::idle);
        // Called directly, past any hit testing, so the refusal has to sit in these two methods
        // too. The mouse click further down covers the same tile from the outside.
        pager._tapSong(1);
        pager._moreSong(1);
        QCOMPARE(taps.size(), 0);
        QCOMPARE(mores.size(), 0);
        const QRectF tile = pager.slotRect(0, 1);
        QTest::mouseClick(&pager, Qt::LeftButton, {}, pager.moreRect(tile).center().toPoint());
        QCOMPARE(mores.size(), 0);
        // The same spot on the first, playable tile does answer, which shows that the silence
        // before came from the song's state and not from a click that missed.
        QTest::mouseClick(&pager, Qt::LeftButton, {}, pager.moreRect(pager.slotRect(0, 0)).center().toPoint());
        QCOMPARE(mores.size(), 1);
        QTest::mouseClick(&pager, Qt::LeftButton, {}, pager.slotRect(0, 2).center().toPoint());
        QCOMPARE(taps.size(), 1);
        // The signal carries the item itself, so the receiver needs no index. Slot 2 holds the
        // third song, hence "s3".
        QCOMPARE(taps.first().first().value<AppleMusicItem>().id, QStringLiteral("s3"));

        // Spaces are trimmed first. Nothing left gives "M", one character is used as it is, and a
        // longer Latin title gives its first two: " Blue Harbour" becomes "Bl".
        QCOMPARE(AppleMusicRankSongPager::artworkLetters(QString()), QStringLiteral("M"));
        QCOMPARE(AppleMusicRankSongPager::artworkLetters(QStringLiteral("  ")), QStringLiteral("M"));
        QCOMPARE(AppleMusicRankSongPager::artworkLetters(QStringLiteral("夜")), QStringLiteral("夜"));
        QCOMPARE(AppleMusicRankSongPager::artworkLetters(QStringLiteral(" Blue Harbour")), QStringLiteral("Bl"));
        AppleMusicItem bare = song(9);
        // Without an artist the tile's second line falls back to a fixed text instead of staying
        // blank.
        bare.subtitle.clear();
        QCOMPARE(AppleMusicRankSongPager::subtitleFor(bare), QStringLiteral("热门榜单"));
    }

    // The tab against the fake: the charts load into the block and the rows; a failure shows the
    // inline error (hidden again while a new load runs), the rows' retry reloads everything.
    void tabLoadsAndFails() { VH_RUN_CORO(tabLoadsAndFailsBody()); }
    QCoro::Task<> tabLoadsAndFailsBody()
    {
        // This frame owns the provider and the tab works with a plain pointer to it, so the
        // provider has to outlive the tab.
        auto owner = std::make_unique<AppleMusicRankingProvider>();
        AppleMusicRankingProvider *provider = owner.get();
        AppleMusicRankingTab *tab = co_await host<AppleMusicRankingTab>([provider] { return new AppleMusicRankingTab(provider); });
        co_await provider->loadAll();
        // Waiting for loadAll() alone is enough: the tab must have taken over the results by the
        // time the load returns.
        VH_CO_COMPARE(tab->songSection()->pager()->songs().size(), 10);
        VH_CO_COMPARE(tab->sectionByKey(QStringLiteral("ranking_weekly"))->model()->items().size(), 15);
        VH_CO_COMPARE(tab->sectionByKey(QStringLiteral("ranking_city"))->model()->items().size(), 15);
        VH_CO_VERIFY(!tab->showsInlineError());
        VH_CO_VERIFY(!tab->showsConfigError());

        m_state->failAll = true;
        co_await provider->loadAll();
        VH_CO_VERIFY(tab->showsInlineError());
        VH_CO_VERIFY(tab->inlineError()->shownText().contains(QStringLiteral("排行榜加载失败")));
        // The block shows its error when it has no songs, so after the failed load the ten songs
        // from the first one are gone.
        VH_CO_COMPARE(tab->songSection()->content(), AppleMusicRankSongSection::Content::error);
        AppleMusicModuleSection *albums = tab->sectionByKey(QStringLiteral("ranking_hot_albums"));
        VH_CO_COMPARE(albums->content(), AppleMusicModuleSection::Content::error);
        VH_CO_VERIFY(albums->retryButton()->isEnabled());

        m_state->failAll = false;
        // The delay keeps the load running long enough for the 5 ms polling to catch it in
        // progress. The request count is taken before the click, so that what the retry sends can
        // be told apart.
        m_state->delayMs = 300;
        const qsizetype before = chartRequests(QStringLiteral("albums"));
        albums->retryButton()->click();
        // Loading has to be seen starting before its end is awaited. Otherwise the second wait
        // could succeed at once, before the reload has begun.
        VH_CO_VERIFY(co_await waitUntil([&] { return provider->isLoading(); }));
        VH_CO_VERIFY(!tab->showsInlineError());
        VH_CO_VERIFY(co_await waitUntil([&] { return !provider->isLoading(); }));
        // The albums row asked for the retry, and its chart is fetched exactly once, not once for
        // the row and again for the whole tab.
        VH_CO_COMPARE(chartRequests(QStringLiteral("albums")), before + 1);
        VH_CO_COMPARE(albums->content(), AppleMusicModuleSection::Content::cards);

        // Without a developer token the whole tab is the configuration view.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        co_await provider->loadAll();
        VH_CO_VERIFY(tab->showsConfigError());
        // The window goes here, before this frame ends and the provider with it. Leaving it to
        // cleanup() would keep the tab alive longer than the provider it points to.
        m_window.reset();
    }

    // A row's title opens its grid with the row's items at once, then the chart reloaded with 25.
    void collectionShowsInputThenReload() { VH_RUN_CORO(collectionShowsInputThenReloadBody()); }
    QCoro::Task<> collectionShowsInputThenReloadBody()
    {
        // Long enough that a loaded machine still finishes the page's push before the reload lands.
        m_state->delayMs = 1500;
        QList<AppleMusicItem> five;
        for (int i = 1; i <= 5; ++i)
            five.append(typed(QStringLiteral("artist_x_%1").arg(i), QStringLiteral("artists")));
        AppleMusicRankingCollectionPage *page = co_await host<AppleMusicRankingCollectionPage>(
            [five] { return new AppleMusicRankingCollectionPage(QStringLiteral("艺人排行"), five, QStringLiteral("ranking_artists")); });
        // These three checks have to run while the answer is still held back: five given items are
        // on show although a load is under way.
        VH_CO_COMPARE(page->grid()->gridModel()->items().size(), 5);
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::content);
        VH_CO_VERIFY(page->isLoading());
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }));
        VH_CO_COMPARE(page->items().size(), 25);
        VH_CO_COMPARE(page->grid()->gridModel()->items().size(), 25);
        const QList<FakeAppleMusicApi::Request> charts = m_api->requestsTo(QStringLiteral("/v1/catalog/cn/charts"));
        VH_CO_VERIFY(!charts.isEmpty());
        // The last recorded chart request belongs to the page's reload and must ask for 25
        // entries, which matches the 25 items now shown in place of the five.
        VH_CO_COMPARE(charts.last().queryValue(QStringLiteral("limit")), QStringLiteral("25"));
        VH_CO_COMPARE(page->shownTitle(), QStringLiteral("艺人排行"));
    }

    // An empty start: the spinner, then the grid, "暂无内容" or the error with "重试"; a failure
    // keeps items already shown; an empty answer replaces them.
    void collectionStates() { VH_RUN_CORO(collectionStatesBody()); }
    QCoro::Task<> collectionStatesBody()
    {
        m_state->delayMs = 1500;
        AppleMusicRankingCollectionPage *page = co_await host<AppleMusicRankingCollectionPage>(
            [] { return new AppleMusicRankingCollectionPage(QStringLiteral("热门专辑排行"), {}, QStringLiteral("ranking_hot_albums")); });
        // With nothing passed in there is nothing to show during the load, so the spinner appears
        // where the previous test found content.
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::spinner);
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }));
        VH_CO_COMPARE(page->items().size(), 25);
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::content);

        // A failed reload keeps what is shown.
        m_state->delayMs = 0;
        m_state->failAll = true;
        co_await page->_loadItems();
        VH_CO_COMPARE(page->items().size(), 25);
        // The failure is recorded even though the view hides it: the message is set while the 25
        // items stay on show.
        VH_CO_VERIFY(page->errorMessage().has_value());
        VH_CO_VERIFY(page->errorMessage()->startsWith(QStringLiteral("内容加载失败: ")));
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::content);

        // An empty answer replaces the items with "暂无内容".
        m_state->failAll = false;
        // An answer without albums is a success, not a failure, so it does replace the 25 items.
        // That leaves the page empty for the error case that follows.
        m_state->albumCount = 0;
        co_await page->_loadItems();
        VH_CO_VERIFY(page->items().isEmpty());
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::empty);
        VH_CO_COMPARE(page->states()->shownText(), QStringLiteral("暂无内容"));

        // With nothing shown a failure is the error with "重试", which loads again.
        m_state->failAll = true;
        co_await page->_loadItems();
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::error);
        VH_CO_VERIFY(page->states()->shownText().startsWith(QStringLiteral("内容加载失败: ")));
        m_state->failAll = false;
        // Sixty albums are on offer, but the page asks for 25 and ends up with 25.
        m_state->albumCount = 60;
        page->states()->retryButton()->click();
        // Both conditions are needed: the page isn't loading before the retry starts either, so
        // the first one alone could pass too early.
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading() && page->items().size() == 25; }));
    }

    // A blank key asks for nothing; an unknown one keeps the input; a reload ending after the
    // page closed changes nothing.
    void collectionKeysAndClosing() { VH_RUN_CORO(collectionKeysAndClosingBody()); }
    QCoro::Task<> collectionKeysAndClosingBody()
    {
        const QList<AppleMusicItem> two{typed(QStringLiteral("a1"), QStringLiteral("albums")), typed(QStringLiteral("a2"), QStringLiteral("albums"))};
        {
            AppleMusicRankingCollectionPage page(QStringLiteral("X"), two, QStringLiteral("  "));
            VH_CO_VERIFY(!page.isLoading());
            // Gives a load that was wrongly started time to reach the fake before the request list
            // is checked.
            co_await QCoro::sleepFor(50ms);
            VH_CO_VERIFY(m_api->requests.isEmpty());
            VH_CO_COMPARE(page.items(), two);
        }
        {
            AppleMusicRankingCollectionPage page(QStringLiteral("X"), two, QStringLiteral("ranking_other"));
            // For an unknown key the loading flag must come down although no request goes out; a
            // page stuck in loading would run into the timeout.
            VH_CO_VERIFY(co_await waitUntil([&] { return !page.isLoading(); }));
            VH_CO_VERIFY(m_api->requests.isEmpty());
            VH_CO_COMPARE(page.items(), two);
            // A retry still has the input to show.
            co_await page._loadItems();
            VH_CO_COMPARE(page.items(), two);
        }
        // The answer is held for 300 ms and the page is deleted right after its load began.
        // Sleeping 450 ms lets the answer arrive with the page gone, where any use of the deleted
        // page would show up.
        m_state->delayMs = 300;
        auto *closing = new AppleMusicRankingCollectionPage(QStringLiteral("X"), two, QStringLiteral("ranking_weekly"));
        VH_CO_VERIFY(closing->isLoading());
        delete closing;
        co_await QCoro::sleepFor(450ms);
        // Proves that the request really went out, without which the late answer would not have
        // been tested.
        VH_CO_VERIFY(!m_api->requests.isEmpty());
    }

    // The card side follows the width, capped at 140; each cell is the side plus 48. Two
    // columns, and more where the width holds more capped cards.
    void gridWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("columns");
        // Two columns share the width less one 12 pixel gap: (200 − 12) / 2 = 94, and (292 − 12) /
        // 2 = 140, exactly the cap. Three capped cards need 3 × 140 + 2 × 12 = 444, so 443 still
        // gives two. At 688 four cards take 596, while five would need 748.
        QTest::newRow("narrow") << 200 << 94 << 2;
        QTest::newRow("at the cap") << 292 << 140 << 2;
        QTest::newRow("just short of three") << 443 << 140 << 2;
        QTest::newRow("three") << 444 << 140 << 3;
        QTest::newRow("wide") << 688 << 140 << 4;
    }
    void gridWidths()
    {
        QFETCH(int, width);
        QFETCH(int, side);
        QFETCH(int, columns);
        QCOMPARE(AppleMusicGridCells::cardSideFor(width), side);
        QCOMPARE(AppleMusicGridCells::columnsFor(width), columns);
        AppleMusicGridLook look;
        AppleMusicGridView grid(look);
        grid.setItems({typed(QStringLiteral("a1"), QStringLiteral("albums")), typed(QStringLiteral("a2"), QStringLiteral("albums")),
                       typed(QStringLiteral("a3"), QStringLiteral("albums"))});
        // The height of 10 is a throwaway value: the grid sets its own height from its rows, as
        // the check further down shows.
        grid.resize(width, 10);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.gridCells()->cardSide(), side);
        // Division rounded up: three cards in two columns take two rows. At width 200 the height
        // is 2 × (94 + 48) + 16 = 300; at 444 a single row gives 188.
        const int rows = (3 + columns - 1) / columns;
        QCOMPARE(grid.height(), rows * (side + 48) + (rows - 1) * 16);
        // The second card starts a slot and a gap after the first one, a slot being the width
        // less the gaps over the columns; the third starts the second row of two columns.
        QCOMPARE(grid.cardRect(1).left() - grid.cardRect(0).left(), (width - 12 * (columns - 1)) / columns + 12);
        // In two columns at width 200 the third card starts at 94 + 48 + 16 = 158. With three or
        // more columns it is still in the first row, at 0.
        QCOMPARE(grid.cardRect(2).top(), columns == 2 ? side + 48 + 16 : 0);
        QVERIFY(grid.cardRect(columns - 1).right() < width);
    }

    // The cards' lines are cut and laid out once; a grid that narrows paints them as a grid made
    // at that width does, not as it did before.
    void gridLinesFollowWidth()
    {
        // Builds equal items on each call, so the two grids differ in their history alone. The
        // texts are long enough to be cut at either width.
        const auto cards = [] {
            QList<AppleMusicItem> items;
            for (int i = 0; i < 4; ++i) {
                AppleMusicItem item = typed(QStringLiteral("a%1").arg(i), QStringLiteral("albums"));
                item.title = QStringLiteral("A long album title that has to be cut %1").arg(i);
                item.subtitle = QStringLiteral("An artist with a long name %1").arg(i);
                items.append(item);
            }
            return items;
        };
        AppleMusicGridLook look;
        AppleMusicGridView reused(look);
        reused.setItems(cards());
        reused.resize(688, 10);
        reused.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reused));
        const QImage wide = gridShot(reused);
        reused.resize(200, 10);
        // The new card side may be worked out after resize() has returned, so this retries until
        // the value is 94.
        QTRY_COMPARE(reused.gridCells()->cardSide(), 94);
        AppleMusicGridView fresh(look);
        fresh.setItems(cards());
        fresh.resize(200, 10);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        const QImage narrow = gridShot(reused);
        QCOMPARE(narrow.size(), fresh.size());
        QVERIFY(narrow == gridShot(fresh));
        // Guards against a test that passes because nothing changed. The four cards fill one row
        // when wide and two when narrow, so the crop reaches below the wide picture, where copy()
        // fills in zero pixels.
        QVERIFY(narrow != wide.copy(QRect(QPoint(0, 0), narrow.size())));
    }

    // A grid painted in one language and shown again after a switch paints the other's texts, as a
    // grid made after the switch does.
    void gridTextsFollowLanguage()
    {
        ActiveLocale &locale = ActiveLocale::instance();
        // The three parts are copied before the first change, and the guard puts them back on any
        // way out, including a failed check, so later tests keep their language.
        const QString language = locale.languageCode();
        const QString script = locale.scriptCode();
        const QString country = locale.countryCode();
        const auto restore = qScopeGuard([&] { locale.set(language, script, country); });
        QList<AppleMusicItem> items;
        for (const QString &title : {QStringLiteral("热门榜单"), QStringLiteral("最新发布")}) {
            AppleMusicItem item = typed(title, QStringLiteral("albums"));
            item.title = title;
            item.typeLabel = QStringLiteral("专辑");
            items.append(item);
        }
        locale.set(QStringLiteral("zh"), QStringLiteral("Hans"), QStringLiteral("CN"));
        // The braces matter: with round ones this line would declare a function instead of a grid.
        AppleMusicGridView reused{AppleMusicGridLook()};
        reused.setItems(items);
        reused.resize(300, 10);
        reused.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reused));
        const QImage chinese = gridShot(reused);
        // Just the language changes here. The reused grid gets no new items, so texts kept from
        // its first painting would show up in the comparison with the fresh grid.
        locale.set(QStringLiteral("en"));
        AppleMusicGridView fresh{AppleMusicGridLook()};
        fresh.setItems(items);
        fresh.resize(300, 10);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        const QImage english = gridShot(reused);
        QVERIFY(english == gridShot(fresh));
        // Without a visible difference between the languages, the equality above would prove
        // nothing.
        QVERIFY(english != chinese);
    }

    // Ranks 1 to 3 red, later ones grey; a blank subtitle falls back to the type label; the
    // cover's letter.
    void songListRows()
    {
        // Ranks 3 and 4 are the two sides of the border between the colours.
        QCOMPARE(AppleMusicRankRow::rankColor(3), QColor(0xFB, 0x21, 0x3E));
        QCOMPARE(AppleMusicRankRow::rankColor(4), QColor(0x84, 0x8B, 0x91));
        QCOMPARE(AppleMusicRankRow::coverLetter(QStringLiteral("  夜曲")), QStringLiteral("夜"));
        QCOMPARE(AppleMusicRankRow::coverLetter(QString()), QStringLiteral("♪"));
        AppleMusicItem album = typed(QStringLiteral("a1"), QStringLiteral("albums"));
        album.typeLabel = QStringLiteral("专辑");
        // Spaces alone count as blank because the subtitle is trimmed before the choice, and a
        // real one is shown without its outer spaces.
        album.subtitle = QStringLiteral("  ");
        QCOMPARE(AppleMusicGridCells::secondLine(album), QStringLiteral("专辑"));
        album.subtitle = QStringLiteral(" Artist ");
        QCOMPARE(AppleMusicGridCells::secondLine(album), QStringLiteral("Artist"));
    }

    // The numbered list: a row plays its song on the player; its more button opens the sheet
    // with the five standard rows; an empty list says "暂无歌曲".
    void songListPage() { VH_RUN_CORO(songListPageBody()); }
    QCoro::Task<> songListPageBody()
    {
        AppleMusicRankingSongListPage *page = co_await host<AppleMusicRankingSongListPage>(
            [] { return new AppleMusicRankingSongListPage(QStringLiteral("歌曲排行"), songs(10)); });
        VH_CO_COMPARE(page->list()->songModel()->rowCount(), 10);
        // The list is as tall as its ten rows together, so it has no need to scroll by itself.
        VH_CO_COMPARE(page->list()->height(), 10 * AppleMusicRankRow::kRowHeight);
        VH_CO_VERIFY(!page->emptyNote()->isVisibleTo(page));
        QListView *list = page->list();
        // Row index 2 is the third song, "s3". The rectangle is in viewport coordinates, so the
        // clicks go to the viewport and not to the list.
        const QRect row = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        const devicesim::SimBridges::Apple &apple = m_sim->bridges().apple;
        // The tap reaches the simulated player through the network, so its arrival has to be
        // awaited before the recorded play can be read.
        VH_CO_VERIFY(co_await waitUntil([&] { return apple.plays.size() == 1; }));
        // Looks for the id in all values of the recorded call, without depending on the key it was
        // sent under.
        bool sentThird = false;
        for (const auto &[key, value] : apple.plays.first())
            sentThird = sentThird || value.contains(QLatin1String("s3"));
        VH_CO_VERIFY(sentThird);

        const QRect more = AppleMusicRankRow::moreRect(row, false);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, more.center());
        VH_CO_VERIFY(co_await waitUntil([&] { return m_window->findChild<_AppleMusicSongActionSheet *>() != nullptr; }));
        VH_CO_COMPARE(m_window->findChild<_AppleMusicSongActionSheet *>()->rowCount(), 5);
        // Opening the sheet must not play the row as well, so the number of plays stays at one.
        VH_CO_COMPARE(apple.plays.size(), 1);

        // This page is never shown, so visibility is asked relative to the page itself.
        AppleMusicRankingSongListPage empty(QStringLiteral("歌曲排行"), {});
        VH_CO_VERIFY(empty.emptyNote()->isVisibleTo(&empty));
        VH_CO_VERIFY(!empty.list()->isVisibleTo(&empty));
    }
};
// Registers the class with the test runner. The .moc include after it is needed because the
// Q_OBJECT class is defined in a source file and not in a header.
VH_TEST_CLASS(AppleMusicRankingTest)

#include "apple_music_ranking_test.moc"
