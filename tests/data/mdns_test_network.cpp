/*
 * Builds a two-namespace network once per process: instance() constructs it on first use, the
 * constructor runs a fixed sequence of ip commands, and the destructor deletes the named peer
 * namespace. A failed setup leaves m_ok false with the cause in m_reason, so callers check
 * available() before using the addresses or starting a peer. startZeroconfPeer runs a responder
 * script in the peer namespace and passes ownership of the process to the caller, who ends it with
 * stopPeer.
 */
#include "mdns_test_network.h"

#include "core/utils/network_utils.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <sched.h>
#include <unistd.h>

MdnsTestNetwork &MdnsTestNetwork::instance()
{
    static MdnsTestNetwork net;
    return net;
}

bool MdnsTestNetwork::run(const QStringList &args, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    // A program that can't be started also makes waitForFinished() return false. The error pointer
    // may be null, which the cleanup calls rely on.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("ip ") + args.join(QLatin1Char(' ')) + QStringLiteral(": ")
                + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

MdnsTestNetwork::MdnsTestNetwork()
{
    if (::geteuid() != 0) {
        m_reason = QStringLiteral("network namespaces need root");
        return;
    }
    // Only the calling thread changes namespace; Qt creates its sockets and child processes from it.
    if (::unshare(CLONE_NEWNET) != 0) {
        m_reason = QStringLiteral("unshare(CLONE_NEWNET) failed");
        return;
    }
    // Named namespaces are visible system-wide, so the process id keeps parallel test processes
    // apart.
    m_peerNs = QStringLiteral("vhmdns%1").arg(::getpid());
    const QString ns = m_peerNs;
    // The order matters: the peer namespace must exist before lan1 can be created in it, and a
    // link must be up before a route can use it. No default route is set, so multicast gets a
    // route of its own on both sides.
    const QList<QStringList> steps = {
        {"link", "set", "lo", "up"},
        {"netns", "add", ns},
        {"link", "add", "lan0", "type", "veth", "peer", "name", "lan1", "netns", ns},
        {"addr", "add", "10.77.0.1/24", "dev", "lan0"},
        {"link", "set", "lan0", "up"},
        {"route", "add", "224.0.0.0/4", "dev", "lan0"},
        {"-n", ns, "link", "set", "lo", "up"},
        {"-n", ns, "addr", "add", "10.77.0.2/24", "dev", "lan1"},
        {"-n", ns, "link", "set", "lan1", "up"},
        {"-n", ns, "route", "add", "224.0.0.0/4", "dev", "lan1"},
    };
    for (const QStringList &step : steps) {
        if (!run(step, &m_reason)) {
            // Removes what the earlier steps made. Clearing the name afterwards keeps the
            // destructor from deleting it a second time.
            run({"netns", "del", ns}, nullptr);
            m_peerNs.clear();
            return;
        }
    }
    // Let the veth pair finish coming up before the first datagram.
    for (int i = 0; i < 50; ++i) {
        QProcess p;
        p.start(QStringLiteral("ip"), {"-n", ns, "-br", "link", "show", "lan1"});
        p.waitForFinished(2000);
        if (p.readAllStandardOutput().contains("UP"))
            break;
        ::usleep(20000);
    }
    // Discovery in this test uses the namespace's own interfaces, not the tests' loopback-only default.
    NetworkUtils::setInterfaceProvider(NetworkUtils::systemInterfaceProvider());
    m_ok = true;
}

MdnsTestNetwork::~MdnsTestNetwork()
{
    if (!m_peerNs.isEmpty())
        run({"netns", "del", m_peerNs}, nullptr);
}

std::unique_ptr<QProcess> MdnsTestNetwork::startZeroconfPeer(const QStringList &players, QString *error)
{
    auto peer = std::make_unique<QProcess>();
    const QString script = vhtest::sourceDir() + QStringLiteral("/tests/data/mdns_zeroconf_peer.py");
    QStringList args{"netns", "exec", m_peerNs, vhtest::systemPython(), script, peerAddress()};
    args += players;
    peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer->start(QStringLiteral("ip"), args);
    if (!peer->waitForStarted(5000)) {
        *error = QStringLiteral("responder did not start");
        return nullptr;
    }
    // Returns false when the script exits or stays silent for 15 s, and both end in the failure
    // path below.
    while (peer->waitForReadyRead(15000)) {
        if (peer->readAllStandardOutput().contains("ready"))
            return peer;
    }
    *error = QStringLiteral("responder never became ready");
    stopPeer(peer.get());
    return nullptr;
}

void MdnsTestNetwork::stopPeer(QProcess *peer)
{
    if (!peer || peer->state() == QProcess::NotRunning)
        return;
    // Lets the script finish by itself first; kill() follows only if it is still running after 5
    // s.
    peer->write("quit\n");
    if (!peer->waitForFinished(5000)) {
        peer->kill();
        peer->waitForFinished(2000);
    }
}
