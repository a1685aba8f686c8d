/*
 * Checks the last two steps of a DAC's set-up: waiting until it answers on the network, and saving
 * it. The rules for names, models and device order are called directly, while the network tests
 * talk to simulated DACs on loopback addresses. Discovery is passed in, either as a fixed list or
 * through a scanner that reports one prepared entry. The two DACs and the client's PIN source last
 * for the whole class, and each test gets its own preferences file. Tests that need ports 80 and
 * 443 are skipped when these cannot be bound.
 */
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "dac/sim_dac.h"
#include "data/repositories/dac_device_state_store.h"
#include "data/services/ble_setup/dac_setup_device_registrar.h"
#include "data/services/ble_setup/dac_wifi_fsapi_ready_service.h"
#include "data/services/dac_netremote_client.h"
#include "providers/dac_device_provider.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace {

// Three DACs of this class: one answering on port 80, one only over HTTPS on 443, none at the third.
const QString kHttpHost = QStringLiteral("127.0.0.61");
// Each DAC has a loopback address of its own, so the tests can tell by host which one was reached.
const QString kHttpsHost = QStringLiteral("127.0.0.62");
// Silent except during late(), which starts a DAC here. That DAC is owned by the coroutine and
// goes away with it.
const QString kSilentHost = QStringLiteral("127.0.0.63");
// Given both to the simulated DACs and to the client's PIN source; the two have to agree for a
// session to open.
const QString kPin = QStringLiteral("4711");

// Short timings with a deadline the caller can choose. readyAtHost() checks against the 50 ms head
// start, so the two values have to change together.
DacWifiFsapiReadyTimings fast(std::chrono::milliseconds deadline = 6000ms)
{
    DacWifiFsapiReadyTimings t;
    t.deadline = deadline;
    t.headStart = 50ms;
    t.discovery = 30ms;
    t.pause = 100ms;
    t.session = 1500ms;
    return t;
}

// Host name and address are the same, so no name lookup is involved. Without a model, only the
// name can mark the device as a DAC.
ServiceInfo discovered(const QString &name, const QString &address, qint64 port, std::optional<QString> model = std::nullopt)
{
    return ServiceInfo{.name = name, .type = DacUndokDiscoveryService::kServiceType, .hostName = address, .address = address,
                       .port = port, .model = model};
}

// A free coroutine with the list taken by value: the parameters are copied into the coroutine's
// frame. The captures of a coroutine lambda would stay in the lambda object and could be gone when
// it resumes.
QCoro::Task<QList<ServiceInfo>> listed(QList<ServiceInfo> devices, int *calls)
{
    if (calls)
        ++*calls;
    co_return devices;
}

// Answers each call at once with the same list and ignores the time limit. The counter is kept as
// a plain pointer, so it has to outlive the service that holds this function.
DacSetupDiscover fixedDiscovery(QList<ServiceInfo> devices, int *calls = nullptr)
{
    return [devices, calls](std::chrono::milliseconds) { return listed(devices, calls); };
}

// The simulated DAC's announcement, as the DAC discovery's scanner reports it.
class UndokScanner : public DacUndokDiscoveryService::Scanner {
public:
    UndokScanner(std::optional<ServiceInfo> entry, DacUndokDiscoveryService::DeviceCallback onFound)
        : m_entry(std::move(entry))
        , m_onFound(std::move(onFound))
    {
    }
    QCoro::Task<> startScanning() override
    {
        // The entry is reported from the event loop 5 ms later, after startScanning() has
        // finished. The timer works on copies of the callback and the entry, so it does not touch
        // the scanner, which may be gone by then.
        if (m_entry) {
            auto cb = m_onFound;
            auto entry = *m_entry;
            QTimer::singleShot(5, [cb, entry] { cb(entry); });
        }
        co_return;
    }
    // Lists the entry from the start, even before the callback has run.
    QList<ServiceInfo> discoveredDevices() const override { return m_entry ? QList<ServiceInfo>{*m_entry} : QList<ServiceInfo>{}; }
    QCoro::Task<> dispose() override { co_return; }

private:
    std::optional<ServiceInfo> m_entry;
    DacUndokDiscoveryService::DeviceCallback m_onFound;
};

