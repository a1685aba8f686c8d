/*
 * Runs the CD page against a simulated player, calling its timer handlers directly and measuring
 * elapsed time on a clock that moves only when the test moves it. A scenario usually opens the
 * page with open(), steps it with pollOnce(), then checks the scheduled interval, the visible
 * state and the number of requests the simulator logged. The scenarios are coroutines, started by
 * the test slots through VH_RUN_CORO. They share one simulator and one clock, so init() clears the
 * log, script and storage and moves the clock on before each test. The id parsing tests need no
 * page.
 */
#include "library_test_support.h"

#include "core/platform/lifecycle_source.h"
#include "data/models/now_playing_snapshot.h"
#include "data/services/device_clients.h"
#include "screens/storage/cd_track_list_screen.h"
#include "screens/storage/storage_navigation.h"
#include "kit/widgets/common/placeholder_page.h"
#include "kit/widgets/common/snack_bar.h"

#include "sim_cd_routes.h"
#include "sim_storage_routes.h"

#include <QtWidgets/QAbstractButton>

#include <QCoro/QCoroSignal>

using namespace librarytest;

namespace {

// The simulator is started with this pair and the rig connects with it, so both sides must keep
// using the same values.
const QString kCdTrackListHost = QStringLiteral("127.0.172.1");
const QString kCdTrackListSn = QStringLiteral("CD-SIM-1");

using Step = devicesim::SimCdScript::Step;

// Searches the window's whole widget tree, so earlier messages still held there are returned too;
// callers look for one text in the list and do not compare the list as a whole.
QStringList snackBars(QWidget *window)
{
    QStringList out;
    for (const SnackBar *bar : window->findChildren<SnackBar *>())
        out.append(bar->message());
    return out;
}

} // namespace

