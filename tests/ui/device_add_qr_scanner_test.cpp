/*
 * Exercises QR pairing from code text to connected device. The first class checks the parser and
 * the frame decoder without a window; the second opens the scanner over a plain page, feeds it
 * generated pictures and follows the dialogs, connects and camera stops that come of them; the
 * third checks that the device search offers scanning when a camera is present. Decoding, route
 * transitions and connects end later than the call that starts them, so the steps wait for a state
 * before they act on it. The scanner tests share one simulated player and one fake permission
 * service, which init() resets before each slot.
 */
#include "device_add_qr_support.h"
#include "device_add_test_support.h"
#include "root_test_support.h"

#include "core/platform/lifecycle_source.h"
#include "core/platform/platform_plugins.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/page_route.h"
#include "kit/navigation/route_dismissal.h"
#include "screens/device_add/connection_diagnostic_bottom_sheet.h"
#include "screens/device_add/device_list_screen.h"
#include "screens/device_add/qr_camera_scanner.h"
#include "screens/device_add/qr_pairing_code.h"
#include "screens/device_add/qr_scanner_screen.h"
#include "screens/shell/main_tab_view.h"
#include "support/coro_test.h"

#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

using namespace std::chrono_literals;
using deviceaddtest::Screen;
using qrtest::FakePermissions;

namespace {

// The scanner pushed over a stand-in page, with the window's lifecycle published.
struct Scanner {
    // Declared first, so it is destroyed last: the window's scope is given a pointer to this
    // source, and screen has to go before it.
    LifecycleSource lifecycle;
    Screen screen;
    // Turns null by itself when the page is deleted, which is how the tests see that a scanner has
    // really gone and not just left the top.
    QPointer<QrScannerScreen> page;

