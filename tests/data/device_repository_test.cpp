/*
 * Takes a DeviceRepository through its life: calls refused before initialize(), a scan, a failed
 * and a successful connect, a disconnect and the final dispose(). The factory passed to the
 * repository supplies a scan that only counts calls and keeps the callbacks, so the test can
 * report found devices itself. Connecting uses real HTTP against a DeviceSimulator on a loopback
 * address. The HTTP client in the DeviceClients singleton is checked as well, because it must
 * follow the repository's connects and disconnects.
 */
#include "data/repositories/device_repository.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

namespace {

class CountingScan : public DeviceScan {
public:
    explicit CountingScan(DeviceRepository::ScanCallbacks callbacks)
        : callbacks(std::move(callbacks))
    {
    }
    QCoro::Task<> start() override
    {
        ++starts;
        // Makes the function a coroutine, so that the count rises and an already finished task can
        // be awaited.
        co_return;
    }
    QCoro::Task<> stop() override
    {
        ++stops;
        co_return;
    }
    void dispose() override { ++disposes; }
    // Public, so that the test can call it in place of a real search, even after dispose().
    DeviceRepository::ScanCallbacks callbacks;
    int starts = 0;
    int stops = 0;
    int disposes = 0;
};

} // namespace

// The older road's repository against the simulator on 127.0.0.204.
class DeviceRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void operationsNeedInitialize()
    {
        DeviceRepository repository([](DeviceRepository::ScanCallbacks c) -> std::unique_ptr<DeviceScan> {
            return std::make_unique<CountingScan>(std::move(c));
        });
        const ServiceInfo d = ServiceInfo::fromAddress(QStringLiteral("127.0.0.204"), QStringLiteral("Den"));
        QVERIFY_THROWS_EXCEPTION(DeviceRepositoryStateError, repository.setCurrentDevice(d));
        QVERIFY_THROWS_EXCEPTION(DeviceRepositoryStateError, repository.disconnectDevice());
        QVERIFY_THROWS_EXCEPTION(DeviceRepositoryStateError, repository.resetNetworkConnection());
        QString raised;
        // Starting a scan has to be awaited, so its error is caught inside a coroutine and handed
        // back as text.
        VH_RUN_CORO(scanBeforeInitialize(repository, raised));
        QCOMPARE(raised, QStringLiteral("DeviceRepository not initialized. Call initialize() first."));
        repository.dispose(); // nothing to clean up yet
    }

    void connectScanAndDispose() { VH_RUN_CORO(connectBody()); }

private:
    // Both references point to locals of the caller, which must let the coroutine finish before it
    // reads raised.
    static QCoro::Task<> scanBeforeInitialize(DeviceRepository &repository, QString &raised)
    {
        try {
            co_await repository.startDeviceScan();
        } catch (const DeviceRepositoryStateError &e) {
            raised = QString::fromUtf8(e.what());
        }
    }

    QCoro::Task<> connectBody()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(QStringLiteral("127.0.0.204"));
        config.sn = QStringLiteral("SN-204");
        devicesim::DeviceSimulator sim(config);
        VH_CO_VERIFY(sim.start());
        // A plain view of the scan that the repository owns. It is read again after dispose(), so
        // dispose() has to leave the scan object alive.
        CountingScan *scan = nullptr;
        DeviceRepository repository([&scan](DeviceRepository::ScanCallbacks c) -> std::unique_ptr<DeviceScan> {
            auto s = std::make_unique<CountingScan>(std::move(c));
            scan = s.get();
            return s;
        });
        repository.initialize();
        repository.initialize(); // once only
        VH_CO_VERIFY(scan);
        QList<QList<ServiceInfo>> lists;
        QObject::connect(&repository, &DeviceRepository::devicesChanged, &repository, [&](const QList<ServiceInfo> &l) { lists.append(l); });
        co_await repository.startDeviceScan();
        scan->callbacks.onDevicesChanged({ServiceInfo::fromAddress(QStringLiteral("10.0.0.8"), QStringLiteral("Found"))});
        VH_CO_COMPARE(lists.size(), qsizetype(1));
        co_await repository.stopDeviceScan();
        VH_CO_COMPARE(scan->starts, 1);
        VH_CO_COMPARE(scan->stops, 1);

        // A refused connect returns the reply and leaves no current device.
        sim.setFault(QStringLiteral("/service/connection"), devicesim::Fault::withStatus(500, "{}"));
        ServiceInfo den = ServiceInfo::fromAddress(QStringLiteral("127.0.0.204"), QStringLiteral("Den"));
        den.port = 0; // the older road always dials 5000
        ConnectionResponse reply = co_await repository.connectToDevice(den);
        // The failure shows as -1 in the reply; the HTTP status 500 is not passed through and
        // nothing is thrown.
        VH_CO_COMPARE(reply.code, -1);
        VH_CO_VERIFY(!repository.currentDevice());
        // Without this the fault would meet the second attempt too.
        sim.http().clearFault(QStringLiteral("/service/connection"));

        reply = co_await repository.connectToDevice(den);
        VH_CO_COMPARE(reply.code, 200);
        VH_CO_COMPARE(reply.sn, std::optional<QString>(QStringLiteral("SN-204")));
        VH_CO_COMPARE(repository.currentDevice()->name, QStringLiteral("Den"));
        VH_CO_COMPARE(DeviceClients::instance().http().baseUrl(), QStringLiteral("http://127.0.0.204:5000"));

        repository.disconnectDevice();
        VH_CO_VERIFY(!repository.currentDevice());
        VH_CO_VERIFY(!DeviceClients::instance().http().bonsoirDevice());

        // Sets a device again, so that dispose() has one to clear.
        repository.setCurrentDevice(den);
        repository.dispose();
        VH_CO_COMPARE(scan->disposes, 1);
        VH_CO_VERIFY(!repository.isInitialized());
        VH_CO_VERIFY(!repository.currentDevice());
        // After dispose the list stream is closed.
        lists.clear();
        // A scan may still report late through the callbacks it kept; such a report must not reach
        // the listeners.
        scan->callbacks.onDevicesChanged({});
        VH_CO_VERIFY(lists.isEmpty());
        sim.stop();
    }
};

VH_TEST_CLASS(DeviceRepositoryTest)
#include "device_repository_test.moc"
