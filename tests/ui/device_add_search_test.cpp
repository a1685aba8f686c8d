/*
 * Tests the device search screen in three layers: its static helper rules fed from data tables,
 * its timing and selection driven by a scripted discovery, and its connect path run against
 * loopback players. The last two layers build a Search, which pushes a placeholder route and then
 * the search page, and hands back the fake discovery the page listens to. A test waits for the
 * page to start its scan, feeds in devices or ends the scan, and then checks the page's step,
 * selection, toasts and route stack. Scan ownership is followed through lease numbers, so a stop
 * can be matched to the search that started the scan.
 */
#include "device_add_test_support.h"
#include "root_test_support.h"

#include "core/utils/device_model_image_resolver.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/page_route.h"
#include "kit/navigation/route_dismissal.h"
#include "screens/device_add/connection_diagnostic_bottom_sheet.h"
#include "screens/device_add/device_add_picture.h"
#include "screens/device_add/device_address_input.h"
#include "screens/device_add/device_list_screen.h"
#include "screens/device_add/network_diagnostic_dialog.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/app_assets.h"
#include "support/coro_test.h"

#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using deviceaddtest::FakeDiscovery;
using deviceaddtest::Screen;
using deviceaddtest::player;

namespace {

// The search's timers shortened; the rules between them stay as they are.
DeviceListScreen::Timings fastSearch()
{
    // The fixed sleeps in the tests lean on these values. For example, the 300 ms wait in
    // resultsComeWithTheFirstDevice has to stay above firstResultCheck (150 ms) and below
    // searchTimeout (1500 ms), or the page would not still be searching when it is checked.
    DeviceListScreen::Timings t;
    t.firstResultCheck = 150ms;
    t.resultRecheck = 20ms;
    t.searchTimeout = 1500ms;
    t.successToastDelay = 30ms;
    return t;
}

// One search page on its own screen. The route builder captures this, so a Search must stay where
// it was constructed. The members are destroyed in reverse order, which leaves screen, the owner
// of the route stack, to go last.
struct Search {
    Screen screen;
    // Shared with the page through its options, so a test can script the scan and read back the
    // recorded starts and stops.
    std::shared_ptr<FakeDiscovery> discovery = std::make_shared<FakeDiscovery>();
    // Filled in by the route builder, possibly after the constructor has returned, so the tests
    // wait for it before using it. It turns null when the page is deleted, which
    // leavingCancelsBody relies on.
    QPointer<DeviceListScreen> page;

    explicit Search(DeviceListScreen::Timings timings = fastSearch(), std::optional<QString> model = std::nullopt)
    {
        DeviceListScreen::Options options;
        options.discovery = discovery;
        options.timings = timings;
        // Gives the search page something to sit on. When the page's route is removed, this one is
        // left, which is why leavingCancelsBody expects exactly one route.
        screen.root->push(new PageRoute([] {
            auto *base = new QWidget;
            base->setObjectName(QStringLiteral("modelSelectionStandIn"));
            return base;
        }));
        // options and model are captured by value because the builder may run after the
        // constructor's locals are gone.
        screen.root->push(new DeviceAddPageRoute([this, options, model]() -> DeviceAddPage * {
            page = new DeviceListScreen(model, options);
            return page;
        },
                                                 QString::fromLatin1(DeviceListScreen::kRouteName)));
    }
};

// Returns addresses, not display names, in the order the page shows them, so one comparison checks
// both which cards exist and how they are sorted.
QStringList cardNames(DeviceListScreen *page)
{
    QStringList out;
    for (const ServiceInfo &d : page->shownDevices())
        out.append(d.address);
    return out;
}

} // namespace

