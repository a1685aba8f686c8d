/*
 * Checks the DAC settings service and its provider in two ways: pure label and parsing rules are
 * called directly with fixed inputs, and the network flows run as coroutines against a simulated
 * DAC. Before each test, init() builds new preferences and a new simulator. store() and service()
 * hand out short-lived objects over those same preferences, so what one service instance saves,
 * the next one reads back. A typical flow saves the DAC's record, scripts the simulator, awaits a
 * service or provider call, then compares both the resulting state and the requests the simulator
 * logged.
 */
#include "providers/dac_settings_provider.h"

#include "core/services/secret_store.h"
#include "core/utils/error_text.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/timeout_exception.h"
#include "data/services/dac_netremote_client.h"
#include "data/services/dac_netremote_settings_service.h"
#include "dac/sim_dac.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

#include <memory>

using devicesim::SimDac;
using Service = DacNetRemoteSettingsService;
using namespace std::chrono_literals;

namespace {

// dacEntry() and resetDac() share this host and port. They have to stay equal on both sides,
// because the entry is what the service connects to and the config is where the simulator listens.
const QString kDacHost = QStringLiteral("127.0.156.20");
const quint16 kHttpsPort = 7453;
const QString kPin = QStringLiteral("5120");

// The address also becomes the host name, so dacEntry(QString(), 0) yields an entry with neither,
// which stateRecords() uses to force the fallback to the saved record.
ServiceInfo dacEntry(const QString &address = kDacHost, qint64 port = kHttpsPort)
{
    ServiceInfo d;
    d.name = QStringLiteral("Control DAC-R4PRO");
    d.address = address;
    d.hostName = address;
    d.port = port;
    d.model = QStringLiteral("DAC-R4PRO");
    d.sn = QStringLiteral("DACSN0100");
    return d;
}

// The value goes in unescaped, so pass text without markup characters. An empty value still gives
// a node that exists, unlike removeNode().
QString text(const QString &value) { return QStringLiteral("<c8_array>") + value + QStringLiteral("</c8_array>"); }
// A qint64 argument covers the whole unsigned 32-bit range; an address starting with 192 already
// exceeds a signed int once packed.
QString u32(qint64 value) { return QStringLiteral("<u32>%1</u32>").arg(value); }
QString u8(qint64 value) { return QStringLiteral("<u8>%1</u8>").arg(value); }

// Counts control requests carrying exactly this value, so writes with another value do not count.
// providerFlowsBody() relies on that: a check leaves the count for "1" at 0, and starting the
// upgrade raises it to 1.
int controlWrites(const SimDac &dac, const QString &value)
{
    int n = 0;
    for (const auto &r : dac.requests())
        if (r.path.contains(QLatin1String("isu.control"), Qt::CaseInsensitive) && r.queryValue(QStringLiteral("value")) == value)
            ++n;
    return n;
}

// Matches against the raw request target, so a fragment may sit in the path or in the query.
// Counts cover everything since the last clearRequests() or since the simulator was built.
int requestsFor(const SimDac &dac, const QString &fragment)
{
    int n = 0;
    for (const auto &r : dac.requests())
        if (QString::fromUtf8(r.target).contains(fragment, Qt::CaseInsensitive))
            ++n;
    return n;
}

} // namespace

