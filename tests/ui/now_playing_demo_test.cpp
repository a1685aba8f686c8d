/*
 * Runs the whole app against a simulated player and walks through the now-playing page with clicks
 * and direct calls, as one coroutine. The simulator is started once with demo data, and the app
 * finds it through the device saved in the preferences. Each action is followed by a wait for its
 * visible result before the next one starts, since navigation, network traffic and device state
 * all change asynchronously. The simulator's own playback state serves as the reference for what
 * the app should show. Two screenshots are saved along the way.
 */
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_options.h"
#include "screens/music_screen/music_screen_queue_sheet.h"
#include "screens/music_screen/transport_row.h"
#include "screens/shell/main_tab_view.h"
#include "screens/shell/mini_player_card.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "providers/music_provider.h"
#include "sim_demo_state.h"
#include "sim_music_routes.h"
#include "sim_playback_routes.h"
#include "support/coro_test.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// Used both for the simulator and for the saved device, which must agree or the app would look for
// the player elsewhere.
const QString kNowPlayingDemoHost = QStringLiteral("127.0.28.4");

// The widget of the given type on the root navigator's top route, once no transition runs.
template <class W>
W *onTop(MyApp *app)
{
    // Null means "not yet" rather than an error, so callers poll it inside waitFor(). During a
    // transition it also returns null, which keeps clicks off a page that is still moving.
    Navigator *root = app->rootNavigator();
    const Route *top = root->currentRoute();
    if (!top || !top->page() || root->isTransitionRunning())
        return nullptr;
    // The page itself is tried first because findChild() searches descendants only.
    if (auto *w = qobject_cast<W *>(top->page()))
        return w;
    // Looks at the top route alone. A music page lying under a sheet is not found, so getting it
    // back from here proves that the sheet is closed.
    return top->page()->findChild<W *>();
}

MiniPlayerCard *visibleMiniPlayer(QWidget *window)
{
    // More than one card can exist in the window, so hidden ones and ones without any size are
    // passed over.
    for (MiniPlayerCard *card : window->findChildren<MiniPlayerCard *>())
        if (card->isVisible() && card->width() > 0 && card->height() > 0)
            return card;
    return nullptr;
}

} // namespace