    Scanner()
    {
        // Published before the scanner opens, so the source is already in place when the page is
        // built.
        AppScope::publish(screen.window.get(), &lifecycle);
        screen.root->push(new PageRoute([] {
            auto *base = new QWidget;
            base->setObjectName(QStringLiteral("searchStandIn"));
            return base;
        }));
        QrScannerScreen::open(screen.topPage());
        // Null when something other than the scanner is on top at this moment; ready() then looks
        // again.
        page = qobject_cast<QrScannerScreen *>(screen.topPage());
    }
    bool ready()
    {
        // Also reached after the page was deleted. The cast gives null for another top page and
        // for none, so ready() is then simply false.
        if (!page)
            page = qobject_cast<QrScannerScreen *>(screen.topPage());
        return page && screen.settled();
    }
    // ready() comes first because it guards the null page. It also demands a settled screen, so
    // this stays false during the opening transition even if the camera already runs.
    bool scanning() { return ready() && page->isScanning() && !page->isCheckingPermission(); }
    // Needs a live page, so wait for scanning() first. The call just hands the picture over; what
    // the scanner makes of it has to be waited for.
    void show(const QString &text) { qrtest::feed(page->scanner(), qrtest::codeFrame(text)); }
    // Takes the lines from the top page alone, in child order. Comparing the whole list therefore
    // checks the order of the lines and the absence of a model line as well as their text.
    QStringList infoLines() const
    {
        QStringList out;
        if (QWidget *top = screen.topPage())
            for (const QLabel *label : top->findChildren<QLabel *>(QStringLiteral("qrDeviceInfoLine")))
                out.append(label->text());
        return out;
    }
    // Null when there is no top page or no such child. Callers click the result unchecked, so they
    // first wait until the dialog they mean is on top.
    template <class T = QAbstractButton>
    T *topChild(const char *name) const
    {
        return screen.topPage() ? screen.topPage()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
};

} // namespace

// Pairing codes: only "vlm://device" codes with a dotted IPv4 address are taken; the address is
// normalised to decimal, name and model are plain text as decoded.
class QrPairingCodeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The kind travels as an int. For a malformed row the last three columns are fillers, because
    // parse() returns before it compares them.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name"); // "<none>" when absent
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("model"); // "<none>" when absent
        using K = QrPairingCode::Kind;
        // Stands for an absent optional, so that an empty string in the name or model column can
        // mean present but empty.
        const QString none = QStringLiteral("<none>");
        QTest::newRow("full") << "vlm://device?name=Den&ip=192.168.1.20&deviceModel=CORVI-R4" << int(K::device) << "Den"
                              << "192.168.1.20" << "CORVI-R4";
        QTest::newRow("ip only") << "vlm://device?ip=10.0.0.2" << int(K::device) << none << "10.0.0.2" << none;
        // An empty name and an empty model differ: this name is kept as an empty string, while the
        // model of the next row counts as absent.
        QTest::newRow("empty name stays") << "vlm://device?name=&ip=10.0.0.2" << int(K::device) << "" << "10.0.0.2" << none;
        QTest::newRow("empty model is none") << "vlm://device?ip=10.0.0.2&deviceModel=" << int(K::device) << none << "10.0.0.2" << none;
        // Both ways of writing a space are decoded: %20 and the plus sign give "Living Room 2".
        QTest::newRow("decoded") << "vlm://device?name=Living%20Room+2&ip=10.0.0.2" << int(K::device) << "Living Room 2" << "10.0.0.2" << none;
        QTest::newRow("markup is text") << "vlm://device?name=%3Cb%3EDen%3C/b%3E&ip=10.0.0.2" << int(K::device) << "<b>Den</b>"
                                        << "10.0.0.2" << none;
        QTest::newRow("extra keys, host and path") << "vlm://device.example/any/path?x=1&ip=10.0.0.2&y" << int(K::device) << none
                                                   << "10.0.0.2" << none;
        // Read as octal, 010 would be 8; the expected address has 10.
        QTest::newRow("leading zeros are decimal") << "vlm://device?ip=192.168.010.5" << int(K::device) << none << "192.168.10.5" << none;
        QTest::newRow("two-digit part") << "vlm://device?ip=192.168.10.02" << int(K::device) << none << "192.168.10.2" << none;
        QTest::newRow("last key wins") << "vlm://device?ip=1.2.3.4&ip=10.0.0.9" << int(K::device) << none << "10.0.0.9" << none;
        // The prefix is matched with its case, so the same code in capitals is ignored even though
        // its address is good.
        QTest::newRow("capitals") << "VLM://DEVICE?ip=10.0.0.2" << int(K::ignored) << none << "" << none;
        QTest::newRow("other scheme") << "https://example.com/?ip=10.0.0.2" << int(K::ignored) << none << "" << none;
        QTest::newRow("no ip") << "vlm://device?name=Den" << int(K::ignored) << none << "" << none;
        QTest::newRow("empty ip") << "vlm://device?ip=" << int(K::ignored) << none << "" << none;
        QTest::newRow("host name ip") << "vlm://device?ip=evil.example.com" << int(K::ignored) << none << "" << none;
        QTest::newRow("ip with port") << "vlm://device?ip=10.0.0.2:80" << int(K::ignored) << none << "" << none;
        QTest::newRow("ip with path") << "vlm://device?ip=10.0.0.2/x" << int(K::ignored) << none << "" << none;
        // 256 is one above the largest value a part can have, 255.
        QTest::newRow("part too big") << "vlm://device?ip=256.1.1.1" << int(K::ignored) << none << "" << none;
        QTest::newRow("three parts") << "vlm://device?ip=1.2.3" << int(K::ignored) << none << "" << none;
        // "zz" is no pair of hex digits. The address is good, yet the code counts as malformed and
        // not as ignored; in the scanner that is the difference between an error dialog and a
        // tick.
        QTest::newRow("broken escape") << "vlm://device?ip=10.0.0.2&name=%zz" << int(K::malformed) << none << "" << none;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, ip);
        QFETCH(QString, model);
        const QrPairingCode code = QrPairingCode::parse(text);
        QCOMPARE(int(code.kind), kind);
        // A malformed code needs no more than an error text; its wording and the other fields are
        // left open.
        if (code.kind == QrPairingCode::Kind::malformed) {
            QVERIFY(!code.error.isEmpty());
            return;
        }
        QCOMPARE(code.ip, ip);
        // Maps an absent value to the marker of the data table, so absent and empty do not compare
        // equal.
        QCOMPARE(code.name.value_or(QStringLiteral("<none>")), name);
        QCOMPARE(code.model.value_or(QStringLiteral("<none>")), model);
    }

    // Generated codes come back through the decoder, also in a picture much larger than the code.
    void decoderReadsGeneratedCodes()
    {
        const QString text = QStringLiteral("vlm://device?name=Den&ip=127.0.11.1&deviceModel=ULVA40");
        // The whole list is compared, so a code reported twice in one picture would fail too. Here
        // the code fills the picture at 4 px a module; the next line has it small in the middle of
        // 640 x 480.
        QCOMPARE(QrFrameDecoder::decode(qrtest::codeImage(text, 4)), QStringList{text});
        QCOMPARE(QrFrameDecoder::decode(qrtest::codeFrame(text)), QStringList{text});
        QCOMPARE(QrFrameDecoder::decode(QImage(QSize(320, 240), QImage::Format_RGB32)), QStringList());
    }
};

