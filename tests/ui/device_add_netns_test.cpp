/*
 * Builds a small LAN from two network namespaces joined by a veth pair and tests device search and
 * network diagnostics across it. Simulated players run on their own thread inside one namespace,
 * while the test's main thread moves into the other, so traffic between them crosses the virtual
 * link. Setup has to create and address the link first, then start the players and wait for their
 * report, and then switch the main thread. Teardown stops the players, returns the main thread to
 * its first namespace and deletes both namespaces. The player configurations are shared by the
 * players' thread and the checks, which match what the screen shows against them.
 */
#include "device_add_test_support.h"

#include "core/utils/network_utils.h"
#include "data/services/network_diagnostic_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/page_route.h"
#include "kit/navigation/route_dismissal.h"
#include "screens/device_add/device_list_screen.h"
#include "support/coro_test.h"

#include "device_simulator.h"
#include "sim_mdns_responder.h"
#include "sim_players.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <fcntl.h>
#include <map>
#include <sched.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Runs the ip command and returns an empty string on success, otherwise a message holding the
// arguments and the cause. The process's own error string fills in when stderr is empty, as when
// the program cannot be started.
QString ip(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return QStringLiteral("ip ") + arguments.join(u' ') + QStringLiteral(": ") + (err.isEmpty() ? process.errorString() : err);
    }
    return QString();
}

// Moves the calling thread alone into the namespace, since setns works per thread. Each thread
// that needs the namespace must therefore call this itself, before it opens sockets, because a
// socket stays in the namespace where it was created.
bool enterNamespace(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // CLONE_NEWNET makes the call fail if the file is some other kind of namespace. The descriptor
    // can be closed afterwards: membership does not depend on it.
    const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    return ok;
}

// The players' side of the LAN: a thread in the players' namespace running each player with
// its own multicast DNS announcement.
class PlayersThread : public QThread {
public:
    // Runs on the creating thread, so it just stores its arguments; the namespace switch and the
    // sockets wait for run().
    explicit PlayersThread(QString netns, QList<devicesim::SimConfig> players)
        : m_netns(std::move(netns))
        , m_players(std::move(players))
    {
    }

    // Released once on each path through run(), whether startup worked or not, so the waiting side
    // need not sit out its timeout after a failure.
    QSemaphore ready;
    // Written before ready is released and to be read only after acquiring it; that order is what
    // makes the unlocked access sound. Empty means all players started.
    QString error;

protected:
    void run() override
    {
        if (!enterNamespace(m_netns)) {
            error = QStringLiteral("cannot enter the players' namespace");
            ready.release();
            return;
        }
        // Locals of run(), so the simulators are created, served and destroyed on this thread,
        // whose event loop drives them.
        std::vector<std::unique_ptr<devicesim::DeviceSimulator>> sims;
        std::vector<std::unique_ptr<devicesim::SimMdnsResponder>> responders;
        for (const devicesim::SimConfig &config : std::as_const(m_players)) {
            auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
            if (!sim->start(&error))
                break;
            auto responder = std::make_unique<devicesim::SimMdnsResponder>();
            devicesim::SimMdnsResponder::Announcement a;
            a.instance = config.name;
            // A player named "Den" is announced with the host den.local.
            a.host = config.name.toLower() + QStringLiteral(".local");
            a.address = config.address;
            a.port = config.httpPort;
            a.txt = {{QStringLiteral("sn"), config.sn}, {QStringLiteral("device_model"), config.model}};
            responder->setAnnouncement(a);
            if (!responder->start(config.address, &error))
                break;
            sims.push_back(std::move(sim));
            responders.push_back(std::move(responder));
        }
        ready.release();
        if (error.isEmpty())
            exec();
        // Reached after quit() ends the event loop, or straight away after a failed start, when it
        // removes the players that did come up.
        responders.clear();
        sims.clear();
    }

private:
    QString m_netns;
    QList<devicesim::SimConfig> m_players;
};

} // namespace

// The search screen on a real LAN of two network namespaces: two players announce themselves by
// multicast DNS, the screen finds both through the connection manager's own scan and the user
// connects the second by a tap, under the real private-address and same-/24 rules.
class DeviceSearchNetnsTest : public QObject {
    Q_OBJECT
    QString m_dev;
    QString m_cli;
    QString m_subnet;
    // Descriptor of the main thread's first namespace; -1 means there is nothing to return to.
    int m_originalNs = -1;
    std::unique_ptr<PlayersThread> m_players;
    // Index 0 is the player at host 2, index 1 the one at host 3; the search test relies on this
    // order to turn an address into a name and serial number.
    QList<devicesim::SimConfig> m_configs;

    QString addr(int host) const { return m_subnet + u'.' + QString::number(host); }

