/*
 * Drives the queue sheet of a real music screen, shown in a navigator window, against a simulated
 * player, and checks both what the sheet holds and which requests reached the simulator. A test
 * first scripts the simulator's raw rows, then opens the sheet, then starts an action on the queue
 * controller and waits for its actionFinished signal. Rows scripted after opening show up only
 * once a page is loaded again. The controller reads time from a test-owned clock that stands still
 * unless a test moves it, while page delays and timeouts run in real time. The window, screen and
 * scripted state are set up again before each test.
 */
#include "core/localization/hardcoded_ui_text.h"
#include "data/models/music_model.h"
#include "data/models/service_capabilities.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_queue_sheet.h"
#include "screens/music_screen/transport_row.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "core/utils/task_utils.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include "device_simulator.h"
#include "now_playing_sim_rig.h"
#include "sim_bridge_routes.h"
#include "sim_playback_routes.h"
#include "support/shot_png.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <memory>

using namespace MusicScreenQueue;

namespace {

// Lies in the loopback block, so the traffic stays on this machine.
const QString kNowPlayingQueueSheetHost = QStringLiteral("127.0.152.1");

// Builds one queue row in the simulator's JSON form, for rows that scriptRawQueue() can't make.
// The id is added to the title, so id 500 reads "Song 500"; a CUE track differs from its
// whole-file row by the path suffix and a track number above 0.
nlohmann::ordered_json rawRow(int id, const std::string &path, int track = 0, const std::string &title = "Song")
{
    nlohmann::ordered_json r;
    r["id"] = id;
    r["title"] = title + " " + std::to_string(id);
    r["artist"] = "Artist";
    r["musicPath"] = path;
    r["trackId"] = track;
    r["duration"] = 200000;
    return r;
}

} // namespace

// The queue sheet of the now-playing page against the simulated player: paging and its endings,
// the 18 s bound, answers after closing, de-duplication across pages, the anchor on refresh, the
// focus jump to an unloaded page, the scroll throttles, and the row actions (play for each source,
// removal, clear) with the two window mends.
class NowPlayingQueueSheetTest : public QObject {
    Q_OBJECT
    NowPlayingSimRig rig{kNowPlayingQueueSheetHost};
    // These references bind to the rig's smart pointers, not to the objects behind them, so they
    // stay right when the rig replaces an object. The rig has to be declared before them, since
    // members are initialized in order of declaration.
    std::unique_ptr<devicesim::DeviceSimulator> &sim = rig.sim;
    std::unique_ptr<MusicProvider> &music = rig.music;
    std::unique_ptr<MdnsDeviceProvider> &connection = rig.connection;
    std::unique_ptr<QWidget> &window = rig.window;
    // Owned by the window through Qt parenting; init() sets it anew for each test.
    Navigator *root = nullptr;
    // Turns null by itself when the page is destroyed, which the check in cleanup() relies on.
    QPointer<MusicScreen> screen;
    // The controller's time in milliseconds. Only scrollThrottles() moves it, so elsewhere no
    // controller time passes between opening the sheet and a later step.
    qint64 clockMs = 1'000'000;

