#include "mdns_device_provider_test_support.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using devicesim::Fault;
using namespace mdnstest;

namespace {

const QString kLiveHost = QStringLiteral("127.0.0.217");
const QString kDeadHost = QStringLiteral("127.0.0.218"); // answers nothing: every read runs to its limit
const QString kLiveSn = QStringLiteral("SIM-D-LIVE");

ServiceInfo candidate(const QString &address, const QString &sn, const QString &name)
{
    ServiceInfo d = device(address, sn, name);
    d.isOnline = true;
    return d;
}

} // namespace

// Discovery publishing in the connection manager: carried-over candidates are checked all at
// once by serial number, and only the ones that answer as themselves are listed.
class MdnsProviderDiscoveryTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_live;
    std::unique_ptr<devicesim::DeviceSimulator> m_dead;

    QCoro::Task<> carriedOverCandidatesBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        QList<ServiceInfo> carried;
        // 61 dead ones first, so a check that ran them in turn would reach the live one minutes later.
        for (int i = 0; i < 61; ++i)
            carried.append(candidate(kDeadHost, QStringLiteral("SIM-D-DEAD-%1").arg(i), QStringLiteral("Dead %1").arg(i)));
        carried.append(candidate(kLiveHost, QStringLiteral("SIM-D-OTHER"), QStringLiteral("Replaced"))); // another player answers there
        carried.append(candidate(kLiveHost, QString(), QStringLiteral("No serial")));
        carried.append(candidate(kLiveHost, kLiveSn, QStringLiteral("Live")));
        p.discovery().rememberDiscoveryCandidates(carried);

        QElapsedTimer clock;
        clock.start();
        const std::optional<int> lease = co_await p.discovery().startOrClaimScanning(QStringLiteral("device_search_1"));
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return !p.discovery().discoveredDevices().isEmpty(); }, 2s));
        VH_CO_VERIFY2(clock.elapsed() < 1500, "the live device is not held up by the dead ones");
        VH_CO_COMPARE(p.discovery().discoveredDevices().size(), qsizetype(1));
        VH_CO_COMPARE(p.discovery().discoveredDevices().first().sn, std::optional<QString>(kLiveSn));
        // Every dead candidate was asked at the same time.
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return m_dead->http().requests().size() >= 61; }, 1500ms));

        // The dead ones time out and stay unlisted; the wrong one is never listed.
        co_await QCoro::sleepFor(5500ms);
        VH_CO_COMPARE(p.discovery().discoveredDevices().size(), qsizetype(1));
        VH_CO_VERIFY(clock.elapsed() < 8000);
        if (lease)
            co_await p.discovery().stopScanning(QStringLiteral("device_search_dispose"), lease);
    }

    QCoro::Task<> leasesBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        const std::optional<int> first = co_await p.discovery().startOrClaimScanning(QStringLiteral("device_search_1"));
        if (!first || !p.discovery().isScanning()) {
            QTest::qSkip("multicast sockets are not available here", __FILE__, __LINE__);
            co_return;
        }
        const std::optional<int> idle = co_await p.discovery().startScanningIfIdle();
        VH_CO_VERIFY(!idle); // a running scan is not claimed
        const std::optional<int> second = co_await p.discovery().startOrClaimScanning(QStringLiteral("device_search_2"));
        VH_CO_VERIFY(second && *second != *first);
        co_await p.discovery().stopScanning(QStringLiteral("device_search_timeout"), first);
        VH_CO_VERIFY(p.discovery().isScanning()); // the old lease cannot stop the claimed scan
        co_await p.discovery().stopScanning(QStringLiteral("device_search_dispose"), second);
        VH_CO_VERIFY(!p.discovery().isScanning());
    }

    QCoro::Task<> connectedDeviceListedAtOnceBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        VH_CO_VERIFY(co_await p.connectToDevice(device(kLiveHost, kLiveSn)));
        m_live->http().clearRequests();
        co_await p.discovery().startScanning(QStringLiteral("device_search_3"));
        VH_CO_COMPARE(p.discovery().discoveredDevices().size(), qsizetype(1));
        VH_CO_COMPARE(p.discovery().discoveredDevices().first().address, kLiveHost);
        VH_CO_VERIFY(m_live->http().requests(QStringLiteral("/service/capabilities")).isEmpty());
        co_await p.discovery().stopScanning(QStringLiteral("done"));
    }

    QCoro::Task<> currentDeviceFollowsOnlyItsSerialBody()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        int reconnects = 0;
        p.onReconnectRequested = [&](const ServiceInfo &) { ++reconnects; };
        VH_CO_VERIFY(co_await p.connectToDevice(device(kLiveHost, kLiveSn)));
        co_await p.discovery().startScanning(QStringLiteral("device_search_4"));
        VH_CO_VERIFY(p.discovery().isScanning());

        // Something at the other address announces the current device's SN, but says another one over HTTP.
        m_dead->http().clearFaults();
        m_dead->setIdentity(QStringLiteral("Impostor"), QStringLiteral("VX-100"), QStringLiteral("SIM-D-IMPOSTOR"));
        p.discovery()._onDualDevicesChanged({candidate(kDeadHost, kLiveSn, QStringLiteral("Live"))});
        const auto listedAt = [&](const QString &host) {
            for (const ServiceInfo &d : p.discovery().discoveredDevices())
                if (d.address == host)
                    return true;
            return false;
        };
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return listedAt(kDeadHost); }, 2s));
        co_await QCoro::sleepFor(300ms);
        VH_CO_COMPARE(p.currentDevice()->address, kLiveHost);
        VH_CO_COMPARE(DeviceClients::instance().http().mdnsDevice()->address, kLiveHost);

        // The real device moved there: announced again in the next scan, its SN is read and the current device follows.
        m_dead->setIdentity(QStringLiteral("Live"), QStringLiteral("VX-100"), kLiveSn);
        co_await p.discovery().stopScanning(QStringLiteral("device_search_dispose"));
        co_await p.discovery().startScanning(QStringLiteral("device_search_5"));
        p.discovery()._onDualDevicesChanged({candidate(kDeadHost, kLiveSn, QStringLiteral("Live"))});
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.currentDevice()->address == kDeadHost; }, 4s));
        VH_CO_COMPARE(DeviceClients::instance().http().mdnsDevice()->address, kDeadHost);
        VH_CO_COMPARE(rig.prefs->getLastConnectedDevice()->value(QStringLiteral("address")).toString(), kDeadHost);
        VH_CO_COMPARE(reconnects, 1); // no WebSocket and no connect running: the app root reconnects
        co_await p.discovery().stopScanning(QStringLiteral("done"));
        m_dead->setIdentity(QStringLiteral("Nobody"), QStringLiteral("VX-100"), QStringLiteral("SIM-D-NOBODY"));
        m_dead->setFault(QStringLiteral("/service/capabilities"), Fault::silent());
        m_dead->setFault(QStringLiteral("/service/ping"), Fault::silent());
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kLiveHost);
        config.sn = kLiveSn;
        m_live = std::make_unique<devicesim::DeviceSimulator>(config);
        config.address = QHostAddress(kDeadHost);
        config.sn = QStringLiteral("SIM-D-NOBODY");
        m_dead = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_live->start(&error), qPrintable(error));
        QVERIFY2(m_dead->start(&error), qPrintable(error));
        m_dead->setFault(QStringLiteral("/service/capabilities"), Fault::silent());
        m_dead->setFault(QStringLiteral("/service/ping"), Fault::silent());
    }

    // Work that outlives a test (a probe still answering, a detached check) ends before the next one.
    void cleanup() { QTest::qWait(400); }

    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_live.reset();
        m_dead.reset();
    }

    void carriedOverCandidates() { vhtest::runCoro([this] { return carriedOverCandidatesBody(); }, 15000); }
    void leases() { VH_RUN_CORO(leasesBody()); }
    void connectedDeviceListedAtOnce() { VH_RUN_CORO(connectedDeviceListedAtOnceBody()); }
    void currentDeviceFollowsOnlyItsSerial() { VH_RUN_CORO(currentDeviceFollowsOnlyItsSerialBody()); }
};

VH_TEST_CLASS(MdnsProviderDiscoveryTest)
#include "mdns_device_provider_discovery_test.moc"