// The scanner screen against generated QR pictures handed to its video sink, a fake permission
// service and, for connects, a simulated player.
class QrScannerScreenTest : public QObject {
    Q_OBJECT
    FakePermissions m_permissions;
    // Started once for the class and shared by its slots, so a test that connects has to
    // disconnect again before it ends.
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // The three hosts are separate loopback addresses, so answering, refusing and staying silent
    // can be told apart by address alone.
    const QString kHost = QStringLiteral("127.0.11.1");
    const QString kSn = QStringLiteral("SIM-QR-1");
    // Nothing listens here: a connect is refused at once.
    const QString kDeadHost = QStringLiteral("127.0.11.2");
    // Accepts and never answers: a connect waits until it is cancelled.
    const QString kSilentHost = QStringLiteral("127.0.11.3");

    // Shows two codes to one scanner with a cancel in between, which covers the optional lines of
    // the info dialog and the return to scanning.
    QCoro::Task<> deviceInfoBody()
    {
        Scanner s;
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.scanning(); }, 3s));
        // The expected labels come from the same language as the page, so the comparison does not
        // depend on the English wording.
        const S &m = S::of(s.page);
        // A code with an address alone: the name is "Unknown Device" and no model line shows.
        s.show(QStringLiteral("vlm://device?ip=192.168.1.20"));
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.topName() == QStringLiteral("qr_device_info_dialog"); }, 3s));
        VH_CO_COMPARE(s.infoLines(), (QStringList{m.deviceNameLabel() + QStringLiteral(": ") + m.unknownDevice(),
                                                  m.ipAddress() + QStringLiteral(": 192.168.1.20")}));
        // While the dialog is open the page is processing and not scanning; cancelling must turn
        // both flags round, which is waited for below.
        VH_CO_VERIFY(s.page->isProcessing());
        VH_CO_VERIFY(!s.page->isScanning());
        // Cancel: scanning resumes and the same code is read again.
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.settled(); }, 2s));
        s.topChild("qrDeviceInfoCancel")->click();
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page->isScanning() && !s.page->isProcessing(); }, 3s));
        // This address ends in 21 and the first in 20, so lines left over from the first dialog
        // cannot pass for the new ones.
        s.show(QStringLiteral("vlm://device?name=&ip=192.168.1.21&deviceModel=CORVI-R4"));
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.topName() == QStringLiteral("qr_device_info_dialog"); }, 3s));
        // A present but empty name stays empty; the model has its line.
        VH_CO_COMPARE(s.infoLines(), (QStringList{m.deviceNameLabel() + QStringLiteral(": "), m.ipAddress() + QStringLiteral(": 192.168.1.21"),
                                                  m.deviceModelLabel() + QStringLiteral(": CORVI-R4")}));
    }

    // Covers the two answers to an unusable code: a tick with scanning going on, or an error
    // dialog that stops the scan until Retry.
    QCoro::Task<> foreignCodesBody()
    {
        Scanner s;
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.scanning(); }, 3s));
        // Foreign codes and codes without a usable address tick and scanning goes on.
        int ticks = 0;
        // The first two texts fail on their prefix, the last two on a missing address and on a
        // host name in its place.
        for (const char *text : {"VLM://DEVICE?ip=10.0.0.2", "https://example.com", "vlm://device?name=Den", "vlm://device?ip=evil.example.com"}) {
            s.show(QString::fromLatin1(text));
            // No dialog opens for these codes, so the tick is the sign that the picture was
            // decoded. The expected count runs 1, 2, 3, 4, and the text names the code that
            // failed.
            VH_CO_VERIFY2(co_await deviceaddtest::waitFor([&] { return s.page->hapticTicks() == ticks + 1; }, 3s), text);
            ++ticks;
            VH_CO_VERIFY(!s.page->isProcessing());
            VH_CO_VERIFY(s.page->isScanning());
        }
        // No route was pushed over the scanner by any of the four codes.
        VH_CO_COMPARE(s.screen.topPage(), static_cast<QWidget *>(s.page.data()));
        // A malformed pairing code: the error dialog, Retry scans again.
        s.show(QStringLiteral("vlm://device?ip=10.0.0.2&name=%zz"));
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.topName() == QStringLiteral("qr_scan_error_dialog"); }, 3s));
        VH_CO_VERIFY(!s.page->isScanning());
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.settled(); }, 2s));
        const S &m = S::of(s.page);
        // Retry is found by its label in the active language, not by an object name.
        for (QAbstractButton *b : s.screen.topPage()->findChildren<QAbstractButton *>())
            if (b->text() == m.retry())
                b->click();
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page->isScanning() && !s.page->isProcessing(); }, 3s));
    }

    // Follows a connect that succeeds, from the code through the info dialog to the main view.
    QCoro::Task<> connectBody()
    {
        Scanner s;
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.scanning(); }, 3s));
        s.show(QStringLiteral("vlm://device?name=Den&ip=127.000.011.001&deviceModel=CORVI-R4"));
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.topName() == QStringLiteral("qr_device_info_dialog") && s.screen.settled(); }, 3s));
        s.topChild("qrDeviceInfoConnect")->click();
        // The longest wait in this body, since a real connect to the simulator lies between the
        // click and the main view.
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.topName() == QStringLiteral("main_tab_view"); }, 10s));
        // Only the shell on Home is left, and no message follows.
        VH_CO_COMPARE(s.screen.root->routes().size(), qsizetype(1));
        VH_CO_COMPARE(qobject_cast<MainTabView *>(s.screen.topPage())->currentIndex(), int(MainTabView::home));
        VH_CO_COMPARE(s.screen.mdns->currentDevice()->address, kHost);
        // Gives a late message time to appear; checking at once would pass even if a toast
        // followed the page change.
        co_await QCoro::sleepFor(500ms);
        VH_CO_COMPARE(s.screen.toasts(), QStringList());
        // Ends the connection while the screen still exists and leaves the shared simulator free
        // for the next test.
        co_await s.screen.mdns->disconnectDevice();
    }

    // Follows a refused connect to the diagnostic sheet and through one Reconnect, which is
    // refused again.
    QCoro::Task<> failureBody()
    {
        Scanner s;
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.scanning(); }, 3s));
        s.show(QStringLiteral("vlm://device?ip=") + kDeadHost);
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.topName() == QStringLiteral("qr_device_info_dialog") && s.screen.settled(); }, 3s));
        s.topChild("qrDeviceInfoConnect")->click();
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return ConnectionDiagnosticBottomSheet::isVisible(); }, 10s));
        VH_CO_VERIFY(!s.page->isProcessing());
        // The camera stays off under the sheet; Reconnect tries again into one sheet.
        VH_CO_VERIFY(!s.page->isScanning());
        // The next line dereferences activeSheet(), so visibility alone is not enough: this waits
        // for the pointer and for the end of the transition.
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return ConnectionDiagnosticBottomSheet::activeSheet() != nullptr && s.screen.settled(); }, 2s));
        // The cast is unchecked and holds as long as the active sheet is this content type.
        static_cast<_ConnectionDiagnosticSheetContent *>(ConnectionDiagnosticBottomSheet::activeSheet())->pressReconnect();
        // The old sheet has to be seen gone first. Without this wait the next one could be met by
        // the sheet that is still closing, and the second attempt would go untested.
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return !ConnectionDiagnosticBottomSheet::isVisible(); }, 3s));
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return ConnectionDiagnosticBottomSheet::isVisible(); }, 10s));
        // The sheet is reached through static calls and not through the scanner, so it is closed
        // here before the screen is destroyed.
        ConnectionDiagnosticBottomSheet::dismissIfVisible();
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return !ConnectionDiagnosticBottomSheet::isVisible(); }, 2s));
    }

    // Ends a hanging connect in one of two ways: by removing the scanner's route when leave is
    // true, or else by closing the connecting dialog.
    QCoro::Task<> dismissedBody(bool leave)
    {
        QTcpServer silent;
        // The listener is declared before the scanner and so outlives it. If the port is taken the
        // test stops here, rather than later with a refused connect that looks like another
        // failure.
        VH_CO_VERIFY(silent.listen(QHostAddress(kSilentHost), 5000));
        Scanner s;
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.scanning(); }, 3s));
        s.show(QStringLiteral("vlm://device?ip=") + kSilentHost);
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.topName() == QStringLiteral("qr_device_info_dialog") && s.screen.settled(); }, 3s));
        s.topChild("qrDeviceInfoConnect")->click();
        // The silent host keeps the attempt open, so there is time to wait for the dialog to
        // settle before it is dismissed.
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.topName() == QStringLiteral("qr_scanner_connecting") && s.screen.settled(); }, 3s));
        VH_CO_VERIFY(s.page->isConnecting());
        if (leave) {
            // Leaving the screen cancels the attempt.
            s.screen.root->removeRoute(s.page->route());
            // The page must be deleted, not merely taken off the stack. The connection state is
            // then read from screen.mdns, which outlives the page.
            VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return !s.page; }, 2s));
            VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return !s.screen.mdns->isConnecting(); }, 6s));
            // The page underneath was pushed without a route name, so an empty name means that it
            // is on top again.
            VH_CO_COMPARE(s.screen.topName(), QString());
            // The steps below use the page, which is null by now.
            co_return;
        }
        // The user closes the connecting dialog: the attempt ends and scanning resumes, once.
        QTest::keyClick(s.screen.topPage(), Qt::Key_Escape);
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return !s.page->isConnecting(); }, 6s));
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page->isScanning() && !s.page->isProcessing(); }, 3s));
        // Leaves time for a late failure of the cancelled attempt, which must not open the sheet
        // or put anything over the scanner.
        co_await QCoro::sleepFor(200ms);
        VH_CO_VERIFY(!ConnectionDiagnosticBottomSheet::isVisible());
        VH_CO_COMPARE(s.screen.topPage(), static_cast<QWidget *>(s.page.data()));
        VH_CO_VERIFY(!s.screen.mdns->currentDevice());
    }

