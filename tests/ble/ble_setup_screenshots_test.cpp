/*
 * Renders the set-up pages in many states and saves each picture after checking it. Two of the
 * classes use a small window and checkAndSave(), the third uses desktop sizes and the checks of
 * the app walks. Each block builds its own Shot, which registers a fake central, applies theme and
 * layout direction and unregisters the central when the block ends. The language has to be active
 * before a page is built, since the tests read their texts from it. Scan results come from the
 * fake central, while the network and passphrase states are set directly on the pages.
 */
#include "ui/app_walk_support.h"
#include "ui/device_add_test_support.h"

#include "scan_central_fake.h"

#include "core/platform/platform_plugins.h"
#include "generated/l10n/app_localizations.h"
#include "screens/ble_setup/ble_device_scan_screen.h"
#include "screens/ble_setup/wifi_network_list_screen.h"
#include "screens/ble_setup/wifi_password_screen.h"
#include "screens/device_add/device_add_page.h"
#include "kit/widgets/common/app_dialog.h"
#include "providers/theme_provider.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

using namespace std::chrono_literals;
using deviceaddtest::Screen;

namespace {

const QSize kScreen(402, 760);
const BleScanResult kDevice{QStringLiteral("AA:BB:CC:DD:EE:01"), QStringLiteral("Velmora DAC-R4"), -50};

// The folder is created on each call; mkpath() also succeeds when it already exists, so the order
// of the tests does not matter.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/ble_setup"));
    QDir().mkpath(dir);
    return dir;
}

// A screenshot fails when it is the wrong size or a single colour (nothing was drawn).
void checkAndSave(QWidget *window, const QString &name)
{
    // The grab is in device pixels, so the expected size is scaled: at a ratio of 2, 402 x 760
    // becomes 804 x 1520. A failed check returns from this helper, while the calling test function
    // goes on to its next step.
    const QImage image = window->grab().toImage();
    QCOMPARE(image.size(), kScreen * image.devicePixelRatio());
    QSet<QRgb> colours;
    // Every seventh pixel in both directions is enough to tell a drawn page from a blank one: at a
    // ratio of 1 that is 58 x 109, or 6322 samples.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    // At least three sampled colours are needed, so a picture with just two fails as well.
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

// One window with its own central, for one block of pictures. The central is declared first, so it
// outlives the screen and the pages in it.
struct Shot {
    blesetuptest::ScanCentral central;
    Screen screen;
    Shot(AppTheme theme, Qt::LayoutDirection direction, BleAdapterState adapter = BleAdapterState::On, QSize size = kScreen)
        : screen(size)
    {
        // The adapter state is set before a page can be pushed, because the scan page acts on it
        // as soon as it opens.
        central.state = adapter;
        PlatformPlugins::set(PluginKind::BluetoothLe, &central);
        screen.theme.setTheme(theme);
        screen.window->setLayoutDirection(direction);
        // The window's own background takes the theme's page colour, so parts that no page covers
        // fit the picture. The colour is read after setTheme(), or it would belong to the previous
        // theme.
        QPalette pal = screen.window->palette();
        pal.setColor(QPalette::Window, screen.theme.pageBackgroundColor());
        screen.window->setPalette(pal);
    }
    ~Shot()
    {
        // The pages are destroyed while the central is still registered; after that the
        // registration must go, as it points into this object.
        screen.window.reset();
        PlatformPlugins::set(PluginKind::BluetoothLe, nullptr);
    }
    // Opens a page as a route and returns it once the screen has settled. The builder writes to a
    // local variable through a reference, so it has to run before this function returns. The
    // result is null if no page was built or it has already been deleted.
    template <class T>
    T *push(std::function<T *()> make)
    {
        QPointer<T> page;
        screen.root->push(new DeviceAddPageRoute(
            [&page, make]() -> DeviceAddPage * {
                page = make();
                return page.data();
            },
            QStringLiteral("p")));
        settle();
        return page;
    }
    // Waits until the screen reports that it has settled, then lets the event loop run 60 ms more,
    // so that pending layout and painting are done before a picture is taken.
    void settle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(screen.settled(), vhtest::waitBudget(3000));
        QTest::qWait(60);
    }
};

// Makes nine rows, three languages by three themes. The theme travels as an int and is cast back
// in pages(), and the column names must match the QFETCH calls there.
void addRows()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("theme");
    for (const char *lang : {"en", "zh", "ar"})
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower()))
                << QString::fromLatin1(lang) << int(t);
}

} // namespace

