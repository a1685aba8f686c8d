/*
 * Checks the decisions behind the now-playing page and the mini player by calling them directly
 * and comparing the results with fixed expectations. The larger rule sets are tables: a slot whose
 * name ends in _data fills the rows, and Qt Test then runs the slot of the same name once per row,
 * where QFETCH reads the columns back. The helpers song() and port() build the tracks and output
 * settings for the badge rows. The class has no fields, so a case gets nothing from the one before
 * it. The marquee case is the one that shows a widget and relies on the event loop.
 */
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "screens/music_screen/music_screen.h"
#include "screens/music_screen/music_screen_cover.h"
#include "screens/music_screen/control_button_state.h"
#include "screens/music_screen/local_lookup_query.h"
#include "screens/music_screen/music_screen_rules.h"
#include "screens/music_screen/player_layout.h"
#include "screens/shell/mini_player_binding.h"
#include "kit/widgets/common/marquee_label.h"
#include "kit/widgets/player/music_blur_gradient_background.h"
#include "kit/widgets/player/player_layout_metrics.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace MusicScreenRules;

namespace {

// Sets the format and audio figures through Overrides on a plain model. An unset rate stands for a
// track without one, while rows that lack bit depth or channels pass 0. Bits and channels are both
// qint64 and stand side by side, so swapping them still compiles: 16, 2 means 16 bit and two
// channels.
MusicModel song(const QString &title, const QString &format, std::optional<qint64> rate, qint64 bits, qint64 channels,
                const QString &path = QStringLiteral("/storage/music/a.flac"))
{
    MusicModel::Overrides o;
    o.format = format;
    o.sampleRate = rate;
    o.bitDepth = bits;
    o.channels = channels;
    return MusicModel(title, path).copyWith(o);
}

// Sets the three fields the badge rows vary and leaves the rest of DsdOutputSettings at its
// defaults. The mode is a string, not a number: the coaxial rows below use "2" for DoP and "1" for
// D2P.
DsdOutputSettings port(const QString &output, std::optional<bool> volumeControl, const QString &mode)
{
    DsdOutputSettings s;
    s.currentAudioOutput = output;
    s.digitalVolumeControl = volumeControl;
    s.dsdOutputMode = mode;
    return s;
}

} // namespace

// Makes both types known to Qt's meta-type system, so that QTest::addColumn can store them and
// QFETCH can read them back. The macro has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(DsdOutputSettings)
Q_DECLARE_METATYPE(MusicModel)

