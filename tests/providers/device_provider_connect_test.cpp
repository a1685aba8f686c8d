/*
 * Drives the device provider through connecting, failing to connect, identity messages, scanning,
 * a device changing address, and the sync with the saved last device. Each test builds a
 * ProviderFixture, which exposes the provider with its preferences, repository, WebSocket and a
 * scripted scan, and runs initialize() before anything else. Scan results enter through
 * scan->publish() and messages through a direct call to the handler, while connects go over HTTP
 * to simulators on loopback. The API client behind DeviceClients::instance() is shared by the
 * whole process, so its target is checked right after the step that sets it.
 */
#include "device_provider_fixture.h"

#include "device_simulator.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using vhtest::device;
using vhtest::ProviderFixture;
using vhtest::waitFor;

namespace {

// The simulator's name differs from the "Den" the tests connect with, which shows whether a name
// came from the device or from the caller. The port stays at its default, and the tests reach the
// simulator on 5000.
devicesim::SimConfig simAt(const QString &address, const QString &sn)
{
    devicesim::SimConfig c;
    c.address = QHostAddress(address);
    c.name = QStringLiteral("Sim Player");
    c.sn = sn;
    return c;
}

} // namespace

// The provider's own connect, discovery start, rediscovery and the last-device sync,
// against the simulator on 127.0.0.200-203.
class DeviceProviderConnectTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void connectTakesTheDeviceIdentity() { VH_RUN_CORO(connectBody()); }
    void failedConnectsExplainThemselves_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("fault");
        // The enum travels as an int so that the test data needs no metatype for it;
        // failedConnectBody() casts it back.
        QTest::addColumn<int>("message");
        QTest::addColumn<bool>("reachable");
        // The simulator answers at this address, so the failed connect is reported as a connection
        // problem and not as an unreachable network. The last row has no simulator at its address
        // and gives the opposite result.
        QTest::newRow("device refuses") << "127.0.0.200" << 5000 << "status" << int(DeviceStatusMessage::connectionFailed) << true;
        QTest::newRow("handshake times out") << "127.0.0.200" << 5000 << "silent" << int(DeviceStatusMessage::connectionFailed) << true;
        // Port 0 goes through the API client on 5000 and probes 5000.
        QTest::newRow("nothing there") << "127.0.0.201" << 0 << "" << int(DeviceStatusMessage::deviceNetworkUnreachable) << false;
    }
    void failedConnectsExplainThemselves() { VH_RUN_CORO(failedConnectBody()); }
    void connectInfoUpdatesTheConnectedDevice() { VH_RUN_CORO(connectInfoBody()); }
    void discoveryShowsSavedDevicesFirst() { VH_RUN_CORO(discoveryBody()); }
    void rediscoveryFollowsAMovedDevice() { VH_RUN_CORO(rediscoveryBody()); }
    // Written as a plain function and not as a coroutine, because apart from initialize() its
    // steps are synchronous. That lets it use the ordinary QCOMPARE.
    void lastDeviceSync();

