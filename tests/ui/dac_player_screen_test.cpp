/*
 * Checks the DAC player on two levels. The first class feeds literal playback states to the rule
 * functions and compares the result, with no window or device. The second opens the real page over
 * a simulated DAC, acts on its widgets and checks both what the page shows and which requests the
 * DAC received. Its tests share one rig, started once; before each test the DAC's state is set
 * again, and the window is closed afterwards. What travels through the DAC is awaited with a time
 * budget, while previews and rebuilds inside the page are checked at once.
 */
#include "dac_home_support.h"

#include "core/localization/hardcoded_ui_text.h"
#include "data/models/third_party_music_info.h"
#include "screens/dac_player_screen/dac_player_rules.h"
#include "screens/dac_player_screen/dac_player_screen.h"
#include "screens/dac_player_screen/dac_player_widgets.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QLabel>

#include <memory>

using namespace dachometest;
using devicesim::SimDac;

namespace {

// Differs from the addresses of the screenshot classes, so their simulated devices never meet on
// one host.
const QString kHost = QStringLiteral("127.0.161.20");

// Wraps a string in the element that a text node of the DAC carries. The value is not escaped, so
// it must not contain XML markup characters; an empty value gives an empty element, which init()
// uses to clear the provider name.
QString text(const QString &value) { return QStringLiteral("<c8_array>") + value + QStringLiteral("</c8_array>"); }

// Builds a streaming track. An empty argument leaves its field untouched, so a test can tell "not
// reported" from a given value. Bit depth and sample rate are fixed at 24 and 96, which is where
// qualityRow() gets its "24bit 96kHz".
std::shared_ptr<const ThirdPartyMusicInfo> track(const QString &title, const QString &artist = QString(),
                                                 const QString &format = QString(), const QString &cover = QString())
{
    auto info = std::make_shared<ThirdPartyMusicInfo>();
    info->title = title;
    if (!artist.isEmpty())
        info->artist = artist;
    if (!format.isEmpty())
        info->format = format;
    if (!cover.isEmpty())
        info->artworkUrl = cover;
    info->bitDepth = 24;
    info->sampleRateKhz = 96;
    return info;
}

// Builds a DAC report in which an empty argument means that the DAC did not report the field.
// Everything else, such as times and audio format, keeps its default until the test sets it.
DacPlaybackState dacReport(const QString &provider, const QString &source, const QString &title = QString())
{
    DacPlaybackState p;
    if (!provider.isEmpty())
        p.providerName = provider;
    if (!source.isEmpty())
        p.sourceLabel = source;
    if (!title.isEmpty())
        p.title = title;
    return p;
}

} // namespace

