/*
 * Walks through four kinds of detail page in one run of the app, with a simulated player and a
 * fake OpenAPI behind it. walkBody reaches the Recommend tab through the shell and then repeats
 * one pattern: find a card, open it, wait for the page and its data, save a picture, go back and
 * wait until the page is gone. strip and tapFirst work as a pair, the first guaranteeing the
 * non-empty model that the second relies on. The stops share one window and one navigator, so each
 * must be closed before the next opens; only the artist page, the last, stays open. The init and
 * cleanup slots own the two servers and the process-wide settings.
 */
#include "root_test_support.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_detail_song_list.h"
#include "neteasemusic/presentation/pages/netease_music_page.h"
#include "neteasemusic/presentation/pages/netease_music_view.h"
#include "neteasemusic/presentation/pages/netease_ranking_tab.h"
#include "neteasemusic/presentation/pages/netease_recommend_tab.h"
#include "neteasemusic/presentation/state/netease_music_home_provider.h"
#include "neteasemusic/presentation/widgets/netease_card_strip.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "kit/navigation/navigator.h"
#include "screens/device/device_screen_state.h"
#include "screens/discover/discover_app_tile.h"
#include "screens/discover/discover_screen.h"
#include "screens/shell/main_tab_view.h"
#include "sim_bridge_routes.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "sim_netease_sign_routes.h"

#include "fake/netease_openapi_fake.h"
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// Both servers run in this process at once, hence two loopback addresses; they also differ from
// those of the other demo tests.
const QString kNeteaseDetailWalkDemoHost = QStringLiteral("127.0.230.84");
const QString kNeteaseDetailWalkFakeHost = QStringLiteral("127.0.230.85");

// Used in pairs: walkBody sets the base URL and the app id, cleanupTestCase sets both to an empty
// string, because the override store is shared by the process.
void setConfig(const char *key, const QString &value)
{
    AppConfig::setOverride(key, value, PreferencesUtils::instance(), SecretStore::instance());
}

} // namespace

