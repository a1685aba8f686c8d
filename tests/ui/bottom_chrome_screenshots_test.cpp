/*
 * Renders the shell in a shown window, grabs it and writes PNG files below the test binary's
 * folder. State is set directly on the providers of a ShellRig; the test then waits for the chrome
 * to follow and takes the picture. No image is compared with a stored one: checkAndSave() looks at
 * the size and asks for a minimum of colours. A playing row also saves a collapsed view, so a full
 * run gives eleven files: six rows, three collapsed views, the DAC view and the wide one.
 */
#include "bottom_chrome_shell_support.h"

#include "kit/navigation/animation_controller.h"
#include "kit/navigation/app_scope.h"
#include "data/models/music_model.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "screens/shell/chrome_scroll_notification.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/shell/bottom_chrome_tab_bar.h"
#include "screens/shell/home_volume_control.h"
#include "screens/shell/mini_player_binding.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/themed_label.h"
#include "providers/dac_device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"
#include "providers/volume_slider_settings_provider.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

const QSize kScreen(402, 720);

QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/ui"));
    // mkpath() creates missing parent folders and also succeeds when the folder is already there,
    // so calling this for each image is fine.
    QDir().mkpath(dir);
    return dir;
}

void checkAndSave(const QImage &image, const QString &name)
{
    // grab() returns device pixels, so the logical size is scaled by the image's ratio: at a ratio
    // of 2 the image must be 804 x 1440.
    QCOMPARE(image.size(), kScreen * image.devicePixelRatio());
    QSet<QRgb> colours;
    // Reading every seventh pixel both ways keeps this cheap: 58 x 103 = 5974 samples at a ratio
    // of 1. A blank window yields one colour and at least three are required. The check comes
    // before the save, so an image that fails it is not written.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

} // namespace

using namespace chrometest;

// The shell's bottom chrome in the three themes, with and without a playing track, collapsed
// by scrolling, and in the DAC variant.
class BottomChromeScreenshotsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first test, so the language is set before any window is
    // built.
    void initTestCase() { S::activate(QStringLiteral("en")); }

    void shellInEveryTheme_data()
    {
        // The theme travels as an int, which needs no metatype declaration for AppTheme; the test
        // casts it back.
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("playing");
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            for (bool playing : {false, true})
                QTest::newRow(qPrintable(ThemeProvider::themeName(t).toLower() + (playing ? QStringLiteral("_playing")
                                                                                          : QStringLiteral("_idle"))))
                    << int(t) << playing;
    }
    void shellInEveryTheme()
    {
        QFETCH(int, theme);
        QFETCH(bool, playing);
        ShellRig shell{AppTheme(theme)};
        HomeVolumeControl *volume = shell.chrome->findChild<HomeVolumeControl *>();
        const QString name = QStringLiteral("shell_") + ThemeProvider::themeName(AppTheme(theme)).toLower()
                             + (playing ? QStringLiteral("_playing") : QStringLiteral("_idle"));
        if (playing) {
            MusicModel::Overrides o;
            o.artist = QStringLiteral("Miles Davis");
            shell.music.setCurrentPlayingMusic(
                MusicModel(QStringLiteral("So What (Remastered 2009)"), QStringLiteral("/music/so_what.flac")).copyWith(o));
            shell.music.setPlayingState(true);
            nlohmann::ordered_json audio;
            audio["currentAudioOutput"] = "speaker";
            audio["currentVolume"] = "40";
            audio["maxVolumeLimit"] = "-10";
            shell.settings._applyAudioStatusData(audio);
            volume->setExpanded(true);
            // The expansion is animated, so a grab before it reaches 1 would catch the control
            // half open.
            QTRY_COMPARE_WITH_TIMEOUT(volume->expansion()->value(), 1.0, ::vhtest::waitBudget(2000));
        }
        // qWait() keeps the event loop running, so pending layout and paint work can finish before
        // the grab.
        QTest::qWait(150);
        checkAndSave(shell.window->grab().toImage(), name);

        if (playing) {
            // Scrolled down: the tab bar has collapsed out of the card.
            shell.chrome->_handleScrollNotification({.kind = ChromeScrollNotification::Kind::update, .delta = 120});
            // An update followed by an end stands for one finished scroll of 120 px; no list in
            // the window really moves.
            shell.chrome->_handleScrollNotification({.kind = ChromeScrollNotification::Kind::end});
            QTRY_COMPARE_WITH_TIMEOUT(shell.chrome->chromeController()->value(), 0.0, ::vhtest::waitBudget(2000));
            checkAndSave(shell.window->grab().toImage(), name + QStringLiteral("_collapsed"));
        }
    }

    void dacVariant()
    {
        ShellRig shell{AppTheme::white};
        ServiceInfo desk = ServiceInfo::fromAddress(QStringLiteral("127.0.0.58"), QStringLiteral("Desk DAC"));
        desk.name = QStringLiteral("Desk DAC");
        // ShellRig starts with a connected network player, which has to go before the DAC can take
        // over the chrome.
        shell.mdns.setState(std::nullopt, false, false, false);
        shell.dac.setState(true, desk, true);
        DacPlaybackState playback;
        playback.title = QStringLiteral("Aja");
        playback.artist = QStringLiteral("Steely Dan");
        playback.playStatus = 2;
        shell.dac.setPlayback(playback);
        // Four of the shell's five tabs stay in the bar for a DAC. Waiting for that count makes
        // sure the chrome has followed the providers before the volume control is checked.
        QTRY_VERIFY_WITH_TIMEOUT(shell.chrome->tabBar()->visiblePageIndices().size() == 4, ::vhtest::waitBudget(2000));
        QVERIFY(!shell.chrome->findChild<HomeVolumeControl *>()->isVisible());
        QTest::qWait(150);
        checkAndSave(shell.window->grab().toImage(), QStringLiteral("shell_dac"));
        // A wide window: the chrome spans the content column, the page background the window.
        ShellRig wide{AppTheme::blue, QSize(1280, 720)};
        QTest::qWait(150);
        const QImage image = wide.window->grab().toImage();
        // Saved without checkAndSave(), whose size check holds for kScreen alone and would reject
        // 1280 x 720.
        QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(QStringLiteral("shell_wide_blue.png"))));
    }
};

VH_TEST_CLASS(BottomChromeScreenshotsTest)
#include "bottom_chrome_screenshots_test.moc"
