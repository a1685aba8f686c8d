/*
 * Drives the Bluetooth LE scan page through a fake central registered as the platform plugin, and
 * checks how set-up errors become user texts. A scan test builds a Rig, opens the page as a route,
 * reports scan updates by hand and then reads the page's state, its labels and the central's start
 * and stop counters. The length of the scan window is a static setting shared by the tests, so it
 * is shortened before a test and restored after it. A test that needs another length sets it
 * before it opens the page.
 */
#include "ui/device_add_test_support.h"

#include "scan_central_fake.h"

#include "core/platform/platform_plugins.h"
#include "core/utils/timeout_exception.h"
#include "data/services/ble_setup/app_exceptions.h"
#include "generated/l10n/app_localizations.h"
#include "screens/ble_setup/ble_device_scan_screen.h"
#include "screens/ble_setup/ble_setup_error_localizer.h"
#include "screens/device_add/device_add_page.h"
#include "kit/widgets/common/snack_bar.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

using namespace std::chrono_literals;
using deviceaddtest::Screen;

namespace {

// The two DACs are the devices the page must keep. The speaker has the strongest signal but a
// foreign name, and the lookalike differs from the maker's name in its lower-case first letter, so
// the filter has to respect case.
const BleScanResult kDac{QStringLiteral("AA:BB:CC:DD:EE:01"), QStringLiteral("Velmora DAC-R4"), -50};
const BleScanResult kOtherDac{QStringLiteral("AA:BB:CC:DD:EE:02"), QStringLiteral("Velmora DAC-R6"), -60};
const BleScanResult kSpeaker{QStringLiteral("11:22:33:44:55:66"), QStringLiteral("Kitchen Speaker"), -40};
const BleScanResult kLowerCase{QStringLiteral("11:22:33:44:55:77"), QStringLiteral("velmora lookalike"), -40};

// The central is declared before the screen, so it is destroyed after it and outlives the pages
// that use it. The QPointer turns null when the page is deleted, which is how the tests see that
// it has closed.
struct Rig {
    blesetuptest::ScanCentral central;
    Screen screen;
    QPointer<BleDeviceScanScreen> page;

    explicit Rig(BleAdapterState state = BleAdapterState::On, QString startError = {})
    {
        central.state = state;
        central.startError = std::move(startError);
        PlatformPlugins::set(PluginKind::BluetoothLe, &central);
    }
    // The window goes first, while the plugin is still registered, so a page that is torn down in
    // mid-scan can still reach the central. The registration is cleared next, because the central
    // itself dies right after this body.
    ~Rig()
    {
        screen.window.reset();
        PlatformPlugins::set(PluginKind::BluetoothLe, nullptr);
    }
    void open(const QString &series = QStringLiteral("DAC"))
    {
        // The builder captures a pointer to the member and a copy of the series, so it does not
        // depend on locals of open() and can run later. Tests wait for a start or a dialog before
        // they use the page.
        QPointer<BleDeviceScanScreen> *slot = &page;
        screen.root->push(new DeviceAddPageRoute(
            [slot, series]() -> DeviceAddPage * {
                *slot = new BleDeviceScanScreen(QStringLiteral("DAC-R4"), series);
                return slot->data();
            },
            QString::fromLatin1(BleDeviceScanScreen::kRouteName)));
    }
    // The search begins at the window, so it finds a dialog that is not a child of the page. The
    // result is null until the dialog exists, hence the waits before a button is clicked.
    QWidget *dialog(const QString &name) const { return screen.window->findChild<QWidget *>(name); }
    QAbstractButton *button(const QString &name) const { return screen.window->findChild<QAbstractButton *>(name); }
    QString label(const QString &name) const
    {
        // A closed page or a missing label gives an empty text, so a comparison fails instead of
        // dereferencing null.
        auto *l = page ? page->findChild<QLabel *>(name) : nullptr;
        return l ? l->text() : QString();
    }
};

} // namespace

