/*
 * Walks the running app through its Apple Music pages as a user would, with a simulated player and
 * a fake web API behind it. initTestCase() starts both servers and points the app at them, and the
 * single test then runs walkBody() as one long coroutine. A step triggers something in the
 * interface, polls with waitFor until the page or the player's record shows the result, and saves
 * a picture at some of the stops. The steps depend on each other: a page that was opened is popped
 * and seen to be gone before the next part starts from the page below it.
 */
#include "../ui/root_test_support.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/presentation/pages/apple_music_album_detail_page.h"
#include "applemusic/presentation/pages/apple_music_artist_detail_page.h"
#include "applemusic/presentation/pages/apple_music_home_tab.h"
#include "applemusic/presentation/pages/apple_music_item_routes.h"
#include "applemusic/presentation/pages/apple_music_library_collection_page.h"
#include "applemusic/presentation/pages/apple_music_library_tab.h"
#include "applemusic/presentation/pages/apple_music_page.h"
#include "applemusic/presentation/pages/apple_music_playlist_detail_page.h"
#include "applemusic/presentation/pages/apple_music_search_page.h"
#include "applemusic/presentation/state/apple_music_home_provider.h"
#include "applemusic/presentation/state/apple_music_playback_state_provider.h"
#include "applemusic/presentation/widgets/apple_music_card_model.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "screens/device/device_screen_state.h"
#include "screens/discover/discover_screen.h"
#include "screens/shell/main_tab_view.h"
#include "sim_bridge_routes.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"

#include "support/apple_detail_fixtures.h"
#include "support/apple_home_fixtures.h"
#include "support/apple_library_fixtures.h"
#include "support/coro_test.h"
#include "support/fake_apple_music_api.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// Two loopback addresses, one for the player and one for the web API. The player's is also written
// into the saved device, which is how the app comes to connect to it.
const QString kAppleMusicShellWalkDemoHost = QStringLiteral("127.0.175.30");
const QString kAppleMusicShellWalkApiHost = QStringLiteral("127.0.175.31");

// A page can push another once its navigator has finished the last move and let go of the short
// lock after it, which drops a second push (a double tap); on a busy machine the walk is quicker.
bool pushable(QWidget *from)
{
    // A widget outside a navigator gives false, so waitFor keeps polling until its limit instead
    // of reading a null pointer.
    Navigator *navigator = Navigator::of(from);
    return navigator && !navigator->isTransitionRunning() && !AppNavigator::isTransitionLocked(navigator);
}

} // namespace

