/*
 * Compares the remote screen's calculations with worked values, most of them picked at a limit or
 * at an input that is missing or malformed. The functions are called directly, with no connection
 * or window, and each slot stands alone, so their order does not matter. A size of 0 by 0 stands
 * for one not known yet throughout, and several checks pin what is used in its place.
 */
#include "remotertc/models/remote_screen_quality.h"
#include "remotertc/screens/remote_screen_logic.h"
#include "remotertc/widgets/aligned_rtc_video_view.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace remotescreen;

// The remote screen's arithmetic: profiles fitted to the player, the start configuration, the
// resolution texts and levels, the touch mapping, the panel sizes and the volume track.
class RemoteScreenLogicTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void profilesFitThePlayer()
    {
        struct Row {
            double w, h;
            std::pair<int, int> fast, standard, high;
        };
        // An unknown player gets 2:1 sizes. Otherwise the long side is fixed by the profile and
        // the other follows the player's shape, brought down to an even number: 864 * 1080 / 2400
        // = 388.8 gives 388, and 864 * 0.601 = 519.3 gives 518. The fast size for 1920 x 1080 is
        // 480 where the ratio gives 486, the figure its portrait twin has.
        const std::vector<Row> rows{
            {0, 0, {864, 432}, {1280, 640}, {1792, 896}},
            {1920, 1080, {864, 480}, {1280, 720}, {1792, 1008}},
            {1080, 1920, {486, 864}, {720, 1280}, {1008, 1792}},
            {2400, 1080, {864, 388}, {1280, 576}, {1792, 806}},
            {1000, 601, {864, 518}, {1280, 768}, {1792, 1076}},
        };
        for (const Row &r : rows) {
            QCOMPARE(resolveAutoProfileResolution(findAutoProfileById(QStringLiteral("fast")), r.w, r.h), r.fast);
            QCOMPARE(resolveAutoProfileResolution(findAutoProfileById(QStringLiteral("standard")), r.w, r.h), r.standard);
            QCOMPARE(resolveAutoProfileResolution(findAutoProfileById(QStringLiteral("high")), r.w, r.h), r.high);
        }
        // An unknown id falls back to the standard profile.
        QCOMPARE(findAutoProfileById(QStringLiteral("ultra")).id, QStringLiteral("standard"));
    }

    void startConfigKeepsItsOrderAndClampsQp()
    {
        // The arguments are size, frames per second, megabits per second and qp. Comparing the
        // dumped text pins the key order too. 4.5 becomes 4500000, and a qp of 60 is held at 51;
        // below, -1 is raised to 0.
        const auto config = buildInitialRemoteControlConfig({1280, 720}, 20, 4.5, 60);
        QCOMPARE(QString::fromStdString(config.dump()),
                 QStringLiteral(R"({"width":1280,"height":720,"capture_fps":20,"bitrate_bps":4500000,"qp":51})"));
        // The default of 99 lies outside the allowed range, so a missing key could not pass for a
        // clamped one.
        QCOMPARE(buildInitialRemoteControlConfig({864, 480}, 20, 2.0, -1).value("qp", 99), 0);
        QCOMPARE(buildInitialRemoteControlConfig({864, 480}, 20, 2.0, 30).value("bitrate_bps", qint64(0)), qint64(2000000));
    }

    // Level 1 is the highest and 3 the lowest. With a known player size, "high" at 1792 x 1008 is
    // only level 2 on a 1920 x 1080 player, and the full size is level 1. With no player size the
    // label decides. The two Chinese labels settle the level even when the numbers disagree.
    void resolutionLevels()
    {
        QCOMPARE(mapResolutionValue(1280, 720, QStringLiteral("standard"), 1920, 1080), 2);
        QCOMPARE(mapResolutionValue(1792, 1008, QStringLiteral("high"), 1920, 1080), 2);
        QCOMPARE(mapResolutionValue(1920, 1080, QStringLiteral("high"), 1920, 1080), 1);
        QCOMPARE(mapResolutionValue(1792, 1008, QStringLiteral("high"), 0, 0), 1);
        QCOMPARE(mapResolutionValue(1280, 720, QStringLiteral("standard"), 0, 0), 2);
        QCOMPARE(mapResolutionValue(864, 480, QStringLiteral("fast"), 0, 0), 3);
        QCOMPARE(mapResolutionValue(100, 100, QStringLiteral("高"), 1920, 1080), 1);
        QCOMPARE(mapResolutionValue(4000, 4000, QStringLiteral("极速"), 0, 0), 3);
    }

    void resolutionTexts()
    {
        QCOMPARE(formatResolution(1280, 720), QStringLiteral("1280x720"));
        QCOMPARE(parseResolutionString(QStringLiteral("1280x720")), std::make_pair(1280, 720));
        // A capital X, a missing or non-numeric part, a third part and an empty text all give the
        // same default pair.
        for (const char *bad : {"1280X720", "1280x", "axb", "1x2x3", ""})
            QCOMPARE(parseResolutionString(QString::fromLatin1(bad)), std::make_pair(1792, 896));
    }

    // The arguments are the position, the view, the frame, the touch space and the resolution
    // setting. The frame is fitted whole and centred in the view, the bar is subtracted, and the
    // rest is scaled to the touch space: 800 / 1600 * 1920 = 960.
    void touchMapping()
    {
        // No bars.
        QCOMPARE(convertToDeviceCoordinates({800, 450}, {1600, 900}, {1280, 720}, {1920, 1080}, QStringLiteral("1280x720")),
                 std::optional<QPointF>(QPointF(960, 540)));
        // Bars of 50 above and below; the edges belong to the picture.
        const QSizeF box(1600, 1000), frame(1600, 900), touch(1920, 1080);
        QCOMPARE(convertToDeviceCoordinates({0, 50}, box, frame, touch, {}), std::optional<QPointF>(QPointF(0, 0)));
        // (950 - 50) / 900 * 1080 = 1080, the far edge of the touch space.
        QCOMPARE(convertToDeviceCoordinates({1600, 950}, box, frame, touch, {}), std::optional<QPointF>(QPointF(1920, 1080)));
        // y = 20 lies inside the upper bar, so there is no position at all rather than one moved
        // to the edge.
        QCOMPARE(convertToDeviceCoordinates({10, 20}, box, frame, touch, {}), std::nullopt);
        // No touch size: the resolution setting, or 1792 x 896 when it is malformed.
        QCOMPARE(convertToDeviceCoordinates({1600, 900}, {1600, 900}, {1600, 900}, {0, 0}, QStringLiteral("1280x720")),
                 std::optional<QPointF>(QPointF(1280, 720)));
        QCOMPARE(convertToDeviceCoordinates({1600, 900}, {1600, 900}, {1600, 900}, {0, 0}, QStringLiteral("wide")),
                 std::optional<QPointF>(QPointF(1792, 896)));
        // No picture yet.
        QCOMPARE(convertToDeviceCoordinates({10, 10}, {1600, 900}, {0, 0}, touch, {}), std::nullopt);
        // A touch space apart from the stream: a 1280 x 576 stream of a 2400 x 1080 screen.
        QCOMPARE(convertToDeviceCoordinates({640, 288}, {1280, 576}, {1280, 576}, {2400, 1080}, {}),
                 std::optional<QPointF>(QPointF(1200, 540)));
    }

    void viewAspect()
    {
        // Without a picture there is no ratio to compute, so the view counts as square.
        QCOMPARE(AlignedRTCVideoView::aspectFor({0, 0, 0}), 1.0);
        QCOMPARE(AlignedRTCVideoView::aspectFor({1600, 900, 0}), 1600.0 / 900.0);
        // A quarter turn either way swaps the sides.
        QCOMPARE(AlignedRTCVideoView::aspectFor({1600, 900, 90}), 900.0 / 1600.0);
        QCOMPARE(AlignedRTCVideoView::aspectFor({1600, 900, 270}), 900.0 / 1600.0);
    }

    void panelSizes()
    {
        QCOMPARE(panelWidth(599), 40.0);
        QCOMPARE(panelWidth(600), 60.0);
        // Less room than the panel's 40 gives a panel as wide as the room.
        QCOMPARE(panelWidth(30), 30.0);
        // 30 is 0.75 of 40, while 46.8 is 0.78 of 60: the share differs between the two panel
        // widths.
        QCOMPARE(panelButtonSize(40), 30.0);
        QVERIFY(qFuzzyCompare(panelButtonSize(60), 46.8));
    }

    void volumeTrack()
    {
        // Volume 32 of 64 with a limit of -10 dB: the track spans -64..-10 and opens at -32.
        QVERIFY(std::abs(volumeFillHeight(-32, -64, -10) - 173.0 * 32 / 54) < 0.01);
        // Offsets count from the top, so 0 is the upper limit, and 500, past the end of the track,
        // is held at the lower one.
        QCOMPARE(volumeAtTrackOffset(0, -64, -10), -10.0);
        QCOMPARE(volumeAtTrackOffset(500, -64, -10), -64.0);
        // An empty range: no fill, every position the limit.
        QCOMPARE(volumeFillHeight(-64, -64, -64), 0.0);
        QCOMPARE(volumeAtTrackOffset(80, -64, -64), -64.0);
    }

    void qualityTooltip()
    {
        RemoteScreenQualitySnapshot s;
        // A fresh snapshot has the unknown level and shows no figures.
        QCOMPARE(s.tooltipText(), QStringLiteral("同屏质量：检测中"));
        s.level = RemoteScreenQualityLevel::fair;
        s.fps = 24.44;
        s.jitterMs = 17.6;
        s.droppedFramesDelta = 0;
        s.freezeCountDelta = 0;
        s.stalled = true;
        // The fps keeps one decimal and the jitter is rounded to whole milliseconds. A drop count
        // of zero is shown as +0, but a freeze count of zero is left out.
        QCOMPARE(s.tooltipText(), QStringLiteral("同屏质量：一般 · FPS 24.4 · 抖动 18ms · 丢帧 +0 · 画面停滞"));
    }
};

VH_TEST_CLASS(RemoteScreenLogicTest)

#include "remote_screen_logic_test.moc"