// The Bluetooth LE scan page of the DAC set-up in the three themes, in English, Chinese and Arabic.
class BleSetupScanScreenshotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each row, also a failed one, so a shortened scan window does not leak into later
    // tests.
    void cleanup() { BleDeviceScanScreen::setScanWindowForTests(BleDeviceScanScreen::kScanWindow); }

    void pages_data() { addRows(); }
    void pages()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        const AppTheme t = AppTheme(theme);
        // Arabic is the one language of the three that is laid out from right to left.
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        // Language and theme go into the file name, so the nine rows do not overwrite each other's
        // pictures.
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(t).toLower();
        {
            // The window has to outlast the settling in push(), the extra 60 ms and the grab, or
            // the first picture would already show the results.
            BleDeviceScanScreen::setScanWindowForTests(1200ms);
            Shot shot(t, direction);
            BleDeviceScanScreen *page = shot.push<BleDeviceScanScreen>(
                [] { return new BleDeviceScanScreen(QStringLiteral("DAC-R4"), S::of().dacSeries()); });
            QTRY_COMPARE(shot.central.starts, 1);
            QTest::qWait(60);
            checkAndSave(shot.screen.window.get(), QStringLiteral("scan_scanning") + suffix);
            // The devices are reported while the scan runs, and the list appears when the window
            // ends; hence the wait before the second picture.
            shot.central.report({kDevice, BleScanResult{QStringLiteral("AA:BB:CC:DD:EE:02"), QStringLiteral("Velmora DAC-R6 Studio"), -70}});
            QTRY_VERIFY_WITH_TIMEOUT(!page->isScanning(), vhtest::waitBudget(5000));
            QTest::qWait(60);
            checkAndSave(shot.screen.window.get(), QStringLiteral("scan_results") + suffix);
        }
        {
            // Nothing is reported in this block, so a short window leads quickly to the view
            // without devices.
            BleDeviceScanScreen::setScanWindowForTests(300ms);
            Shot shot(t, direction);
            BleDeviceScanScreen *page =
                shot.push<BleDeviceScanScreen>([] { return new BleDeviceScanScreen(QStringLiteral("DAC-R4"), QString()); });
            QTRY_VERIFY_WITH_TIMEOUT(!page->isScanning(), vhtest::waitBudget(5000));
            QTest::qWait(60);
            checkAndSave(shot.screen.window.get(), QStringLiteral("scan_none") + suffix);
        }
        {
            Shot shot(t, direction, BleAdapterState::Off);
            shot.push<BleDeviceScanScreen>([] { return new BleDeviceScanScreen(QStringLiteral("DAC-R4"), QString()); });
            QTRY_VERIFY_WITH_TIMEOUT(shot.screen.window->findChild<QWidget *>(QStringLiteral("bluetoothOffDialog")),
                                     vhtest::waitBudget(3000));
            // push() may have settled before the dialog came up, so the screen has to settle again
            // with the dialog in it.
            shot.settle();
            checkAndSave(shot.screen.window.get(), QStringLiteral("scan_bluetooth_off") + suffix);
        }
    }
};

