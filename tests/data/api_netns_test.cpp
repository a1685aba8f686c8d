/*
 * Checks which local address the client registers with when its network has more than one
 * interface. initTestCase builds two network namespaces joined by a veth pair, runs the simulator
 * in a thread inside one and moves the test thread into the other; cleanupTestCase stops the
 * thread, moves back and deletes both. The test itself talks to the simulator over the pair, then
 * ends its thread and goes through the requests it recorded. Building the network needs root, and
 * the case is skipped without it.
 */
#include "core/utils/network_utils.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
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

namespace {

// Runs an `ip` command; returns the error text, empty on success.
QString ip(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    // waitForFinished is also false when the program did not start, so the order matters: exit
    // status and code mean something only after a finished run. The text starts with the command
    // itself, so a failure is never taken for the empty success value.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return QStringLiteral("ip ") + arguments.join(u' ') + QStringLiteral(": ")
            + (err.isEmpty() ? process.errorString() : err);
    }
    return QString();
}

// setns moves the calling thread alone, so this has to run on the thread that will open the
// sockets. The descriptor can be closed at once, as the membership does not depend on it.
bool enterNamespace(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    return ok;
}

// The simulator in a thread of its own that lives in the device's namespace.
class SimThread : public QThread {
public:
    SimThread(QString netns, devicesim::SimConfig config) : m_netns(std::move(netns)), m_config(std::move(config)) {}

    // Released once on each path through run(), failures included, so the starter is not left
    // waiting; error is written before the release and may be read after acquiring.
    QSemaphore ready;
    QString error;
    QList<devicesim::RecordedRequest> requests;  // read after the thread ended

protected:
    void run() override
    {
        // Entering comes first because a socket stays in the namespace it was created in.
        if (!enterNamespace(m_netns)) {
            error = QStringLiteral("cannot enter the device namespace");
            ready.release();
            return;
        }
        devicesim::DeviceSimulator sim(m_config);
        if (!sim.start(&error)) {
            ready.release();
            return;
        }
        ready.release();
        exec();
        // Copied out here since sim is a local and is gone when run() returns.
        requests = sim.requests();
    }

private:
    QString m_netns;
    devicesim::SimConfig m_config;
};

} // namespace

// Registration with the real interface rules: the player on 10.a.b.2 in one network
// namespace, this process on 10.a.b.1 in another, joined by a veth pair, with a decoy
// interface of a preferred name on another private subnet.
class ApiNetnsTest : public QObject {
    Q_OBJECT
    QString m_sim;
    QString m_client;
    QString m_subnet;
    int m_originalNs = -1;
    std::unique_ptr<SimThread> m_thread;

    QString deviceIp() const { return m_subnet + QStringLiteral(".2"); }
    QString clientIp() const { return m_subnet + QStringLiteral(".1"); }

private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("network namespaces need root");
        const qint64 pid = QCoreApplication::applicationPid();
        m_sim = QStringLiteral("vhsim%1").arg(pid);
        m_client = QStringLiteral("vhcli%1").arg(pid);
        // The process id spreads parallel runs over different subnets: 12345 gives 200 + 45 and
        // 246, so 10.245.246. The octets stay within 200 to 249 and 0 to 249.
        m_subnet = QStringLiteral("10.%1.%2").arg(200 + pid % 50).arg((pid / 50) % 250);
        const QString simEnd = QStringLiteral("vhs%1").arg(pid % 100000);
        const QString cliEnd = QStringLiteral("vhc%1").arg(pid % 100000);
        // The order counts: an end is moved into its namespace before it is renamed to eth0, so it
        // cannot clash with an eth0 of the host, and the addresses are then added by the new name.
        const QList<QStringList> steps = {
            {"netns", "add", m_sim},
            {"netns", "add", m_client},
            {"link", "add", simEnd, "type", "veth", "peer", "name", cliEnd},
            {"link", "set", simEnd, "netns", m_sim},
            {"link", "set", cliEnd, "netns", m_client},
            {"-n", m_sim, "link", "set", "dev", simEnd, "name", "eth0"},
            {"-n", m_client, "link", "set", "dev", cliEnd, "name", "eth0"},
            {"-n", m_sim, "addr", "add", deviceIp() + "/24", "dev", "eth0"},
            {"-n", m_client, "addr", "add", clientIp() + "/24", "dev", "eth0"},
            {"-n", m_client, "link", "add", "wlan0", "type", "veth", "peer", "name", "wlan0peer"},
            {"-n", m_client, "addr", "add", "192.168.77.5/24", "dev", "wlan0"},
        };
        for (const QStringList &step : steps) {
            const QString error = ip(step);
            if (!error.isEmpty()) {
                cleanupTestCase();
                QSKIP(qPrintable(QStringLiteral("cannot build the test network: ") + error));
            }
        }
        for (const QString &ns : {m_sim, m_client}) {
            for (const QString &dev : {QStringLiteral("lo"), QStringLiteral("eth0")})
                QVERIFY2(ip({"-n", ns, "link", "set", dev, "up"}).isEmpty(), "link up");
        }
        QVERIFY(ip({"-n", m_client, "link", "set", "wlan0", "up"}).isEmpty());
        // A veth end has a carrier only while its peer is up, so both are raised to make wlan0 a
        // live decoy.
        QVERIFY(ip({"-n", m_client, "link", "set", "wlan0peer", "up"}).isEmpty());

