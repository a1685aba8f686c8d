/*
 * Starts a simulated player in this process, stores it as the last connected device, then drives
 * the full app from start-up to the lyrics page and back with real mouse clicks. The simulator
 * belongs to the fixture and must be running before the app is built, since the app finds it
 * through the saved preferences. One coroutine walks through the screens, and each step waits for
 * a visible condition before the next click.
 */
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/player_navigator.h"
#include "screens/lyrics/lyrics_list.h"
#include "screens/lyrics/lyrics_page.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_cover.h"
#include "screens/shell/main_tab_view.h"
#include "providers/music_provider.h"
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

// Both the simulator's listening address and the saved device's address, so the two sides must
// keep sharing this constant.
const QString kLyricsDemoHost = QStringLiteral("127.0.34.5");

} // namespace

// The lyrics view as the demo shows it: the whole app against the demo's player, the user opens
// the player, clicks its cover, reads the lyrics of the playing song and clicks a line to go back.
class LyricsDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Must run before RootRig builds the app. Name, model and serial repeat the values given
        // to the simulator in initTestCase; change them together.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kLyricsDemoHost, 5000, QStringLiteral("VX-100"),
                                      QStringLiteral("VLM0000034"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The predicate also stores the pointer it finds, so shell is non-null once the wait
        // succeeds.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        // The player needs a current song, or there would be no lyrics to load.
        VH_CO_VERIFY(co_await waitFor([&] { return app->musicProvider()->currentMusic().has_value(); }, 15s));
        PlayerNavigator::openNowPlaying(shell);
        MusicScreen *player = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (player = rig.window->findChild<MusicScreen *>()) != nullptr && player->isVisible(); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return player->cover()->isVisible(); }, 5s));
        QTest::mouseClick(player->cover(), Qt::LeftButton);
        LyricsPage *page = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (page = player->lyricsPage()) != nullptr && page->isVisible(); }, 5s));
        // A missing lyric and one without lines both keep waiting; on timeout the message names
        // the page's load state.
        VH_CO_VERIFY2(co_await waitFor([&] { return page->lyric() && !page->lyric()->lines.isEmpty(); }, 10s),
                      qPrintable(lyricLoadStateName(page->lyricLoadState())));
        VH_CO_VERIFY(co_await waitFor([&] { return page->transitionValue() >= 1.0; }, 5s));
        co_await QCoro::sleepFor(800ms);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/lyrics"));
        QDir().mkpath(dir);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("lyrics_demo_app.png"))));
        QWidget *viewport = page->listView()->viewport();
        // Mouse events of a scroll area arrive at its viewport, so the click goes there, at the
        // centre where lyric lines lie.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() / 2, viewport->height() / 2));
        VH_CO_VERIFY(co_await waitFor([&] { return !player->showsLyrics(); }, 5s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kLyricsDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000034");
        config.songs = 60;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        // Routes and demo content are in place before start(), so the first request already meets
        // them.
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_sim.reset(); }

    // The lambda just returns demoBody's task and is no coroutine itself, so nothing in the
    // running coroutine depends on the lambda's capture.
    void lyricsFromTheCover() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 60000); }
};

VH_TEST_CLASS(LyricsDemoTest)

#include "lyrics_demo_test.moc"