// The search's rules on their own: display merge, list signature, typed addresses, product pictures.
class DeviceSearchRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs this with mergeForDisplay by its name and runs that test once for each row.
    void mergeForDisplay_data()
    {
        QTest::addColumn<QList<ServiceInfo>>("found");
        QTest::addColumn<QStringList>("shown"); // "address/sn" per card
        QTest::newRow("same SN elsewhere: first wins")
            << QList<ServiceInfo>{player("10.0.0.1", "A"), player("10.0.0.2", " A ")} << QStringList{"10.0.0.1/A"};
        QTest::newRow("no SN then SN at the address")
            << QList<ServiceInfo>{player("10.0.0.1", QString()), player("10.0.0.9", "X"), player("10.0.0.1", "B")}
            << QStringList{"10.0.0.1/B", "10.0.0.9/X"};
        // The reverse order must not lose information: a later sighting without a serial number
        // leaves the known B in place.
        QTest::newRow("SN then no SN at the address")
            << QList<ServiceInfo>{player("10.0.0.1", "B"), player("10.0.0.1", QString())} << QStringList{"10.0.0.1/B"};
        // Blanks count as missing for the comparison, but the kept entry is not rewritten, so its
        // two spaces still appear after the slash.
        QTest::newRow("blank SN is no SN")
            << QList<ServiceInfo>{player("10.0.0.1", "  "), player("10.0.0.1", "")} << QStringList{"10.0.0.1/  "};
        QTest::newRow("two without SN at one address")
            << QList<ServiceInfo>{player("10.0.0.3", QString()), player("10.0.0.3", QString())} << QStringList{"10.0.0.3/"};
    }
    void mergeForDisplay()
    {
        QFETCH(QList<ServiceInfo>, found);
        QFETCH(QStringList, shown);
        QStringList got;
        for (const ServiceInfo &d : DeviceListScreen::_mergeDevicesForDisplay(found))
            got.append(d.address + u'/' + d.sn.value_or(QString()));
        QCOMPARE(got, shown);
    }

    void signature()
    {
        QCOMPARE(DeviceListScreen::_buildDeviceListSignature({}), QString());
        // Each device adds one part, joined by "|". A usable serial number is trimmed and written
        // with its address, so a device that moves to another address changes the signature. A
        // blank or missing one falls back to the address alone.
        QCOMPARE(DeviceListScreen::_buildDeviceListSignature({player("10.0.0.1", " A "), player("10.0.0.2", " "), player("10.0.0.3", QString())}),
                 QStringLiteral("sn:A@10.0.0.1|ip:10.0.0.2|ip:10.0.0.3"));
    }

    void typedAddresses_data()
    {
        // dialled is the normalized address and stays empty in every row whose text is rejected.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("dialled");
        using St = DeviceAddressInput::Status;
        QTest::newRow("empty") << "" << int(St::empty) << "";
        QTest::newRow("blanks only") << "   " << int(St::empty) << "";
        QTest::newRow("three parts") << "1.2.3" << int(St::badFormat) << "";
        QTest::newRow("five parts") << "1.2.3.4.5" << int(St::badFormat) << "";
        // 1000 is also above 255, but a part of four digits is reported as a format error. Only a
        // part of up to three digits, such as 256, gets as far as the range error.
        QTest::newRow("four digits") << "1.2.3.1000" << int(St::badFormat) << "";
        QTest::newRow("letters") << "1.2.3.a" << int(St::badFormat) << "";
        // U+0664 is a decimal digit in Unicode, so a check built on QChar::isDigit would let it
        // through. Only ASCII digits may count.
        QTest::newRow("other script digits") << QStringLiteral("1.2.3.\u0664") << int(St::badFormat) << "";
        QTest::newRow("part above 255") << "256.1.1.1" << int(St::partOutOfRange) << "";
        QTest::newRow("blanks around") << " 192.168.1.20 " << int(St::ok) << "192.168.1.20";
        // The normalized form drops the zero in the last part: 02 becomes 2.
        QTest::newRow("example address") << "192.168.10.02" << int(St::ok) << "192.168.10.2";
        // Decimal, never octal: a leading zero does not move the address.
        QTest::newRow("leading zero") << "192.168.010.5" << int(St::ok) << "192.168.10.5";
    }
    void typedAddresses()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(QString, dialled);
        const DeviceAddressInput input = DeviceAddressInput::check(text);
        QCOMPARE(int(input.status), status);
        QCOMPARE(input.normalized, dialled);
        if (input.isValid())
            QCOMPARE(input.trimmed, text.trimmed());
    }

    void productPictures_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("picture");
        // Stands for an unusable pixel ratio. The resolver has to fall back to the plain 1x path
        // and not build a folder name from it.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Matching ignores case and outer blanks.
        QTest::newRow("lower case with blanks") << "  corvi-r4pro " << 1.0 << "assets/images/icon_corvi_r4.png";
        QTest::newRow("region suffix") << "CORVI-R4-EU" << 1.0 << "assets/images/icon_corvi_r4.png";
        // An extra letter directly after the entry prevents the match, so this model gets the
        // default picture, while the row above shows that a "-EU" suffix is accepted.
        QTest::newRow("letter after the entry") << "CORVI-R4X" << 1.0 << "assets/images/icon_corvi.png";
        // The longer name must win its own picture and not be taken for an R6 with something
        // behind it. A ratio of 3.0 selects the 3.0x folder, while 1.0 uses no ratio folder at
        // all.
        QTest::newRow("R6PLUS before R6") << "CORVI-R6PLUS" << 3.0 << "assets/images/3.0x/icon_corvi_r6plus.png";
        QTest::newRow("R6 with suffix") << "CORVI-R6-CN" << 1.0 << "assets/images/icon_corvi-R6pro.png";
        // A ULVA model without an entry of its own gets the ULVA40 picture, not the general
        // default.
        QTest::newRow("other ULVA") << "ULVA60" << 1.0 << "assets/images/icon_ulva40.png";
        QTest::newRow("ULVA120 2x") << "ULVA120" << 2.0 << "assets/images/2.0x/icon_ulva120.png";
        QTest::newRow("ULVA180 1x") << "ULVA180" << 1.0 << "assets/images/icon_ulva180.png";
        QTest::newRow("ULVA180 2x") << "ULVA180" << 2.0 << "assets/images/2.0x/icon_ulva180.png";
        QTest::newRow("ULVA180 3x") << "ULVA180" << 3.0 << "assets/images/3.0x/icon_ulva180.png";
        QTest::newRow("ULVA180 nan") << "ULVA180" << nan << "assets/images/icon_ulva180.png";
        // Picture names do not follow model names in this and the next two rows, so the mapping
        // has to come from the table and cannot be derived from the text.
        QTest::newRow("B2 DAC") << "B2" << 1.0 << "assets/images/icon_dac_r4.png";
        QTest::newRow("DAC-R6PRO") << "DAC-R6PRO" << 1.0 << "assets/images/icon_dac_r6.png";
        QTest::newRow("CORVI-40") << "CORVI-40" << 1.0 << "assets/images/icon_ulva40.png";
        QTest::newRow("empty") << "" << 1.0 << "assets/images/icon_corvi.png";
    }
    void productPictures()
    {
        QFETCH(QString, model);
        QFETCH(double, ratio);
        QFETCH(QString, picture);
        QCOMPARE(DeviceModelImageResolver::resolve(model, ratio), picture);
        // Every picture the table names is drawn.
        QVERIFY(AppAssets::exists(picture));
        // A name that exists could still fail to render, so the pixmap is also requested and must
        // not be null.
        QVERIFY(!AppAssets::pixmap(picture, QSize(73, 28), 2.0).isNull());
        // A missing model resolves like an empty one. The check does not depend on the row and
        // simply repeats with each.
        QCOMPARE(DeviceModelImageResolver::resolve(std::nullopt, 1.0), QStringLiteral("assets/images/icon_corvi.png"));
    }
};

