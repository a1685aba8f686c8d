/*
 * Checks the network detection dialog and the connection diagnostic sheet through their real
 * widgets. Most dialog tests replace the network check with a scripted runner, whose runs stay
 * pending until the test releases them, so the loading view and the result view can each be
 * examined. The last dialog test runs the real service against a simulated device on a loopback
 * address, then against a port with no listener. Widgets are found by object name once replaced
 * views have been deleted. The sheet is process-wide state behind static functions, so its tests
 * dismiss it after each case, and the active language has to be set before any text is compared.
 */
#include "device_add_test_support.h"
#include "root_test_support.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/platform/platform_plugins.h"
#include "core/utils/network_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/page_route.h"
#include "kit/navigation/route_dismissal.h"
#include "screens/device_add/connection_diagnostic_bottom_sheet.h"
#include "screens/device_add/device_add_scroll_area.h"
#include "screens/device_add/network_diagnostic_dialog.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_dialog.h"
#include "support/coro_test.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using deviceaddtest::Screen;

namespace {

// The simulator listens on this loopback address and both real runs aim at it. Scripted runs only
// carry it along, as their runner ignores the ServiceInfo it is given.
const QString kDiagHost = QStringLiteral("127.0.0.78");

// An empty map becomes nullopt, so a step made without data reports no data at all rather than an
// empty set.
NetworkDiagnosticResult result(bool success, const char *step, QVariantMap data = {}, const QString &message = QString())
{
    return NetworkDiagnosticResult{success, QString::fromLatin1(step), message,
                                   data.isEmpty() ? std::nullopt : std::optional<QVariantMap>(data)};
}

// A run in which everything passes, with no step 2 entry. Both figures sit in the step 3 data: the
// latency in milliseconds and the loss as a fraction, so 0.0 is shown as 0.0% and 1.0 would be
// 100.0%.
QList<NetworkDiagnosticResult> allPass(double latency)
{
    return {result(true, "step1_complete", {{QStringLiteral("localIp"), QStringLiteral("192.168.1.20")}}),
            result(true, "step3_complete", {{QStringLiteral("avgLatency"), latency}, {QStringLiteral("packetLoss"), 0.0}}),
            result(true, "step4_complete")};
}

// A run the test releases: each run waits for the gate of its turn.
struct ScriptedRunner {
    // One list of results per run, in the order the runs start. A run beyond the last list gets an
    // empty one, because value() returns a default for an index out of range.
    QList<QList<NetworkDiagnosticResult>> answers;
    // Grows by one when a run starts, so a gate exists only for runs already begun.
    QList<RouteFuture> gates;
    int runs = 0;