// The DAC settings service and its state object: the display rules as tables, and the load,
// rename and firmware check and upgrade against the simulated DAC over HTTPS on loopback.
class DacSettingsProviderTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The stores made by store() hold a raw pointer to this object, so they must not be used after
    // cleanup(). Resetting it there also ends it before m_secrets, which is declared later and
    // would otherwise be destroyed first.
    std::unique_ptr<PreferencesUtils> m_prefs;
    // One instance serves the preferences of each test in turn, whereas m_prefs itself is rebuilt
    // every time.
    SecretStore m_secrets{SecretStore::Backend::MemoryOnly};
    std::unique_ptr<SimDac> m_dac;

    DacDeviceStateStore store() const { return DacDeviceStateStore(m_prefs.get()); }
    // Polling every 50 ms keeps checks short, and the default limit leaves ample room for them to
    // finish. firmwareCheckBody() passes 1s to reach the time-out quickly. Timings that are not
    // set here keep their defaults.
    Service service(std::chrono::milliseconds firmwareLimit = 20s) const
    {
        Service s(store());
        Service::Timings t;
        t.firmwareLimit = firmwareLimit;
        t.firmwarePoll = 50ms;
        s.setTimings(t);
        return s;
    }
    // A failing QVERIFY returns from this helper but not from its caller, which carries on with
    // the failure already recorded.
    void saveDac(DacSaveOptions options = DacSaveOptions()) { QVERIFY(store().saveConfiguredDevice(dacEntry(), options)); }

    // A fresh DAC for each test: the default node tree and no scripts.
    void resetDac()
    {
        // Scripts and delays set on a previous simulator vanish with it, so a test has to script
        // the DAC after this call. The old instance is destroyed before the new one is built, so
        // two simulators never share the fixed address and port.
        devicesim::SimDacConfig config;
        config.address = QHostAddress(kDacHost);
        config.httpPort = 0;
        config.httpsPort = kHttpsPort;
        config.pin = kPin;
        config.notifyHoldMs = 500;
        m_dac.reset();
        m_dac = std::make_unique<SimDac>(config);
        QString error;
        QVERIFY2(m_dac->start(&error), qPrintable(error));
    }

    // Runs the cases one after another inside a single test. The table's lambdas are ordinary void
    // functions and can use QCOMPARE, whose plain return on failure is not allowed in a coroutine;
    // the coroutine itself needs the VH_CO_ macros.
    QCoro::Task<> loadsNetworkAndFirmwareBody()
    {
        // script alters the fresh simulator before the load, and check judges the state the load
        // returned.
        struct Case {
            const char *name;
            std::function<void(SimDac &)> script;
            std::function<void(const DacSettingsState &)> check;
        };
        const QList<Case> cases = {
            {"defaults", [](SimDac &) {},
             [](const DacSettingsState &s) {
                 QCOMPARE(s.deviceName, QStringLiteral("Control DAC-R4PRO"));
                 QCOMPARE(s.firmwareVersion, QStringLiteral("V1.2.3"));
                 QCOMPARE(s.modelName, QStringLiteral("DAC-R4PRO"));
                 QCOMPARE(s.ssid, QStringLiteral("HomeNet"));
                 QCOMPARE(s.ipAddress, QStringLiteral("192.168.1.100"));
                 QCOMPARE(s.macAddress, QStringLiteral("00:22:61:AB:CD:EF"));
                 QCOMPARE(s.signalStrength, QStringLiteral("好"));
                 QCOMPARE(s.networkType, QStringLiteral("WiFi连接"));
                 QCOMPARE(s.bluetoothStatus, QStringLiteral("已开启"));
                 QCOMPARE(s.bluetoothConnectionStatus, QStringLiteral("未连接"));
                 QVERIFY(!s.isLoading && !s.errorMessage);
             }},
            {"hex ssid, address in the other byte order",
             [](SimDac &d) {
                 // Six hex pairs decode to the shown name: 4d 79 57 69 46 69 is "MyWiFi".
                 d.setNodeXml(QStringLiteral("netRemote.sys.net.wlan.connectedSSID"), text(QStringLiteral("4d7957694669")));
                 // Read from the high byte down this number is 100.1.168.192. The expected label
                 // is the reverse reading, 192.168.1.100.
                 d.setNodeXml(QStringLiteral("netRemote.sys.net.wlan.ip"), u32((100LL << 24) | (1 << 16) | (168 << 8) | 192));
                 // 80 is the lowest value of the top signal band; 79 would already give the next
                 // label down.
                 d.setNodeXml(QStringLiteral("netRemote.sys.net.wlan.rssi"), u8(80));
             },
             [](const DacSettingsState &s) {
                 QCOMPARE(s.ssid, QStringLiteral("MyWiFi"));
                 QCOMPARE(s.ipAddress, QStringLiteral("192.168.1.100"));
                 QCOMPARE(s.signalStrength, QStringLiteral("非常好"));
             }},
            {"not connected, address as text",
             [](SimDac &d) {
                 // Status 3 decides the network type although the SSID node is still there. The
                 // address arrives as text that is not a number, so it is shown unchanged.
                 d.setNodeXml(QStringLiteral("netRemote.sys.net.wlan.connectionStatus"), u8(3));
                 d.setNodeXml(QStringLiteral("netRemote.sys.net.wlan.ip"), text(QStringLiteral("fe80::1")));
                 d.setNodeXml(QStringLiteral("netRemote.sys.net.wlan.rssi"), u8(39));
             },
             [](const DacSettingsState &s) {
                 QCOMPARE(s.networkType, QStringLiteral("未连接"));
                 QCOMPARE(s.ipAddress, QStringLiteral("fe80::1"));
                 QCOMPARE(s.signalStrength, QStringLiteral("弱"));
             }},
            {"status 2 without ssid and address",
             [](SimDac &d) {
                 // Missing nodes must not fail the load: each text falls back to 未知, while the
                 // connection status alone is enough for the network type.
                 d.removeNode(QStringLiteral("netRemote.sys.net.wlan.connectedSSID"));
                 d.removeNode(QStringLiteral("netRemote.sys.net.wlan.ip"));
                 d.removeNode(QStringLiteral("netRemote.sys.net.wlan.macAddress"));
             },
             [](const DacSettingsState &s) {
                 QCOMPARE(s.networkType, QStringLiteral("WiFi连接"));
                 QCOMPARE(s.ssid, QStringLiteral("未知"));
                 QCOMPARE(s.ipAddress, QStringLiteral("未知"));
                 QCOMPARE(s.macAddress, QStringLiteral("未知"));
             }},
            {"first listed phone connected, receiver idle",
             [](SimDac &d) {
                 // The receiver reports 0, yet Phone A is listed with 1, and that is enough to
                 // count as connected in both labels.
                 d.setBluetoothStatus(0);
                 d.setBluetoothDevices({{QStringLiteral("Phone A"), 1}, {QStringLiteral("Phone B"), 0}});
             },
             [](const DacSettingsState &s) {
                 QVERIFY(s.bluetoothConnected && s.bluetoothEnabled);
                 QCOMPARE(s.bluetoothStatus, QStringLiteral("已连接"));
                 QCOMPARE(s.bluetoothConnectionStatus, QStringLiteral("已连接"));
             }},
            {"no Bluetooth nodes at all",
             [](SimDac &d) {
                 // With nothing to go by, Bluetooth counts as enabled but not connected. A DAC
                 // lacking these nodes therefore looks the same as one that is switched on and
                 // idle.
                 d.removeNode(QStringLiteral("netRemote.bluetooth.discoverableState"));
                 d.removeNode(QStringLiteral("netRemote.bluetooth.bms.state"));
                 d.setBluetoothStatus(std::nullopt);
                 d.setBluetoothDeviceListMissing(true);
             },
             [](const DacSettingsState &s) {
                 QVERIFY(s.bluetoothEnabled && !s.bluetoothConnected);
                 QCOMPARE(s.bluetoothStatus, QStringLiteral("已开启"));
                 QCOMPARE(s.bluetoothConnectionStatus, QStringLiteral("未连接"));
             }},
            {"Bluetooth off, or discoverable",
             [](SimDac &d) { d.setNodeXml(QStringLiteral("netRemote.bluetooth.bms.state"), u8(0)); },
             [](const DacSettingsState &s) {
                 // An explicit 0 in bms.state is what turns Bluetooth off; the case above shows
                 // that an absent node does not.
                 QVERIFY(!s.bluetoothEnabled);
                 QCOMPARE(s.bluetoothStatus, QStringLiteral("未开启"));
             }},
            {"discoverable, phone connecting",
             [](SimDac &d) {
                 // Discoverable takes the place of the plain "on" label, and connect status 1
                 // gives the connecting label. The two labels are worked out independently.
                 d.setNodeXml(QStringLiteral("netRemote.bluetooth.discoverableState"), u8(1));
                 d.setBluetoothStatus(1);
             },
             [](const DacSettingsState &s) {
                 QCOMPARE(s.bluetoothStatus, QStringLiteral("可发现"));
                 QCOMPARE(s.bluetoothConnectionStatus, QStringLiteral("连接中"));
             }},
            {"friendly name without version, version node",
             [](SimDac &d) {
                 // The version node fills in when the friendly name carries no version, and gains
                 // a leading V. The model name follows the friendly name here: modelName is left
                 // untouched, yet the result changes from DAC-R4PRO to DAC-R4.
                 d.setNodeXml(QStringLiteral("netRemote.sys.info.friendlyName"), text(QStringLiteral("DAC-R4")));
                 d.setNodeXml(QStringLiteral("netRemote.sys.info.version"), text(QStringLiteral("1.0.5")));
             },
             [](const DacSettingsState &s) {
                 QCOMPARE(s.firmwareVersion, QStringLiteral("V1.0.5"));
                 QCOMPARE(s.modelName, QStringLiteral("DAC-R4"));
             }},
            {"friendly name without version, no version: unknown despite the record",
             [](SimDac &d) {
                 // An empty version node gives 未知. The saved record holds V0.9.9 at this point,
                 // and a remembered version must not be passed off as the current one.
                 d.setNodeXml(QStringLiteral("netRemote.sys.info.friendlyName"), text(QStringLiteral("DAC-R4")));
                 d.setNodeXml(QStringLiteral("netRemote.sys.info.version"), text(QString()));
             },
             [](const DacSettingsState &s) { QCOMPARE(s.firmwareVersion, QStringLiteral("未知")); }},
        };
        // Both values go into the saved record. V0.9.9 differs from every expected version, so it
        // would show up if a load used it, while the Bluetooth name is expected back in each case.
        DacSaveOptions options;
        options.firmwareVersion = QStringLiteral("V0.9.9");
        options.bluetoothName = QStringLiteral("DAC R4 Audio");
        for (const Case &c : cases) {
            // The order matters: a new DAC first, then a record rebuilt from nothing so no earlier
            // case leaks in, and the script last because resetDac() discards whatever was set
            // before.
            resetDac();
            store().removeConfiguredDevice(dacEntry());
            saveDac(options);
            c.script(*m_dac);
            const DacSettingsState state = co_await service().loadSettings(dacEntry());
            c.check(state);
            // A failed QCOMPARE leaves only the lambda, so the loop has to look at the test's
            // status itself. Stopping here also names the case that failed.
            VH_CO_VERIFY2(!QTest::currentTestFailed(), c.name);
            VH_CO_COMPARE(state.bluetoothName, QStringLiteral("DAC R4 Audio"));
        }

        // The Wi-Fi set-up name is not the audio name; a DAC without any address fails at once.
        store().removeConfiguredDevice(dacEntry());
        // This name contains a spelling of WLAN, so it is dropped and the state shows 未知 in its
        // place.
        options.bluetoothName = QStringLiteral("dac-r4 W-LAN setup");
        saveDac(options);
        const DacSettingsState state = co_await service().loadSettings(dacEntry());
        VH_CO_COMPARE(state.bluetoothName, QStringLiteral("未知"));
        QString error;
        // The word "Unknown" as address counts as no address, even with a valid port. If nothing
        // were thrown, error would stay empty and the comparison below would fail.
        try {
            co_await service().loadSettings(dacEntry(QStringLiteral("Unknown"), kHttpsPort));
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        VH_CO_COMPARE(error, Service::kMissingAddress);
    }

    QCoro::Task<> optionalReadsRunTogetherBody()
    {
        // Each optional read is held back; they are all asked before the first is answered.
        saveDac();
        // Reads made one after another would put at least this long between the first and last
        // request, since each delayed answer must arrive before the next question. Reads made
        // together are asked well within it.
        const int delayMs = 1500;
        for (const char *node : {"netRemote.sys.info.modelName", "netRemote.bluetooth.discoverableState", "netRemote.bluetooth.bms.state",
                                 "netRemote.bluetooth.bmr.connectStatus"})
            m_dac->setNodeDelayMs(QLatin1String(node), delayMs);
        // Empties the log so that it holds this load's requests and nothing from the set-up.
        m_dac->clearRequests();
        const DacSettingsState state = co_await service().loadSettings(dacEntry());
        VH_CO_COMPARE(state.modelName, QStringLiteral("DAC-R4PRO"));
        QList<QDateTime> asked;
        for (const auto &r : m_dac->requests()) {
            const QString target = QString::fromUtf8(r.target);
            if (target.contains(QLatin1String("modelName")) || target.contains(QLatin1String("bluetooth.")))
                asked.append(r.time);
        }
        // Four nodes are delayed, so five requests means that one further Bluetooth read without a
        // delay belongs to the same group. Adding or dropping an optional read changes this
        // number.
        VH_CO_COMPARE(asked.size(), qsizetype(5));
        VH_CO_VERIFY(asked.front().msecsTo(asked.back()) < delayMs);
    }

    QCoro::Task<> firmwareCheckBody()
    {
        saveDac();
        // An update on offer, after a few reads of "checking"; the offer's fields as given.
        m_dac->setFirmwareCheck(SimDac::FirmwareCheck::updateAvailable, 3);
        // The untidy fields exercise the clean-up: blanks around the version are trimmed, progress
        // 150 is capped at 100, and the last argument 1 makes the update mandatory.
        m_dac->setFirmwareOffer(QStringLiteral("  V1.3.0 "), QStringLiteral("Fixes"), 150, 1);
        DacFirmwareUpdateInfo info = co_await service().checkFirmwareUpdate(dacEntry());
        VH_CO_COMPARE(toString(info.state), toString(DacFirmwareUpdateState::updateAvailable));
        VH_CO_COMPARE(info.version, std::optional<QString>(QStringLiteral("V1.3.0")));
        VH_CO_COMPARE(info.summary, std::optional<QString>(QStringLiteral("Fixes")));
        VH_CO_COMPARE(info.progress, 100);
        VH_CO_VERIFY(info.mandatory);
        // Three reads answered with "checking" plus the one that brings the offer make at least
        // four.
        VH_CO_VERIFY(requestsFor(*m_dac, QStringLiteral("isu.state")) >= 4);
        // A failed check ends at once, without an error.
        m_dac->setFirmwareCheck(SimDac::FirmwareCheck::failed, 0);
        m_dac->clearRequests();
        info = co_await service().checkFirmwareUpdate(dacEntry());
        VH_CO_COMPARE(toString(info.state), toString(DacFirmwareUpdateState::checkFailed));
        // With no "checking" answers queued, the first read already brings the final state, and
        // polling must stop there.
        VH_CO_COMPARE(requestsFor(*m_dac, QStringLiteral("isu.state")), 1);
        // A DAC that never finishes: the app's own time-out error.
        m_dac->setFirmwareCheck(SimDac::FirmwareCheck::staysChecking);
        QString error;
        try {
            // The 1s limit reappears in the expected message as "timeout: 1s", so the two have to
            // be changed together.
            co_await service(1s).checkFirmwareUpdate(dacEntry());
        } catch (const TimeoutException &e) {
            error = e.toString();
        }
        VH_CO_COMPARE(error, QStringLiteral("TimeoutException: 设备固件检查超时 (timeout: 1s)"));
    }

    QCoro::Task<> providerFlowsBody()
    {
        saveDac();
        // The reboot has to last until the isRebooting() check further down, and still end soon
        // enough for the closing wait.
        m_dac->setRebootMs(300);
        DacSettingsProvider p(service());
        int notified = 0;
        QObject::connect(&p, &DacSettingsProvider::changed, &p, [&] { ++notified; });
        // Nothing to do before the page has a DAC.
        VH_CO_VERIFY(!(co_await p.rename(QStringLiteral("Den"))));
        VH_CO_VERIFY(!(co_await p.checkFirmwareUpdate()));
        VH_CO_COMPARE(notified, 0);

        co_await p.load(dacEntry());
        // Exactly two signals per load, so a further state change announced inside load() breaks
        // this count.
        VH_CO_COMPARE(notified, 2);
        VH_CO_VERIFY(!p.state().isLoading && !p.state().errorMessage);

        // No upgrade without a check that offered one: nothing is written.
        m_dac->clearRequests();
        VH_CO_VERIFY(!(co_await p.startFirmwareUpdate()));
        m_dac->setFirmwareCheck(SimDac::FirmwareCheck::upToDate, 1);
        // The result is dereferenced without a test because a DAC is loaded and no other check is
        // running. In the refused cases the provider returns an empty value instead.
        const auto upToDate = co_await p.checkFirmwareUpdate();
        VH_CO_COMPARE(toString(upToDate->state), toString(DacFirmwareUpdateState::upToDate));
        VH_CO_VERIFY(!(co_await p.startFirmwareUpdate()));
        // The log was cleared before the first refused start, so this covers both: the one without
        // any check and the one after an up-to-date answer.
        VH_CO_COMPARE(controlWrites(*m_dac, QStringLiteral("1")), 0);
        VH_CO_COMPARE(m_dac->firmwareUpgrades(), 0);

        // A second check while one runs is ignored.
        m_dac->setFirmwareCheck(SimDac::FirmwareCheck::updateAvailable, 4);
        // A QCoro task runs at once up to its first suspension, so the checking flag is already
        // set on the next line without awaiting. The four "checking" answers keep this check open
        // while the second one is tried.
        auto first = p.checkFirmwareUpdate();
        VH_CO_VERIFY(p.isCheckingFirmware());
        const auto second = co_await p.checkFirmwareUpdate();
        VH_CO_VERIFY(!second);
        // The first check has to finish before the upgrade, since its offer is what allows
        // startFirmwareUpdate() to go ahead.
        const auto offered = co_await first;
        VH_CO_COMPARE(toString(offered->state), toString(DacFirmwareUpdateState::updateAvailable));
        VH_CO_VERIFY(!p.isCheckingFirmware());
        VH_CO_VERIFY(co_await p.startFirmwareUpdate());
        VH_CO_COMPARE(m_dac->firmwareUpgrades(), 1);
        VH_CO_VERIFY(!p.isStartingFirmwareUpdate());

        VH_CO_COMPARE(controlWrites(*m_dac, QStringLiteral("1")), 1);
        VH_CO_VERIFY(m_dac->isRebooting());
        QElapsedTimer clock;
        clock.start();
        // Each sleep gives control back to the event loop while the reboot runs out. The 5 s bound
        // ends the wait even if the reboot does not.
        while (m_dac->isRebooting() && clock.elapsed() < 5000)
            co_await QCoro::sleepFor(20ms);
    }

    QCoro::Task<> renameBody()
    {
        saveDac();
        DacSettingsProvider p(service());
        co_await p.load(dacEntry());
        // Cleared once for the whole rename part, so the zero further down covers the refused
        // names as well as the accepted one.
        m_dac->clearRequests();
        // Blanks are refused without a request.
        VH_CO_VERIFY(!(co_await p.rename(QStringLiteral("   "))));
        QString error;
        try {
            // The service throws on a blank name, whereas the provider's rename() just returns
            // false for one.
            co_await service().renameDevice(dacEntry(), QStringLiteral(" \t"));
        } catch (const std::invalid_argument &e) {
            error = QString::fromUtf8(e.what());
        }
        VH_CO_COMPARE(error, Service::kEmptyName);
        VH_CO_VERIFY(co_await p.rename(QStringLiteral("  Living Room  ")));
        // The trimmed name has to reach three places: the displayed state, the device entry's name
        // and its alias attribute.
        VH_CO_COMPARE(p.state().deviceName, QStringLiteral("Living Room"));
        VH_CO_COMPARE(p.device()->name, QStringLiteral("Living Room"));
        VH_CO_COMPARE(p.device()->attributes.value(QStringLiteral("dacDisplayAlias")), QStringLiteral("Living Room"));
        // A local name: the DAC was not asked to change anything.
        VH_CO_COMPARE(m_dac->requests().size(), qsizetype(0));
        const QVariantMap record = store().getConfiguredDeviceInfos().front();
        VH_CO_COMPARE(record.value(QStringLiteral("displayAlias")).toString(), QStringLiteral("Living Room"));
        // Still one record, so the rename updated the saved DAC and did not add another.
        VH_CO_COMPARE(store().getConfiguredDeviceInfos().size(), qsizetype(1));
        // The next load shows the alias.
        const DacSettingsState reloaded = co_await service().loadSettings(dacEntry());
        // dacEntry() still says "Control DAC-R4PRO" and the service is a new instance, so the
        // alias can only have come from the saved record.
        VH_CO_COMPARE(reloaded.deviceName, QStringLiteral("Living Room"));
    }

private Q_SLOTS:
    // The client is a process-wide singleton. Its PIN source is set once for the class and taken
    // away at the end, so that test classes running later do not inherit it.
    void initTestCase() { DacNetRemoteClient::instance().setPinSource([] { return kPin; }); }
    void cleanupTestCase()
    {
        DacNetRemoteClient::instance().setPinSource({});
        // cleanup() leaves the simulator running, and it lives until the next resetDac(). The last
        // one has to be ended here.
        m_dac.reset();
    }
    void init()
    {
        // Each test function gets its own file, so saved records do not carry over. The rows of a
        // data-driven test share a function name and therefore a file.
        m_prefs = std::make_unique<PreferencesUtils>(m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())), &m_secrets);
        m_prefs->init();
        resetDac();
    }
    void cleanup() { m_prefs.reset(); }

    void hexTextAndAddressRules_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("shown");
        // Text is decoded only if the result is usable, otherwise it stays as received. Byte C0
        // cannot occur in UTF-8, 12 34 begins with a control character, and three digits do not
        // form whole bytes. Plain names are just trimmed.
        QTest::newRow("hex utf-8") << "4d7957694669" << "MyWiFi";
        QTest::newRow("not utf-8") << "C0FFEE" << "C0FFEE";
        QTest::newRow("control character") << "1234" << "1234";
        QTest::newRow("odd length") << "abc" << "abc";
        QTest::newRow("plain") << " Home Net " << "Home Net";
    }
    void hexTextAndAddressRules()
    {
        QFETCH(QString, ssid);
        QFETCH(QString, shown);
        QCOMPARE(Service::_readSsid(ssid), std::optional<QString>(shown));
    }

    void displayRules()
    {
        QCOMPARE(Service::_ipFromNumber((192LL << 24) | (168 << 16) | (1 << 8) | 100), QStringLiteral("192.168.1.100"));
        QCOMPARE(Service::_ipFromNumber((100LL << 24) | (1 << 16) | (168 << 8) | 192), QStringLiteral("192.168.1.100"));
        QCOMPARE(Service::_ipFromNumber(0x08080808), QStringLiteral("8.8.8.8"));
        QCOMPARE(Service::_ipFromNumber((1LL << 24) | (0 << 16) | (20 << 8) | 172), QStringLiteral("172.20.0.1"));
        // Digits in text are treated as a packed address after trimming: 3232235876 is 192·2^24 +
        // 168·2^16 + 1·2^8 + 100.
        QCOMPARE(Service::_ipAddressLabel(QStringLiteral(" 3232235876 ")), QStringLiteral("192.168.1.100"));
        // Probes both sides of each boundary: 80 and up, 60 to 79, 40 to 59, and below 40.
        for (auto [rssi, label] : {std::pair{80, "非常好"}, {79, "好"}, {60, "好"}, {59, "一般"}, {40, "一般"}, {39, "弱"}})
            QCOMPARE(Service::_signalStrength(rssi), QString::fromUtf8(label));
        QCOMPARE(Service::_signalStrength(std::nullopt), QStringLiteral("未知"));
        const QString unknown = QStringLiteral("未知");
        // A known status wins over the other values: 3 means not connected even with an SSID.
        // Without a status, an address is enough to assume Wi-Fi, and an unlisted status such as 7
        // with nothing else known stays unknown.
        QCOMPARE(Service::_networkType(3, unknown, QStringLiteral("Home")), QStringLiteral("未连接"));
        QCOMPARE(Service::_networkType(1, unknown, unknown), QStringLiteral("连接中"));
        QCOMPARE(Service::_networkType(2, unknown, unknown), QStringLiteral("WiFi连接"));
        QCOMPARE(Service::_networkType(std::nullopt, unknown, unknown), unknown);
        QCOMPARE(Service::_networkType(std::nullopt, QStringLiteral("10.0.0.2"), unknown), QStringLiteral("WiFi连接"));
        QCOMPARE(Service::_networkType(7, unknown, unknown), unknown);
        // The match ignores case, spaces, hyphens and underscores. An empty result tells the
        // caller that there is no usable audio name.
        for (const char *name : {"DAC Wi-Fi", "dac_wlan", "W L A N", "WIFI setup"})
            QCOMPARE(Service::_bluetoothDisplayName(QString::fromUtf8(name)), QString());
        QCOMPARE(Service::_bluetoothDisplayName(QStringLiteral(" DAC Audio ")), QStringLiteral("DAC Audio"));
        // A V is put in front only when the text has none; a lower-case v is kept as it is.
        QCOMPARE(Service::_versionLabel(QStringLiteral("1.0.5")), QStringLiteral("V1.0.5"));
        QCOMPARE(Service::_versionLabel(QStringLiteral("v2")), QStringLiteral("v2"));
    }

    void stateRecords()
    {
        QCOMPARE(DacFirmwareUpdateInfo::fromProtocol(2, QString(), QStringLiteral("  "), 150, 1).progress, 100);
        QCOMPARE(DacFirmwareUpdateInfo::fromProtocol(2, QString(), QString(), -5, 2).progress, 0);
        // Unlisted or missing input falls back quietly: state 9 becomes unknown, absent progress 0
        // and a blank summary none. A last argument of 2 is not mandatory, while 1 is.
        const auto none = DacFirmwareUpdateInfo::fromProtocol(9, std::nullopt, QStringLiteral("  "), std::nullopt, 2);
        QCOMPARE(toString(none.state), toString(DacFirmwareUpdateState::unknown));
        QCOMPARE(none.progress, 0);
        QVERIFY(!none.mandatory && !none.summary);
        QCOMPARE(toString(DacFirmwareUpdateState::upToDate), QStringLiteral("DacFirmwareUpdateState.upToDate"));
        const DacSettingsState s = DacSettingsState::initial(QStringLiteral("A"));
        QCOMPARE(s.modelName, QStringLiteral("DAC-R4"));
        // clearError beats an errorMessage given in the same call. The next comparison shows that
        // a copy naming neither keeps the old message.
        QCOMPARE(s.copyWith({.errorMessage = QStringLiteral("x"), .clearError = true}).errorMessage, std::nullopt);
        QCOMPARE(s.copyWith({.errorMessage = QStringLiteral("x")}).copyWith({.isLoading = true}).errorMessage,
                 std::optional<QString>(QStringLiteral("x")));
        // The target: the entry's address and port, else the record's; the record's path and scheme.
        const QVariantMap record{{QStringLiteral("address"), QStringLiteral("10.0.0.9")},
                                 {QStringLiteral("netRemotePort"), QStringLiteral("8443")},
                                 {QStringLiteral("netRemoteScheme"), QStringLiteral("https")}};
        // With no address and port 0 both come from the record, where the port is stored as text.
        // The record has no path either, so /fsapi is the default, and without a record there is
        // no host to fall back on.
        ServiceInfo bare = dacEntry(QString(), 0);
        const auto t = Service::_resolveTarget(bare, record);
        QCOMPARE(t.host, QStringLiteral("10.0.0.9"));
        QCOMPARE(t.port, 8443);
        QCOMPARE(t.scheme, std::optional<QString>(QStringLiteral("https")));
        QCOMPARE(t.fsapiPath, QStringLiteral("/fsapi"));
        QVERIFY_THROWS_EXCEPTION(StateError, Service::_resolveTarget(bare, std::nullopt));
    }

    void loadsNetworkAndFirmware()
    {
        // Calls runCoro directly to pass its own limit, as the body starts a new simulator for
        // every case. The lambda merely forwards the task and is not a coroutine itself.
        vhtest::runCoro([&]() -> QCoro::Task<> { return loadsNetworkAndFirmwareBody(); }, 60000);
    }
    void optionalReadsRunTogether() { VH_RUN_CORO(optionalReadsRunTogetherBody()); }
    void firmwareCheck() { VH_RUN_CORO(firmwareCheckBody()); }
    void providerFlows() { VH_RUN_CORO(providerFlowsBody()); }
    void rename() { VH_RUN_CORO(renameBody()); }
};

// A class with Q_OBJECT defined in a .cpp file needs its .moc included after the definition, or
// the link fails for lack of its meta-object code.
VH_TEST_CLASS(DacSettingsProviderTest)
#include "dac_settings_provider_test.moc"