// The now-playing page's rules as tables: layout, quality labels and badges, sources and icons,
// transport enablement and play-mode order, the encyclopedia's texts, artwork and mini player rules.
class NowPlayingRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected scale is the smaller of column width / 402 and (height - 56) / 794. At 1280 x
    // 720 the column is 402 wide, so the width would allow 1, but 664 / 794, about 0.836, is less
    // and wins. The gap column means full size at 1.0 and is an upper bound below that.
    void layoutOverWindowSizes_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("columnWidth");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("design 402 x 874") << QSizeF(402, 874) << 402.0 << 1.0 << 1.0 << false;
        QTest::newRow("desktop 1280 x 720") << QSizeF(1280, 720) << 402.0 << 664.0 / 794.0 << 1.0 << false;
        // With room to spare the column keeps the 402 : 874 shape: 1300 * 402 / 874 is about
        // 597.9, just under the cap of 600. Here the width sets the scale, since 1300 / 874, about
        // 1.487, is less than 1244 / 794, about 1.567.
        QTest::newRow("tall 1000 x 1300") << QSizeF(1000, 1300) << 1300 * 402.0 / 874.0 << 1300.0 / 874.0 << 1.0 << false;
        // By shape alone the column would be 1800 * 402 / 874, about 828 px wide. The cap holds it
        // at 600, which gives a scale of about 1.493.
        QTest::newRow("wide 2000 x 1800 capped at 600") << QSizeF(2000, 1800) << 600.0 << 600.0 / 402.0 << 1.0 << false;
        // The column does not follow the shape below 402 px: at 1280 x 720 that would give about
        // 331, yet 402 is expected. A window narrower than 402 gives its whole width, 360 here.
        // The height still sets the scale, 584 / 794 being less than 360 / 402.
        QTest::newRow("phone 360 x 640") << QSizeF(360, 640) << 360.0 << 584.0 / 794.0 << 1.0 << false;
        // The slider's 22 px floor outgrows the scaled rows: the gaps shrink first, then the column scrolls.
        QTest::newRow("short 402 x 300") << QSizeF(402, 300) << 402.0 << 244.0 / 794.0 << 0.9 << false;
        // Taking 56 from 70 leaves 14 px, less than the slider's 22 px floor alone. Even fully
        // closed gaps cannot make the rows fit, so the factor ends at 0 and the column scrolls.
        QTest::newRow("tiny 402 x 70") << QSizeF(402, 70) << 402.0 << 14.0 / 794.0 << 0.0 << true;
    }
    void layoutOverWindowSizes()
    {
        QFETCH(QSizeF, window);
        QFETCH(double, columnWidth);
        QFETCH(double, scale);
        QFETCH(double, gap);
        QFETCH(bool, scrolls);
        // The window is first cut down to the centred column, and the layout is then resolved from
        // the column's size. Passing the window size straight on would give a wide desktop window
        // a far larger width than the rows expect.
        const QRectF column = PlayerLayoutMetrics::columnRectFor(window);
        QVERIFY(std::fabs(column.width() - columnWidth) < 1e-9);
        QCOMPARE(column.center().x(), window.width() / 2);
        const PlayerLayout l = resolvePlayerLayout(column.width(), column.height());
        QVERIFY2(std::fabs(l.s - scale) < 1e-9, qPrintable(QString::number(l.s)));
        // The scale can be reached in two ways, through scaleFor on the column's media and through
        // resolvePlayerLayout. They must agree, or parts placed by one would not line up with
        // parts placed by the other.
        QCOMPARE(PlayerLayoutMetrics::scaleFor(PlayerLayoutMetrics::mediaFor(column.size())), l.s);
        QVERIFY(l.progressSliderHitHeight >= 22);
        QCOMPARE(l.scrolls, scrolls);
        // The factor comes from a bisection, so full size is tested with a tolerance instead of
        // equality. A lower figure is a ceiling: the 0.9 of the 402 x 300 row accepts smaller
        // factors as well.
        if (gap == 1.0)
            QVERIFY(l.gapFactor > 1 - 1e-5);
        else
            QVERIFY2(l.gapFactor <= gap + 1e-6, qPrintable(QString::number(l.gapFactor)));
        // Every row fits the content area unless it scrolls; the padding below is at most 16s.
        const double H = column.height() - 56;
        // Cover, remaining rows, filler and bottom padding must add up to the column height less
        // 56 px, so that no height is lost or counted twice. At 402 x 874 the sum is 818. A
        // scrolling column is left out because its rows need more than this height.
        if (!scrolls)
            QVERIFY(std::fabs(l.coverSize + l.reservedWithoutCover + l.filler + l.bottomPadding - H) < 1e-6);
        QVERIFY(l.bottomPadding <= 16 * l.s + 1e-9);
    }

    // Shorter windows shrink the five gaps together, by bisection, before the column scrolls.
    void gapFactorShrinksBeforeScrolling()
    {
        const PlayerLayout tall = resolvePlayerLayout(402, 874);
        const PlayerLayout l = resolvePlayerLayout(402, 300);
        // Both bounds are strict: 300 px is short enough to squeeze the gaps but not so short that
        // they vanish. A factor of 0 here would mean that the gaps had collapsed before it was
        // necessary.
        QVERIFY(l.gapFactor < 1 && l.gapFactor > 0);
        QVERIFY(!l.scrolls);
        const double H = 300 - 56;
        // Evaluates the reserved height at the factor that was chosen, which shows that the
        // bisection stopped on the side that fits. The cover and the full bottom padding are taken
        // from the 244 px first, and the tolerance covers the last bisection step.
        QVERIFY(l.reservedFor(l.gapFactor) <= H - l.coverSize - 16 * l.s + 1e-6);
        QCOMPARE(tall.filler >= 0, true);
        // The hit height falls one for one below 850s and never under 22.
        for (double h : {874.0, 720.0, 500.0, 300.0, 120.0})
            QVERIFY(resolvePlayerLayout(402, h).progressSliderHitHeight >= 22);
        // Pins the height at the design size. The loop above would also pass if the floor of 22
        // were returned for every window.
        QCOMPARE(resolvePlayerLayout(402, 874).progressSliderHitHeight, 39.0);
    }

    void metricsEdges()
    {
        // A height of exactly 56 leaves no content area: (56 - 56) / 794 = 0. The scale must come
        // out as 0, and the cover's top offset is then the bare 56 px, with no scaled part added.
        PlayerLayoutMetrics::Media none{QSizeF(402, 56), 0, 0};
        QCOMPARE(PlayerLayoutMetrics::scaleFor(none), 0.0);
        QCOMPARE(PlayerLayoutMetrics::coverTopOffsetFor(none), 56.0);
        // A cover wider than its column stays centred and overhangs evenly on both sides: (402 -
        // 500) / 2 = -49. The left edge must not be clamped to 0, or the cover would sit off
        // centre.
        const QRectF wide = PlayerLayoutMetrics::coverRectFor(PlayerLayoutMetrics::mediaFor(QSizeF(402, 874)), 500);
        QCOMPARE(wide.left(), -49.0);
    }

    // Either figure is enough by itself, and both limits are inclusive: 0.18 for the first, 900
    // for the second. Two near misses, 0.17 with 899, do not add up to a dismissal. A negative
    // second value does not count by its size, so -2000 dismisses nothing.
    void dismissThresholds()
    {
        QVERIFY(!MusicScreen::_shouldDismiss(0.17, 899));
        QVERIFY(MusicScreen::_shouldDismiss(0.18, 0));
        QVERIFY(MusicScreen::_shouldDismiss(0.0, 900));
        QVERIFY(!MusicScreen::_shouldDismiss(0.179, -2000));
    }

    // One palette colour is too few, and with no first colour given the three fixed greys are
    // expected. Three palette colours give a gradient of two, while a single first colour without
    // a palette gives three. Code that uses the result therefore cannot assume a fixed number of
    // colours.
    void gradientColours()
    {
        QCOMPARE(MusicBlurGradientBackground::colorsFor(std::nullopt, QList<QRgb>{0xFF112233}),
                 (QList<QRgb>{0xFF2E2E2E, 0xFF3A3A3A, 0xFF121212}));
        QCOMPARE(MusicBlurGradientBackground::colorsFor(std::nullopt, QList<QRgb>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}).size(), 2);
        QCOMPARE(MusicBlurGradientBackground::colorsFor(0xFF336699, std::nullopt).size(), 3);
    }

    void libraryBadges_data()
    {
        QTest::addColumn<MusicModel>("track");
        QTest::addColumn<DsdOutputSettings>("settings");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // The icon is stored as an int, so the enum needs no meta-type of its own. The test body
        // casts its side in the same way.
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("gold");
        const DsdOutputSettings usb = port(QStringLiteral("USB"), true, QStringLiteral("2"));
        QTest::newRow("flac 44.1/16") << song(QStringLiteral("a"), QStringLiteral("flac"), 44100, 16, 2) << usb
                                      << QStringLiteral("44.1kHz 16bit 2ch") << QStringLiteral("FLAC")
                                      << int(QualityIcon::lossless) << true;
        QTest::newRow("192/24 hi-res") << song(QStringLiteral("a"), QStringLiteral("flac"), 192000, 24, 2) << usb
                                       << QStringLiteral("192.0kHz 24bit 2ch") << QStringLiteral("FLAC")
                                       << int(QualityIcon::master) << true;
        // Over USB the text names the DSD rate as a multiple of 44100: 2822400 / 44100 = 64. The
        // label keeps dsf as written, whereas flac and mp3 are shown in capitals.
        QTest::newRow("dsd64 over usb") << song(QStringLiteral("a"), QStringLiteral("dsf"), 2822400, 1, 2) << usb
                                        << QStringLiteral("DSD64 1bit 2ch") << QStringLiteral("dsf")
                                        << int(QualityIcon::master) << true;
        // DoP carries 16 DSD bits per channel in one PCM frame, so the text shows the carrier's
        // rate and not the DSD rate: 2822400 / 16 = 176400, or 176.4kHz.
        QTest::newRow("dsd64 coaxial DoP") << song(QStringLiteral("a"), QStringLiteral("dsf"), 2822400, 1, 2)
                                           << port(QStringLiteral("COAXIAL_FIBER"), true, QStringLiteral("2"))
                                           << QStringLiteral("176.4kHz 2CH") << QStringLiteral("母带")
                                           << int(QualityIcon::master) << true;
        // Mode "1" shows the converted PCM figures, 192.0kHz and 16bit, instead of the track's own
        // 1 bit. The port name is in lower case here and must still be recognised as the coaxial
        // output.
        QTest::newRow("dsd64 optical D2P") << song(QStringLiteral("a"), QStringLiteral("dsf"), 2822400, 1, 2)
                                           << port(QStringLiteral("coaxial_fiber"), true, QStringLiteral("1"))
                                           << QStringLiteral("192.0kHz 2CH 16bit") << QStringLiteral("超母带")
                                           << int(QualityIcon::master) << true;
        // The mode is "2" as in the DoP row, yet the converted figures are expected. The mode
        // alone therefore does not decide the text; port, volume control and DSD rate differ from
        // that row.
        QTest::newRow("dsd128 hdmi, volume control off")
            << song(QStringLiteral("a"), QStringLiteral("dff"), 5644800, 1, 2)
            << port(QStringLiteral("HDMI_AUDIO"), false, QStringLiteral("2")) << QStringLiteral("192.0kHz 2CH 16bit")
            << QStringLiteral("超母带") << int(QualityIcon::master) << true;
        // A rate below 10000 is taken to be in kHz already, so 48 reads as 48.0kHz and is not
        // divided again. Bit depth and channel count of 0 add nothing to the text.
        QTest::newRow("rate in kHz below 10000") << song(QStringLiteral("a"), QStringLiteral("mp3"), 48, 0, 0) << usb
                                                 << QStringLiteral("48.0kHz") << QStringLiteral("MP3")
                                                 << int(QualityIcon::lossless) << true;
        // With no rate there is no text and no gold, but the word alac alone still earns the
        // lossless icon. Icon and gold are separate rules, and one cannot be derived from the
        // other.
        QTest::newRow("no rate, lossless word") << song(QStringLiteral("a"), QStringLiteral("alac"), std::nullopt, 0, 0) << usb
                                                << QString() << QStringLiteral("ALAC") << int(QualityIcon::lossless) << false;
        // A web address in the format field is no format name, so no label is shown. At 32000 Hz
        // and 16 bit the icon drops to standard, while 44100 Hz at 16 bit in the first row still
        // counts as lossless.
        QTest::newRow("web address format") << song(QStringLiteral("a"), QStringLiteral("http://x/y"), 32000, 16, 1) << usb
                                            << QStringLiteral("32.0kHz 16bit 1ch") << QString()
                                            << int(QualityIcon::standard) << false;
    }
    void libraryBadges()
    {
        QFETCH(MusicModel, track);
        QFETCH(DsdOutputSettings, settings);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(int, icon);
        QFETCH(bool, gold);
        // TrackAudio is the common form that the text, label, icon and gold rules read. App tracks
        // enter through the same function with a ThirdPartyMusicInfo, as in appTrackLabels.
        const TrackAudio audio = TrackAudio::of(track);
        // The last four arguments stay zero and empty in all rows, so the text has to come from
        // the track and the settings alone.
        QCOMPARE(_buildOutputAwareAudioInfoText(audio, settings, 0, 0, 0, QString()), text);
        // A missing label is compared as an empty string, so this table does not tell the two
        // apart.
        QCOMPARE(_currentMusicFormatLabel(audio, settings, false).value_or(QString()), label);
        QCOMPARE(int(_getQualityIcon(audio)), icon);
        QCOMPARE(_isHighlightQuality(audio), gold);
    }

    void appTrackLabels_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<double>("khz");
        QTest::addColumn<QString>("songPath");
        QTest::addColumn<QString>("label");
        // The package name inside songPath ties the track to its app. The quality word is
        // preferred to the format here: flac does not say which tier was played, while
        // super_master does.
        QTest::newRow("kugou quality word") << QStringLiteral("flac") << QStringLiteral("super_master") << 0.0
                                            << QStringLiteral("external_com.velmora.kugouhifi:123") << QStringLiteral("超母带");
        // The format field can itself hold a quality word. With no separate quality label, hi-res
        // is read from there and shown in its display spelling.
        QTest::newRow("kugou format only") << QStringLiteral("hi-res") << QString() << 0.0
                                           << QStringLiteral("external_com.velmora.kugouhifi:123") << QStringLiteral("Hi-Res");
        QTest::newRow("netease exhigh") << QStringLiteral("exhigh") << QString() << 0.0
                                        << QStringLiteral("external_com.velmora.vlmcloudmusic:55") << QStringLiteral("高品质");
        QTest::newRow("netease jyeffect") << QStringLiteral("jyeffect") << QString() << 0.0
                                          << QStringLiteral("external_com.velmora.vlmcloudmusic:55") << QStringLiteral("母带");
        // apple_music names no quality tier, but together with a rate of 48 kHz the track is
        // labelled lossless. The stream row further down has neither a tier word nor a rate and
        // gets no label.
        QTest::newRow("apple lossless rate") << QStringLiteral("apple_music") << QString() << 48.0
                                             << QStringLiteral("external_com.velmora.vlmapplemusic:9") << QStringLiteral("无损");
        QTest::newRow("apple atmos word") << QString() << QStringLiteral("dolby-atmos") << 0.0
                                          << QStringLiteral("external_com.velmora.vlmapplemusic:9") << QStringLiteral("杜比全景声");
        QTest::newRow("apple pcm") << QStringLiteral("stream") << QString() << 0.0
                                   << QStringLiteral("external_com.velmora.vlmapplemusic:9") << QString();
        QTest::newRow("unknown format") << QStringLiteral("unknown") << QString() << 0.0 << QString() << QString();
    }
    void appTrackLabels()
    {
        QFETCH(QString, format);
        QFETCH(QString, quality);
        QFETCH(double, khz);
        QFETCH(QString, songPath);
        QFETCH(QString, label);
        ThirdPartyMusicInfo info;
        info.format = format;
        // Empty or zero columns leave the field unset instead of storing an empty value, so the
        // rules meet truly absent data. The format is the exception and is assigned even when it
        // is empty.
        if (!quality.isEmpty())
            info.qualityLabel = quality;
        if (khz > 0)
            info.sampleRateKhz = khz;
        if (!songPath.isEmpty())
            info.songPath = songPath;
        QCOMPARE(_buildThirdPartyFormatLabel(TrackAudio::of(info)).value_or(QString()), label);
    }

    void figures()
    {
        // A whole number of kHz drops its decimal, 44100 keeps one, and a rate under 1000 stays in
        // Hz. The library badges follow another style and show 48.0kHz.
        QCOMPARE(_formatOutputSampleRate(48000), QStringLiteral("48kHz"));
        QCOMPARE(_formatOutputSampleRate(44100), QStringLiteral("44.1kHz"));
        QCOMPARE(_formatOutputSampleRate(800), QStringLiteral("800Hz"));
        QCOMPARE(_buildHardwareOutputAudioInfoText(48000, 2, 24, QStringLiteral("PCM")), QStringLiteral("48kHz 2CH 24bit"));
        // For DSD the rate turns into its multiple, 2822400 / 44100 = 64, and the word DSD takes
        // the place where a PCM signal shows its bit depth.
        QCOMPARE(_buildHardwareOutputAudioInfoText(2822400, 2, 1, QStringLiteral("DSD")), QStringLiteral("DSD64 2CH DSD"));
        TrackAudio k;
        // Checks both sides of the point where the unit changes: 9999 passes through as kHz, while
        // 10000 is read as Hz and divided by 1000. The results can be dereferenced because the
        // rate is set each time.
        k.sampleRate = 9999;
        QCOMPARE(*_getSampleRateKhz(k), 9999.0);
        k.sampleRate = 10000;
        QCOMPARE(*_getSampleRateKhz(k), 10.0);
        // Leading, trailing and doubled spaces must not produce empty badges, which a plain split
        // at the space character would do.
        QCOMPARE(badgesOf(QStringLiteral(" 44.1kHz  16bit 2ch ")), (QStringList{"44.1kHz", "16bit", "2ch"}));
        // A leading dot does not prevent the match. For ogg the answer is nullopt and not the
        // upper-cased input, so a caller has to handle a container without a display name.
        QCOMPARE(_thirdPartyContainerFormatDisplayName(QStringLiteral(".m4a")), std::optional<QString>(QStringLiteral("M4A")));
        QCOMPARE(_thirdPartyContainerFormatDisplayName(QStringLiteral("ogg")), std::nullopt);
        MusicModel::Overrides o;
        o.bitRate = 320000;
        QCOMPARE(_musicBitRateKbps(MusicModel(QStringLiteral("a"), QStringLiteral("/a.mp3")).copyWith(o)), std::optional<qint64>(320));
    }

    void sources_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("icon");
        QTest::newRow("spotify") << QStringLiteral("com.spotify.music") << int(MusicSourceType::thirdParty)
                                 << QStringLiteral("assets/images/third_party/app_icon_spotify.png");
        QTest::newRow("kugou hifi") << QStringLiteral("com.velmora.kugouhifi") << int(MusicSourceType::thirdParty)
                                    << QStringLiteral("assets/images/svg/app_icon_kugou_hifi.svg");
        QTest::newRow("kugou HD exact") << QStringLiteral("com.kugou.playerHD") << int(MusicSourceType::thirdParty)
                                        << QStringLiteral("assets/images/third_party/app_icon_kugou.png");
        // The type is still third party, but the icon lookup is case-sensitive: playerHD in the
        // row above finds its picture, while playerhd falls back to the local icon.
        QTest::newRow("kugou hd lower case") << QStringLiteral("com.kugou.playerhd") << int(MusicSourceType::thirdParty)
                                             << QStringLiteral("assets/images/icon_source_local.png");
        QTest::newRow("own player") << QStringLiteral("com.velmora.vlmplayer") << int(MusicSourceType::local)
                                    << QStringLiteral("assets/images/icon_source_local.png");
        // Capitals in the package name must not change the type, unlike in the icon lookup for the
        // row above with playerhd.
        QTest::newRow("cd app") << QStringLiteral("COM.velmora.vlmcd") << int(MusicSourceType::cd)
                                << QStringLiteral("assets/images/icon_source_cd.png");
        QTest::newRow("file manager") << QStringLiteral("com.velmora.alist") << int(MusicSourceType::qdock)
                                      << QStringLiteral("assets/images/third_party/app_icon_qdock.png");
        QTest::newRow("dlna") << QStringLiteral("DLNA") << int(MusicSourceType::dlna) << QStringLiteral("assets/images/icon_source_dlna.png");
        QTest::newRow("airplay") << QStringLiteral("airplay") << int(MusicSourceType::airplay)
                                 << QStringLiteral("assets/images/icon_source_airplay.png");
        // This source has a type of its own but shares the local icon, so the picture alone does
        // not reveal the type.
        QTest::newRow("baidu") << QStringLiteral("baidu") << int(MusicSourceType::baiduNetdisk)
                               << QStringLiteral("assets/images/icon_source_local.png");
        QTest::newRow("webdav") << QStringLiteral("webdav") << int(MusicSourceType::webdav)
                                << QStringLiteral("assets/images/third_party/app_icon_webdav.svg");
        QTest::newRow("q-dock") << QStringLiteral("q-dock") << int(MusicSourceType::qdock)
                                << QStringLiteral("assets/images/third_party/app_icon_qdock.png");
        QTest::newRow("this device") << QStringLiteral("this_device") << int(MusicSourceType::local)
                                     << QStringLiteral("assets/images/icon_source_local.png");
    }
    void sources()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QString, icon);
        const MusicSourceType t = _resolveMusicSourceFromString(text);
        QCOMPARE(int(t), type);
        // The package name is handed over for third-party sources alone. For the built-in sources
        // the type by itself has to be enough to pick the icon.
        QCOMPARE(sourceIconAsset(t, t == MusicSourceType::thirdParty ? std::optional<QString>(text) : std::nullopt), icon);
    }

    void sourceHelpers()
    {
        // Pins the size of the icon table. Whoever adds or removes an app icon has to change this
        // number as well.
        QCOMPARE(appIconTableSize(), 19);
        // This lookup matches case exactly, so CD in capitals falls through to local.
        // _resolveMusicSourceFromString is more lenient and accepts DLNA in capitals.
        QCOMPARE(_resolveCurrentMusicSource(QStringLiteral("cd")), MusicSourceType::cd);
        QCOMPARE(_resolveCurrentMusicSource(QStringLiteral("CD")), MusicSourceType::local);
        QCOMPARE(_resolveThirdPartySourceIconPath(QStringLiteral("assets/x.png")), QStringLiteral("assets/x.png"));
        // The second argument decides unless it is local: dlna hides the Spotify package, while
        // local lets the package through, with its surrounding spaces trimmed.
        QCOMPARE(_resolveActiveSourceForDisplay(QStringLiteral(" com.spotify.music "), QStringLiteral("local")),
                 std::optional<QString>(QStringLiteral("com.spotify.music")));
        QCOMPARE(_resolveActiveSourceForDisplay(QStringLiteral("com.spotify.music"), QStringLiteral("dlna")),
                 std::optional<QString>(QStringLiteral("dlna")));
        QCOMPARE(_resolvePlaylistSourceFromValue(QStringLiteral("applemusic://song/1")), QStringLiteral("com.velmora.vlmapplemusic"));
        QCOMPARE(_resolvePlaylistSourceFromValue(QStringLiteral("kugouhifi://x")), QStringLiteral("com.velmora.kugouhifi"));
        // The extension test ignores case and the query part of the path. It also accepts a web
        // address ending in .mp3, so code that needs a file on disk has to ask
        // _looksLikeRemoteAudioUrl too.
        QVERIFY(_looksLikeLocalAudioFilePath(QStringLiteral("/a/b.FLAC?x=1")));
        QVERIFY(_looksLikeLocalAudioFilePath(QStringLiteral("http://h/a.mp3")) && _looksLikeRemoteAudioUrl(QStringLiteral("http://h/a.mp3")));
        QVERIFY(!_looksLikeLocalAudioFilePath(QStringLiteral("/a/b.txt")));
    }

    void transportEnablement()
    {
        // A default state has no track, so all five controls are off and the play button's opacity
        // is 0.3.
        ControlButtonState none;
        ControlEnablement e = enablementFor(none);
        QVERIFY(!e.playPause && !e.previous && !e.next && !e.playMode && !e.queue);
        QCOMPARE(e.playPauseOpacity, 0.3);

        ControlButtonState local;
        local.hasTrack = true;
        local.isLocalSource = true;
        e = enablementFor(local);
        QVERIFY(e.playPause && e.previous && e.next && e.playMode && e.queue);

        // Starts as a copy of the fully enabled local state, so the remote flag and the lost local
        // source are the sole differences. It shows that having a track is not enough to enable
        // the controls.
        ControlButtonState dlna = local;
        dlna.dlnaOrAirPlay = true;
        dlna.isLocalSource = false;
        e = enablementFor(dlna);
        QVERIFY(!e.playPause && !e.previous && !e.next && !e.playMode && !e.queue);

        // With V2 capabilities the reported abilities narrow down the local state. While playing,
        // play/pause depends on canPause, and next depends on canNext. Previous is left as it was
        // and stays enabled.
        ControlButtonState v2 = local;
        v2.hasV2Capabilities = true;
        v2.isPlaying = true;
        v2.canPause = false;
        v2.canNext = false;
        e = enablementFor(v2);
        QVERIFY(!e.playPause && !e.next && e.previous);
        // A mixed skip queue with a managed source keeps skipping.
        v2.mixedSkipQueue = true;
        v2.activePackage = QStringLiteral("com.velmora.kugouhifi");
        e = enablementFor(v2);
        // canNext is still false at this point, so the enabled next button comes from the queue
        // rule overriding the reported ability.
        QVERIFY(e.next && e.kugouHifi);
    }

    void playModeOrder()
    {
        // The results fit a cycle over the distinct values 0, 1, 3, with the repeated 3 counted
        // once. Mode 1 goes on to 3, 3 wraps to 0, and 2, which is not in the list, starts again
        // at 0.
        QCOMPARE(_nextSupportedPlayMode(1, {3, 0, 3, 1}), 3);
        QCOMPARE(_nextSupportedPlayMode(3, {3, 0, 3, 1}), 0);
        QCOMPARE(_nextSupportedPlayMode(2, {3, 0, 3, 1}), 0);
        // With the flag set and no list given, the cycle is 1, 2, 3 and back to 1. Mode 0 is
        // treated as 1, which is why both 0 and 1 lead to 2 and why shownPlayMode turns 0 into 1.
        QCOMPARE(nextPlayMode(0, {}, true), 2);
        QCOMPARE(nextPlayMode(1, {}, true), 2);
        QCOMPARE(nextPlayMode(2, {}, true), 3);
        QCOMPARE(nextPlayMode(3, {}, true), 1);
        QCOMPARE(shownPlayMode(0, true), 1);
        // Without the flag, mode 0 belongs to the cycle again and follows 3. An unknown mode such
        // as 7 also leads to 0, and an unknown mode still gets an icon.
        QCOMPARE(nextPlayMode(3, {}, false), 0);
        QCOMPARE(nextPlayMode(7, {}, false), 0);
        QCOMPARE(playModeAsset(9), QStringLiteral("assets/images/icon_libiao.png"));
    }

    void encyclopediaTexts()
    {
        // Placeholder titles and artists in English and Chinese count as no text at all, even with
        // spaces around them. The result is nullopt, which lets the caller move on to its next
        // choice.
        for (const char *placeholder : {"null", " Unknown Song ", "未知歌手", "暂无音乐播放", "MISSING_TITLE", ""})
            QCOMPARE(_normalizeAiEncyclopediaText(QString::fromUtf8(placeholder)), std::nullopt);
        MusicModel::Overrides o;
        o.artist = QStringLiteral("Library Artist");
        const MusicModel lib = MusicModel(QStringLiteral("Library Title"), QStringLiteral("/a.flac")).copyWith(o);
        ThirdPartyMusicInfo kugou;
        kugou.title = QStringLiteral("Kugou Title");
        kugou.artist = QStringLiteral("未知歌手");
        kugou.albumArtist = QStringLiteral("Album Artist");
        kugou.songPath = QStringLiteral("external_com.velmora.kugouhifi:77");
        // The songPath ties this record to an app, so its title goes before the library's. Its
        // artist is a placeholder, and the next choice is the album artist of the same record, not
        // the library's artist.
        EncyclopediaInputs in = resolveAiEncyclopediaInputs(&lib, &kugou);
        QCOMPARE(in.title, QStringLiteral("Kugou Title"));
        QCOMPARE(in.artist, QStringLiteral("Album Artist"));
        ThirdPartyMusicInfo dlna = kugou;
        // The same record without a songPath no longer displaces the library track, although its
        // title is still filled in.
        dlna.songPath.reset();
        in = resolveAiEncyclopediaInputs(&lib, &dlna);
        QCOMPARE(in.title, QStringLiteral("Library Title"));
        const MusicModel unknown = MusicModel(QStringLiteral("unknown song"), QStringLiteral("/b.flac"));
        in = resolveAiEncyclopediaInputs(&unknown, nullptr);
        // A missing title and a missing artist end differently: the title stays empty, while the
        // artist is replaced by a fixed text.
        QCOMPARE(in.title, QString());
        QCOMPARE(in.artist, QStringLiteral("未知艺术家"));
    }

    // The local lookup's score per rule, and the pick: the highest score, the first of equals.
    void localCandidateScores_data()
    {
        // The scores add up with two for an equal title, two for an equal artist, and one for the
        // album or for a contained match. The rows then read 2 + 2 + 1 = 5, 2 + 2 = 4, 1 + 1 = 2
        // and 2 + 1 = 3.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<int>("score");
        QTest::addColumn<bool>("exact");
        // Query: "Echo River" by "Blue Meridian", album artist "Various", album "Tides".
        QTest::newRow("all equal, trimmed and lower-cased") << " ECHO RIVER " << "" << "blue meridian" << "Tides" << 5 << true;
        // The title is empty, so the name given to the constructor is compared in its place. No
        // album is set and the match is still exact: title and artist are enough.
        QTest::newRow("title from the name") << "" << "Echo River" << "Blue Meridian" << "" << 4 << true;
        QTest::newRow("contained title and artist") << "Echo River (Live)" << "" << "Blue Meridian Trio" << "" << 2 << false;
        // Scores higher than the row above but is not exact either, because the candidate has no
        // artist to compare.
        QTest::newRow("album contained") << "Echo River" << "" << "" << "Tides Deluxe" << 3 << false;
        QTest::newRow("nothing alike") << "Harbour" << "" << "Lumen" << "Night" << 0 << false;
    }
    void localCandidateScores()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(int, score);
        QFETCH(bool, exact);
        MusicModel::Overrides o;
        o.title = title;
        // An empty column stands for a candidate without an artist or album, so the override stays
        // unset instead of carrying an empty string.
        o.artist = artist.isEmpty() ? std::nullopt : std::optional<QString>(artist);
        o.album = album.isEmpty() ? std::nullopt : std::optional<QString>(album);
        const MusicModel candidate = MusicModel(name, QStringLiteral("/m/x.flac")).copyWith(o);
        const LocalLookupQuery query{QStringLiteral("Echo River"), QStringLiteral("Blue Meridian"), QStringLiteral("Various"),
                                     QStringLiteral("Tides")};
        QCOMPARE(localCandidateScore(candidate, query), score);
        QCOMPARE(isExactLocalMatch(candidate, query), exact);
    }
    void localCandidatePick()
    {
        const auto model = [](const char *title, const char *artist) {
            MusicModel::Overrides o;
            o.title = QString::fromUtf8(title);
            o.artist = QString::fromUtf8(artist);
            return MusicModel(QString::fromUtf8(title), QStringLiteral("/m/") + QString::fromUtf8(title)).copyWith(o);
        };
        const LocalLookupQuery query{QStringLiteral("Echo"), QString(), QStringLiteral("Lumen"), QString()};
        // An empty list must give nullopt. An index of 0 would point past the end of the list.
        QCOMPARE(bestLocalCandidate({}, query), std::nullopt);
        // Without an artist the album artist counts one when equal, and it is the exact artist.
        const QList<MusicModel> list{model("Echo River", "Lumen"), model("Echo", "Other"), model("Echo", "Lumen"),
                                     model("Echo", "Lumen")};
        // The third entry is the first with both the equal title and the equal album artist. The
        // fourth is identical to it and must not displace it, so a later candidate needs a
        // strictly higher score.
        QCOMPARE(bestLocalCandidate(list, query), std::optional<qsizetype>(2));
        QVERIFY(isExactLocalMatch(list.at(2), query));
        // With neither artist nor album artist in the query, an equal title is not enough for an
        // exact match.
        QVERIFY(!isExactLocalMatch(list.at(2), LocalLookupQuery{QStringLiteral("Echo"), {}, {}, {}}));
    }

    void artworkRules()
    {
        QVERIFY(_isUnreachableExternalCoverArtwork(QStringLiteral(" External://cover/12 ")));
        QVERIFY(_isUnreachableExternalCoverArtwork(QStringLiteral("http://h:5000/music/cover?path=external%3A%2F%2Fcover%2F1")));
        QVERIFY(!_isUnreachableExternalCoverArtwork(QStringLiteral("http://h/music/cover?path=%2Fstorage%2Fa.flac")));
        const QString b64(200, QLatin1Char('A'));
        // Inline artwork is identified by its first 48 characters and its length, which keeps the
        // key short even when the picture's text is very long.
        QCOMPARE(MiniPlayerBinding::_normalizeArtworkIdentity(b64), QStringLiteral("mem:") + b64.left(48) + QStringLiteral(":200"));
        // The two addresses differ in the trailing number and in the query, yet must have the same
        // identity, so that a renewed link to the cover does not count as a new picture.
        QCOMPARE(MiniPlayerBinding::_normalizeArtworkIdentity(QStringLiteral("http://h/a/media_art_cover_third_party_111.jpg?x=1")),
                 MiniPlayerBinding::_normalizeArtworkIdentity(QStringLiteral("http://h/a/media_art_cover_third_party_222.jpg")));
        // One character over the limit is refused, so the length check has to stand ahead of any
        // use of the decoded bytes.
        QVERIFY(!MusicScreenCover::decodeInlineArtwork(QString(MusicScreenCover::kMaxInlineArtworkChars + 1, QLatin1Char('A'))));
        // The data prefix is taken off before decoding. Eight base64 characters make just six
        // bytes, too few for a whole picture, so a value here means that bytes were decoded and
        // not that an image can be loaded.
        QVERIFY(MusicScreenCover::decodeInlineArtwork(QStringLiteral("data:image/png;base64,iVBORw0K")).has_value());
        QCOMPARE(MiniPlayerBinding::_resolveDefaultCoverAssetPath(QString()), QStringLiteral("assets/images/icon_yinyue.png"));
        // The same title must lead to the same default picture each time, or the cover could
        // change while one song is showing.
        QCOMPARE(MiniPlayerBinding::_resolveDefaultCoverAssetPath(QStringLiteral("So What")),
                 MiniPlayerBinding::_resolveDefaultCoverAssetPath(QStringLiteral("So What")));
    }

    // The cover chain as a table of inputs.
    void coverChain()
    {
        // Three library tracks follow: one with a local cover file, one with a cover reference,
        // and one with neither. Nothing here creates /tmp/cover.jpg, so choose has to go by the
        // reference alone.
        MusicModel::Overrides withLocal;
        withLocal.localPath = QStringLiteral("/tmp/cover.jpg");
        withLocal.coverArt = QStringLiteral("/storage/a.flac");
        const MusicModel local = MusicModel(QStringLiteral("a"), QStringLiteral("/storage/a.flac")).copyWith(withLocal);
        MusicModel::Overrides withArt;
        withArt.coverArt = QStringLiteral("/storage/a.flac");
        const MusicModel device = MusicModel(QStringLiteral("a"), QStringLiteral("/storage/a.flac")).copyWith(withArt);
        const MusicModel bare(QStringLiteral("a"), QStringLiteral("/storage/a.flac"));
        ThirdPartyMusicInfo app;
        app.artworkUrl = QStringLiteral("external://cover/5");
        app.artworkThumbnailUrl = QStringLiteral("http://img/t.jpg");
        const QString base = QStringLiteral("http://127.0.14.1:5000");
        using Step = MusicScreenCover::Step;
        // Walks down the chain by taking away, call by call, the input that decided the step
        // before. A ready visual goes before a pending one, and a pending one holds back even a
        // cover file that is already at hand.
        QCOMPARE(MusicScreenCover::choose(&local, &app, true, true, base).step, Step::visual);
        QCOMPARE(MusicScreenCover::choose(&local, &app, false, true, base).step, Step::visualPending);
        QCOMPARE(MusicScreenCover::choose(&local, &app, false, false, base).step, Step::localFile);
        const MusicScreenCover::Choice thumb = MusicScreenCover::choose(&device, &app, false, false, base);
        QCOMPARE(thumb.step, Step::thirdParty);
        QCOMPARE(thumb.reference, QStringLiteral("http://img/t.jpg"));
        QCOMPARE(MusicScreenCover::choose(&device, nullptr, false, false, base).step, Step::deviceCover);
        QCOMPARE(MusicScreenCover::choose(&bare, nullptr, false, false, base).step, Step::localLookup);
        QCOMPARE(MusicScreenCover::choose(nullptr, nullptr, false, false, base).step, Step::defaultCover);
    }

    void miniPlayerTexts_data()
    {
        QTest::addColumn<bool>("hasSong");
        QTest::addColumn<QString>("infoSource");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("library song only") << true << QString() << QStringLiteral("Library") << QStringLiteral("Lib Artist");
        QTest::newRow("own player live wins") << true << QStringLiteral("local") << QStringLiteral("Live") << QStringLiteral("Live Artist");
        // A library song keeps its own texts when the live record comes from another app. The row
        // above differs in its source, local, and there the live texts win.
        QTest::newRow("app track beside song") << true << QStringLiteral("com.spotify.music") << QStringLiteral("Library")
                                               << QStringLiteral("Lib Artist");
        QTest::newRow("app track alone") << false << QStringLiteral("com.spotify.music") << QStringLiteral("Live")
                                         << QStringLiteral("Live Artist");
    }
    void miniPlayerTexts()
    {
        QFETCH(bool, hasSong);
        QFETCH(QString, infoSource);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        MusicModel::Overrides o;
        o.artist = QStringLiteral("Lib Artist");
        const MusicModel lib = MusicModel(QStringLiteral("Library"), QStringLiteral("/a.flac")).copyWith(o);
        ThirdPartyMusicInfo info;
        info.title = QStringLiteral("Live");
        info.artist = QStringLiteral("Live Artist");
        info.source = infoSource;
        // An empty source column stands for no live record, so a null pointer is passed although
        // info has been filled in. Both arguments may be null, but no row has both missing.
        const MiniPlayerBinding::SongText t =
            MiniPlayerBinding::_songText(hasSong ? &lib : nullptr, infoSource.isEmpty() ? nullptr : &info);
        QCOMPARE(t.title.value_or(QString()), title);
        QCOMPARE(t.subtitle.value_or(QString()), subtitle);
    }

    // The marquee scrolls only when the title is wider than its place: 300 in 200 moves 350 px in
    // 10,500 ms after a 2 s pause, and stops cleanly when hidden.
    void marquee()
    {
        QWidget host;
        // The label is a child of the host on the stack and is deleted together with it. Its width
        // of 200 px is the place the text has to fit.
        auto *label = new MarqueeLabel(QStringLiteral("fits"), &host);
        label->setGeometry(0, 0, 200, 24);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY(label->measuredTextWidth() > 0);
        QVERIFY(!label->isScrolling());
        QVERIFY(!label->isWaitingForPass());
        // Adds letters until the text is at least 300 px wide in whatever font the machine uses.
        // The exact width is therefore not known beforehand, and the expected duration is worked
        // out from the measured one.
        QString text = QStringLiteral("W");
        while (label->fontMetrics().horizontalAdvance(text) < 300)
            text += QLatin1Char('W');
        label->setText(text);
        QVERIFY(label->isScrolling());
        QVERIFY(label->isWaitingForPass());
        QCOMPARE(label->pauseMs(), 2000);
        const int width = label->measuredTextWidth();
        // A pass covers the text's width plus 50 px at 30 ms per pixel: (300 + 50) * 30 = 10500.
        QCOMPARE(label->passDurationMs(), (width + 50) * 30);
        host.hide();
        // Hiding the parent must stop the pause as well as the pass, so that no timer goes on
        // moving a label nobody sees.
        QVERIFY(!label->isWaitingForPass());
        QVERIFY(!label->isPassRunning());
        // Shortens the two-second pause, so that the wait for the next pass depends on showing the
        // host again and not on the default delay.
        label->setPauseMs(10);
        host.show();
        QTRY_VERIFY_WITH_TIMEOUT(label->isPassRunning(), vhtest::waitBudget(1000));
        // Changing the text in the middle of a pass must end it at once and put the offset back to
        // 0; otherwise the short title would stay shifted to the side.
        label->setText(QStringLiteral("fits"));
        QVERIFY(!label->isPassRunning());
        QCOMPARE(label->offset(), 0.0);
        QVERIFY(!label->isScrolling());
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output included below has to
// come after the class.
VH_TEST_CLASS(NowPlayingRulesTest)
#include "now_playing_rules_test.moc"
