/*
 * Opens the queue sheet of a real MusicScreen over the simulated player and saves a PNG of each
 * state it can show. build() makes a fresh window with its providers, navigator and screen, and
 * openSheet(), loaded() and closeSheet() then wait for the sheet to reach a known point.
 * Short-lived states are held still by delaying the simulator's answers, checked, and grabbed
 * before the answer arrives. The slots share the rig and the pointers into its window, so build()
 * has to run first and the window is dropped at the end of each slot.
 */
#include "data/models/music_model.h"
#include "generated/l10n/app_localizations.h"
#include "core/utils/task_utils.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_queue_rules.h"
#include "screens/music_screen/music_screen_queue_sheet.h"
#include "screens/music_screen/transport_row.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"
#include "support/coro_test.h"
#include "support/still_window.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include "device_simulator.h"
#include "now_playing_sim_rig.h"
#include "sim_playback_routes.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace MusicScreenQueue;

namespace {

const QString kHost = QStringLiteral("127.0.152.40");

QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/now_playing"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// The queue sheet against the simulated player in the three themes and in English, Chinese and
// Arabic: the loaded list with its playing row, the first page loading, a row being removed, more
// rows loading, a clear running and the empty queue it leaves.
class NowPlayingQueueScreenshotsTest : public QObject {
    Q_OBJECT
    NowPlayingSimRig rig{kHost};
    // Published to the window as a raw pointer, so it has to live as long as the window does. For
    // that reason cleanupTestCase() stops the rig before it resets this.
    std::unique_ptr<ThemeProvider> theme;
    // Not owned here: the navigator is a child of rig.window and dies with it, so the slots set
    // this to null before they reset the window.
    Navigator *root = nullptr;
    // A QPointer becomes null by itself when the screen is destroyed, so build() can test it while
    // it waits for the route to create one.
    QPointer<MusicScreen> screen;

    devicesim::SimPlayback &playback() { return rig.sim->playback(); }
    PlaylistSheetController *queue() const { return screen->queue(); }

