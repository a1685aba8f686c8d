/*
 * Runs one end-to-end UI scenario against two local servers: a device simulator standing for the
 * player and a fake of the cloud-music OpenAPI. initTestCase starts both, and demoBody then writes
 * their addresses into the preferences and the config before it builds the app, so the order of
 * these steps matters. From there the body is a chain of polled waits, each leaving a pointer or a
 * state that the next step uses. The checks read both what the widgets show and what the simulator
 * recorded, and cleanupTestCase resets the process-wide settings.
 */
#include "root_test_support.h"

#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/pages/netease_music_page.h"
#include "neteasemusic/presentation/pages/netease_music_view.h"
#include "neteasemusic/presentation/pages/netease_ranking_tab.h"
#include "neteasemusic/presentation/pages/netease_recommend_tab.h"
#include "neteasemusic/presentation/state/netease_music_home_provider.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "neteasemusic/presentation/widgets/netease_playback_cover_overlay.h"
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

// The simulator and the fake listen at the same time, so each has its own loopback address,
// different from those the two other demo tests use.
const QString kNeteaseDemoHost = QStringLiteral("127.0.230.74");
const QString kNeteaseDemoFakeHost = QStringLiteral("127.0.230.75");

// Overrides go through process-wide singletons and so outlive the test object; cleanupTestCase
// calls this again with an empty value for both keys.
void setConfig(const char *key, const QString &value)
{
    AppConfig::setOverride(key, value, PreferencesUtils::instance(), SecretStore::instance());
}

} // namespace

// The cloud-music corner as the demo shows it: the whole app against the demo's player and the
// fake OpenAPI; the user opens Discover, taps 网易云音乐, passes the player's sign-in, sees
// Recommend and Ranking filled through the player's signing and plays a hearted song.
class NetEaseDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<vhtest::NetEaseOpenApiFake> m_fake;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Name, host, model and serial repeat the SimConfig of initTestCase and have to change
        // together with it. The port is given only here; that config does not set one.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kNeteaseDemoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000274"));
        setConfig(ConfigKeys::neteaseOpenApiBaseUrl, m_fake->baseUrl());
        setConfig(ConfigKeys::neteaseOpenApiAppId, QStringLiteral("0123456789abcdef0123456789abcdef"));
        // Built after the saved device and both overrides, so that they are in place when the app
        // starts.
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The predicate assigns the captured pointer on every poll, so a successful wait leaves
        // shell set for the steps below.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));

        // The tap takes a position among the visible tabs, not a page constant: with visible pages
        // 0, 2, 3 and Discover being 2, the argument would be 1.
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(MainTabView::discover)));
        DiscoverScreen *screen = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (screen = qobject_cast<DiscoverScreen *>(shell->tabRootPage(MainTabView::discover))); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return screen->library().has_value() && !screen->isLoading(); }, 10s));
        auto *tile = static_cast<DiscoverAppTile *>(screen->tileFor(DiscoverScreen::SubTab::streaming, QStringLiteral("网易云音乐")));
        VH_CO_VERIFY(tile);
        tile->click();
        NetEaseMusicPage *page = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (page = rig.window->findChild<NetEaseMusicPage *>()) != nullptr; }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return page->view() == NetEaseMusicPage::View::music; }, 8s));
        NetEaseMusicView *view = page->musicView();
        VH_CO_VERIFY(co_await waitFor([&] { return view->recommendTab()->shownState() == QLatin1String("sections"); }, 15s));
        // Shown sections alone would not prove that the player took part; its request log must
        // hold at least one signing call by now.
        VH_CO_VERIFY(!m_sim->requests(QStringLiteral("/netease/openapi/sign")).isEmpty());
        // Compared at once, without a wait: Ranking has to be filled by the time Recommend shows
        // its sections.
        VH_CO_COMPARE(view->rankingTab()->shownState(), QStringLiteral("sections"));
        co_await QCoro::sleepFor(800ms);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/netease"));
        QDir().mkpath(dir);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("netease_demo_recommend.png"))));

        // A hearted song: the snapshot request goes to the player, the row prepares.
        QWidget *heart = view->recommendTab()->content()->findChild<QWidget *>(QStringLiteral("netease-heart-song"));
        VH_CO_VERIFY(heart);
        auto *overlay = heart->findChild<NetEasePlaybackCoverOverlay *>();
        // The point is in the song widget's own coordinates, 120 px from its left edge and 20 px
        // down.
        QTest::mouseClick(heart, Qt::LeftButton, {}, QPoint(120, 20));
        VH_CO_VERIFY(co_await waitFor([&] { return !m_sim->bridges().netease.plays.isEmpty(); }, 8s));
        // Anything but idle passes, so the check holds whether the poll catches the row still
        // preparing or already playing.
        VH_CO_VERIFY(co_await waitFor([&] { return overlay->state() != NetEasePlaybackVisualState::idle; }, 3s));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("netease_demo_heart_song.png"))));
        view->tabs()->setCurrentIndex(2);
        co_await QCoro::sleepFor(800ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("netease_demo_ranking.png"))));
    }

private Q_SLOTS:
    // Routes and demo state are installed before the simulator starts, and the fake must be
    // listening before demoBody asks for its base URL.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kNeteaseDemoHost);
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
        QVERIFY(m_fake->listen(QHostAddress(kNeteaseDemoFakeHost)));
        // The key comes from the simulator's signing code, so that the fake holds the public half
        // belonging to the player that signs.
        m_fake->setPlayerPublicKey(devicesim::neteaseSignPublicKeyPem());
        m_fake->setCatalogueFixtures();
        m_fake->setFixture(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"), QStringLiteral("anonymous_login.json"));
        m_fake->setServeCovers(true);
        DeviceScreenState::Services services;
        // Replaces the device scan with a coroutine that finishes at once without a result, so the
        // only device the app is given is the saved one.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    // Qt Test runs this even after a failed test, and reset() accepts a pointer that was never
    // filled, so a half-finished setup is cleaned up too.
    void cleanupTestCase()
    {
        setConfig(ConfigKeys::neteaseOpenApiBaseUrl, QString());
        setConfig(ConfigKeys::neteaseOpenApiAppId, QString());
        NetEaseMusicHomeService::clearDeviceLoginAccessToken();
        DeviceScreenState::setDefaultServices({});
        m_fake.reset();
        m_sim.reset();
    }

    // The lambda is no coroutine itself: it only passes on demoBody's task, whose frame keeps its
    // own this pointer, so nothing depends on the lambda's capture once the task exists.
    void demoOnTheNetEasePage() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 90000); }
};

VH_TEST_CLASS(NetEaseDemoTest)

#include "netease_demo_test.moc"