// The search against a scripted scan: when the results show, the 20 s give-up, the default selection.
class DeviceSearchFlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so the messages compared below are the English ones
    // whatever an earlier test class activated.
    void init() { S::activate(QStringLiteral("en")); }

    void resultsComeWithTheFirstDevice()
    {
        Search s;
        // The page is tested first because its builder may not have run yet. A lease means the
        // scan request has been answered, so later changes reach a running search.
        QTRY_VERIFY(s.page && s.page->scanLeaseId().has_value());
        // value(0) yields an empty string when nothing was recorded, so the comparison fails
        // cleanly where an index access would assert.
        QCOMPARE(s.discovery->starts.value(0), QStringLiteral("device_search_1"));
        // Past the first check with nothing found while scanning: still searching.
        QTest::qWait(300);
        QCOMPARE(s.page->currentStep(), DeviceConnectionStep::searching);
        s.discovery->setDevices({player("10.0.0.5", "S5", "Kitchen")});
        QTRY_COMPARE(s.page->currentStep(), DeviceConnectionStep::results);
        // No card was clicked: the first result is selected by default.
        QCOMPARE(s.page->selectedDevice()->address, QStringLiteral("10.0.0.5"));
        QCOMPARE(cardNames(s.page), QStringList{"10.0.0.5"});
    }

    void anEndedScanShowsTheNoDevicesView()
    {
        // The model is passed only so that the picture in the no-devices view can be checked:
        // ULVA40 must lead to icon_ulva40.
        Search s(fastSearch(), QStringLiteral("ULVA40"));
        QTRY_VERIFY(s.page && s.page->scanLeaseId().has_value());
        s.discovery->endScan();
        QTRY_COMPARE(s.page->currentStep(), DeviceConnectionStep::results);
        QVERIFY(!s.page->selectedDevice());
        QTRY_VERIFY(s.page->findChild<QWidget *>(QStringLiteral("deviceSearchEmpty"))->isVisible());
        QCOMPARE(s.page->findChild<DeviceAddPicture *>(QStringLiteral("noDevicesPicture"))->asset(),
                 QStringLiteral("assets/images/icon_ulva40.png"));
    }

    void giveUpStopsOnlyItsOwnLease()
    {
        Search s;
        QTRY_VERIFY(s.page && s.page->scanLeaseId().has_value());
        // Saved now because the restart further down replaces the lease, and both the stop record
        // and the new lease are compared with this one.
        const int lease = *s.page->scanLeaseId();
        // The shortened search gives up after 1500 ms, so the budget is based on twice that time.
        QTRY_VERIFY_WITH_TIMEOUT(s.page->searchTimedOut(), vhtest::waitBudget(3000));
        QTRY_VERIFY(!s.discovery->stops.isEmpty());
        QCOMPARE(s.discovery->stops.last().first, QStringLiteral("device_search_timeout"));
        // The stop names the lease of this search, so it ends only this search's claim and not a
        // scan that someone else holds.
        QCOMPARE(s.discovery->stops.last().second, std::optional<int>(lease));
        QTRY_COMPARE(s.page->currentStep(), DeviceConnectionStep::results);

        // Rescan while another holder scans: the running scan is claimed under a new lease, its
        // devices stay, and an old give-up no longer stops it.
        s.discovery->scanning = true;
        // Both fields are set directly before the restart, so the new search meets a scan that is
        // already running and already has a result.
        s.discovery->devices = {player("10.0.0.7", "S7")};
        s.page->_restartSearch();
        // A changed number proves that the restart took out a new lease and did not go on with the
        // one that timed out.
        QTRY_VERIFY(s.page->scanLeaseId() && *s.page->scanLeaseId() != lease);
        // Restarting must not clear what the running scan has already found.
        QCOMPARE(s.discovery->devices.size(), qsizetype(1));
        QTRY_COMPARE(s.page->currentStep(), DeviceConnectionStep::results);
        QCOMPARE(cardNames(s.page), QStringList{"10.0.0.7"});
    }

    void aScanForAStaleSearchIsStoppedAtOnce()
    {
        Search s;
        RouteFuture gate;
        // Has to be set before the page asks for its first scan, otherwise that request is
        // answered at once and there is no overlap to test.
        s.discovery->startGate = gate;
        // starts counts requests, not answers, so it reaches 1 while the gate still holds the
        // reply back.
        QTRY_COMPARE(s.discovery->starts.size(), 1);
        // A second search starts before the first one's scan has answered.
        s.page->_restartSearch();
        QTRY_COMPARE(s.discovery->starts.size(), 2);
        // The gate is removed for later requests first, then opened for the two that are waiting.
        s.discovery->startGate.reset();
        gate.complete(QVariant());
        QTRY_VERIFY(!s.discovery->stops.isEmpty());
        QCOMPARE(s.discovery->stops.first().first, QStringLiteral("stale_device_search_request"));
        // The first search's scan got lease 1, but by then the second search was current. Lease 1
        // is given back at once and the page keeps lease 2.
        QCOMPARE(s.discovery->stops.first().second, std::optional<int>(1));
        QCOMPARE(s.page->scanLeaseId(), std::optional<int>(2));
    }

    void defaultSelectionFollowsTheList()
    {
        Search s;
        QTRY_VERIFY(s.page && s.page->scanLeaseId().has_value());
        s.discovery->setDevices({player("10.0.0.1", "A", "One"), player("10.0.0.2", "B", "Two")});
        QTRY_COMPARE(s.page->currentStep(), DeviceConnectionStep::results);
        QTRY_COMPARE(s.page->selectedDevice()->address, QStringLiteral("10.0.0.1"));
        // The user picks the second card; it stays while the list does not change.
        const QList<QAbstractButton *> cards = s.page->findChildren<QAbstractButton *>(QStringLiteral("deviceSearchCard"));
        // Checked before cards.at(1) is used, since that access needs a second card.
        QCOMPARE(cards.size(), 2);
        QTest::mouseClick(cards.at(1), Qt::LeftButton);
        QCOMPARE(s.page->selectedDevice()->address, QStringLiteral("10.0.0.2"));
        // Announces a change without changing the list, so the signature stays the same and the
        // user's choice must survive.
        Q_EMIT s.discovery->changed();
        // Gives the page time to react. Without the wait the next check could pass before the
        // signal had any effect.
        QTest::qWait(30);
        QCOMPARE(s.page->selectedDevice()->address, QStringLiteral("10.0.0.2"));
        // A new device first in the list: the selection goes back to the first card.
        s.discovery->setDevices({player("10.0.0.3", "C"), player("10.0.0.1", "A"), player("10.0.0.2", "B")});
        QTRY_COMPARE(s.page->selectedDevice()->address, QStringLiteral("10.0.0.3"));
        // The last device gone: the no-devices view, nothing selected.
        s.discovery->setDevices({});
        QTRY_VERIFY(!s.page->selectedDevice());
        QTRY_VERIFY(s.page->findChild<QWidget *>(QStringLiteral("deviceSearchEmpty"))->isVisible());
    }

    void menuEntries()
    {
        Search s;
        QTRY_VERIFY(s.page && s.page->scanLeaseId().has_value());
        s.discovery->endScan();
        QTRY_COMPARE(s.page->currentStep(), DeviceConnectionStep::results);
        // Network detection without a selected device says so.
        s.page->_openNetworkDetection();
        QVERIFY(s.screen.toasts().contains(S::of(s.page).networkDiagnosticNoDevice()));
        s.discovery->setDevices({player("127.0.0.1", "A")});
        QTRY_VERIFY(s.page->selectedDevice());
        QTest::qWait(300);
        s.page->_showMoreMenu();
        QTRY_VERIFY(s.screen.settled());
        QWidget *entry = s.screen.topPage()->findChild<QWidget *>(QStringLiteral("moreMenuNetworkDetection"));
        QVERIFY(entry);
        QTest::mouseClick(entry, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<NetworkDiagnosticDialog *>(s.screen.topPage()));
        // The dialog may close and be deleted while its checks run, so it is held weakly and a
        // null pointer counts as finished in the last wait.
        QPointer<NetworkDiagnosticDialog> dialog = qobject_cast<NetworkDiagnosticDialog *>(s.screen.topPage());
        QCOMPARE(dialog->device().address, QStringLiteral("127.0.0.1"));
        // A device on this computer passes the first step; the checks run to their end.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isRunning(), 20000);
    }

    void manualAddressMessages()
    {
        Search s;
        QTRY_VERIFY(s.page && s.page->scanLeaseId().has_value());
        const S &m = S::of(s.page);
        // Each rejected address returns false and has its own message: nothing typed, wrong
        // format, and a part above 255.
        QVERIFY(!s.page->submitManualAddress(QStringLiteral("  ")));
        QVERIFY(s.screen.toasts().contains(m.pleaseEnterDeviceIP()));
        QVERIFY(!s.page->submitManualAddress(QStringLiteral("1.2.3")));
        QVERIFY(s.screen.toasts().contains(m.pleaseEnterCorrectIPFormat()));
        QVERIFY(!s.page->submitManualAddress(QStringLiteral("256.1.1.1")));
        QVERIFY(s.screen.toasts().contains(m.ipFormatIncorrect()));
        // The sheet's field takes only digits and dots.
        s.page->_showManualAddDeviceDialog();
        QTRY_VERIFY(s.screen.settled());
        auto *field = s.screen.topPage()->findChild<QLineEdit *>(QStringLiteral("manualAddressField"));
        QVERIFY(field);
        // The letters and the blank are dropped one by one as they are typed, so "1a9 2.x1" leaves
        // "192.1".
        QTest::keyClicks(field, QStringLiteral("1a9 2.x1"));
        QCOMPARE(field->text(), QStringLiteral("192.1"));
        // A bad address keeps the sheet open.
        QTest::mouseClick(s.screen.topPage()->findChild<QAbstractButton *>(QStringLiteral("manualAddButton")), Qt::LeftButton);
        // Leaves time for a wrongly triggered close to happen before the sheet is looked for.
        QTest::qWait(50);
        QVERIFY(s.screen.topPage()->findChild<QLineEdit *>(QStringLiteral("manualAddressField")));
    }
};

