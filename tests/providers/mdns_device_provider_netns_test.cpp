/*
 * Builds two network namespaces joined by a virtual cable, puts a simulated player and its mDNS
 * responder in one and runs the discovery provider from the other. initTestCase() lays the
 * network, starts the player thread and only then moves the test thread into the client namespace,
 * since a socket belongs to the namespace its thread was in when it was opened. The two sides then
 * meet over the cable, while the test steers the players through blocking calls onto their thread.
 * cleanupTestCase() stops that thread, returns to the first namespace and deletes both.
 */
#include "mdns_device_provider_test_support.h"

#include "core/utils/network_utils.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_mdns_responder.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QProcess>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace mdnstest;

namespace {

// Returns an empty string on success, otherwise a message with the full command, so callers test
// isEmpty() instead of a status.
QString ip(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    // A tool that cannot be started also makes waitForFinished() return false; it has written
    // nothing to stderr then, so the process's own error text fills in.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return QStringLiteral("ip ") + arguments.join(u' ') + QStringLiteral(": ") + (err.isEmpty() ? process.errorString() : err);
    }
    return QString();
}

// setns() moves only the calling thread, so each side has to call this on its own thread, before
// it opens sockets.
bool enterNamespace(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The descriptor is needed only for the call itself; the thread's membership keeps the
    // namespace alive afterwards.
    const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    return ok;
}

// The players' side: a thread living in the device namespace that runs simulators and the
// mDNS responder; the test drives it through run(), which executes on that thread.
class PlayerThread : public QThread {
public:
    explicit PlayerThread(QString netns) : m_netns(std::move(netns)) {}

    // Released on both the good and the failed start, so the waiter has to look at error after
    // acquiring it to tell them apart.
    QSemaphore ready;
    QString error;
    // Points at a local of the thread function, so it is valid only while that thread's event loop
    // is running.
    QObject *context = nullptr;
    std::map<QString, std::unique_ptr<devicesim::DeviceSimulator>> sims; // by address
    std::unique_ptr<devicesim::SimMdnsResponder> responder;

    bool run(std::function<bool()> step)
    {
        bool ok = false;
        // The caller blocks until the step has run, which is why the lambda may capture locals by
        // reference and error can be read afterwards. Calling this from the player thread itself
        // would deadlock.
        QMetaObject::invokeMethod(context, [&] { ok = step(); }, Qt::BlockingQueuedConnection);
        return ok;
    }

protected:
    void run() override
    {
        if (!enterNamespace(m_netns)) {
            error = QStringLiteral("cannot enter the device namespace");
            ready.release();
            return;
        }
        QObject here;
        context = &here;
        ready.release();
        exec();
        // The network objects were created on this thread and have to be destroyed on it too,
        // before it ends.
        responder.reset();
        sims.clear();
    }

private:
    QString m_netns;
};

} // namespace

// End to end in network namespaces with the real address rules and real multicast DNS: the
// player is announced, found, verified and connected; another player at its address is refused.
class MdnsProviderNetnsTest : public QObject {
    Q_OBJECT
    QString m_dev;
    QString m_cli;
    QString m_subnet;
    int m_originalNs = -1;
    std::unique_ptr<PlayerThread> m_players;

    QString addr(int host) const { return m_subnet + u'.' + QString::number(host); }

    bool startPlayer(const QString &address, const QString &sn)
    {
        return m_players->run([this, address, sn] {
            devicesim::SimConfig config;
            config.address = QHostAddress(address);
            config.sn = sn;
            config.name = QStringLiteral("Lab Player");
            auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
            // A failed start leaves its reason in error and the simulator dies with this lambda,
            // so the map holds started players only.
            if (!sim->start(&m_players->error))
                return false;
            m_players->sims[address] = std::move(sim);
            return true;
        });
    }

    // Erasing destroys the simulator on its own thread and frees the address for a new one; an
    // address without a player also gives true.
    bool stopPlayer(const QString &address)
    {
        return m_players->run([this, address] {
            m_players->sims.erase(address);
            return true;
        });
    }