// The CD page against the simulated player's scripted drive: the poll pace per disc state with an
// injected clock, the reading give-up and Retry, the polling gate (background, a page on top),
// collapsed refreshes, the playing mark from the now-playing report and the play refusals.
class CdTrackListTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // Milliseconds, read by the page through its monotonicMs service. Real time spent waiting in a
    // test never adds to it, so the 30 s and 60 s limits are reached only by an explicit step.
    qint64 m_now = 1000000;

    // Returns a reference, so changes reach the running simulator and apply to the requests that
    // follow.
    devicesim::SimCdScript &script() { return m_sim->cdScript(); }
    // Counts requests logged since init() cleared the log. A request counts as soon as it arrives,
    // even while its answer is held back, which refreshesCollapseBody relies on.
    int polls() const { return int(m_sim->requests(QStringLiteral("/music/cd/current-tracks")).size()); }
    int plays() const { return int(m_sim->requests(QStringLiteral("/music/cd/play")).size()); }

    // What one scenario keeps alive while its page is open; screen stays null until the page has
    // been pushed.
    struct Open {
        LibraryRig rig;
        LifecycleSource lifecycle;
        CdTrackListScreen *screen = nullptr;
    };

    // Gives false when the connection fails, when no page results from the push, or when the first
    // polls are not answered in time. Both conditions of the wait are needed, because a request is
    // counted before the page has dealt with its answer.
    QCoro::Task<bool> open(Open &o, int firstPolls = 1)
    {
        if (!co_await o.rig.connect(kCdTrackListHost, kCdTrackListSn))
            co_return false;
        CdTrackListScreen::Services services;
        // The lambda reads the member on each call, so a later step of m_now is seen by a page
        // that is already open.
        services.monotonicMs = [this] { return m_now; };
        services.lifecycle = &o.lifecycle;
        o.screen = o.rig.push<CdTrackListScreen>([services] { return new CdTrackListScreen(services); });
        co_return o.screen && co_await waitFor([this, &o, firstPolls] { return polls() >= firstPolls && !o.screen->isLoadInFlight(); }, 8000);
    }

    // Waits for the answer to the play request just sent.
    static QCoro::Task<bool> playAnswered(CdTrackListScreen *screen)
    {
        // The awaited signal comes back as an optional that is empty on timeout, which becomes
        // false here.
        const auto answered = co_await qCoro(screen, &CdTrackListScreen::playAnswered, std::chrono::milliseconds(vhtest::waitBudget(8000)));
        co_return answered.has_value();
    }

    // One poll as the poll timer would run it, answered.
    QCoro::Task<bool> pollOnce(CdTrackListScreen *screen)
    {
        // Taken before the handler runs, so the new request cannot slip into the starting count.
        // If the page sends nothing, the wait fails; a test that expects silence must call
        // _pollTimerFired() itself.
        const int before = polls();
        screen->_pollTimerFired();
        co_return co_await waitFor([this, screen, before] { return polls() > before && !screen->isLoadInFlight(); });
    }

    // Follows the interval through one run of disc states: no disc 3000 ms, reading 1000, metadata
    // pending 2000 and later 10000, ready 5000, unsupported 5000, failed none.
    QCoro::Task<> scheduleBody()
    {
        // The last number of a step is how many polls it answers, with 0 for a step that stays.
        // The poll made by open() uses up the first step, so each pollOnce() below must match the
        // next answer in this list.
        script().steps = {Step{QStringLiteral("no_disc"), false, 1}, Step{QStringLiteral("reading"), false, 1},
                          Step{QStringLiteral("ready"), true, 2}, Step{QStringLiteral("ready"), false, 1},
                          Step{QStringLiteral("unsupported_disc"), false, 0}};
        Open o;
        VH_CO_VERIFY(co_await open(o));
        const S &s = S::of(o.screen);
        VH_CO_COMPARE(o.screen->messageText(), s.cdNoDisc());
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>(3000));
        VH_CO_VERIFY(co_await pollOnce(o.screen));
        VH_CO_COMPARE(o.screen->payload().state, CurrentCdState::reading);
        VH_CO_VERIFY(o.screen->readingView()->isVisible());
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>(1000));
        // Metadata pending: every 2 s for 30 s from the first such report, then every 10 s.
        VH_CO_VERIFY(co_await pollOnce(o.screen));
        VH_CO_VERIFY(o.screen->isShowingList());
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>(2000));
        // Exactly 30000 ms after the first pending report, so the limit itself already belongs to
        // the slow pace.
        m_now += 30000;
        VH_CO_VERIFY(co_await pollOnce(o.screen));
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>(10000));
        VH_CO_VERIFY(co_await pollOnce(o.screen));
        // The title arrives with the step whose metadata is no longer pending, and the interval
        // drops from 10000 to 5000 without the clock moving.
        VH_CO_COMPARE(o.screen->model()->tracks().value(0).title, QStringLiteral("So What"));
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>(5000));
        VH_CO_VERIFY(co_await pollOnce(o.screen));
        VH_CO_COMPARE(o.screen->messageText(), s.cdUnsupportedDisc());
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>(5000));
        // One failed request ends polling until Retry.
        script().steps = {Step{QStringLiteral("failed"), false, 0}};
        VH_CO_VERIFY(co_await pollOnce(o.screen));
        VH_CO_COMPARE(o.screen->messageText(), s.cdLoadFailed());
        // An empty optional means that no poll is scheduled.
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>());
    }

    // Covers both ways out of a disc that never finishes reading: the deadline checked when a
    // report arrives, and the page's own reading timer.
    QCoro::Task<> readingGiveUpBody()
    {
        script().steps = {Step{QStringLiteral("reading"), false, 0}};
        Open o;
        VH_CO_VERIFY(co_await open(o));
        VH_CO_VERIFY(o.screen->readingTimerActive());
        VH_CO_VERIFY(co_await pollOnce(o.screen));
        // The clock has not moved since the page opened, so a second reading report keeps the 1000
        // ms pace.
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>(1000));
        // Past the 60-s deadline a reading report turns into the failure and polling stops.
        m_now += 60000;
        // The player still answers "reading"; the page itself replaces that with an error carrying
        // reading_timeout, exactly 60000 ms after the start.
        VH_CO_VERIFY(co_await pollOnce(o.screen));
        VH_CO_COMPARE(o.screen->payload().state, CurrentCdState::error);
        VH_CO_COMPARE(o.screen->payload().message, std::optional<QString>(QStringLiteral("reading_timeout")));
        VH_CO_COMPARE(o.screen->messageText(), S::of(o.screen).cdLoadFailed());
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>());
        VH_CO_VERIFY(!o.screen->readingTimerActive());
        // The count is taken after the failure, and the pause gives a request already on its way
        // time to show up.
        const int stopped = polls();
        co_await QCoro::sleepFor(std::chrono::milliseconds(300));
        VH_CO_COMPARE(polls(), stopped);
        // Retry sends at once and starts a new cycle with the reading animation.
        auto *retry = o.screen->messageView()->findChild<QAbstractButton *>(QStringLiteral("cdRetry"));
        // The button is looked up by object name and may be null, so it is checked before the
        // click.
        VH_CO_VERIFY(retry);
        retry->click();
        // Checked before control returns to the event loop, so the reading view comes from the
        // click itself and not from the player's answer.
        VH_CO_VERIFY(o.screen->readingView()->isVisible());
        VH_CO_VERIFY(co_await waitFor([this, stopped] { return polls() == stopped + 1; }));
        VH_CO_VERIFY(o.screen->readingTimerActive());
        // The reading timer itself gives up too, whatever the clock says.
        o.screen->_readingTimerFired();
        VH_CO_COMPARE(o.screen->payload().state, CurrentCdState::error);
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>());
    }

    QCoro::Task<> pollingGateBody()
    {
        Open o;
        VH_CO_VERIFY(co_await open(o));
        // With the script left at its defaults the drive holds a ready disc, hence the 5000 ms
        // pace that the rest of the scenario compares with.
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>(5000));
        // The app in the background: no poll is scheduled and a firing timer sends nothing.
        o.lifecycle.report(AppLifecycleState::hidden);
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>());
        const int hidden = polls();
        // Called directly because pollOnce() would wait for the very request that must not be
        // sent.
        o.screen->_pollTimerFired();
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        VH_CO_COMPARE(polls(), hidden);
        o.lifecycle.report(AppLifecycleState::resumed);
        VH_CO_VERIFY(co_await waitFor([this, hidden] { return polls() == hidden + 1; }));
        // Waited for separately: the request is counted on arrival, while the next interval is set
        // only once its answer has been handled.
        VH_CO_VERIFY(co_await waitFor([&o] { return o.screen->scheduledPollMs() == std::optional<int>(5000); }));
        // A page on top stops polling; coming back polls once at once.
        VH_CO_VERIFY(o.rig.push<PlaceholderPage>([] { return new PlaceholderPage(QStringLiteral("top"), QStringLiteral("Top")); }));
        VH_CO_COMPARE(o.screen->scheduledPollMs(), std::optional<int>());
        const int covered = polls();
        o.rig.root->pop();
        VH_CO_VERIFY(co_await waitFor([this, covered] { return polls() == covered + 1; }));
        // 200 ms is far below the 5000 ms pace, so a second request in this time could only come
        // from the return being handled twice.
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        VH_CO_COMPARE(polls(), covered + 1);
    }

    // Shows that refreshes asked for during a load merge into a single follow-up: one poll in
    // flight plus two calls give two requests, not three.
    QCoro::Task<> refreshesCollapseBody()
    {
        // Set before the page opens, so that its very first poll is held.
        script().holdPolls = true;
        Open o;
        // The steps of open() are repeated here because open() waits for the load to finish, which
        // a held poll prevents.
        VH_CO_VERIFY(co_await o.rig.connect(kCdTrackListHost, kCdTrackListSn));
        CdTrackListScreen::Services services;
        services.monotonicMs = [this] { return m_now; };
        services.lifecycle = &o.lifecycle;
        o.screen = o.rig.push<CdTrackListScreen>([services] { return new CdTrackListScreen(services); });
        VH_CO_VERIFY(o.screen);
        VH_CO_VERIFY(co_await waitFor([this] { return script().heldPolls.size() == 1; }));
        o.screen->_load(true);
        o.screen->_load(false);
        // Neither call may send anything while the first request is unanswered.
        VH_CO_COMPARE(polls(), 1);
        script().releaseHeldPolls();
        // Holding is still on, so the follow-up is caught as well; it can arrive only after the
        // first answer has been released.
        VH_CO_VERIFY(co_await waitFor([this] { return script().heldPolls.size() == 1; }));
        script().holdPolls = false;
        script().releaseHeldPolls();
        VH_CO_VERIFY(co_await waitFor([&o] { return !o.screen->isLoadInFlight() && o.screen->isShowingList(); }));
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        // Checked after a pause, so a third request sent late would be counted.
        VH_CO_COMPARE(polls(), 2);
    }

    // Feeds the player's now-playing report into the playback state, as the app's poll does.
    QCoro::Task<bool> syncNowPlaying(Open &o)
    {
        // Switched on before the report is applied below.
        o.rig.music.configureHttpNowPlayingV2(true);
        const std::optional<NowPlayingSnapshot> snapshot = co_await DeviceClients::instance().playback().getNowPlayingV2(kCdTrackListHost);
        if (!snapshot)
            co_return false;
        o.rig.music.applyNowPlayingV2Contract(*snapshot);
        // The playing flag comes with the same poll.
        o.rig.music.setPlayingState(snapshot->isPlaying);
        co_return true;
    }

    // Follows a play from tap to confirmation. The accepted request alone does not mark a track:
    // the track stays pending until a now-playing report names it or the confirmation timer fires.
    QCoro::Task<> playingMarkBody()
    {
        Open o;
        VH_CO_VERIFY(co_await open(o));
        VH_CO_VERIFY(o.screen->isShowingList());
        // Kept by value, so the entries remain usable after later polls have replaced the page's
        // payload.
        const QList<CurrentCdTrack> tracks = o.screen->model()->tracks();
        VH_CO_COMPARE(tracks.size(), qsizetype(3));
        // A second tap while the first play is pending sends nothing.
        o.screen->_playTrack(tracks[1]);
        // List positions start at 0 and track numbers at 1, so tracks[1] is track 2. It is pending
        // as soon as the call returns, which is what blocks the tap on tracks[2].
        VH_CO_COMPARE(o.screen->pendingTrack(), std::optional<qint64>(2));
        o.screen->_playTrack(tracks[2]);
        VH_CO_VERIFY(co_await playAnswered(o.screen));
        VH_CO_COMPARE(plays(), 1);
        // The answer has arrived, yet the track is still pending and the confirmation timer is
        // running.
        VH_CO_COMPARE(o.screen->pendingTrack(), std::optional<qint64>(2));
        VH_CO_VERIFY(o.screen->confirmationTimerActive());
        // The player reports track 2 of this disc (long form): confirmed and marked.
        VH_CO_VERIFY(co_await syncNowPlaying(o));
        VH_CO_VERIFY(co_await waitFor([&o] { return o.screen->playingTrack() == std::optional<qint64>(2); }));
        VH_CO_COMPARE(o.screen->pendingTrack(), std::optional<qint64>());
        VH_CO_VERIFY(!o.screen->confirmationTimerActive());
        VH_CO_VERIFY(o.screen->playingFlag());

        // The short form names the disc by a host, which is lower-cased: an upper-case disc id
        // never matches it.
        script().shortMediaId = true;
        VH_CO_VERIFY(co_await syncNowPlaying(o));
        VH_CO_COMPARE(o.screen->playingTrack(), std::optional<qint64>(2));
        // The disc id is changed in the simulator and then polled, so the page knows the
        // upper-case id before the next report is compared with it. The mark of track 2 must then
        // disappear.
        m_sim->storage().discId = QStringLiteral("CD-UPPER");
        VH_CO_VERIFY(co_await pollOnce(o.screen));
        VH_CO_VERIFY(co_await syncNowPlaying(o));
        VH_CO_COMPARE(o.screen->playingTrack(), std::optional<qint64>());

        // Without a media id an accepted play ends with the preparing message after 18 s.
        script().reportMediaId = false;
        o.screen->_playTrack(tracks[0]);
        VH_CO_VERIFY(co_await playAnswered(o.screen));
        VH_CO_VERIFY(co_await syncNowPlaying(o));
        // The report cannot be tied to a track, so nothing is marked and the wait goes on.
        VH_CO_COMPARE(o.screen->playingTrack(), std::optional<qint64>());
        VH_CO_VERIFY(o.screen->confirmationTimerActive());
        // Calling the handler stands in for waiting out the 18 s.
        o.screen->_confirmationTimerFired();
        VH_CO_COMPARE(o.screen->pendingTrack(), std::optional<qint64>());
        VH_CO_VERIFY(snackBars(o.rig.window.get()).contains(S::of(o.screen).cdPlayPreparingTimeout()));
    }

    // Plays the first track against a scripted refusal, then expects the matching message, no
    // pending track, and a new poll only if reloads is true. The reason is taken by value so that
    // the coroutine keeps its own copy while suspended.
    QCoro::Task<> playFailureBody(QString reason, bool reloads)
    {
        Open o;
        VH_CO_VERIFY(co_await open(o));
        const S &s = S::of(o.screen);
        // no_disc has no play message of its own here and expects the general retry text.
        const QMap<QString, QString> texts{{QStringLiteral("disc_changed"), s.cdPlayDiscChanged()},
                                           {QStringLiteral("cd_not_ready"), s.cdPlayNotReady()},
                                           {QStringLiteral("track_not_found"), s.cdPlayTrackNotFound()},
                                           {QStringLiteral("service_start_failed"), s.cdPlayServiceStartFailed()},
                                           {QStringLiteral("no_disc"), s.playFailedRetry()}};
        if (reason == QLatin1String("disc_changed"))
            script().discChangesOnPlay = true; // accepted, but for the disc put in meanwhile
        else
            script().refusePlayReason = reason;
        // Counted before the tap, because a reload may already be sent by the time the answer has
        // been seen.
        const int before = polls();
        o.screen->_playTrack(o.screen->model()->tracks().first());
        VH_CO_VERIFY(co_await playAnswered(o.screen));
        VH_CO_COMPARE(o.screen->pendingTrack(), std::optional<qint64>());
        VH_CO_VERIFY2(snackBars(o.rig.window.get()).contains(texts.value(reason)), qPrintable(snackBars(o.rig.window.get()).join(u'|')));
        if (reloads) {
            // Exactly one new poll, and the running reading timer shows that it began a new cycle.
            VH_CO_VERIFY(co_await waitFor([this, before] { return polls() == before + 1; }));
            VH_CO_VERIFY(o.screen->readingTimerActive());
        } else {
            co_await QCoro::sleepFor(std::chrono::milliseconds(150));
            VH_CO_COMPARE(polls(), before);
        }
        // A payload without a disc id sends nothing.
        CurrentCdPayload bare;
        // State and tracks are set but the disc id is left out, so the page has a track to play
        // and no disc to name in the request.
        bare.state = CurrentCdState::ready;
        bare.tracks = o.screen->model()->tracks();
        o.screen->_applyPayload(bare);
        // Starts from the current count, since the refused play above was logged too.
        const int sent = plays();
        o.screen->_playTrack(bare.tracks.first());
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        VH_CO_COMPARE(plays(), sent);
    }

