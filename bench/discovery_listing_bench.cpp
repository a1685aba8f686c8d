// How soon a player that starts answering is listed: a stock mDNS responder (python-zeroconf) in
// a network namespace of its own behind a veth pair, the app's discovery (both scanners and their
// merge) in this process's own namespace. The reference is a plain multicast listener beside the
// scanners, which sees the responder's first answer as soon as it arrives: the earliest any
// browser can list the player. Counters (medians): behind_reference_ms, from that first answer
// until the discovery lists the player; reference_ms, from the responder's start until its first
// answer. Runs only as root (namespaces).
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QUdpSocket>

#include <QCoro/QCoroTask>

#include "data/services/dual_mdns_scanner.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString kLocal = QStringLiteral("10.79.0.1");
const QString kPeer = QStringLiteral("10.79.0.2");

bool ip(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// This process in a namespace of its own, joined to a peer namespace by a veth pair.
class Network {
public:
    Network()
    {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNET) != 0)
            return;
        m_ns = QStringLiteral("vqmdns%1").arg(::getpid());
        const QList<QStringList> steps = {
            {"link", "set", "lo", "up"},
            {"netns", "add", m_ns},
            {"link", "add", "lan0", "type", "veth", "peer", "name", "lan1", "netns", m_ns},
            {"addr", "add", kLocal + "/24", "dev", "lan0"},
            {"link", "set", "lan0", "up"},
            {"route", "add", "224.0.0.0/4", "dev", "lan0"},
            {"-n", m_ns, "link", "set", "lo", "up"},
            {"-n", m_ns, "addr", "add", kPeer + "/24", "dev", "lan1"},
            {"-n", m_ns, "link", "set", "lan1", "up"},
            {"-n", m_ns, "route", "add", "224.0.0.0/4", "dev", "lan1"},
        };
        for (const QStringList &step : steps) {
            if (!ip(step)) {
                ip({"netns", "del", m_ns});
                m_ns.clear();
                return;
            }
        }
        m_ok = true;
    }
    ~Network()
    {
        if (!m_ns.isEmpty())
            ip({"netns", "del", m_ns});
    }
    bool ok() const { return m_ok; }
    const QString &peerNamespace() const { return m_ns; }

private:
    QString m_ns;
    bool m_ok = false;
};

// The checkout, read from the build folder's cache (the benchmark runs from <build>/bin).
QString sourceDir()
{
    QFile cache(QCoreApplication::applicationDirPath() + QStringLiteral("/../CMakeCache.txt"));
    if (!cache.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : cache.readAll().split('\n')) {
        if (line.startsWith("CMAKE_HOME_DIRECTORY:INTERNAL="))
            return QString::fromUtf8(line.mid(line.indexOf('=') + 1));
    }
    return {};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool isAnswer(const QByteArray &d) { return d.size() > 12 && (quint8(d.at(2)) & 0x80) && d.contains("_vlmctrl"); }

void BM_FirstAnswerListed(benchmark::State &state)
{
    static Network network;
    const QString script = sourceDir() + QStringLiteral("/tests/data/mdns_zeroconf_peer.py");
    if (!network.ok() || !QFile::exists(script) || !QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        state.SkipWithError("needs root (network namespaces), the checkout and Debian's python3 with zeroconf");
        return;
    }
    std::vector<double> behind;
    std::vector<double> reference;
    int player = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        std::optional<double> answered;
        std::optional<double> listed;
        QUdpSocket listener;
        listener.bind(QHostAddress::AnyIPv4, 5353, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        listener.joinMulticastGroup(QHostAddress(QStringLiteral("224.0.0.251")), QNetworkInterface::interfaceFromName(QStringLiteral("lan0")));
        QObject::connect(&listener, &QUdpSocket::readyRead, [&] {
            while (listener.hasPendingDatagrams()) {
                const QNetworkDatagram d = listener.receiveDatagram();
                if (!answered && d.senderAddress().toIPv4Address() == QHostAddress(kPeer).toIPv4Address() && isAnswer(d.data()))
                    answered = clock.nsecsElapsed() / 1e6;
            }
        });
        DualMdnsScanner scanner([](const ServiceInfo &) {}, [](const ServiceInfo &) {},
                                [&](const QList<ServiceInfo> &list) {
                                    if (!listed && !list.isEmpty())
                                        listed = clock.nsecsElapsed() / 1e6;
                                });
        bool started = false;
        QCoro::connect(scanner.startScanning(), &scanner, [&] { started = true; });
        QElapsedTimer limit;
        limit.start();
        while (!started && limit.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        // A new name each run, so no cache of an earlier run answers for it.
        const QString spec = QStringLiteral("{\"name\":\"Bench Player %1\",\"server\":\"bench-%1.local.\",\"port\":5000,"
                                            "\"properties\":{\"device_model\":\"VX-200\",\"sn\":\"SNB%1\"}}")
                                 .arg(++player);
        QProcess peer;
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        clock.start();
        peer.start(QStringLiteral("ip"), {"netns", "exec", network.peerNamespace(), "/usr/bin/python3", script, kPeer, spec});
        limit.restart();
        while ((!answered || !listed) && limit.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        peer.write("quit\n");
        if (!peer.waitForFinished(5000))
            peer.kill();
        bool stopped = false;
        QCoro::connect(scanner.stopScanning(), &scanner, [&] { stopped = true; });
        limit.restart();
        while (!stopped && limit.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (!answered || !listed) {
            state.SkipWithError(answered ? "the discovery did not list the player" : "the responder did not answer");
            return;
        }
        behind.push_back(*listed - *answered);
        reference.push_back(*answered);
        state.SetIterationTime(*listed / 1000.0);
    }
    state.counters["behind_reference_ms"] = median(behind);
    state.counters["reference_ms"] = median(reference);
}
BENCHMARK(BM_FirstAnswerListed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