// The detail pages as the demo shows them: from Discover, 网易云音乐, a recommended playlist
// opens its page and a song of it plays on the player; a chart, the daily picks and an artist
// open their pages too.
class NetEaseDetailWalkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Declared after m_sim, so it would also be destroyed first; cleanupTestCase keeps the same
    // order when it resets the two.
    std::unique_ptr<vhtest::NetEaseOpenApiFake> m_fake;

    // Finds the first strip of the given kind that already holds cards. Strips with an empty model
    // are passed over, since tapFirst takes the first card without checking.
    static NetEaseCardStrip *strip(QWidget *content, NetEaseCardStrip::Kind kind)
    {
        for (NetEaseCardStrip *found : content->findChildren<NetEaseCardStrip *>())
            if (found->kind() == kind && found->model()->rowCount() > 0)
                return found;
        // Callers must test for null before tapFirst: no strip of that kind, or only empty ones,
        // ends up here.
        return nullptr;
    }
    // Activates the first card as a click on it would (the strip may lie below the fold).
    static void tapFirst(NetEaseCardStrip *cards)
    {
        // The cast is unchecked and first() needs a non-empty list; both hold for a strip that
        // came from strip(), which demands rowCount() > 0.
        const auto *model = static_cast<const NetEaseCardModel *>(cards->model());
        Q_EMIT cards->cardActivated(model->cards().first());
    }

    // The steps depend on each other: the view found on the way in is used for every later stop,
    // while the strips are looked up again each time Recommend is back in front.
    QCoro::Task<> walkBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // These values mirror the SimConfig in initTestCase, so a changed host, model or serial
        // has to be changed in both places.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kNeteaseDetailWalkDemoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000274"));
        setConfig(ConfigKeys::neteaseOpenApiBaseUrl, m_fake->baseUrl());
        setConfig(ConfigKeys::neteaseOpenApiAppId, QStringLiteral("0123456789abcdef0123456789abcdef"));
        // The rig lives in the coroutine's frame, so window and app exist until the body ends,
        // whichever line it ends on.
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::discover)));
        DiscoverScreen *screen = nullptr;
        // qobject_cast gives null for a missing page as well as for one of another type, so the
        // wait covers both until the real Discover screen is there.
        VH_CO_VERIFY(co_await waitFor([&] { return (screen = qobject_cast<DiscoverScreen *>(shell->tabRootPage(MainTabView::discover))); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return screen->library().has_value() && !screen->isLoading(); }, 10s));
        auto *tile = static_cast<DiscoverAppTile *>(screen->tileFor(DiscoverScreen::SubTab::streaming, QStringLiteral("网易云音乐")));
        VH_CO_VERIFY(tile);
        tile->click();
        NetEaseMusicPage *music = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (music = rig.window->findChild<NetEaseMusicPage *>()) != nullptr; }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return music->view() == NetEaseMusicPage::View::music; }, 8s));
        NetEaseMusicView *view = music->musicView();
        VH_CO_VERIFY(co_await waitFor([&] { return view->recommendTab()->shownState() == QLatin1String("sections"); }, 15s));
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/netease_detail"));
        QDir().mkpath(dir);
        // Only asks for the pop. With no navigator above the page it does nothing, which the wait
        // for the page's disappearance after each call then reports.
        const auto back = [&](QWidget *page) {
            if (Navigator *navigator = Navigator::of(page))
                navigator->maybePop();
        };

        // A recommended playlist: its page, then song 3 plays on the player.
        NetEaseCardStrip *playlists = strip(view->recommendTab()->content(), NetEaseCardStrip::Kind::square);
        VH_CO_VERIFY(playlists);
        tapFirst(playlists);
        NetEasePlaylistDetailPage *playlist = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (playlist = rig.window->findChild<NetEasePlaylistDetailPage *>()) != nullptr; }, 5s));
        // Three rows are the minimum because the click below goes to index 2, the third song.
        VH_CO_VERIFY(co_await waitFor([&] { return playlist->rowList()->count() >= 3 && !playlist->isLoading(); }, 10s));
        co_await QCoro::sleepFor(600ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("walk_playlist.png"))));
        NetEaseDetailSongList *rows = playlist->rowList();
        // rowRect is taken in the list's own coordinates, so the click is sent to the list: for a
        // row starting at (0, 128) it lands on (120, 148).
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(2).topLeft() + QPoint(120, 20));
        // Nothing earlier in the walk starts a song, so a first entry in the player's log can only
        // come from this click.
        VH_CO_VERIFY(co_await waitFor([&] { return !m_sim->bridges().netease.plays.isEmpty(); }, 8s));
        // Preparing and playing are awaited in this order, so the row has to be seen preparing
        // before playing counts.
        VH_CO_VERIFY(co_await waitFor([&] { return rows->state(2) == NetEasePlaybackVisualState::preparing; }, 3s));
        // The player starts the song and reports it: the row goes playing.
        VH_CO_VERIFY(co_await waitFor([&] { return rows->state(2) == NetEasePlaybackVisualState::playing; }, 10s));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("walk_playlist_playing.png"))));
        back(playlist);
        // The pop is over for this test only when the page object has left the window's tree, not
        // when it is merely hidden.
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<NetEasePlaylistDetailPage *>() == nullptr; }, 5s));

        // A chart.
        NetEaseCardStrip *charts = strip(view->recommendTab()->content(), NetEaseCardStrip::Kind::toplist);
        VH_CO_VERIFY(charts);
        // The pause gives the closing transition time to end before another page is pushed.
        co_await QCoro::sleepFor(500ms);
        tapFirst(charts);
        NetEaseToplistDetailPage *chart = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (chart = rig.window->findChild<NetEaseToplistDetailPage *>()) != nullptr; }, 5s));
        // Counts finished loads instead of asking whether one is running: a page that has not
        // begun loading would also answer that nothing runs.
        VH_CO_VERIFY(co_await waitFor([&] { return chart->loadsFinished() > 0; }, 10s));
        co_await QCoro::sleepFor(600ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("walk_chart.png"))));
        back(chart);
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<NetEaseToplistDetailPage *>() == nullptr; }, 5s));

        // The daily picks.
        co_await QCoro::sleepFor(500ms);
        // findChild returns the first quick card with this object name; the check of
        // isDailyRecommendEntry below confirms that it was the one for the daily picks.
        QWidget *daily = view->recommendTab()->content()->findChild<QWidget *>(QStringLiteral("netease-quick-card"));
        VH_CO_VERIFY(daily);
        QTest::mouseClick(daily, Qt::LeftButton, {}, QPoint(30, 30));
        NetEaseAlbumDetailPage *album = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (album = rig.window->findChild<NetEaseAlbumDetailPage *>()) != nullptr; }, 5s));
        // The daily picks open in the album page class, so the type found above does not yet tell
        // them from an ordinary album.
        VH_CO_VERIFY(album->isDailyRecommendEntry());
        VH_CO_VERIFY(co_await waitFor([&] { return !album->isLoading(); }, 10s));
        co_await QCoro::sleepFor(600ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("walk_daily.png"))));
        back(album);
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<NetEaseAlbumDetailPage *>() == nullptr; }, 5s));

        // An artist.
        co_await QCoro::sleepFor(500ms);
        // Looked up only now, after the earlier pages have closed, so the pointer is not held
        // across those transitions.
        NetEaseCardStrip *artists = strip(view->recommendTab()->content(), NetEaseCardStrip::Kind::artist);
        VH_CO_VERIFY(artists);
        tapFirst(artists);
        NetEaseArtistDetailPage *artist = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (artist = rig.window->findChild<NetEaseArtistDetailPage *>()) != nullptr; }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return !artist->isLoading(); }, 15s));
        co_await QCoro::sleepFor(600ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("walk_artist.png"))));
    }

private Q_SLOTS:
    // Qt Test calls this once before the test slot. The simulator is fully equipped before
    // start(), and a failed start reports its own error text.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kNeteaseDetailWalkDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000274");
        config.songs = 40;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        m_fake = std::make_unique<vhtest::NetEaseOpenApiFake>();
        // Must succeed before walkBody runs, since the app is configured with the base URL of this
        // listening server.
        QVERIFY(m_fake->listen(QHostAddress(kNeteaseDetailWalkFakeHost)));
        m_fake->setPlayerPublicKey(devicesim::neteaseSignPublicKeyPem());
        m_fake->setCatalogueFixtures();
        m_fake->setFixture(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"), QStringLiteral("anonymous_login.json"));
        m_fake->setServeCovers(true);
        DeviceScreenState::Services services;
        // Ends at once with an empty optional, so no scan of the network takes part in the walk.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    // The overrides, the login token and the default services are shared by the process, so they
    // are put back here and do not leak into tests that run later.
    void cleanupTestCase()
    {
        setConfig(ConfigKeys::neteaseOpenApiBaseUrl, QString());
        setConfig(ConfigKeys::neteaseOpenApiAppId, QString());
        NetEaseMusicHomeService::clearDeviceLoginAccessToken();
        DeviceScreenState::setDefaultServices({});
        m_fake.reset();
        m_sim.reset();
    }

    // The walk gets a larger limit than the shorter demo test, 120000 against 90000, as it opens
    // and loads four pages in turn.
    void walkThroughTheDetailPages() { vhtest::runCoro([this]() -> QCoro::Task<> { return walkBody(); }, 120000); }
};

VH_TEST_CLASS(NetEaseDetailWalkTest)

#include "netease_detail_walk_test.moc"