// The factory keeps its own copy of the entry, so it can build a new scanner for each discovery.
// Without an entry the scanner runs but finds nothing.
DacUndokDiscoveryService::ScannerFactory undok(std::optional<ServiceInfo> entry)
{
    return [entry](DacUndokDiscoveryService::DeviceCallback onFound, DacUndokDiscoveryService::ListCallback, QString,
                   std::chrono::milliseconds) { return std::make_unique<UndokScanner>(entry, onFound); };
}

} // namespace

// The readiness check after a DAC joined the Wi-Fi and its registration as a saved DAC, against
// the simulated DAC's netRemote side on loopback addresses.
class DacSetupServicesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Keeps secrets in memory only. It is declared before m_prefs, which holds a pointer to it, so
    // it is destroyed after it.
    SecretStore m_secrets{SecretStore::Backend::MemoryOnly};
    std::unique_ptr<PreferencesUtils> m_prefs;
    std::unique_ptr<devicesim::SimDac> m_http;
    std::unique_ptr<devicesim::SimDac> m_https;
    // Set only when both DACs listen, so it stands for port 443 as well.
    bool m_port80 = false;

    // A port of 0 leaves that side off: (80, 0) answers over HTTP only and (0, 443) over HTTPS
    // only. The DAC comes back unstarted, which lets late() start it from a timer.
    std::unique_ptr<devicesim::SimDac> makeDac(const QString &host, quint16 httpPort, quint16 httpsPort)
    {
        devicesim::SimDacConfig config;
        config.address = QHostAddress(host);
        config.httpPort = httpPort;
        config.httpsPort = httpsPort;
        config.pin = kPin;
        config.notifyHoldMs = 200;
        return std::make_unique<devicesim::SimDac>(config);
    }

    // Each call makes a new store over the same preferences, so a test reads back what the
    // registrar wrote through its own copy. It can be used only between init() and cleanup().
    DacDeviceStateStore store() const { return DacDeviceStateStore(m_prefs.get()); }