private:
    QCoro::Task<> connectBody()
    {
        devicesim::DeviceSimulator sim(simAt(QStringLiteral("127.0.0.200"), QStringLiteral("SN-200")));
        QString error;
        VH_CO_VERIFY2(sim.start(&error), qPrintable(error));
        ProviderFixture f;
        co_await f.provider.initialize();
        VH_CO_VERIFY(f.provider.isInitialized());
        // Scanning is switched on so that the connect can be seen to stop it, exactly once.
        co_await f.provider.startDeviceDiscovery();
        VH_CO_VERIFY(f.provider.isScanning());

        const ServiceInfo den = device(QStringLiteral("Den"), QStringLiteral("127.0.0.200"));
        // Held without awaiting: a QCoro task runs at once to its first suspension, so the
        // provider is already connecting when the next lines try a second connect.
        auto first = f.provider.connectToDevice(den);
        VH_CO_VERIFY(f.provider.isConnecting());
        // A second connect to the address being connected is refused at once and changes nothing.
        VH_CO_VERIFY(!co_await f.provider.connectToDevice(den));
        VH_CO_VERIFY(f.provider.isConnecting());
        VH_CO_VERIFY(co_await first);

        VH_CO_VERIFY(f.provider.isConnected());
        VH_CO_VERIFY(!f.provider.isConnecting());
        VH_CO_VERIFY(!f.provider.isScanning());
        VH_CO_COMPARE(f.scan->stops, 1);
        VH_CO_VERIFY(!f.ws.autoReconnectEnabled());
        // The entry passed in had the name "Den" and no serial number. After the handshake the
        // current device carries what the device says about itself.
        const ServiceInfo current = *f.provider.currentDevice();
        VH_CO_COMPARE(current.name, QStringLiteral("Sim Player"));
        VH_CO_COMPARE(current.sn, std::optional<QString>(QStringLiteral("SN-200")));
        VH_CO_COMPARE(DeviceClients::instance().http().baseUrl(), QStringLiteral("http://127.0.0.200:5000"));
        // One handshake for two connect calls, so the refused one sent nothing.
        VH_CO_COMPARE(sim.requests(QStringLiteral("/service/connection")).size(), qsizetype(1));
        // The map holds the connected record, the preferences the name the user knew.
        VH_CO_COMPARE(f.provider.deviceHistory().back().first, QStringLiteral("sn:SN-200"));
        VH_CO_COMPARE(f.prefs.getLastConnectedDevice()->value(QStringLiteral("name")).toString(), QStringLiteral("Den"));

        int cleared = 0;
        f.provider.setOnClearMusicState([&] { ++cleared; });
        f.provider.disconnectDevice();
        VH_CO_VERIFY(!f.provider.isConnected());
        VH_CO_VERIFY(!f.provider.currentDevice());
        VH_CO_VERIFY(!DeviceClients::instance().http().bonsoirDevice());
        VH_CO_COMPARE(cleared, 1);
        // Disconnecting clears the current device but leaves its history entry in place.
        VH_CO_COMPARE(f.provider.deviceHistory().size(), size_t(1));
        f.provider.disconnectDevice(); // nothing current: still drops the socket and clears the music state
        VH_CO_COMPARE(cleared, 2);

        // A DAC is never the provider's device.
        VH_CO_VERIFY(!co_await f.provider.connectToDevice(device(QStringLiteral("Desk DAC-1"), QStringLiteral("127.0.0.200"))));
        // The count is still 1, so the DAC was turned away before any request. The address is that
        // of the running simulator, which leaves the name as the reason for the refusal.
        VH_CO_COMPARE(sim.requests(QStringLiteral("/service/connection")).size(), qsizetype(1));
        sim.stop();
    }

    QCoro::Task<> failedConnectBody()
    {
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, fault);
        QFETCH(int, message);
        QFETCH(bool, reachable);
        // Runs for every row, including the one that targets the other address, where nothing
        // listens.
        devicesim::DeviceSimulator sim(simAt(QStringLiteral("127.0.0.200"), QStringLiteral("SN-200")));
        VH_CO_VERIFY(sim.start());
        if (fault == QLatin1String("status"))
            sim.setFault(QStringLiteral("/service/connection"), devicesim::Fault::withStatus(500));
        else if (fault == QLatin1String("silent"))
            sim.setFault(QStringLiteral("/service/connection"), devicesim::Fault::silent());
        ProviderFixture f;
        DeviceProvider::Timings timings;
        // Shortens the wait for a handshake that is not answered, which the "silent" row depends
        // on. The 4000 ms bound further down covers the connect together with the reachability
        // probe.
        timings.connectLimit = 300ms;
        f.provider.setTimings(timings);
        co_await f.provider.initialize();
        ServiceInfo target = device(QStringLiteral("Den"), address);
        target.port = port;
        QElapsedTimer t;
        t.start();
        VH_CO_VERIFY(!co_await f.provider.connectToDevice(target));
        VH_CO_VERIFY(t.elapsed() < 4000);
        VH_CO_VERIFY(!f.provider.isConnected());
        VH_CO_VERIFY(!f.provider.isConnecting());
        VH_CO_COMPARE(f.provider.connectionDiagnosticReachable(), std::optional<bool>(reachable));
        // The general status and the connection diagnostic must tell the same story, so both are
        // compared with the row's message.
        VH_CO_COMPARE(*f.provider.statusMessage(), DeviceStatusMessageData::of(DeviceStatusMessage(message)));
        VH_CO_COMPARE(*f.provider.connectionDiagnosticMessage(), DeviceStatusMessageData::of(DeviceStatusMessage(message)));
        // A device that was not reached must not enter the history.
        VH_CO_VERIFY(f.provider.deviceHistory().empty());
        sim.stop();
    }

    QCoro::Task<> connectInfoBody()
    {
        // The simulator has no serial number, so the SN7 seen later can only come from the
        // message.
        devicesim::DeviceSimulator sim(simAt(QStringLiteral("127.0.0.200"), QString()));
        VH_CO_VERIFY(sim.start());
        ProviderFixture f;
        co_await f.provider.initialize();
        f.provider._handleWebSocketMessage(QStringLiteral("{\"type\":\"returnConnectInfo\",\"commonIp\":\"10.0.0.9\"}"));
        VH_CO_VERIFY(!f.provider.currentDevice()); // ignored while not connected

        ServiceInfo den = device(QStringLiteral("Den"), QStringLiteral("127.0.0.200"), std::nullopt, QStringLiteral("X1"));
        VH_CO_VERIFY(co_await f.provider.connectToDevice(den));
        // Each field has its own rule. An empty device_name is accepted and clears the name, model
        // "UNKNOWN" and an empty commonIp leave the old values alone, and the serial number is
        // trimmed from " SN7 " to "SN7".
        f.provider._handleWebSocketMessage(QStringLiteral(
            "{\"type\":\"returnConnectInfo\",\"device_name\":\"\",\"device_model\":\"UNKNOWN\",\"commonIp\":\"\",\"sn\":\" SN7 \"}"));
        const ServiceInfo current = *f.provider.currentDevice();
        VH_CO_COMPARE(current.name, QString());
        VH_CO_COMPARE(current.model, std::optional<QString>(QStringLiteral("X1")));
        VH_CO_COMPARE(current.address, QStringLiteral("127.0.0.200"));
        VH_CO_COMPARE(current.sn, std::optional<QString>(QStringLiteral("SN7")));
        VH_CO_COMPARE(f.prefs.getDeviceSn(), std::optional<QString>(QStringLiteral("SN7")));
        // The repository and the API client follow the record.
        VH_CO_COMPARE(f.repository.currentDevice()->sn, current.sn);
        VH_CO_COMPARE(DeviceClients::instance().http().bonsoirDevice()->sn, current.sn);
        // Text that does not parse is dropped without touching the current record.
        f.provider._handleWebSocketMessage(QStringLiteral("not json"));
        VH_CO_COMPARE(f.provider.currentDevice()->sn, current.sn);

        f.provider.updateCurrentDeviceName(QStringLiteral("Renamed"));
        VH_CO_COMPARE(f.provider.currentDevice()->name, QStringLiteral("Renamed"));
        sim.stop();
    }

    QCoro::Task<> discoveryBody()
    {
        ProviderFixture f;
        auto entry = [](const QString &name, const QString &address) {
            return QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("address"), address}, {QStringLiteral("port"), 5000},
                               {QStringLiteral("lastConnectedTime"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}};
        };
        // Saved B has the same address as the device found by the scan below but another name,
        // which sets up the merge.
        f.prefs.saveRecentDevices({entry(QStringLiteral("Saved A"), QStringLiteral("10.0.0.5")),
                                   entry(QStringLiteral("Saved B"), QStringLiteral("10.0.0.6"))});
        co_await f.provider.initialize();
        // Publishing from within the start means the result is there as soon as
        // startDeviceDiscovery() returns, so no waiting is needed.
        f.scan->onStart = [&f] { f.scan->publish({device(QStringLiteral("Found B"), QStringLiteral("10.0.0.6"))}); };
        co_await f.provider.startDeviceDiscovery();
        VH_CO_VERIFY(f.provider.isScanning());
        const QList<ServiceInfo> list = f.provider.discoveredDevices();
        VH_CO_COMPARE(list.size(), qsizetype(2));
        VH_CO_COMPARE(list[0].name, QStringLiteral("Saved A"));
        VH_CO_COMPARE(list[1].name, QStringLiteral("Found B"));
        // A second start while scanning does nothing.
        co_await f.provider.startDeviceDiscovery();
        VH_CO_COMPARE(f.scan->starts, 1);
        co_await f.provider.stopScanning();
        VH_CO_VERIFY(!f.provider.isScanning());

        // A scan that cannot start.
        f.scan->failStart = true;
        // Follows a stopScanning(), since a start during a running scan would be ignored and never
        // reach the failure.
        co_await f.provider.startDeviceDiscovery();
        VH_CO_VERIFY(!f.provider.isScanning());
        VH_CO_COMPARE(*f.provider.statusMessage(), DeviceStatusMessageData::of(DeviceStatusMessage::scanDevicesFailed));
    }

    QCoro::Task<> rediscoveryBody()
    {
        // Both simulators run with one serial number, standing for a single device at its old and
        // new address. Two instances allow the handshakes at the new address to be counted
        // separately.
        devicesim::DeviceSimulator oldSim(simAt(QStringLiteral("127.0.0.202"), QStringLiteral("SN-MOVE")));
        devicesim::DeviceSimulator newSim(simAt(QStringLiteral("127.0.0.203"), QStringLiteral("SN-MOVE")));
        VH_CO_VERIFY(oldSim.start());
        VH_CO_VERIFY(newSim.start());
        ProviderFixture f;
        co_await f.provider.initialize();
        VH_CO_VERIFY(co_await f.provider.connectToDevice(device(QStringLiteral("Den"), QStringLiteral("127.0.0.202"))));
        // A copy taken after the connect, so it includes what the handshake filled in. The later
        // records are derived from it and differ just in the fields under test.
        const ServiceInfo current = *f.provider.currentDevice();

        // The same record seen again later changes nothing.
        ServiceInfo seenAgain = current;
        seenAgain.lastSeen = current.lastSeen.addSecs(5);
        f.scan->publish({seenAgain});
        VH_CO_COMPARE(f.provider.discoveredDevices().size(), qsizetype(1));
        VH_CO_VERIFY(!f.provider.isConnecting());
        // Even lastSeen stays as it was: a sighting that differs in nothing else neither replaces
        // the current record nor starts a connect.
        VH_CO_COMPARE(f.provider.currentDevice()->lastSeen, current.lastSeen);

        // The same serial number at a new address while the WebSocket is down: connect there.
        ServiceInfo moved = current;
        moved.address = QStringLiteral("127.0.0.203");
        moved.hostName = QStringLiteral("127.0.0.203");
        moved.lastSeen = current.lastSeen.addSecs(10);
        // The old entry is still in the list. The moved one was seen later, at +10 s against +5 s,
        // and it is the one followed.
        f.scan->publish({seenAgain, moved});
        // The current device switches within publish() itself, before the handshake at the new
        // address has finished.
        VH_CO_COMPARE(f.provider.currentDevice()->address, QStringLiteral("127.0.0.203"));
        VH_CO_VERIFY(f.provider.isConnecting());
        // The provider started this connect on its own, so there is no task to await and the flag
        // has to be watched.
        VH_CO_VERIFY(co_await waitFor([&] { return !f.provider.isConnecting(); }));
        VH_CO_VERIFY(f.provider.isConnected());
        VH_CO_COMPARE(newSim.requests(QStringLiteral("/service/connection")).size(), qsizetype(1));
        VH_CO_COMPARE(DeviceClients::instance().http().baseUrl(), QStringLiteral("http://127.0.0.203:5000"));
        oldSim.stop();
        newSim.stop();
    }
};

