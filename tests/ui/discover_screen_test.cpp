/*
 * Drives a DiscoverScreen over HTTP and WebSocket against a simulated player and checks its tiles,
 * toasts and routes together with the launches the player recorded. The simulator is started once
 * for the class, while init() renews the connection rig, the DAC provider, the player's storage
 * and the remote-control counter for each test. A test then calls open(), or openLoaded() when it
 * needs the app lists, changes the simulator's state, taps a tile and polls for the result. The
 * window owns the navigator and the screen, and cleanup() deletes it before the DAC provider the
 * screen points to.
 */
#include "data/services/device_clients.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/player_navigator.h"
#include "screens/discover/discover_app_tile.h"
#include "screens/discover/discover_screen.h"
#include "screens/discover/spotify_authorization_screen.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "now_playing_sim_rig.h"
#include "sim_dispatch_routes.h"
#include "sim_storage_routes.h"

#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using SubTab = DiscoverScreen::SubTab;

namespace {

const QString kDiscoverScreenHost = QStringLiteral("127.0.230.2");

// Mixes the forms a player may send: a group is an array of objects or a map keyed by app name,
// and an install flag is a boolean, a string or a nested object. NetEase is in two groups on
// purpose, since its tap does different things in each.
const char *kDiscoverScreenApps = R"({
    "vlm_music_app": [{"app_name": "Velmora Radio", "install": "true"}, {"app_name": "Apple Music", "install": "true"},
                      {"app_name": "网易云音乐", "install": "true"}, {"app_name": "酷狗音乐", "install": "true"}],
    "stream_app": {"网易云音乐": true, "Spotify": true, "芒果TV": true, "Qobuz": "false", "Tidal": {"app_name": "Tidal", "install": "true"}},
    "netfile_app": [{"app_name": "百度网盘", "install": "false"}, {"app_name": "WebDAV", "install": "false"},
                    {"app_name": "OneDrive", "install": "false"}],
    "video_app": {"爱奇艺": true}
})";

// Gives the names as shown, not as the player sends them: 酷狗音乐 comes back as "KUGOU HiFi". Every
// widget passed in must be a DiscoverAppTile, as the cast is unchecked.
QStringList namesOf(const QList<QWidget *> &tiles)
{
    QStringList names;
    for (QWidget *t : tiles)
        names.append(static_cast<DiscoverAppTile *>(t)->displayName());
    return names;
}

} // namespace

// The Discover tab against the simulated player: the three lists, the tap rules, launches with
// their confirmation, refusal and time-out, the WebDAV and cloud-drive paths and the DAC page.
class DiscoverScreenTest : public QObject {
    Q_OBJECT
    NowPlayingSimRig rig{kDiscoverScreenHost};
    // These three are references to the rig's own pointers, so they follow when the rig replaces
    // an object. The rig must stay declared above them.
    std::unique_ptr<devicesim::DeviceSimulator> &sim = rig.sim;
    std::unique_ptr<MdnsDeviceProvider> &connection = rig.connection;
    std::unique_ptr<QWidget> &window = rig.window;
    std::unique_ptr<DacDeviceProvider> dac;
    Navigator *root = nullptr;
    // Clears itself when the window deletes the screen. root is a plain pointer and is valid from
    // open() until the window is reset.
    QPointer<DiscoverScreen> screen;
    int remoteControls = 0;

