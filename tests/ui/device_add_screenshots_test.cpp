/*
 * Renders the add-device pages and dialogs and saves each picture as a PNG. One data row stands
 * for a language and a theme; pages() then goes through blocks that build a fresh window, push a
 * page, bring it to a known state with fake discovery, permissions or results, let it settle and
 * grab it. The pictures are checked for size and for having been drawn at all, not against a
 * reference. Within the device list block the order matters, since each picture starts from the
 * state the one before left behind.
 */
#include "device_add_qr_support.h"
#include "device_add_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/page_route.h"
#include "screens/device_add/connection_diagnostic_bottom_sheet.h"
#include "screens/device_add/device_add_initial_screen.h"
#include "screens/device_add/device_list_screen.h"
#include "screens/device_add/device_model_selection_screen.h"
#include "screens/device_add/network_diagnostic_dialog.h"
#include "screens/device_add/qr_camera_scanner.h"
#include "screens/device_add/qr_scanner_screen.h"
#include "core/platform/platform_plugins.h"
#include "core/utils/coro_copy.h"
#include "screens/root/connecting_dialog.h"
#include "screens/root/remote_input_dialog.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_dialog.h"
#include "providers/connection_diagnostic_utils.h"
#include "support/still_window.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>

using namespace std::chrono_literals;
using deviceaddtest::FakeDiscovery;
using deviceaddtest::Screen;
using deviceaddtest::player;

namespace {

// In logical pixels. A grab is in device pixels, so checkAndSave() scales this by the ratio of the
// image: at 2 it expects 804 x 1520.
const QSize kScreen(402, 760);

// Makes the folder under the test binary's directory when it is missing; mkpath also succeeds when
// it is there already.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/device_add"));
    QDir().mkpath(dir);
    return dir;
}

// A screenshot fails when it is the wrong size or a single colour (nothing was drawn).
void checkAndSave(QWidget *window, const QString &name)
{
    const QImage image = window->grab().toImage();
    QCOMPARE(image.size(), kScreen * image.devicePixelRatio());
    QSet<QRgb> colours;
    // Every seventh pixel both ways is enough to tell a drawn page from a blank one: at ratio 1
    // that is 58 x 109, or 6322 samples, instead of about 305000 pixels.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    // At least three different colours have to turn up among the samples.
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    // Saved after the checks, so a picture that failed them is not written.
    QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

// One window with its theme and direction. The blocks of pages() make their own, so no route or
// state carries over from one to the next.
struct Shot {
    Screen screen{kScreen};
    explicit Shot(AppTheme theme, Qt::LayoutDirection direction)
    {
        // The theme comes first because the page background read below depends on it. Direction
        // and palette are set on the window before a page is pushed, so the pages take them over
        // from it.
        screen.theme.setTheme(theme);
        screen.window->setLayoutDirection(direction);
        QPalette pal = screen.window->palette();
        pal.setColor(QPalette::Window, screen.theme.pageBackgroundColor());
        screen.window->setPalette(pal);
    }
    void settle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(screen.settled(), vhtest::waitBudget(3000));
        // Routes at rest do not mean that all is painted; this runs the event loop a little longer
        // for late layout and repaints.
        QTest::qWait(60);
    }
};

// A run that stops at its first failure: the local step passes, the device step loses all packets
// (1.0) and no later step follows. The texts are fixed, so they stay Chinese in all three
// languages.
QList<NetworkDiagnosticResult> unreachable()
{
    return {NetworkDiagnosticResult{true, QStringLiteral("step1_complete"), QStringLiteral("本机网络正常"), std::nullopt},
            NetworkDiagnosticResult{false, QStringLiteral("step3_all_timeout"),
                                    QStringLiteral("设备IP无法触达（全部超时），请检查：\n1. 设备是否已开机\n2. 设备IP是否已变动"),
                                    QVariantMap{{QStringLiteral("packetLoss"), 1.0}}}};
}