    QCoro::Task<> foundAndConnectedBody()
    {
        deviceaddtest::Screen screen;
        // The real rules: the computer's own address toward the player from its interfaces.
        screen.mdns->dispose();
        // The old provider is destroyed before its replacement is built on the same socket and
        // preferences, and the new one is then published on the window in its place.
        screen.mdns.reset();
        MdnsDeviceProvider::Services services;
        services.webSocket = screen.ws.get();
        services.preferences = screen.prefs.get();
        services.connectivity = &screen.connectivity;
        services.localAddressFor = [](QString target) { return NetworkUtils::getLocalIPAddress(std::move(target)); };
        screen.mdns = std::make_unique<MdnsDeviceProvider>(services);
        AppScope::publish(screen.window.get(), screen.mdns.get());

        screen.root->push(new PageRoute([] {
            auto *base = new QWidget;
            base->setObjectName(QStringLiteral("modelSelectionStandIn"));
            return base;
        }));
        // Filled in when the route builds its page, hence the null check in the wait below.
        QPointer<DeviceListScreen> page;
        DeviceListScreen::Options options;
        options.timings.searchTimeout = 20s;
        screen.root->push(new DeviceAddPageRoute([&page, options]() -> DeviceAddPage * { return page = new DeviceListScreen(std::nullopt, options); },
                                                 QString::fromLatin1(DeviceListScreen::kRouteName)));
        const bool bothShown = co_await deviceaddtest::waitFor(
            [&] {
                if (!page)
                    return false;
                // Entries without a serial number do not count, so the wait lasts until both
                // players' details are in.
                int withSn = 0;
                for (const ServiceInfo &d : page->shownDevices())
                    withSn += d.sn.has_value() ? 1 : 0;
                return withSn == 2;
            },
            20s);
        VH_CO_VERIFY2(bothShown, "both announced players are listed");
        QStringList addresses;
        for (const ServiceInfo &d : page->shownDevices())
            addresses.append(d.address);
        // Players may answer in either order. Sorting as text is enough, as the addresses differ
        // only in a final 2 or 3.
        addresses.sort();
        VH_CO_COMPARE(addresses, (QStringList{addr(2), addr(3)}));
        // The first result is selected; the user taps the other card, then Connect.
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return page->selectedDevice().has_value() && screen.settled(); }, 3s));
        // Picks the player that is not selected, so the later check proves the tap changed the
        // selection: with host 2 selected, the target is host 3.
        const QString target = page->selectedDevice()->address == addr(2) ? addr(3) : addr(2);
        // The list lays its cards out after the results arrive: wait for the tapped one to stand.
        QAbstractButton *card = nullptr;
        const QString targetName = target == addr(2) ? m_configs.at(0).name : m_configs.at(1).name;
        const bool cardShown = co_await deviceaddtest::waitFor(
            [&] {
                for (QAbstractButton *b : page->findChildren<QAbstractButton *>(QStringLiteral("deviceSearchCard")))
                    if (b->isVisible() && b->accessibleName() == targetName)
                        card = b;
                return card != nullptr;
            },
            5s);
        // Gathered for the failure message, with hidden cards marked, to tell a missing card from
        // one not yet shown.
        QStringList names;
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>(QStringLiteral("deviceSearchCard")))
            names.append(b->accessibleName() + (b->isVisible() ? QString() : QStringLiteral(" (hidden)")));
        VH_CO_VERIFY2(cardShown, qPrintable(targetName + QStringLiteral(" among ") + names.join(QStringLiteral(", "))));
        QTest::mouseClick(card, Qt::LeftButton);
        VH_CO_COMPARE(page->selectedDevice()->address, target);
        QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("deviceSearchConnect")), Qt::LeftButton);
        VH_CO_VERIFY(co_await deviceaddtest::waitFor([&] { return screen.topName() == QStringLiteral("main_tab_view"); }, 15s));
        VH_CO_COMPARE(screen.mdns->currentDevice()->address, target);
        VH_CO_COMPARE(screen.mdns->currentDevice()->sn, std::optional<QString>(target == addr(2) ? m_configs.at(0).sn : m_configs.at(1).sn));
        // Ends the connection while the provider and the socket it borrows from the screen still
        // exist.
        co_await screen.mdns->disconnectDevice();
    }

    // Network detection toward an address of the LAN where nothing answers: every attempt waits
    // its whole limit (the packets go nowhere) and the step reports the device unreachable.
    QCoro::Task<> droppedPacketsBody()
    {
        NetworkDiagnosticService &service = NetworkDiagnosticService::instance();
        NetworkDiagnosticService::Timings t;
        t.pingLimit = 400ms;
        t.pingPause = 10ms;
        t.portLimit = 400ms;
        service.setTimings(t);
        // Three attempts of 400 ms less a tenth give a floor of 1080 ms, which an immediate
        // refusal would not reach.
        QElapsedTimer watch;
        watch.start();
        const NetworkDiagnosticResult result = co_await service.checkIpConnectivity(addr(9), 5000);
        // The service is a shared instance, so the default limits return before any check can end
        // this body early.
        service.setTimings(NetworkDiagnosticService::Timings());
        VH_CO_VERIFY(!result.success);
        VH_CO_COMPARE(result.step, QStringLiteral("step3_all_timeout"));
        VH_CO_VERIFY(result.data.has_value());
        VH_CO_COMPARE(result.data->value(QStringLiteral("packetLoss")).toDouble(), 1.0);
        // Each attempt waits out its limit; a coarse timer may end one a little early.
        VH_CO_VERIFY2(watch.elapsed() >= 3 * 400 * 9 / 10, qPrintable(QString::number(watch.elapsed())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("network namespaces need root");
        const qint64 pid = QCoreApplication::applicationPid();
        m_dev = QStringLiteral("vhsdev%1").arg(pid);
        m_cli = QStringLiteral("vhscli%1").arg(pid);
        // Derived from the process id so that parallel runs rarely collide: 12345 gives 12345 % 40
        // = 25 and 308 % 250 = 58, hence 10.225.58. The second octet stays within 200 to 239, the
        // third within 0 to 249.
        m_subnet = QStringLiteral("10.%1.%2").arg(200 + pid % 40).arg((pid / 40) % 250);
        // Both ends first appear in the current namespace and need distinct names there, at most
        // eight characters against Linux's limit of 15. Once moved apart, each can be called eth0.
        const QString devEnd = QStringLiteral("vsd%1").arg(pid % 100000);
        const QString cliEnd = QStringLiteral("vsc%1").arg(pid % 100000);
        // Order matters: the namespaces must exist before the ends move in, and moving precedes
        // renaming and addressing. Both player addresses sit on one interface, in the same /24 as
        // the client's.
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
        // A machine that cannot build the network skips the tests instead of failing them, after
        // removing what was already made.
        for (const QStringList &step : steps) {
            const QString error = ip(step);
            if (!error.isEmpty()) {
                cleanupTestCase();
                QSKIP(qPrintable(QStringLiteral("cannot build the test network: ") + error));
            }
        }
        // Interfaces in a new namespace start down, and the kernel refuses a route through a link
        // that is down, so the multicast route comes last. Without it multicast has no way out, as
        // there is no default route.
        for (const QString &ns : {m_dev, m_cli}) {
            for (const QString &dev : {QStringLiteral("lo"), QStringLiteral("eth0")})
                QVERIFY2(ip({"-n", ns, "link", "set", dev, "up"}).isEmpty(), "link up");
            QVERIFY2(ip({"-n", ns, "route", "add", "224.0.0.0/4", "dev", "eth0"}).isEmpty(), "multicast route");
        }
        devicesim::SimConfig first;
        first.address = QHostAddress(addr(2));
        first.name = QStringLiteral("Den");
        first.model = QStringLiteral("CORVI-R4");
        first.sn = QStringLiteral("SIM-LAN-1");
        m_configs = {first, devicesim::extraPlayerConfig(first, 1)};
        m_players = std::make_unique<PlayersThread>(QStringLiteral("/var/run/netns/") + m_dev, m_configs);
        m_players->start();
        QVERIFY(m_players->ready.tryAcquire(1, 10000));
        QVERIFY2(m_players->error.isEmpty(), qPrintable(m_players->error));

        // Opened before the switch, while the path still refers to the namespace to come back to.
        m_originalNs = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        QVERIFY(m_originalNs >= 0);
        QVERIFY(enterNamespace(QStringLiteral("/var/run/netns/") + m_cli));
        // Discovery here uses the namespace's own interfaces, not the tests' loopback-only default.
        NetworkUtils::setInterfaceProvider(NetworkUtils::systemInterfaceProvider());
        S::activate(QStringLiteral("en"));
    }

    // Must cope with a setup that stopped halfway and with being called again, so each part checks
    // its state or ignores failure.
    void cleanupTestCase()
    {
        if (m_players) {
            m_players->quit();
            m_players->wait(10000);
            m_players.reset();
        }
        NetworkUtils::setInterfaceProvider(nullptr);
        if (m_originalNs >= 0) {
            ::setns(m_originalNs, CLONE_NEWNET);
            ::close(m_originalNs);
            m_originalNs = -1;
        }
        // Results are ignored because the namespace may not exist. Deleting one also destroys the
        // veth end inside it, and with it the peer.
        ip({"netns", "del", m_dev});
        ip({"netns", "del", m_cli});
    }

    void networkDetectionTowardDroppedPackets() { vhtest::runCoro([this] { return droppedPacketsBody(); }, 30000); }
    // The limit exceeds the body's own waits, 20 + 3 + 5 + 15 = 43 s, so a stuck step fails at its
    // own check first.
    void twoAnnouncedPlayersFoundAndOneConnectedByATap() { vhtest::runCoro([this] { return foundAndConnectedBody(); }, 90000); }
};

VH_TEST_CLASS(DeviceSearchNetnsTest)
#include "device_add_netns_test.moc"