// The DAC player's display rules as tables: the fallback, the logo and header, the precedence of
// titles, artists and artwork, the quality row and the times.
class DacPlayerRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The placeholder check in precedence() compares with the English wording, so the language
    // must be fixed first.
    void initTestCase() { S::activate(QStringLiteral("en")); }

    // One label that names a physical input is enough to refuse the fallback, and blank labels
    // count as nothing. Short names match as whole words: "Phone BT" is refused, while "Subtle",
    // which has the same two letters inside a word, is allowed.
    void fallback_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("nothing") << QStringList{QString(), QStringLiteral("  ")} << true;
        QTest::newRow("Bluetooth source") << QStringList{QString(), QStringLiteral("Bluetooth")} << false;
        QTest::newRow("BT word") << QStringList{QStringLiteral("Phone BT"), QString()} << false;
        QTest::newRow("bmr word") << QStringList{QStringLiteral("bmr"), QString()} << false;
        QTest::newRow("bt inside a word") << QStringList{QStringLiteral("Subtle"), QString()} << true;
        QTest::newRow("Line In") << QStringList{QString(), QStringLiteral("Line In")} << false;
        QTest::newRow("Chinese optical") << QStringList{QString(), QStringLiteral("光纤")} << false;
        QTest::newRow("Spotify Connect") << QStringList{QStringLiteral("Spotify"), QStringLiteral("Spotify Connect")} << true;
        QTest::newRow("AirPlay") << QStringList{QString(), QStringLiteral("AirPlay")} << true;
    }
    void fallback()
    {
        QFETCH(QStringList, labels);
        QFETCH(bool, allowed);
        QCOMPARE(DacPlayerRules::_allowsMusicProviderFallback(labels), allowed);
    }

    void logoAndHeader()
    {
        // All three tests on one label before the next label.
        QCOMPARE(DacPlayerRules::_providerLogoAsset({QStringLiteral("x"), QStringLiteral(" TIDAL "), QStringLiteral("spotify")}),
                 DacPlayerRules::kTidalLogo);
        // The order of the labels decides: "Aspiro" also leads to the Tidal logo and stands before
        // "spotify", so the later label is not reached.
        QCOMPARE(DacPlayerRules::_providerLogoAsset({QStringLiteral("Aspiro"), QStringLiteral("spotify")}), DacPlayerRules::kTidalLogo);
        QCOMPARE(DacPlayerRules::_providerLogoAsset({QStringLiteral("Spotify")}), DacPlayerRules::kSpotifyLogo);
        QVERIFY(!DacPlayerRules::_providerLogoAsset({QStringLiteral("AirPlay"), QString()}));
        // AirPlay in any of the labels beats the provider name in the second argument, and the
        // result has the fixed spelling: " airplay " becomes "AirPlay".
        QCOMPARE(DacPlayerRules::_providerHeaderText({QStringLiteral("Tidal"), QStringLiteral(" airplay ")}, QStringLiteral("Tidal")),
                 QStringLiteral("AirPlay"));
        // Without AirPlay the provider name itself is shown, trimmed. If it is blank after
        // trimming, as in the next check, there is no header text at all.
        QCOMPARE(DacPlayerRules::_providerHeaderText({QStringLiteral(" Qobuz ")}, QStringLiteral(" Qobuz ")), QStringLiteral("Qobuz"));
        QVERIFY(!DacPlayerRules::_providerHeaderText({QString()}, QStringLiteral("  ")));

        // AirPlay without a provider name: the header text, no logo.
        const DacPlayerDisplay d = DacPlayerRules::decide(dacReport(QString(), QStringLiteral("AirPlay")), std::nullopt, {}, QString());
        QCOMPARE(d.headerText, QStringLiteral("AirPlay"));
        QVERIFY(!d.logoAsset);
        // Spotify as provider and source: the logo.
        const DacPlayerDisplay s = DacPlayerRules::decide(dacReport(QStringLiteral("Spotify"), QStringLiteral("Spotify Connect")),
                                                          std::nullopt, {}, QString());
        QVERIFY(s.fallbackAllowed);
        QCOMPARE(s.logoAsset, DacPlayerRules::kSpotifyLogo);
    }

    // Keeps one streaming track, "X", and changes the package name, the DAC title and the source
    // around it, so each result shows which of these moved the decision.
    void precedence()
    {
        DacPlayerMusicState spotify;
        spotify.packageName = QStringLiteral("com.spotify.music");
        spotify.streaming = track(QStringLiteral("X"), QStringLiteral("Artist X"));
        // A logo from the package: the streaming title wins over the DAC's.
        DacPlayerDisplay d = DacPlayerRules::decide(dacReport(QString(), QStringLiteral("Streaming"), QStringLiteral("Y")), std::nullopt,
                                                    spotify, QString());
        // The DAC names no provider here; "com.spotify.music" alone supplies the logo and so turns
        // on the preference for the streaming track.
        QVERIFY(d.preferRealtime);
        QCOMPARE(d.title, QStringLiteral("X"));
        QCOMPARE(d.artist, QStringLiteral("Artist X"));
        // No logo: the DAC's title first, the streaming one when the DAC reports none.
        DacPlayerMusicState other = spotify;
        other.packageName = QStringLiteral("com.example.player");
        d = DacPlayerRules::decide(dacReport(QString(), QStringLiteral("Streaming"), QStringLiteral("Y")), std::nullopt, other, QString());
        QVERIFY(!d.preferRealtime);
        QCOMPARE(d.title, QStringLiteral("Y"));
        d = DacPlayerRules::decide(dacReport(QString(), QStringLiteral("Streaming")), std::nullopt, other, QString());
        QCOMPARE(d.title, QStringLiteral("X"));
        // A physical input never takes the app's track.
        d = DacPlayerRules::decide(dacReport(QString(), QStringLiteral("USB")), std::nullopt, spotify, QString());
        // USB refuses the fallback, the DAC sent no title and no device is given, so the title
        // falls through to the last resort, "DAC".
        QCOMPARE(d.title, QStringLiteral("DAC"));

        // Nothing reported: the device's name, then the model as the artist.
        ServiceInfo device;
        device.name = QStringLiteral("Den DAC");
        device.model = QStringLiteral("DAC-R4");
        d = DacPlayerRules::decide(DacPlaybackState(), device, {}, QString());
        QCOMPARE(d.title, QStringLiteral("Den DAC"));
        QCOMPARE(d.artist, QStringLiteral("DAC-R4"));
        // The attribute goes before the device's own model field: "DAC-R4PRO" replaces "DAC-R4"
        // although the latter is still set.
        device.attributes.insert(QStringLiteral("dacModelName"), QStringLiteral("DAC-R4PRO"));
        QCOMPARE(DacPlayerRules::decide(DacPlaybackState(), device, {}, QString()).artist, QStringLiteral("DAC-R4PRO"));
        // With neither a report nor a device there is nothing to borrow, and the artist stays
        // empty instead of getting the placeholder.
        QCOMPARE(DacPlayerRules::decide(DacPlaybackState(), std::nullopt, {}, QString()).artist, QString());

        // A library track without artist: the placeholder, translated.
        DacPlayerMusicState library;
        library.library = MusicModel(QStringLiteral("Library Song"), QStringLiteral("/music/a.flac"));
        d = DacPlayerRules::decide(DacPlaybackState(), device, library, QString());
        // The library title ranks above the device name. The artist then becomes the placeholder
        // and not the model "DAC-R4PRO", because the model belongs to the device and not to the
        // song.
        QCOMPARE(d.title, QStringLiteral("Library Song"));
        QCOMPARE(d.artist, localizeHardcodedUiText(DacPlayerRules::kUnknownArtist));
        // The check above would also pass if the translation returned its input unchanged; this
        // one pins the English text.
        QCOMPARE(d.artist, QStringLiteral("Unknown Artist"));
    }

    void artwork()
    {
        QCOMPARE(DacPlayerRules::_firstRemoteArtwork({QStringLiteral(" HTTP://a/x.jpg"), QStringLiteral(" https://b/y.jpg ")}),
                 QStringLiteral("https://b/y.jpg"));
        QVERIFY(!DacPlayerRules::_firstRemoteArtwork({QStringLiteral("Https://a"), QStringLiteral("/cover.jpg"), std::nullopt}));
        DacPlayerMusicState spotify;
        spotify.packageName = QStringLiteral("spotify");
        spotify.streaming = track(QStringLiteral("X"), QString(), QString(), QStringLiteral("https://cdn/x.jpg"));
        DacPlaybackState p = dacReport(QString(), QString(), QStringLiteral("Y"));
        p.artworkUrl = QStringLiteral("http://dac/art.jpg");
        // The artwork follows the same preference as the title: the Spotify package puts the
        // streaming cover before the one from the DAC.
        QCOMPARE(DacPlayerRules::decide(p, std::nullopt, spotify, QString()).artworkUrl, QStringLiteral("https://cdn/x.jpg"));
        // Without the package name there is no logo and no preference. The streaming cover is
        // still present, yet the DAC's artwork now comes first.
        spotify.packageName.reset();
        QCOMPARE(DacPlayerRules::decide(p, std::nullopt, spotify, QString()).artworkUrl, QStringLiteral("http://dac/art.jpg"));
    }

    // Input is trimmed, known names get a fixed spelling, and a name without an entry is put in
    // capitals, as "Dolby" shows. "master" and "jyeffect" are easy to mix up: only the second
    // becomes plain "Master".
    void badge_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("badge");
        QTest::newRow("flac") << QStringLiteral(" FLAC ") << QStringLiteral("FLAC");
        QTest::newRow("hi_res") << QStringLiteral("hi_res") << QStringLiteral("Hi-Res");
        QTest::newRow("master") << QStringLiteral("master") << QStringLiteral("Ultra Master");
        QTest::newRow("jyeffect") << QStringLiteral("jyeffect") << QStringLiteral("Master");
        QTest::newRow("lossless") << QStringLiteral("lossless") << QStringLiteral("Lossless");
        QTest::newRow("Dolby") << QStringLiteral("Dolby") << QStringLiteral("DOLBY");
        QTest::newRow("blank") << QStringLiteral("  ") << QString();
    }
    void badge()
    {
        QFETCH(QString, format);
        QFETCH(QString, badge);
        // A missing badge is turned into an empty string here, so the blank row accepts either of
        // the two.
        QCOMPARE(DacPlayerRules::_formatAudioFormat(format).value_or(QString()), badge);
    }

    // Runs three cases on one state, in order; each changes a single field of the previous one, so
    // their order matters.
    void qualityRow()
    {
        DacPlayerMusicState music;
        music.streaming = track(QStringLiteral("X"), QString(), QStringLiteral("flac"));
        DacPlaybackState p = dacReport(QString(), QStringLiteral("Streaming"));
        // The last value marks the format as stale, which is why "PCM" and 44.1 must not appear in
        // the first two cases.
        p.audioInfo = DacAudioFormatInfo{QStringLiteral("PCM"), 44100, QStringLiteral("44.1"), QStringLiteral("kHz"), true};
        // A stale decode format counts as none: the streaming track fills the row.
        DacPlayerDisplay d = DacPlayerRules::decide(p, std::nullopt, music, QString());
        QCOMPARE(d.badge, QStringLiteral("FLAC"));
        // Both numbers come from track(), not from the DAC's 44100 Hz.
        QCOMPARE(d.detail, QStringLiteral("24bit 96kHz"));
        QVERIFY(d.hasAudioQualityInfo);
        // Without the fallback the row is empty.
        p.sourceLabel = QStringLiteral("Bluetooth");
        d = DacPlayerRules::decide(p, std::nullopt, music, QString());
        // Bluetooth blocks the streaming track and the DAC's format is still stale, so neither
        // source is left to fill the row.
        QVERIFY(d.badge.isEmpty() && d.detail.isEmpty());
        QVERIFY(!d.hasAudioQualityInfo);
        // A current decode format wins.
        p.audioInfo->isStale = false;
        d = DacPlayerRules::decide(p, std::nullopt, music, QString());
        // The source is still Bluetooth. The DAC's own format needs no fallback, so it is shown
        // even where the streaming track is refused.
        QCOMPARE(d.badge, QStringLiteral("PCM"));
        QCOMPARE(d.detail, QStringLiteral("44.1 kHz"));
    }

    // Milliseconds are cut, not rounded: 65400 ms is 65 whole seconds, "01:05". Negative values
    // show as zero. From one hour on, an hour without padding is put in front: 3725 s = 3600 + 2 *
    // 60 + 5, "1:02:05".
    void times_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00");
        QTest::newRow("negative") << qint64(-5) << QStringLiteral("00:00");
        QTest::newRow("65 s") << qint64(65400) << QStringLiteral("01:05");
        QTest::newRow("59:59") << qint64(3599000) << QStringLiteral("59:59");
        QTest::newRow("over an hour") << qint64(3725000) << QStringLiteral("1:02:05");
    }
    void times()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, shown);
        QCOMPARE(DacPlayerRules::_formatTime(ms), shown);
    }

    // Seeking needs three things at once: a true first argument, bit 0x100 in playCaps and a known
    // duration above zero. Each refusal below takes away one of them.
    void seeking()
    {
        DacPlaybackState p;
        p.durationMs = 200000;
        p.playCaps = 0x100;
        QVERIFY(DacPlayerRules::_canSeek(true, p));
        QVERIFY(!DacPlayerRules::_canSeek(false, p));
        // All eight lower bits are set and only 0x100 is missing, so this fails if the rule merely
        // asks for a value other than zero.
        p.playCaps = 0xFF;
        QVERIFY(!DacPlayerRules::_canSeek(true, p));
        // Brings the bit back, so that the duration alone is what refuses the next two checks:
        // first zero, then not reported.
        p.playCaps = 0x1FF;
        p.durationMs = 0;
        QVERIFY(!DacPlayerRules::_canSeek(true, p));
        p.durationMs.reset();
        QVERIFY(!DacPlayerRules::_canSeek(true, p));
    }

    // Compares the whole line, so the order of the fields, the punctuation and the mark for
    // missing values are all fixed here. The artist reads "Spotify" because without an artist or a
    // device the provider name stands in. With no DAC format at all, the stale flag still reads
    // true.
    void decisionLine()
    {
        const DacPlaybackState p = dacReport(QStringLiteral("Spotify"), QString(), QStringLiteral("Y"));
        const DacPlayerDisplay d = DacPlayerRules::decide(p, std::nullopt, {}, QString());
        QCOMPARE(d.decisionLine(p),
                 QStringLiteral("输入源=<空>,内容提供方=Spotify,顶部Logo=assets/images/svg/dac_spotify.svg,顶部文字=Spotify,"
                                "允许串流回退=true,优先实时串流=false,DAC标题=Y,串流标题=<空>,最终标题=Y,最终歌手=Spotify,"
                                "DAC音频=<空>,DAC音频过期=true,串流音频=<空>"));
    }
};

