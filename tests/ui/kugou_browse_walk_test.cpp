/*
 * Walks the app through category, singer and curated album pages, with a simulated player that
 * records play requests and a fake open API that serves the catalogue. initTestCase starts the two
 * and walkBody does the rest in one coroutine, where each page is opened from the one before it.
 * Recorded plays are cleared before each play, so that a count of one belongs to the step just
 * taken. The filter sheet is replaced by a test hook that makes its selection in code. Screenshots
 * are saved along the way, and a failed save fails the test.
 */
#include "root_test_support.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_browse_fixtures.h"
#include "kugou/support/kugou_demo_catalogue.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_category_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_category_library_tab.h"
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "kugoumusic/presentation/pages/kugou_selected_albums_tab.h"
#include "kugoumusic/presentation/pages/kugou_featured_filter_sheet.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_browse_section_header.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet_args.h"
#include "kugoumusic/presentation/widgets/kugou_song_columns_strip.h"
#include "screens/device/device_screen_state.h"
#include "screens/discover/discover_app_tile.h"
#include "screens/discover/discover_screen.h"
#include "screens/shell/main_tab_view.h"
#include "sim_bridge_routes.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"

#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// Used twice, for the simulator's address and for the saved last device; if the two differed, the
// app would look for a player where none listens.
const QString kDemoHost = QStringLiteral("127.0.231.14");
const QHostAddress kApiHost(QStringLiteral("127.0.231.15"));

} // namespace