void DeviceProviderConnectTest::lastDeviceSync()
{
    ProviderFixture f;
    VH_RUN_CORO(f.provider.initialize());
    // The lambda takes the serial number before the model, while saveLastConnectedDevice() wants
    // the model first. Each call replaces the saved device that the next sync reads.
    auto save = [&f](const QString &name, const QString &address, const QString &sn, const QString &model = QString()) {
        f.prefs.saveLastConnectedDevice(name, address, 5000, model, sn);
    };
    // Nothing current: the saved device becomes current, online.
    save(QStringLiteral("Kitchen"), QStringLiteral("10.0.0.5"), QStringLiteral("S1"));
    f.provider._syncCurrentDeviceFromHistory();
    QCOMPARE(f.provider.currentDevice()->address, QStringLiteral("10.0.0.5"));
    QCOMPARE(f.provider.currentDevice()->name, QStringLiteral("Kitchen"));
    QVERIFY(f.provider.currentDevice()->isOnline);

    // The same serial number saved at another address: the device moved.
    save(QStringLiteral("Kitchen"), QStringLiteral("10.0.0.9"), QStringLiteral("S1"));
    f.provider._syncCurrentDeviceFromHistory();
    QCOMPARE(f.provider.currentDevice()->address, QStringLiteral("10.0.0.9"));
    // The host name has to move along with the address, or the record would point to two places.
    QCOMPARE(f.provider.currentDevice()->hostName, QStringLiteral("10.0.0.9"));

    // Another serial number is another device.
    save(QStringLiteral("Other"), QStringLiteral("10.0.0.7"), QStringLiteral("S2"));
    f.provider._syncCurrentDeviceFromHistory();
    QCOMPARE(f.provider.currentDevice()->address, QStringLiteral("10.0.0.9"));

    // Same address: missing name, model and SN are completed.
    f.repository.setCurrentDevice(device(QString(), QStringLiteral("10.0.0.7")));
    f.provider._syncCurrentDeviceFromHistory();
    QCOMPARE(f.provider.currentDevice()->name, QStringLiteral("Other"));
    QCOMPARE(f.provider.currentDevice()->sn, std::optional<QString>(QStringLiteral("S2")));

    // A saved DAC never becomes current.
    ProviderFixture g;
    VH_RUN_CORO(g.provider.initialize());
    // The name "Desk" gives no hint, so the DAC is recognised by its model here, whereas
    // connectBody() has one recognised by its name.
    g.prefs.saveLastConnectedDevice(QStringLiteral("Desk"), QStringLiteral("10.0.0.8"), 5000, QStringLiteral("DAC-2"), QString());
    g.provider._syncCurrentDeviceFromHistory();
    QVERIFY(!g.provider.currentDevice());
}

VH_TEST_CLASS(DeviceProviderConnectTest)
#include "device_provider_connect_test.moc"
