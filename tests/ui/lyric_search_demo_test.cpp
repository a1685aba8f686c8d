/*
 * Walks the app with simulated clicks and a key press, taking a screenshot at three stops. The
 * walk is one coroutine: each step waits for the widget it needs, keeps the pointer and acts on
 * it, so the steps cannot be reordered. The simulator is started once for the class, and the app
 * finds it through the saved device. Results are checked on both sides, in the simulator's record
 * of applied candidates and in what the app shows.
 */
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/player_navigator.h"
#include "screens/lyrics/lyric_candidate_card.h"
#include "screens/lyrics/lyric_search_sheets.h"
#include "screens/lyrics/lyrics_button.h"
#include "screens/lyrics/lyrics_list.h"
#include "screens/lyrics/lyrics_page.h"
#include "screens/music_ai_encyclopedia/music_ai_encyclopedia_screen.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_cover.h"
#include "screens/shell/main_tab_view.h"
#include "providers/music_provider.h"
#include "sim_demo_state.h"
#include "sim_lyrics_routes.h"
#include "sim_music_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

const QString kDemoHost = QStringLiteral("127.0.36.6");

void shoot(QWidget *window, const QString &name)
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/lyric_search"));
    QDir().mkpath(dir);
    QVERIFY(vhtest::saveShot(window->grab(), QDir(dir).filePath(name + QStringLiteral(".png"))));
}

} // namespace

// The demo walk: the whole app against the demo's player; from the player to its lyrics, a
// search by hand and a picked candidate; then from the player to the song's encyclopedia.
class LyricSearchDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Checks use VH_CO_VERIFY because the plain return inside QVERIFY is not allowed in a
    // coroutine.
    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Saved before the rig builds the app, so the app has a player to connect to. Name, model
        // and serial number repeat the literals in initTestCase(); change them together.
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kDemoHost, 5000, QStringLiteral("VX-100"),
                                      QStringLiteral("VLM0000036"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The condition assigns the pointer as it tests it, so shell is set once the wait
        // succeeds. The later waits for widgets work the same way.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        // A usable connection does not yet mean a known song, and the search further down works
        // with what is playing.
        VH_CO_VERIFY(co_await waitFor([&] { return app->musicProvider()->currentMusic().has_value(); }, 15s));
        PlayerNavigator::openNowPlaying(shell);
        MusicScreen *player = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (player = rig.window->findChild<MusicScreen *>()) != nullptr && player->isVisible(); }, 5s));
        VH_CO_VERIFY(co_await waitFor([&] { return player->cover()->isVisible(); }, 5s));
        QTest::mouseClick(player->cover(), Qt::LeftButton);
        LyricsPage *page = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (page = player->lyricsPage()) != nullptr && page->isVisible(); }, 5s));
        // Waits for the page to finish moving as well as loading, so the next click does not land
        // on a page in transition.
        VH_CO_VERIFY(co_await waitFor([&] { return page->transitionValue() >= 1.0 && !page->isLoadingLyric(); }, 10s));

        // The card's search button, then Search with what plays.
        auto *search = page->findChild<LyricsButton *>(QStringLiteral("lyrics-song-info-search-button"));
        VH_CO_VERIFY(search);
        QTest::mouseClick(search, Qt::LeftButton);
        NetworkLyricSearchSheet *sheet = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (sheet = rig.window->findChild<NetworkLyricSearchSheet *>()) != nullptr && sheet->isVisible(); }, 5s));
        // isVisible() turns true as soon as the sheet is shown, so the pause gives it time to
        // settle before the screenshot and the click.
        co_await QCoro::sleepFor(400ms);
        shoot(rig.window.get(), QStringLiteral("demo_search_sheet"));
        auto *go = sheet->findChild<QAbstractButton *>(QStringLiteral("lyric-search-button"));
        VH_CO_VERIFY(go);
        QTest::mouseClick(go, Qt::LeftButton);
        LyricCandidateCard *card = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (card = rig.window->findChild<LyricCandidateCard *>()) != nullptr && card->isVisible(); }, 10s));
        co_await QCoro::sleepFor(400ms);
        shoot(rig.window.get(), QStringLiteral("demo_results"));
        // Copied before the click, because picking a candidate may destroy the card.
        const QString candidateId = card->candidate().candidateId;
        QTest::mouseClick(card, Qt::LeftButton);
        // First the player must have recorded the pick, then the page must have loaded lyrics with
        // at least one line. Either check alone would miss a failure on the other side.
        VH_CO_VERIFY(co_await waitFor([&] { return m_sim->lyrics().appliedCandidates.values().contains(candidateId); }, 10s));
        VH_CO_VERIFY(co_await waitFor([&] { return page->lyric() && !page->lyric()->lines.isEmpty() && !page->isLoadingLyric(); }, 10s));

        // Back to the player, then its encyclopedia entry.
        QWidget *viewport = page->listView()->viewport();
        co_await QCoro::sleepFor(400ms);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() / 2, viewport->height() / 2));
        VH_CO_VERIFY(co_await waitFor([&] { return !player->showsLyrics(); }, 5s));
        auto *entry = player->findChild<QAbstractButton *>(QStringLiteral("player-ai-encyclopedia-icon"));
        VH_CO_VERIFY(entry);
        // The button can be found while it is still hidden, so being visible is a separate wait
        // before the click.
        VH_CO_VERIFY(co_await waitFor([&] { return entry->isVisible(); }, 5s));
        QTest::mouseClick(entry, Qt::LeftButton);
        MusicAiEncyclopediaScreen *encyclopedia = nullptr;
        // The screen can be visible before its text has arrived; waiting for content keeps the
        // screenshot from showing an empty page.
        VH_CO_VERIFY(co_await waitFor([&] {
            return (encyclopedia = rig.window->findChild<MusicAiEncyclopediaScreen *>()) != nullptr && encyclopedia->isVisible()
                && !encyclopedia->content().isEmpty();
        }, 10s));
        co_await QCoro::sleepFor(500ms);
        shoot(rig.window.get(), QStringLiteral("demo_encyclopedia"));
        QTest::keyClick(encyclopedia, Qt::Key_Escape);
        // Finding no such widget means the screen was destroyed, not just hidden.
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<MusicAiEncyclopediaScreen *>() == nullptr; }, 5s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes the language before any app widget exists, so the screenshots do not depend on the
        // system locale.
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000036");
        config.songs = 60;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        // When this fails, Qt Test skips the test functions, so the walk never runs without a
        // player.
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_sim.reset(); }

    // The lambda only passes on the task of demoBody() and is not a coroutine itself, so the walk
    // does not depend on the lifetime of the closure.
    void searchAndEncyclopediaFromThePlayer() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 90000); }
};

VH_TEST_CLASS(LyricSearchDemoTest)

#include "lyric_search_demo_test.moc"