    NetworkDiagnosticDialog::Runner runner()
    {
        return [this](ServiceInfo) -> QCoro::Task<QList<NetworkDiagnosticResult>> {
            // The turn is taken before the wait, so a run keeps its own answer even if another run
            // starts while it is held.
            const int turn = runs++;
            RouteFuture gate;
            // The list and the waiting run hold copies of one future: completing the copy in the
            // list is what resumes the run.
            gates.append(gate);
            co_await gate;
            co_return answers.value(turn);
        };
    }
    // Valid only after the run of that turn has started, since the gate is looked up by index.
    // Tests call release(0) straight after openDialog(), which relies on the dialog starting its
    // runner within show().
    void release(int turn) { gates[turn].complete(QVariant()); }
};

// Returns null if the top page is not the dialog. The dialog belongs to the navigator, so a test
// that closes it must not keep using a plain pointer.
NetworkDiagnosticDialog *openDialog(Screen &s, NetworkDiagnosticDialog::Runner runner)
{
    // The page the dialog opens over.
    s.root->push(new PageRoute([] { return new QWidget; }));
    NetworkDiagnosticDialog::show(s.root, deviceaddtest::player(kDiagHost, QStringLiteral("SN1"), QStringLiteral("Living Room")),
                                  std::move(runner));
    return qobject_cast<NetworkDiagnosticDialog *>(s.topPage());
}

// The named widget of the view shown now (views replaced a moment ago may still exist hidden).
QWidget *shown(QWidget *root, const QString &name)
{
    // Replaced views go and new ones are shown first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Delivers the layout and show events of the new view, which are posted rather than handled at
    // once; without this a view that has just been swapped in could be missed.
    QCoreApplication::processEvents();
    // isVisibleTo() asks whether the widget would show if root did, so the answer does not depend
    // on root itself being on screen, while anything inside a hidden view is passed over.
    for (QWidget *w : root->findChildren<QWidget *>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

QWidget *visibleChild(QWidget *root, const char *name)
{
    return shown(root, QString::fromLatin1(name));
}

// Gives an empty string when the tile is not shown, which is how the tests check that a run has no
// such tile.
QString tileValue(NetworkDiagnosticDialog *dialog, const char *tile)
{
    QWidget *box = shown(dialog, QString::fromLatin1(tile));
    return box ? box->findChild<QLabel *>(QStringLiteral("value"))->text() : QString();
}

// Reads the colour from the label's palette instead of from pixels, so antialiasing plays no part.
// A tile that is not shown gives an invalid colour, which equals none of the palette's signal
// colours.
QColor tileColor(NetworkDiagnosticDialog *dialog, const char *tile)
{
    QWidget *box = shown(dialog, QString::fromLatin1(tile));
    return box ? box->findChild<QLabel *>(QStringLiteral("value"))->palette().color(QPalette::WindowText) : QColor();
}

} // namespace

// The network detection dialog: the status, step and colour rules, the views of a run, and real
// runs against a listening and a closed port.
class NetworkDiagnosticDialogTest : public QObject {
    Q_OBJECT
    deviceaddtest::FakeConnectivity m_connectivity;
    // Lives as long as the test object, so the port is already listening when the real run
    // connects.
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Reports one Wi-Fi interface with a fixed address, so the local network step does not depend
    // on the machine's own interfaces.
    class Interfaces : public NetworkInterfaceProvider {
    public:
        QList<NetworkInterfaceEntry> interfaces() override
        {
            return {NetworkInterfaceEntry{QStringLiteral("wlan0"), {QStringLiteral("192.168.1.20")}}};
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test calls this before any data function, so the titles those tables take from S are
        // already in English.
        S::activate(QStringLiteral("en"));
        m_sim = roottest::startSim(kDiagHost, QStringLiteral("SIM-DIAG-1"));
    }
    void cleanupTestCase()
    {
        // The plugin slot holds a plain pointer to a member of this object. It is cleared here as
        // well because a failed check returns from the real-run test before that test's own reset.
        PlatformPlugins::set(PluginKind::Connectivity, nullptr);
        NetworkUtils::setInterfaceProvider(nullptr);
    }

    // The first failed step with a known number decides the title, and passed steps are skipped
    // over. With no failure, the title depends on whether a latency was measured.
    void statusTable_data()
    {
        QTest::addColumn<QList<NetworkDiagnosticResult>>("results");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("title");
        const S &s = S::of(nullptr);
        QTest::newRow("all pass with latency") << allPass(12.4) << true << s.networkStatusNormal();
        QTest::newRow("all pass without latency") << QList<NetworkDiagnosticResult>{result(true, "step1_complete")} << true
                                                  << s.networkStatusLocalNormal();
        QTest::newRow("local network") << QList<NetworkDiagnosticResult>{result(false, "step1_wifi_check")} << false
                                       << s.networkStatusLocalError();
        QTest::newRow("discovery") << QList<NetworkDiagnosticResult>{result(true, "step1_complete"), result(false, "step2_x")} << false
                                   << s.networkStatusDiscoveryError();
        QTest::newRow("unreachable") << QList<NetworkDiagnosticResult>{result(true, "step1_complete"), result(false, "step3_all_timeout")}
                                     << false << s.networkStatusConnectionError();
        QTest::newRow("service") << QList<NetworkDiagnosticResult>{result(true, "step1_complete"), result(true, "step3_complete"),
                                                                   result(false, "step4_tcp_refused")}
                                 << false << s.networkStatusServiceError();
        // Both entries failed, yet the title comes from the second: "other" carries no step
        // number, so the search goes on to step4_error.
        QTest::newRow("unknown step skipped") << QList<NetworkDiagnosticResult>{result(false, "other"), result(false, "step4_error")}
                                              << false << s.networkStatusServiceError();
        QTest::newRow("only unknown steps") << QList<NetworkDiagnosticResult>{result(false, "other")} << false
                                            << s.networkStatusGeneralError();
        // No result at all has not shown the network to be fine.
        QTest::newRow("no result") << QList<NetworkDiagnosticResult>{} << false << s.networkStatusGeneralError();
    }
    // Runs each list through a real dialog and checks the computed status as well as the title
    // label the user sees.
    void statusTable()
    {
        QFETCH(QList<NetworkDiagnosticResult>, results);
        QFETCH(bool, success);
        QFETCH(QString, title);
        Screen s;
        ScriptedRunner script;
        script.answers = {results};
        NetworkDiagnosticDialog *dialog = openDialog(s, script.runner());
        script.release(0);
        QTRY_VERIFY(!dialog->isRunning());
        QCOMPARE(dialog->_getStatusInfo().success, success);
        QCOMPARE(dialog->_getStatusInfo().title, title);
        QCOMPARE(static_cast<QLabel *>(shown(dialog, QStringLiteral("networkDiagnosticStatusTitle")))->text(), title);
        // Only a failure has a details toggle.
        QCOMPARE(dialog->detailsToggle() != nullptr, !success);
    }

    // A step is named by the start of its id: step1_ip_check and step3_error map by their number,
    // step2 works without a suffix, and an id with no known number gets the general name.
    void stepNames()
    {
        const S &s = S::of(nullptr);
        QCOMPARE(NetworkDiagnosticDialog::_getStepName(s, QStringLiteral("step1_ip_check")), s.networkStepLocalNetwork());
        QCOMPARE(NetworkDiagnosticDialog::_getStepName(s, QStringLiteral("step2")), s.networkStepDeviceDiscovery());
        QCOMPARE(NetworkDiagnosticDialog::_getStepName(s, QStringLiteral("step3_error")), s.networkStepIpConnectivity());
        QCOMPARE(NetworkDiagnosticDialog::_getStepName(s, QStringLiteral("step4_complete")), s.networkStepPortProtocol());
        QCOMPARE(NetworkDiagnosticDialog::_getStepName(s, QStringLiteral("x")), s.networkStepGeneral());
    }

    // The rows sit on the edges of the levels. Each latency level includes its lower end: 49.9 is
    // good and 50 is fair, 100 is poor, 199.9 is still poor and 200 is bad.
    void colourTables_data()
    {
        QTest::addColumn<bool>("latency");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("level");
        using L = NetworkDiagnosticDialog::SignalLevel;
        // NaN compares false with every threshold, so a chain of tests has to let it fall through
        // to bad; an unmeasurable value must not look good.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("latency 12.4") << true << 12.4 << int(L::good);
        QTest::newRow("latency 49.9") << true << 49.9 << int(L::good);
        QTest::newRow("latency 50") << true << 50.0 << int(L::fair);
        QTest::newRow("latency 100") << true << 100.0 << int(L::poor);
        QTest::newRow("latency 199.9") << true << 199.9 << int(L::poor);
        QTest::newRow("latency 200") << true << 200.0 << int(L::bad);
        QTest::newRow("latency nan") << true << nan << int(L::bad);
        // Loss is a fraction, not a percentage. Only zero is shown here to be good: 0.05 is
        // already fair, 0.1 poor and a third bad.
        QTest::newRow("loss 0") << false << 0.0 << int(L::good);
        QTest::newRow("loss 0.05") << false << 0.05 << int(L::fair);
        QTest::newRow("loss 0.1") << false << 0.1 << int(L::poor);
        QTest::newRow("loss 1/3") << false << 1.0 / 3.0 << int(L::bad);
        QTest::newRow("loss 1") << false << 1.0 << int(L::bad);
        QTest::newRow("loss nan") << false << nan << int(L::bad);
    }
    void colourTables()
    {
        QFETCH(bool, latency);
        QFETCH(double, value);
        QFETCH(int, level);
        const auto got = latency ? NetworkDiagnosticDialog::latencyLevel(value) : NetworkDiagnosticDialog::packetLossLevel(value);
        QCOMPARE(int(got), level);
    }

    // Latency is rounded to the nearest whole millisecond, so 12.4 gives 12 and 12.6 gives 13.
    // Loss is multiplied by 100 and keeps one decimal, so a third becomes 33.3%.
    void formats()
    {
        QCOMPARE(NetworkDiagnosticDialog::formatLatency(12.4), QStringLiteral("12ms"));
        QCOMPARE(NetworkDiagnosticDialog::formatLatency(12.6), QStringLiteral("13ms"));
        QCOMPARE(NetworkDiagnosticDialog::formatPacketLoss(0.0), QStringLiteral("0.0%"));
        QCOMPARE(NetworkDiagnosticDialog::formatPacketLoss(1.0 / 3.0), QStringLiteral("33.3%"));
        QCOMPARE(NetworkDiagnosticDialog::formatPacketLoss(1.0), QStringLiteral("100.0%"));
    }

    // The check's step messages reach every language through the hard-coded tables; the
    // variable part of a failure stays as written.
    void stepMessagesInEveryLanguage_data()
    {
        // The columns are QString although some rows stream plain literals: Qt Test converts a
        // const char* for such a column, reading it as UTF-8, which the umlaut in the German row
        // needs.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en ok") << "en" << QStringLiteral("端口与协议正常") << "Port and protocol OK";
        // The whole message, line breaks and numbering included, is translated as one text.
        QTest::newRow("en refused") << "en" << QStringLiteral("TCP连接被拒绝，可能原因：\n1. 设备服务未启动\n2. 设备服务崩溃\n3. 端口号不正确")
                                    << "TCP connection refused. Possible causes:\n1. The device service has not started\n2. The device "
                                       "service crashed\n3. The port number is incorrect";
        // Here the variable part stands in the middle: the address is carried over into the
        // translated sentence, with text following it on both sides.
        QTest::newRow("en bad ip") << "en" << QStringLiteral("IP地址无效(0.0.0.0)，请重启路由器或重新连接WiFi")
                                   << "Invalid IP address (0.0.0.0). Please restart the router or reconnect Wi-Fi";
        QTest::newRow("de failure") << "de" << QStringLiteral("端口与协议检查失败: Connection refused")
                                    << "Prüfung von Port und Protokoll fehlgeschlagen: Connection refused";
        QTest::newRow("ar reachable") << "ar" << QStringLiteral("IP连通性正常") << QStringLiteral("اتصال IP سليم");
        QTest::newRow("ja no wifi") << "ja" << QStringLiteral("未连接WiFi，请打开WiFi并连接到局域网")
                                    << QStringLiteral("Wi-Fiに接続されていません。Wi-Fiをオンにしてローカルネットワークに接続してください");
        QTest::newRow("ru network") << "ru" << QStringLiteral("网络检查失败: timeout") << QStringLiteral("Сбой проверки сети: timeout");
        // Chinese is the language the messages are written in, so the text must come back
        // unchanged.
        QTest::newRow("zh as written") << "zh" << QStringLiteral("本机网络正常") << QStringLiteral("本机网络正常");
    }
    void stepMessagesInEveryLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(localizeHardcodedUiText(HardcodedUiLocale{language, QString()}, text), expected);
    }

    // Takes one dialog through three runs in a row, so that anything left over from the run before
    // would show: figures, tiles or an open details list.
    void runViews()
    {
        Screen s;
        ScriptedRunner script;
        // The answers go by turn: a full pass, a failure at the IP step that still has a loss
        // figure, then a failure at the first step with no figures.
        script.answers = {
            allPass(12.4),
            {result(true, "step1_complete"),
             result(false, "step3_all_timeout", {{QStringLiteral("packetLoss"), 1.0}}, QStringLiteral("设备IP无法触达"))},
            {result(false, "step1_wifi_check", {}, QStringLiteral("未连接WiFi"))},
        };
        NetworkDiagnosticDialog *dialog = openDialog(s, script.runner());
        QVERIFY(dialog);
        // The first frame shows the loading view; nothing to press while it runs.
        QVERIFY(dialog->isRunning());
        QVERIFY(visibleChild(dialog, "networkDiagnosticLoading"));
        QVERIFY(!dialog->retryButton());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("networkDiagnosticDeviceName"))->text(), QStringLiteral("Living Room"));

        // The expected colours come from the dialog's own palette, so the checks hold whichever
        // theme is active.
        const ThemePalette palette = ThemePalette::of(dialog);
        script.release(0);
        QTRY_VERIFY(!dialog->isRunning());
        // The card takes the height of its view.
        QTRY_VERIFY(dialog->height() >= dialog->retryButton()->geometry().bottom());
        QCOMPARE(tileValue(dialog, "networkDiagnosticLatencyTile"), QStringLiteral("12ms"));
        QCOMPARE(tileColor(dialog, "networkDiagnosticLatencyTile"), palette.signalGood);
        QCOMPARE(tileValue(dialog, "networkDiagnosticLossTile"), QStringLiteral("0.0%"));
        QCOMPARE(tileColor(dialog, "networkDiagnosticLossTile"), palette.signalGood);

        // Retry: the IP step fails; only the loss tile, red; the details list both steps.
        QTest::mouseClick(dialog->retryButton(), Qt::LeftButton);
        QVERIFY(dialog->isRunning());
        // The figures of the last run are dropped as the new one starts. The second run brings no
        // latency, so a kept 12.4 would appear beside its failure.
        QVERIFY(!dialog->avgLatency() && !dialog->packetLoss());
        script.release(1);
        QTRY_VERIFY(!dialog->isRunning());
        // The failed IP step reports only packetLoss, here 1.0, so there is no latency to show and
        // the loss tile reads 100.0%.
        QVERIFY(!dialog->avgLatency());
        QCOMPARE(tileValue(dialog, "networkDiagnosticLossTile"), QStringLiteral("100.0%"));
        QCOMPARE(tileColor(dialog, "networkDiagnosticLossTile"), palette.signalBad);
        // A failure does not open the details by itself; they appear only after the toggle is
        // pressed.
        QVERIFY(!visibleChild(dialog, "networkDiagnosticDetails"));
        QTest::mouseClick(dialog->detailsToggle(), Qt::LeftButton);
        QVERIFY(dialog->showDetails());
        QTRY_VERIFY(visibleChild(dialog, "networkDiagnosticDetails"));
        QList<QLabel *> names;
        // findChildren() returns siblings in the order they were added, so the names can be
        // compared with the order of the steps.
        for (QWidget *row : visibleChild(dialog, "networkDiagnosticDetails")->findChildren<QWidget *>(QStringLiteral("networkDiagnosticStep")))
            names.append(row->findChild<QLabel *>(QStringLiteral("stepName")));
        QCOMPARE(names.size(), 2);
        const S &m = S::of(dialog);
        QCOMPARE(names.at(0)->text(), m.networkStepLocalNetwork());
        QCOMPARE(names.at(1)->text(), m.networkStepIpConnectivity());
        // The message is expected exactly as the runner gave it, next to a step name in the active
        // language.
        QCOMPARE(names.at(1)->parentWidget()->findChild<QLabel *>(QStringLiteral("stepMessage"))->text(), QStringLiteral("设备IP无法触达"));

        // Retry after a failure: loading again, details collapsed; a local failure has no tiles.
        QTest::mouseClick(dialog->retryButton(), Qt::LeftButton);
        QVERIFY(dialog->isRunning());
        QVERIFY(!dialog->showDetails());
        script.release(2);
        QTRY_VERIFY(!dialog->isRunning());
        QCOMPARE(dialog->_getStatusInfo().title, m.networkStatusLocalError());
        // An empty value means that no tile is shown: the loss tile of the second run must have
        // gone too.
        QVERIFY(tileValue(dialog, "networkDiagnosticLossTile").isEmpty());
        QVERIFY(tileValue(dialog, "networkDiagnosticLatencyTile").isEmpty());
    }