// Connecting from the search against simulated players: success lands on Home with the message,
// a failure opens the diagnostic sheet whose Reconnect tries again, a dismissed dialog cancels.
class DeviceSearchConnectTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    const QString kHost = QStringLiteral("127.0.0.77");
    const QString kSn = QStringLiteral("SIM-SEARCH-1");
    // Nothing listens here: a connect is refused at once.
    const QString kDeadHost = QStringLiteral("127.0.0.79");
    // Accepts and never answers: a connect waits until it is cancelled.
    const QString kSilentHost = QStringLiteral("127.0.0.80");

    // Runs the successful connect by either way in, with a shared ending. The VH_CO_ checks are
    // needed because QVERIFY and QCOMPARE leave with a plain return, which a coroutine does not
    // allow.
    QCoro::Task<> successBody(bool typed)
    {
        Search s;
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page && s.page->scanLeaseId().has_value(); }, 2s));
        const S &m = S::of(s.page);
        if (typed) {
            // Ends the scan without devices, so the typed address is the only possible source of
            // the connection.
            s.discovery->endScan();
            VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page->currentStep() == DeviceConnectionStep::results; }, 2s));
            // Leading zeros are read as decimal: 077 is 77, not 63.
            VH_CO_VERIFY(s.page->submitManualAddress(QStringLiteral("127.000.0.077")));
        } else {
            s.discovery->setDevices({player(kHost, kSn, QStringLiteral("Den"), QStringLiteral("CORVI-R4"))});
            VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page->selectedDevice().has_value(); }, 2s));
            co_await QCoro::sleepFor(300ms);
            // Enter connects the selected result.
            QTest::keyClick(s.page, Qt::Key_Return);
        }
        // The page is checked again on each poll because a successful connect replaces the whole
        // stack and deletes it.
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page && s.page->connectingDialog() != nullptr; }, 2s));
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.topName() == QStringLiteral("main_tab_view"); }, 8s));
        // The whole stack was replaced by the shell on Home.
        VH_CO_COMPARE(s.screen.root->routes().size(), qsizetype(1));
        VH_CO_COMPARE(qobject_cast<MainTabView *>(s.screen.topPage())->currentIndex(), int(MainTabView::home));
        // The two ways in report success with different texts, so the expected message depends on
        // the path taken.
        const QString message = typed ? m.connectSuccess() : m.deviceConnectedSuccess();
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.toasts().contains(message); }, 2s));
        VH_CO_COMPARE(s.screen.mdns->currentDevice()->address, kHost);
        co_await s.screen.mdns->disconnectDevice();
    }

    QCoro::Task<> failureBody()
    {
        Search s;
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page && s.page->scanLeaseId().has_value(); }, 2s));
        s.discovery->setDevices({player(kDeadHost, QStringLiteral("SIM-DEAD"))});
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page->selectedDevice().has_value(); }, 2s));
        // Counts finished attempts, which is how the test tells one attempt from two.
        QSignalSpy finished(s.page.data(), &DeviceListScreen::connectFinished);
        s.page->pressConnect();
        // A second press while busy starts nothing.
        VH_CO_VERIFY(s.page->isBusy());
        s.page->pressConnect();
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return ConnectionDiagnosticBottomSheet::isVisible(); }, 8s));
        // A count of 2 here would mean that the second press had started its own attempt.
        VH_CO_COMPARE(finished.count(), 1);
        // Visibility and the sheet widget are waited for separately, since the pointer is needed
        // for the cast below.
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return ConnectionDiagnosticBottomSheet::activeSheet() != nullptr; }, 2s));
        co_await QCoro::sleepFor(300ms);
        static_cast<_ConnectionDiagnosticSheetContent *>(ConnectionDiagnosticBottomSheet::activeSheet())->pressReconnect();
        // Reconnect tries the same device again, and fails again into one sheet.
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return finished.count() == 2; }, 8s));
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return ConnectionDiagnosticBottomSheet::isVisible(); }, 2s));
        VH_CO_COMPARE(s.screen.topName(), QStringLiteral("connection_diagnostic_sheet"));
        // The sheet is tracked statically, not per page, so it has to be gone before the next test
        // starts.
        ConnectionDiagnosticBottomSheet::dismissIfVisible();
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return !ConnectionDiagnosticBottomSheet::isVisible(); }, 2s));
    }

    QCoro::Task<> dismissedBody()
    {
        // Declared before the Search, so it is destroyed after it and the port stays open as long
        // as the page may be connecting.
        QTcpServer silent;
        VH_CO_VERIFY(silent.listen(QHostAddress(kSilentHost), 5000));
        Search s;
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page && s.page->scanLeaseId().has_value(); }, 2s));
        s.discovery->setDevices({player(kSilentHost, QStringLiteral("SIM-SILENT"))});
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page->selectedDevice().has_value(); }, 2s));
        QSignalSpy finished(s.page.data(), &DeviceListScreen::connectFinished);
        s.page->pressConnect();
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page->connectingDialog() != nullptr && s.screen.settled(); }, 2s));
        // Counted with the dialog open: placeholder, search page and dialog make 3, so 2 must
        // remain after Escape.
        const qsizetype routes = s.screen.root->routes().size();
        // The user closes the connecting dialog: the attempt is cancelled, nothing follows.
        QTest::keyClick(s.screen.topPage(), Qt::Key_Escape);
        // A cancelled attempt still reports its end, and exactly once.
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return finished.count() == 1; }, 6s));
        // Gives a diagnostic sheet time to appear, so that the check for its absence means
        // something.
        co_await QCoro::sleepFor(100ms);
        VH_CO_VERIFY(!ConnectionDiagnosticBottomSheet::isVisible());
        VH_CO_COMPARE(s.screen.root->routes().size(), routes - 1);
        VH_CO_COMPARE(s.screen.topPage(), static_cast<QWidget *>(s.page.data()));
        VH_CO_VERIFY(!s.page->isConnecting());
        VH_CO_VERIFY(!s.screen.mdns->currentDevice());
    }

    QCoro::Task<> leavingCancelsBody()
    {
        QTcpServer silent;
        VH_CO_VERIFY(silent.listen(QHostAddress(kSilentHost), 5000));
        Search s;
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page && s.page->scanLeaseId().has_value(); }, 2s));
        // Manual selection is held while the search page is up. The same flag is checked again
        // after the page has gone.
        VH_CO_VERIFY(s.screen.mdns->isManualDeviceSelectionActive());
        const int lease = *s.page->scanLeaseId();
        s.discovery->setDevices({player(kSilentHost, QStringLiteral("SIM-SILENT"))});
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page->selectedDevice().has_value(); }, 2s));
        s.page->pressConnect();
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.page->connectingDialog() != nullptr && s.screen.settled(); }, 2s));
        // Leaving does not wait for the connect: the screen goes, its dialog and leases with it.
        Route *pageRoute = s.page->route();
        // The route is removed from beneath the dialog on top of it, which is not the same as
        // popping the top route.
        s.screen.root->removeRoute(pageRoute);
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return !s.page; }, 2s));
        // Only the placeholder is left, so the connecting dialog went together with its page.
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return s.screen.root->routes().size() == 1; }, 2s));
        // The attempt may still be winding down after the page is deleted, hence the longer wait.
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return !s.screen.mdns->isConnecting(); }, 6s));
        VH_CO_VERIFY(!s.screen.mdns->isManualDeviceSelectionActive());
        VH_CO_COMPARE(s.discovery->stops.last().first, QStringLiteral("device_search_dispose"));
        // The page gives back the lease it held, not an empty one, which would not say whose scan
        // to stop.
        VH_CO_COMPARE(s.discovery->stops.last().second, std::optional<int>(lease));
        VH_CO_VERIFY(!ConnectionDiagnosticBottomSheet::isVisible());
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        // Started once for the whole class and shared by its tests, which is why successBody
        // disconnects before it ends.
        m_sim = roottest::startSim(kHost, kSn);
    }
    // QtTest also calls this after a failed test, so a sheet left open by an early exit does not
    // leak into the next one.
    void cleanup()
    {
        ConnectionDiagnosticBottomSheet::dismissIfVisible();
        QTRY_VERIFY(!ConnectionDiagnosticBottomSheet::isVisible());
    }

    void listedDeviceConnectsAndLandsOnHome() { VH_RUN_CORO(successBody(false)); }
    void typedAddressConnectsAndLandsOnHome() { VH_RUN_CORO(successBody(true)); }
    // Needs a budget of its own: with two attempts, the waits in failureBody can add up to 26.3 s
    // (three limits around 8 s attempts and short waits included), which fits within 30000 ms.
    void failureOpensTheSheetAndReconnectRetries() { vhtest::runCoro([this] { return failureBody(); }, 30000); }
    void dismissedDialogCancelsTheAttempt() { VH_RUN_CORO(dismissedBody()); }
    void leavingCancelsTheAttempt() { VH_RUN_CORO(leavingCancelsBody()); }
};

VH_TEST_CLASS(DeviceSearchRulesTest)
VH_TEST_CLASS(DeviceSearchFlowTest)
VH_TEST_CLASS(DeviceSearchConnectTest)

#include "device_add_search_test.moc"
