#include "core/utils/network_utils.h"
#include "data/services/dual_mdns_scanner.h"
#include "data/services/mdns_device_scanner.h"

#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

bool ip(const QStringList &args, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    if (p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    *error = QStringLiteral("ip ") + args.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return false;
}

// Every frame the kernel hands to one interface for sending, read from a packet socket on it.
class OutgoingFrames {
public:
    ~OutgoingFrames()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool open(const char *interfaceName)
    {
        m_fd = ::socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_ALL));
        if (m_fd < 0)
            return false;
        sockaddr_ll at{};
        at.sll_family = AF_PACKET;
        at.sll_protocol = htons(ETH_P_ALL);
        at.sll_ifindex = int(::if_nametoindex(interfaceName));
        return at.sll_ifindex > 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0;
    }
    // Reads what came since the last call.
    void drain()
    {
        unsigned char frame[2048];
        for (;;) {
            sockaddr_ll from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, frame, sizeof frame, 0, reinterpret_cast<sockaddr *>(&from), &length);
            if (n < 0)
                return;
            if (from.sll_pkttype != PACKET_OUTGOING)
                continue;
            ++frames;
            // Ethernet, IPv4, UDP to 224.0.0.251:5353.
            if (n < 14 + 20 + 8 || frame[12] != 0x08 || frame[13] != 0x00)
                continue;
            const unsigned char *v4 = frame + 14;
            const int headerLength = (v4[0] & 0x0F) * 4;
            if (v4[9] == 2)
                ++groupReports;
            if (v4[9] != 17 || n < 14 + headerLength + 8 || v4[16] != 224 || v4[17] != 0 || v4[18] != 0 || v4[19] != 251)
                continue;
            const unsigned char *udp = v4 + headerLength;
            if (((udp[2] << 8) | udp[3]) == 5353)
                ++mdnsDatagrams;
        }
    }
    void reset()
    {
        drain();
        frames = groupReports = mdnsDatagrams = 0;
    }

    int frames = 0;
    int groupReports = 0; // IGMP
    int mdnsDatagrams = 0;

private:
    int m_fd = -1;
};

QCoro::Task<bool> waitUntil(std::function<bool()> done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(timeoutMs))
            co_return false;
        co_await QCoro::sleepFor(20ms);
    }
    co_return true;
}

} // namespace