// The Wi-Fi network list and passphrase pages of the DAC set-up and their dialogs, in the three
// themes, in English, Chinese and Arabic.
class BleSetupWifiScreenshotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pages_data() { addRows(); }
    void pages()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        const AppTheme t = AppTheme(theme);
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(t).toLower();
        const S &s = S::of();
        {
            Shot shot(t, direction);
            WifiNetworkListScreen *list =
                shot.push<WifiNetworkListScreen>([] { return new WifiNetworkListScreen(kDevice, QStringLiteral("DAC-R4")); });
            // The first load fails at once here (the fake central makes no links): the views below are set.
            QTRY_VERIFY_WITH_TIMEOUT(list->errorText().has_value(), vhtest::waitBudget(5000));
            // The wait above matters for the order: a load that fails later could replace the
            // state set here. The third argument is the error text, the fourth the instruction to
            // confirm on the device, and the last the networks.
            list->setStateForTests(true, true, std::nullopt, s.deviceSetupConfirmInstruction(), {});
            QTest::qWait(60);
            checkAndSave(shot.screen.window.get(), QStringLiteral("wifi_confirm") + suffix);
            // The names cover a short one, one too long for a single line and one in Chinese, so
            // fitting and fonts are seen in both layout directions.
            list->setStateForTests(false, true, std::nullopt, std::nullopt,
                                   {WifiNetworkEntry{QStringLiteral("HomeNet"), 1, 0, true, 0},
                                    WifiNetworkEntry{QStringLiteral("Cafe Open"), 0, 0, false, 1},
                                    WifiNetworkEntry{QStringLiteral("A very long network name that does not fit on one line"), 1, 0, true, 2},
                                    WifiNetworkEntry{QStringLiteral("书房网络"), 2, 0, true, 3}});
            QTest::qWait(60);
            checkAndSave(shot.screen.window.get(), QStringLiteral("wifi_list") + suffix);
            // The error view comes with an empty list, so the networks of the previous picture
            // must disappear.
            list->setStateForTests(false, true, s.deviceSetupConfirmRequiredRetry(), std::nullopt, {});
            QTest::qWait(60);
            checkAndSave(shot.screen.window.get(), QStringLiteral("wifi_error") + suffix);
        }
        {
            Shot shot(t, direction);
            WifiPasswordScreen *page = shot.push<WifiPasswordScreen>(
                [] { return new WifiPasswordScreen(kDevice, QStringLiteral("HomeNet"), nullptr, QStringLiteral("DAC-R4")); });
            // The field is filled first, because without text the hidden and the shown state could
            // not be told apart.
            page->passwordField()->setText(QStringLiteral("correct horse"));
            QTest::qWait(60);
            checkAndSave(shot.screen.window.get(), QStringLiteral("password_hidden") + suffix);
            page->eyeButton()->click();
            QTest::qWait(60);
            checkAndSave(shot.screen.window.get(), QStringLiteral("password_shown") + suffix);
            // The connecting look is set by hand, since no real connection is made here.
            page->setConnectingForTests(true);
            QTest::qWait(60);
            checkAndSave(shot.screen.window.get(), QStringLiteral("password_connecting") + suffix);
            page->showSuccessDialog(QStringLiteral("192.168.1.48"));
            shot.settle();
            checkAndSave(shot.screen.window.get(), QStringLiteral("password_success") + suffix);
            // The dialog is a route on top of the page, so a pop closes it and leaves the page in
            // place. Without it the error dialog would open above the success dialog.
            shot.screen.root->pop();
            shot.settle();
            // The page leaves the connecting state before the failure is shown, so the picture
            // behind the error dialog is that of an idle page.
            page->setConnectingForTests(false);
            // The text joins a general failure and its cause with a colon, which also shows how a
            // longer message wraps in the dialog.
            page->showErrorDialog(s.networkConfigFailed() + QStringLiteral(": ") + s.wifiPasswordIncorrect());
            shot.settle();
            checkAndSave(shot.screen.window.get(), QStringLiteral("password_error") + suffix);
            shot.screen.root->pop();
            shot.settle();
        }
    }
};