// The demo's walk through the Kugou browse pages, the whole app against the demo's player and
// the fake open API: Discover → KUGOU HiFi → 分类曲库 → a category → a hot song plays with the
// category card; a singer from the song's sheet → play singer (the collection play recorded)
// and its full song list; 甄选专辑 → the filter applied → an album opens.
class KugouBrowseWalkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Held by value and started in initTestCase, so it is still there when cleanupTestCase
    // destroys the simulator.
    kugoufake::KugouOpenApiFake m_fake;

    // Expects the servers from initTestCase and leaves the pages of the first half closed before
    // it turns to the curated albums.
    QCoro::Task<> walkBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kDemoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000231"));
        AppConfig::setOverride(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl(), prefs, SecretStore::instance());
        AppConfig::setOverride(ConfigKeys::kugouAnonymousToken, QStringLiteral("demoanon"), prefs, SecretStore::instance());
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/kugou"));
        QDir().mkpath(dir);
        // Grabs the whole window, not one page, and returns whether the file was saved.
        // "kugou_walk_singer" becomes screenshots/kugou/kugou_walk_singer.png under the binary
        // directory. It refers to rig and dir, so it must not outlive this coroutine.
        auto shot = [&](const char *name) { return vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))); };

        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::discover)));
        DiscoverScreen *screen = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (screen = qobject_cast<DiscoverScreen *>(shell->tabRootPage(MainTabView::discover))); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return screen->library().has_value() && !screen->isLoading(); }, 10s));
        DiscoverAppTile *tile = nullptr;
        // Null until the screen has built its first streaming tile. The cast is unchecked, so it
        // relies on these tiles being DiscoverAppTile objects.
        VH_CO_VERIFY(co_await waitFor([&] {
            tile = static_cast<DiscoverAppTile *>(screen->tiles(DiscoverScreen::SubTab::streaming).value(0));
            return tile && tile->displayName() == QLatin1String("KUGOU HiFi");
        }, 15s));
        tile->click();
        KugouMusicPage *page = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (page = rig.window->findChild<KugouMusicPage *>()) != nullptr; }, 15s));

        // 分类曲库 → a category → a hot song plays in the category's context.
        page->selectTab(int(KugouMusicPage::tabIds().indexOf(QStringLiteral("category"))));
        KugouCategoryLibraryTab *categories = page->findChild<KugouCategoryLibraryTab *>();
        VH_CO_VERIFY(categories);
        // Also guards the first() call below, which needs a category to be there.
        VH_CO_VERIFY(co_await waitFor([&] { return categories->cards().size() == 8; }, 20s));
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(shot("kugou_walk_categories"));
        categories->_openCategory(page->homeProvider()->categories.first());
        KugouCategoryDetailPage *category = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (category = rig.window->findChild<KugouCategoryDetailPage *>()) != nullptr; }, 10s));
        // Both conditions are needed: the page object exists before its songs do, and the exact
        // count ties the result to the fixture.
        VH_CO_VERIFY(co_await waitFor([&] { return !category->isLoading() && category->songs().size() == 6; }, 15s));
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(shot("kugou_walk_category"));
        auto &player = m_sim->bridges().kugou;
        player.plays.clear();
        // Calls tapped directly, without a mouse event, so the row's position on screen plays no
        // part.
        category->songStrip()->tapped(0);
        VH_CO_VERIFY(co_await waitFor([&] { return player.plays.size() == 1; }, 10s));
        // Kept in a named string because the failure message points into it.
        const std::string sent = player.plays.first().dump();
        // A plain text search in the JSON: the quoted "category" matches only as a whole string,
        // while c700-1 would also be found inside a longer id such as c700-12.
        VH_CO_VERIFY2(sent.find("\"category\"") != std::string::npos && sent.find("c700-1") != std::string::npos, sent.c_str());

        // The song's sheet → its singer → play singer, then the full song list.
        KugouSongActionSheetArgs args = category->_songActionArgs(category->songs().first());
        args.onViewArtistTap();
        KugouSingerDetailPage *singer = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (singer = rig.window->findChild<KugouSingerDetailPage *>()) != nullptr; }, 10s));
        VH_CO_VERIFY(co_await waitFor([&] { return !singer->isLoading() && !singer->hotSongs().isEmpty(); }, 15s));
        // The category's first song leads to this singer in the fixtures; the play request below
        // is checked for the same id.
        VH_CO_COMPARE(singer->singerId(), QStringLiteral("s501"));
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(shot("kugou_walk_singer"));
        // The category play is still recorded here. Without this clear the wait below could pass
        // on that old entry, or never see a size of 1 once the second play arrives.
        player.plays.clear();
        co_await singer->_playSinger();
        VH_CO_VERIFY(co_await waitFor([&] { return player.plays.size() == 1; }, 10s));
        const std::string whole = player.plays.first().dump();
        VH_CO_VERIFY2(whole.find("\"singer\"") != std::string::npos && whole.find("s501") != std::string::npos, whole.c_str());
        singer->songsHeader()->clicked();
        KugouSingerSongsPage *songs = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (songs = rig.window->findChild<KugouSingerSongsPage *>()) != nullptr; }, 10s));
        VH_CO_VERIFY(co_await waitFor([&] { return songs->songs().size() == 20; }, 15s));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(shot("kugou_walk_singer_songs"));
        // Closes the pages from the top down, last opened first, and waits for each to go before
        // the next key press. The casts give the list one common element type.
        for (QWidget *top : {static_cast<QWidget *>(songs), static_cast<QWidget *>(singer), static_cast<QWidget *>(category)}) {
            QPointer<QWidget> gone(top);
            QTest::keyClick(top, Qt::Key_Escape);
            VH_CO_VERIFY(co_await waitFor([&] { return gone.isNull() || !gone->isVisible(); }, 5s));
        }

        // 甄选专辑 → the filter applied → an album opens.
        page->selectTab(int(KugouMusicPage::tabIds().indexOf(QStringLiteral("curated"))));
        KugouSelectedAlbumsTab *curated = page->findChild<KugouSelectedAlbumsTab *>();
        VH_CO_VERIFY(curated);
        VH_CO_VERIFY(co_await waitFor([&] { return curated->gridItems().size() == 20; }, 20s));
        // Stands in for the interactive sheet. The tags must be loaded first, as first() and at(1)
        // need entries; the second tag of the first group is then toggled. The sheet is a local
        // object, so its selections are copied out before it is destroyed.
        setKugouFilterSheetForTesting([](QWidget *, KugouMusicHomeProvider *home) -> QCoro::Task<std::optional<KugouFeaturedAlbumFilters>> {
            co_await home->loadFeaturedAlbumTags();
            KugouFeaturedFilterBottomSheet sheet(home);
            sheet._toggleSelection(home->featuredTagGroups.first(), home->featuredTagGroups.first().tags.at(1).tagId);
            co_return sheet._snapshotSelections();
        });
        co_await curated->_showFilterSheet();
        // The hook is set outside this test object, so it is emptied as soon as the awaited call
        // has used it.
        setKugouFilterSheetForTesting({});
        // The grid held 20 items before the filter too, so the count alone proves nothing. The
        // active filter bar and the title prefix checked next show that the filtered list arrived.
        VH_CO_VERIFY(co_await waitFor([&] { return curated->filterBar()->active() && curated->gridItems().size() == 20; }, 15s));
        VH_CO_VERIFY(curated->gridItems().first()->item().title.startsWith(QStringLiteral("筛选专辑")));
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(shot("kugou_walk_curated_filtered"));
        curated->gridItems().first()->tapped();
        KugouAlbumDetailPage *album = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (album = rig.window->findChild<KugouAlbumDetailPage *>()) != nullptr; }, 10s));
        VH_CO_VERIFY(co_await waitFor([&] { return !album->isLoading(); }, 15s));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(shot("kugou_walk_curated_album"));
    }

private Q_SLOTS:
    // The order matters: routes and demo state go in before the simulator starts, and the fake is
    // started before walkBody asks for its base URL.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000231");
        config.songs = 60;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        QVERIFY(m_fake.start(kApiHost));
        // Read only after the demo state was applied, so that the fake works with the pkey the
        // player ends up with.
        m_fake.setPkey(m_sim->bridges().kugou.credentials.pkey);
        kugoufake::installDemoCatalogue(m_fake, QString());
        kugoufake::installDetailPageRoutes(m_fake, QString());
        kugoufake::installBrowseRoutes(m_fake, QString());
        DeviceScreenState::Services services;
        // Answers a scan request at once with no result, which leaves the saved device as the way
        // to the player.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    // Runs after the walk, when rig has already been destroyed with the coroutine's locals, so the
    // app is gone before its player.
    void cleanupTestCase()
    {
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    // Returning the task keeps the lambda an ordinary function; this is passed on to walkBody and
    // not read from the lambda later.
    void walkThroughTheBrowsePages() { vhtest::runCoro([this]() -> QCoro::Task<> { return walkBody(); }, 120000); }
};

VH_TEST_CLASS(KugouBrowseWalkTest)

#include "kugou_browse_walk_test.moc"
