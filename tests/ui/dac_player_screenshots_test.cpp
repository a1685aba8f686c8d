/*
 * Renders the player and the DAC settings to PNG files, one set for each pairing of three
 * languages and three themes. Nothing is compared with stored images: the checks are that the
 * pages and dialogs appear, that a shot is not nearly blank and that it can be saved. Each row
 * opens its own window, waits for the navigator to settle, takes its shots and closes the window.
 * The player class puts playback states straight into the provider, while the settings class loads
 * its pages from the simulated DAC.
 */
#include "dac_home_support.h"

#include "data/models/third_party_music_info.h"
#include "screens/dac_player_screen/dac_player_screen.h"
#include "screens/device/dac_settings_screen.h"
#include "kit/widgets/common/app_dialog.h"
#include "providers/dac_settings_provider.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtWidgets/QLineEdit>

using namespace dachometest;
using devicesim::SimDac;

namespace {

// Creates the folder on first use; a folder that already exists is fine. The settings shots go to
// the same place, so their names carry a prefix of their own.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/dac_player"));
    QDir().mkpath(dir);
    return dir;
}

// Grabs the widget and saves it under the given name. A failed check normally leaves just this
// function, so the caller goes on with its next shot while the test is marked as failed.
void save(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    // Looking at every seventh pixel both ways reads about one in 49, which is enough to tell a
    // drawn page from an empty one.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    // Two colours or fewer among the samples count as empty, so a plain background with one other
    // colour fails as well.
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

// With true it adds all 3 * 3 = 9 rows. With false it keeps the three themes for English and only
// the dark one for Chinese and Arabic, 5 rows.
void addRows(bool allLanguages)
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("theme");
    for (const char *lang : {"en", "zh", "ar"})
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark}) {
            if (!allLanguages && t != AppTheme::dark && QByteArray(lang) != "en")
                continue;
            QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower()))
                << QString::fromLatin1(lang) << int(t);
        }
}

// Matches the row name with an underscore in front. It goes into each file name, so the rows do
// not overwrite each other's shots.
QString suffixOf(const QString &language, int theme)
{
    return u'_' + language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
}

} // namespace

// The DAC player in three themes and in English, Chinese and Arabic: DAC-only data, Spotify
// Connect with its logo, AirPlay with its header text, a streaming track filling in with a FLAC
// badge, and nothing reported. Saved under build-test/screenshots/dac_player.
class DacPlayerScreenshotsTest : public QObject {
    Q_OBJECT
    DacHomeRig rig;

private Q_SLOTS:
    void initTestCase() { QVERIFY(rig.start(QStringLiteral("127.0.161.40"))); }
    // The language is set for the whole process, so English is put back for whatever runs next.
    void cleanupTestCase()
    {
        rig.shutdown();
        S::activate(QStringLiteral("en"));
    }
    void shots_data() { addRows(true); }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        // The direction is passed to the window explicitly; Arabic is the one language here that
        // runs from right to left.
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        QVERIFY(rig.open(false, QSize(402, 874), AppTheme(theme), direction));
        rig.provider->setState(true, rig.device(), true);
        rig.root->push(new AppPageRoute([] { return new DacPlayerScreen; }));
        QPointer<DacPlayerScreen> page;
        // The first shot must not catch the page halfway through its opening transition.
        QVERIFY(DacHomeRig::waitFor([&] {
            page = qobject_cast<DacPlayerScreen *>(rig.root->currentRoute()->page());
            return page && page->provider() && rig.settledNavigator();
        }));
        const QString suffix = suffixOf(language, theme);

        // The base state, which the next two shots copy and alter. USB is a physical input, so
        // nothing but the DAC's own data may appear.
        DacPlaybackState p;
        p.title = QStringLiteral("Blue in Green");
        p.artist = QStringLiteral("Miles Quintet");
        p.playStatus = 2;
        p.playCaps = 0x1FF;
        p.positionMs = 95000;
        p.durationMs = 337000;
        p.volumeRaw = 240;
        p.sourceLabel = QStringLiteral("USB");
        p.audioInfo = DacAudioFormatInfo{QStringLiteral("PCM"), 96000, QStringLiteral("96"), QStringLiteral("kHz"), false};
        rig.provider->setPlayback(p);
        save(rig.window.get(), QStringLiteral("player_dac_only") + suffix);

        DacPlaybackState spotify = p;
        spotify.providerName = QStringLiteral("Spotify");
        spotify.sourceLabel = QStringLiteral("Spotify Connect");
        // Without a DAC format the quality row has nothing to show from this source.
        spotify.audioInfo.reset();
        rig.provider->setPlayback(spotify);
        save(rig.window.get(), QStringLiteral("player_spotify") + suffix);

        DacPlaybackState airplay = p;
        airplay.sourceLabel = QStringLiteral("AirPlay");
        // Covers several looks in one shot: paused, muted, and times above an hour, with 3605000
        // ms as "1:00:05" and 3725000 ms as "1:02:05".
        airplay.playStatus = 3;
        airplay.durationMs = 3725000;
        airplay.positionMs = 3605000;
        airplay.muted = true;
        rig.provider->setPlayback(airplay);
        save(rig.window.get(), QStringLiteral("player_airplay") + suffix);