// The set-up's pages in a desktop window, in every theme and language, checked as the app
// walks check their pages: the scan with its results, the network list, the passphrase and
// the joined dialog.
class BleSetupDesktopShotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The app's own style, as the app runs.
    void initTestCase() { KitStyle::install(); }
    void cleanup() { BleDeviceScanScreen::setScanWindowForTests(BleDeviceScanScreen::kScanWindow); }
    // The active language outlives the test class, so it goes back to English and later tests do
    // not inherit the language of the last row.
    void cleanupTestCase() { S::activate(QStringLiteral("en")); }

    void pages_data()
    {
        // The rows have to supply the theme, language and size columns that pages() fetches; the
        // same looks are run at both window sizes.
        appwalk::addDesktopLookRows(QSize(1920, 1080));
        appwalk::addDesktopLookRows(QSize(1280, 720));
    }
    void pages()
    {
        QFETCH(int, theme);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const appwalk::Look look{AppTheme(theme), language, size};
        // Watching starts before the first page is built and the result is held to the end of the
        // function, so the final check covers the three blocks together.
        const auto fonts = appwalk::watchFontWarnings();
        QVERIFY(S::activate(language));
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        const S &s = S::of();
        // The whole window is passed along with the page to be checked, which may be a dialog card
        // lying above another page. The problems found are joined into one failure message. A
        // failure here leaves just the lambda, and the block continues.
        const auto shoot = [&](Shot &shot, QWidget *page, const QString &name) {
            QTest::qWait(60);
            const QStringList problems = appwalk::shootAndCheck(shot.screen.window.get(), page, look, name);
            QVERIFY2(problems.isEmpty(), qPrintable(name + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
        };
        {
            // The report below has to arrive before these 300 ms are over, because devices are
            // collected during the window.
            BleDeviceScanScreen::setScanWindowForTests(300ms);
            Shot shot(AppTheme(theme), direction, BleAdapterState::On, size);
            BleDeviceScanScreen *page = shot.push<BleDeviceScanScreen>(
                [] { return new BleDeviceScanScreen(QStringLiteral("DAC-R4"), S::of().dacSeries()); });
            QTRY_COMPARE(shot.central.starts, 1);
            shot.central.report({kDevice, BleScanResult{QStringLiteral("AA:BB:CC:DD:EE:02"), QStringLiteral("Velmora DAC-R6 Studio"), -70}});
            QTRY_VERIFY_WITH_TIMEOUT(!page->isScanning(), vhtest::waitBudget(5000));
            shoot(shot, page, QStringLiteral("ble_scan_results"));
        }
        {
            Shot shot(AppTheme(theme), direction, BleAdapterState::On, size);
            WifiNetworkListScreen *list =
                shot.push<WifiNetworkListScreen>([] { return new WifiNetworkListScreen(kDevice, QStringLiteral("DAC-R4")); });
            // As in the small-window test, the failed first load must be over before a state is
            // set by hand.
            QTRY_VERIFY_WITH_TIMEOUT(list->errorText().has_value(), vhtest::waitBudget(5000));
            list->setStateForTests(false, true, std::nullopt, std::nullopt,
                                   {WifiNetworkEntry{QStringLiteral("HomeNet"), 1, 0, true, 0},
                                    WifiNetworkEntry{QStringLiteral("Cafe Open"), 0, 0, false, 1},
                                    WifiNetworkEntry{QStringLiteral("A very long network name that does not fit on one line"), 1, 0, true, 2},
                                    WifiNetworkEntry{QStringLiteral("书房网络"), 2, 0, true, 3}});
            shoot(shot, list, QStringLiteral("ble_wifi_list"));
            list->setStateForTests(false, true, s.deviceSetupConfirmRequiredRetry(), std::nullopt, {});
            shoot(shot, list, QStringLiteral("ble_wifi_error"));
        }
        {
            Shot shot(AppTheme(theme), direction, BleAdapterState::On, size);
            WifiPasswordScreen *page = shot.push<WifiPasswordScreen>(
                [] { return new WifiPasswordScreen(kDevice, QStringLiteral("HomeNet"), nullptr, QStringLiteral("DAC-R4")); });
            page->passwordField()->setText(QStringLiteral("correct horse"));
            shoot(shot, page, QStringLiteral("ble_password"));
            page->showSuccessDialog(QStringLiteral("192.168.1.48"));
            shot.settle();
            // The dialog is the page on top; the page beneath is dimmed by its scrim.
            QWidget *dialog = shot.screen.window->findChild<AppDialogCard *>();
            // Stops the test before the null pointer is used if no dialog card came up.
            QVERIFY(dialog);
            shoot(shot, dialog, QStringLiteral("ble_password_success"));
            // Its title breaks where the card ends, not after every word.
            auto *title = dialog->findChild<QLabel *>(QStringLiteral("bleSetupDialogTitle"));
            QVERIFY(title);
            // Two lines of text plus 2 pixels are allowed: with a line spacing of 20 the limit is
            // 42, so a title broken into three lines, at 60, fails.
            QVERIFY2(title->height() <= 2 * title->fontMetrics().lineSpacing() + 2, qPrintable(QString::number(title->height())));
            shot.screen.root->pop();
            shot.settle();
        }
        // No font on the way was given a size of zero or less.
        QVERIFY2(appwalk::fontWarnings().isEmpty(), qPrintable(appwalk::fontWarnings().join(QLatin1Char('\n'))));
    }
};

VH_TEST_CLASS(BleSetupScanScreenshotsTest)
VH_TEST_CLASS(BleSetupDesktopShotsTest)
VH_TEST_CLASS(BleSetupWifiScreenshotsTest)
#include "ble_setup_screenshots_test.moc"