    // The sheet is already visible while it slides in. The second wait lets the transition end, so
    // that shots show it at rest and closeSheet() does not pop in the middle of a move.
    bool openSheet()
    {
        screen->transport()->queueButton()->click();
        return QTest::qWaitFor([this] { return screen->queueSheet() && screen->queueSheet()->isVisible(); },
                               vhtest::waitBudget(3000))
               && QTest::qWaitFor([this] { return !root->isTransitionRunning(); }, vhtest::waitBudget(3000));
    }
    bool loaded()
    {
        // Both flags are needed, so that a load still under way does not count as done.
        return QTest::qWaitFor([this] { return queue()->hasLoaded() && !queue()->isLoading(); }, vhtest::waitBudget(8000));
    }
    bool closeSheet()
    {
        // Pops whatever route is on top, so it may be called only while the sheet is open;
        // otherwise the screen itself would go.
        root->pop();
        return QTest::qWaitFor([this] { return !queue()->isSheetOpen() && !root->isTransitionRunning(); },
                               vhtest::waitBudget(3000));
    }
    void save(const QString &name)
    {
        // qWait() runs the event loop, which lets pending layout and painting finish before the
        // grab. A failed check below returns from save() only; the calling slot is marked as
        // failed but runs on.
        QTest::qWait(120);
        QVERIFY(vhtest::saveShot(rig.window->grab().toImage(), QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
    }

    // A page over the simulated player in one theme, direction and window size.
    bool build(AppTheme t, Qt::LayoutDirection direction, QSize size)
    {
        rig.fresh();
        // The simulator lives through the whole class, so a delay or scripted rows left by an
        // earlier slot have to be cleared here.
        playback().pageDelayMs = 0;
        playback().rawRows.reset();
        // The capabilities are fetched before the screen exists, so what the device can do is
        // known when the sheet is first drawn. The provider is passed as a parameter and not
        // captured, because a coroutine keeps its parameters but not the captures of a temporary
        // lambda.
        VH_RUN_CORO([](MdnsDeviceProvider *c) -> QCoro::Task<> { co_await c->resolveServiceCapabilities(true); }(rig.connection.get()));
        theme = std::make_unique<ThemeProvider>();
        theme->setTheme(t);
        MusicModel::Overrides o;
        o.artist = QStringLiteral("Artist");
        o.duration = 200000;
        // Song 3 goes with the index 2 that the slots pass to scriptRawQueue(): names count from
        // 1, indexes from 0.
        rig.music->setCurrentPlayingMusic(MusicModel(QStringLiteral("Song 3"), QStringLiteral("/m/song3.flac")).copyWith(o));
        rig.window = std::make_unique<QWidget>();
        rig.window->setLayoutDirection(direction);
        rig.window->resize(size);
        // The providers are published on the window before the navigator and the screen are built
        // inside it, so they can be found from the start.
        AppScope::publish(rig.window.get(), theme.get());
        AppScope::publish(rig.window.get(), rig.music.get());
        AppScope::publish(rig.window.get(), rig.connection.get());
        auto *layout = new QVBoxLayout(rig.window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(rig.window.get());
        layout->addWidget(root);
        rig.window->show();
        if (!QTest::qWaitForWindowExposed(rig.window.get()))
            return false;
        MusicProvider *m = rig.music.get();
        MdnsDeviceProvider *c = rig.connection.get();
        // The screen is made inside the route's builder, and this is where the member gets its
        // value. The wait below therefore asks for the screen first, and then for its queue.
        root->push(new AppPageRoute([this, m, c]() -> QWidget * {
            screen = new MusicScreen(MusicScreen::Providers{m, c, nullptr, nullptr});
            return screen;
        }));
        return QTest::qWaitFor([this] { return screen && screen->queue() && !root->isTransitionRunning(); }, vhtest::waitBudget(3000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.profile = devicesim::CapabilityProfile::V2;
        // Both features are announced because the slots remove a row and clear the queue, and
        // states() expects a visible clear button.
        config.features = {QStringLiteral("httpCurrentPlaylistRemoveV1"), QStringLiteral("httpCurrentPlaylistClearV1")};
        config.songs = 4;
        QString error;
        QVERIFY2(rig.start(config, &error), qPrintable(error));
    }
    void cleanupTestCase()
    {
        // The active language is global to the process, so English is put back for the test
        // classes that run after this one.
        S::activate(QStringLiteral("en"));
        rig.stop();
        theme.reset();
    }

    void states_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("language");
        // Three themes and three languages give nine rows. Row names put the theme first, while
        // the suffix of the picture files puts the language first.
        for (AppTheme t : {AppTheme::dark, AppTheme::blue, AppTheme::white})
            for (const char *lang : {"en", "zh", "ar"})
                QTest::newRow(qPrintable(ThemeProvider::themeName(t).toLower() + u'_' + QString::fromLatin1(lang)))
                    << int(t) << QString::fromLatin1(lang);
    }
    void states()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QVERIFY(S::activate(language));
        const QString suffix = language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();

        MusicModel::Overrides o;
        o.artist = QStringLiteral("Artist");
        o.duration = 200000;
        QVERIFY(build(AppTheme(theme), language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight, QSize(402, 874)));

        // The first page on its way.
        playback().scriptRawQueue(30, 2);
        // Set before the sheet opens, because opening it starts the first load. The reply is held
        // back for 1500 ms, long enough to check the body and take the shot.
        playback().pageDelayMs = 1500;
        QVERIFY(openSheet());
        // Body state 0 is the loading body; state 1, awaited after the clear, is the empty one.
        QCOMPARE(screen->queueSheet()->bodyState(), 0);
        save(QStringLiteral("queue_first_page_") + suffix);
        QVERIFY(loaded());
        playback().pageDelayMs = 0;

        // Loaded: numbered rows, the playing row, remove controls, the header buttons.
        QCOMPARE(queue()->items().size(), 30);
        QVERIFY(screen->queueSheet()->clearButton()->isVisible());
        save(QStringLiteral("queue_sheet_") + suffix);

        // A row being removed: its control turns into a ring while the request runs.
        rig.sim->setFault(QStringLiteral("/music/current_playlist/remove"), devicesim::Fault::delayedHead(1500));
        // A copy, because the row leaves items() once the removal is done while its key is still
        // being asked for.
        const CurrentPlaylistItem fifth = queue()->items().at(4);
        // The spy is set up before the request starts, so the signal cannot slip by unseen.
        QSignalSpy finished(queue(), &PlaylistSheetController::actionFinished);
        runDetached(queue()->_removeFromPlaylist(fifth, 4), QStringLiteral("screenshot remove"));
        QTRY_VERIFY_WITH_TIMEOUT(queue()->isRemoving(_playlistItemStableKey(fifth)), vhtest::waitBudget(3000));
        save(QStringLiteral("queue_removing_") + suffix);
        // save() runs the event loop, so the signal may already have come. wait() sees only new
        // signals, which is why the count is looked at first.
        QVERIFY(finished.count() >= 1 || finished.wait(vhtest::waitBudget(8000)));
        QCOMPARE(queue()->items().size(), 29);
        // Its message shows over the sheet, not under it on the page.
        QVERIFY(screen->queueSheet()->findChild<QLabel *>(QStringLiteral("player-message-bar")));
        rig.sim->http().clearFaults();

        // A clear running: the clear control turns into a ring; then the empty queue.
        rig.sim->setFault(QStringLiteral("/music/current_playlist/clear"), devicesim::Fault::delayedHead(1500));
        // Answers yes at once, so no dialog covers the sheet in the shot.
        queue()->confirmClear = [] { return RouteFuture::completed(QVariant(true)); };
        // The spy still holds the signal of the removal; without this the wait for the clear would
        // pass immediately.
        finished.clear();
        runDetached(queue()->_confirmAndClearPlaylist(), QStringLiteral("screenshot clear"));
        QTRY_VERIFY_WITH_TIMEOUT(queue()->isClearing(), vhtest::waitBudget(3000));
        save(QStringLiteral("queue_clearing_") + suffix);
        QVERIFY(finished.count() >= 1 || finished.wait(vhtest::waitBudget(8000)));
        rig.sim->http().clearFaults();
        QTRY_COMPARE_WITH_TIMEOUT(screen->queueSheet()->bodyState(), 1, vhtest::waitBudget(3000));
        save(QStringLiteral("queue_empty_") + suffix);
        QVERIFY(closeSheet());

        // More rows on their way under the loaded page, scrolled to its end (the clear left
        // nothing playing; a new track plays).
        rig.music->setCurrentPlayingMusic(MusicModel(QStringLiteral("Song 498"), QStringLiteral("/m/song498.flac")).copyWith(o));
        // 620 rows do not fit in one page of 500, so the sheet opens with more to fetch and the
        // next page brings the remaining 120. The playing row at index 497 lies near the end of
        // the first page.
        playback().scriptRawQueue(620, 497);
        QVERIFY(openSheet());
        QVERIFY(loaded());
        PlaylistListView *list = screen->queueSheet()->list();
        list->jumpTo(list->maxOffset());
        playback().pageDelayMs = 1500;
        finished.clear();
        runDetached(queue()->loadPlaylistPage(false), QStringLiteral("screenshot load more"));
        QTRY_VERIFY_WITH_TIMEOUT(queue()->isLoading(), vhtest::waitBudget(3000));
        // The end is looked up again, since the list may have grown once the load began, and the
        // shot is meant to show its last part.
        list->jumpTo(list->maxOffset());
        save(QStringLiteral("queue_loading_more_") + suffix);
        QVERIFY(finished.count() >= 1 || finished.wait(vhtest::waitBudget(8000)));
        QCOMPARE(queue()->items().size(), 620);
        playback().pageDelayMs = 0;
        QVERIFY(closeSheet());

        // Resetting the window deletes the navigator, so the raw pointer is cleared first.
        root = nullptr;
        rig.window.reset();
    }

    // In the desktop window the sheet keeps to its greatest width, centred over the page.
    void desktopWindow()
    {
        QVERIFY(S::activate(QStringLiteral("en")));
        QVERIFY(build(AppTheme::dark, Qt::LeftToRight, QSize(1280, 720)));
        playback().scriptRawQueue(40, 2);
        QVERIFY(openSheet());
        QVERIFY(loaded());
        // The window is 1280 wide, so a sheet that simply filled it would fail here.
        QVERIFY(screen->queueSheet()->width() <= 560);
        save(QStringLiteral("queue_sheet_desktop_1280x720"));
        QVERIFY(closeSheet());
        root = nullptr;
        rig.window.reset();
    }
};

VH_TEST_CLASS(NowPlayingQueueScreenshotsTest)
#include "now_playing_queue_screenshots_test.moc"
