/*
 * Walks through the whole app as a user would, in one long coroutine, with a simulated player and
 * a fake web API behind it. The set-up starts both servers and replaces the device scan; the walk
 * then saves the player as the last connected device, builds the app and goes from Discover into
 * Apple Music. There it visits Ranking, Genres and Home in turn, opens pages from them and returns
 * to the same Apple Music page after each. The steps build on one another, so their order matters,
 * and a wait precedes actions that depend on loading or on an animation.
 */
#include "../ui/root_test_support.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/presentation/pages/apple_music_genres_tab.h"
#include "applemusic/presentation/pages/apple_music_home_collection_page.h"
#include "applemusic/presentation/pages/apple_music_home_tab.h"
#include "applemusic/presentation/pages/apple_music_page.h"
#include "applemusic/presentation/pages/apple_music_ranking_collection_page.h"
#include "applemusic/presentation/pages/apple_music_ranking_song_list_page.h"
#include "applemusic/presentation/pages/apple_music_ranking_tab.h"
#include "applemusic/presentation/state/apple_music_playback_state_provider.h"
#include "applemusic/presentation/state/apple_music_ranking_provider.h"
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "generated/l10n/app_localizations.h"
#include "screens/device/device_screen_state.h"
#include "screens/discover/discover_screen.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/segmented_tab_bar.h"
#include "sim_bridge_routes.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"

#include "support/apple_detail_fixtures.h"
#include "support/apple_ranking_fixtures.h"
#include "support/coro_test.h"
#include "support/fake_apple_music_api.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// Two loopback addresses, one for the player and one for the API. The player's is used twice, for
// the simulator and for the saved device, and both must match for the app to find it.
const QString kAppleMusicRankingWalkDemoHost = QStringLiteral("127.0.175.85");
const QString kAppleMusicRankingWalkApiHost = QStringLiteral("127.0.175.86");

} // namespace

