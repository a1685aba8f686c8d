/*
 * Runs the network diagnostic service against a faked link state, a faked interface list and real
 * sockets on a loopback address. The two fakes are installed once for the whole class, and each
 * test changes their public fields to set up its case. Each slot hands a coroutine body to the
 * runner macro, and the body awaits the service and compares the step names and data of its
 * results. The service is a shared singleton, so the shortened timings set at the start hold for
 * every test here.
 */
#include "data/services/network_diagnostic_service.h"

#include "core/platform/platform_plugins.h"
#include "core/utils/network_utils.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("127.0.0.31");

class FakeConnectivity : public ConnectivityPlugin {
public:
    QList<ConnectivityKind> kinds;
    bool isAvailable() const override { return true; }
    QList<ConnectivityKind> current() const override { return kinds; }
    void setListener(Listener) override {}
};

class FakeInterfaces : public NetworkInterfaceProvider {
public:
    QList<NetworkInterfaceEntry> entries;
    QList<NetworkInterfaceEntry> interfaces() override { return entries; }
};

} // namespace

class DiagnosticNetworkTest : public QObject {
    Q_OBJECT

    FakeConnectivity m_connectivity;
    std::shared_ptr<FakeInterfaces> m_interfaces = std::make_shared<FakeInterfaces>();

private Q_SLOTS:
    // The connectivity fake is registered by raw pointer and is a member of this object, so
    // cleanupTestCase must unregister it before the object goes away.
    void initTestCase()
    {
        PlatformPlugins::set(PluginKind::Connectivity, &m_connectivity);
        NetworkUtils::setInterfaceProvider(m_interfaces);
        NetworkDiagnosticService::Timings t;
        t.pingLimit = 500ms;
        t.pingPause = 10ms;
        t.portLimit = 500ms;
        NetworkDiagnosticService::instance().setTimings(t);
    }

    void cleanupTestCase()
    {
        PlatformPlugins::set(PluginKind::Connectivity, nullptr);
        NetworkUtils::setInterfaceProvider(nullptr);
    }

    // Qt Test calls this before each test slot. localNetworkBody leaves Ethernet with an empty
    // interface list behind, so without this reset the later tests would depend on the order of
    // running.
    void init()
    {
        m_connectivity.kinds = {ConnectivityKind::Wifi};
        m_interfaces->entries = {NetworkInterfaceEntry{QStringLiteral("wlan0"), {QStringLiteral("192.168.1.20")}}};
    }

    void localNetworkStep() { VH_RUN_CORO(localNetworkBody()); }
    void listeningPortPassesEveryStep() { VH_RUN_CORO(listeningBody()); }
    void closedPortStopsAtTheIpStep() { VH_RUN_CORO(closedBody()); }

private:
    QCoro::Task<> localNetworkBody()
    {
        auto &diag = NetworkDiagnosticService::instance();
        m_connectivity.kinds = {ConnectivityKind::Other};
        // A player on the LAN without a Wi-Fi or wired link: the first step stops it (nothing is sent).
        auto results = co_await diag.runFullDiagnostic(ServiceInfo::fromAddress(QStringLiteral("192.168.1.30"), QStringLiteral("P")));
        VH_CO_COMPARE(results.size(), qsizetype(1));
        VH_CO_COMPARE(results[0].step, QStringLiteral("step1_wifi_check"));

        // A player on this computer's loopback (the simulator) needs no link, and is reached from 127.0.0.1.
        m_connectivity.kinds = {ConnectivityKind::None};
        m_interfaces->entries = {};
        auto loopback = co_await diag.checkLocalNetwork(kHost);
        VH_CO_VERIFY2(loopback.success, qPrintable(loopback.toString()));
        VH_CO_COMPARE(loopback.data->value(QStringLiteral("localIp")).toString(), QStringLiteral("127.0.0.1"));

        // A cable counts as being on the LAN.
        m_connectivity.kinds = {ConnectivityKind::Ethernet};
        m_interfaces->entries = {NetworkInterfaceEntry{QStringLiteral("eth0"), {QStringLiteral("192.168.1.20")}}};
        auto wired = co_await diag.checkLocalNetwork();
        VH_CO_VERIFY2(wired.success, qPrintable(wired.toString()));
        VH_CO_COMPARE(wired.data->value(QStringLiteral("localIp")).toString(), QStringLiteral("192.168.1.20"));

        // The link is still Ethernet here and just the address is missing, so the check gets past
        // the link test and fails on the IP, with no data attached.
        m_interfaces->entries = {};
        auto none = co_await diag.checkLocalNetwork();
        VH_CO_COMPARE(none.step, QStringLiteral("step1_ip_check"));
        VH_CO_VERIFY(!none.data);
    }

    QCoro::Task<> listeningBody()
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port, which is then read back through serverPort().
        VH_CO_VERIFY(server.listen(QHostAddress(kHost), 0));
        ServiceInfo device = ServiceInfo::fromAddress(kHost, QStringLiteral("P"), server.serverPort());
        const auto results = co_await NetworkDiagnosticService::instance().runFullDiagnostic(device);
        // A full pass gives three results: the local network check at index 0, the IP step at 1
        // and the port step at 2.
        VH_CO_COMPARE(results.size(), qsizetype(3));
        VH_CO_COMPARE(results[1].step, QStringLiteral("step3_complete"));
        const QVariantMap data = *results[1].data;
        VH_CO_COMPARE(data.value(QStringLiteral("successCount")).toInt(), 3);
        VH_CO_COMPARE(data.value(QStringLiteral("totalCount")).toInt(), 3);
        VH_CO_COMPARE(data.value(QStringLiteral("packetLoss")).toDouble(), 0.0);
        VH_CO_COMPARE(data.value(QStringLiteral("devicePort")).toLongLong(), qint64(server.serverPort()));
        VH_CO_COMPARE(results[2].step, QStringLiteral("step4_complete"));
        VH_CO_VERIFY(results[2].success);
    }

    QCoro::Task<> closedBody()
    {
        QTcpServer probe;
        VH_CO_VERIFY(probe.listen(QHostAddress(kHost), 0));
        // The port was free a moment ago and is closed again before use, so connecting to it is
        // refused.
        const quint16 closedPort = probe.serverPort();
        probe.close();
        const auto results = co_await NetworkDiagnosticService::instance().runFullDiagnostic(
            ServiceInfo::fromAddress(kHost, QStringLiteral("P"), closedPort));
        // The address is the same as in listeningBody and just the port differs, yet the run ends
        // at the IP step: an answering port is what makes the device count as reachable. The loss
        // is a fraction, so 1.0 means that everything was lost.
        VH_CO_COMPARE(results.size(), qsizetype(2));
        VH_CO_COMPARE(results[1].step, QStringLiteral("step3_all_timeout"));
        VH_CO_COMPARE(results[1].data->value(QStringLiteral("packetLoss")).toDouble(), 1.0);
        VH_CO_VERIFY(results[1].message.startsWith(QStringLiteral("设备IP无法触达")));

        // The full run stopped before the port step, so that step is called directly to see how it
        // reports a refusal.
        const auto refused = co_await NetworkDiagnosticService::instance().checkPortAndProtocol(kHost, closedPort);
        VH_CO_COMPARE(refused.step, QStringLiteral("step4_tcp_refused"));
        VH_CO_COMPARE(refused.data->value(QStringLiteral("deviceIp")).toString(), kHost);
    }
};

VH_TEST_CLASS(DiagnosticNetworkTest)
#include "diagnostic_network_test.moc"