    devicesim::SimPlayback &playback() { return sim->playback(); }
    PlaylistSheetController *queue() const { return screen->queue(); }
    // Page numbers in the order the simulator received them. The list spans all sheet openings
    // since the record was last emptied, so an expected list has to count earlier openings in the
    // same test too.
    QList<int> pagesAsked() const
    {
        QList<int> pages;
        for (const devicesim::RecordedRequest &r : sim->requests(QStringLiteral("/music/current_playlist")))
            pages.append(r.queryValue(QStringLiteral("page")).toInt());
        return pages;
    }
    // Both conditions are needed: before the first load starts nothing is loading yet, and during
    // a later load hasLoaded() is already true.
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return queue()->hasLoaded() && !queue()->isLoading(); }, vhtest::waitBudget(8000));
    }
    // Opens the sheet from the transport's queue button and waits for the first page.
    bool openSheet()
    {
        screen->transport()->queueButton()->click();
        // The steps run in order and stop at the first failure. A first page that ran into its
        // timeout also counts as loaded, so true doesn't mean that there are rows;
        // boundAndLateAnswers() uses this.
        return QTest::qWaitFor([this] { return queue()->isSheetOpen(); }, vhtest::waitBudget(3000)) && waitIdle()
               && QTest::qWaitFor([this] { return screen->queueSheet() && screen->queueSheet()->isVisible(); },
                                  vhtest::waitBudget(3000));
    }
    bool run(const std::function<void()> &start)
    {
        // The spy has to exist before the action starts: one that finishes inside start() is then
        // found by count(), whereas wait() sees only later signals. Refused actions end with the
        // signal as well, so true says that an action ended, not that it succeeded.
        QSignalSpy done(queue(), &PlaylistSheetController::actionFinished);
        start();
        return done.count() >= 1 || done.wait(vhtest::waitBudget(8000));
    }
    void closeSheet()
    {
        // Pops the topmost route, so the sheet has to be on top. On a timeout the macro leaves
        // only this helper: the failure is recorded, but the calling test runs on.
        root->pop();
        QTRY_VERIFY_WITH_TIMEOUT(!queue()->isSheetOpen(), vhtest::waitBudget(3000));
    }
    QList<qint64> ids() const
    {
        QList<qint64> out;
        for (const CurrentPlaylistItem &r : queue()->items())
            out.append(r.id());
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.profile = devicesim::CapabilityProfile::V2;
        // Advertised by the simulated device and read by the capability refresh in init();
        // removeRows() and clearQueue() expect their controls to be available.
        config.features = {QStringLiteral("httpCurrentPlaylistRemoveV1"), QStringLiteral("httpCurrentPlaylistClearV1")};
        config.songs = 4;
        QString error;
        QVERIFY2(rig.start(config, &error), qPrintable(error));
    }
    void cleanupTestCase() { rig.stop(); }
    void init()
    {
        // Comes first, because the lines below work on the objects that the rig holds after this
        // call.
        rig.fresh();
        playback().pagesWithoutCurrent = false;
        // boundAndLateAnswers() and focusMessages() end with a delay still set; without this reset
        // it could slow the pages of the next test.
        playback().pageDelayMs = 0;
        playback().scriptRawQueue(0);
        // The pointer goes in as a parameter, not a capture: parameters are copied into the
        // coroutine's frame, while captures live in the temporary lambda and could be gone when
        // the coroutine resumes.
        VH_RUN_CORO([](MdnsDeviceProvider *c) -> QCoro::Task<> { co_await c->resolveServiceCapabilities(true); }(connection.get()));
        MusicModel::Overrides o;
        o.artist = QStringLiteral("Artist");
        o.duration = 200000;
        // Matches the first scripted row, so tests that script index 0 as current agree with the
        // provider from the start.
        music->setCurrentPlayingMusic(MusicModel(QStringLiteral("Song 1"), QStringLiteral("/m/song1.flac")).copyWith(o));
        window = std::make_unique<QWidget>();
        window->resize(402, 874);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        MusicProvider *m = music.get();
        MdnsDeviceProvider *c = connection.get();
        // The page is created when the navigator calls this builder, which is why the screen
        // pointer is filled here and then waited for below.
        root->push(new AppPageRoute([this, m, c]() -> QWidget * {
            screen = new MusicScreen(MusicScreen::Providers{m, c, nullptr, nullptr});
            return screen;
        }));
        // Waits for the transition too, so that a test doesn't click or pop while the page is
        // still moving in.
        QTRY_VERIFY_WITH_TIMEOUT(screen && screen->queue() && !root->isTransitionRunning(), vhtest::waitBudget(3000));
        // Has to be set before the sheet opens, so that the opening and the first page are timed
        // by the same clock that the tests advance.
        queue()->setClock([this] { return clockMs; });
    }
    void cleanup()
    {
        // The screen is null if init() failed before the page was built; queue() would then go
        // through a null pointer.
        if (screen && queue()->isSheetOpen())
            closeSheet();
        // A page request can outlast its sheet. Waiting here keeps a slow answer from running into
        // the setup of the next test.
        QVERIFY2(QTest::qWaitFor([this] { return !connection->playbackCommands().isCurrentPlaylistRequestActive(); }, vhtest::waitBudget(5000)),
                 "the queue's request for the current playlist never ended");
    }

    // The sheet over the page with its header, numbered rows, the playing row and remove controls.
    void sheetScreenshot()
    {
        // The second argument is the zero-based index of the playing row; -1 means that none is
        // playing.
        playback().scriptRawQueue(30, 0);
        QVERIFY(openSheet());
        QTRY_VERIFY_WITH_TIMEOUT(!root->isTransitionRunning(), vhtest::waitBudget(3000));
        QTest::qWait(300);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/now_playing"));
        QDir().mkpath(dir);
        // Checks only that the picture could be written; its content isn't compared with anything.
        QVERIFY(vhtest::saveShot(window->grab().toImage(), QDir(dir).filePath(QStringLiteral("queue_sheet_dark_en.png"))));
    }

    // 500 rows with a total of 500 end after one page; 501 take a second page; none shows the hint.
    void pagingEndings()
    {
        playback().scriptRawQueue(500, 0);
        QVERIFY(openSheet());
        QCOMPARE(queue()->items().size(), 500);
        QVERIFY(!queue()->hasMore());
        QCOMPARE(screen->queueSheet()->titleLabel()->text(),
                 S::of(screen).playlist() + QStringLiteral(" (") + S::of(screen).songCount(500) + QStringLiteral(")"));
        closeSheet();

        playback().scriptRawQueue(501, 0);
        QVERIFY(openSheet());
        QVERIFY(queue()->hasMore());
        QVERIFY(run([this] { runDetached(queue()->loadPlaylistPage(false), QStringLiteral("test")); }));
        QCOMPARE(queue()->items().size(), 501);
        QVERIFY(!queue()->hasMore());
        // The first 0 comes from the 500-row opening, which asked for no further page; the second
        // 0 and the 1 belong to the 501-row queue.
        QCOMPARE(pagesAsked(), (QList<int>{0, 0, 1}));
        closeSheet();

        playback().scriptRawQueue(0);
        QVERIFY(openSheet());
        // Body state 1 is the one with the empty hint. It also appears after a timed-out first
        // page and after a clear.
        QCOMPARE(screen->queueSheet()->bodyState(), 1);
        QCOMPARE(screen->queueSheet()->emptyLabel()->text(), S::of(screen).playlistEmptyHint());
        QVERIFY(!screen->queueSheet()->clearButton()->isEnabled());
    }

    // The whole-file row of a CUE file on page 0 gives way to its tracks on page 1.
    void cueRowsAcrossPages()
    {
        // Ids 1 to 499 plus the whole-file row 500 fill page 0 exactly, which pushes both tracks
        // and a second whole-file row, 503, onto page 1.
        playback().scriptRawQueue(499, 0);
        playback().rawRows->append(rawRow(500, "/m/disc.cue", 0));
        playback().rawRows->append(rawRow(501, "/m/disc.cue#track1", 1));
        playback().rawRows->append(rawRow(502, "/m/disc.cue#track2", 2));
        playback().rawRows->append(rawRow(503, "/m/disc.cue", 0));
        QVERIFY(openSheet());
        // With page 0 alone no track is known yet, so the whole-file row stays.
        QCOMPARE(queue()->items().last().id(), 500);
        QVERIFY(run([this] { runDetached(queue()->loadPlaylistPage(false), QStringLiteral("test")); }));
        // 503 raw rows less the two whole-file rows, 500 and 503, leave 501. Row 500 is taken out
        // although it was already listed.
        QCOMPARE(queue()->items().size(), 501);
        QCOMPARE(ids().mid(498), (QList<qint64>{499, 501, 502}));
    }

    // A page that hangs past the sheet's bound ends the load quietly; an answer after closing changes nothing.
    void boundAndLateAnswers()
    {
        playback().scriptRawQueue(20, 0);
        playback().pageDelayMs = 2500;
        // Far below the 2500 ms delay, so the bound ends the load and not the answer. The sheet
        // then counts as loaded, with no rows and no further page to ask for.
        queue()->setPageTimeoutMs(300);
        QVERIFY(openSheet());
        QVERIFY(queue()->items().isEmpty());
        QVERIFY(!queue()->hasMore());
        QCOMPARE(screen->queueSheet()->bodyState(), 1);
        closeSheet();

        queue()->setPageTimeoutMs(18000);
        playback().pageDelayMs = 600;
        screen->transport()->queueButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(queue()->isLoading(), vhtest::waitBudget(3000));
        // The root's poll skips its now-playing reads while the page is out.
        QVERIFY(connection->playbackCommands().isCurrentPlaylistRequestActive());
        // Empties the record, so that the check below sees only what the poll itself sends.
        sim->http().clearRequests();
        // Starts with a value on purpose: finding it empty afterwards proves that the poll ran and
        // returned nothing.
        std::optional<CurrentPlaylistItem> polled = CurrentPlaylistItem();
        VH_RUN_CORO([](MdnsDeviceProvider *c, std::optional<CurrentPlaylistItem> *out) -> QCoro::Task<> {
            std::optional<CurrentPlaylistItem> item = co_await c->playbackCommands().getCurrentPlayingMusic(true);
            *out = item;
        }(connection.get(), &polled));
        QVERIFY(!polled);
        QVERIFY(sim->requests(QStringLiteral("/music/current_playlist/current_playing")).isEmpty());
        // Set up before closing, since the load may end while the sheet is still going away.
        QSignalSpy done(queue(), &PlaylistSheetController::actionFinished);
        closeSheet();
        QVERIFY(done.count() >= 1 || done.wait(vhtest::waitBudget(5000)));
        QVERIFY(queue()->items().isEmpty());
        // Closing leaves the controller as if nothing had been loaded, and the late page doesn't
        // change that.
        QVERIFY(!queue()->hasLoaded());
    }

    // The focus button loads the page of the current item, numbers from the window's start, and
    // loading more goes on from there.
    void focusJumpToUnloadedPage()
    {
        // Index 1507 lies on page 3, as 1507 / 500 = 3 with 7 left over. The window then starts at
        // 3 * 500 = 1500 and the current row is number 7 in it.
        playback().scriptRawQueue(2100, 1507);
        music->setCurrentPlayingMusic(MusicModel(QStringLiteral("Song 1508"), QStringLiteral("/m/song1508.flac")));
        QVERIFY(openSheet());
        QCOMPARE(queue()->windowStart(), 0);
        QSignalSpy animated(queue(), &PlaylistSheetController::animateToIndex);
        QVERIFY(run([this] { screen->queueSheet()->focusButton()->click(); }));
        QCOMPARE(queue()->windowStart(), 1500);
        // The shown number counts from 1: 1500 + 0 + 1 = 1501.
        QCOMPARE(_formatPlaylistIndex(queue()->windowStart(), 0), QStringLiteral("1501"));
        QCOMPARE(animated.count(), 1);
        QCOMPARE(animated.first().first().value<qsizetype>(), 7);
        QCOMPARE(queue()->currentRowIndex(), 7);
        QVERIFY(run([this] { runDetached(queue()->loadPlaylistPage(false), QStringLiteral("test")); }));
        QCOMPARE(pagesAsked().last(), 4);
        // Page 4 starts at index 2000 and holds the last 100 rows, so 500 + 100 = 600; pages 0 to
        // 2 aren't filled in.
        QCOMPARE(queue()->items().size(), 600);
        QTRY_VERIFY_WITH_TIMEOUT(screen->queueSheet()->list()->verticalScrollBar()->value() > 0, vhtest::waitBudget(3000));
    }

    // Scrolling near the end loads only when armed (450 ms after opening) and 650 ms after the last page.
    void scrollThrottles()
    {
        playback().scriptRawQueue(1600, 0);
        QVERIFY(openSheet());
        // Taken after opening, so it includes the request for page 0.
        const qsizetype before = sim->requests(QStringLiteral("/music/current_playlist")).size();
        clockMs += 449;
        QVERIFY(!queue()->autoLoadArmed());
        clockMs += 1;
        QVERIFY(queue()->autoLoadArmed());
        // Armed, but the first page came less than 650 ms ago.
        queue()->onScroll(1000, 100, true);
        QCOMPARE(sim->requests(QStringLiteral("/music/current_playlist")).size(), before);
        // 449 + 1 + 201 = 651 ms since the first page, just past the 650 ms pause. The sums are
        // exact because the clock stood still while the page loaded.
        clockMs += 201;
        QVERIFY(run([this] { queue()->onScroll(1000, 100, true); }));
        QCOMPARE(pagesAsked().last(), 1);
        // Only 300 ms after page 1, so the same scroll that loaded before is now ignored.
        clockMs += 300;
        queue()->onScroll(2000, 100, true);
        QVERIFY(!queue()->isLoading());
        QCOMPARE(pagesAsked().size(), int(before) + 1);
        // Far from the end, or scrolling nobody dragged (an animation), loads nothing.
        clockMs += 700;
        // The second argument is the distance to the end: 100 is near enough to load, 400 is not.
        // By now 1000 ms have passed since the last page, so neither time limit can be what holds
        // these calls back.
        queue()->onScroll(2000, 400, true);
        queue()->onScrollEnd();
        queue()->onScroll(2000, 100, false);
        QVERIFY(!queue()->isLoading());
        QVERIFY(run([this] { queue()->onScroll(2000, 100, true); }));
        QCOMPARE(pagesAsked().last(), 2);
    }

    // Pull-to-refresh keeps the offset when the count is unchanged, else the top row by its key.
    void anchorKeptOnRefresh()
    {
        playback().scriptRawQueue(300, 0);
        QVERIFY(openSheet());
        PlaylistListView *list = screen->queueSheet()->list();
        // Rows are 52 px high: 2626 = 50 * 52 + 26, which puts index 50, id 51, at the top with 26
        // px scrolled off.
        list->jumpTo(2626);
        QVERIFY(run([this] { runDetached(queue()->loadPlaylistPage(true), QStringLiteral("test")); }));
        QTRY_COMPARE_WITH_TIMEOUT(list->verticalScrollBar()->value(), 2626, vhtest::waitBudget(3000));
        // Two rows above go: the same top row (id 51, 26 px in) is kept.
        playback().rawRows->removeAt(0);
        playback().rawRows->removeAt(0);
        QVERIFY(run([this] { runDetached(queue()->loadPlaylistPage(true), QStringLiteral("test")); }));
        // With two rows gone from above, id 51 sits at index 48, so the offset drops by 104 px to
        // 2522.
        QTRY_COMPARE_WITH_TIMEOUT(list->verticalScrollBar()->value(), 48 * 52 + 26, vhtest::waitBudget(3000));
    }

    // Each source's road: local rows by path, Apple Music rows as a queue selection (play order 7 →
    // index 6; a window at 500 adds its start), a cloud-music row without song id by the generic
    // command with its package; nothing is sent with the link down.
    void playPaths()
    {
        playback().scriptRawQueue(1000, 0);
        // A reference into the simulator's own list, so the edits below change what it serves;
        // they are made before opening so that page 0 already carries them.
        QList<nlohmann::ordered_json> &rows = *playback().rawRows;
        rows[2]["musicPath"] = "applemusic:song:1440";
        rows[2]["playOrder"] = 7;
        rows[3]["musicPath"] = "external_com.velmora.vlmcloudmusic:555";
        rows[503]["musicPath"] = "applemusic:song:2880";
        // With play order 0 there is no usable order, so the index has to come from the row's
        // position.
        rows[503]["playOrder"] = 0;
        QVERIFY(openSheet());
        QVERIFY(run([this] { runDetached(queue()->_playPlaylistSongWithoutClosing(queue()->items().at(1)), QStringLiteral("test")); }));
        const devicesim::RecordedRequest local = sim->requests(QStringLiteral("/music/command")).last();
        QCOMPARE(local.queryValue(QStringLiteral("song_path")), QStringLiteral("/m/song2.flac"));
        QCOMPARE(music->currentMusic()->path(), QStringLiteral("/m/song2.flac"));
        QVERIFY(music->isPlaying());
        QVERIFY(queue()->isSheetOpen());

        QVERIFY(run([this] { runDetached(queue()->_playPlaylistSongWithoutClosing(queue()->items().at(2)), QStringLiteral("test")); }));
        QCOMPARE(sim->bridges().apple.selects.size(), 1);
        // Gives the value of the first matching key, or an empty string when the key is absent, so
        // a missing parameter fails the comparison.
        const auto valueOf = [](const QList<std::pair<QString, QString>> &q, const QString &k) {
            for (const auto &[key, value] : q)
                if (key == k)
                    return value;
            return QString();
        };
        QCOMPARE(valueOf(sim->bridges().apple.selects.last(), QStringLiteral("extra_queue_index")), QStringLiteral("6"));
        QCOMPARE(valueOf(sim->bridges().apple.selects.last(), QStringLiteral("extra_song_id")), QStringLiteral("1440"));

        QVERIFY(run([this] { runDetached(queue()->_playPlaylistSongWithoutClosing(queue()->items().at(3)), QStringLiteral("test")); }));
        const devicesim::RecordedRequest cloud = sim->requests(QStringLiteral("/music/command")).last();
        QCOMPARE(cloud.queryValue(QStringLiteral("song_path")), QStringLiteral("external_com.velmora.vlmcloudmusic:555"));

        // After a jump to page 1, a row's window position is no queue index: its start is added.
        music->setCurrentPlayingMusic(MusicModel(QStringLiteral("Song 601"), QStringLiteral("/m/song601.flac")));
        // The device's current row and the provider's current song have to name the same row:
        // index 600 is id 601, on page 1. The reload that follows lets the sheet learn of the
        // change before the jump.
        playback().rawCurrent = 600;
        QVERIFY(run([this] { runDetached(queue()->loadPlaylistPage(true), QStringLiteral("test")); }));
        QVERIFY(run([this] { screen->queueSheet()->focusButton()->click(); }));
        QCOMPARE(queue()->windowStart(), 500);
        QVERIFY(run([this] { runDetached(queue()->_playPlaylistSongWithoutClosing(queue()->items().at(3)), QStringLiteral("test")); }));
        // Window start 500 plus position 3 gives 503; the position alone would select a row on
        // page 0.
        QCOMPARE(valueOf(sim->bridges().apple.selects.last(), QStringLiteral("extra_queue_index")), QStringLiteral("503"));

        connection->setState(rig.player(), true, true, true);
        // Counted after the state change, so that equality below shows that the tap itself sent no
        // command.
        const qsizetype sent = sim->requests(QStringLiteral("/music/command")).size();
        QVERIFY(run([this] { runDetached(queue()->_playPlaylistSongWithoutClosing(queue()->items().at(5)), QStringLiteral("test")); }));
        QCOMPARE(sim->requests(QStringLiteral("/music/command")).size(), sent);
        QCOMPARE(screen->lastMessage(), localizeHardcodedUiText(S::of(screen).deviceNotConnectedPleaseConnect()));
        QCOMPARE(screen->lastMessageColor(), QColor::fromRgba(0xFFF57C00));
    }

    // Locate current with nothing to find says so; while more rows load it asks to wait; neither
    // sends a page request.
    void focusMessages()
    {
        // No row is current on the device, and the provider's song isn't in the queue either, so
        // no page could hold the target.
        playback().scriptRawQueue(900, -1);
        music->setCurrentPlayingMusic(MusicModel(QStringLiteral("Elsewhere"), QStringLiteral("/m/elsewhere.flac")));
        QVERIFY(openSheet());
        const qsizetype asked = pagesAsked().size();
        QVERIFY(run([this] { screen->queueSheet()->focusButton()->click(); }));
        QCOMPARE(screen->lastMessage(), localizeHardcodedUiText(QStringLiteral("当前歌曲不在播放列表中")));
        QCOMPARE(pagesAsked().size(), asked);

        playback().pageDelayMs = 1500;
        runDetached(queue()->loadPlaylistPage(false), QStringLiteral("test"));
        // Holds right after the call: the loading mark is set before the load first waits for its
        // answer.
        QVERIFY(queue()->isLoading());
        QVERIFY(run([this] { screen->queueSheet()->focusButton()->click(); }));
        // Checked while the page is still out; the 1500 ms delay leaves time for the tap and its
        // message.
        QCOMPARE(screen->lastMessage(), localizeHardcodedUiText(QStringLiteral("播放列表还在加载，请稍后再定位")));
        QVERIFY(waitIdle());
        // The one extra request is the load's own.
        QCOMPARE(pagesAsked().size(), asked + 1);
        QCOMPARE(queue()->items().size(), 900);
    }

    // A second tap on a row in removal sends nothing more; a refused removal says so; after a
    // removal, loading more asks again for the page the window ends in and skips no row.
    void removeRows()
    {
        playback().scriptRawQueue(1000, 0);
        QVERIFY(openSheet());
        QVERIFY(queue()->canRemoveRows());
        const CurrentPlaylistItem third = queue()->items().at(2);
        // A spy instead of run(), because two removals overlap and the row's mark has to be
        // checked between them.
        QSignalSpy done(queue(), &PlaylistSheetController::actionFinished);
        runDetached(queue()->_removeFromPlaylist(third, 2), QStringLiteral("first tap"));
        // The mark is already set when the first call returns; it is what makes the second tap
        // send nothing.
        QVERIFY(queue()->isRemoving(_playlistItemStableKey(third)));
        runDetached(queue()->_removeFromPlaylist(third, 2), QStringLiteral("second tap"));
        QVERIFY(done.wait(vhtest::waitBudget(5000)));
        QCOMPARE(sim->requests(QStringLiteral("/music/current_playlist/remove")).size(), 1);
        QCOMPARE(queue()->items().size(), 499);
        QCOMPARE(queue()->total(), 999);
        QCOMPARE(screen->lastMessage(), localizeHardcodedUiText(S::of(screen).removedFromPlayQueue()));

        // With 499 rows held, the next missing index is 499, still on page 0. The first load
        // fetches that page again and adds only id 501; the second fetches page 1 with the
        // remaining 499 rows, making 999.
        QVERIFY(run([this] { runDetached(queue()->loadPlaylistPage(false), QStringLiteral("test")); }));
        QVERIFY(run([this] { runDetached(queue()->loadPlaylistPage(false), QStringLiteral("test")); }));
        QList<qint64> expected;
        for (qint64 id = 1; id <= 1000; ++id)
            if (id != 3)
                expected.append(id);
        QCOMPARE(ids(), expected);

        // The device no longer holds row 10: the removal is refused and the row stays.
        playback().rawRows->removeAt(8);
        const CurrentPlaylistItem gone = queue()->items().at(8);
        QVERIFY(run([this, gone] { runDetached(queue()->_removeFromPlaylist(gone, 8), QStringLiteral("test")); }));
        QCOMPARE(queue()->items().at(8).id(), 10);
        // A refused removal also lifts the mark, so the row can be tapped again.
        QVERIFY(!queue()->isRemoving(_playlistItemStableKey(gone)));
        QCOMPARE(screen->lastMessage(), localizeHardcodedUiText(S::of(screen).removeFailed()));
    }

    // A confirmed clear empties the sheet; one confirmed after the sheet closed sends nothing.
    void clearQueue()
    {
        playback().scriptRawQueue(30, 0);
        QVERIFY(openSheet());
        QVERIFY(screen->queueSheet()->clearButton()->isVisible());
        std::optional<RouteFuture> pending;
        // Stands in for the confirmation dialog. The future handed out and the one kept here share
        // their state, so the test decides when the answer comes. No dialog route is pushed, so
        // closeSheet() still pops the sheet itself.
        queue()->confirmClear = [&pending] {
            pending = RouteFuture();
            return *pending;
        };
        QSignalSpy done(queue(), &PlaylistSheetController::actionFinished);
        screen->queueSheet()->clearButton()->click();
        // A filled value shows that the controller has asked for confirmation and is waiting.
        QTRY_VERIFY_WITH_TIMEOUT(pending, vhtest::waitBudget(3000));
        // The order matters: the sheet has to be closed before the answer arrives.
        closeSheet();
        pending->complete(true);
        QVERIFY(done.count() >= 1 || done.wait(vhtest::waitBudget(5000)));
        QVERIFY(sim->requests(QStringLiteral("/music/current_playlist/clear")).isEmpty());

        // Without this the old future would satisfy the next wait at once, before the second
        // question is asked.
        pending.reset();
        QVERIFY(openSheet());
        // Cleared after reopening, because both the first round and the load of page 0 may have
        // left signals in the spy.
        done.clear();
        screen->queueSheet()->clearButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(pending, vhtest::waitBudget(3000));
        pending->complete(true);
        QVERIFY(done.count() >= 1 || done.wait(vhtest::waitBudget(5000)));
        QCOMPARE(sim->requests(QStringLiteral("/music/current_playlist/clear")).size(), 1);
        QVERIFY(queue()->items().isEmpty());
        QCOMPARE(screen->queueSheet()->bodyState(), 1);
        // Clearing the queue also drops the current song from the provider, not only the rows from
        // the sheet.
        QVERIFY(!music->currentMusic());
        QCOMPARE(screen->lastMessage(), localizeHardcodedUiText(S::of(screen).playlistCleared()));
        QVERIFY(playback().rawRows->isEmpty());
    }
};

// Registers the class with the test runner. The .moc include after it is needed because a Q_OBJECT
// class is defined in this source file and not in a header.
VH_TEST_CLASS(NowPlayingQueueSheetTest)
#include "now_playing_queue_sheet_test.moc"