// The Apple Music page as the demo shows it: the whole app against the demo's player and the
// web-API fake; the user opens Discover → Apple Music, the page signs in on the player and shows
// Home, and a hot song sent to the player moves its card through preparing to playing from the
// player's own reports over the live connection the page asks for.
class AppleMusicShellWalkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<vhtest::FakeAppleMusicApi> m_api;

    QCoro::Task<> walkBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Saved before the app is built, because the app reads its last device when it starts.
        // Address, name, model and serial number repeat the SimConfig in initTestCase() and have
        // to change with it.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kAppleMusicShellWalkDemoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000175"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The three waits follow the start-up: the shell exists, the HTTP path to the player
        // works, and the connecting dialog has gone. Each has its own limit, so a failure shows
        // which stage hung.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));

        // The tap takes a position among the visible tabs and not the page's own index, hence the
        // lookup with indexOf.
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::discover)));
        DiscoverScreen *discover = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (discover = qobject_cast<DiscoverScreen *>(shell->tabRootPage(MainTabView::discover))); }, 5s));
        // The tiles are looked up only once the library has arrived and loading has ended.
        VH_CO_VERIFY(co_await waitFor([&] { return discover->library().has_value() && !discover->isLoading(); }, 10s));
        auto *tile = qobject_cast<QAbstractButton *>(discover->tileFor(DiscoverScreen::SubTab::streaming, QStringLiteral("Apple Music")));
        VH_CO_VERIFY(tile);
        tile->click();

        AppleMusicPage *page = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            // Looked up again on each poll, since the page does not exist at first. The pointer is
            // tested before its other conditions, which end with the 15 hot songs of the fixtures.
            page = rig.window->findChild<AppleMusicPage *>();
            return page && page->view() == AppleMusicPage::View::signedIn && page->homeProvider()->hotSongs().items.size() == 15;
        }, 15s));
        // The page asked for the player's live connection, which carries the playback reports.
        VH_CO_VERIFY(co_await waitFor([&] { return page->signedInView()->holdsRealtimeSession(); }, 5s));
        // The check above says that the page holds the session; this one says that the socket
        // behind it is really connected. Without it the playback reports awaited below could not
        // arrive.
        VH_CO_VERIFY(app->mdnsDeviceProvider()->realtime().isWebSocketConnected());

        AppleMusicModuleSection *songs = page->signedInView()->homeTab()->sectionByKey(QStringLiteral("home_hot_song"));
        VH_CO_VERIFY(songs);
        AppleMusicCardModel *model = songs->model();
        // Collects the states that row 1 passes through. The model may report a row more than once
        // in the same state, so a state is added only when it differs from the last one.
        QList<AppleMusicVisualPlaybackState> seen;
        // Connected before the tap, or the short preparing state could be over before anyone
        // listens.
        connect(model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from) {
            if (from.row() == 1 && (seen.isEmpty() || seen.last() != model->visualState(1)))
                seen.append(model->visualState(1));
        });
        songs->_tapCard(1);
        VH_CO_VERIFY(co_await waitFor([&] { return model->visualState(1) == AppleMusicVisualPlaybackState::playing; }, 8s));
        // The whole sequence is compared, not just its end. A card that fell back to preparing
        // after playing would leave extra entries here.
        VH_CO_COMPARE(seen, (QList<AppleMusicVisualPlaybackState>{AppleMusicVisualPlaybackState::preparing, AppleMusicVisualPlaybackState::playing}));
        // A reference to the simulator's live record, so the counts read later include what the
        // app has sent since.
        const devicesim::SimBridges::Apple &apple = m_sim->bridges().apple;
        VH_CO_COMPARE(apple.plays.size(), 1);
        QString requestId;
        // A recorded play is a list of key and value pairs, searched here for the request id that
        // the app added.
        for (const auto &[key, value] : apple.plays.first()) {
            if (key == QLatin1String("extra_request_id"))
                requestId = value;
        }
        VH_CO_VERIFY2(requestId.startsWith(QLatin1String("am-")), qPrintable(requestId));
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/applemusic"));
        // Creates the folder with its parents; nothing is done when it exists.
        QDir().mkpath(dir);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("apple_music_shell_walk_playing.png"))));

        // A new release opens its album page; a track plays on the player from its row.
        AppleMusicModuleSection *releases = page->signedInView()->homeTab()->sectionByKey(QStringLiteral("home_new_publish"));
        VH_CO_VERIFY(releases);
        // A tap while the navigator is still moving or locked would be dropped, and the wait for
        // the page would then run out. The same wait stands before the other pushes.
        VH_CO_VERIFY(co_await waitFor([&] { return pushable(releases); }, 5s));
        releases->_tapCard(0);
        AppleMusicAlbumDetailPage *albumPage = nullptr;
        // Finding the page is not enough: its tracks load after it opens, and row 2 is played
        // next.
        VH_CO_VERIFY(co_await waitFor([&] {
            albumPage = rig.window->findChild<AppleMusicAlbumDetailPage *>();
            return albumPage && albumPage->tracks().size() == 10;
        }, 8s));
        // A track played from a detail page reaches the player as a playlist and not as a single
        // play like the hot song. The count is compared with the one before, so earlier sends do
        // not matter.
        const qsizetype listsBefore = apple.playlists.size();
        co_await albumPage->_playTrackAtIndex(2);
        VH_CO_COMPARE(apple.playlists.size(), listsBefore + 1);

        // The album's artist link opens the artist, found by its name, with its ranked songs.
        VH_CO_VERIFY(co_await waitFor([&] { return pushable(albumPage); }, 5s));
        albumPage->findChild<QAbstractButton *>(QStringLiteral("apple-album-artist"))->click();
        AppleMusicArtistDetailPage *artistPage = nullptr;
        // The page appears before its data, so the wait goes on until the artist's detail and
        // ranked songs are there.
        VH_CO_VERIFY(co_await waitFor([&] {
            artistPage = rig.window->findChild<AppleMusicArtistDetailPage *>();
            return artistPage && artistPage->detail() && !artistPage->topSongs().isEmpty();
        }, 8s));
        VH_CO_VERIFY(artistPage->openingArtist().id.startsWith(QLatin1String("artist_")));
        VH_CO_VERIFY(artistPage->_artist().id.startsWith(QLatin1String("ar")));
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("apple_music_shell_walk_artist.png"))));
        // Pages are popped from the top down, first the artist and then the album beneath it.
        if (Navigator *navigator = Navigator::of(artistPage))
            navigator->maybePop();
        // Waits until the page object is gone, not just hidden. Later steps find pages by type
        // with findChild, which could otherwise return this old one.
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<AppleMusicArtistDetailPage *>() == nullptr; }, 5s));
        if (Navigator *navigator = Navigator::of(albumPage))
            navigator->maybePop();
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<AppleMusicAlbumDetailPage *>() == nullptr; }, 5s));

        // A topic playlist opens its page; a track plays on the player at once.
        AppleMusicModuleSection *topics = page->signedInView()->homeTab()->sectionByKey(QStringLiteral("home_recommend_topic"));
        VH_CO_VERIFY(topics);
        VH_CO_VERIFY(co_await waitFor([&] { return pushable(topics); }, 5s));
        topics->_tapCard(0);
        AppleMusicPlaylistDetailPage *playlistPage = nullptr;
        // As with the album, the page counts as open only when its 12 tracks are there.
        VH_CO_VERIFY(co_await waitFor([&] {
            playlistPage = rig.window->findChild<AppleMusicPlaylistDetailPage *>();
            return playlistPage && playlistPage->tracks().size() == 12;
        }, 8s));
        // Counted anew, because the album's track has already added to this list.
        const qsizetype playlistsBefore = apple.playlists.size();
        co_await playlistPage->_playTrackAtIndex(1);
        VH_CO_COMPARE(apple.playlists.size(), playlistsBefore + 1);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("apple_music_shell_walk_playlist.png"))));
        if (Navigator *navigator = Navigator::of(playlistPage))
            navigator->maybePop();
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<AppleMusicPlaylistDetailPage *>() == nullptr; }, 5s));

        // Search: typing gives hints, a hint gives results, a song plays and its album opens.
        VH_CO_VERIFY(co_await waitFor([&] { return pushable(page); }, 5s));
        page->signedInView()->findChild<QAbstractButton *>(QStringLiteral("apple-search"))->click();
        AppleMusicSearchPage *search = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (search = rig.window->findChild<AppleMusicSearchPage *>()) != nullptr; }, 5s));
        // Real key events, so the hints come through the field's own handling of typed text.
        QTest::keyClicks(search->field(), QStringLiteral("blue"));
        VH_CO_VERIFY(co_await waitFor([&] { return search->body() == AppleMusicSearchPage::Body::hints; }, 5s));
        // The hint is found by its exact text and not by its place, so the order of the hints does
        // not matter. The search stops at the first hit, so a size of 1 means found, and
        // picked.first() below has something to return.
        const QModelIndexList picked = search->hintList()->model()->match(search->hintList()->model()->index(0, 0), Qt::DisplayRole,
                                                                          QStringLiteral("blue in green"), 1, Qt::MatchExactly);
        VH_CO_COMPARE(picked.size(), 1);
        // Item views take mouse events on their viewport, and visualRect gives coordinates within
        // it, so the click goes to the viewport and not to the list.
        QTest::mouseClick(search->hintList()->viewport(), Qt::LeftButton, {}, search->hintList()->visualRect(picked.first()).center());
        VH_CO_VERIFY(co_await waitFor([&] { return search->body() == AppleMusicSearchPage::Body::results; }, 8s));
        // Choosing a hint also puts its text into the field, replacing the typed "blue".
        VH_CO_COMPARE(search->field()->text(), QStringLiteral("blue in green"));
        const qsizetype playsBefore = apple.plays.size();
        const QRect row = search->resultList()->visualRect(search->resultModel()->index(0));
        QTest::mouseClick(search->resultList()->viewport(), Qt::LeftButton, {}, row.center());
        // The click gives nothing to await, unlike _playTrackAtIndex above, so the player's record
        // is polled until the play arrives.
        VH_CO_VERIFY(co_await waitFor([&] { return apple.plays.size() == playsBefore + 1; }, 5s));
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("apple_music_shell_walk_search.png"))));
        VH_CO_VERIFY(co_await waitFor([&] { return pushable(search); }, 5s));
        // Calls the route directly with the first result, the same song that was just played.
        AppleMusicItemRoutes::openAlbumDetailFromSong(search, search->resultModel()->items().first());
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<AppleMusicAlbumDetailPage *>() != nullptr; }, 5s));
        // The navigator is taken from the search page, which is still there under the album. The
        // first pop closes the album and the second the search page. The wait between them
        // matters, because the second pop is meant for the search page alone.
        if (Navigator *navigator = Navigator::of(search))
            navigator->maybePop();
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<AppleMusicAlbumDetailPage *>() == nullptr; }, 5s));
        if (Navigator *navigator = Navigator::of(search))
            navigator->maybePop();
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<AppleMusicSearchPage *>() == nullptr; }, 5s));

        // The Library tab: recently added, and an album from it.
        page->signedInView()->tabs()->setCurrentIndex(3);
        AppleMusicLibraryTab *libraryTab = page->signedInView()->libraryTab();
        // The name comes from the demo library, so seeing it shows that the tab has loaded its
        // user's data.
        VH_CO_VERIFY(co_await waitFor([&] { return libraryTab->userDisplayName() == QLatin1String("Demo Listener"); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return pushable(libraryTab); }, 5s));
        QTest::mouseClick(libraryTab->entryCards().first(), Qt::LeftButton);
        AppleMusicLibraryCollectionPage *recent = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            recent = rig.window->findChild<AppleMusicLibraryCollectionPage *>();
            // The picture is taken next, so besides its 12 loaded items the page has to be visible
            // and done sliding in. The pointer test comes first and covers the calls after it.
            return recent && !recent->isLoading() && recent->items().size() == 12 && recent->isVisible() && !Navigator::of(recent)->isTransitionRunning();
        }, 8s));
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("apple_music_shell_walk_library.png"))));
        VH_CO_VERIFY(co_await waitFor([&] { return pushable(recent); }, 5s));
        // Opens the first item through the page's own tap handler, so no list coordinates are
        // needed.
        recent->_handleItemTap(recent->items().first());
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<AppleMusicAlbumDetailPage *>() != nullptr; }, 5s));
        // Two pops again, the album first and then the collection page that it was opened from.
        if (Navigator *navigator = Navigator::of(recent))
            navigator->maybePop();
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<AppleMusicAlbumDetailPage *>() == nullptr; }, 5s));
        if (Navigator *navigator = Navigator::of(recent))
            navigator->maybePop();
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<AppleMusicLibraryCollectionPage *>() == nullptr; }, 5s));

        // Leaving the page gives the live connection back.
        if (Navigator *navigator = Navigator::of(page))
            navigator->maybePop();
        // Checks that the request for the session was withdrawn, not that the socket has closed.
        // It is the counterpart of holdsRealtimeSession() checked after the page opened.
        VH_CO_VERIFY(co_await waitFor([&] { return !app->mdnsDeviceProvider()->realtime().isRealtimeSessionRequested(); }, 5s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kAppleMusicShellWalkDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000175");
        config.songs = 30;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // Routes and demo state are installed before start(), so the first request already finds
        // them.
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        // The demo's pace of reports, quicker.
        m_sim->bridges().apple.pushIntervalMs = 150;
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));

        m_api = std::make_unique<vhtest::FakeAppleMusicApi>();
        // The player's tokens need not be copied to the fake, since this test is about the pages
        // and not about authorisation.
        m_api->acceptAnyToken = true;
        QVERIFY(m_api->start(QHostAddress(kAppleMusicShellWalkApiHost)));
        // The same options go to all three installers, so home, detail and library answers are
        // built from one set of settings.
        vhtest::applefix::HomeFixtureOptions options;
        options.genreCount = 8;
        vhtest::applefix::installHomeFixtures(*m_api, options);
        vhtest::applefix::installDetailFixtures(*m_api, options);
        vhtest::applefix::installDemoLibrary(*m_api, options);
        // Needs the fake to be running, for its base URL, and has to come before walkBody() builds
        // the app.
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));

        DeviceScreenState::Services services;
        // Replaces the device scan with a coroutine that finishes at once without a result. The
        // walk then does not depend on the network around it, and the player is reached through
        // the saved device.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        // The services and the API address are put back while both servers still run. The app is a
        // local of walkBody(), so it has gone by the time the walk has ended.
        DeviceScreenState::setDefaultServices({});
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        m_sim.reset();
    }

    // The lambda is no coroutine itself: it only passes on the task of walkBody(), which needs
    // just this object to stay alive. The limit covers the walk as a whole, on top of the limits
    // of its single waits.
    void discoverOpensAppleMusicAndAHotSongPlays() { vhtest::runCoro([this]() -> QCoro::Task<> { return walkBody(); }, 90000); }
};

VH_TEST_CLASS(AppleMusicShellWalkTest)

#include "apple_music_shell_walk_test.moc"
