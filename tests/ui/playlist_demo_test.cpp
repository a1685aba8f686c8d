/*
 * Starts the whole app against a simulated player on loopback and walks through the demo playlists
 * as a user would, by clicks. The simulator is started once in initTestCase with the demo state
 * applied, and the body saves the same device in the preferences before it builds the app. From
 * there each step waits for its page to be visible and in the right view before it clicks on. Two
 * screenshots are written on the way, and the last checks look at what the player was asked and at
 * the highlighted row.
 */
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/device/device_screen_state.h"
#include "screens/playlist/my_playlist_screen.h"
#include "screens/playlist/playlist_songs_screen.h"
#include "screens/shell/main_tab_view.h"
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

const QString kPlaylistDemoHost = QStringLiteral("127.0.201.3");

} // namespace

// The playlists as the demo shows them: from the Home tab's playlists shortcut to the list of
// the player's playlists, into one, and a tap on a song that the player then plays.
class PlaylistDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Host, name, model and serial number repeat the simulator's config in initTestCase. They
        // are stored before the rig is built, so the app starts with a known last device.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kPlaylistDemoHost, 5000, QStringLiteral("VX-100"),
                                      QStringLiteral("VLM0002013"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The predicate assigns shell as it polls, so the pointer is set once this wait has
        // passed. The next two waits make sure that HTTP is usable and that no connecting dialog
        // still covers the page to be clicked.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/playlists"));
        QDir().mkpath(dir);

        QAbstractButton *shortcut = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            QWidget *home = shell->tabRootPage(MainTabView::home);
            // The button is looked up again on each poll because the home page may not exist yet.
            shortcut = home ? home->findChild<QAbstractButton *>(QStringLiteral("home-feature-playlist")) : nullptr;
            return shortcut && shortcut->isVisible();
        }, 10s));
        shortcut->click();
        MyPlaylistScreen *list = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            list = rig.window->findChild<MyPlaylistScreen *>();
            return list && list->isVisible() && list->view() == MyPlaylistScreen::View::list;
        }, 10s));
        VH_CO_COMPARE(list->playlists().size(), 2);
        VH_CO_COMPARE(list->playlists().at(1).name, QStringLiteral("Weekend Drive"));
        // The waits above check visibility and view only; the pause leaves time for a running
        // transition before the window is grabbed.
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("playlist_demo_list.png"))));

        QTest::mouseClick(list->rows().at(1), Qt::LeftButton, {}, QPoint(120, 30));
        PlaylistSongsScreen *songs = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] {
            songs = rig.window->findChild<PlaylistSongsScreen *>();
            return songs && songs->isVisible() && songs->view() == PlaylistSongsScreen::View::songs;
        }, 10s));
        VH_CO_COMPARE(songs->songs().size(), 12);

        // A tap on the third song: the player plays the playlist from there.
        m_sim->http().clearRequests();
        // The click goes to the list view itself and is aimed through rowRect; row 2 is the third
        // song, counted from 0.
        PlaylistSongListView *view = songs->songList();
        const QRect row = view->rowRect(2);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(row.left() + 100, row.center().y()));
        VH_CO_VERIFY(co_await waitFor([&] {
            // Other actions can arrive on the same path, so the recorded requests are searched for
            // a match and their number is not checked.
            for (const devicesim::RecordedRequest &r : m_sim->http().requests(QStringLiteral("/music/command")))
                if (r.queryValue(QStringLiteral("action")) == QLatin1String("play_music_all")
                    && r.queryValue(QStringLiteral("music_all_type")) == QLatin1String("playlist"))
                    return true;
            return false;
        }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return songs->highlightedIndex() == 2; }, 8s));
        co_await QCoro::sleepFor(400ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("playlist_demo_songs.png"))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kPlaylistDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0002013");
        config.songs = 30;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        DeviceScreenState::Services services;
        // The default scan is replaced by one that finishes at once with no value, so no real
        // network scan runs beside the test.
        services.startScanIfIdle = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
        DeviceScreenState::setDefaultServices(services);
    }
    void cleanupTestCase()
    {
        DeviceScreenState::setDefaultServices({});
        m_sim.reset();
    }

    // The waits in the body add up to 83 s at most (20 + 15 + 5 + 10 + 10 + 10 + 5 + 8), plus 0.8
    // s of pauses, so a failing wait reports itself before the 90 s limit.
    void playlistsFromTheHomeTab() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 90000); }
};

VH_TEST_CLASS(PlaylistDemoTest)

#include "playlist_demo_test.moc"