    // Closing the dialog does not stop its run. The run finishes later, when the dialog no longer
    // exists, and its result has to go nowhere.
    void closedDuringARunDropsItsResult()
    {
        Screen s;
        ScriptedRunner script;
        script.answers = {allPass(5)};
        // A QPointer turns null when the object is destroyed, so waiting on it proves that the
        // dialog was deleted and not merely hidden.
        QPointer<NetworkDiagnosticDialog> dialog = openDialog(s, script.runner());
        // The opening transition has to be over first, so that the tap reaches the route in its
        // resting state.
        QTRY_VERIFY(s.settled());
        // A tap outside closes it.
        QTest::mouseClick(s.root->currentRoute()->frame(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QTRY_VERIFY(!dialog);
        // Resumes the run after its dialog was deleted; the short wait below lets whatever follows
        // from that happen before the check.
        script.release(0);
        QTest::qWait(20);
        QVERIFY(s.topPage() == nullptr || s.topPage()->objectName() != QStringLiteral("networkDiagnosticDialog"));
    }

    void realRunsAgainstListeningAndClosedPorts()
    {
        PlatformPlugins::set(PluginKind::Connectivity, &m_connectivity);
        NetworkUtils::setInterfaceProvider(std::make_shared<Interfaces>());
        // Short limits keep the closed-port run, which has to fail, well inside the wait below.
        // They are set on the shared service instance and so hold for both runs.
        NetworkDiagnosticService::Timings t;
        t.pingLimit = 500ms;
        t.pingPause = 10ms;
        t.portLimit = 500ms;
        NetworkDiagnosticService::instance().setTimings(t);
        const S &m = S::of(nullptr);
        {
            // Each run has its own Screen in its own scope, so the first dialog is gone before the
            // second opens.
            Screen s;
            // With no runner given, the dialog uses the real service.
            NetworkDiagnosticDialog::show(s.root, deviceaddtest::player(kDiagHost, QStringLiteral("SN")));
            auto *dialog = qobject_cast<NetworkDiagnosticDialog *>(s.topPage());
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), vhtest::waitBudget(5000));
            // A full run gives three results, one each for the local network, the IP step and the
            // port step.
            QCOMPARE(dialog->results().size(), qsizetype(3));
            QVERIFY(dialog->allSuccess());
            QCOMPARE(dialog->_getStatusInfo().title, m.networkStatusNormal());
            QCOMPARE(tileValue(dialog, "networkDiagnosticLossTile"), QStringLiteral("0.0%"));
        }
        {
            Screen s;
            ServiceInfo closed = deviceaddtest::player(kDiagHost, QStringLiteral("SN"));
            // Only the port differs from the run that passed, yet the outcome is a full loss and a
            // connection error. Reachability is thus judged through the device's port, and the run
            // ends there: two results, with no port step.
            closed.port = 5999;
            NetworkDiagnosticDialog::show(s.root, closed);
            auto *dialog = qobject_cast<NetworkDiagnosticDialog *>(s.topPage());
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), vhtest::waitBudget(5000));
            QCOMPARE(dialog->results().size(), qsizetype(2));
            QCOMPARE(dialog->_getStatusInfo().title, m.networkStatusConnectionError());
            QCOMPARE(tileValue(dialog, "networkDiagnosticLossTile"), QStringLiteral("100.0%"));
        }
        PlatformPlugins::set(PluginKind::Connectivity, nullptr);
        NetworkUtils::setInterfaceProvider(nullptr);
    }
};

