/*
 * Exercises the Bluetooth LE central and FsapiService against a mock BlueZ, from a plain scan up
 * to a device that has joined a network or refused the passphrase. One mock and one central are
 * shared by the test functions, so each coroutine test resets the mock's config first and then
 * opens its own service. Tests act on the device by sending JSON commands, and they check its side
 * through the events it emits, such as "commit" and "record". The void slots hand the coroutines
 * to runCoro.
 */
#include "data/services/ble_setup/app_exceptions.h"
#include "data/services/ble_setup/fsapi_service.h"
#include "plugins/ble/qt_ble_plugin.h"

#include "data/api_log_capture.h"
#include "ble_setup_test_support.h"
#include "mock_bluez.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace {

// The entries cover the forms the list parser must handle. The name "4142" is hex for the bytes
// 0x41 0x42 and is expected back as "AB", while "Q" is not hex and stays as it is. The last entry
// gives privacy and wps as arrays, [0,1] and [0,0,1], and both are expected to read as 1.
const nlohmann::json kNetworks = nlohmann::json::array({
    {{"ssid", "HomeNet"}, {"privacy", 1}, {"wps", 0}, {"passphrase", "correct horse"}},
    {{"ssid", "Cafe Open"}, {"privacy", 0}, {"wps", 0}, {"passphrase", nullptr}},
    {{"ssid", "4142"}, {"privacy", 1}, {"wps", 1}},
    {{"ssid", "Q"}, {"privacy", nlohmann::json::array({0, 1})}, {"wps", nlohmann::json::array({0, 0, 1})}},
});

} // namespace

class BleProvisioningE2eTest : public QObject {
    Q_OBJECT

    MockBluez m_bluez;
    // Created after the mock has started and released before it stops, so the central never runs
    // without its bus peer.
    std::unique_ptr<QtBleCentralPlugin> m_central;

    // Merges at the top level: a key in extra replaces the one of the same name or is added, and
    // the others stay. Passing "networks" would therefore replace the whole list.
    nlohmann::json config(nlohmann::json extra = nlohmann::json::object())
    {
        nlohmann::json c = {{"networks", kNetworks}, {"rsaNotReadyReads", 2}, {"connectingReads", 2}};
        c.update(extra);
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString reason;
        if (!m_bluez.start(config(), &reason))
            QSKIP(qPrintable(QStringLiteral("mock BlueZ unavailable: ") + reason));
        m_central = std::make_unique<QtBleCentralPlugin>();
    }

    void cleanupTestCase()
    {
        m_central.reset();
        m_bluez.stop();
    }

    void scanFindsTheDac()
    {
        QCOMPARE(m_central->adapterState(), BleAdapterState::On);
        QList<BleScanResult> latest;
        QString failure;
        QString error;
        // The result callback overwrites latest instead of appending to it, since each call
        // delivers the full list.
        QVERIFY2(m_central->startScan([&](const QList<BleScanResult> &all) { latest = all; },
                     [&](const QString &e) { failure = e; }, &error),
            qPrintable(error));
        QVERIFY(m_central->isScanning());
        const auto hasDac = [&] {
            return std::any_of(latest.cbegin(), latest.cend(), [](const BleScanResult &r) {
                return r.name == MockBluez::kDacName && r.remoteId == MockBluez::kDacAddress;
            });
        };
        // A reported failure also ends the wait, so a broken scan shows its own message at once
        // instead of running into the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(hasDac() || !failure.isEmpty(), vhtest::waitBudget(10000));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The whole current list each time: the second device is in it too.
        QTRY_VERIFY_WITH_TIMEOUT(latest.size() >= 2, vhtest::waitBudget(5000));
        m_central->stopScan();
        QVERIFY(!m_central->isScanning());
    }

    // QtTest runs only slots that return void and take no arguments, so provision() is not picked
    // up by itself, although it is declared in the slots section. This wrapper is what runs it.
    void provisionsAProtectedNetwork() { vhtest::runCoro([this] { return provision(); }, 60000); }