// The Bluetooth LE scan page against a central the test drives, and the user texts of set-up errors.
class BleSetupScanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { BleDeviceScanScreen::setScanWindowForTests(400ms); }
    void cleanup() { BleDeviceScanScreen::setScanWindowForTests(BleDeviceScanScreen::kScanWindow); }

    void bluetoothOffAsksFirstThenScansOnceEnabled()
    {
        Rig rig(BleAdapterState::Off);
        // A window of 10 s keeps the scan running while the checks after Enable look at it; the
        // 400 ms from init() could be over by then.
        BleDeviceScanScreen::setScanWindowForTests(10s);
        rig.open();
        QTRY_VERIFY_WITH_TIMEOUT(rig.dialog(QStringLiteral("bluetoothOffDialog")), vhtest::waitBudget(3000));
        // No scan may begin while the question is still open.
        QCOMPARE(rig.central.starts, 0);
        QTRY_VERIFY_WITH_TIMEOUT(rig.screen.settled(), vhtest::waitBudget(3000));
        rig.button(QStringLiteral("bleOffEnable"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.central.starts, 1, vhtest::waitBudget(3000));
        QVERIFY(rig.page->isScanning());
        QVERIFY(rig.page->hasStopTimer());
    }

    void bluetoothOffCancelClosesThePage()
    {
        // A machine without an adapter reads as Bluetooth off; Enable then fails and asks again.
        Rig rig(BleAdapterState::Unavailable);
        // With this flag off, Enable leaves the adapter without power and the page has to ask a
        // second time.
        rig.central.powerOnWorks = false;
        rig.open();
        QTRY_VERIFY_WITH_TIMEOUT(rig.dialog(QStringLiteral("bluetoothOffDialog")), vhtest::waitBudget(3000));
        QTRY_VERIFY_WITH_TIMEOUT(rig.screen.settled(), vhtest::waitBudget(3000));
        // The first dialog is remembered because its successor has the same object name. The
        // QPointer also tells when the first one has been deleted.
        QPointer<QWidget> first = rig.dialog(QStringLiteral("bluetoothOffDialog"));
        rig.button(QStringLiteral("bleOffEnable"))->click();
        // Old and new dialog may exist side by side for a while, so the children are compared with
        // the first one. Once that is deleted its pointer is null and a remaining dialog counts as
        // the new one.
        const auto askedAgain = [&] {
            for (QWidget *d : rig.screen.window->findChildren<QWidget *>(QStringLiteral("bluetoothOffDialog")))
                if (d != first.data())
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(askedAgain(), vhtest::waitBudget(3000));
        // The old dialog must be gone before Cancel is looked up by name, or the lookup could
        // return the button of the closing dialog.
        QTRY_VERIFY_WITH_TIMEOUT(!first, vhtest::waitBudget(3000));
        QCOMPARE(rig.central.starts, 0);
        QTRY_VERIFY_WITH_TIMEOUT(rig.screen.settled(), vhtest::waitBudget(3000));
        rig.button(QStringLiteral("bleOffCancel"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.page, vhtest::waitBudget(3000));
        QCOMPARE(rig.screen.root->routes().size(), 0);
    }

    void listsOnlyTheMakersDevicesOnceEach()
    {
        Rig rig;
        // Six updates 20 ms apart take about 120 ms, so 1500 ms leaves room to check the page
        // while it is still scanning.
        BleDeviceScanScreen::setScanWindowForTests(1500ms);
        rig.open();
        QTRY_COMPARE_WITH_TIMEOUT(rig.central.starts, 1, vhtest::waitBudget(3000));
        // Every update is the whole list: the speaker and the lower-case name are in all of them,
        // the DAC in every one, a second DAC from the third on.
        for (int i = 0; i < 6; ++i) {
            QList<BleScanResult> update{kSpeaker, kDac, kLowerCase};
            if (i >= 2)
                update.append(kOtherDac);
            rig.central.report(update);
            QTest::qWait(20);
        }
        // Collected during the window, shown after it.
        QVERIFY(rig.page->isScanning());
        QVERIFY(rig.page->deviceRows().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.page->isScanning(), vhtest::waitBudget(5000));
        // The page must have stopped the central too, not just changed its own flag.
        QVERIFY(!rig.central.scanning);
        // The first DAC was reported six times and the second four times (updates 2 to 5), yet
        // each counts once.
        QCOMPARE(rig.page->foundDevices().size(), 2);
        QCOMPARE(rig.page->foundDevices().at(0).remoteId, kDac.remoteId);
        QCOMPARE(rig.page->foundDevices().at(1).remoteId, kOtherDac.remoteId);
        QCOMPARE(rig.page->deviceRows().size(), 2);
        QCOMPARE(rig.label(QStringLiteral("bleScanCount")), S::of(rig.page).foundDevicesCount(2));
        QVERIFY(!rig.page->hasStopTimer());
    }

    void rescanDuringAScanStartsAFreshWindow()
    {
        // With a 3000 ms window and a rescan after 2000 ms, the first window would end at 3000 ms
        // and the fresh one at about 5000 ms. The check at about 3500 ms lies between the two, so
        // a leftover first timer would show up as a stopped scan.
        Rig rig;
        BleDeviceScanScreen::setScanWindowForTests(3000ms);
        rig.open();
        QTRY_COMPARE_WITH_TIMEOUT(rig.central.starts, 1, vhtest::waitBudget(3000));
        rig.central.report({kDac});
        // Found devices are gathered at once, although their rows wait for the end of the window.
        QCOMPARE(rig.page->foundDevices().size(), 1);
        QTest::qWait(2000);
        rig.page->rescanButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.central.starts, 2, vhtest::waitBudget(3000));
        // The running scan is stopped before the second start, and the devices it had found are
        // dropped.
        QVERIFY(rig.central.stops >= 1);
        QVERIFY(rig.page->foundDevices().isEmpty());
        // Past the first window's end the fresh one still runs: the old timer is gone.
        QTest::qWait(1500);
        QVERIFY(rig.page->isScanning());
        rig.central.report({kOtherDac});
        QTRY_VERIFY_WITH_TIMEOUT(!rig.page->isScanning(), vhtest::waitBudget(6000));
        // Just the device reported after the rescan remains; the one from the first window must
        // not come back.
        QCOMPARE(rig.page->foundDevices().size(), 1);
        QCOMPARE(rig.page->foundDevices().constFirst().remoteId, kOtherDac.remoteId);
    }

    void leavingDuringAScanStopsIt()
    {
        Rig rig;
        BleDeviceScanScreen::setScanWindowForTests(600ms);
        rig.open();
        QTRY_COMPARE_WITH_TIMEOUT(rig.central.starts, 1, vhtest::waitBudget(3000));
        QTRY_VERIFY_WITH_TIMEOUT(rig.screen.settled(), vhtest::waitBudget(3000));
        rig.screen.root->pop();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.page, vhtest::waitBudget(3000));
        QVERIFY(!rig.central.scanning);
        // The count is taken after the page is gone, so a later stop could come just from
        // something the page left behind.
        const int stops = rig.central.stops;
        // A late update and the end of the window find nothing to act on.
        rig.central.report({kDac});
        // Waiting 900 ms passes the end of the 600 ms window, when a surviving stop timer would
        // have fired.
        QTest::qWait(900);
        QCOMPARE(rig.central.stops, stops);
        QCOMPARE(rig.central.starts, 1);
    }

    void nothingFoundShowsTheEmptyView()
    {
        Rig rig;
        rig.open(QString());
        QTRY_COMPARE_WITH_TIMEOUT(rig.central.starts, 1, vhtest::waitBudget(3000));
        QCOMPARE(rig.label(QStringLiteral("bleScanHeadline")), S::of(rig.page).searchingYourDeviceBle());
        // A device is in range but is not one of the maker's, so the result still counts as
        // nothing found.
        rig.central.report({kSpeaker});
        QTRY_VERIFY_WITH_TIMEOUT(!rig.page->isScanning(), vhtest::waitBudget(5000));
        QCOMPARE(rig.label(QStringLiteral("bleScanCount")), S::of(rig.page).foundDevicesCount(0));
        QVERIFY(rig.page->findChild<QWidget *>(QStringLiteral("bleScanEmpty"))->isVisible());
        QVERIFY(rig.page->deviceRows().isEmpty());
    }

    void aScanThatCannotStartSaysSo()
    {
        Rig rig(BleAdapterState::On, QStringLiteral("adapter busy"));
        rig.open();
        // The page pointer is tested first because the route's builder may not have filled it yet.
        QTRY_VERIFY_WITH_TIMEOUT(rig.page && !rig.page->isScanning(), vhtest::waitBudget(3000));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.screen.window->findChildren<SnackBar *>().isEmpty(), vhtest::waitBudget(3000));
        const QString text = S::of(rig.page).scanFailed() + QStringLiteral(": adapter busy");
        // Several snack bars may exist at once, so it is enough that one of them carries the
        // localized text followed by the central's own reason.
        bool shown = false;
        for (SnackBar *bar : rig.screen.window->findChildren<SnackBar *>())
            shown = shown || bar->message() == text;
        QVERIFY2(shown, qPrintable(text));
        QVERIFY(!rig.page->hasStopTimer());
    }

    void errorTexts_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // The expected texts are read from the active language here, so it has to be set before
        // the rows are built.
        QVERIFY(S::activate(QStringLiteral("en")));
        const S &s = S::of();
        // Each fragment inside a longer message, with the type prefix the error's text carries.
        const QList<std::pair<QString, QString>> rows{
            {QStringLiteral("设备未确认配网"), s.deviceSetupConfirmRequiredRetry()},
            {QStringLiteral("WiFi接口启用失败"), s.wifiInterfaceEnableFailed()},
            {QStringLiteral("WiFi密码写入失败"), s.wifiPasswordWriteFailed()},
            {QStringLiteral("WiFi名称写入失败"), s.wifiNameWriteFailed()},
            {QStringLiteral("网络配置提交失败"), s.networkConfigCommitFailed()},
            {QStringLiteral("WiFi密码错误"), s.wifiPasswordIncorrect()},
            {QStringLiteral("WiFi连接失败"), s.wifiConnectionFailed()},
            {QStringLiteral("触发WiFi扫描失败"), s.wifiScanStartFailed()},
            {QStringLiteral("FSAPI客户端未初始化"), s.fsapiClientNotReady()},
            {QStringLiteral("设备未连接"), s.deviceNotConnected()},
        };
        // A row's message reads, for example, "StateException: 步骤: WiFi密码错误 (3)". The fragment has
        // to be found in the middle of it, and the localized text replaces the whole message.
        for (const auto &[fragment, text] : rows)
            QTest::newRow(qPrintable(fragment)) << (QStringLiteral("StateException: 步骤: ") + fragment + QStringLiteral(" (3)")) << text;
        // The first row that matches wins: "WiFi连接失败" before "设备未连接".
        QTest::newRow("first match") << QStringLiteral("WiFi连接失败，设备未连接") << s.wifiConnectionFailed();
        // Without a known fragment the message itself is shown, less its leading type name. Just
        // one such prefix is removed, as the last row shows.
        QTest::newRow("no match") << QStringLiteral("FormatException: bad frame 0x12") << QStringLiteral("bad frame 0x12");
        QTest::newRow("bare prefix") << QStringLiteral("Exception: link lost") << QStringLiteral("link lost");
        QTest::newRow("one prefix only") << QStringLiteral("Exception: Exception: x") << QStringLiteral("Exception: x");
    }
    void errorTexts()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(localizeBleSetupErrorMessage(S::of(), message), expected);
    }

    void errorTextsOfThrownErrors()
    {
        QVERIFY(S::activate(QStringLiteral("en")));
        QWidget context;
        const S &s = S::of(&context);
        // The fragment is found behind the "SET失败: " lead as well, so the failed step decides the
        // text and not the start of the message.
        QCOMPARE(localizeBleSetupError(&context, std::make_exception_ptr(FsapiException(QStringLiteral("SET失败: WiFi密码写入失败")))),
                 s.wifiPasswordWriteFailed());
        QCOMPARE(localizeBleSetupError(&context, std::make_exception_ptr(FsapiException(QStringLiteral("frame 7 rejected")))),
                 QStringLiteral("frame 7 rejected"));
        // The app's own time-out keeps its whole text.
        const TimeoutException timeout(QStringLiteral("setup state"), 5s);
        QCOMPARE(localizeBleSetupError(&context, std::make_exception_ptr(timeout)), timeout.toString());
        // This proves that the text compared above does contain a type prefix, so the comparison
        // shows that it was kept.
        QVERIFY(timeout.toString().startsWith(QStringLiteral("TimeoutException: ")));
        // A plain standard exception is matched by its what() text in the same way as the app's
        // own types.
        QCOMPARE(localizeBleSetupError(&context, std::make_exception_ptr(std::runtime_error("设备未连接"))), s.deviceNotConnected());
    }
};

VH_TEST_CLASS(BleSetupScanTest)
#include "ble_setup_scan_test.moc"