    QStringList toasts() const
    {
        QStringList out;
        for (const _ToastWidget *toast : window->findChildren<_ToastWidget *>())
            out.append(toast->message());
        return out;
    }
    // Succeeds as soon as the text is on screen, even if an earlier step put it there, so
    // successive steps need texts of their own.
    bool waitToast(const QString &text) const
    {
        return QTest::qWaitFor([&] { return toasts().contains(text); }, vhtest::waitBudget(4000));
    }
    // Pages are told apart by object name; no route or no page gives an empty string.
    QString topName() const
    {
        const Route *r = root->currentRoute();
        return r && r->page() ? r->page()->objectName() : QString();
    }
    // Also waits for the transition to end, so that a pop or tap that follows starts from a
    // settled page.
    bool waitTop(const QString &name) const
    {
        return QTest::qWaitFor([&] { return topName() == name && !root->isTransitionRunning(); }, vhtest::waitBudget(4000));
    }
    // Takes the name the player sends, not the one displayed. Callers use the result at once, so
    // the lists must have been loaded.
    DiscoverAppTile *tile(SubTab tab, const QString &app) const
    {
        return static_cast<DiscoverAppTile *>(screen->tileFor(tab, app));
    }
    void open()
    {
        window = std::make_unique<QWidget>();
        window->resize(402, 800);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        MdnsDeviceProvider *c = connection.get();
        DacDeviceProvider *d = dac.get();
        // The screen pointer is set inside the builder, when the navigator asks for the page. The
        // wait below therefore covers both the creation of the screen and the push animation.
        root->push(new AppPageRoute([this, c, d]() -> QWidget * {
            screen = new DiscoverScreen(c, d);
            return screen;
        }));
        QTRY_VERIFY_WITH_TIMEOUT(screen && !root->isTransitionRunning(), vhtest::waitBudget(3000));
    }
    void openLoaded()
    {
        open();
        // Asks for a library and for the end of loading, because a library from an earlier load
        // may be present while another load runs.
        QTRY_VERIFY_WITH_TIMEOUT(screen->library().has_value() && !screen->isLoading(), vhtest::waitBudget(5000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        QString error;
        QVERIFY2(rig.start(config, &error), qPrintable(error));
    }
    void cleanupTestCase()
    {
        dac.reset();
        rig.stop();
        DiscoverScreenHooks::resetToStandIns();
    }
    void init()
    {
        rig.fresh();
        dac = std::make_unique<DacDeviceProvider>();
        // Puts back everything a test may have changed here, such as recorded launches, refused
        // launches, the cloud sign-in and the WebDAV setting. The app list comes after it, since
        // this assignment would overwrite it.
        sim->storage() = devicesim::SimStorage();
        sim->storage().apps = Json::parse(kDiscoverScreenApps);
        remoteControls = 0;
        DiscoverScreenHooks::resetToStandIns();
        // Replaces the opening of the remote control by a counter that finishes at once, so tests
        // can tell how often it was asked for without a real page.
        DiscoverScreenHooks::startRemoteControl() = [this](QWidget *) -> QCoro::Task<> {
            ++remoteControls;
            co_return;
        };
    }
    void cleanup()
    {
        // The screen was given plain pointers to the connection and the DAC provider, so the
        // window that owns it goes first.
        rig.window.reset();
        screen = nullptr;
        dac.reset();
    }

    void listsGroupAndOrder()
    {
        openLoaded();
        // KUGOU HiFi first under its own name; the video group never shows.
        QCOMPARE(namesOf(screen->tiles(SubTab::streaming)),
                 (QStringList{QStringLiteral("KUGOU HiFi"), QStringLiteral("Velmora Radio"), QStringLiteral("Apple Music"),
                              QStringLiteral("NetEase Cloud Music")}));
        // All five entries of stream_app, NetEase included: being listed in the maker's group does
        // not remove it from this one.
        QCOMPARE(screen->tiles(SubTab::apps).size(), 5);
        // Qobuz has the string "false" as its flag, so the text has to be read; treating any
        // non-empty value as true would fail here.
        QVERIFY(!tile(SubTab::apps, QStringLiteral("Qobuz"))->isInstalled());
        // The built-in drives count as installed; another drive keeps the device's flag.
        QVERIFY(tile(SubTab::cloud, QStringLiteral("百度网盘"))->isInstalled());
        QVERIFY(tile(SubTab::cloud, QStringLiteral("WebDAV"))->isInstalled());
        QVERIFY(!tile(SubTab::cloud, QStringLiteral("OneDrive"))->isInstalled());
        QVERIFY(!screen->tileFor(SubTab::apps, QStringLiteral("爱奇艺")));
        // An app moved between groups follows the next reload, a tap on the tab.
        Json moved = Json::parse(kDiscoverScreenApps);
        moved["stream_app"].erase("Tidal");
        // The inner braces become a JSON object, because each item is a pair that starts with a
        // string.
        moved["vlm_music_app"].push_back({{"app_name", "Tidal"}, {"install", "true"}});
        sim->storage().apps = moved;
        // Created before the reload is started, so that its finishing signal cannot be missed.
        QSignalSpy loaded(screen.data(), &DiscoverScreen::libraryLoadFinished);
        screen->handleTabBecameVisible();
        QVERIFY(loaded.wait(vhtest::waitBudget(5000)));
        QVERIFY(tile(SubTab::streaming, QStringLiteral("Tidal")));
        QVERIFY(!tile(SubTab::apps, QStringLiteral("Tidal")));
    }

    void failedLoadsKeepTheLists_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        // Both answers carry code 0, a failure. A known message is turned into its own advice,
        // while a missing one falls back to the general text in the second row.
        QTest::newRow("disconnected") << QByteArray(R"({"code":0,"message":"device disconnected"})")
                                      << QStringLiteral("Device not connected, please connect first and try again");
        QTest::newRow("no message") << QByteArray(R"({"code":0})") << QStringLiteral("Failed to load streaming library");
    }
    void failedLoadsKeepTheLists()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        openLoaded();
        // Set after the first load has succeeded, so there are lists to keep. The body replaces
        // the answer to each later search request.
        sim->http().setFault(QStringLiteral("/apps/search"), devicesim::Fault::withBody(body));
        // A silent reload shows nothing; a loud one toasts. Both keep the lists.
        QSignalSpy loaded(screen.data(), &DiscoverScreen::libraryLoadFinished);
        screen->handleTabBecameVisible();
        QVERIFY(loaded.wait(vhtest::waitBudget(5000)));
        QVERIFY(toasts().isEmpty());
        QVERIFY(screen->tiles(SubTab::streaming).size() == 4);
        // The first argument makes this reload the loud one. The macro runs the coroutine to its
        // end, so the checks below see the finished state.
        VH_RUN_CORO(screen->_loadStreamingAppsLibrary(true, QStringLiteral("test")));
        QVERIFY(waitToast(toast));
        QCOMPARE(screen->tiles(SubTab::streaming).size(), 4);
        QVERIFY(!screen->isLoading() && !screen->isRefreshing());
    }

