/*
 * Renders the now-playing page, the audio sheet, the remote and the Home volume control in several
 * themes and languages, saves a picture of each, and fails when a grab looks empty or a page check
 * reports a problem. Both test classes work the same way: the data function lays out rows, and
 * each row activates its language, fills its own providers with one track, one audio status and a
 * connection state, then builds widgets that hold pointers to those providers. The phone-sized
 * class saves through save(), while the desktop class hands its window to appwalk::shootAndCheck.
 * The remote walk depends on its order: shoot the connected page, open and pop the standby sheet,
 * drop the connection, then open the second sheet.
 */
#include "data/models/music_model.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/home/fullscreen_player_screen.h"
#include "screens/music_screen/music_screen.h"
#include "screens/shell/home_volume_control.h"
#include "kit/widgets/player/audio_io_settings_sheet.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"
#include "providers/volume_slider_settings_provider.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include "app_walk_support.h"
#include "bottom_chrome_shell_support.h"
#include "support/shot_png.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

#include <nlohmann/json.hpp>

namespace {

// Creates the folder on each call, so any row can be run alone without a set-up step. mkpath also
// succeeds when the folder already exists.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/volume_routes_remote"));
    QDir().mkpath(dir);
    return dir;
}

// The QtTest macros return from the function they stand in, so a failed check here leaves save()
// and the calling test goes on to its next step with the row marked as failed.
void save(QWidget *w, const QString &name)
{
    const QImage image = w->grab().toImage();
    QSet<QRgb> colours;
    // Samples every ninth pixel in both directions instead of the whole image. A grab of 402 by
    // 874 pixels gives 45 by 98 samples, 4410 in all.
    for (int y = 0; y < image.height(); y += 9)
        for (int x = 0; x < image.width(); x += 9)
            colours.insert(image.pixel(x, y));
    // A page that painted only a background and one or two flat fills yields at most three colours
    // and fails. Four distinct samples pass, so this shows that something was drawn, not that it
    // is right.
    QVERIFY2(colours.size() > 3, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

// Builds a status object for _applyAudioStatusData in one of two shapes. Both carry the same
// top-level keys, so applying one after the other to the same provider hands it a new value for
// each of them.
nlohmann::ordered_json audioStatus(bool seriesA)
{
    using Json = nlohmann::ordered_json;
    Json d;
    d["deviceModel"] = seriesA ? "ULVA-200" : "VX-100";
    // The bt entry is the one port in either shape marked unavailable, which gives the sheet that
    // case beside the usable ports.
    d["input"] = seriesA ? Json{{"current", "internal"},
                                {"confirmed", true},
                                {"ports", Json::array({Json{{"id", "internal"}, {"uiType", "internal_player"}, {"available", true}},
                                                       Json{{"id", "usb_c"}, {"uiType", "usb_c"}, {"available", true}},
                                                       Json{{"id", "bt"}, {"uiType", "bluetooth"}, {"available", false}},
                                                       Json{{"id", "coax"}, {"uiType", "coaxial"}, {"available", true}}})}}
                         : Json{{"current", "this_device"},
                                {"confirmed", true},
                                {"ports", Json::array({Json{{"id", "this_device"}, {"uiType", "this_device"}, {"available", true}},
                                                       Json{{"id", "usb_b"}, {"uiType", "usb_b"}, {"available", true}}})}};
    // In both shapes current holds the id of a listed port, not its uiType. The two can differ:
    // the second shape selects COAXIAL_FIBER, whose uiType is optical.
    d["output"] = seriesA ? Json{{"current", "HEADPHONE_AMP"},
                                 {"confirmed", true},
                                 {"ports", Json::array({Json{{"id", "speaker"}, {"uiType", "speaker"}, {"available", true}},
                                                        Json{{"id", "HEADPHONE_AMP"}, {"uiType", "headphone_amp"}, {"available", true}},
                                                        Json{{"id", "XLR_RCA"}, {"uiType", "xlr_rca"}, {"available", true}}})}}
                          : Json{{"current", "COAXIAL_FIBER"},
                                 {"confirmed", true},
                                 {"ports", Json::array({Json{{"id", "XLR_RCA"}, {"uiType", "xlr_rca"}, {"available", true}},
                                                        Json{{"id", "HDMI_AUDIO"}, {"uiType", "hdmi_audio"}, {"available", true}},
                                                        Json{{"id", "COAXIAL_FIBER"}, {"uiType", "optical"}, {"available", true}},
                                                        Json{{"id", "USB_DAC"}, {"uiType", "usb_dac"}, {"available", true}}})}};
    // The gain numbers are the same in both shapes; only visible and supported follow seriesA. The
    // current 6 lies inside the range of 0 to 13.
    d["outputGain"] = {{"visible", seriesA}, {"supported", seriesA}, {"currentDb", 6}, {"minDb", 0}, {"maxDb", 13}};
    d["numFilter"] = "2";
    d["dsdOutputMode"] = "2";
    d["digitalFixedVolumeEnabled"] = true;
    // Volume and its limit are strings here, like the filter and DSD modes, while the gain figures
    // above are numbers.
    d["currentVolume"] = "44";
    d["maxVolumeLimit"] = "-6";
    return d;
}

} // namespace

// The now-playing volume and icon rows, the audio sheet of both series, the remote connected and
// not, its standby and disconnected sheets, in the three themes and in English, Chinese and Arabic.
class VolumeRoutesRemoteScreenshotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The language is set through a static call and outlasts the rows. The last row is Arabic, so
    // without this reset a test class that runs later in the same process would start in Arabic.
    void cleanupTestCase() { S::activate(QStringLiteral("en")); }

    // Three themes by three languages make nine rows, named with the theme first and the language
    // after it. The theme travels as an int and is cast back to AppTheme in shots().
    void shots_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("language");
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            for (const char *lang : {"en", "zh", "ar"})
                QTest::newRow(qPrintable(ThemeProvider::themeName(t) + u'_' + QString::fromLatin1(lang)))
                    << int(t) << QString::fromLatin1(lang);
    }
    // Takes eight shots a row: the now-playing page, two audio sheets, four states of the remote
    // and the Home control, which makes 72 over the nine rows. The providers live for the whole
    // function and each window only for its own block, so the widgets are gone before the
    // providers they point to.
    void shots()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QVERIFY(S::activate(language));
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        // Unlike the row name, the suffix puts the language first and lower-cases the theme. It
        // has to differ from row to row, or a later row would overwrite the pictures of an earlier
        // one.
        const QString suffix = language + u'_' + ThemeProvider::themeName(AppTheme(theme)).toLower();
        WebSocketService ws;
        ws.setAutoReconnectEnabled(false);
        MusicProvider music(nullptr, &ws);
        MusicModel::Overrides o;
        o.artist = QStringLiteral("Blue Meridian");
        o.duration = 254000;
        // copyWith lays the overrides over the title and path given here, so artist and duration
        // must be set on o before this call.
        music.setCurrentPlayingMusic(
            MusicModel(QStringLiteral("Echo River, a title long enough to scroll"), QStringLiteral("/m/echo.flac")).copyWith(o));
        DeviceSettingsProvider settings(&DeviceClients::instance(), &ws);
        settings._applyAudioStatusData(audioStatus(false));
        MdnsDeviceProvider connection;
        // The three flags are false, true, true for the connected player. The drop further down
        // passes true, false, false, after which statusConnected() is expected to turn false.
        connection.setState(chrometest::player(QStringLiteral("127.0.0.53")), false, true, true);
        VolumeSliderSettingsProvider slider;

        // The now-playing page with its live volume and route rows.
        {
            // Declared before the window, so the window and the page in it are destroyed first,
            // while the theme provider published to them still exists.
            ThemeProvider themeProvider;
            themeProvider.setTheme(AppTheme(theme));
            QWidget window;
            window.setLayoutDirection(direction);
            window.resize(402, 874);
            AppScope::publish(&window, &themeProvider);
            MusicScreen::Providers p{&music, &connection, &settings, nullptr};
            p.slider = &slider;
            auto *page = new MusicScreen(p, &window);
            page->setGeometry(window.rect());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            save(&window, QStringLiteral("now_playing_rows_") + suffix);
        }
        // The audio sheet of both series, on the sheet surface.
        for (bool seriesA : {false, true}) {
            // The loop ends with the seriesA status applied, and settings keeps it for the remote
            // and Home shots below. Swapping the loop order would change the data those shots are
            // drawn from.
            settings._applyAudioStatusData(audioStatus(seriesA));
            ThemeProvider themeProvider;
            themeProvider.setTheme(AppTheme(theme));
            QWidget window;
            window.setLayoutDirection(direction);
            window.resize(402, 640);
            AppScope::publish(&window, &themeProvider);
            QPalette pal = window.palette();
            pal.setColor(QPalette::Window, ThemeProvider::cardColorFor(AppTheme(theme)));
            window.setPalette(pal);
            window.setAutoFillBackground(true);
            auto *sheet = new AudioIoSettingsSheet(&settings, &connection, 874, &window);
            // The sheet starts 12 pixels down and is 628 high, which reaches the lower edge of the
            // 640 pixel window. The 874 passed to its constructor is the height of the phone
            // window in the page shots, not of this one.
            sheet->setGeometry(0, 12, 402, 628);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            save(&window, QStringLiteral("audio_sheet_") + (seriesA ? QStringLiteral("a_") : QStringLiteral("b_")) + suffix);
        }
        // The remote, connected, with its standby sheet, then disconnected with its sheet.
        {
            chrometest::ShellRig rig(AppTheme(theme), QSize(402, 874));
            rig.window->setLayoutDirection(direction);
            FullscreenPlayerScreen::Providers p{&music, &connection, &settings, &slider, nullptr};
            // The factory copies p, so it does not matter when the navigator calls it. The route
            // goes to the root navigator, which is why the checks below ask rig.root and not the
            // shell.
            AppNavigator::push(rig.shell, [p] { return new FullscreenPlayerScreen(p); },
                               AppPushOptions().withChrome(AppRouteChrome::immersive).withRootNavigator(true));
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<FullscreenPlayerScreen *>(rig.root->currentRoute()->page()),
                                     ::vhtest::waitBudget(3000));
            // A grab during the push could show the page partway in, so each shot of the remote
            // waits for the transition to end.
            QTRY_VERIFY_WITH_TIMEOUT(!rig.root->isTransitionRunning(), ::vhtest::waitBudget(3000));
            auto *remote = qobject_cast<FullscreenPlayerScreen *>(rig.root->currentRoute()->page());
            save(rig.window.get(), QStringLiteral("remote_connected_") + suffix);
            // One handler serves both sheets: pressed while connected it has to bring up the
            // standby sheet, and after the drop below the disconnected one.
            remote->_handlePowerButtonPress();
            QTRY_VERIFY_WITH_TIMEOUT(rig.window->findChild<QWidget *>(QStringLiteral("remote-standby-sheet")),
                                     ::vhtest::waitBudget(3000));
            QTRY_VERIFY_WITH_TIMEOUT(!rig.root->isTransitionRunning(), ::vhtest::waitBudget(3000));
            save(rig.window.get(), QStringLiteral("remote_standby_sheet_") + suffix);
            // This pops the sheet and leaves the remote as the page beneath it, so the pointer
            // taken above is used to the end of the block.
            rig.root->maybePop();
            QTRY_VERIFY_WITH_TIMEOUT(!rig.root->isTransitionRunning(), ::vhtest::waitBudget(3000));
            connection.setState(chrometest::player(QStringLiteral("127.0.0.53")), true, false, false);
            // The page must have noticed the drop before the next press, because its state at that
            // moment decides which sheet opens.
            QTRY_VERIFY_WITH_TIMEOUT(!remote->statusConnected(), ::vhtest::waitBudget(3000));
            save(rig.window.get(), QStringLiteral("remote_disconnected_") + suffix);
            remote->_handlePowerButtonPress();
            QTRY_VERIFY_WITH_TIMEOUT(rig.window->findChild<QWidget *>(QStringLiteral("remote-disconnected-sheet")),
                                     ::vhtest::waitBudget(3000));
            QTRY_VERIFY_WITH_TIMEOUT(!rig.root->isTransitionRunning(), ::vhtest::waitBudget(3000));
            save(rig.window.get(), QStringLiteral("remote_disconnected_sheet_") + suffix);
        }
        // The shell's Home volume control, expanded.
        {
            ThemeProvider themeProvider;
            themeProvider.setTheme(AppTheme(theme));
            QWidget window;
            window.setLayoutDirection(direction);
            window.resize(402, 96);
            AppScope::publish(&window, &themeProvider);
            QPalette pal = window.palette();
            pal.setColor(QPalette::Window, themeProvider.pageBackgroundColor());
            window.setPalette(pal);
            window.setAutoFillBackground(true);
            auto *home = new HomeVolumeControl(&settings, &slider, &window);
            // The margins centre the control: 14 + 374 + 14 is the width of 402, and 22 + 52 + 22
            // is the height of 96.
            home->setGeometry(14, 22, 374, 52);
            window.show();
            home->setExpanded(true);
            QTRY_COMPARE_WITH_TIMEOUT(home->isExpanded(), true, ::vhtest::waitBudget(2000));
            // qWait keeps the event loop running, so the control has another 400 ms to repaint
            // after its flag has turned true.
            QTest::qWait(400);
            save(&window, QStringLiteral("home_volume_expanded_") + suffix);
        }
    }
};

