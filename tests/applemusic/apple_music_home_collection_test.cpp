/*
 * Runs the collection page in a real window against a fake web API and checks its paging,
 * repainting, duplicate handling, refresh and error states. A test opens the page through a
 * navigator or builds it directly, waits until its first load settles, then scrolls or calls its
 * load methods. The requests recorded by the fake show what was asked for, and the page's getters
 * show what came of it. The shared fixture state lets a test change delays, counts and failures
 * while the page is alive. Routes, requests and fixture state are set up anew before a test and
 * the window is destroyed after it, so nothing carries over.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_home_collection_page.h"
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "applemusic/presentation/widgets/apple_music_grid_cells.h"
#include "kit/widgets/common/state_view.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/snack_bar.h"

#include "support/apple_ranking_fixtures.h"
#include "support/coro_test.h"
#include "support/painted_region.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using vhtest::FakeAppleMusicApi;
namespace fx = vhtest::applefix;

namespace {

// A loopback address of its own, different from the one the service test listens on, so the two
// fakes do not compete for one endpoint.
const QString kAppleMusicHomeCollectionApi = QStringLiteral("127.0.175.82");

// Polls the condition from the event loop and gives the outcome as a bool. The condition is tested
// before the clock, so one that already holds returns true without suspending. The function object
// is held in the coroutine frame, but what it captures by reference must live until the await
// ends.
QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // The time is looked at after a failed test of the condition, so a condition that came
        // true during the last sleep still counts as success.
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        // The sleep suspends instead of blocking: timers, network replies and paint events need
        // the event loop to run, or the awaited state could not come about.
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

// Fills the four fields that the duplicate check compares and leaves the rest at their defaults.
AppleMusicItem item(const QString &id, const QString &type, const QString &title, const QString &subtitle = QString())
{
    AppleMusicItem made;
    made.id = id;
    made.type = type;
    made.title = title;
    made.subtitle = subtitle;
    return made;
}

} // namespace

// Home's full rows: the grid that pages by 25 as the user scrolls, its refresh and failures,
// and the keys it is opened with, against the fake web API.
class AppleMusicHomeCollectionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeAppleMusicApi> m_api;
    // Read by the installed fixtures while they answer, so a value changed in the middle of a test
    // applies to the requests that follow.
    std::shared_ptr<fx::RankingFixtureState> m_state;
    // Owns the navigator as its child widget; destroying the window ends the navigator as well,
    // which is why m_root is a plain pointer.
    std::unique_ptr<QWidget> m_window;
    Navigator *m_root = nullptr;

    // Puts a new page into a new window and returns it once it has finished its first load and the
    // route transition has ended. The arguments are references, so the call has to be awaited in
    // the expression that makes them. The height decides whether 25 cards overflow the view: the
    // default leaves room to scroll, a very tall window does not.
    QCoro::Task<AppleMusicHomeCollectionPage *> open(const QString &key, const QString &title, int height = 860)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(720, height);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_root = new Navigator(m_window.get());
        layout->addWidget(m_root);
        m_window->show();
        // The guarded pointer becomes null if the page is deleted, so the wait below does not
        // touch a dead page.
        QPointer<AppleMusicHomeCollectionPage> page;
        // The key and title are copied into the builder, while page is captured by reference so
        // that the builder can hand the new page back to this coroutine.
        m_root->push(new AppPageRoute([&page, key, title]() -> QWidget * {
            page = new AppleMusicHomeCollectionPage(key, title);
            return page;
        }));
        // Waiting for the transition too keeps later checks of geometry, scrolling and painting
        // from running on a page that is still moving.
        co_await waitUntil([&] { return page && !page->isLoading() && !m_root->isTransitionRunning(); });
        co_return page.data();
    }
    // Lists the chart offsets requested for one type, in the order the fake recorded them. A
    // request without an offset reads as 0, because an empty text converts to 0; this is how a
    // first page shows up in the expected lists.
    QList<int> offsetsAsked(const QString &type) const
    {
        QList<int> offsets;
        for (const FakeAppleMusicApi::Request &r : m_api->requestsTo(QStringLiteral("/v1/catalog/cn/charts"))) {
            if (r.queryValue(QStringLiteral("types")) == type)
                offsets.append(r.queryValue(QStringLiteral("offset")).toInt());
        }
        return offsets;
    }
    // Moves the bar as a user's drag would. If the content fits the view the maximum is 0, the
    // value does not change and no scroll is signalled, so short lists need a wheel event instead.
    static void scrollToEnd(AppleMusicHomeCollectionPage *page)
    {
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected titles and messages below are Chinese text, so this language has to be
        // active before a page is built.
        QVERIFY(S::activate(QStringLiteral("zh")));
        m_api = std::make_unique<FakeAppleMusicApi>();
        m_api->developerToken = QStringLiteral("dev-token");
        m_api->userToken = QStringLiteral("user-token");
        QVERIFY(m_api->start(QHostAddress(kAppleMusicHomeCollectionApi)));
        // The base URL is taken after the fake has started listening, so the override points at
        // the running server.
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    void cleanupTestCase()
    {
        // The page goes before the server, so that no widget is left loading from it while the
        // override and the tokens are withdrawn.
        m_window.reset();
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    // Old requests are dropped so that counts start at zero, and old routes so that a handler put
    // in by one test cannot answer in the next. The fixture state is replaced as well, which
    // undoes delays, counts and failures set earlier.
    void init()
    {
        AppleMusicLocalConfig::setRuntimeTokens(m_api->developerToken, QStringLiteral("1.6.0"), m_api->userToken);
        m_api->requests.clear();
        m_api->clearRoutes();
        fx::HomeFixtureOptions options;
        fx::installHomeFixtures(*m_api, options);
        m_state = fx::installRankingFixtures(*m_api, options);
    }
    void cleanup()
    {
        // The window takes its child navigator with it, so m_root is cleared right after and does
        // not dangle between tests.
        m_window.reset();
        m_root = nullptr;
    }

    // The genre id of a style key.
    void styleGenreId_data()
    {
        // What follows the prefix is trimmed. A leading number stands alone, so "14_2" gives "14",
        // while text without one stays whole, underscores included: "pop_rock" and "_7". A key
        // without the prefix gives an empty id.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("id");
        QTest::newRow("plain") << "home_style_14" << "14";
        QTest::newRow("numbered") << "home_style_14_2" << "14";
        QTest::newRow("words") << "home_style_pop_rock" << "pop_rock";
        QTest::newRow("leading underscore") << "home_style__7" << "_7";
        QTest::newRow("padded") << "home_style_ 21 " << "21";
        QTest::newRow("nothing after") << "home_style_" << "";
        QTest::newRow("another key") << "home_hot_song" << "";
    }
    void styleGenreId()
    {
        QFETCH(QString, key);
        QFETCH(QString, id);
        QCOMPARE(AppleMusicHomeCollectionPage::_extractStyleGenreId(key), id);
    }

    // The first of each key is kept: the id, else type, title and subtitle; a name-made artist
    // by its name.
    void dedupe()
    {
        // Eight items hold three repeats. " a1 " equals "a1" once trimmed. The id " " counts as
        // blank, so that item is compared by type, title and subtitle and matches the first
        // "Blank"; the one with subtitle "Second" differs. " artist 3 " names the same artist as
        // "Artist 3" although the ids end differently.
        const QList<AppleMusicItem> items{
            item(QStringLiteral("a1"), QStringLiteral("albums"), QStringLiteral("One")),
            item(QStringLiteral(" a1 "), QStringLiteral("albums"), QStringLiteral("One again")),
            item(QString(), QStringLiteral("songs"), QStringLiteral("Blank"), QStringLiteral("First")),
            item(QString(), QStringLiteral("songs"), QStringLiteral("Blank"), QStringLiteral("Second")),
            item(QStringLiteral(" "), QStringLiteral("songs"), QStringLiteral("Blank"), QStringLiteral("First")),
            item(QStringLiteral("artist_artist 3_s3"), QStringLiteral("artists"), QStringLiteral("Artist 3")),
            item(QStringLiteral("artist_artist 3_s30"), QStringLiteral("artists"), QStringLiteral(" artist 3 ")),
            item(QStringLiteral("artist_artist 4_s4"), QStringLiteral("artists"), QStringLiteral("Artist 4")),
        };
        const QList<AppleMusicItem> kept = AppleMusicHomeCollectionPage::_dedupeItems(items);
        // Eight items less three repeats leave five, in their first order, so the checks below can
        // go by position.
        QCOMPARE(kept.size(), 5);
        QCOMPARE(kept[0].title, QStringLiteral("One"));
        QCOMPARE(kept[1].subtitle, QStringLiteral("First"));
        QCOMPARE(kept[2].subtitle, QStringLiteral("Second"));
        QCOMPARE(kept[3].id, QStringLiteral("artist_artist 3_s3"));
        QCOMPARE(kept[4].id, QStringLiteral("artist_artist 4_s4"));
    }

    // A blank key and an unknown key without a title both end in the same general title, so the
    // header is not left empty.
    void titles()
    {
        QCOMPARE(AppleMusicHomeCollectionPage::titleFor(QStringLiteral("  ")), QStringLiteral("二级页面"));
        AppleMusicHomeCollectionPage page(QStringLiteral("home_other"), QString());
        QCOMPARE(page.shownTitle(), QStringLiteral("二级页面"));
    }

    // A full first page keeps paging on: the end of the list asks for offset 25; a short page
    // ends the paging.
    void pagesByScrolling() { VH_RUN_CORO(pagesByScrollingBody()); }
    QCoro::Task<> pagesByScrollingBody()
    {
        AppleMusicHomeCollectionPage *page = co_await open(QStringLiteral("home_new_publish"), QStringLiteral("最新发布"));
        // The page size is 25, and a page that comes back full is taken as a sign that more may
        // follow.
        VH_CO_COMPARE(page->items().size(), 25);
        VH_CO_VERIFY(page->hasMore());
        // The offset is that of the last page loaded, not of the next one: 0 after the first page,
        // 25 after the second and 50 after the third.
        VH_CO_COMPARE(page->offset(), 0);
        VH_CO_COMPARE(page->shownTitle(), QStringLiteral("最新发布"));
        // The delay keeps the further load running long enough for the 5 ms polling to see it and
        // for the spinner to be checked.
        m_state->delayMs = 200;
        scrollToEnd(page);
        VH_CO_VERIFY(co_await waitUntil([&] { return page->isLoadingMore(); }));
        VH_CO_VERIFY(page->loadMoreSpinner()->isVisibleTo(page));
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoadingMore(); }));
        VH_CO_COMPARE(page->items().size(), 50);
        VH_CO_COMPARE(page->offset(), 25);
        // The grid's model has to grow together with the page's own list; otherwise the items
        // would be loaded but not shown.
        VH_CO_COMPARE(page->grid()->gridModel()->rowCount(), 50);
        VH_CO_COMPARE(offsetsAsked(QStringLiteral("albums")), (QList<int>{0, 25}));

        // 60 albums: the third page brings 10, which ends the paging.
        m_state->delayMs = 0;
        scrollToEnd(page);
        VH_CO_VERIFY(co_await waitUntil([&] { return page->items().size() == 60 && !page->isLoadingMore(); }));
        VH_CO_VERIFY(!page->hasMore());
        VH_CO_COMPARE(page->offset(), 50);
        // Asked directly, with the view near the end, the page still has to refuse, because the
        // short third page has cleared hasMore.
        page->loadMoreIfNearEnd();
        // A request that should not happen can't be waited for, so a short pause gives it time to
        // reach the fake before the offsets are compared.
        co_await QCoro::sleepFor(50ms);
        VH_CO_COMPARE(offsetsAsked(QStringLiteral("albums")), (QList<int>{0, 25, 50}));
    }

    // A further page paints the cards it adds and none of those already in sight; the gap
    // below a card still takes the pointer to that card.
    void furtherPagePaintsOnlyItsCards() { VH_RUN_CORO(furtherPagePaintsOnlyItsCardsBody()); }
    QCoro::Task<> furtherPagePaintsOnlyItsCardsBody()
    {
        AppleMusicHomeCollectionPage *page = co_await open(QStringLiteral("home_new_publish"), QStringLiteral("最新发布"));
        AppleMusicGridView *grid = page->grid();
        VH_CO_COMPARE(grid->gridModel()->rowCount(), 25);
        // Card 0 and the row pitch, which is cell height plus gap, give the first pixel of the
        // second row. The pixel above it is the last of the gap and still belongs to card 0; the
        // pixel itself belongs to the card one full row further, whose index equals the column
        // count.
        const QRect card = grid->cardRect(0);
        const int nextRow = card.top() + grid->gridCells()->cellHeight() + AppleMusicGridCells::kRowGap;
        VH_CO_COMPARE(grid->indexAt(QPoint(card.center().x(), nextRow - 1)).row(), 0);
        VH_CO_COMPARE(grid->indexAt(QPoint(card.center().x(), nextRow)).row(), grid->gridCells()->columns());

        // The page is held back until the spinner below the grid is shown and painted.
        m_state->delayMs = 2000;
        scrollToEnd(page);
        VH_CO_VERIFY(co_await waitUntil([&] { return page->isLoadingMore() && page->loadMoreSpinner()->height() > 0; }));
        // Pending layout and paint work is flushed before the recorder is installed, so that the
        // spinner's own appearance isn't counted as a repaint of old cards.
        QCoreApplication::sendPostedEvents();
        page->window()->repaint();
        // The recorder lives in this coroutine's frame and the grid outlives it; Qt drops an event
        // filter when its object is destroyed.
        vhtest::PaintedRegion region;
        grid->viewport()->installEventFilter(&region);
        VH_CO_VERIFY(co_await waitUntil([&] { return grid->gridModel()->rowCount() == 50; }));
        // The new cards at the end of the list come into sight where the spinner was.
        const auto paintedRows = [&](int from, int to) {
            QList<int> rows;
            for (int row = from; row < to; ++row) {
                // Both the painted region and visualRect are in viewport coordinates, so they can
                // be intersected directly. The range includes from and leaves out to.
                if (region.painted.intersects(grid->visualRect(grid->gridModel()->index(row))))
                    rows.append(row);
            }
            return rows;
        };
        // Waiting for a new card to be painted proves that the recorder sees paints; without it
        // the empty result for the old cards could pass with nothing recorded.
        VH_CO_VERIFY(co_await waitUntil([&] { return !paintedRows(25, 50).isEmpty(); }));
        // Leaves time for a late repaint of the old cards to arrive, so that it would be caught.
        co_await QCoro::sleepFor(100ms);
        VH_CO_COMPARE(paintedRows(0, 25), QList<int>());
    }

    void shortFirstPage() { VH_RUN_CORO(shortFirstPageBody()); }
    QCoro::Task<> shortFirstPageBody()
    {
        // One less than a full page, set before the page opens because the first request goes out
        // during opening. 24 items mean the end of the list, so neither scrolling nor a direct
        // call may ask again.
        m_state->albumCount = 24;
        AppleMusicHomeCollectionPage *page = co_await open(QStringLiteral("home_new_publish"), QStringLiteral("最新发布"));
        VH_CO_COMPARE(page->items().size(), 24);
        VH_CO_VERIFY(!page->hasMore());
        scrollToEnd(page);
        page->loadMoreIfNearEnd();
        co_await QCoro::sleepFor(50ms);
        VH_CO_COMPARE(offsetsAsked(QStringLiteral("albums")), (QList<int>{0}));
    }

    // The personal recommendations have one page: a second one asks for nothing.
    void personalizedHasOnePage() { VH_RUN_CORO(personalizedHasOnePageBody()); }
    QCoro::Task<> personalizedHasOnePageBody()
    {
        // Built without a window or navigator: the first load does not depend on the page being
        // shown.
        AppleMusicHomeCollectionPage page(QStringLiteral("home_personalized"), QStringLiteral("专属推荐"));
        VH_CO_VERIFY(co_await waitUntil([&] { return !page.isLoading(); }));
        VH_CO_COMPARE(page.items().size(), 8);
        VH_CO_VERIFY(!page.hasMore());
        const qsizetype asked = m_api->requestsTo(QStringLiteral("/v1/me/recommendations")).size();
        // Fetching directly goes past the hasMore check, so this tests that the section itself
        // answers a later offset. The answer has to be an empty success and not a failure, with no
        // further request sent and the page's offset untouched.
        auto second = page._fetchSectionData(25);
        const ServiceResult<QList<AppleMusicItem>> more = co_await std::move(second);
        VH_CO_VERIFY(more && more.value().isEmpty());
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/me/recommendations")).size(), asked);
        VH_CO_COMPARE(page.offset(), 0);
    }

    // A page that repeats what is shown adds only what is new; the offset still moves on.
    void repeatedPage() { VH_RUN_CORO(repeatedPageBody()); }
    QCoro::Task<> repeatedPageBody()
    {
        // Replaces the chart fixture. The first page holds a1 to a25, any later one a21 to a45, so
        // five ids overlap.
        m_api->route(QStringLiteral("/v1/catalog/cn/charts"), [](const FakeAppleMusicApi::Request &request) {
            const int offset = request.queryValue(QStringLiteral("offset")).toInt();
            QList<fx::json> items;
            for (int i = 1; i <= 25; ++i)
                items.append(fx::resource(QStringLiteral("a%1").arg(i + (offset > 0 ? 20 : 0)), QStringLiteral("albums"), QStringLiteral("Album %1").arg(i)));
            return FakeAppleMusicApi::Reply{200, fx::chart(QStringLiteral("albums"), items)};
        });
        AppleMusicHomeCollectionPage *page = co_await open(QStringLiteral("home_new_publish"), QStringLiteral("最新发布"));
        co_await page->_loadData(false);
        // 25 shown plus 20 new ones make 45. Paging stays open because the page as received was
        // full, even though fewer than 25 items were added.
        VH_CO_COMPARE(page->items().size(), 45);
        VH_CO_COMPARE(page->offset(), 25);
        VH_CO_VERIFY(page->hasMore());
    }

    // Hot artists made from songs: the artist met again through a song of the second page is
    // listed once.
    void hotArtistsOnce() { VH_RUN_CORO(hotArtistsOnceBody()); }
    QCoro::Task<> hotArtistsOnceBody()
    {
        AppleMusicHomeCollectionPage *page = co_await open(QStringLiteral("home_hot_artist"), QStringLiteral("热门艺人"));
        VH_CO_COMPARE(page->items().size(), 25);
        co_await page->_loadData(false);
        // The second page brings one artist who is already listed, so 24 are added to the 25.
        VH_CO_COMPARE(page->items().size(), 49);
        int third = 0;
        for (const AppleMusicItem &artist : page->items())
            third += artist.title == QLatin1String("Artist 3") ? 1 : 0;
        VH_CO_COMPARE(third, 1);
        // More may follow even though 24 were added: the repeat found while merging must not be
        // mistaken for a short page.
        VH_CO_VERIFY(page->hasMore());
        VH_CO_COMPARE(offsetsAsked(QStringLiteral("songs")), (QList<int>{0, 25}));
    }

    // A style key loads its genre by the extracted id with the title as its name.
    void styleSection() { VH_RUN_CORO(styleSectionBody()); }
    QCoro::Task<> styleSectionBody()
    {
        AppleMusicHomeCollectionPage page(QStringLiteral("home_style_14_2"), QStringLiteral("流行"));
        VH_CO_VERIFY(co_await waitUntil([&] { return !page.isLoading(); }));
        VH_CO_VERIFY(!page.items().isEmpty());
        // The suffix "_2" must not reach the server, so the genre is checked on each chart request
        // sent so far, before the second page is built.
        for (const FakeAppleMusicApi::Request &r : m_api->requestsTo(QStringLiteral("/v1/catalog/cn/charts")))
            VH_CO_COMPARE(r.queryValue(QStringLiteral("genre")), QStringLiteral("14"));
        AppleMusicHomeCollectionPage unknown(QStringLiteral("home_style_"), QStringLiteral("流行"));
        VH_CO_VERIFY(co_await waitUntil([&] { return !unknown.isLoading(); }));
        // Without a genre id the page settles in its empty state, not in the error state.
        VH_CO_COMPARE(unknown.states()->shown(), StateView::Shown::empty);
    }

    // A refresh keeps the items until the new first page replaces them; a failed one shows the
    // error with "重试"; a failed further page keeps the items and says so in a red bar.
    void refreshAndFailures() { VH_RUN_CORO(refreshAndFailuresBody()); }
    QCoro::Task<> refreshAndFailuresBody()
    {
        AppleMusicHomeCollectionPage *page = co_await open(QStringLiteral("home_hot_song"), QStringLiteral("热门歌曲"));
        VH_CO_COMPARE(page->items().size(), 25);
        // Fails the second page alone; the first one has already loaded.
        m_state->failingOffsets = {25};
        co_await page->_loadData(false);
        VH_CO_COMPARE(page->items().size(), 25);
        // A failed further page closes the paging, so that staying near the end does not repeat
        // the failing request. A reset opens it again.
        VH_CO_VERIFY(!page->hasMore());
        VH_CO_VERIFY(page->snackBar());
        VH_CO_VERIFY(page->snackBar()->message().startsWith(QStringLiteral("加载更多失败: ")));
        VH_CO_COMPARE(page->snackBar()->property("background").value<QColor>(), QColor(0xB3, 0x26, 0x1E));
        // No further page is asked for until a reset brings a full one.
        page->loadMoreIfNearEnd();
        co_await QCoro::sleepFor(50ms);
        VH_CO_COMPARE(offsetsAsked(QStringLiteral("songs")), (QList<int>{0, 25}));

        m_state->failingOffsets.clear();
        // The delay holds the refresh open so that the checks right after it see the state in
        // between: loading, with the 25 old items still on view.
        m_state->delayMs = 250;
        // With 30 songs the new first page is full again, which is what lets hasMore return to
        // true after the failure.
        m_state->hotSongCount = 30;
        page->refresh();
        VH_CO_VERIFY(page->pullToRefresh()->isRefreshing());
        VH_CO_VERIFY(page->isLoading());
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::content);
        VH_CO_COMPARE(page->items().size(), 25);
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }));
        VH_CO_VERIFY(!page->pullToRefresh()->isRefreshing());
        VH_CO_VERIFY(page->hasMore());

        m_state->failAll = true;
        // A reset that fails drops the old items, unlike a failed further page, and leaves the
        // error state with its retry button.
        co_await page->_loadData(true);
        VH_CO_VERIFY(page->items().isEmpty());
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::error);
        VH_CO_VERIFY(page->states()->shownText().startsWith(QStringLiteral("加载失败: ")));
        VH_CO_VERIFY(!page->hasMore());
        m_state->failAll = false;
        page->states()->retryButton()->click();
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading() && page->items().size() == 25; }));
    }

    // A list too short to scroll asks for the next page on the first wheel turn.
    void shortContentPagesOnFirstScroll() { VH_RUN_CORO(shortContentPagesOnFirstScrollBody()); }
    QCoro::Task<> shortContentPagesOnFirstScrollBody()
    {
        // The window is tall enough for 25 cards to fit, which the maximum of 0 below confirms.
        AppleMusicHomeCollectionPage *page = co_await open(QStringLiteral("home_recommend_topic"), QStringLiteral("专题推荐"), 2900);
        VH_CO_COMPARE(page->items().size(), 25);
        VH_CO_COMPARE(page->scrollArea()->verticalScrollBar()->maximum(), 0);
        QWidget *viewport = page->scrollArea()->viewport();
        // One wheel notch downwards, sent straight to the viewport. The bar has no range, so its
        // value can't change and the wheel event itself has to start the next page.
        QWheelEvent wheel(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        VH_CO_VERIFY(co_await waitUntil([&] { return page->items().size() == 50 && !page->isLoadingMore(); }));
        VH_CO_COMPARE(page->offset(), 25);
    }
};
VH_TEST_CLASS(AppleMusicHomeCollectionTest)

#include "apple_music_home_collection_test.moc"