    void tapRules()
    {
        openLoaded();
        // Spotify only explains; an app that is not installed says so; neither reaches the player.
        tile(SubTab::apps, QStringLiteral("Spotify"))->click();
        QVERIFY(waitToast(S::of(screen).spotifyScreenMirroringUnsupported()));
        tile(SubTab::apps, QStringLiteral("Qobuz"))->click();
        QVERIFY(waitToast(S::of(screen).appNotInstalled(QStringLiteral("Qobuz"))));
        // Both toasts have been seen by now, so both taps have been handled and an empty list
        // really means that nothing was sent.
        QVERIFY(sim->storage().launched.isEmpty());
        // The same NetEase name opens the in-app page from the maker's tab, and launches from Apps.
        tile(SubTab::streaming, QStringLiteral("网易云音乐"))->click();
        QVERIFY(waitTop(QStringLiteral("netEaseMusicPage")));
        QVERIFY(sim->storage().launched.isEmpty());
        root->pop();
        // One remaining route means that Discover is on top again; the next tap waits for the
        // animation too.
        QTRY_VERIFY_WITH_TIMEOUT(root->routes().size() == 1 && !root->isTransitionRunning(), vhtest::waitBudget(3000));
        tile(SubTab::apps, QStringLiteral("网易云音乐"))->click();
        // Comparing the whole list also proves that there was exactly one launch. An entry is the
        // app name, a bar and the package name.
        QTRY_COMPARE_WITH_TIMEOUT(sim->storage().launched,
                                  QStringList{QStringLiteral("网易云音乐|com.netease.cloudmusic.iot")}, vhtest::waitBudget(4000));
        // Confirmed over HTTP at once: nothing stays launching, the dialog is gone, remote control follows.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLaunching(QStringLiteral("网易云音乐")) && !screen->isLoadingDialogOpen(),
                                 vhtest::waitBudget(4000));
        QTRY_COMPARE_WITH_TIMEOUT(remoteControls, 1, vhtest::waitBudget(3000));
        // KUGOU HiFi starts on the player without remote control, then opens in this app.
        tile(SubTab::streaming, QStringLiteral("酷狗音乐"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(sim->storage().launched.contains(QStringLiteral("酷狗音乐|com.velmora.kugouhifi")),
                                 vhtest::waitBudget(4000));
        // The count is still the 1 left by the NetEase launch, so KUGOU HiFi has added none.
        QCOMPARE(remoteControls, 1);
    }

    void cloudDrivePaths()
    {
        openLoaded();
        // The same tile is tapped twice: signed out it ends in a toast and a closed dialog, signed
        // in it opens the browser page.
        sim->storage().cloudSignedIn = false;
        tile(SubTab::cloud, QStringLiteral("百度网盘"))->click();
        QVERIFY(waitToast(S::of(screen).pleaseLoginBaiduOnDevice()));
        QVERIFY(!screen->isLoadingDialogOpen());
        sim->storage().cloudSignedIn = true;
        tile(SubTab::cloud, QStringLiteral("百度网盘"))->click();
        QVERIFY(waitTop(QStringLiteral("cloudStorageBrowseScreen-baidu")));
        root->pop();
        QTRY_VERIFY_WITH_TIMEOUT(root->routes().size() == 1 && !root->isTransitionRunning(), vhtest::waitBudget(3000));

        // WebDAV: the first listing opens the browser.
        tile(SubTab::cloud, QStringLiteral("WebDAV"))->click();
        // The storage is as init() left it, with WebDAV usable; the next test switches that off.
        QVERIFY(waitTop(QStringLiteral("cloudStorageBrowseScreen-webdav")));
        root->pop();
        QTRY_VERIFY_WITH_TIMEOUT(root->routes().size() == 1 && !root->isTransitionRunning(), vhtest::waitBudget(3000));
    }

    void webDavNotConfiguredAndFallback_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: the simulator's own answer
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("bar");     // empty: falls back to the player's app
        // Here the simulator's own reply is used, because neither a body nor a status is given.
        QTest::newRow("not configured, with message") << QByteArray() << 0 << QStringLiteral("Please configure WebDAV in the Files app first");
        QTest::newRow("not configured, no message")
            << QByteArray(R"({"isSuccess":false,"message":"","errorCode":"webdav_not_configured"})") << 0
            << QStringLiteral("Please configure WebDAV in the Files app first");
        QTest::newRow("listing fails") << QByteArray() << 500 << QString();
        // Looks like an empty folder, but it does not say that it succeeded, so it counts as a
        // failed listing and the player's app is launched instead.
        QTest::newRow("listing without explicit success") << QByteArray(R"({"folders":[],"files":[]})") << 0 << QString();
    }
    void webDavNotConfiguredAndFallback()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, bar);
        openLoaded();
        sim->storage().webDavConfigured = false;
        // A status wins over a body. With 0 and an empty body no fault is set, and the simulator
        // answers according to webDavConfigured.
        if (status)
            sim->http().setFault(QStringLiteral("/server/list/folder"), devicesim::Fault::withStatus(status));
        else if (!body.isEmpty())
            sim->http().setFault(QStringLiteral("/server/list/folder"), devicesim::Fault::withBody(body));
        tile(SubTab::cloud, QStringLiteral("WebDAV"))->click();
        if (!bar.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!window->findChildren<SnackBar *>().isEmpty(), vhtest::waitBudget(4000));
            QCOMPARE(window->findChildren<SnackBar *>().constLast()->message(), bar);
            // A missing configuration must stop at the message and not go on to the launch used
            // for other failures.
            QVERIFY(sim->storage().launched.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(sim->storage().launched, QStringList{QStringLiteral("WebDAV|")}, vhtest::waitBudget(4000));
            QTRY_COMPARE_WITH_TIMEOUT(remoteControls, 1, vhtest::waitBudget(3000));
        }
        // Applies to both outcomes: neither the message nor the fallback may leave the loading
        // dialog open.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoadingDialogOpen(), vhtest::waitBudget(3000));
    }

    void refusedLaunch()
    {
        openLoaded();
        sim->storage().refuseLaunches = true;
        tile(SubTab::apps, QStringLiteral("Tidal"))->click();
        // The toast marks the end of the attempt, so the state below can be checked without
        // further waiting.
        QVERIFY(waitToast(S::of(screen).sendLaunchCommandFailed()));
        QVERIFY(!screen->isLaunching(QStringLiteral("Tidal")));
        QVERIFY(!screen->isLoadingDialogOpen());
        QCOMPARE(remoteControls, 0);
    }

    void videoAppOpensTheFullScreenRemote()
    {
        int remotes = 0;
        // The builder is stored outside this test and refers to the local counter, so the last
        // line of the test removes it again.
        PlayerNavigator::setPageBuilder(PlayerNavigator::Page::fullscreenPlayer, [&remotes]() -> QWidget * {
            ++remotes;
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("fullscreenRemote"));
            return page;
        });
        openLoaded();
        tile(SubTab::apps, QStringLiteral("芒果TV"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(sim->storage().launched.contains(QStringLiteral("芒果TV|")), vhtest::waitBudget(4000));
        QCOMPARE(remotes, 0); // not before its 500 ms
        QVERIFY(waitTop(QStringLiteral("fullscreenRemote")));
        QCOMPARE(remotes, 1);
        // The video app takes the usual remote-control step as well as opening the full-screen
        // page, once each.
        QCOMPARE(remoteControls, 1);
        PlayerNavigator::setPageBuilder(PlayerNavigator::Page::fullscreenPlayer, nullptr);
    }

    // Over the WebSocket the player confirms later, or never; each time-out acts only on its own launch.
    void webSocketLaunchTimeOutAndToken()
    {
        // The realtime session is opened for the connected player, so the connection comes first.
        // QCoro::waitFor keeps the event loop running until each task is done.
        QVERIFY(QCoro::waitFor(connection->connectToDevice(rig.player())));
        QVERIFY(QCoro::waitFor(connection->realtime().ensureRealtimeSession(QStringLiteral("discover"))));
        QTRY_VERIFY_WITH_TIMEOUT(connection->realtime().isWebSocketConnected(), vhtest::waitBudget(5000));
        openLoaded();
        // Short enough to wait for in a test. The 1500 in the timing arithmetic below is this same
        // limit and has to change with it.
        screen->setLaunchTimeoutMs(1500);
        // The simulator now sends no confirmation of its own; the test broadcasts one when it
        // wants it. The HTTP fault on the next line keeps the launch from being confirmed over
        // that path.
        sim->dispatch().manual = true;
        sim->http().setFault(QStringLiteral("/music/command"), devicesim::Fault::withStatus(500));
        const QString tidal = QStringLiteral("Tidal");

        // Never confirmed: the time-out ends it.
        tile(SubTab::apps, tidal)->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLaunching(tidal) && screen->isLoadingDialogOpen(), vhtest::waitBudget(3000));
        QVERIFY(tile(SubTab::apps, tidal)->isLaunching());
        QVERIFY(waitToast(S::of(screen).appLaunchTimeout(tidal)));
        QVERIFY(!screen->isLaunching(tidal) && !screen->isLoadingDialogOpen());

        // Confirmed, then launched again at once: the first launch's timer leaves the second alone.
        QElapsedTimer clock;
        // Started before the tap, so the clock is never behind the first launch's own timer.
        clock.start();
        tile(SubTab::apps, tidal)->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLaunching(tidal), vhtest::waitBudget(3000));
        // The second argument is the verdict: true confirms the launch, while the false further
        // down makes it fail with the retry message.
        sim->broadcast(devicesim::confirmationMessage(QStringLiteral("streamingMedia"), true, devicesim::SimDispatch::Style::Text));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLaunching(tidal), vhtest::waitBudget(3000));
        QTRY_COMPARE_WITH_TIMEOUT(remoteControls, 1, vhtest::waitBudget(3000));
        tile(SubTab::apps, tidal)->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen->isLaunching(tidal), vhtest::waitBudget(3000));
        const qint64 secondStart = clock.elapsed();
        // Past the first launch's limit, the second still waits (when the machine kept up with the clock).
        QTest::qWait(int(std::max<qint64>(0, 1500 - clock.elapsed())) + 200);
        if (clock.elapsed() - secondStart < 1400)
            QVERIFY(screen->isLaunching(tidal));
        sim->broadcast(devicesim::confirmationMessage(QStringLiteral("streamingMedia"), false, devicesim::SimDispatch::Style::Text));
        QVERIFY(waitToast(S::of(screen).appLaunchFailedRetry(tidal)));
        QVERIFY(!screen->isLaunching(tidal));
        // The simulator serves all tests of the class, and init() itself renews its storage but
        // not this switch.
        sim->dispatch().manual = false;
    }

    void dacModeBothWays()
    {
        connection->setState(std::nullopt, false, false, false);
        // The third argument is what turns DAC mode on here and off at the end of the test. It is
        // set before the screen exists, and open() is used because openLoaded() would wait for
        // lists this mode does not fetch.
        dac->setState(false, std::nullopt, true);
        open();
        QTRY_COMPARE_WITH_TIMEOUT(screen->mode(), DiscoverScreen::Mode::dac, vhtest::waitBudget(3000));
        // In DAC mode the tab visit loads nothing.
        sim->http().clearRequests();
        screen->handleTabBecameVisible();
        // The absence of a request cannot be polled for, so a fixed time is allowed for one to
        // arrive.
        QTest::qWait(100);
        QVERIFY(sim->http().requests(QStringLiteral("/apps/search")).isEmpty());
        screen->findChild<DiscoverAppTile *>(QStringLiteral("discover-dac-spotify"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->mode(), DiscoverScreen::Mode::spotify, vhtest::waitBudget(3000));
        QVERIFY(screen->spotifyPage());
        // A player that connects brings the normal tab back; when it goes, the Spotify page returns.
        DeviceClients::instance().http().setMdnsDevice(rig.player());
        connection->setState(rig.player(), false, true, true);
        QTRY_COMPARE_WITH_TIMEOUT(screen->mode(), DiscoverScreen::Mode::normal, vhtest::waitBudget(3000));
        QTRY_VERIFY_WITH_TIMEOUT(screen->library().has_value(), vhtest::waitBudget(5000));
        connection->setState(std::nullopt, false, false, false);
        // The screen goes back to the Spotify page and not to the DAC page, so it has kept its
        // place while the player was connected.
        QTRY_COMPARE_WITH_TIMEOUT(screen->mode(), DiscoverScreen::Mode::spotify, vhtest::waitBudget(3000));
        // The lists outlive the connection. The tap on Tidal at the end relies on it, as its tile
        // has to exist with no player present.
        QVERIFY(screen->library().has_value());
        screen->spotifyPage()->backButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->mode(), DiscoverScreen::Mode::dac, vhtest::waitBudget(3000));
        // Without a player the normal tab's actions say so.
        dac->setState(false, std::nullopt, false);
        QTRY_COMPARE_WITH_TIMEOUT(screen->mode(), DiscoverScreen::Mode::normal, vhtest::waitBudget(3000));
        tile(SubTab::apps, QStringLiteral("Tidal"))->click();
        QVERIFY(waitToast(S::of(screen).deviceNotConnectedPleaseTryAgain()));
    }
};

// The moc include below has to follow the class, since Q_OBJECT is used in a .cpp file.
VH_TEST_CLASS(DiscoverScreenTest)
#include "discover_screen_test.moc"
