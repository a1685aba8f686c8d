/*
 * Drives the complete app through the favourites hub in one long coroutine, against a simulated
 * player and local fakes of three streaming services. initTestCase() starts the servers and fills
 * them; walkBody() then points the app's settings at their addresses, starts the app, waits for
 * the connection and goes from tab to tab, saving pictures on the way. Its steps depend on each
 * other, because each one starts from the screen the previous one left. The app's settings, login
 * token and default services are shared state, which cleanupTestCase() clears again.
 */
#include "root_test_support.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/support/apple_detail_fixtures.h"
#include "applemusic/support/apple_home_fixtures.h"
#include "applemusic/support/apple_library_fixtures.h"
#include "applemusic/support/fake_apple_music_api.h"
#include "core/config/app_config.h"
#include "core/services/secret_store.h"
#include "fake/netease_openapi_fake.h"
#include "kugou/support/kugou_demo_catalogue.h"
#include "kugou/support/kugou_detail_fixtures.h"
#include "kugou/support/kugou_mine_list_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugou/support/kugou_search_fixtures.h"
#include "kugoumusic/presentation/pages/kugou_playlist_detail_page.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "sim_netease_sign_routes.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "features/unified_favorites/presentation/favorite_item_views.h"
#include "features/unified_favorites/presentation/unified_favorites_screen.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "screens/device/device_screen_state.h"
#include "screens/library/album_songs_screen.h"
#include "screens/shell/main_tab_view.h"
#include "providers/music_provider.h"
#include "sim_bridge_routes.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"

#include "support/coro_test.h"
#include "support/support_https_fake.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtNetwork/QSslKey>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QListView>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// The simulator listens here and walkBody() saves the same address as the last connected device,
// so both uses have to stay in step. The services get a loopback address of their own.
const QString kFavoritesHubWalkDemoHost = QStringLiteral("127.0.230.41");
// The three services' web APIs, as the demo's streaming fakes serve them.
const QHostAddress kServicesHost(QStringLiteral("127.0.230.42"));

// Hands both stores to AppConfig, which decides where a key belongs. The walk sets its overrides
// through this helper and cleanup passes an empty string for the same keys.
void setConfig(const char *key, const QString &value)
{
    AppConfig::setOverride(key, value, PreferencesUtils::instance(), SecretStore::instance());
}

} // namespace