// A host in miniature: this test moves into a network namespace of its own with the loopback
// interface and a stand-in "network" d0 (a private address, multicast on, the default route),
// and counts every frame that leaves on d0. With the loopback-only setting of the demo and the
// test runs, discovery of the demo's players sends nothing there; with a real run's interfaces
// the same scan queries on d0, which shows the count can see a leak.
class MdnsStaysLocalNetnsTest : public QObject {
    Q_OBJECT
    OutgoingFrames m_d0;

private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("network namespaces need root");
        QVERIFY2(::unshare(CLONE_NEWNET) == 0, "unshare(CLONE_NEWNET)");
        // No IPv6 on d0: its own router and neighbour messages would count.
        for (const char *path : {"/proc/sys/net/ipv6/conf/default/disable_ipv6", "/proc/sys/net/ipv6/conf/all/disable_ipv6"}) {
            QFile f(QString::fromLatin1(path));
            if (f.open(QIODevice::WriteOnly))
                f.write("1");
        }
        QString error;
        const QList<QStringList> steps = {
            {"link", "set", "lo", "up"},
            // A veth pair stands for the network (these kernels have no dummy device); the far
            // end only lets d0 come up.
            {"link", "add", "d0", "type", "veth", "peer", "name", "d1"},
            {"addr", "add", "10.99.0.1/24", "dev", "d0"},
            {"link", "set", "d0", "multicast", "on"},
            {"link", "set", "d1", "up"},
            {"link", "set", "d0", "up"},
            {"route", "add", "default", "dev", "d0"},
        };
        for (const QStringList &step : steps)
            QVERIFY2(ip(step, &error), qPrintable(error));
        QVERIFY2(m_d0.open("d0"), "packet socket on d0");
    }

    void cleanup() { NetworkUtils::setInterfaceProvider(nullptr); }

    // The simulator as the demo starts it (three players on 127.0.0.1 to 3, announced) and the
    // app's two scanners with the demo's setting: every player is found, nothing leaves on d0.
    void demoDiscoverySendsNothingOnTheNetwork()
    {
        const QString exe = vhtest::binaryDir() + QStringLiteral("/bin/velmora-devicesim");
        if (!QFileInfo(exe).isExecutable())
            QSKIP("velmora-devicesim is not built in this tree");
        QVERIFY(qEnvironmentVariable("VELMORA_MDNS_LOOPBACK_ONLY") == QLatin1String("1"));
        m_d0.reset();
        QProcess sim;
        sim.setProcessChannelMode(QProcess::MergedChannels);
        sim.start(exe, {QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--sn"), QStringLiteral("VLM0000001"),
                        QStringLiteral("--players"), QStringLiteral("3"), QStringLiteral("--songs"), QStringLiteral("0"),
                        QStringLiteral("--mdns")});
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains("Press Ctrl-C") && t.elapsed() < ::vhtest::waitBudget(10000) && sim.state() != QProcess::NotRunning) {
            sim.waitForReadyRead(100);
            out += sim.readAll();
        }
        QVERIFY2(out.contains("mDNS"), out.constData());

        ::vhtest::runCoro([this]() -> QCoro::Task<> { return findDemoPlayers(); }, 40000);
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
        m_d0.drain();
        QCOMPARE(m_d0.frames, 0);
    }

    // A real run keeps every interface: the same scan reaches d0, queries and all.
    void realRunDiscoveryQueriesTheNetwork()
    {
        NetworkUtils::setInterfaceProvider(NetworkUtils::systemInterfaceProvider());
        m_d0.reset();
        ::vhtest::runCoro([]() -> QCoro::Task<> {
            DualMdnsScanner scanner([](const ServiceInfo &) {}, [](const ServiceInfo &) {}, [](const QList<ServiceInfo> &) {});
            co_await scanner.startScanning();
            co_await QCoro::sleepFor(1s);
            co_await scanner.stopScanning();
        }, 20000);
        m_d0.drain();
        // One question from each scanner at least.
        QVERIFY2(m_d0.mdnsDatagrams >= 2, qPrintable(QStringLiteral("%1 mDNS datagrams, %2 group reports, %3 frames")
                                                          .arg(m_d0.mdnsDatagrams).arg(m_d0.groupReports).arg(m_d0.frames)));
    }

private:
    QCoro::Task<> findDemoPlayers()
    {
        DualMdnsScanner players([](const ServiceInfo &) {}, [](const ServiceInfo &) {}, [](const QList<ServiceInfo> &) {});
        MdnsDeviceScanner::Timings lib;
        lib.lookupLimit = 500ms;
        players.libraryScanner().setTimings(lib);
        co_await players.startScanning();
        // Each player under its own serial number and address, so the list holds three.
        const bool all = co_await waitUntil([&] {
            QStringList found;
            for (const ServiceInfo &d : players.devices()) {
                if (d.sn)
                    found.append(d.address + u'/' + *d.sn);
            }
            found.sort();
            return players.multicastScanner().discoveredDevices().size() == 3
                && found == QStringList{QStringLiteral("127.0.0.1/VLM0000001"), QStringLiteral("127.0.0.2/VLM0000002"),
                                        QStringLiteral("127.0.0.3/VLM0000003")};
        }, 20000);
        QStringList seen;
        for (const ServiceInfo &d : players.devices())
            seen.append(d.address + u'/' + d.sn.value_or(QStringLiteral("-")));
        VH_CO_VERIFY2(all, qPrintable(seen.join(u' ')));
        VH_CO_COMPARE(players.devices().size(), qsizetype(3));
        // The raw scanner tells them apart by the sender's address too.
        QStringList raw;
        for (const ServiceInfo &d : players.multicastScanner().discoveredDevices())
            raw.append(d.address);
        raw.sort();
        VH_CO_COMPARE(raw, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}));

        // The DAC's scan goes the same way.
        MdnsDeviceScanner dacs([](const ServiceInfo &) {}, [](const QList<ServiceInfo> &) {}, QStringLiteral("_undok._tcp"), nullptr, 1s);
        dacs.setTimings(lib);
        co_await dacs.startScanning();
        co_await QCoro::sleepFor(1s);
        co_await dacs.dispose();
        co_await players.stopScanning();
    }
};

VH_TEST_CLASS(MdnsStaysLocalNetnsTest)
#include "mdns_stays_local_netns_test.moc"