        devicesim::SimConfig config;
        config.address = QHostAddress(deviceIp());
        config.sn = QStringLiteral("SIM-NETNS-1");
        m_thread = std::make_unique<SimThread>(QStringLiteral("/var/run/netns/") + m_sim, config);
        m_thread->start();
        QVERIFY(m_thread->ready.tryAcquire(1, 10000));
        QVERIFY2(m_thread->error.isEmpty(), qPrintable(m_thread->error));

        // This thread, and the client threads it starts from now on, live in the client namespace.
        m_originalNs = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        // The handle is taken before the move below; afterwards the same path would name the
        // client namespace.
        QVERIFY(m_originalNs >= 0);
        QVERIFY(enterNamespace(QStringLiteral("/var/run/netns/") + m_client));
    }

    void cleanupTestCase()
    {
        if (m_thread) {
            m_thread->quit();
            m_thread->wait(10000);
        }
        if (m_originalNs >= 0) {
            ::setns(m_originalNs, CLONE_NEWNET);
            ::close(m_originalNs);
            m_originalNs = -1;
        }
        // The results are ignored: after a partial build, or on a second call, the namespaces may
        // not exist.
        ip({"netns", "del", m_sim});
        ip({"netns", "del", m_client});
    }

    void registersWithTheSameSubnetAddress()
    {
        DeviceClients &api = DeviceClients::instance();
        const ServiceInfo player{.name = QStringLiteral("Lab"), .hostName = deviceIp(), .address = deviceIp(), .port = 5000};
        api.http().setMdnsDevice(player);
        vhtest::runCoro([&]() -> QCoro::Task<> {
            const auto local = co_await NetworkUtils::getLocalIPAddress(deviceIp());
            VH_CO_COMPARE(local.value_or(QString()), clientIp());
            const auto noTarget = co_await NetworkUtils::getLocalIPAddress(std::nullopt);
            VH_CO_VERIFY(noTarget.has_value());

            const ConnectionResponse response = co_await api.connection().connectToMdnsDevice(player);
            VH_CO_COMPARE(response.code, 200);
            VH_CO_COMPARE(response.phoneIp.value_or(QString()), clientIp());
            const auto probe = co_await api.connection().probeServiceCapabilities();
            VH_CO_COMPARE(int(probe.status), int(ServiceCapabilitiesProbeStatus::available));
            VH_CO_VERIFY(co_await NetworkUtils::isDeviceHttpServiceHealthy(deviceIp(), 5000, 2000ms));
            VH_CO_COMPARE((co_await NetworkUtils::getDeviceHttpSerialNumber(deviceIp(), 5000)).value_or(QString()),
                          QStringLiteral("SIM-NETNS-1"));
        }, 30000);
        api.http().clearMdnsDevice();

        // run() fills the request list as it ends, so the thread is stopped and waited for before
        // the list is read.
        m_thread->quit();
        QVERIFY(m_thread->wait(10000));
        bool sawRegistration = false;
        for (const auto &request : std::as_const(m_thread->requests)) {
            QCOMPARE(request.peer.toString(), clientIp());
            if (request.path == u"/service/connection") {
                QCOMPARE(request.queryValue(QStringLiteral("ip")), clientIp());
                sawRegistration = true;
            }
        }
        QVERIFY(sawRegistration);
    }
};

VH_TEST_CLASS(ApiNetnsTest)
#include "api_netns_test.moc"