VH_TEST_CLASS(DacPlayerRulesTest)

// The DAC player through its real widgets against the simulated DAC over HTTPS on loopback.
class DacPlayerScreenTest : public QObject {
    Q_OBJECT
    DacHomeRig rig;
    // The page can be destroyed while a test runs, for example by Escape. The guarded pointer then
    // becomes null, which transportAndKeys() uses as proof that the page is gone.
    QPointer<DacPlayerScreen> player;

    // Opens the home window, pushes the player and waits up to 8 seconds until it is the current
    // page, has its provider and the navigator has settled. It also waits for a running playback
    // refresh to end, so that a test starts from a quiet page. Returns false if the window does
    // not open or the time runs out.
    bool openPlayer()
    {
        if (!rig.open())
            return false;
        rig.root->push(new AppPageRoute([] { return new DacPlayerScreen; }));
        return DacHomeRig::waitFor([this] {
            // Looked up again on each poll, since the route and its page may not be there on the
            // first one.
            player = rig.root->currentRoute() ? qobject_cast<DacPlayerScreen *>(rig.root->currentRoute()->page()) : nullptr;
            return player && player->provider() && rig.settledNavigator() && !rig.provider->isRefreshingPlayback();
        }, 8000);
    }
    // Finds a child by object name and type. Returns null without a page or a match, so a test
    // must have opened the player before it uses the result.
    template <typename T>
    T *part(const char *name) const
    {
        return player ? player->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // Counts the position writes in the DAC's request log. Both parts must be in the path, which
    // leaves out reads of the same node. Tests compare with a count taken beforehand, not with
    // zero.
    int seekWrites() const
    {
        int n = 0;
        for (const auto &r : rig.dac->requests())
            if (r.path.contains(QLatin1String("play.position"), Qt::CaseInsensitive) && r.path.contains(QLatin1String("SET"), Qt::CaseInsensitive))
                ++n;
        return n;
    }
    // Counts only writes of three values that start with 4, so other tunnel traffic does not
    // disturb the volume test.
    int volumeWrites() const
    {
        int n = 0;
        for (const QList<int> &w : rig.dac->tunnelWrites())
            if (w.size() == 3 && w[0] == 4)
                ++n;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(rig.start(kHost));
        S::activate(QStringLiteral("en"));
    }
    void cleanupTestCase() { rig.shutdown(); }
    // Runs before each test and each data row. Tests leave the DAC with another provider, play
    // status or seek setting, and the next one would inherit it. The length of 245000 ms is also
    // the base of the arithmetic in seekByDrag().
    void init()
    {
        rig.dac->setNodeXml(QStringLiteral("netRemote.play.info.providerName"), text(QString()));
        rig.dac->setNodeXml(QStringLiteral("netRemote.play.status"), QStringLiteral("<u8>2</u8>"));
        rig.dac->setSeekable(true);
        rig.dac->changeTrack(QStringLiteral("First Song"), QStringLiteral("First Artist"), QStringLiteral("Album"), 245000);
    }
    void cleanup()
    {
        // Lets go of the page before the window that holds it is closed.
        player.clear();
        rig.closeWindow();
    }

    // Sets provider and track before the page opens, to check the first load, and changes the
    // track afterwards, to check live updates.
    void showsWhatTheDacReports()
    {
        rig.dac->setNodeXml(QStringLiteral("netRemote.play.info.providerName"), text(QStringLiteral("Spotify")));
        rig.dac->changeTrack(QStringLiteral("Long Mix"), QStringLiteral("DJ"), QStringLiteral("Album"), 3725000);
        QVERIFY(openPlayer());
        // Only the title is awaited. The parts below are compared at once, so they have to be up
        // to date no later than the title.
        QTRY_COMPARE_WITH_TIMEOUT(part<QLabel>("dac-player-title")->text(), QStringLiteral("Long Mix"), vhtest::waitBudget(6000));
        QCOMPARE(part<QLabel>("dac-player-artist")->text(), QStringLiteral("DJ"));
        QCOMPARE(part<QLabel>("dac-player-duration")->text(), QStringLiteral("1:02:05"));
        QCOMPARE(part<DacProviderLogo>("dac-player-logo")->asset(), DacPlayerRules::kSpotifyLogo);
        QVERIFY(part<DacProviderLogo>("dac-player-logo")->isVisible());
        // The logo takes the place of the header text, so only one of the two may be visible.
        QVERIFY(!part<QLabel>("dac-player-header-text")->isVisible());
        QVERIFY(player->lastDisplayDecision()->contains(QStringLiteral("最终标题=Long Mix")));

        // A track change on the DAC reaches the page through the notifications.
        rig.dac->changeTrack(QStringLiteral("Second Song"), QStringLiteral("Second Artist"), QStringLiteral("Album"), 200000);
        QTRY_COMPARE_WITH_TIMEOUT(part<QLabel>("dac-player-title")->text(), QStringLiteral("Second Song"), vhtest::waitBudget(8000));
        // 200000 ms is 200 s, or 3 * 60 + 20.
        QCOMPARE(part<QLabel>("dac-player-duration")->text(), QStringLiteral("03:20"));

        // The favourite and more buttons are inert.
        QVERIFY(part<DacPlayerGlyphButton>("dac-player-favorite")->isInert());
        QVERIFY(part<DacPlayerGlyphButton>("dac-player-more")->isInert());
    }

    // The button shows what a press will do, not the current state: while playing it shows pause.
    // Status 2 and 4 both count as playing.
    void playPauseFollowsTheDac_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("glyph");
        QTest::newRow("2 playing") << 2 << int(DacPlayerGlyph::pause);
        QTest::newRow("3 paused") << 3 << int(DacPlayerGlyph::play);
        QTest::newRow("4 playing") << 4 << int(DacPlayerGlyph::pause);
    }
    void playPauseFollowsTheDac()
    {
        QFETCH(int, status);
        QFETCH(int, glyph);
        rig.dac->setNodeXml(QStringLiteral("netRemote.play.status"), QStringLiteral("<u8>%1</u8>").arg(status));
        QVERIFY(openPlayer());
        QTRY_COMPARE_WITH_TIMEOUT(int(part<DacPlayerGlyphButton>("dac-player-play")->glyph()), glyph, vhtest::waitBudget(6000));
    }

