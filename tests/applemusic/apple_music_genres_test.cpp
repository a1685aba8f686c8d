/*
 * Drives the genre grid and a genre's collection page as real widgets inside a Navigator, with
 * catalogue data from a fake web API and playback on a simulated player. Both servers start once;
 * before each test init resets the player, hands its tokens to the API and to the app's
 * configuration, and installs new fixtures. A test then calls host() to build a window and push
 * its page, slows or fails the replies through m_state or a replaced route, and waits for the page
 * to settle. Load counts come from the API's request log. cleanup destroys the window after each
 * test.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/pages/apple_music_album_detail_page.h"
#include "applemusic/presentation/pages/apple_music_genres_tab.h"
#include "applemusic/presentation/state/apple_music_genres_provider.h"
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "applemusic/presentation/widgets/apple_music_grid_cells.h"
#include "kit/widgets/common/state_view.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/placeholder_page.h"
#include "kit/widgets/common/pull_to_refresh.h"

#include "device_simulator.h"
#include "sim_bridge_routes.h"
#include "support/apple_player.h"
#include "support/apple_ranking_fixtures.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using vhtest::FakeAppleMusicApi;
namespace fx = vhtest::applefix;

namespace {

// The player and the web API are two servers, each on its own loopback address.
const QString kAppleMusicGenresPlayer = QStringLiteral("127.0.175.83");
const QString kAppleMusicGenresApi = QStringLiteral("127.0.175.84");

// Polls a condition every 5 ms and gives false when the time is up. The sleep hands control back
// to the event loop, without which replies and transitions could not make progress. The condition
// is tested before the clock, so one that already holds returns without a sleep. The limit goes
// through waitBudget and may differ from ms.
QCoro::Task<bool> waitUntil(std::function<bool()> done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(ms))
            co_return false;
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

} // namespace

// The Genres tab and a genre's page against the simulated player and the fake web API.
class AppleMusicGenresTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<FakeAppleMusicApi> m_api;
    // Shared with the installed handlers: setting delayMs or failAll here changes the replies that
    // come after it.
    std::shared_ptr<fx::RankingFixtureState> m_state;
    std::unique_ptr<QWidget> m_window;
    // Belongs to the window through its parent, so it dies with m_window and has to be set back to
    // null then.
    Navigator *m_root = nullptr;
    // Read by arrange(), so a new value has no effect until that runs again.
    int m_genres = 7;

    // Clears the routes before installing, so a handler replaced by the previous test is gone.
    // Both sets of fixtures get the same options and agree on the number of genres, and the new
    // state object drops earlier delays and failures.
    void arrange()
    {
        m_api->clearRoutes();
        fx::HomeFixtureOptions options;
        options.genreCount = m_genres;
        fx::installHomeFixtures(*m_api, options);
        m_state = fx::installRankingFixtures(*m_api, options);
    }
    // Shows a new window with a Navigator, pushes the page that make() builds and returns it once
    // the transition has ended. A window from an earlier call is destroyed by the assignment. The
    // result is null if no page was made in time.
    template<typename T>
    QCoro::Task<T *> host(std::function<T *()> make)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(720, 900);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_root = new Navigator(m_window.get());
        layout->addWidget(m_root);
        m_window->show();
        // Becomes null by itself if the page is deleted during the wait, so no dangling pointer is
        // handed back.
        QPointer<T> made;
        m_root->push(new AppPageRoute([&made, make]() -> QWidget * {
            made = make();
            return made;
        }));
        co_await waitUntil([&] { return made && !m_root->isTransitionRunning(); });
        co_return made.data();
    }
    // The page on top of the stack, or null before host() has run or when no route is current.
    QWidget *topPage() const
    {
        Route *route = m_root ? m_root->currentRoute() : nullptr;
        return route ? route->page() : nullptr;
    }
    // Counts loads of a genre, not requests: the charts path is also used with other types, and a
    // load asks for playlists once. The first load gives 1, and a reload makes it 2.
    qsizetype genreChartRequests(const QString &genre) const
    {
        qsizetype n = 0;
        for (const FakeAppleMusicApi::Request &r : m_api->requestsTo(QStringLiteral("/v1/catalog/cn/charts")))
            n += r.queryValue(QStringLiteral("genre")) == genre && r.queryValue(QStringLiteral("types")) == QLatin1String("playlists") ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests compare Chinese texts, so the language has to be active before any widget is
        // built.
        QVERIFY(S::activate(QStringLiteral("zh")));
        m_sim = vhtest::startApplePlayer(kAppleMusicGenresPlayer);
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicGenresApi)));
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    void cleanupTestCase()
    {
        // Widgets go first, then the servers they talk to, so that no page is left running against
        // a server that has been shut down.
        m_window.reset();
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        vhtest::stopApplePlayer(m_sim);
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    void init()
    {
        // The reset comes before the tokens are read. The player, the fake API and the app must
        // hold the same pair, so all of them take it from the simulator.
        vhtest::resetApplePlayer(*m_sim);
        m_api->developerToken = m_sim->bridges().apple.developerToken;
        m_api->userToken = m_sim->bridges().apple.userToken;
        AppleMusicLocalConfig::setRuntimeTokens(m_api->developerToken, QStringLiteral("1.6.0"), m_api->userToken);
        m_api->requests.clear();
        m_genres = 7;
        arrange();
    }
    void cleanup()
    {
        m_window.reset();
        // The Navigator was destroyed with the window, and topPage() checks this pointer for null.
        m_root = nullptr;
    }

    // The genre card's side follows the width up to 140; its cell adds 28, a collection cell 52.
    void cardSides_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("side");
        // At 400 the side has reached its limit of 140, so the cells are 168 and 192 high. At 200
        // it is 94, which gives 122 and 146.
        QTest::newRow("400") << 400 << 140;
        QTest::newRow("200") << 200 << 94;
    }
    void cardSides()
    {
        QFETCH(int, width);
        QFETCH(int, side);
        // The grid's measurements need neither a provider nor a visible window, so the tab is
        // built without either.
        AppleMusicGenresTab tab(nullptr);
        tab.grid()->gridCells()->setAvailableWidth(width);
        QCOMPARE(tab.grid()->gridCells()->cardSide(), side);
        QCOMPARE(tab.grid()->gridCells()->cellHeight(), side + 28);
        AppleMusicGenreCollectionPage page(QStringLiteral("1"), QStringLiteral("流行"));
        page.grid()->gridCells()->setAvailableWidth(width);
        QCOMPARE(page.grid()->gridCells()->cellHeight(), side + 52);
    }

    // The palette repeats every six cards.
    void palette()
    {
        // Pins the first and the last pair of the palette; index 6 must then wrap round to the
        // first.
        QCOMPARE(AppleMusicGridCells::genrePalette(0), std::make_pair(QColor(73, 214, 255), QColor(139, 247, 170)));
        QCOMPARE(AppleMusicGridCells::genrePalette(5), std::make_pair(QColor(59, 175, 255), QColor(23, 111, 158)));
        QCOMPARE(AppleMusicGridCells::genrePalette(6), AppleMusicGridCells::genrePalette(0));
    }

    // Seven genres fill two rows of four in the 720-px column; a failed load after a good one shows the inline error over
    // "暂无音乐类型"; a blank id does not open.
    void tabLoadsAndFails() { VH_RUN_CORO(tabLoadsAndFailsBody()); }
    QCoro::Task<> tabLoadsAndFailsBody()
    {
        // The tab receives a plain pointer. The provider stays owned by this body and lives across
        // its waits.
        auto owner = std::make_unique<AppleMusicGenresProvider>();
        AppleMusicGenresProvider *provider = owner.get();
        AppleMusicGenresTab *tab = co_await host<AppleMusicGenresTab>([provider] { return new AppleMusicGenresTab(provider); });
        co_await provider->loadAll();
        // Seven genres in four columns make one full row and one of three, hence the two rows
        // below.
        VH_CO_COMPARE(tab->grid()->gridModel()->rowCount(), 7);
        VH_CO_COMPARE(tab->grid()->gridCells()->columns(), 4);
        VH_CO_COMPARE(tab->grid()->rowsShown(), 2);
        VH_CO_VERIFY(!tab->inlineError()->isVisibleTo(tab));
        VH_CO_VERIFY(tab->grid()->gridCells()->look().localizeTitle == false);

        // Replaces the genre route alone, so the next load fails after one that filled the grid.
        // The message and the state are separate: the inline error carries the reason while the
        // state view shows the empty text.
        m_api->route(QStringLiteral("/v1/catalog/cn/genres"), [](const FakeAppleMusicApi::Request &) { return fx::rankingFailure(); });
        co_await provider->loadAll();
        VH_CO_VERIFY(tab->inlineError()->isVisibleTo(tab));
        VH_CO_VERIFY(tab->inlineError()->shownText().contains(QStringLiteral("音乐类型加载失败")));
        VH_CO_COMPARE(tab->states()->shown(), StateView::Shown::empty);
        VH_CO_COMPARE(tab->states()->shownText(), QStringLiteral("暂无音乐类型"));

        const int depth = int(m_root->routes().size());
        AppleMusicItem blank;
        // The id is blank but the title is not, so the id alone must keep the page from opening.
        blank.id = QStringLiteral("  ");
        blank.title = QStringLiteral("空");
        AppleMusicGenresTab::_openGenreDetail(tab, blank);
        // Gives the event loop time to push a page. A check made straight after the call could
        // miss one that opens a little later.
        co_await QCoro::sleepFor(50ms);
        VH_CO_COMPARE(int(m_root->routes().size()), depth);
    }

    // A genre's page: up to 80 items by the trimmed id and the name; one load at a time; a blank
    // name titles it "音乐类型"; a failure is the error with "重试".
    void collectionPage() { VH_RUN_CORO(collectionPageBody()); }
    QCoro::Task<> collectionPageBody()
    {
        // The delay has to outlast the opening transition that host() waits for; otherwise the
        // first load would be over before the overlapping calls below are made.
        m_state->delayMs = 300;
        AppleMusicGenreCollectionPage *page = co_await host<AppleMusicGenreCollectionPage>(
            [] { return new AppleMusicGenreCollectionPage(QStringLiteral(" 2 "), QStringLiteral("摇滚")); });
        VH_CO_COMPARE(page->shownTitle(), QStringLiteral("摇滚"));
        VH_CO_VERIFY(page->isLoading());
        // Both this call and the next one arrive while the first load is running. They must join
        // or drop out without starting another, which is why a single chart load is counted for
        // genre 2.
        page->refresh();
        co_await page->_loadData();
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }));
        // The page was opened with " 2 ", so finding the request under "2" also shows the
        // trimming.
        VH_CO_COMPARE(genreChartRequests(QStringLiteral("2")), 1);
        VH_CO_COMPARE(page->items().size(), 80);
        for (const FakeAppleMusicApi::Request &r : m_api->requestsTo(QStringLiteral("/v1/catalog/cn/charts")))
            VH_CO_COMPARE(r.queryValue(QStringLiteral("limit")), QStringLiteral("80"));
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::content);

        m_state->delayMs = 0;
        // The charts and the search path both fail now, yet the page ends up empty and not in the
        // error state. For the error state the load itself must fail, as it does below without
        // tokens.
        m_state->failAll = true;
        m_api->route(QStringLiteral("/v1/catalog/cn/search"), [](const FakeAppleMusicApi::Request &) { return fx::rankingFailure(); });
        co_await page->_loadData();
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::empty);
        // Without a developer token the load fails before any request.
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
        co_await page->_loadData();
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::error);
        // The prefix is fixed and the reason follows it, so the check looks at the start of the
        // text alone.
        VH_CO_VERIFY(page->errorMessage()->startsWith(QStringLiteral("加载失败: ")));

        // The title is settled in the constructor, so this page needs no window. Its name of three
        // spaces counts as blank.
        AppleMusicGenreCollectionPage untitled(QStringLiteral("5"), QStringLiteral("   "));
        VH_CO_COMPARE(untitled.shownTitle(), QStringLiteral("音乐类型"));
    }

    // Pulled down past the threshold and let go, a genre's page loads again and the indicator
    // stops when the load ends (the pull itself marks the list refreshing before it asks).
    void pullReloads() { VH_RUN_CORO(pullReloadsBody()); }
    QCoro::Task<> pullReloadsBody()
    {
        AppleMusicGenreCollectionPage *page = co_await host<AppleMusicGenreCollectionPage>(
            [] { return new AppleMusicGenreCollectionPage(QStringLiteral("2"), QStringLiteral("摇滚")); });
        // The first load must be over before the pull, or the reload would meet one that is still
        // running and the count would not reach 2.
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading() && !page->items().isEmpty(); }));
        VH_CO_COMPARE(genreChartRequests(QStringLiteral("2")), 1);
        // Set after the first load, so it slows the reload alone. That leaves time to see the
        // indicator and the loading flag switched on.
        m_state->delayMs = 200;
        // Ten pixels beyond the threshold, so that letting go counts as a request to refresh.
        page->pullToRefresh()->setPullDistance(PullToRefresh::kThresholdPx + 10);
        page->pullToRefresh()->release();
        // Checked without a wait in between: both flags must already be set when release()
        // returns.
        VH_CO_VERIFY(page->pullToRefresh()->isRefreshing());
        VH_CO_VERIFY(page->isLoading());
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->pullToRefresh()->isRefreshing(); }));
        VH_CO_COMPARE(genreChartRequests(QStringLiteral("2")), 2);
        VH_CO_VERIFY(!page->isLoading());
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::content);
    }

    // Taps: a song plays on the player, an album opens its page, a playlist its page.
    void taps() { VH_RUN_CORO(tapsBody()); }
    QCoro::Task<> tapsBody()
    {
        AppleMusicGenreCollectionPage *page = co_await host<AppleMusicGenreCollectionPage>(
            [] { return new AppleMusicGenreCollectionPage(QStringLiteral("2"), QStringLiteral("摇滚")); });
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading() && !page->items().isEmpty(); }));
        // Picks the first item of a type from what the page has loaded. If there is none it gives
        // an empty item, and the wait after the tap would then run out.
        const auto first = [&](const QString &type) {
            for (const AppleMusicItem &entry : page->items())
                if (entry.type == type)
                    return entry;
            return AppleMusicItem();
        };
        page->_handleItemTap(first(QStringLiteral("songs")));
        // The simulator records what it was told to play, so this shows that the tap reached the
        // player. The page itself must stay on top.
        VH_CO_VERIFY(co_await waitUntil([&] { return m_sim->bridges().apple.plays.size() == 1; }));
        VH_CO_COMPARE(topPage(), static_cast<QWidget *>(page));

        page->_handleItemTap(first(QStringLiteral("albums")));
        // Waits for the album page and for the end of its transition, so that the pop starts from
        // a settled stack. The wait after the pop does the same for the next tap.
        VH_CO_VERIFY(co_await waitUntil([&] { return qobject_cast<AppleMusicAlbumDetailPage *>(topPage()) && !m_root->isTransitionRunning(); }));
        m_root->pop();
        VH_CO_VERIFY(co_await waitUntil([&] { return topPage() == page && !m_root->isTransitionRunning(); }));
        page->_handleItemTap(first(QStringLiteral("playlists")));
        // The playlist page is recognised by its object name, so the test does not depend on its
        // class.
        VH_CO_VERIFY(co_await waitUntil([&] { return topPage() && topPage()->objectName() == QLatin1String("appleMusicPlaylistDetailPage"); }));
    }
};
VH_TEST_CLASS(AppleMusicGenresTest)

#include "apple_music_genres_test.moc"