        // Starts from an empty state and not from the base, since a title from the DAC would win
        // over the streaming one.
        DacPlaybackState streaming;
        streaming.sourceLabel = QStringLiteral("Network");
        streaming.playStatus = 2;
        // Marked stale by the last value, so the row shows FLAC from the track below and not PCM.
        streaming.audioInfo = DacAudioFormatInfo{QStringLiteral("PCM"), 44100, QStringLiteral("44.1"), QStringLiteral("kHz"), true};
        rig.provider->setPlayback(streaming);
        DacPlayerMusicState music;
        auto info = std::make_shared<ThirdPartyMusicInfo>();
        info->title = QStringLiteral("流浪者之歌");
        info->artist = QStringLiteral("Orchestra of the Night");
        info->format = QStringLiteral("flac");
        info->bitDepth = 24;
        info->sampleRateKhz = 96;
        info->channels = 2;
        music.streaming = info;
        page->_setMusicOverride(music);
        save(rig.window.get(), QStringLiteral("player_streaming_flac") + suffix);

        // Takes the streaming track away again; it would otherwise fill the page that is meant to
        // be empty.
        page->_setMusicOverride(DacPlayerMusicState());
        ServiceInfo bare = rig.device();
        // The device's name is the next choice for the title, so it has to be cleared too.
        bare.name.clear();
        rig.provider->setState(true, bare, true);
        rig.provider->setPlayback(DacPlaybackState());
        save(rig.window.get(), QStringLiteral("player_nothing") + suffix);
        rig.closeWindow();
    }
};

VH_TEST_CLASS(DacPlayerScreenshotsTest)

// The DAC settings pages, the rename sheet and the update dialog (mandatory and not) in three
// themes and in English, Chinese and Arabic, against the simulated DAC.
class DacSettingsScreenshotsTest : public QObject {
    Q_OBJECT
    DacHomeRig rig;

    // Builds a service over the rig's current preferences on each call, so nothing is carried over
    // between rows.
    DacNetRemoteSettingsService service() const { return DacNetRemoteSettingsService(DacDeviceStateStore(rig.prefs.get())); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(rig.start(QStringLiteral("127.0.161.41")));
        rig.dac->setBluetoothStatus(1);
        // Gives the Bluetooth page an entry to draw.
        rig.dac->setBluetoothDevices({{QStringLiteral("Pixel 8"), 1}});
    }
    void cleanupTestCase()
    {
        rig.shutdown();
        S::activate(QStringLiteral("en"));
    }
    void shots_data() { addRows(true); }
    void shots()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        QVERIFY(rig.open(false, QSize(720, 760), AppTheme(theme), direction));
        DacSettingsScreen::open(rig.page, rig.device(), {}, service());
        QPointer<DacSettingsScreen> screen;
        // Waits for the end of loading as well, or the shot would show the page before its values
        // arrive.
        QVERIFY(DacHomeRig::waitFor([&] {
            screen = qobject_cast<DacSettingsScreen *>(rig.root->currentRoute()->page());
            return screen && rig.settledNavigator() && !screen->settings()->state().isLoading;
        }, 8000));
        const QString suffix = suffixOf(language, theme);
        save(rig.window.get(), QStringLiteral("settings_main") + suffix);
        for (auto [page, name] : {std::pair{DacSettingsScreen::Page::network, "settings_network"},
                                  std::pair{DacSettingsScreen::Page::bluetooth, "settings_bluetooth"},
                                  std::pair{DacSettingsScreen::Page::info, "settings_info"}}) {
            screen->showPage(page);
            // A fixed pause for the change of page inside the screen, which the navigator does not
            // report.
            QTest::qWait(260);
            save(rig.window.get(), QString::fromLatin1(name) + suffix);
        }
        screen->showPage(DacSettingsScreen::Page::main);
        QTest::qWait(260);

        // Started without waiting for its end, because the sheet stays open until the pop() below
        // closes it.
        runDetached(screen->_showRenameSheet(), QStringLiteral("test rename sheet"));
        QVERIFY(DacHomeRig::waitFor([&] { return screen->renameSheet() && screen->renameSheet()->isVisible() && rig.settledNavigator(); }));
        save(rig.window.get(), QStringLiteral("settings_rename") + suffix);
        rig.root->pop();
        // The sheet must be gone before the next step, so that a later pop() takes away the dialog
        // and not this sheet.
        QVERIFY(DacHomeRig::waitFor([&] { return !screen->renameSheet() && rig.settledNavigator(); }));

        // The same offer is shown twice, first as optional and then as mandatory. The DAC's answer
        // is set before the check is started, since the check reads it.
        for (int mandatory : {0, 1}) {
            rig.dac->setFirmwareCheck(SimDac::FirmwareCheck::updateAvailable, 1);
            rig.dac->setFirmwareOffer(QStringLiteral("V1.3.0"), QStringLiteral("Smoother DSD playback.\nFaster start-up."), 0, mandatory);
            screen->showPage(DacSettingsScreen::Page::info);
            runDetached(screen->_handleFirmwareUpdateCheck(), QStringLiteral("test firmware check"));
            QVERIFY(DacHomeRig::waitFor([&] { return rig.window->findChild<AppDialogCard *>() && rig.settledNavigator(); }, 8000));
            QTest::qWait(50);
            save(rig.window.get(), (mandatory ? QStringLiteral("settings_update_mandatory") : QStringLiteral("settings_update")) + suffix);
            // Closed through the navigator and not through a button, so both kinds of dialog go
            // the same way.
            rig.root->pop();
            // The dialog is found by its type; one left over from the first pass would satisfy the
            // wait of the second at once.
            QVERIFY(DacHomeRig::waitFor([&] { return !rig.window->findChild<AppDialogCard *>() && rig.settledNavigator(); }));
        }
        // Gives the work started without waiting a moment to finish before its window closes.
        QTest::qWait(50);
        rig.closeWindow();
    }
};

VH_TEST_CLASS(DacSettingsScreenshotsTest)

#include "dac_player_screenshots_test.moc"