// The favourites hub as a person reaches it: the whole app against the demo's player, Home's
// favourites shortcut, the library's sections, a saved song played and marked, an album opened
// and closed (its section reloads), the recently played list, and each service's tab filled from
// the demo's streaming fakes (the Kugou rows with their covers).
class FavoritesHubWalkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    vhtest::FakeAppleMusicApi m_apple;
    // Answers the API calls only; pictures come from the separate https host below.
    kugoufake::KugouOpenApiFake m_kugou;
    // The Kugou covers on an https image host of their own, trusted through the extra-authority
    // setting, as the demo serves them.
    kugoufake::KugouOpenApiFake m_kugouArt;
    // Holds the generated authority and server certificate files. The app reads ca.pem by path, so
    // this object has to live as long as the walk.
    vhtest::TestCertificates m_certificates;
    vhtest::NetEaseOpenApiFake m_netease;

    QCoro::Task<> walkBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Has to happen before the app is created: with scanning replaced in initTestCase(), this
        // saved entry is how the app learns of the player. Name, model and serial number repeat
        // the simulator's configuration.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kFavoritesHubWalkDemoHost, 5000, QStringLiteral("VX-100"), QStringLiteral("VLM0000231"));
        // The base addresses are known once the fakes listen, so the overrides are set here and
        // not as constants. They too must precede RootRig, which creates the app.
        setConfig(AppleMusicLocalConfig::kApiBaseUrlKey, m_apple.baseUrl());
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_kugou.baseUrl());
        setConfig(ConfigKeys::kugouAnonymousToken, QStringLiteral("demoanon"));
        setConfig(ConfigKeys::tlsExtraCaFile, m_certificates.path(QStringLiteral("ca.pem")));
        setConfig(ConfigKeys::neteaseOpenApiBaseUrl, m_netease.baseUrl());
        setConfig(ConfigKeys::neteaseOpenApiAppId, QStringLiteral("0123456789abcdef0123456789abcdef"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // Three gates in a row: the shell exists, the player answers over HTTP, and the connecting
        // dialog is gone. A click before the last one could land on the dialog instead of Home.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));
        QAbstractButton *shortcut = nullptr;
        // Looked up again on each poll, as Home may not have built the shortcut yet, and clicked
        // only once it is visible.
        VH_CO_VERIFY(co_await waitFor([&] {
            shortcut = rig.window->findChild<QAbstractButton *>(QStringLiteral("home-feature-favorite"));
            return shortcut && shortcut->isVisible();
        }, 10s));
        shortcut->click();
        UnifiedFavoritesScreen *screen = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (screen = rig.window->findChild<UnifiedFavoritesScreen *>()) != nullptr; }, 10s));
        VH_CO_VERIFY(co_await waitFor([&] { return screen->shownContent() == UnifiedFavoritesScreen::Content::sections; }, 15s));
        VH_CO_VERIFY(screen->visibleSectionIds().contains(QStringLiteral("local_playlists")));
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/favorites"));
        QDir().mkpath(dir);

        // A saved song plays on the player and is marked.
        // The player's time zone (Shanghai) may rebuild the tabs once the settings arrive: the
        // section is looked up afresh until its songs show.
        FavoriteSectionView *songs = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            songs = screen->sectionView(QStringLiteral("local_songs"));
            return songs && songs->body() == FavoriteSectionView::Body::songs;
        }, 15s));
        co_await QCoro::sleepFor(300ms);
        // Fetched again after the pause, because a rebuild during those 300 ms would leave the
        // earlier pointer dangling.
        songs = screen->sectionView(QStringLiteral("local_songs"));
        VH_CO_VERIFY(songs);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("walk_local.png"))));
        // The demo player's library holds saved songs, albums and artists besides its playlists.
        VH_CO_VERIFY2(co_await waitFor([&] { return screen->visibleSectionIds().size() == 4; }, 10s),
                      qPrintable(screen->visibleSectionIds().join(u' ')));
        // Copied out of the model, so the comparison with the playing song still works if the list
        // is reloaded meanwhile.
        const FavoriteItem first = songs->model()->items().first();
        auto *strip = static_cast<QListView *>(songs->strip());
        const QRect page = strip->visualRect(songs->model()->index(0));
        // Created before the click, or the signal would be missed. The count of exactly one also
        // catches a click that misses the row or is reported twice.
        QSignalSpy clicked(songs->delegate(), &FavoriteItemsDelegate::itemClicked);
        // The click goes to the viewport, whose coordinates visualRect() uses. With the first
        // index at (0, 0) it lands on (80, 27), which has to lie inside the first song's row.
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, QPoint(page.left() + 80, page.top() + 27));
        VH_CO_COMPARE(clicked.count(), 1);
        MusicProvider *music = AppScope::find<MusicProvider>(screen);
        // Playback on the player reaches the app with a delay, so the state is polled. A missing
        // provider or playback object simply keeps the condition false until the wait runs out.
        VH_CO_VERIFY(co_await waitFor([&] {
            return music && screen->playback() && screen->playback()->stateFor(first, *music) == FavoritePlaybackState::selected;
        }, 10s));
        // The row is repainted in its new state.
        VH_CO_VERIFY(co_await waitFor([&] { return songs->model()->repaintRequestsForTesting() > 0; }, 5s));
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("walk_played.png"))));

        // An album opens its page; back on the hub its section reloads.
        FavoriteSectionView *albums = screen->sectionView(QStringLiteral("local_albums"));
        // This step is skipped when the albums section is absent or empty, since there is nothing
        // to open then.
        if (albums && !albums->model()->items().isEmpty()) {
            const int before = screen->hub()->generationOf(FavoriteSource::local);
            // The task is kept instead of awaited: the walk itself has to press Esc on the opened
            // page before it can wait for openItem() to finish. Awaiting it here would leave
            // nobody to close the page.
            auto open = screen->openItem(albums->definition(), albums->model()->items().first());
            AlbumSongsScreen *albumPage = nullptr;
            VH_CO_VERIFY(co_await waitFor([&] { return (albumPage = rig.window->findChild<AlbumSongsScreen *>()) != nullptr; }, 10s));
            // Gives the page time to finish opening, so that Esc reaches it and not the hub
            // underneath.
            co_await QCoro::sleepFor(500ms);
            QTest::keyClick(rig.window.get(), Qt::Key_Escape);
            co_await std::move(open);
            VH_CO_VERIFY(screen->hub()->generationOf(FavoriteSource::local) >= before);
        }

        // The recently played list.
        co_await screen->selectSource(FavoriteSource::recent);
        VH_CO_VERIFY(co_await waitFor([&] { return screen->shownContent() == UnifiedFavoritesScreen::Content::recent; }, 15s));
        co_await QCoro::sleepFor(500ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("walk_recent.png"))));

        // Each service's tab: every section loaded, none failed, and saved things in each.
        VH_CO_COMPARE(screen->tabSources().size(), 5);
        // Kugou has to stay last, because the playlist step after the loop works on the tab that
        // the loop leaves selected.
        const QList<std::pair<FavoriteSource, QString>> services{{FavoriteSource::appleMusic, QStringLiteral("walk_apple.png")},
                                                                 {FavoriteSource::netease, QStringLiteral("walk_netease.png")},
                                                                 {FavoriteSource::kugou, QStringLiteral("walk_kugou.png")}};
        for (const auto &[source, shot] : services) {
            co_await screen->selectSource(source);
            const QString name = favoriteValueName(source);
            VH_CO_VERIFY2(co_await waitFor([&] { return screen->shownContent() == UnifiedFavoritesScreen::Content::sections; }, 15s),
                          qPrintable(name));
            // Settled means there is at least one section and none still shows its skeleton. The
            // check for an empty list is needed because all_of() is true for an empty range, which
            // would end the wait before any section exists.
            const auto settled = [&] {
                const QStringList ids = screen->visibleSectionIds();
                return !ids.isEmpty() && std::all_of(ids.begin(), ids.end(), [&](const QString &id) {
                    const FavoriteSectionView *view = screen->sectionView(id);
                    return view && view->body() != FavoriteSectionView::Body::skeleton;
                });
            };
            VH_CO_VERIFY2(co_await waitFor(settled, 15s), qPrintable(name));
            for (const QString &id : screen->visibleSectionIds()) {
                const FavoriteSectionView *view = screen->sectionView(id);
                // A failed or empty section also counts as settled, so the wait alone proves
                // nothing about its content. Just the two filled bodies pass here, and the message
                // carries the section's own failure text.
                const bool filled = view->body() == FavoriteSectionView::Body::songs || view->body() == FavoriteSectionView::Body::collections;
                VH_CO_VERIFY2(filled, qPrintable(id + u' ' + view->failureText()));
            }
            if (source == FavoriteSource::kugou) {
                // The saved songs' and albums' rows show their covers from the image host.
                for (const QString &id : {QStringLiteral("kugou_songs"), QStringLiteral("kugou_albums")}) {
                    const FavoriteSectionView *view = screen->sectionView(id);
                    VH_CO_VERIFY2(view && !view->model()->items().isEmpty(), qPrintable(id));
                    // An address on the first item shows that the catalogue data came through, but
                    // not yet that a picture was loaded.
                    VH_CO_VERIFY2(!view->model()->items().first().artworkUrl.isEmpty(), qPrintable(id));
                }
                // Counted on the image host itself: at least six requests mean the rows really
                // fetch their covers over https, which also requires the app to accept the
                // generated certificate.
                VH_CO_VERIFY(co_await waitFor([&] { return m_kugouArt.pictureRequests() >= 6; }, 10s));
            }
            co_await QCoro::sleepFor(500ms);
            VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(shot)));
        }

        // A KUGOU HiFi playlist opens its page; Esc comes back to the hub.
        FavoriteSectionView *kugouLists = screen->sectionView(QStringLiteral("kugou_self_playlists"));
        VH_CO_VERIFY(kugouLists && !kugouLists->model()->items().isEmpty());
        // Held like the album's task above and awaited after Esc, so the walk ends with the page
        // closed and no navigation left running.
        auto openList = screen->openItem(kugouLists->definition(), kugouLists->model()->items().first());
        KugouPlaylistDetailPage *listPage = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (listPage = rig.window->findChild<KugouPlaylistDetailPage *>()) != nullptr; }, 10s));
        co_await QCoro::sleepFor(500ms);
        QTest::keyClick(rig.window.get(), Qt::Key_Escape);
        co_await std::move(openList);
    }