// The now-playing page as the demo shows it: the whole app against the demo's player, the user
// taps the mini player, opens the play queue, plays another row there, then opens the song's
// options and its details.
class NowPlayingDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> demoBody()
    {
        PreferencesUtils &prefs = PreferencesUtils::instance();
        prefs.init();
        // Has to be saved before the rig creates the app. Name, address, model and serial number
        // repeat the values given to the simulator in initTestCase().
        prefs.saveLastConnectedDevice(QStringLiteral("Velmora Player"), kNowPlayingDemoHost, 5000, QStringLiteral("VX-100"),
                                      QStringLiteral("VLM0000284"));
        RootRig rig(fastTimings(), true);
        MyApp *app = rig.app;
        MainTabView *shell = nullptr;
        // The lambda also assigns the pointer, so once the wait succeeds shell is set. The same
        // pattern is used for the other widgets below.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(app)) != nullptr; }, 20s));
        VH_CO_VERIFY(co_await waitFor([&] { return app->isHttpMainPathUsable(); }, 15s));
        VH_CO_VERIFY(co_await waitFor([&] { return !app->isConnectingDialogVisible(); }, 5s));
        // The mini player is looked for only after the provider has a song.
        VH_CO_VERIFY(co_await waitFor([&] { return app->musicProvider()->currentMusic().has_value(); }, 15s));

        // The mini player opens the page.
        MiniPlayerCard *mini = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (mini = visibleMiniPlayer(rig.window.get())) != nullptr; }, 10s));
        co_await QCoro::sleepFor(300ms);
        // The point is worked out from the card's size: a card 360 wide and 60 high is clicked at
        // (120, 30).
        QTest::mouseClick(mini, Qt::LeftButton, {}, QPoint(mini->width() / 3, mini->height() / 2));
        MusicScreen *player = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (player = onTop<MusicScreen>(app)) != nullptr && player->isVisible(); }, 5s));

        // The queue sheet shows the device's queue with the playing row marked.
        player->transport()->queueButton()->click();
        PlaylistSheet *sheet = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (sheet = onTop<PlaylistSheet>(app)) != nullptr; }, 5s));
        PlaylistSheetController *queue = player->queue();
        // Three conditions, since a finished first load alone would not rule out another load in
        // progress or a sheet that has not yet switched to its list.
        VH_CO_VERIFY(co_await waitFor([&] { return queue->hasLoaded() && !queue->isLoading() && sheet->bodyState() == 2; }, 10s));
        // A copy taken before the tap; its entries are indices into the library's song list and
        // are used again below to find the title.
        const QList<int> deviceQueue = m_sim->playback().queue;
        VH_CO_COMPARE(int(queue->items().size()), int(deviceQueue.size()));
        VH_CO_VERIFY(queue->currentRowIndex() == m_sim->playback().currentIndex);

        // A tap on another row plays it on the device; the sheet stays open and marks it.
        const int target = (m_sim->playback().currentIndex + 2) % int(deviceQueue.size());
        PlaylistListView *list = sheet->list();
        // The target lies two rows on and wraps around: with 5 rows and index 4 it is (4 + 2) % 5
        // = 1. It differs from the playing row as long as the queue has at least three entries.
        list->animateTo(target);
        // The scrolling is animated. A click before the row's centre is inside the viewport would
        // miss the row, so its rectangle is also read again for the click.
        VH_CO_VERIFY(co_await waitFor([&] { return list->viewport()->rect().contains(list->rowRect(target).center()); }, 5s));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(target).center());
        // First the device must have taken the command; the wait after it covers the way back,
        // until the app's queue marks the new row.
        VH_CO_VERIFY2(co_await waitFor([&] { return m_sim->playback().currentIndex == target; }, 10s),
                      qPrintable(QString::number(m_sim->playback().currentIndex)));
        VH_CO_VERIFY(co_await waitFor([&] { return queue->currentRowIndex() == target; }, 10s));
        // Comparing pointers shows it is the very same sheet, not one closed and opened again.
        VH_CO_VERIFY(onTop<PlaylistSheet>(app) == sheet);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/now_playing"));
        QDir().mkpath(dir);
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("demo_queue_sheet.png"))));
        app->rootNavigator()->maybePop();
        // Checks both the navigator and the queue's own flag, which have to agree that the sheet
        // is gone.
        VH_CO_VERIFY(co_await waitFor([&] { return onTop<MusicScreen>(app) == player && !queue->isSheetOpen(); }, 5s));

        // The more button opens the options of what now plays; its details follow from there.
        const QString playing = m_sim->library().songs().at(deviceQueue.at(target)).title;
        // The options act on the current song, so the provider must have caught up with the device
        // before they are opened.
        VH_CO_VERIFY(co_await waitFor([&] { return app->musicProvider()->currentMusic()
                                                   && app->musicProvider()->currentMusic()->displayTitle() == playing; }, 10s));
        player->_handleMorePress();
        MusicOptionsBottomSheet *options = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (options = onTop<MusicOptionsBottomSheet>(app)) != nullptr; }, 5s));
        // Found by object name, which does not depend on the language of the label.
        QAbstractButton *details = options->findChild<QAbstractButton *>(QStringLiteral("musicOption_show_details"));
        VH_CO_VERIFY(details != nullptr);
        details->click();
        NowPlayingMusicDetailSheet *detail = nullptr;
        VH_CO_VERIFY(co_await waitFor([&] { return (detail = onTop<NowPlayingMusicDetailSheet>(app)) != nullptr; }, 5s));
        VH_CO_COMPARE(detail->music().displayTitle(), playing);
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(vhtest::saveShot(rig.window->grab(), QDir(dir).filePath(QStringLiteral("demo_details_sheet.png"))));
        app->rootNavigator()->maybePop();
        // A single pop must lead back to the page, so the options sheet may not be left lying
        // under the details.
        VH_CO_VERIFY(co_await waitFor([&] { return onTop<MusicScreen>(app) == player; }, 5s));
        // The page's delayed reads end before the window goes.
        co_await QCoro::sleepFor(500ms);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any app is built, so its texts are English from the start.
        S::activate(QStringLiteral("en"));
        devicesim::SimConfig config;
        config.address = QHostAddress(kNowPlayingDemoHost);
        config.name = QStringLiteral("Velmora Player");
        config.model = QStringLiteral("VX-100");
        config.sn = QStringLiteral("VLM0000284");
        config.songs = 60;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // Routes and demo state are in place before start(), so the app's first request already
        // meets the complete device.
        devicesim::installMusicRoutes(*m_sim);
        devicesim::demo::apply(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_sim.reset(); }

    void queueAndOptionsFromTheMiniPlayer() { vhtest::runCoro([this]() -> QCoro::Task<> { return demoBody(); }, 90000); }
};

VH_TEST_CLASS(NowPlayingDemoTest)

#include "now_playing_demo_test.moc"