// All three steps pass. The messages are empty, and the middle step carries the figures: 62.0 for
// latency and no packet loss.
QList<NetworkDiagnosticResult> healthy()
{
    return {NetworkDiagnosticResult{true, QStringLiteral("step1_complete"), QString(), std::nullopt},
            NetworkDiagnosticResult{true, QStringLiteral("step3_complete"), QString(),
                                    QVariantMap{{QStringLiteral("avgLatency"), 62.0}, {QStringLiteral("packetLoss"), 0.0}}},
            NetworkDiagnosticResult{true, QStringLiteral("step4_complete"), QString(), std::nullopt}};
}

} // namespace

// The add-device pages, the diagnostics and remote text input in the three themes, in English,
// Chinese and Arabic (right to left).
class DeviceAddScreenshotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The scan entries show as on a computer with a camera.
    void initTestCase() { CameraAvailability::instance().setOverride(true); }
    // Hands the answer back to the system, so that later tests do not see a camera that was only
    // claimed.
    void cleanupTestCase() { CameraAvailability::instance().setOverride(std::nullopt); }

    void pages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        // Three languages by three themes give nine rows, each named after its pair.
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + u'_' + ThemeProvider::themeName(t).toLower()))
                    << QString::fromLatin1(lang) << int(t);
    }
    void pages()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        // Activated before a page is built, so the pages are created with the texts of this
        // language.
        QVERIFY(S::activate(language));
        const AppTheme t = AppTheme(theme);
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        // Ends each file name, so the nine rows do not overwrite one another's pictures.
        const QString suffix = u'_' + language + u'_' + ThemeProvider::themeName(t).toLower();

        {
            Shot shot(t, direction);
            shot.screen.root->push(new DeviceAddPageRoute([] { return new DeviceAddInitialScreen(true); }, QStringLiteral("i")));
            shot.settle();
            checkAndSave(shot.screen.window.get(), QStringLiteral("introduction") + suffix);
        }
        {
            Shot shot(t, direction);
            shot.screen.root->push(new DeviceAddPageRoute([] { return new DeviceModelSelectionScreen; }, QStringLiteral("m")));
            shot.settle();
            checkAndSave(shot.screen.window.get(), QStringLiteral("model_choice") + suffix);
            qobject_cast<DeviceModelSelectionScreen *>(shot.screen.topPage())->_selectBrand(DeviceBrand::orbana);
            // Choosing a brand changes the page in place and pushes no route, so a fixed wait is
            // used instead of settle().
            QTest::qWait(250);
            checkAndSave(shot.screen.window.get(), QStringLiteral("model_choice_orbana") + suffix);
        }
        {
            Shot shot(t, direction);
            auto discovery = std::make_shared<FakeDiscovery>();
            DeviceListScreen::Options options;
            options.discovery = discovery;
            options.timings.firstResultCheck = 50ms;
            options.timings.resultRecheck = 20ms;
            QPointer<DeviceListScreen> page;
            // The builder stores the page in a QPointer for the steps below; options are captured
            // by value, while the discovery in them is shared with the test.
            shot.screen.root->push(new DeviceAddPageRoute(
                [&page, options]() -> DeviceAddPage * {
                    page = new DeviceListScreen(QStringLiteral("CORVI-R4"), options);
                    return page;
                },
                QStringLiteral("d")));
            shot.settle();
            // Taken before any device is handed over, so the page is still searching.
            checkAndSave(shot.screen.window.get(), QStringLiteral("searching") + suffix);
            // The devices are delivered once the scan holds its lease, that is, after the search
            // has really begun.
            QTRY_VERIFY(page->scanLeaseId().has_value());
            // Three kinds of title in one list: a Latin name, a Chinese name and no name at all.
            discovery->setDevices({player(QStringLiteral("192.168.1.23"), QStringLiteral("A1"), QStringLiteral("Living Room"),
                                          QStringLiteral("CORVI-R6PLUS")),
                                   player(QStringLiteral("192.168.1.31"), QStringLiteral("A2"), QStringLiteral("书房"),
                                          QStringLiteral("ULVA180")),
                                   player(QStringLiteral("192.168.1.40"), QStringLiteral("A3"), QString(), QStringLiteral("CORVI-R2"))});
            QTRY_COMPARE(page->currentStep(), DeviceConnectionStep::results);
            QTest::qWait(60);
            checkAndSave(shot.screen.window.get(), QStringLiteral("results") + suffix);

            page->_showMoreMenu();
            shot.settle();
            checkAndSave(shot.screen.window.get(), QStringLiteral("more_menu") + suffix);
            shot.screen.root->pop();
            shot.settle();
            // Extra time after the menu has gone, before the next dialog is opened over the same
            // page.
            QTest::qWait(300);

            page->_showManualAddDeviceDialog();
            shot.settle();
            checkAndSave(shot.screen.window.get(), QStringLiteral("manual_add") + suffix);
            shot.screen.root->pop();
            shot.settle();

            // Taken from the page, which has the theme of this row, and passed to the builder by
            // value.
            const QColor background = ThemePalette::of(page).toastBackground;
            // The holder has no margins and centres the dialog, so the indicator keeps its own
            // size instead of being stretched.
            showAppDialogWith(shot.screen.root, [background]() -> QWidget * {
                auto *holder = new QWidget;
                auto *layout = new QVBoxLayout(holder);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(new ConnectingDialog({}, background, holder), 0, Qt::AlignCenter);
                return holder;
            });
            shot.settle();
            checkAndSave(shot.screen.window.get(), QStringLiteral("connecting") + suffix);
            shot.screen.root->pop();
            shot.settle();

            // The scan ends before the list is emptied: no devices during a scan would still be a
            // search, and the empty panel belongs to a finished one.
            discovery->endScan();
            discovery->setDevices({});
            QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("deviceSearchEmpty"))->isVisible());
            QTest::qWait(60);
            checkAndSave(shot.screen.window.get(), QStringLiteral("no_devices") + suffix);

            // The reconnect action does nothing, since the sheet is only pictured here.
            ConnectionDiagnosticBottomSheet::show(page, ConnectionDiagnosticUtils::buildDescription(page, *shot.screen.ws), [] {});
            shot.settle();
            checkAndSave(shot.screen.window.get(), QStringLiteral("diagnostic_sheet") + suffix);
            ConnectionDiagnosticBottomSheet::dismissIfVisible();
            // The sheet must be gone before the network dialog opens, because that dialog is then
            // fetched as the top page.
            QTRY_VERIFY(!ConnectionDiagnosticBottomSheet::isVisible());
            shot.settle();

            // The first run shows the passing result, the second the failing one with its details
            // unfolded.
            for (int run = 0; run < 2; ++run) {
                const QList<NetworkDiagnosticResult> answer = run == 0 ? healthy() : unreachable();
                // The check is replaced by a coroutine that returns the prepared list at once, so
                // no network is touched and the dialog soon stops running.
                NetworkDiagnosticDialog::show(page, player(QStringLiteral("192.168.1.23"), QStringLiteral("A1"), QStringLiteral("Living Room")),
                                              [answer](ServiceInfo) -> QCoro::Task<QList<NetworkDiagnosticResult>> { co_return copyOf(answer); });
                auto *dialog = qobject_cast<NetworkDiagnosticDialog *>(shot.screen.topPage());
                QTRY_VERIFY(!dialog->isRunning());
                if (run == 1)
                    dialog->toggleDetails();
                shot.settle();
                QTest::qWait(60);
                checkAndSave(shot.screen.window.get(), (run == 0 ? QStringLiteral("network_ok") : QStringLiteral("network_failed")) + suffix);
                shot.screen.root->pop();
                shot.settle();
            }
        }
        {
            // The scanner over a picture of a player's pairing code, then the device it found.
            Shot shot(t, direction);
            shot.screen.root->push(new PageRoute([] { return new QWidget; }));
            QrScannerScreen::open(shot.screen.topPage());
            QPointer<QrScannerScreen> scanner;
            // The cast is repeated on each try, because the scanner may not be on top or scanning
            // yet; page and camera state are met together.
            QTRY_VERIFY((scanner = qobject_cast<QrScannerScreen *>(shot.screen.topPage())) && scanner->isScanning());
            const QImage scene = qrtest::sceneFrame(QStringLiteral("vlm://device?name=Living%20Room&ip=192.168.1.23&deviceModel=CORVI-R6PLUS"));
            // A code that is no pairing code first: the live picture and the overlay, the code ignored.
            qrtest::feed(scanner->scanner(), qrtest::sceneFrame(QStringLiteral("https://example.com/manual")));
            // The tick proves that the picture has been through the decoder, so the grab shows the
            // scanner with a live picture and no dialog over it.
            QTRY_COMPARE_WITH_TIMEOUT(scanner->hapticTicks(), 1, vhtest::waitBudget(3000));
            shot.settle();
            checkAndSave(shot.screen.window.get(), QStringLiteral("scanner") + suffix);
            qrtest::feed(scanner->scanner(), scene);
            QTRY_VERIFY_WITH_TIMEOUT(shot.screen.topName() == QStringLiteral("qr_device_info_dialog"), vhtest::waitBudget(3000));
            shot.settle();
            checkAndSave(shot.screen.window.get(), QStringLiteral("scanner_device_found") + suffix);
        }
        {
            // Camera permission off for good: the dialog that offers the settings.
            qrtest::FakePermissions permissions;
            // A single entry stays for all reads, since the fake does not drop its last status.
            permissions.statuses = {PermissionStatus::PermanentlyDenied};
            PlatformPlugins::set(PluginKind::Permissions, &permissions);
            Shot shot(t, direction);
            shot.screen.root->push(new PageRoute([] { return new QWidget; }));
            QrScannerScreen::open(shot.screen.topPage());
            QTRY_VERIFY_WITH_TIMEOUT(shot.screen.topName() == QStringLiteral("camera_permission_dialog"), vhtest::waitBudget(3000));
            shot.settle();
            checkAndSave(shot.screen.window.get(), QStringLiteral("scanner_permission_off") + suffix);
            // The fake is local to this block, so it is taken out of the registry before it goes
            // out of scope.
            PlatformPlugins::set(PluginKind::Permissions, nullptr);
        }
        for (bool multiline : {false, true}) {
            Shot shot(t, direction);
            shot.screen.root->push(new DeviceAddPageRoute([] { return new DeviceAddInitialScreen(false); }, QStringLiteral("i")));
            RemoteInputEvent event;
            event.requestId = QStringLiteral("r");
            event.currentText = multiline ? QStringLiteral("第一行\nSecond line") : QStringLiteral("Miles Davis");
            event.selectionStart = 0;
            // In "Miles Davis" the range 0 to 5 marks the first name. In the two-line text it
            // covers three Chinese characters, the line break and the S, so the selection crosses
            // lines.
            event.selectionEnd = 5;
            event.multiline = multiline;
            shot.screen.root->push(new DialogRoute(
                [event]() -> QWidget * {
                    auto *holder = new QWidget;
                    auto *layout = new QVBoxLayout(holder);
                    layout->setContentsMargins(0, 0, 0, 0);
                    // Both callbacks are empty answers: submitting reports false and the other one
                    // just returns, so nothing leaves the dialog.
                    layout->addWidget(new RemoteInputDialog(event, [](QString) -> QCoro::Task<bool> { co_return false; },
                                                            []() -> QCoro::Task<> { co_return; }),
                                      0, Qt::AlignCenter);
                    return holder;
                },
                false));
            shot.settle();
            checkAndSave(shot.screen.window.get(), (multiline ? QStringLiteral("remote_input_multiline") : QStringLiteral("remote_input"))
                                                       + suffix);
        }
        // The language is set through a static call and outlasts this row, so English is put back
        // for what runs next.
        S::activate(QStringLiteral("en"));
    }
};

VH_TEST_CLASS(DeviceAddScreenshotsTest)

#include "device_add_screenshots_test.moc"