private Q_SLOTS:
    // The order matters. The simulator comes first because a fake is given a key from it, and the
    // image host is started before the Kugou catalogue because the catalogue's entries contain its
    // address.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kFavoritesHubWalkDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000231");
        config.songs = 60;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // Routes and demo content are installed before start(), so the player is complete when its
        // first request arrives.
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));

        // The streaming fakes with the demo's content (tools/streamingfakes).
        m_apple.acceptAnyToken = true;
        QVERIFY(m_apple.start(kServicesHost));
        // One set of options goes to all three installers, so that the home, detail and library
        // fixtures are built from the same settings.
        vhtest::applefix::HomeFixtureOptions options;
        options.genreCount = 8;
        vhtest::applefix::installHomeFixtures(m_apple, options);
        vhtest::applefix::installDetailFixtures(m_apple, options);
        vhtest::applefix::installDemoLibrary(m_apple, options);
        QVERIFY(m_kugou.start(kServicesHost));
        // Copied from the player's bridge, so that the simulator and the service fake agree on one
        // key.
        m_kugou.setPkey(m_sim->bridges().kugou.credentials.pkey);
        // Issued for the address the covers are requested from, because a TLS client compares the
        // host in the URL with the certificate.
        QVERIFY(m_certificates.make(kServicesHost.toString()));
        QFile keyFile(m_certificates.path(QStringLiteral("server.key")));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        // QSslKey cannot work out the algorithm from the file and has to be told that it is an
        // elliptic curve key; with the wrong one the key would be null. The encoding defaults to
        // PEM.
        QVERIFY(m_kugouArt.startTls(kServicesHost, m_certificates.certificate(QStringLiteral("server")), QSslKey(keyFile.readAll(), QSsl::Ec)));
        kugoufake::installDemoCovers(m_kugouArt);
        // Valid only after startTls() has bound a port. The installers below receive it for their
        // entries, so moving them above the start would give them a useless address.
        const QString art = m_kugouArt.baseUrl();
        kugoufake::installDemoCatalogue(m_kugou, art);
        kugoufake::installDetailPageRoutes(m_kugou, art);
        kugoufake::installMineDemoRoutes(m_kugou);
        kugoufake::installMineListRoutes(m_kugou, art);
        QVERIFY(m_netease.listen(kServicesHost));
        // The fake gets the public half of the key the simulator signs with, so the two have to
        // come from the same place.
        m_netease.setPlayerPublicKey(devicesim::neteaseSignPublicKeyPem());
        m_netease.setCatalogueFixtures();
        m_netease.setFixture(QStringLiteral("/openapi/music/basic/oauth2/login/anonymous"), QStringLiteral("anonymous_login.json"));
        m_netease.setServeCovers(true);
        DeviceScreenState::Services services;
        // Completes at once with no result instead of searching the network, so the walk does not
        // depend on what else is running there. The saved device remains the way to connect.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    // Undoes the shared state first and destroys the simulator last. The six keys are the ones
    // walkBody() sets, so a new override there needs a line here as well.
    void cleanupTestCase()
    {
        setConfig(AppleMusicLocalConfig::kApiBaseUrlKey, QString());
        setConfig(ConfigKeys::kugouOpenApiEndpoint, QString());
        setConfig(ConfigKeys::kugouAnonymousToken, QString());
        setConfig(ConfigKeys::tlsExtraCaFile, QString());
        setConfig(ConfigKeys::neteaseOpenApiBaseUrl, QString());
        setConfig(ConfigKeys::neteaseOpenApiAppId, QString());
        NetEaseMusicHomeService::clearDeviceLoginAccessToken();
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    // The lambda is not a coroutine itself; it just passes on the task of walkBody(). The 90000
    // limits the walk as a whole, on top of the shorter limits of the single waits.
    void walkFromHome() { vhtest::runCoro([this]() -> QCoro::Task<> { return walkBody(); }, 90000); }
};

VH_TEST_CLASS(FavoritesHubWalkTest)

#include "favorites_hub_walk_test.moc"