private Q_SLOTS:
    void initTestCase()
    {
        // The client is a single shared instance, so cleanupTestCase() takes the PIN source away
        // again.
        DacNetRemoteClient::instance().setPinSource([] { return kPin; });
        m_http = makeDac(kHttpHost, 80, 0);
        m_https = makeDac(kHttpsHost, 0, 443);
        QString error;
        // If the first DAC cannot listen, the second is not started.
        m_port80 = m_http->start(&error) && m_https->start(&error);
        // Only a warning, because the rule tests and some of the service tests need neither port.
        if (!m_port80)
            qWarning("the simulated DACs cannot listen on ports 80 and 443 here (root is needed): %s", qPrintable(error));
    }

    void cleanupTestCase()
    {
        m_http.reset();
        m_https.reset();
        DacNetRemoteClient::instance().setPinSource({});
    }

    void init()
    {
        // The file is named after the test function, so saved DACs do not carry over. The checks
        // for one saved DAC or none rely on this.
        m_prefs = std::make_unique<PreferencesUtils>(m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction())),
                                                     &m_secrets);
        m_prefs->init();
    }

    void cleanup() { m_prefs.reset(); }

    // ---- The rules.

    void normalizesNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalized");
        // A leading "Control" is dropped only in front of the maker's name or "DAC", and only in
        // this spelling. "  ControlDAC-R2 " shows that outer blanks go too and that no blank is
        // needed after the word.
        QTest::newRow("maker after Control") << "Control Velmora DAC-R6" << "Velmora DAC-R6";
        QTest::newRow("DAC after Control") << "  ControlDAC-R2 " << "DAC-R2";
        QTest::newRow("another word stays") << "Control Panel" << "Control Panel";
        QTest::newRow("the bare word stays") << "Control" << "Control";
        QTest::newRow("lower-case control stays") << "control Velmora" << "control Velmora";
        QTest::newRow("blank") << "   " << "";
    }
    void normalizesNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, normalized);
        QCOMPARE(DacSetupDeviceRegistrar::_normalizeName(name), normalized);
        // Both classes follow the same rule but differ on a blank name: the registrar gives an
        // empty string, the readiness service no value. "   " therefore becomes "" in one and
        // nullopt in the other.
        QCOMPARE(DacWifiFsapiReadyService::_normalizeName(name),
                 normalized.isEmpty() ? std::nullopt : std::optional<QString>(normalized));
    }

    void resolvesModels_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("advertised");
        QTest::addColumn<QString>("model");
        // Longer codes have to be tried before shorter ones: "DAC-R4PLUS" also contains "R4" and
        // would otherwise end as DAC-R4. The search ignores case, as "r4pro" shows.
        QTest::newRow("plus before R4") << "" << "Velmora DAC-R4PLUS" << "DAC-R4PLUS";
        QTest::newRow("pro") << "" << "Velmora r4pro" << "DAC-R4PRO";
        QTest::newRow("R6 pro") << "" << "Velmora R6PRO" << "DAC-R6PRO";
        // The code is found anywhere in the name, without a check of what follows it, so "R64"
        // counts as R6.
        QTest::newRow("R64 is an R6") << "" << "Velmora R64" << "DAC-R6";
        QTest::newRow("R2") << "" << "Velmora DAC-R2" << "DAC-R2";
        // DAC-R4 is the fallback when the name holds no known code.
        QTest::newRow("no code") << "" << "Velmora" << "DAC-R4";
        // A model given by the caller is trimmed and put in upper case, and the advertised R2 is
        // then ignored.
        QTest::newRow("the caller's model wins") << " dac-r6pro " << "Velmora DAC-R2" << "DAC-R6PRO";
    }
    void resolvesModels()
    {
        QFETCH(QString, given);
        QFETCH(QString, advertised);
        QFETCH(QString, model);
        QCOMPARE(DacSetupDeviceRegistrar::_resolveModel(given, advertised), model);
    }

    void ordersAndPicksDiscoveredDevices()
    {
        const ServiceInfo kitchen = discovered(QStringLiteral("Kitchen"), QStringLiteral("10.0.0.5"), 80);
        const ServiceInfo named = discovered(QStringLiteral("Control Velmora DAC-R4"), QStringLiteral("10.0.0.6"), 80);
        const ServiceInfo atHost = discovered(QStringLiteral("Other"), QStringLiteral("10.0.0.7"), 80);
        const ServiceInfo nameless = discovered(QString(), QStringLiteral("10.0.0.8"), 80, QStringLiteral("DAC-R6"));
        const QList<ServiceInfo> all{kitchen, named, atHost, nameless};
        // Lower case and without "Control", yet it matches "Control Velmora DAC-R4": names are
        // normalized and compared without regard to case.
        const std::optional<QString> wanted = QStringLiteral("velmora dac-r4");
        // Without host and name: discovery order.
        const auto addresses = [](const QList<ServiceInfo> &list) {
            QStringList out;
            for (const ServiceInfo &d : list)
                out.append(d.address);
            return out;
        };
        QCOMPARE(addresses(DacWifiFsapiReadyService::_prioritizeDevices(all, std::nullopt, std::nullopt)), addresses(all));
        const QList<ServiceInfo> ordered = DacWifiFsapiReadyService::_prioritizeDevices(all, QStringLiteral("10.0.0.7"), wanted);
        QCOMPARE(ordered.value(0).address, atHost.address);
        QCOMPARE(ordered.value(1).address, named.address);
        QCOMPARE(ordered.value(2).address, kitchen.address);
        // A nameless device is no name match, but it looks like a DAC by its model.
        QVERIFY(!DacWifiFsapiReadyService::_matchesName(nameless, wanted));
        QVERIFY(DacWifiFsapiReadyService::_isLikelyDacDiscoveryCandidate(nameless));
        QVERIFY(!DacWifiFsapiReadyService::_isLikelyDacDiscoveryCandidate(kitchen));
        // The name alone is enough here; neither a model nor a usable address is needed to look
        // like a DAC.
        QVERIFY(DacWifiFsapiReadyService::_isLikelyDacDiscoveryCandidate(discovered(QStringLiteral("Velmora WiFi 2"), {}, 0)));

        // The registrar's pick: a model match, else the one DAC-like device; two DAC-like give none.
        const ServiceInfo likeA = discovered(QStringLiteral("DAC Study"), QStringLiteral("10.0.0.9"), 80);
        const ServiceInfo likeB = discovered(QStringLiteral("Velmora WiFi Den"), QStringLiteral("10.0.0.10"), 80);
        // Neither device reports a model, so the choice falls to the only one that looks like a
        // DAC. Kitchen does not get in the way, although it comes first.
        QCOMPARE(DacSetupDeviceRegistrar::_pickDiscoveredDevice({kitchen, likeA}, QStringLiteral("DAC-R6"), QString())->address,
                 likeA.address);
        // With two equally likely devices, a guess could save the wrong DAC, so none is picked.
        QVERIFY(!DacSetupDeviceRegistrar::_pickDiscoveredDevice({likeA, likeB}, QStringLiteral("DAC-R6"), QString()));
        const ServiceInfo modelMatch = discovered(QStringLiteral("Lounge"), QStringLiteral("10.0.0.11"), 80, QStringLiteral("DAC-R6"));
        // likeA comes first and looks like a DAC, but the reported model counts for more, even
        // with a plain name such as "Lounge".
        QCOMPARE(DacSetupDeviceRegistrar::_pickDiscoveredDevice({likeA, modelMatch}, QStringLiteral("DAC-R6"), QString())->address,
                 modelMatch.address);
    }

    // ---- The readiness check against the simulated DAC.

    void readyAtTheReportedAddressOnPort80()
    {
        if (!m_port80)
            QSKIP("the simulated DAC cannot listen on ports 80 and 443 here: binding them needs root");
        VH_RUN_CORO(readyAtHost());
    }
    QCoro::Task<> readyAtHost()
    {
        m_http->clearRequests();
        int passes = 0;
        const DacWifiFsapiReadyService service(&DacNetRemoteClient::instance(), fixedDiscovery({}, &passes), fast());
        QElapsedTimer clock;
        clock.start();
        // Discovery finds nothing, so only the reported address can lead to the DAC. Its outer
        // blanks have to be trimmed, as the check of the host shows.
        const auto ready = co_await service.waitUntilReady(QStringLiteral(" 127.0.0.61 "), QStringLiteral("Velmora DAC-R4"));
        VH_CO_VERIFY(ready.has_value());
        VH_CO_COMPARE(ready->host, kHttpHost);
        VH_CO_COMPARE(ready->port, 80);
        VH_CO_COMPARE(ready->scheme, QStringLiteral("http"));
        VH_CO_VERIFY(!ready->certificateFingerprint);
        // Discovery was asked once, even though the reported address was enough, and no second
        // pass was needed.
        VH_CO_COMPARE(passes, 1);
        // The head start of 50 ms is kept even when the DAC could answer at once.
        VH_CO_VERIFY(clock.elapsed() >= 50);
    }

    void aDiscoveredPortOfZeroIsTriedOn80()
    {
        if (!m_port80)
            QSKIP("the simulated DAC cannot listen on ports 80 and 443 here: binding them needs root");
        VH_RUN_CORO(portZero());
    }
    QCoro::Task<> portZero()
    {
        const DacWifiFsapiReadyService service(&DacNetRemoteClient::instance(),
                                               fixedDiscovery({discovered(QStringLiteral("Velmora DAC-R4"), kHttpHost, 0)}), fast());
        // Without a host, the address has to come from discovery. The announced port of 0 cannot
        // be connected to, so the service has to put 80 in its place.
        const auto ready = co_await service.waitUntilReady(std::nullopt, QStringLiteral("Velmora DAC-R4"));
        VH_CO_VERIFY(ready.has_value());
        VH_CO_COMPARE(ready->host, kHttpHost);
        VH_CO_COMPARE(ready->port, 80);
    }

    void withoutHostAndNameEveryDacLikeDeviceIsTriedInOrder()
    {
        if (!m_port80)
            QSKIP("the simulated DAC cannot listen on ports 80 and 443 here: binding them needs root");
        VH_RUN_CORO(dacLikeInOrder());
    }
    QCoro::Task<> dacLikeInOrder()
    {
        // The request logs are shared by the class; clearing them makes the empty log at the end
        // speak for this test alone.
        m_http->clearRequests();
        m_https->clearRequests();
        // Not a DAC (never tried, though it would answer), a silent DAC, then one that answers.
        const DacWifiFsapiReadyService service(
            &DacNetRemoteClient::instance(),
            fixedDiscovery({discovered(QStringLiteral("Kitchen"), kHttpsHost, 443), discovered(QStringLiteral("DAC Den"), kSilentHost, 80),
                            discovered(QString(), kHttpHost, 80, QStringLiteral("DAC-R6"))}),
            fast());
        const auto ready = co_await service.waitUntilReady(std::nullopt, QString());
        VH_CO_VERIFY(ready.has_value());
        VH_CO_COMPARE(ready->host, kHttpHost);
        // Kitchen's entry points at the running HTTPS DAC, so a single attempt would show up here.
        // The empty log proves that it was passed over and not merely tried without success.
        VH_CO_VERIFY(m_https->requests().isEmpty());
    }

    void aDacThatComesUpLateIsFoundOnALaterPass()
    {
        if (!m_port80)
            QSKIP("the simulated DAC cannot listen on ports 80 and 443 here: binding them needs root");
        VH_RUN_CORO(late());
    }
    QCoro::Task<> late()
    {
        auto dac = makeDac(kSilentHost, 80, 0);
        devicesim::SimDac *raw = dac.get();
        // The DAC is also the timer's context object: if the coroutine ends within 700 ms and
        // destroys it, the call is dropped.
        QTimer::singleShot(700, raw, [raw] { raw->start(); });
        int passes = 0;
        const DacWifiFsapiReadyService service(&DacNetRemoteClient::instance(), fixedDiscovery({}, &passes), fast(10000ms));
        const auto ready = co_await service.waitUntilReady(kSilentHost, QStringLiteral("Velmora DAC-R4"));
        VH_CO_VERIFY(ready.has_value());
        VH_CO_COMPARE(ready->host, kSilentHost);
        // The first pass begins after about 50 ms, long before the DAC listens at 700 ms, so it
        // has to fail. Success then needs at least one more pass.
        VH_CO_VERIFY2(passes >= 2, qPrintable(QString::number(passes)));
        // The first session of an HTTPS-only DAC brings its certificate.
        const DacWifiFsapiReadyService secure(&DacNetRemoteClient::instance(), fixedDiscovery({}), fast());
        // Only the host is given. Port 80 is not served there, so the service has to find out by
        // itself that 443 answers.
        const auto pinned = co_await secure.waitUntilReady(kHttpsHost, QString());
        VH_CO_VERIFY(pinned.has_value());
        VH_CO_COMPARE(pinned->port, 443);
        VH_CO_COMPARE(pinned->scheme, QStringLiteral("https"));
        // The fingerprint has to be the one of the certificate this DAC really presents, since
        // registration can store it with the saved DAC.
        VH_CO_COMPARE(pinned->certificateFingerprint, std::optional<QByteArray>(m_https->certificateFingerprint()));
    }

    // Runs without the port check, because nothing has to listen for this test.
    void nobodyAnsweringGivesNoneAfterTheDeadline() { VH_RUN_CORO(deadline()); }
    QCoro::Task<> deadline()
    {
        int passes = 0;
        const DacWifiFsapiReadyService service(&DacNetRemoteClient::instance(), fixedDiscovery({}, &passes), fast(800ms));
        QElapsedTimer clock;
        clock.start();
        const auto ready = co_await service.waitUntilReady(QStringLiteral("127.0.0.64"), QStringLiteral("Velmora"));
        VH_CO_VERIFY(!ready);
        // The service and this clock each read whole milliseconds, started a moment apart.
        VH_CO_VERIFY2(clock.elapsed() >= 798, qPrintable(QString::number(clock.elapsed())));
        VH_CO_VERIFY(passes >= 1);
    }

    // ---- Registration.

    void registersWithTheGivenAddress() { VH_RUN_CORO(registerGiven()); }
    QCoro::Task<> registerGiven()
    {
        // The address is given and discovery is empty, so the saved entry is built from the
        // arguments alone. No simulated DAC is needed.
        const DacSetupDeviceRegistrar registrar(store(), fixedDiscovery({}));
        const BleScanResult ble{QStringLiteral("AA:BB:CC:DD:EE:01"), QStringLiteral("Control Velmora DAC-R4PRO"), -40};
        // Port 80 without a scheme: http.
        const auto entry = co_await registrar.registerDevice(ble, QStringLiteral("192.168.1.20"), QString(), 80, std::nullopt,
                                                             QStringLiteral("HomeNet"), QByteArray("aa11"));
        VH_CO_VERIFY(entry.has_value());
        // The name is the Bluetooth name without "Control". The model argument is empty, so
        // DAC-R4PRO is read from that name as well.
        VH_CO_COMPARE(entry->name, QStringLiteral("Velmora DAC-R4PRO"));
        VH_CO_COMPARE(entry->model, std::optional<QString>(QStringLiteral("DAC-R4PRO")));
        VH_CO_COMPARE(entry->port, qint64(80));
        VH_CO_COMPARE(entry->type, QStringLiteral("_vlmctrl._tcp"));
        // Looked up through a new store, which shows that the record was written to the
        // preferences and can be found again from the returned entry.
        const auto record = store().findConfiguredDeviceInfo(*entry);
        VH_CO_VERIFY(record.has_value());
        VH_CO_COMPARE(record->value(QStringLiteral("netRemoteScheme")).toString(), QStringLiteral("http"));
        VH_CO_COMPARE(record->value(QStringLiteral("bleRemoteId")).toString(), ble.remoteId);
        // The record keeps the Bluetooth name as it was advertised, "Control" included, next to
        // the shortened name of the entry.
        VH_CO_COMPARE(record->value(QStringLiteral("bluetoothName")).toString(), ble.name);
        VH_CO_COMPARE(record->value(QStringLiteral("ssid")).toString(), QStringLiteral("HomeNet"));
        VH_CO_COMPARE(record->value(QStringLiteral("fsapiPath")).toString(), QStringLiteral("/fsapi"));
        VH_CO_COMPARE(record->value(QStringLiteral("netRemoteCertSha256")).toString(), QStringLiteral("aa11"));

        // Set up again: the new certificate replaces the old one.
        const auto again = co_await registrar.registerDevice(ble, QStringLiteral("192.168.1.20"), QString(), 80, std::nullopt,
                                                             QStringLiteral("HomeNet"), QByteArray("bb22"));
        VH_CO_VERIFY(again.has_value());
        const auto updated = store().findConfiguredDeviceInfo(*again);
        VH_CO_VERIFY(updated.has_value());
        VH_CO_COMPARE(updated->value(QStringLiteral("netRemoteCertSha256")).toString(), QStringLiteral("bb22"));
        // The second registration updated the existing record: the same DAC does not appear twice
        // in the list.
        VH_CO_COMPARE(store().getConfiguredDeviceInfos().size(), 1);

        // No port at all: 443 and no scheme.
        const BleScanResult other{QStringLiteral("AA:BB:CC:DD:EE:03"), QStringLiteral("Velmora DAC-R6"), -40};
        // Neither a port nor a scheme is known here, and no certificate is passed. The port falls
        // back to 443, but the scheme is not derived from that fallback.
        const auto plain = co_await registrar.registerDevice(other, QStringLiteral("192.168.1.21"), QString(), std::nullopt,
                                                             std::nullopt, QStringLiteral("HomeNet"));
        VH_CO_VERIFY(plain.has_value());
        VH_CO_COMPARE(plain->port, qint64(443));
        const auto plainRecord = store().findConfiguredDeviceInfo(*plain);
        VH_CO_VERIFY(plainRecord.has_value());
        // Values that are not known are left out of the record, not stored as empty strings, so
        // readers can tell by the key.
        VH_CO_VERIFY(!plainRecord->contains(QStringLiteral("netRemoteScheme")));
        VH_CO_VERIFY(!plainRecord->contains(QStringLiteral("netRemoteCertSha256")));
    }

    void registersThroughDiscoveryOrNotAtAll()
    {
        if (!m_port80)
            QSKIP("the simulated DAC cannot listen on ports 80 and 443 here: binding them needs root");
        VH_RUN_CORO(registerDiscovered());
    }
    QCoro::Task<> registerDiscovered()
    {
        // The empty Bluetooth name leaves nothing to take a name or a model from.
        const BleScanResult ble{QStringLiteral("AA:BB:CC:DD:EE:02"), QString(), -40};
        // "0.0.0.0" and nothing discovered: nothing saved.
        DacUndokDiscoveryService nothing(undok(std::nullopt));
        // The lambda holds the discovery service by reference, so the service is declared before
        // the registrar and outlives it. Both live in the coroutine's frame and last across the
        // waits.
        const DacSetupDeviceRegistrar none(store(), [&nothing](std::chrono::milliseconds limit) { return nothing.discover(limit); });
        const auto missing = co_await none.registerDevice(ble, QStringLiteral("0.0.0.0"), QString(), std::nullopt, std::nullopt,
                                                          QStringLiteral("HomeNet"));
        VH_CO_VERIFY(!missing);
        VH_CO_VERIFY(store().getConfiguredDeviceInfos().isEmpty());

        // The simulated DAC's announcement gives the address and the port.
        DacUndokDiscoveryService found(undok(discovered(QStringLiteral("DAC-R4 Study"), kHttpHost, 80, QStringLiteral("DAC-R4"))));
        // Here the address takes the full way: the registrar calls discover(), which starts an
        // UndokScanner, whose timer then reports the entry.
        const DacSetupDeviceRegistrar registrar(store(), [&found](std::chrono::milliseconds limit) { return found.discover(limit); });
        // The requested DAC-R4 equals the announced model, so the discovered device is picked by
        // its model. Its address and port stand in for the missing ones.
        const auto entry = co_await registrar.registerDevice(ble, std::nullopt, QStringLiteral("DAC-R4"), std::nullopt, std::nullopt,
                                                             QStringLiteral("Cafe Open"));
        VH_CO_VERIFY(entry.has_value());
        VH_CO_COMPARE(entry->address, kHttpHost);
        VH_CO_COMPARE(entry->port, qint64(80));
        // A nameless DAC is named by its model.
        VH_CO_COMPARE(entry->name, QStringLiteral("DAC-R4"));
        const auto record = store().findConfiguredDeviceInfo(*entry);
        VH_CO_VERIFY(record.has_value());
        // The scheme was not given; it follows from the discovered port 80.
        VH_CO_COMPARE(record->value(QStringLiteral("netRemoteScheme")).toString(), QStringLiteral("http"));
        // A missing key reads as an empty string too, so this holds whether the empty name is
        // stored or left out.
        VH_CO_VERIFY(record->value(QStringLiteral("bluetoothName")).toString().isEmpty());
    }
};

VH_TEST_CLASS(DacSetupServicesTest)
#include "dac_setup_services_test.moc"