// The ranking, genres and Home's full rows as the demo shows them: the whole app against the
// demo's player and the web-API fake. From Discover → Apple Music the user opens Ranking, plays
// a hot song (its tile shows the player's equaliser from the pushed reports) and opens the weekly
// Top 100's grid; then a genre's page from Genres, and a Home row's paged grid.
class AppleMusicRankingWalkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<vhtest::FakeAppleMusicApi> m_api;

    // Gives the page on top of the navigator that holds the Apple Music page. No navigator, no
    // route or a page of another type all give null, so a waiting loop can treat null as "not
    // there yet".
    template<typename T>
    static T *topPage(RootRig &rig, AppleMusicPage *page)
    {
        Navigator *navigator = Navigator::of(page);
        Route *route = navigator ? navigator->currentRoute() : nullptr;
        Q_UNUSED(rig);
        return route ? qobject_cast<T *>(route->page()) : nullptr;
    }
    // Leaves the top page and reports whether the Apple Music page is current again and at rest
    // within five seconds. The page must still sit in a navigator, since the pointer is used
    // unchecked.
    static QCoro::Task<bool> back(AppleMusicPage *page)
    {
        Navigator *navigator = Navigator::of(page);
        // A transition still running is allowed to finish first, so that the pop doesn't fall into
        // the middle of it.
        co_await waitFor([&] { return !navigator->isTransitionRunning(); }, 3s);
        navigator->maybePop();
        co_return co_await waitFor([&] { return navigator->currentRoute()->page() == page && !navigator->isTransitionRunning(); }, 5s);
    }

    QCoro::Task<> walkBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Saved before the rig builds the app, so the device is known at the start. Name, model
        // and serial number repeat the values given to the simulator.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kAppleMusicRankingWalkDemoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000185"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The predicate also stores what it finds, so the pointer is ready for use once the wait
        // succeeds. The same pattern returns for the other pages below.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));

        // The tap handler takes a position among the visible tabs, not the page's own number, so
        // the position is looked up first.
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::discover)));
        DiscoverScreen *discover = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (discover = qobject_cast<DiscoverScreen *>(shell->tabRootPage(MainTabView::discover))); }, 5s));
        // The tile is looked up after the library has arrived and loading has ended, so the search
        // doesn't run against a half-built screen.
        VH_CO_VERIFY(co_await waitFor([&] { return discover->library().has_value() && !discover->isLoading(); }, 10s));
        auto *tile = qobject_cast<QAbstractButton *>(discover->tileFor(DiscoverScreen::SubTab::streaming, QStringLiteral("Apple Music")));
        VH_CO_VERIFY(tile);
        tile->click();

        AppleMusicPage *page = nullptr;
        // Sign-in and the ranking load run by themselves after the tile's click. Waiting for ten
        // hot songs here means the Ranking tab has its data before it is opened.
        VH_CO_VERIFY(co_await waitFor([&] {
            page = rig.window->findChild<AppleMusicPage *>();
            return page && page->view() == AppleMusicPage::View::signedIn && !page->rankingProvider()->isLoading()
                && page->rankingProvider()->hotSongs().size() == 10;
        }, 15s));
        // The playing mark depends on reports pushed by the player, so the realtime session has to
        // be held before a song is tapped.
        VH_CO_VERIFY(co_await waitFor([&] { return page->signedInView()->holdsRealtimeSession(); }, 5s));

        // Ranking: a hot song plays, and its tile follows the player's reports to playing.
        page->signedInView()->tabs()->setCurrentIndex(1);
        AppleMusicRankingTab *ranking = page->signedInView()->rankingTab();
        // The tab slides in; the tap waits until it has come to rest.
        QWidget *pages = page->signedInView()->pages();
        VH_CO_VERIFY(co_await waitFor([&] { return ranking->isVisible() && ranking->mapTo(pages, QPoint(0, 0)).x() == 0; }, 5s));
        // A short pause after the tab has reached its place, before the click is aimed at a
        // position inside it.
        co_await QCoro::sleepFor(150ms);
        AppleMusicRankSongPager *pager = ranking->songSection()->pager();
        // Ten songs at four to a page make three pages. The provider checked next is what gives a
        // tile its playing mark; without one it would stay unmarked.
        VH_CO_COMPARE(pager->pageCount(), 3);
        VH_CO_VERIFY(pager->playbackProvider());
        const QPointF second = pager->slotRect(0, 1).center();
        QTest::mouseClick(pager, Qt::LeftButton, {}, second.toPoint());
        // The click alone doesn't settle this: the second tile turns to playing after the player
        // has reported it, which the simulator does every 150 ms.
        VH_CO_VERIFY(co_await waitFor([&] { return pager->visualState(1) == AppleMusicVisualPlaybackState::playing; }, 8s));
        const devicesim::SimBridges::Apple &apple = m_sim->bridges().apple;
        VH_CO_COMPARE(apple.plays.size(), 1);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/applemusic"));
        // The folder is made before the picture is saved, and the grab happens while the tile is
        // marked as playing.
        QDir().mkpath(dir);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("apple_music_ranking_walk_playing.png"))));

        // The weekly row's title opens its grid, filled from its reload with the 15 regions.
        AppleMusicModuleSection *weekly = ranking->sectionByKey(QStringLiteral("ranking_weekly"));
        // Checked before use because the section is looked up by its key.
        VH_CO_VERIFY(weekly);
        weekly->_tapTitle();
        AppleMusicRankingCollectionPage *grid = nullptr;
        // The count is read after the reload has ended, so it describes the fetched chart and not
        // the items handed over by the row.
        VH_CO_VERIFY(co_await waitFor([&] {
            grid = topPage<AppleMusicRankingCollectionPage>(rig, page);
            return grid && !grid->isLoading();
        }, 8s));
        VH_CO_COMPARE(grid->grid()->gridModel()->rowCount(), 15);
        VH_CO_VERIFY(co_await back(page));

        // The block's title opens the numbered song ranking.
        ranking->songSection()->_tapTitle();
        VH_CO_VERIFY(co_await waitFor([&] { return topPage<AppleMusicRankingSongListPage>(rig, page) != nullptr; }, 5s));
        VH_CO_COMPARE(topPage<AppleMusicRankingSongListPage>(rig, page)->songs().size(), 10);
        VH_CO_VERIFY(co_await back(page));

        // Genres: a genre's page.
        page->signedInView()->tabs()->setCurrentIndex(2);
        AppleMusicGenresTab *genres = page->signedInView()->genresTab();
        // Eight matches the genre count set in initTestCase(); both have to change together. The
        // second condition waits until the tab has slid to the left edge.
        VH_CO_VERIFY(co_await waitFor([&] { return genres->grid()->gridModel()->rowCount() == 8 && genres->mapTo(pages, QPoint(0, 0)).x() == 0; }, 10s));
        // Activates the second genre directly, without a mouse click; its id is "2", as checked
        // below.
        genres->grid()->itemActivated(genres->grid()->gridModel()->itemAt(1));
        AppleMusicGenreCollectionPage *genre = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            genre = topPage<AppleMusicGenreCollectionPage>(rig, page);
            return genre && !genre->isLoading();
        }, 8s));
        VH_CO_COMPARE(genre->genreId(), QStringLiteral("2"));
        VH_CO_VERIFY(!genre->items().isEmpty());
        VH_CO_VERIFY(co_await back(page));

        // Home: a row's title opens its grid, which pages as it scrolls.
        page->signedInView()->tabs()->setCurrentIndex(0);
        AppleMusicHomeTab *home = page->signedInView()->homeTab();
        // The section must exist as well as the tab being at rest, since the next line uses the
        // pointer without a check.
        VH_CO_VERIFY(co_await waitFor([&] { return home->mapTo(pages, QPoint(0, 0)).x() == 0 && home->sectionByKey(QStringLiteral("home_new_publish")); }, 5s));
        home->sectionByKey(QStringLiteral("home_new_publish"))->_tapTitle();
        AppleMusicHomeCollectionPage *releases = nullptr;
        // The first page of 25 has to be complete before more is asked for, so the next load
        // starts from a known size.
        VH_CO_VERIFY(co_await waitFor([&] {
            releases = topPage<AppleMusicHomeCollectionPage>(rig, page);
            return releases && !releases->isLoading() && releases->items().size() == 25;
        }, 8s));
        // Passing false adds to the list instead of starting over: 25 items become 50.
        co_await releases->_loadData(false);
        VH_CO_COMPARE(releases->items().size(), 50);
        VH_CO_VERIFY(co_await back(page));

        // Leaves the Apple Music page itself this time, so back(), which waits for that page,
        // can't be used. The page pointer isn't touched again afterwards.
        if (Navigator *navigator = Navigator::of(page))
            navigator->maybePop();
        // The counterpart of the session check at the start: leaving the page has to withdraw the
        // request for realtime reports.
        VH_CO_VERIFY(co_await waitFor([&] { return !app->mdnsDeviceProvider()->realtime().isRealtimeSessionRequested(); }, 5s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kAppleMusicRankingWalkDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000185");
        config.songs = 30;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // Routes, demo data and the push interval are all in place before the simulator starts to
        // answer.
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        m_sim->bridges().apple.pushIntervalMs = 150;
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));

        m_api = std::make_unique<vhtest::FakeAppleMusicApi>();
        // The fake accepts whatever token the app presents, so nothing has to be copied from the
        // player to it.
        m_api->acceptAnyToken = true;
        QVERIFY(m_api->start(QHostAddress(kAppleMusicRankingWalkApiHost)));
        vhtest::applefix::HomeFixtureOptions options;
        // The same options go to all three fixture sets, so home, detail and ranking data agree on
        // the number of genres.
        options.genreCount = 8;
        vhtest::applefix::installHomeFixtures(*m_api, options);
        vhtest::applefix::installDetailFixtures(*m_api, options);
        vhtest::applefix::installRankingFixtures(*m_api, options);
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));

        DeviceScreenState::Services services;
        // Replaces the scan for devices with one that ends at once without a result, leaving the
        // saved device as the way to the player.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        // The default services are kept outside this object, so they are set back here for the
        // tests that run after it.
        DeviceScreenState::setDefaultServices({});
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        m_sim.reset();
    }

    // The lambda hands on the task of walkBody() and is no coroutine itself, so its capture need
    // not outlive the call. The limit of 120000 ms covers the walk as a whole, on top of the
    // limits of the single waits.
    void rankingGenresAndHomeGrids() { vhtest::runCoro([this]() -> QCoro::Task<> { return walkBody(); }, 120000); }
};

VH_TEST_CLASS(AppleMusicRankingWalkTest)

#include "apple_music_ranking_walk_test.moc"