private Q_SLOTS:
    // One simulator serves the whole class; init() brings it back to a known state before every
    // test and data row.
    void initTestCase()
    {
        m_sim = startSim(kCdTrackListHost, 0, kCdTrackListSn);
    }
    void init()
    {
        m_sim->http().clearRequests();
        // playingMarkBody changes the disc id here, and without the reset the next test would
        // start with that disc.
        m_sim->storage() = devicesim::SimStorage();
        script() = devicesim::SimCdScript();
        // A step of 1000000 ms is far beyond the 30 s and 60 s limits, so no time span of one test
        // runs on into the next.
        m_now += 1000000;
    }
    void cleanupTestCase() { m_sim.reset(); }

    void mediaIds_data()
    {
        // An empty disc column means that the id must be refused.
        QTest::addColumn<QString>("mediaId");
        QTest::addColumn<QString>("disc");
        QTest::addColumn<qint64>("track");
        QTest::newRow("long") << "cd://disc/CD-7f3a21/track/3" << "CD-7f3a21" << qint64(3);
        // Outer spaces are dropped and the scheme and fixed words match in any case, while the
        // disc id keeps its own.
        QTest::newRow("long, upper scheme and words") << " CD://DISC/abc/TRACK/12 " << "abc" << qint64(12);
        QTest::newRow("short, host lower-cased") << "cd://CD-ABC/track/2" << "cd-abc" << qint64(2);
        // The escapes decode to "a b+c"; the space and the plus sign then each become an
        // underscore.
        QTest::newRow("disc id normalised") << "cd://disc/a%20b%2Bc/track/1" << "a_b_c" << qint64(1);
        // Track numbers start at 1, so 0 is refused although it is a number.
        QTest::newRow("track 0") << "cd://disc/abc/track/0" << "" << qint64(0);
        QTest::newRow("not a number") << "cd://disc/abc/track/x" << "" << qint64(0);
        QTest::newRow("other scheme") << "file://disc/abc/track/1" << "" << qint64(0);
        // In the short form the host is the disc id, but the word "track" is not accepted as one.
        QTest::newRow("host track") << "cd://track/track/1" << "" << qint64(0);
        QTest::newRow("no track word") << "cd://disc/abc/song/1" << "" << qint64(0);
        QTest::newRow("empty") << "" << "" << qint64(0);
    }
    void mediaIds()
    {
        QFETCH(QString, mediaId);
        QFETCH(QString, disc);
        QFETCH(qint64, track);
        const std::optional<_CdMediaIdentity> identity = CdTrackListScreen::_parseCdMediaIdentity(mediaId);
        // Refusal is an empty optional, so the fields are compared only when there is a result.
        QCOMPARE(identity.has_value(), !disc.isEmpty());
        if (identity) {
            QCOMPARE(identity->discId, disc);
            QCOMPARE(identity->trackNumber, track);
        }
    }
    void discIds()
    {
        QCOMPARE(CdTrackListScreen::_normalizeDiscId(std::nullopt), QString());
        // Outer spaces are trimmed first. The inner space, slash, colon and "ü" each become one
        // underscore, which gives two in a row after the 2; letters, digits, dots, underscores and
        // hyphens stay, and case is kept.
        QCOMPARE(CdTrackListScreen::_normalizeDiscId(QStringLiteral("  Disc 1/2:ü.x_y-z ")), QStringLiteral("Disc_1_2__.x_y-z"));
    }

    void schedule() { VH_RUN_CORO(scheduleBody()); }
    void readingGiveUp() { VH_RUN_CORO(readingGiveUpBody()); }
    void pollingGate() { VH_RUN_CORO(pollingGateBody()); }
    void refreshesCollapse() { VH_RUN_CORO(refreshesCollapseBody()); }
    void playingMark() { VH_RUN_CORO(playingMarkBody()); }
    void playFailures_data()
    {
        QTest::addColumn<QString>("reason");
        // Whether the refusal makes the page poll again: the first three reasons do, the last two
        // leave it as it is.
        QTest::addColumn<bool>("reloads");
        QTest::newRow("disc changed") << "disc_changed" << true;
        QTest::newRow("not ready") << "cd_not_ready" << true;
        QTest::newRow("track gone") << "track_not_found" << true;
        QTest::newRow("service") << "service_start_failed" << false;
        QTest::newRow("other") << "no_disc" << false;
    }
    void playFailures()
    {
        QFETCH(QString, reason);
        QFETCH(bool, reloads);
        VH_RUN_CORO(playFailureBody(reason, reloads));
    }

    // The storage hub's CD entry opens this page.
    void hubOpensThePage()
    {
        LibraryRig rig;
        // Restores the default routes first, so the result does not depend on routes set earlier
        // in the process.
        StorageNavigation::resetToDefaults();
        auto *host = rig.push<PlaceholderPage>([] { return new PlaceholderPage(QStringLiteral("hub"), QStringLiteral("Hub")); });
        QVERIFY(host);
        StorageNavigation::openCdTrackList(host);
        // No device is connected here; only the type of the page on top is checked.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CdTrackListScreen *>(rig.root->currentRoute()->page()), vhtest::waitBudget(3000));
    }
};

VH_TEST_CLASS(CdTrackListTest)
#include "cd_track_list_test.moc"
