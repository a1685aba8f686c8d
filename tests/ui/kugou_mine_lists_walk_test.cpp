/*
 * Opens the favourite songs from the Mine tab, plays the list from its third song and returns,
 * with a simulated player and a fake open API behind the app. initTestCase starts both servers,
 * and walkBody then runs the visit as one coroutine. The play is followed to its end: the request
 * is recorded, the player confirms it and the app's control service drops its pending request.
 * Only then is the page closed, and a forced reload of the Mine tab is expected.
 */
#include "root_test_support.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "generated/l10n/app_localizations.h"
#include "kugou/support/kugou_demo_catalogue.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_mine_list_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugou/support/kugou_search_fixtures.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/presentation/pages/kugou_mine_favorite_songs_page.h"
#include "kugoumusic/presentation/pages/kugou_mine_tab.h"
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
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
#include <QtWidgets/QAbstractButton>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// The app reaches the simulator through the saved device entry, so that entry and the simulator's
// config must name the same host.
const QString kMineHost = QStringLiteral("127.0.230.24");
const QHostAddress kMineApiHost(QStringLiteral("127.0.230.25"));

} // namespace

// The account's lists as the demo reaches them: Discover → KUGOU HiFi → the Mine tab → the
// favourite songs, where a click plays the whole list on the player from that song; Esc goes
// back and the tab reloads; the recent plays open from the tab's entries.
class KugouMineListsWalkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    kugoufake::KugouOpenApiFake m_fake;

    // Reads the simulator's records directly, so the requests are checked as the player received
    // them and not as the app meant to send them.
    QCoro::Task<> walkBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Must come before RootRig, which brings up the app that is to connect to this device.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kMineHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000231"));
        AppConfig::setOverride(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl(), prefs, SecretStore::instance());
        AppConfig::setOverride(ConfigKeys::kugouAnonymousToken, QStringLiteral("demoanon"), prefs, SecretStore::instance());
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));

        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::discover)));
        DiscoverScreen *screen = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (screen = qobject_cast<DiscoverScreen *>(shell->tabRootPage(MainTabView::discover))); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return screen->library().has_value() && !screen->isLoading(); }, 10s));
        DiscoverAppTile *tile = nullptr;
        // Waits just for a tile to exist; its name is compared once afterwards, so a wrong first
        // tile fails there at once instead of using up the timeout.
        VH_CO_VERIFY(co_await waitFor([&] {
            tile = static_cast<DiscoverAppTile *>(screen->tiles(DiscoverScreen::SubTab::streaming).value(0));
            return tile != nullptr;
        }, 15s));
        VH_CO_COMPARE(tile->displayName(), QStringLiteral("KUGOU HiFi"));
        tile->click();
        KugouMusicPage *page = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (page = rig.window->findChild<KugouMusicPage *>()) != nullptr; }, 15s));
        page->selectTab(3);
        KugouMusicHomeProvider *home = page->homeProvider();
        // The favourites card is used below, so the tab's data has to be loaded first.
        VH_CO_VERIFY(co_await waitFor([&] { return home->mineLoaded; }, 20s));
        auto *mine = page->findChild<KugouMineTab *>();
        VH_CO_VERIFY(mine);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/kugou"));
        QDir().mkpath(dir);

        // 收藏歌曲: the page's first 30 songs; a click on the third plays them all from it.
        const qsizetype loadsBefore = home->mineLoadCalls().size();
        Q_EMIT mine->favoriteCard()->tapped();
        KugouMineFavoriteSongsPage *favorites = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (favorites = rig.window->findChild<KugouMineFavoriteSongsPage *>()) && favorites->isVisible(); }, 10s));
        // An empty list that has finished loading does not pass either, since the third song is
        // needed below.
        VH_CO_VERIFY(co_await waitFor([&] { return !favorites->isLoading() && !favorites->songs().isEmpty(); }, 15s));
        co_await QCoro::sleepFor(500ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_mine_favorites.png"))));
        auto &player = m_sim->bridges().kugou;
        // Leaves the record empty, so the single play awaited below is the one this click causes.
        player.plays.clear();
        KugouSongRowsView *rows = favorites->rows();
        // Row indexes start at 0, so 2 is the third song. The click lands a quarter of the view's
        // width left of the row's centre: with a row 800 wide that fills the view, x is 200
        // instead of 400.
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(2).center() - QPoint(rows->width() / 4, 0));
        VH_CO_VERIFY(co_await waitFor([&] { return player.plays.size() == 1; }, 10s));
        // A reference into the recorded list, valid only while that list is unchanged. The text
        // and the request id are therefore copied out before the next wait.
        const nlohmann::ordered_json &sent = player.plays.first();
        const std::string dump = sent.dump();
        VH_CO_VERIFY2(dump.find("\"favorite_song\"") != std::string::npos, dump.c_str());
        // The search relies on the compact form of dump(), which puts no space after the colon; an
        // indented dump would not match.
        VH_CO_VERIFY2(dump.find("\"isFavorite\":true") != std::string::npos, dump.c_str());
        // The same index as the clicked row ties the request to that song and not to the top of
        // the list.
        VH_CO_VERIFY2(dump.find(favorites->songs().at(2).songId.toStdString()) != std::string::npos, dump.c_str());
        // The player confirms before the walk goes on.
        const QString requestId = QString::fromStdString(sent.at("requestId").get<std::string>());
        // The default of -1 keeps a request the player has no entry for apart from one whose count
        // has come down to 0.
        VH_CO_VERIFY(co_await waitFor([&] { return player.playPolls.value(requestId, -1) == 0; }, 15s));
        // And the app has read the confirmation: its play ends before the walk does.
        VH_CO_VERIFY(co_await waitFor([] { return !KugouMusicDeviceControlService::instance().pendingRequestId(); }, 15s));
        co_await QCoro::sleepFor(800ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("kugou_walk_mine_favorites_played.png"))));
        QPointer<KugouMineFavoriteSongsPage> gone(favorites);
        QTest::keyClick(favorites, Qt::Key_Escape);
        VH_CO_VERIFY(co_await waitFor([&] { return gone.isNull() || !gone->isVisible(); }, 10s));
        VH_CO_VERIFY(co_await waitFor([&] { return home->mineLoadCalls().size() > loadsBefore; }, 10s));
        // A higher count alone could come from an ordinary load; the flag shows that the latest
        // one was forced.
        VH_CO_VERIFY(home->mineLoadCalls().last().force);
    }

private Q_SLOTS:
    // Everything walkBody relies on is set up here, once: the language, the player with its demo
    // state, the API routes and the scan replacement.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kMineHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000231");
        config.songs = 60;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        QVERIFY(m_fake.start(kMineApiHost));
        // Copies the simulator's value, so that player and API agree on it.
        m_fake.setPkey(m_sim->bridges().kugou.credentials.pkey);
        kugoufake::installDemoCatalogue(m_fake, QString());
        kugoufake::installDetailPageRoutes(m_fake, QString());
        kugoufake::installSearchRoutes(m_fake);
        kugoufake::installMineDemoRoutes(m_fake);
        kugoufake::installMineListRoutes(m_fake, QString());
        DeviceScreenState::Services services;
        // A scan ends immediately with no value, so no search for other devices interferes with
        // the connection to the simulator.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        // Static state, so it is reset here and does not reach tests that run later in the same
        // process.
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    void walkToTheFavorites() { vhtest::runCoro([this]() -> QCoro::Task<> { return walkBody(); }, 90000); }
};

VH_TEST_CLASS(KugouMineListsWalkTest)

#include "kugou_mine_lists_walk_test.moc"