    QCoro::Task<> provision()
    {
        // The VH_CO_ macros replace QVERIFY and QCOMPARE here because those leave the function
        // with a plain return, which a coroutine may not contain.
        VH_CO_VERIFY(m_bluez.reset(config()));
        // Capture starts before the service exists, so the checks at the end cover everything from
        // connecting to disconnecting.
        ApiLogCapture log;
        FsapiService service;
        service.setCentral(m_central.get());
        service.setTimings(blesetuptest::fastTimings());
        co_await service.connect(BleScanResult{MockBluez::kDacAddress, MockBluez::kDacName, -50});
        VH_CO_VERIFY(service.isConnected());

        const bool entered = co_await service.enterSetupMode();
        VH_CO_VERIFY(entered);
        VH_CO_COMPARE(service.currentSetupState(), std::optional<SetupState>(SetupState::waitForKeyPress));

        // The user presses the DAC's key while the app waits for it.
        QCoro::Task<bool> waiting = service.waitForSetupReadyForWifiList(std::chrono::milliseconds(vhtest::waitBudget(20000)));
        // A QCoro task starts running when it is called, so the wait is already under way when the
        // key press goes out. Awaiting it before this line would hold up the very press it waits
        // for.
        m_bluez.send({{"cmd", "press_key"}});
        const bool ready = co_await std::move(waiting);
        VH_CO_VERIFY(ready);

        const QList<WifiNetworkEntry> networks = co_await service.setupGetWifiList();
        VH_CO_COMPARE(networks.size(), 4);
        VH_CO_COMPARE(networks[0].ssid, QStringLiteral("HomeNet"));
        VH_CO_VERIFY(networks[0].encrypted);
        VH_CO_VERIFY(!networks[1].encrypted);
        VH_CO_COMPARE(networks[2].ssid, QStringLiteral("AB"));
        VH_CO_COMPARE(networks[3].ssid, QStringLiteral("Q"));
        VH_CO_COMPARE(networks[3].privacy, qint64(1));
        VH_CO_COMPARE(networks[3].wpscapability, qint64(1));

        const QString passphrase = QStringLiteral("correct horse");
        co_await service.configureWifiNetwork(passphrase, QStringLiteral("HomeNet"));
        const auto commit = m_bluez.waitForEvent(QStringLiteral("commit"), vhtest::waitBudget(5000));
        VH_CO_VERIFY(commit.has_value());
        VH_CO_VERIFY((*commit)["passphraseOk"].get<bool>());
        // The length check makes sure the log searches below look for a full 512-character value,
        // not an empty or cut one.
        const QString cipher = QString::fromStdString((*commit)["cipher"].get<std::string>());
        VH_CO_COMPARE(cipher.size(), 512);

        const bool joined = co_await service.waitForWifiConnection();
        VH_CO_VERIFY(joined);
        const std::optional<QString> ip = co_await service.waitForDeviceIP();
        VH_CO_COMPARE(ip, std::optional<QString>(QStringLiteral("192.168.1.1")));
        const bool left = co_await service.exitSetupMode();
        VH_CO_VERIFY(left);
        co_await service.disconnect();
        // A second disconnect on a closed link must complete quietly.
        co_await service.disconnect();

        // Asks the mock what it saw, so leaving set-up mode is confirmed by the device side and
        // not just by the service's return value.
        m_bluez.send({{"cmd", "record"}});
        const auto record = m_bluez.waitForEvent(QStringLiteral("record"), vhtest::waitBudget(5000));
        VH_CO_VERIFY(record.has_value());
        VH_CO_VERIFY((*record)["leftSetup"].get<bool>());
        // The config answers "not ready" to two reads of the RSA key, so at least a third read is
        // needed to get it.
        VH_CO_VERIFY((*record)["rsaReads"].get<int>() >= 3);

        const QString logged = log.text();
        VH_CO_VERIFY2(!logged.contains(passphrase), "the passphrase reached the log");
        VH_CO_VERIFY2(!logged.contains(cipher, Qt::CaseInsensitive), "the encrypted passphrase reached the log");
        // The first 32 characters are searched for separately, because a shortened log line would
        // slip past the check for the whole value.
        VH_CO_VERIFY2(!logged.contains(cipher.left(32), Qt::CaseInsensitive), "part of the encrypted passphrase reached the log");
    }

    void aWrongPassphraseEndsInFailure() { vhtest::runCoro([this] { return wrongPassphrase(); }, 60000); }

    QCoro::Task<> wrongPassphrase()
    {
        VH_CO_VERIFY(m_bluez.reset(config({{"keyUpperCase", true}})));
        FsapiService service;
        service.setCentral(m_central.get());
        service.setTimings(blesetuptest::fastTimings());
        co_await service.connect(BleScanResult{MockBluez::kDacAddress, MockBluez::kDacName, -50});
        const bool entered = co_await service.enterSetupMode();
        VH_CO_VERIFY(entered);
        m_bluez.send({{"cmd", "press_key"}});
        // The network list is not fetched in this test; the name is given directly, so only the
        // passphrase is wrong.
        co_await service.configureWifiNetwork(QStringLiteral("not the passphrase"), QStringLiteral("HomeNet"));
        const auto commit = m_bluez.waitForEvent(QStringLiteral("commit"), vhtest::waitBudget(5000));
        VH_CO_VERIFY(commit.has_value());
        VH_CO_VERIFY(!(*commit)["passphraseOk"].get<bool>());
        const bool joined = co_await service.waitForWifiConnection();
        // A refused join has to come back as false, not as an exception, which would end the
        // coroutine here.
        VH_CO_VERIFY(!joined);
        co_await service.disconnect();
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included after its
// definition, as the next line does.
VH_TEST_CLASS(BleProvisioningE2eTest)
#include "ble_provisioning_e2e_test.moc"