VH_TEST_CLASS(VolumeRoutesRemoteScreenshotsTest)

// The remote in a desktop window, connected with its standby sheet and disconnected with its
// sheet, in every theme and language, checked as the app walks check their pages.
class RemoteDesktopShotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The app's own style, as the app runs.
    void initTestCase() { KitStyle::install(); }
    void cleanupTestCase() { S::activate(QStringLiteral("en")); }

    void shots_data()
    {
        // Each call adds the rows for one window size. The rows must supply the theme, language
        // and size columns that shots() fetches.
        appwalk::addDesktopLookRows(QSize(1920, 1080));
        appwalk::addDesktopLookRows(QSize(1280, 720));
    }
    void shots()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const appwalk::Look look{AppTheme(theme), language, size};
        // Started before any widget is built and kept in a named local, so the watch covers the
        // whole row until fontWarnings() is read near the end.
        const auto fonts = appwalk::watchFontWarnings();
        QVERIFY(S::activate(language));
        WebSocketService ws;
        ws.setAutoReconnectEnabled(false);
        MusicProvider music(nullptr, &ws);
        MusicModel::Overrides o;
        o.artist = QStringLiteral("Blue Meridian");
        o.duration = 254000;
        music.setCurrentPlayingMusic(
            MusicModel(QStringLiteral("Echo River, a title long enough to scroll"), QStringLiteral("/m/echo.flac")).copyWith(o));
        DeviceSettingsProvider settings(&DeviceClients::instance(), &ws);
        // This class applies only the second shape, so the desktop remote is drawn from a status
        // whose output gain is not visible.
        settings._applyAudioStatusData(audioStatus(false));
        MdnsDeviceProvider connection;
        connection.setState(chrometest::player(QStringLiteral("127.0.0.53")), false, true, true);
        VolumeSliderSettingsProvider slider;

        chrometest::ShellRig rig(AppTheme(theme), size);
        rig.window->setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        // Waits for a settled window, then reports all problems of a shot in one message, such as
        // "remote_connected: first; second". A failure returns from the lambda alone, and the walk
        // goes on to the next page.
        const auto shoot = [&](QWidget *page, const QString &name) {
            QTRY_VERIFY_WITH_TIMEOUT(!rig.root->isTransitionRunning(), ::vhtest::waitBudget(3000));
            QTest::qWait(60);
            const QStringList problems = appwalk::shootAndCheck(rig.window.get(), page, look, name);
            QVERIFY2(problems.isEmpty(), qPrintable(name + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
        };
        FullscreenPlayerScreen::Providers p{&music, &connection, &settings, &slider, nullptr};
        AppNavigator::push(rig.shell, [p] { return new FullscreenPlayerScreen(p); },
                           AppPushOptions().withChrome(AppRouteChrome::immersive).withRootNavigator(true));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<FullscreenPlayerScreen *>(rig.root->currentRoute()->page()), ::vhtest::waitBudget(3000));
        auto *remote = qobject_cast<FullscreenPlayerScreen *>(rig.root->currentRoute()->page());
        shoot(remote, QStringLiteral("remote_connected"));
        if (language == QLatin1String("ar")) {
            // The way back points to the trailing edge: the left-to-right arrow turned around.
            auto *arrow = remote->findChild<QAbstractButton *>(QStringLiteral("remote-back-arrow"));
            QVERIFY(arrow);
            // Grabs the same button in both directions. The direction is set back to right-to-left
            // before the checks, so the later shots show the page as Arabic users see it.
            const QImage rtl = arrow->grab().toImage();
            arrow->setLayoutDirection(Qt::LeftToRight);
            const QImage ltr = arrow->grab().toImage();
            arrow->setLayoutDirection(Qt::RightToLeft);
            // Without this check a blank or symmetrical arrow would pass the mirror comparison
            // below, since it equals its own mirror image.
            QVERIFY(rtl != ltr);
            QCOMPARE(rtl, ltr.mirrored(true, false));
        }
        remote->_handlePowerButtonPress();
        QTRY_VERIFY_WITH_TIMEOUT(rig.window->findChild<QWidget *>(QStringLiteral("remote-standby-sheet")), ::vhtest::waitBudget(3000));
        shoot(rig.window->findChild<QWidget *>(QStringLiteral("remote-standby-sheet")), QStringLiteral("remote_standby_sheet"));
        // A confirming button's label reads on its fill as any text does.
        const auto readable = [&](const QString &name) {
            QWidget *button = rig.window->findChild<QWidget *>(name);
            QVERIFY(button);
            // The whole window is grabbed, so the label is measured on the button as it is drawn
            // inside the open sheet. A ratio of exactly 4.5 passes.
            const double contrast = appwalk::inkContrast(rig.window->grab().toImage(), rig.window.get(), button);
            QVERIFY2(contrast >= 4.5, qPrintable(name + u' ' + QString::number(contrast)));
        };
        readable(QStringLiteral("remote-standby-confirm"));
        rig.root->maybePop();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.root->isTransitionRunning(), ::vhtest::waitBudget(3000));
        // The sheet is already popped and its transition over, so the drop reaches a plain remote
        // page and the next shot shows no sheet.
        connection.setState(chrometest::player(QStringLiteral("127.0.0.53")), true, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(!remote->statusConnected(), ::vhtest::waitBudget(3000));
        shoot(remote, QStringLiteral("remote_disconnected"));
        remote->_handlePowerButtonPress();
        QTRY_VERIFY_WITH_TIMEOUT(rig.window->findChild<QWidget *>(QStringLiteral("remote-disconnected-sheet")), ::vhtest::waitBudget(3000));
        shoot(rig.window->findChild<QWidget *>(QStringLiteral("remote-disconnected-sheet")), QStringLiteral("remote_disconnected_sheet"));
        // No font on the way was given a size of zero or less.
        QVERIFY2(appwalk::fontWarnings().isEmpty(), qPrintable(appwalk::fontWarnings().join(QLatin1Char('\n'))));
        // Has to run while the disconnected sheet is still open, because the button is looked up
        // by name in the window.
        readable(QStringLiteral("remote-reconnect"));
    }
};

VH_TEST_CLASS(RemoteDesktopShotsTest)
#include "volume_routes_remote_screenshots_test.moc"
