/*
 * Follows the playback position from a sample to what the user sees: first PlaybackTimeline alone,
 * then MusicProvider on the legacy road of pushed reports and on the snapshot road. Time comes
 * from fake clocks and ticks are fired by hand, so the expected positions are exact. A snapshot
 * sets the timeline, while updateRealTimeProgress sets the play state; on the snapshot road it
 * needs its last argument to be true, or the report is ignored. Timeline and provider reports use
 * milliseconds, the provider's plain position and duration use seconds.
 */
#include "music_provider_test_support.h"

#include "providers/playback/playback_timeline.h"

#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <limits>

using namespace mptest;

namespace {

// Service, context, package and title stay fixed, so successive snapshots describe the same
// playback unless a test passes another media id. The two client times bracket the request, and
// their midpoint becomes the moment the position is valid for.
NowPlayingSnapshot snapshot(qint64 positionMs, qint64 durationMs, bool playing, qint64 requestAt, qint64 responseAt,
                            const QString &mediaId = QStringLiteral("song-a"))
{
    NowPlayingSnapshot s;
    s.serviceInstanceId = QStringLiteral("svc");
    s.controlContextId = QStringLiteral("ctx");
    s.packageName = QStringLiteral("com.velmora.vlmplayer");
    s.hasActivePlayback = true;
    s.mediaId = mediaId;
    s.title = QStringLiteral("A");
    s.positionMs = positionMs;
    s.durationMs = durationMs;
    s.isPlaying = playing;
    s.speed = playing ? 1 : 0;
    s.clientRequestStartedAtElapsedMs = requestAt;
    s.clientResponseReceivedAtElapsedMs = responseAt;
    return s;
}

} // namespace

class MusicProviderProgressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void timelineInterpolatesAndCapsAtTenMinutes()
    {
        qint64 now = 0;
        // The clock reads now by reference, so a test moves time by assigning to it.
        PlaybackTimeline t([&] { return now; });
        QCOMPARE(t.positionAt(5000), qint64(0)); // no sample yet
        t.applyHttpSample(1000, 3600000, true, 10000, QStringLiteral("a"), 0);
        QCOMPARE(t.playbackRate(), 1.0); // playing with speed 0 runs at 1
        // 2000 ms after the sample at rate 1: 10000 + 2000.
        QCOMPARE(t.positionAt(3000), qint64(12000));
        // 15 minutes have passed, but at most 10 are added: 10000 + 600000. This keeps a lost
        // connection from running the position on without end.
        QCOMPARE(t.positionAt(1000 + 15 * 60000), qint64(10000 + 600000));
        PlaybackTimeline shortTrack([&] { return now; });
        shortTrack.applyHttpSample(0, 20000, true, 10000, QStringLiteral("a"), 1);
        // Unclamped, this would be 10000 + 60000 = 70000.
        QCOMPARE(shortTrack.positionAt(60000), qint64(20000)); // clamped to the duration
        shortTrack.applyHttpSample(0, 20000, false, 10000, QStringLiteral("a"), 2);
        QCOMPARE(shortTrack.playbackRate(), 0.0); // paused whatever its speed
    }

    // The second sample arrives 2000 ms after one at 28000, so the timeline predicts 30000. A
    // sample of 30200 is 200 off and moves the anchor by a quarter, 50; 30800 is 800 off and moves
    // it by half, 400. Small differences are thus blended in without a visible jump. Under another
    // timeline id the same 200 is taken over in full, because the old prediction belongs to
    // something else.
    void timelineSmoothsWithinOneTimeline_data()
    {
        QTest::addColumn<qint64>("sample");
        QTest::addColumn<QString>("timelineId");
        QTest::addColumn<double>("anchor");
        QTest::newRow("within 250 ms: quarter") << qint64(30200) << QStringLiteral("a") << 30050.0;
        QTest::newRow("within 1 s: half") << qint64(30800) << QStringLiteral("a") << 30400.0;
        QTest::newRow("further: snap") << qint64(32000) << QStringLiteral("a") << 32000.0;
        QTest::newRow("other timeline: snap") << qint64(30200) << QStringLiteral("b") << 30200.0;
    }
    void timelineSmoothsWithinOneTimeline()
    {
        QFETCH(qint64, sample);
        QFETCH(QString, timelineId);
        QFETCH(double, anchor);
        // The clock can stand still, because each sample brings its own time as the first
        // argument.
        PlaybackTimeline t([] { return qint64(0); });
        t.applyHttpSample(0, 300000, true, 28000, QStringLiteral("a"), 1);
        t.applyHttpSample(2000, 300000, true, sample, timelineId, 1); // predicted 30 000
        QCOMPARE(t.anchorPositionMs(), anchor);
    }

    void timelineSeekAndPauseReanchorOnTheClock()
    {
        qint64 now = 0;
        PlaybackTimeline t([&] { return now; });
        // A seek before the first sample has nothing to move and must not create one.
        t.seekTo(5000);
        QVERIFY(!t.hasSample());
        t.applyHttpSample(0, 100000, true, 1000, QStringLiteral("a"), 1);
        now = 4000;
        // Pausing first fixes the position reached, 1000 + 4000, as the new anchor. Without that,
        // the rate of 0 would throw the position back to 1000.
        t.setPlaying(false);
        QCOMPARE(t.anchorPositionMs(), 5000.0);
        now = 9000;
        QCOMPARE(t.positionMs(), qint64(5000));
        t.seekTo(200000);
        // A seek past the end stops at the duration.
        QCOMPARE(t.positionMs(), qint64(100000));
        t.clear();
        QVERIFY(!t.hasSample());
        QCOMPARE(t.timelineId(), QString());
    }

    void formatTimeHasNoHourPart()
    {
        // Seconds are cut, not rounded, so 59.9 does not become a minute.
        QCOMPARE(MusicProvider::formatTime(59.9), QStringLiteral("00:59"));
        // 3725 s are 62 minutes and 5 seconds; minutes run past 59.
        QCOMPARE(MusicProvider::formatTime(3725), QStringLiteral("62:05"));
        QCOMPARE(MusicProvider::formatTime(0), QStringLiteral("00:00"));
    }

    // A time that is not one shows as unknown rather than as digits.
    void formatTimeOfNoTime()
    {
        QCOMPARE(MusicProvider::formatTime(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("--:--"));
        QCOMPARE(MusicProvider::formatTime(-5), QStringLiteral("--:--"));
        // A finite value can be out of range too. A whole week, 604800 s, is still shown as 10080
        // minutes.
        QCOMPARE(MusicProvider::formatTime(9.2e15), QStringLiteral("--:--"));
        QCOMPARE(MusicProvider::formatTime(604800), QStringLiteral("10080:00"));
    }

    void realTimeProgressBoundariesAndDuration()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        QSignalSpy changed(&p, &MusicProvider::changed);
        p.updateRealTimeProgress(305000, 300000, true, {}, {}, {}, {});
        QCOMPARE(p.currentPosition(), 300.0); // 5 s over is tolerated and clamped
        QCOMPARE(p.duration(), 300.0);
        QVERIFY(p.isPlaying());
        const int before = int(changed.count());
        // One millisecond beyond the tolerance drops the whole report, including its playing flag,
        // so the song still counts as playing.
        p.updateRealTimeProgress(305001, 300000, false, {}, {}, {}, {});
        QCOMPARE(int(changed.count()), before); // dropped, nothing notified
        QVERIFY(p.isPlaying());

        MusicProvider q(nullptr, nullptr, c.clocks());
        q.updateRealTimeProgress(240400, 240400, false, {}, {}, {}, {});
        // 240900 is 500 ms more than the stored 240400, so the duration stays at 240.4 and does
        // not flicker between sources. The position of this report is still taken.
        q.updateRealTimeProgress(1000, 240900, false, {}, {}, {}, {});
        QCOMPARE(q.duration(), 240.4); // differences up to 1 s keep the stored duration
        // With duration 0 only the playing flag is used: the position stays at the 1 s from the
        // report before, not 7 s.
        q.updateRealTimeProgress(7000, 0, true, {}, {}, {}, {});
        QVERIFY(q.isPlaying());
        QCOMPARE(q.currentPosition(), 1.0); // an unknown duration leaves the position
    }

    void playStateLockRefusesContradictionsForEightHundredMs()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        // A local command starts the lock. A late report from before the command would otherwise
        // flip the button back.
        p.setPlayingState(true);
        c.advance(300);
        p.updateRealTimeProgress(1000, 200000, false, {}, {}, {}, {});
        QVERIFY(p.isPlaying());
        c.advance(600); // 0.9 s after the command
        p.updateRealTimeProgress(2000, 200000, false, {}, {}, {}, {});
        QVERIFY(!p.isPlaying());

        // An agreeing report ends the lock at once.
        p.setPlayingState(true);
        c.advance(300);
        p.updateRealTimeProgress(3000, 200000, true, {}, {}, {}, {});
        c.advance(100);
        // Only 400 ms after the command, so within the lock's time, yet the contradiction is
        // accepted: the agreeing report at 300 ms has already ended the lock.
        p.updateRealTimeProgress(3100, 200000, false, {}, {}, {}, {});
        QVERIFY(!p.isPlaying());
    }

    void legacyTickAdvancesAndLeavesTheEndToTheDevice()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        QSignalSpy ticks(p.progressTickNotifier(), &PlaybackProgressTickNotifier::valueChanged);
        p.updateRealTimeProgress(297500, 300000, true, {}, {}, {}, {});
        QVERIFY(MusicProviderTestAccess::timerRunning(p));
        QCOMPARE(MusicProviderTestAccess::timerInterval(p), 1000);
        // Fired by hand, one tick adds a second: 297.5 becomes 298.5.
        MusicProviderTestAccess::tick(p);
        QCOMPARE(p.currentPosition(), 298.5);
        QCOMPARE(int(ticks.count()), 1);
        c.advance(2000); // the device reported 2 s ago
        MusicProviderTestAccess::tick(p);
        // The two ticks would reach 300.5; the position stops at 300 and so does the timer. As the
        // last report is only 2 s old, the song is not declared finished.
        MusicProviderTestAccess::tick(p);
        QCOMPARE(p.currentPosition(), 300.0);
        QVERIFY(!MusicProviderTestAccess::timerRunning(p));
        QVERIFY(p.isPlaying()); // the next report decides

        // Without a recent report the tick completes the song.
        p.updateRealTimeProgress(299500, 300000, true, {}, {}, {}, {});
        // The last report is now 4 s old, so the device is taken as silent and the tick from 299.5
        // ends the song itself.
        c.advance(4000);
        MusicProviderTestAccess::tick(p);
        QVERIFY(!p.isPlaying());
        // The newest entry is at the front; section() cuts away everything up to the first ": ",
        // leaving the text that says the song has finished.
        QCOMPARE(p.logs().first().section(QStringLiteral(": "), 1), QStringLiteral("歌曲播放完成"));
    }

    void pushedSeekPercentage()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        p.handleSeekProgressFromWebSocket(50); // nothing playing: ignored
        QCOMPARE(p.currentPosition(), 0.0);
        // A percentage needs a duration: 50 % of 200000 ms is 100 s.
        p.setCurrentPlayingMusic(song(QStringLiteral("A"), QStringLiteral("/m/a.flac"), {}, 200000));
        p.handleSeekProgressFromWebSocket(50);
        QCOMPARE(p.currentPosition(), 100.0);
        QCOMPARE(p.progressPercentage(), 50.0);
        p.configureHttpNowPlayingV2(true);
        p.handleSeekProgressFromWebSocket(10); // the snapshot road owns the position
        QCOMPARE(p.progressPercentage(), 50.0);
    }

    void timelineTicksRestWithoutListeners()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        p.applyNowPlayingV2Contract(snapshot(30000, 200000, true, c.elapsed - 100, c.elapsed));
        p.updateRealTimeProgress(30000, 200000, true, {}, {}, {}, {}, true);
        // Nothing shows the progress: the ticks do not start, the position still moves.
        QVERIFY(!MusicProviderTestAccess::timerRunning(p));
        c.advance(1000);
        // The sample holds for the middle of its request, 50 ms before the response, so 1050 ms
        // have passed: 30000 + 1050.
        QCOMPARE(p.currentPositionMs(), qint64(31050));
        QCOMPARE(p.progressPercentage(), 31.05 / 200.0 * 100.0);
        // A progress bar appears: the ticks come back at their cadence.
        QSignalSpy ticks(p.progressTickNotifier(), &PlaybackProgressTickNotifier::valueChanged);
        QTRY_VERIFY(MusicProviderTestAccess::timerRunning(p));
        QCOMPARE(MusicProviderTestAccess::timerInterval(p), 100);
        MusicProviderTestAccess::tick(p);
        QCOMPARE(int(ticks.count()), 1);
        // Paused, nothing resumes.
        p.setPlayingState(false);
        // A tick that still arrives after the pause must not start the timer again.
        MusicProviderTestAccess::tick(p);
        QVERIFY(!MusicProviderTestAccess::timerRunning(p));
    }

    void snapshotRoadInterpolatesOnTheHundredMsTick()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        p.applyNowPlayingV2Contract(snapshot(30000, 200000, true, c.elapsed - 300, c.elapsed));
        QCOMPARE(MusicProviderTestAccess::timeline(p).anchorElapsedMs(), c.elapsed - 150); // mid-request
        // A progress bar shows the ticks.
        QSignalSpy ticks(p.progressTickNotifier(), &PlaybackProgressTickNotifier::valueChanged);
        p.updateRealTimeProgress(30000, 200000, true, {}, {}, {}, {}, true);
        QCOMPARE(MusicProviderTestAccess::timerInterval(p), 100);
        c.advance(1000);
        // 1000 ms on the clock plus the 150 ms from mid-request: 30000 + 1150.
        QCOMPARE(p.currentPositionMs(), qint64(31150));
        // Legacy reports are ignored once the snapshot road runs.
        p.updateRealTimeProgress(5000, 200000, true, {}, {}, {}, {});
        QCOMPARE(p.currentPositionMs(), qint64(31150));
    }

    void seekStaysPendingUntilASampleConfirmsIt()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        p.applyNowPlayingV2Contract(snapshot(30000, 300000, true, c.elapsed - 100, c.elapsed));
        p.updateRealTimeProgress(30000, 300000, true, {}, {}, {}, {}, true);
        // Kept so that the next snapshot can claim a request time before the seek, although its
        // response comes after it.
        const qint64 seekAt = c.elapsed;
        p.setCurrentPosition(120);
        QCOMPARE(MusicProviderTestAccess::pendingSeek(p), std::optional<qint64>(120000));

        // Its request left before the seek: ignored, the seek stays.
        c.advance(500);
        p.applyNowPlayingV2Contract(snapshot(30500, 300000, true, seekAt - 10, c.elapsed));
        // The timeline runs on from the target, 120000 + 500, rather than jumping back to the
        // sample's 30500.
        QCOMPARE(p.currentPositionMs(), qint64(120500));
        // After the seek but still contradicting within 5 s: ignored.
        c.advance(1000);
        // 1.5 s after the seek the player should be near 121500, so 31500 is taken as a state from
        // before the seek took effect.
        p.applyNowPlayingV2Contract(snapshot(31500, 300000, true, c.elapsed - 100, c.elapsed));
        QVERIFY(MusicProviderTestAccess::pendingSeek(p).has_value());
        // Close to the target plus the time played: confirms it.
        c.advance(500);
        // The middle of this request lies 1925 ms after the seek, so about 121925 is expected;
        // 121900 is 25 ms off.
        p.applyNowPlayingV2Contract(snapshot(121900, 300000, true, c.elapsed - 100, c.elapsed - 50));
        QVERIFY(!MusicProviderTestAccess::pendingSeek(p).has_value());

        // A contradicting sample 6 s after a seek ends it and snaps the timeline.
        p.setCurrentPosition(200);
        c.advance(6000);
        // Paused, so no time since mid-request is added and the position is exactly 31000.
        p.applyNowPlayingV2Contract(snapshot(31000, 300000, false, c.elapsed - 100, c.elapsed));
        QVERIFY(!MusicProviderTestAccess::pendingSeek(p).has_value());
        QCOMPARE(p.currentPositionMs(), qint64(31000));
    }

    // The snapshot's playing flag moves the timeline; the play state itself is the progress sync's,
    // which honours the lock after a local play or pause.
    void snapshotPlayingFlagRunsTheTimeline()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        // Request and response times are equal, so the anchor is the present and the sums below
        // need no offset.
        p.applyNowPlayingV2Contract(snapshot(30000, 200000, true, c.elapsed, c.elapsed));
        QVERIFY(!p.isPlaying());
        c.advance(1000);
        QCOMPARE(p.currentPositionMs(), qint64(31000));
        p.updateRealTimeProgress(31000, 200000, true, {}, {}, {}, {}, true);
        QVERIFY(p.isPlaying());

        // Paused on the player: the position holds from this sample on.
        p.applyNowPlayingV2Contract(snapshot(31000, 200000, false, c.elapsed, c.elapsed));
        c.advance(5000);
        QCOMPARE(p.currentPositionMs(), qint64(31000));
        // The paused snapshot has stopped the timeline, but the play state changes only with the
        // next call.
        QVERIFY(p.isPlaying());
        p.updateRealTimeProgress(31000, 200000, false, {}, {}, {}, {}, true);
        QVERIFY(!p.isPlaying());

        // A local play locks the state: a paused snapshot right after it leaves it playing.
        p.setPlayingState(true);
        p.applyNowPlayingV2Contract(snapshot(31000, 200000, false, c.elapsed, c.elapsed));
        // No time has passed since the local play, so the lock refuses this report, even though it
        // comes from the snapshot road.
        p.updateRealTimeProgress(31000, 200000, false, {}, {}, {}, {}, true);
        QVERIFY(p.isPlaying());
    }

    void snapshotContractStoresCapabilitiesAndModes()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        QSignalSpy changed(&p, &MusicProvider::changed);
        NowPlayingSnapshot s = snapshot(1000, 100000, true, 0, 0);
        s.playMode = 2;
        s.outputSampleRate = 44100;
        s.outputDisplaySampleRate = 96000;
        s.outputChannels = 2;
        s.outputBitDepth = 24;
        s.outputFormat = QStringLiteral(" pcm");
        s.capabilities.canNext = true;
        // Applying a snapshot switches the snapshot road on by itself; no configure call is needed
        // first.
        p.applyNowPlayingV2Contract(s);
        QVERIFY(p.isHttpNowPlayingV2Active());
        QCOMPARE(p.playMode(), 2);
        // The display rate of 96000 is preferred to the plain 44100.
        QCOMPARE(p.outputSampleRate(), 96000);
        // The format is trimmed and put in capitals.
        QCOMPARE(p.outputFormat(), QStringLiteral("PCM"));
        QVERIFY(p.nowPlayingCapabilities() && p.nowPlayingCapabilities()->canNext);
        QCOMPARE(p.v2MediaId(), QStringLiteral("song-a"));
        QCOMPARE(MusicProviderTestAccess::timeline(p).anchorElapsedMs(), c.elapsed); // no client times: now

        changed.clear();
        p.configureHttpNowPlayingV2(false);
        // Switching off twice notifies once, since the second call changes nothing. The first also
        // drops the capabilities and the timeline sample, so nothing stale reaches the legacy
        // road.
        p.configureHttpNowPlayingV2(false);
        QCOMPARE(int(changed.count()), 1);
        QVERIFY(!p.nowPlayingCapabilities());
        QVERIFY(!MusicProviderTestAccess::timeline(p).hasSample());
    }
};

VH_TEST_CLASS(MusicProviderProgressTest)
#include "music_provider_progress_test.moc"
