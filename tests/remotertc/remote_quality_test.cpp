/*
 * Checks how video statistics become a quality level, from two sides: hand-made readings go
 * straight to the estimator, and scripted stats reports go through the service on a fake
 * connection. For the service, a harness holds the clock and gathers the snapshots it emits, and a
 * tick moves the clock, sets the next report and runs one collection. The service works on
 * differences between reports and remembers earlier levels, so the ticks of a test build on one
 * another and cannot be reordered.
 */
#include "fake_webrtc.h"

#include "support/coro_test.h"
#include "remotertc/models/remote_screen_quality.h"
#include "remotertc/services/remote_webrtc_service.h"
#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using L = RemoteScreenQualityLevel;

// Qt Test keeps the columns of a data table by meta type, so both types have to be declared,
// outside any namespace, before a slot uses them.
Q_DECLARE_METATYPE(RemoteScreenQualityInput)
Q_DECLARE_METATYPE(RemoteScreenQualityLevel)

namespace {

// A reading whose last frame is 1000 ms old and therefore not stalled. An absent fps or jitter
// means not measured, while drops and freezes default to a measured zero.
RemoteScreenQualityInput reading(std::optional<double> fps, std::optional<double> jitterMs, qint64 drops = 0,
    qint64 freezes = 0)
{
    RemoteScreenQualityInput in;
    in.sampledAt = 100000;
    in.lastVideoFrameAt = 99000;
    in.fps = fps;
    in.jitterMs = jitterMs;
    in.droppedFramesDelta = drops;
    in.freezeCountDelta = freezes;
    return in;
}

RtcStatsReport inbound(QVariantMap values)
{
    return {QStringLiteral("in1"), QStringLiteral("inbound-rtp"), std::move(values)};
}

struct StatsHarness {
    // Declared before the service, which keeps a pointer to it, so that it is destroyed after the
    // service.
    fakertc::Plugin plugin;
    RemoteWebRTCService service{nullptr, &plugin};
    qint64 clock = 1'000'000;
    QList<RemoteScreenQualitySnapshot> snapshots;
    StatsHarness()
    {
        // Both lambdas capture this harness by address, so it must stay where it was built and not
        // be copied or moved.
        service.setClock([this] { return clock; });
        QObject::connect(&service, &RemoteWebRTCService::qualityChanged, &service,
            [this](const RemoteScreenQualitySnapshot &s) { snapshots << s; });
    }
    // The newest connection. It exists only after initialize() has run; before that the list is
    // empty and must not be read.
    fakertc::Connection &pc() { return *plugin.connections.constLast(); }
};

// Runs one collection to its end, so its snapshot is already in the list when this returns.
void collect(StatsHarness &h)
{
    // The generation is the one the connection was created with.
    vhtest::runCoro([&h] { return h.service._collectStats(h.service.peerConnection(), 1); });
}

// The clock moves before the report is read, so advanceMs is exactly the time between two
// collections. The service's rates are worked out over that time.
void tick(StatsHarness &h, QVariantMap values, qint64 advanceMs = 3000)
{
    h.clock += advanceMs;
    h.pc().nextStats = {inbound(std::move(values))};
    collect(h);
}

void statsTicks()
{
    StatsHarness h;
    vhtest::runCoro([&h] { return h.service.initialize(); });
    h.pc().receiverList = {std::make_shared<fakertc::Receiver>()};

    // First tick: a good reading waits for confirmation; the second confirms it.
    tick(h, {{QStringLiteral("framesPerSecond"), 25.0}, {QStringLiteral("jitter"), 0.012}, {QStringLiteral("framesDecoded"), 75}});
    QCOMPARE(h.snapshots.constLast().level, L::unknown);
    // The receiver's own statistics were enough, so the whole connection was not asked.
    QCOMPARE(h.pc().receiverStatsReads, 1);
    QCOMPARE(h.pc().connectionStatsReads, 0);
    tick(h, {{QStringLiteral("framesPerSecond"), 25.0}, {QStringLiteral("jitter"), 0.012}, {QStringLiteral("framesDecoded"), 150}});
    QCOMPARE(h.snapshots.constLast().level, L::good);
    QVERIFY(h.service.hasRecentDecodedVideoFrame());
    QVERIFY(h.service.hasReliableRuntimeVideoFrameStats());

    // Without framesPerSecond the decoded delta over the elapsed time gives it.
    tick(h, {{QStringLiteral("framesDecoded"), 240}});
    QVERIFY(h.snapshots.constLast().fps.has_value());
    QCOMPARE(qRound(*h.snapshots.constLast().fps), 30);

    // The jitter buffer figure wins when it is the larger one: 1.25 s over 25 frames is 50 ms.
    tick(h, {{QStringLiteral("framesDecoded"), 330}, {QStringLiteral("jitter"), 0.005}, {QStringLiteral("jitterBufferDelay"), 10.0}, {QStringLiteral("jitterBufferEmittedCount"), 300}});
    tick(h, {{QStringLiteral("framesDecoded"), 420}, {QStringLiteral("jitter"), 0.005}, {QStringLiteral("jitterBufferDelay"), 11.25}, {QStringLiteral("jitterBufferEmittedCount"), 325}});
    QCOMPARE(qRound(*h.snapshots.constLast().jitterMs), 50);
    // The frame rate is still 90 frames in 3 s, so it is the 50 ms of jitter that takes the level
    // off good.
    QVERIFY(h.snapshots.constLast().level != L::good);

    // A counter that went back gives a negative delta, which is no progress; nothing moves for
    // more than 6 s and the reading is poor and stalled at once.
    tick(h, {{QStringLiteral("framesDecoded"), 10}, {QStringLiteral("jitter"), 0.005}});
    // The last real progress was at 420 frames. The drop to 10 did not count, so by now 3000 +
    // 7000 ms have passed without any.
    tick(h, {{QStringLiteral("framesDecoded"), 10}, {QStringLiteral("jitter"), 0.005}}, 7000);
    QCOMPARE(h.snapshots.constLast().level, L::poor);
    QVERIFY(h.snapshots.constLast().stalled);
    QVERIFY(!h.service.hasRecentDecodedVideoFrame());

    // No video report anywhere: unknown, and the whole connection was asked too.
    const int before = h.pc().connectionStatsReads;
    h.clock += 3000;
    h.pc().nextStats = {{QStringLiteral("t"), QStringLiteral("transport"), {}}};
    collect(h);
    QCOMPARE(h.snapshots.constLast().level, L::unknown);
    QCOMPARE(h.pc().connectionStatsReads, before + 1);

    vhtest::runCoro([&h] { return h.service.stopRemoteControlAndWait(); });
    QCOMPARE(h.snapshots.constLast().level, L::unknown);
}

void renderedFromTrackReport()
{
    StatsHarness h;
    vhtest::runCoro([&h] { return h.service.initialize(); });
    h.clock += 3000;
    // Only the last track report belongs to the inbound one: the first is audio, and the second
    // names v2 where the inbound report names v1. Its count arrives as the text "28", not as a
    // number.
    h.pc().nextStats = {inbound({{QStringLiteral("framesDecoded"), 30}, {QStringLiteral("trackIdentifier"), QStringLiteral("v1")}}),
        {QStringLiteral("a"), QStringLiteral("track"), {{QStringLiteral("kind"), QStringLiteral("audio")}, {QStringLiteral("framesRendered"), 99}}},
        {QStringLiteral("b"), QStringLiteral("track"), {{QStringLiteral("kind"), QStringLiteral("video")}, {QStringLiteral("trackIdentifier"), QStringLiteral("v2")}, {QStringLiteral("framesRendered"), 98}}},
        {QStringLiteral("c"), QStringLiteral("track"), {{QStringLiteral("kind"), QStringLiteral("video")}, {QStringLiteral("trackIdentifier"), QStringLiteral("v1")}, {QStringLiteral("framesRendered"), QStringLiteral("28")}}}};
    collect(h);
    // Rendered progress came from the matching track report.
    QVERIFY(h.service.hasReliableRuntimeVideoFrameStats());
    // Rendered frames last observed 9 s ago, decoded ones now: decoded progress decides.
    h.clock += 9000;
    h.pc().nextStats = {inbound({{QStringLiteral("framesDecoded"), 60}})};
    collect(h);
    QVERIFY(h.service.hasRecentDecodedVideoFrame());
    // The 30 new decoded frames were seen at the clock's present time, hence an age of 0.
    QVERIFY(h.service.healthSummary().contains(QStringLiteral(", codec=H264, lastFrameAgeMs=0")));
    vhtest::runCoro([&h] { return h.service.stopRemoteControlAndWait(); });
    // Stopping forgets the last frame: the age becomes "none" instead of growing on.
    QVERIFY(h.service.healthSummary().endsWith(QStringLiteral(", lastFrameAgeMs=none")));
    QVERIFY(h.service.healthSummary().startsWith(QStringLiteral("peer=closed, ice=closed, data=closed, stream=false")));
}

} // namespace

class RemoteQualityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Apart from the first row, each row spoils at most one figure and keeps the others healthy,
    // so that figure alone decides the level. The column names and types have to match the QFETCH
    // lines in classification().
    void classification_data()
    {
        QTest::addColumn<RemoteScreenQualityInput>("input");
        QTest::addColumn<RemoteScreenQualityLevel>("level");
        QTest::newRow("nothing measured") << reading(std::nullopt, std::nullopt) << L::unknown;
        QTest::newRow("fps 17.9") << reading(17.9, 10) << L::fair;
        QTest::newRow("fps 13.9") << reading(13.9, 10) << L::poor;
        // Ordered comparisons with NaN are false, so a bare "fps below the limit" test would let
        // this row through as good.
        QTest::newRow("fps NaN") << reading(qQNaN(), 10) << L::poor;
        QTest::newRow("jitter 69.9") << reading(30, 69.9) << L::fair;
        QTest::newRow("jitter 70") << reading(30, 70) << L::poor;
        QTest::newRow("drops 3") << reading(30, 10, 3) << L::fair;
        QTest::newRow("drops 9") << reading(30, 10, 9) << L::poor;
        QTest::newRow("one freeze") << reading(30, 10, 0, 1) << L::fair;
        QTest::newRow("two freezes") << reading(30, 10, 0, 2) << L::poor;
        QTest::newRow("healthy") << reading(30, 10) << L::good;
        RemoteScreenQualityInput stalled = reading(30, 10);
        // One millisecond past the 6000 ms limit; the stall alone makes the level poor.
        stalled.lastVideoFrameAt = stalled.sampledAt - 6001;
        QTest::newRow("stalled") << stalled << L::poor;
    }
    void classification()
    {
        QFETCH(RemoteScreenQualityInput, input);
        QFETCH(RemoteScreenQualityLevel, level);
        // _classify looks at one reading with no memory, so good comes at once here, while
        // update() waits for a second reading.
        QCOMPARE(RemoteScreenQualityEstimator::_classify(input), level);
    }

    // A worse level is taken at once, and a better one needs two readings in a row that agree. All
    // the lines share one estimator, so each expected level depends on the calls above it.
    void upgradeDebounce()
    {
        RemoteScreenQualityEstimator e;
        QCOMPARE(e.update(reading(30, 10)).level, L::unknown);
        QCOMPARE(e.update(reading(30, 10)).level, L::good);
        QCOMPARE(e.update(reading(10, 10)).level, L::poor); // poor at once
        QCOMPARE(e.update(reading(17, 10)).level, L::poor); // fair waits
        // The fair reading before this one does not count towards good.
        QCOMPARE(e.update(reading(30, 10)).level, L::poor); // good only once: still waits
        QCOMPARE(e.update(reading(30, 10)).level, L::good);
        QCOMPARE(e.update(reading(17, 10)).level, L::fair); // a lower level is taken at once
        RemoteScreenQualityInput stalled = reading(30, 10);
        stalled.lastVideoFrameAt = stalled.sampledAt - 7000;
        const auto s = e.update(stalled);
        QCOMPARE(s.level, L::poor);
        QVERIFY(s.stalled);
        QCOMPARE(e.reset().level, L::unknown);
        QCOMPARE(e.currentLevel(), L::unknown);
    }

    // The leading :: is needed: without it the slot would find its own name first and call itself
    // without end.
    void statsTicks() { ::statsTicks(); }
    void renderedFromTrackReport() { ::renderedFromTrackReport(); }
};

VH_TEST_CLASS(RemoteQualityTest)

#include "remote_quality_test.moc"