private Q_SLOTS:
    // The language and the timings have to be set before a scanner is built.
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        m_sim = roottest::startSim(kHost, kSn);
        QrScannerScreen::Timings t;
        // Lies between the two delayed answers of permissionFlow: one after 50 ms comes before the
        // notice, one after 800 ms comes after it.
        t.purposeNoticeDelayMs = 250;
        QrScannerScreen::setDefaultTimings(t);
    }
    // The fake uses up its statuses as they are read and counts requests, so it starts afresh for
    // each slot and each data row. It is installed before the test builds a scanner, which asks
    // for the permission as it opens.
    void init()
    {
        m_permissions.reset();
        PlatformPlugins::set(PluginKind::Permissions, &m_permissions);
    }
    // A test that fails half-way can leave the sheet open; it is closed here so that the next test
    // does not take it for its own.
    void cleanup()
    {
        ConnectionDiagnosticBottomSheet::dismissIfVisible();
        QTRY_VERIFY(!ConnectionDiagnosticBottomSheet::isVisible());
        PlatformPlugins::set(PluginKind::Permissions, nullptr);
    }
    void cleanupTestCase() { m_sim.reset(); }

    // Qt Test runs slots that take nothing and return void, so each coroutine body needs a thin
    // slot that runs it to its end.
    void deviceInfoFromCodes() { VH_RUN_CORO(deviceInfoBody()); }
    void foreignAndMalformedCodes() { VH_RUN_CORO(foreignCodesBody()); }
    void connectLandsOnHomeSilently() { VH_RUN_CORO(connectBody()); }
    void failureOpensTheSheetWithReconnect() { VH_RUN_CORO(failureBody()); }
    void dismissedDialogResumesScanning() { VH_RUN_CORO(dismissedBody(false)); }
    void leavingCancelsTheConnect() { VH_RUN_CORO(dismissedBody(true)); }

    // The permission flow: granted, granted after the prompt (with and without the purpose
    // notice), declined once, declined for good (the dialog, settings unavailable, settings
    // visited and back with or without the permission).
    void permissionFlow_data()
    {
        // The first four columns program the fake, dialogChoice and the two after it steer the
        // test once the dialog is up, and the last two are what is expected. Rows that do not
        // start at Denied expect no request, so their answer columns are fillers.
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("answerAfterMs");
        QTest::addColumn<int>("afterAnswer"); // the status read after a refusal
        QTest::addColumn<QString>("dialogChoice"); // "", "cancel", "settings"
        QTest::addColumn<bool>("settingsOpen");
        QTest::addColumn<int>("onReturn"); // the status after the settings
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("scans");
        using P = PermissionStatus;
        QTest::newRow("granted") << int(P::Granted) << int(P::Granted) << 0 << int(P::Granted) << "" << false << 0 << false << true;
        // The answer after 50 ms beats the notice delay of 250 ms, so no notice shows. In the next
        // row 800 ms is well past it and the notice must appear.
        QTest::newRow("prompt answered quickly") << int(P::Denied) << int(P::Granted) << 50 << int(P::Granted) << "" << false << 0
                                                 << false << true;
        QTest::newRow("prompt answered slowly") << int(P::Denied) << int(P::Granted) << 800 << int(P::Granted) << "" << false << 0
                                                << true << true;
        // Differs from the next row only in the status read after the refusal: Denied closes the
        // scanner without a dialog, PermanentlyDenied brings the dialog up.
        QTest::newRow("declined once") << int(P::Denied) << int(P::Denied) << 0 << int(P::Denied) << "" << false << 0 << false << false;
        QTest::newRow("declined for good at the prompt")
                << int(P::Denied) << int(P::Denied) << 0 << int(P::PermanentlyDenied) << "cancel" << false << 0 << false << false;
        // The settings page does not open, so there is no return to wait for and the scanner
        // closes.
        QTest::newRow("off for good, settings unavailable")
                << int(P::PermanentlyDenied) << 0 << 0 << 0 << "settings" << false << 0 << false << false;
        QTest::newRow("restricted, cancel") << int(P::Restricted) << 0 << 0 << 0 << "cancel" << false << 0 << false << false;
        QTest::newRow("settings, back granted")
                << int(P::PermanentlyDenied) << 0 << 0 << 0 << "settings" << true << int(P::Granted) << false << true;
        QTest::newRow("settings, back still off")
                << int(P::PermanentlyDenied) << 0 << 0 << 0 << "settings" << true << int(P::PermanentlyDenied) << false << false;
    }
    void permissionFlow()
    {
        QFETCH(int, initial);
        QFETCH(int, answer);
        QFETCH(int, answerAfterMs);
        QFETCH(int, afterAnswer);
        QFETCH(QString, dialogChoice);
        QFETCH(bool, settingsOpen);
        QFETCH(int, onReturn);
        QFETCH(bool, notice);
        QFETCH(bool, scans);
        // The first read gives initial, later ones afterAnswer, since the fake keeps its last
        // entry. For the row declined for good the reads are Denied, then PermanentlyDenied after
        // the request. All this is set before the scanner opens.
        m_permissions.statuses = {PermissionStatus(initial), PermissionStatus(afterAnswer)};
        m_permissions.answer = PermissionStatus(answer);
        m_permissions.answerAfterMs = answerAfterMs;
        m_permissions.settingsOpen = settingsOpen;
        Scanner s;
        // The page is up straight after opening even in rows where it will close itself; the
        // closing comes later.
        QVERIFY(s.page);
        bool noticeSeen = false;
        // The notice is gone again by the time the camera runs, so its appearance is remembered at
        // each state change and compared at the end.
        connect(s.page, &QrScannerScreen::stateChanged, this, [&] { noticeSeen = noticeSeen || s.page->showsPermissionPurposeNotice(); });
        if (!dialogChoice.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(s.screen.topName() == QStringLiteral("camera_permission_dialog") && s.screen.settled(),
                                     vhtest::waitBudget(3000));
            // The dialog is single and cannot be dismissed by back.
            QTest::keyClick(s.screen.topPage(), Qt::Key_Escape);
            QTest::qWait(100);
            QCOMPARE(s.screen.topName(), QStringLiteral("camera_permission_dialog"));
            s.topChild(dialogChoice == QStringLiteral("settings") ? "cameraPermissionSettings" : "cameraPermissionCancel")->click();
            if (settingsOpen) {
                // The settings must have been asked for before the status changes, or the test
                // would stand for a return from a page never visited.
                QTRY_COMPARE_WITH_TIMEOUT(m_permissions.settingsOpened, 1, vhtest::waitBudget(2000));
                // Replaced before the resume is reported, because the status found on return
                // decides between scanning and closing.
                m_permissions.statuses = {PermissionStatus(onReturn)};
                s.lifecycle.report(AppLifecycleState::hidden);
                s.lifecycle.report(AppLifecycleState::resumed);
            }
        }
        if (scans) {
            QTRY_VERIFY_WITH_TIMEOUT(s.page && s.page->isScanning(), vhtest::waitBudget(3000));
            QCOMPARE(s.page->cameraPermissionStatus(), PermissionStatus::Granted);
            QCOMPARE(s.screen.topPage(), static_cast<QWidget *>(s.page.data()));
        } else {
            // The scanner closes itself.
            QTRY_VERIFY_WITH_TIMEOUT(s.screen.topName().isEmpty() && s.screen.settled(), vhtest::waitBudget(3000));
            // The route leaves the stack first and the widget is deleted after it, so the deletion
            // has its own wait.
            QTRY_VERIFY_WITH_TIMEOUT(!s.page, vhtest::waitBudget(2000));
        }
        QCOMPARE(noticeSeen, notice);
        // The prompt appears once when the permission starts as Denied and not at all otherwise, a
        // return from the settings included.
        QCOMPARE(m_permissions.requests, initial == int(PermissionStatus::Denied) ? 1 : 0);
    }

    // Hidden stops the camera, resumed starts it again.
    void lifecycleStopsAndResumes()
    {
        Scanner s;
        QTRY_VERIFY_WITH_TIMEOUT(s.scanning(), vhtest::waitBudget(3000));
        s.lifecycle.report(AppLifecycleState::hidden);
        // Checked without waiting: the camera has to be off by the time report() returns, and on
        // again just as directly after the resume.
        QVERIFY(!s.page->isScanning());
        s.lifecycle.report(AppLifecycleState::resumed);
        QVERIFY(s.page->isScanning());
    }
};