    // Runs on the players' thread: the player announced at an address under a host name of its own.
    bool announce(const QString &address, const QString &host)
    {
        m_players->responder = std::make_unique<devicesim::SimMdnsResponder>();
        devicesim::SimMdnsResponder::Announcement a;
        a.instance = host == QLatin1String("lab-player.local") ? QStringLiteral("Lab Player") : QStringLiteral("Lab Player Moved");
        a.host = host;
        a.address = QHostAddress(address);
        // The SN is the same whatever host name is announced, so a moved announcement still
        // describes the same player.
        a.txt = {{QStringLiteral("sn"), QStringLiteral("SIM-NS-1")}, {QStringLiteral("device_model"), QStringLiteral("VX-100")}};
        m_players->responder->setAnnouncement(a);
        return m_players->responder->start(QHostAddress(address), &m_players->error);
    }

    QCoro::Task<> foundConnectedAndImpostorRefusedBody()
    {
        Rig rig;
        rig.localAddress = [](QString target) { return NetworkUtils::getLocalIPAddress(std::move(target)); };
        MdnsDeviceProvider &p = *rig.provider;
        const QString sn = QStringLiteral("SIM-NS-1");

        // Announced, found and verified over HTTP, then connected by the user.
        co_await p.discovery().startScanning(QStringLiteral("device_search_1"));
        VH_CO_VERIFY2(p.discovery().isScanning(), "the scanners start in the namespace");
        // The TXT record (with the SN) may come a moment after the address.
        const bool listed = co_await waitUntil(
            &p, [&] { return !p.discovery().discoveredDevices().isEmpty() && p.discovery().discoveredDevices().first().sn.has_value(); }, 15s);
        VH_CO_VERIFY2(listed, "the announced player is published");
        // Kept as a copy, because it is used again to reconnect after the player behind the
        // address has changed.
        const ServiceInfo found = p.discovery().discoveredDevices().first();
        VH_CO_COMPARE(found.address, addr(2));
        VH_CO_COMPARE(found.sn, std::optional<QString>(sn));
        VH_CO_VERIFY(co_await p.connectToDevice(found));
        VH_CO_COMPARE(p.currentDevice()->address, addr(2));

        // Another player takes the address: reconnecting the first one there is refused, and the
        // device that answers is told to drop us.
        co_await p.disconnectDevice();
        VH_CO_VERIFY(stopPlayer(addr(2)));
        // The responder is left alone and still announces the first SN at this address, so the
        // announcement does not show the change.
        VH_CO_VERIFY(startPlayer(addr(2), QStringLiteral("SIM-NS-OTHER")));
        MdnsDeviceProvider::ConnectOptions strict;
        strict.requireExpectedIdentity = true;
        VH_CO_VERIFY(!co_await p.connectToDevice(found, strict));
        VH_CO_VERIFY(!p.currentDevice());
        // A plain connect to the address, with no SN expected, takes whoever answers there.
        ServiceInfo byAddress = found;
        byAddress.sn.reset();
        VH_CO_VERIFY(co_await p.connectToDevice(byAddress));
        VH_CO_COMPARE(p.currentDevice()->sn, std::optional<QString>(QStringLiteral("SIM-NS-OTHER")));
        co_await p.discovery().stopScanning(QStringLiteral("done"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("network namespaces need root");
        const qint64 pid = QCoreApplication::applicationPid();
        m_dev = QStringLiteral("vhmdev%1").arg(pid);
        m_cli = QStringLiteral("vhmcli%1").arg(pid);
        // Derived from the process id so that parallel runs rarely share a subnet: pid 12345 gives
        // 150 + 25 and 308 % 250, so 10.175.58, and addr(2) is 10.175.58.2. The second octet stays
        // within 150 to 189 and the third within 0 to 249.
        m_subnet = QStringLiteral("10.%1.%2").arg(150 + pid % 40).arg((pid / 40) % 250);
        // Linux allows 15 characters in an interface name; at most five digits keep these at
        // eight.
        const QString devEnd = QStringLiteral("vmd%1").arg(pid % 100000);
        const QString cliEnd = QStringLiteral("vmc%1").arg(pid % 100000);
        // The order matters: both ends start in the current namespace under unique names, and only
        // after each has moved to its own can both be called eth0 without a clash.
        const QList<QStringList> steps = {
            {"netns", "add", m_dev},
            {"netns", "add", m_cli},
            {"link", "add", devEnd, "type", "veth", "peer", "name", cliEnd},
            {"link", "set", devEnd, "netns", m_dev},
            {"link", "set", cliEnd, "netns", m_cli},
            {"-n", m_dev, "link", "set", "dev", devEnd, "name", "eth0"},
            {"-n", m_cli, "link", "set", "dev", cliEnd, "name", "eth0"},
            {"-n", m_dev, "addr", "add", addr(2) + "/24", "dev", "eth0"},
            {"-n", m_dev, "addr", "add", addr(3) + "/24", "dev", "eth0"},
            {"-n", m_cli, "addr", "add", addr(1) + "/24", "dev", "eth0"},
        };
        for (const QStringList &step : steps) {
            const QString error = ip(step);
            if (!error.isEmpty()) {
                // Cleanup copes with a half-built network: there is no player thread yet,
                // m_originalNs is still -1, and failed deletions are ignored.
                cleanupTestCase();
                QSKIP(qPrintable(QStringLiteral("cannot build the test network: ") + error));
            }
        }
        // Loopback starts down in a new namespace and moving an interface takes it down, so both
        // are raised here. The route comes after, as it needs eth0 up; without a default route,
        // multicast would have no way out.
        for (const QString &ns : {m_dev, m_cli}) {
            for (const QString &dev : {QStringLiteral("lo"), QStringLiteral("eth0")})
                QVERIFY2(ip({"-n", ns, "link", "set", dev, "up"}).isEmpty(), "link up");
            QVERIFY2(ip({"-n", ns, "route", "add", "224.0.0.0/4", "dev", "eth0"}).isEmpty(), "multicast route");
        }
        m_players = std::make_unique<PlayerThread>(QStringLiteral("/var/run/netns/") + m_dev);
        m_players->start();
        QVERIFY(m_players->ready.tryAcquire(1, 10000));
        QVERIFY2(m_players->error.isEmpty(), qPrintable(m_players->error));
        QVERIFY2(startPlayer(addr(2), QStringLiteral("SIM-NS-1")), qPrintable(m_players->error));
        QVERIFY2(m_players->run([this] { return announce(addr(2), QStringLiteral("lab-player.local")); }), qPrintable(m_players->error));

        // Opened before the move, because afterwards this path would name the client namespace and
        // the way back would be lost.
        m_originalNs = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        QVERIFY(m_originalNs >= 0);
        QVERIFY(enterNamespace(QStringLiteral("/var/run/netns/") + m_cli));
        // Discovery here uses the namespace's own interfaces, not the tests' loopback-only default.
        NetworkUtils::setInterfaceProvider(NetworkUtils::systemInterfaceProvider());
    }

    // Work that outlives a test (a probe still answering, a detached check) ends before the next one.
    void cleanup() { QTest::qWait(400); }

    void cleanupTestCase()
    {
        if (m_players) {
            // The thread has to finish before its object is destroyed; destroying a running
            // QThread aborts the program.
            m_players->quit();
            m_players->wait(10000);
            m_players.reset();
        }
        NetworkUtils::setInterfaceProvider(nullptr);
        if (m_originalNs >= 0) {
            ::setns(m_originalNs, CLONE_NEWNET);
            ::close(m_originalNs);
            // Lets a second call skip this block instead of using a closed descriptor.
            m_originalNs = -1;
        }
        // Comes last, since a namespace lives on while a thread is still in it. Deleting it also
        // removes the cable end inside.
        ip({"netns", "del", m_dev});
        ip({"netns", "del", m_cli});
    }

    void foundConnectedAndImpostorRefused() { vhtest::runCoro([this] { return foundConnectedAndImpostorRefusedBody(); }, 60000); }
};

VH_TEST_CLASS(MdnsProviderNetnsTest)
#include "mdns_device_provider_netns_test.moc"