    void transportAndKeys()
    {
        QVERIFY(openPlayer());
        // The click toggles, so the page must know that the DAC is playing first; otherwise the
        // press could ask for the wrong change.
        QTRY_VERIFY_WITH_TIMEOUT(rig.provider->playback().isPlaying(), vhtest::waitBudget(6000));
        QTest::mouseClick(part<DacPlayerGlyphButton>("dac-player-play"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.dac->playStatus(), 3, vhtest::waitBudget(6000));
        QTRY_COMPARE_WITH_TIMEOUT(int(part<DacPlayerGlyphButton>("dac-player-play")->glyph()), int(DacPlayerGlyph::play),
                                  vhtest::waitBudget(6000));
        // Space plays again.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.provider->isRefreshingPlayback(), vhtest::waitBudget(6000));
        // The key is meant for the page itself, and the click before it went to a button.
        player->setFocus();
        QTest::keyClick(player, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(rig.dac->playStatus(), 2, vhtest::waitBudget(6000));
        // Escape closes the page.
        QTest::keyClick(player, Qt::Key_Escape);
        // Waits for the page to be destroyed, not merely hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!player, vhtest::waitBudget(4000));
    }

    void seekByDrag()
    {
        QVERIFY(openPlayer());
        auto *bar = part<DacPlayerSlider>("dac-player-progress");
        // The bar reacts only after the page has learned that the DAC can seek and how long the
        // track is; an earlier press would do nothing.
        QTRY_VERIFY_WITH_TIMEOUT(bar->isInteractive(), vhtest::waitBudget(6000));
        // Positions are taken from the drawn track and not from the widget's width, since a
        // fraction of the track is what counts.
        const QRectF track = bar->trackRect();
        const int y = bar->height() / 2;
        const int before = seekWrites();
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(int(track.left() + track.width() * 0.25), y));
        QTest::mouseMove(bar, QPoint(int(track.left() + track.width() * 0.5), y));
        // The time follows the finger while nothing is sent.
        QVERIFY(player->previewProgress());
        // The preview is a fraction of the duration; at one half it gives 245000 * 0.5 = 122500
        // ms, "02:02". The expected text uses the real preview because the pointer position was
        // cut to whole pixels.
        QCOMPARE(part<QLabel>("dac-player-position")->text(), DacPlayerRules::_formatTime(std::llround(245000 * *player->previewProgress())));
        QCOMPARE(seekWrites(), before);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(int(track.left() + track.width() * 0.5), y));
        // Letting go ends the preview at once, before the DAC has answered.
        QVERIFY(!player->previewProgress());
        QTRY_COMPARE_WITH_TIMEOUT(seekWrites(), before + 1, vhtest::waitBudget(6000));
        // The margin of 5 seconds covers the pixel rounding and the playing time that passes
        // before the check.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(rig.dac->positionMs() - 122500) < 5000, vhtest::waitBudget(6000));
    }

