#include "mdns_device_provider_test_support.h"

#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using namespace mdnstest;
using K = ConnectivityKind;

namespace {

const QString kMdnsDeviceProviderNetworkHost = QStringLiteral("127.0.0.214");
const QString kMdnsDeviceProviderNetworkSn = QStringLiteral("SIM-N-1");

MdnsDeviceProvider::Timings networkTimings()
{
    MdnsDeviceProvider::Timings t = Rig::fastTimings();
    t.networkLossConfirmation = 150ms;
    t.discoveryRefreshDelay = 10min; // the rescan is not what these tests watch
    return t;
}

} // namespace

// Links of the computer coming and going under a connected player: Wi-Fi to Ethernet to none and back.
class MdnsProviderNetworkTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> linksComeAndGoBody()
    {
        Rig rig(networkTimings());
        MdnsDeviceProvider &p = *rig.provider;
        int disconnected = 0;
        p.onDeviceDisconnected = [&] { ++disconnected; };
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderNetworkHost, kMdnsDeviceProviderNetworkSn)));
        co_await QCoro::sleepFor(100ms); // past the business evidence of the capabilities load

        // Wi-Fi to cable: re-validated in the background with one immediate beat.
        m_sim->http().clearRequests();
        rig.connectivity.report({K::Ethernet});
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return !m_sim->http().requests(QStringLiteral("/service/ping")).isEmpty(); }, 2s));
        VH_CO_VERIFY(p.isHttpMainPathUsable());

        // A moment without any link that ends within the confirmation delay tears nothing down.
        rig.connectivity.report({K::None});
        co_await QCoro::sleepFor(50ms);
        rig.connectivity.report({K::Wifi});
        co_await QCoro::sleepFor(250ms);
        VH_CO_VERIFY(p.isHttpMainPathUsable());
        VH_CO_COMPARE(disconnected, 0);

        // The monitor's re-check finds a link again: treated as a new change.
        const int before = p.discovery().networkGeneration();
        rig.connectivity.report({K::Vpn});
        rig.connectivity.kinds = {K::Wifi}; // not reported: only the re-check sees it
        co_await QCoro::sleepFor(250ms);
        VH_CO_COMPARE(p.discovery().networkGeneration(), before + 2);
        VH_CO_VERIFY(p.isHttpMainPathUsable());

        // The re-check itself fails: the heartbeat keeps judging, nothing is torn down.
        rig.connectivity.failCurrent = true;
        rig.connectivity.report({K::None});
        co_await QCoro::sleepFor(250ms);
        VH_CO_VERIFY(p.isHttpMainPathUsable());
        rig.connectivity.failCurrent = false;

        // Only a VPN left, confirmed: every transport goes, the device stays known but offline.
        rig.connectivity.report({K::Vpn});
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return !p.isHttpMainConnected(); }, 2s));
        VH_CO_VERIFY(p.currentDevice());
        VH_CO_VERIFY(!p.isDeviceReachable());
        VH_CO_VERIFY(p.discovery().discoveredDevices().isEmpty());
        VH_CO_COMPARE(disconnected, 1);

        // Back on Wi-Fi the same subnet is found and a beat brings the device back.
        rig.connectivity.report({K::Wifi});
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return p.isHttpMainPathUsable(); }, 3s));
    }

    QCoro::Task<> otherSubnetAfterChangeBody()
    {
        Rig rig(networkTimings());
        MdnsDeviceProvider &p = *rig.provider;
        int disconnected = 0;
        p.onDeviceDisconnected = [&] { ++disconnected; };
        VH_CO_VERIFY(co_await p.connectToDevice(device(kMdnsDeviceProviderNetworkHost, kMdnsDeviceProviderNetworkSn)));
        rig.localAddress = &Rig::otherSubnet;
        rig.connectivity.report({K::Wifi});
        VH_CO_VERIFY(co_await waitUntil(&p, [&] { return !p.isDeviceReachable(); }, 2s));
        VH_CO_VERIFY(!p.isHttpMainConnected());
        VH_CO_COMPARE(disconnected, 1);
    }

    QCoro::Task<> changeCancelsRunningConnectBody()
    {
        Rig rig(networkTimings());
        MdnsDeviceProvider &p = *rig.provider;
        co_await p.initialize();
        m_sim->setFault(QStringLiteral("/service/connection"), devicesim::Fault::delayedHead(1500));
        std::optional<bool> result;
        auto run = [&]() -> QCoro::Task<> { result = co_await p.connectToDevice(device(kMdnsDeviceProviderNetworkHost, kMdnsDeviceProviderNetworkSn)); };
        auto task = run();
        co_await QCoro::sleepFor(50ms);
        rig.connectivity.report({K::Mobile});
        co_await std::move(task);
        VH_CO_COMPARE(result, std::optional<bool>(false));
        VH_CO_VERIFY(!p.isConnecting());
        VH_CO_VERIFY(!p.currentDevice());
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kMdnsDeviceProviderNetworkHost);
        config.sn = kMdnsDeviceProviderNetworkSn;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
    }

    // Work that outlives a test (a probe still answering, a detached check) ends before the next one.
    void cleanup() { QTest::qWait(400); }

    void cleanupTestCase()
    {
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void linksComeAndGo() { VH_RUN_CORO(linksComeAndGoBody()); }
    void otherSubnetAfterChange() { VH_RUN_CORO(otherSubnetAfterChangeBody()); }
    void changeCancelsRunningConnect() { VH_RUN_CORO(changeCancelsRunningConnectBody()); }
};

VH_TEST_CLASS(MdnsProviderNetworkTest)
#include "mdns_device_provider_network_test.moc"