// The app-wide connection diagnostic sheet: one at a time, dismissal before its first frame,
// one reconnect per sheet, and removal beneath another route.
class ConnectionDiagnosticSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { S::activate(QStringLiteral("en")); }
    // Runs after every case, also one that stopped at a failed check. The sheet is tracked
    // statically, so one left open would make the next show() join it instead of opening its own.
    void cleanup()
    {
        ConnectionDiagnosticBottomSheet::dismissIfVisible();
        QTRY_VERIFY(!ConnectionDiagnosticBottomSheet::isVisible());
    }

    // A second request while a sheet is up joins it: one route, the first message, and both
    // futures completed by the same closing. Closing without pressing Reconnect calls neither
    // callback.
    void oneSheetForTwoRequests()
    {
        Screen s;
        int firstCalls = 0;
        int secondCalls = 0;
        RouteFuture a = ConnectionDiagnosticBottomSheet::show(s.root, QStringLiteral("first"), [&] { ++firstCalls; });
        RouteFuture b = ConnectionDiagnosticBottomSheet::show(s.root, QStringLiteral("second"), [&] { ++secondCalls; });
        QVERIFY(ConnectionDiagnosticBottomSheet::isVisible());
        QCOMPARE(s.root->routes().size(), 1);
        QTRY_VERIFY(s.settled());
        auto *sheet = ConnectionDiagnosticBottomSheet::activeSheet();
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("diagnosticMessage"))->text(), QStringLiteral("first"));
        s.root->pop();
        QTRY_VERIFY(a.isCompleted());
        // Checked without waiting: both callers must be released together.
        QVERIFY(b.isCompleted());
        QVERIFY(!ConnectionDiagnosticBottomSheet::isVisible());
        QCOMPARE(firstCalls + secondCalls, 0);
    }

    // No event is processed between show and dismiss, so the sheet is closed before it was ever
    // built. The future still has to complete, or a caller waiting on it would never go on, and
    // the route must not stay behind.
    void dismissedInTheFrameOfItsShow()
    {
        Screen s;
        RouteFuture closed = ConnectionDiagnosticBottomSheet::show(s.root, QStringLiteral("x"), [] {});
        ConnectionDiagnosticBottomSheet::dismissIfVisible();
        QTRY_VERIFY(closed.isCompleted());
        QVERIFY(!ConnectionDiagnosticBottomSheet::isVisible());
        QTRY_VERIFY(s.root->routes().isEmpty());
    }

    void reconnectRunsOnceAfterTheSheetClosed()
    {
        Screen s;
        int calls = 0;
        // Starts as true, so the later check passes only if the callback itself saw the sheet
        // gone.
        bool visibleAtCall = true;
        ConnectionDiagnosticBottomSheet::show(s.root, QStringLiteral("why"), [&] {
            ++calls;
            visibleAtCall = ConnectionDiagnosticBottomSheet::isVisible();
        });
        QTRY_VERIFY(s.settled());
        auto *sheet = static_cast<_ConnectionDiagnosticSheetContent *>(ConnectionDiagnosticBottomSheet::activeSheet());
        QAbstractButton *button = sheet->reconnectButton();
        sheet->pressReconnect();
        QVERIFY(!button->isEnabled());
        // Calling the method directly gets past the disabled button, so the guard against a second
        // reconnect has to be in the method too.
        sheet->pressReconnect();
        QTRY_COMPARE(calls, 1);
        QVERIFY(!visibleAtCall);
        // Leaves time for a late second call, which the wait for the first would not notice.
        QTest::qWait(30);
        QCOMPARE(calls, 1);
    }

    void emptyReasonLeavesOutTheMessageLine()
    {
        Screen s;
        ConnectionDiagnosticBottomSheet::show(s.root, QString(), [] {});
        QTRY_VERIFY(s.settled());
        QWidget *sheet = ConnectionDiagnosticBottomSheet::activeSheet();
        const S &m = S::of(sheet);
        // The label must not exist at all; an empty one would still take up room in the layout.
        QVERIFY(!sheet->findChild<QLabel *>(QStringLiteral("diagnosticMessage")));
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("diagnosticTitle"))->text(), m.deviceShutdownOrServiceDisconnected());
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("diagnosticInstruction"))->text(), m.deviceRestartInstruction());
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("diagnosticNetworkHint"))->text(), m.ensureDeviceSameNetwork());
        QVERIFY(sheet->findChild<QWidget *>(QStringLiteral("diagnosticPicture")));
        QCOMPARE(static_cast<_ConnectionDiagnosticSheetContent *>(sheet)->reconnectButton()->text(), m.reconnect());
    }

    // The stack is page, sheet, dialog. Dismissing has to take out the sheet from the middle:
    // popping the top route would close the dialog instead. Afterwards two routes remain and the
    // dialog is still the current one.
    void coveredSheetIsRemovedAlone()
    {
        Screen s;
        s.root->push(new PageRoute([] { return new QWidget; }));
        RouteFuture closed = ConnectionDiagnosticBottomSheet::show(s.root, QStringLiteral("x"), [] {});
        QTRY_VERIFY(s.settled());
        QTest::qWait(20);
        AppDialogSpec spec;
        spec.title = QStringLiteral("On top");
        showAppDialog(s.root, spec);
        QTRY_VERIFY(s.settled());
        Route *dialog = s.root->currentRoute();
        ConnectionDiagnosticBottomSheet::dismissIfVisible();
        QTRY_VERIFY(closed.isCompleted());
        QCOMPARE(s.root->currentRoute(), dialog);
        QCOMPARE(s.root->routes().size(), 2);
    }

    // A sheet's content that fits at its whole width shows no scroll bar, even after one was
    // shown while the sheet was shorter: the bar's own width would wrap the texts into more lines
    // and keep it there.
    void contentThatFitsScrollsNoMore()
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *text = new QLabel(QStringList(24, QStringLiteral("wrapping")).join(u' '), content);
        text->setWordWrap(true);
        column->addWidget(text);
        DeviceAddScrollArea area(content);
        const int barWidth = area.verticalScrollBar()->sizeHint().width();
        // Looks for a width at which the text fits in fewer lines than it needs with the bar
        // beside it. Only there can the bar keep itself alive: it narrows the text, the extra line
        // overflows, and the overflow calls for the bar.
        int width = 200;
        while (width < 400 && area.heightForWidth(width) == area.heightForWidth(width - barWidth))
            ++width;
        QVERIFY2(width < 400, "no width at which the bar's width adds a line");
        // 20 px is far too low for the text, so the bar has to appear first.
        area.resize(width, 20);
        area.show();
        QTRY_VERIFY(area.verticalScrollBar()->isVisible());
        // Exactly the height needed at the full width, which is too little for the text as wrapped
        // beside the bar. The area must therefore judge the fit without the bar.
        area.resize(width, area.heightForWidth(width));
        QTRY_VERIFY(!area.verticalScrollBar()->isVisible());
        QCOMPARE(content->width(), width);
        // One pixel less brings the bar back, which shows that it went because the content fitted
        // and was not just switched off.
        area.resize(width, area.heightForWidth(width) - 1);
        QTRY_VERIFY(area.verticalScrollBar()->isVisible());
    }

    // The root shows the sheet when its connecting dialog times out without a WebSocket, and its
    // Reconnect runs the root's reconnect.
    void rootShowsTheSheetAfterItsConnectingDialog()
    {
        PreferencesUtils::instance().init();
        // Forgets any device stored by an earlier test, so that the root does not start with one
        // to connect to.
        PreferencesUtils::instance().clearLastConnectedDevice();
        roottest::RootRig rig;
        rig.app->markUiReady(false);
        QTRY_VERIFY(!rig.app->isFirstLaunch());
        rig.app->showGlobalConnectingDialog();
        QVERIFY(rig.app->isConnectingDialogVisible());
        QTRY_VERIFY_WITH_TIMEOUT(ConnectionDiagnosticBottomSheet::isVisible(), vhtest::waitBudget(3000));
        QVERIFY(!rig.app->isConnectingDialogVisible());
        QTRY_VERIFY(ConnectionDiagnosticBottomSheet::activeSheet());
        // Set up before the press, so a workflow that finishes at once is counted as well.
        QSignalSpy finished(rig.app, &MyApp::reconnectWorkflowFinished);
        static_cast<_ConnectionDiagnosticSheetContent *>(ConnectionDiagnosticBottomSheet::activeSheet())->pressReconnect();
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, vhtest::waitBudget(5000));
        // The reconnect's own connecting dialog has to be gone first; otherwise the next show
        // would not start from a clear state.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.app->isConnectingDialogVisible(), vhtest::waitBudget(3000));
        // The next connecting dialog times out into a sheet again; a new one closes that sheet first.
        rig.app->showGlobalConnectingDialog();
        QTRY_VERIFY_WITH_TIMEOUT(ConnectionDiagnosticBottomSheet::isVisible(), vhtest::waitBudget(3000));
        rig.app->showGlobalConnectingDialog();
        QTRY_VERIFY(!ConnectionDiagnosticBottomSheet::isVisible());
        // Hidden before it times out, since it would otherwise turn into another sheet while the
        // rig is being torn down.
        rig.app->hideGlobalConnectingDialog();
        QTRY_VERIFY(!rig.app->isConnectingDialogVisible());
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc output is included after them; without
// it their meta-object code would be missing at link time.
VH_TEST_CLASS(NetworkDiagnosticDialogTest)
VH_TEST_CLASS(ConnectionDiagnosticSheetTest)

#include "device_add_diagnostics_test.moc"