// The two scan entries of the device search follow the camera's presence.
class QrScanEntriesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { S::activate(QStringLiteral("en")); }
    // The override sits in a shared instance and would otherwise carry over into later tests.
    void cleanup() { CameraAvailability::instance().setOverride(std::nullopt); }

    void entriesFollowTheCamera()
    {
        // Set before the page is built, so the hidden button is its first state and not the result
        // of a change.
        CameraAvailability::instance().setOverride(false);
        Screen screen;
        // The test keeps its own handle to the discovery it gives the page, so it can end the scan
        // itself.
        auto discovery = std::make_shared<deviceaddtest::FakeDiscovery>();
        DeviceListScreen::Options options;
        options.discovery = discovery;
        options.timings.firstResultCheck = 10ms;
        QPointer<DeviceListScreen> page;
        // The builder also stores the page for the test. It captures by reference, so page and
        // options must live until the route has built it.
        screen.root->push(new DeviceAddPageRoute([&]() -> DeviceAddPage * { return page = new DeviceListScreen(std::nullopt, options); },
                                                 QString::fromLatin1(DeviceListScreen::kRouteName)));
        // The lease shows that the scan has begun; ending it earlier would not take the page to
        // its results.
        QTRY_VERIFY_WITH_TIMEOUT(page && page->scanLeaseId(), vhtest::waitBudget(2000));
        discovery->endScan();
        QTRY_VERIFY_WITH_TIMEOUT(page->currentStep() == DeviceConnectionStep::results, vhtest::waitBudget(2000));
        QVERIFY(!page->scanToAddButton()->isVisible());
        // A camera plugged in while the view is up.
        CameraAvailability::instance().setOverride(true);
        // No wait here: setting the override must reach the visible button at once.
        QVERIFY(page->scanToAddButton()->isVisible());
        // The more menu, with and without a camera.
        for (const bool camera : {true, false}) {
            CameraAvailability::instance().setOverride(camera);
            // A new menu is opened for each camera state, since the entry is checked as the menu
            // opens and not while it is up.
            page->_showMoreMenu();
            QTRY_VERIFY_WITH_TIMEOUT(screen.topName() == QStringLiteral("device_search_more_menu") && screen.settled(),
                                     vhtest::waitBudget(2000));
            // The entry exists in both cases and is merely hidden without a camera, so a null
            // pointer here is a failure.
            QWidget *entry = screen.topPage()->findChild<QWidget *>(QStringLiteral("moreMenuScanToAdd"));
            QVERIFY(entry);
            QCOMPARE(entry->isVisible(), camera);
            QVERIFY(screen.topPage()->findChild<QWidget *>(QStringLiteral("moreMenuManualAdd"))->isVisible());
            // The loop waits until the list is on top again, so the next round searches its own
            // menu and not the one that is closing.
            dismissRouteExactly(screen.root, screen.root->currentRoute());
            QTRY_VERIFY_WITH_TIMEOUT(screen.topName() == QString::fromLatin1(DeviceListScreen::kRouteName) && screen.settled(),
                                     vhtest::waitBudget(2000));
        }
    }

    // On this machine the answer is the system's, and asking costs no camera.
    void systemAnswerIsStable()
    {
        // A machine may or may not have a camera, so the test asks only that two answers agree.
        // cleanup() has removed any override by now.
        const bool first = CameraAvailability::instance().isAvailable();
        QCOMPARE(CameraAvailability::instance().isAvailable(), first);
    }
};

VH_TEST_CLASS(QrPairingCodeTest)
VH_TEST_CLASS(QrScannerScreenTest)
VH_TEST_CLASS(QrScanEntriesTest)

#include "device_add_qr_scanner_test.moc"