    void seekDisabledWithoutCapability()
    {
        // Must come before the page opens, so that the first load already reports a DAC that
        // cannot seek.
        rig.dac->setSeekable(false);
        QVERIFY(openPlayer());
        auto *bar = part<DacPlayerSlider>("dac-player-progress");
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isInteractive(), vhtest::waitBudget(6000));
        const int before = seekWrites();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
        QVERIFY(!player->previewProgress());
        // There is no event to wait for when nothing should be sent, so a fixed pause gives a late
        // write the chance to show up.
        QTest::qWait(300);
        QCOMPARE(seekWrites(), before);
    }

    void volumeWheelCommitsOnce()
    {
        QVERIFY(openPlayer());
        auto *slider = part<DacPlayerSlider>("dac-player-volume");
        const int before = volumeWrites();
        const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
        // Three notches follow each other without returning to the event loop; 120 is one standard
        // wheel step. They have to be gathered into a single write.
        for (int i = 0; i < 3; ++i) {
            QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(slider, &wheel);
        }
        // Tests that a preview exists, so a previewed volume of zero would pass too.
        QVERIFY(player->previewVolume());
        const QString label = part<QLabel>("dac-player-volume-label")->text();
        QCOMPARE(label, DacPlaybackState::volumeDbLabelForPercent(*player->previewVolume()));
        QTRY_COMPARE_WITH_TIMEOUT(volumeWrites(), before + 1, vhtest::waitBudget(6000));
        // The preview goes away by itself after the write, and the label then follows the DAC
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(!player->previewVolume(), vhtest::waitBudget(6000));
        // One write was seen above; this pause makes sure that no second one trails behind.
        QTest::qWait(400);
        QCOMPARE(volumeWrites(), before + 1);
    }

    void decisionLoggedOnlyWhenItChanged()
    {
        QVERIFY(openPlayer());
        QTRY_VERIFY_WITH_TIMEOUT(player->lastDisplayDecision(), vhtest::waitBudget(4000));
        const QString first = *player->lastDisplayDecision();
        const int rebuilds = player->rebuildCount();
        // Hands back the same state twice. Each call still rebuilds the page, which is what makes
        // the unchanged decision text worth checking.
        rig.provider->setPlayback(rig.provider->playback());
        rig.provider->setPlayback(rig.provider->playback());
        // At least two, because a refresh from the DAC may add a rebuild of its own.
        QVERIFY(player->rebuildCount() >= rebuilds + 2);
        QCOMPARE(*player->lastDisplayDecision(), first);
        DacPlaybackState other = rig.provider->playback();
        other.title = QStringLiteral("Other");
        rig.provider->setPlayback(other);
        // Checked without waiting: setPlayback() has to reach the page before it returns.
        QVERIFY(player->lastDisplayDecision()->contains(QStringLiteral("最终标题=Other")));
    }
};

VH_TEST_CLASS(DacPlayerScreenTest)

#include "dac_player_screen_test.moc"
