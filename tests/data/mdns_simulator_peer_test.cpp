/*
 * Checks mDNS discovery end to end against a simulated player or DAC, which is either a responder
 * object in this process or the separate velmora-devicesim executable. All cases use the address
 * of the shared MdnsTestNetwork, so initTestCase has to bring that network up first and skips the
 * class when it can't. The slots are synchronous and hand a coroutine to runCoro; the coroutine
 * starts a scanner, polls its device list through waitUntil, compares the records and then shuts
 * the scanner down. Executables are started from the same thread, so they live in the namespace
 * the scanners listen in.
 */
#include "data/services/dual_mdns_scanner.h"
#include "data/services/mdns_device_scanner.h"

#include "mdns_test_network.h"
#include "sim_mdns_responder.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

using namespace std::chrono_literals;

// The simulator's responder on this host's own 5353, beside both scanners: an SN-less
// player with a TXT variant and a port of its own.
class MdnsSimulatorPeerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The first call to instance() builds the network and moves this thread into its own
        // namespace, which must happen before a case opens a socket or starts a process. A skip in
        // initTestCase makes Qt Test skip the other slots too.
        if (!MdnsTestNetwork::instance().available())
            QSKIP(qPrintable(MdnsTestNetwork::instance().reason()));
    }

    void scannersFindTheSimulatedPlayer() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return body(); }, 30000); }

    // The executable announces itself when asked; it runs in this test's namespace.
    void executableAnnouncesByFlag()
    {
        const QString exe = vhtest::binaryDir() + QStringLiteral("/bin/velmora-devicesim");
        if (!QFileInfo(exe).isExecutable())
            QSKIP("velmora-devicesim is not built in this tree");
        QProcess sim;
        sim.setProcessChannelMode(QProcess::MergedChannels);
        sim.start(exe, {QStringLiteral("--address"), MdnsTestNetwork::localAddress(), QStringLiteral("--mdns"), QStringLiteral("--songs"),
                        QStringLiteral("0"), QStringLiteral("--name"), QStringLiteral("Study"), QStringLiteral("--sn"), QStringLiteral("SN-EXE")});
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // Ends on the readiness line, after 5 s, or as soon as the process is gone, so an early
        // crash doesn't use up the whole wait. The channels are merged, so text on stderr counts
        // as well.
        while (!out.contains("Press Ctrl-C") && t.elapsed() < 5000 && sim.state() != QProcess::NotRunning) {
            sim.waitForReadyRead(100);
            out += sim.readAll();
        }
        QVERIFY2(out.contains("mDNS"), out.constData());
        ::vhtest::runCoro([&]() -> QCoro::Task<> { return executableBody(); }, 30000);
        // The simulator has to keep running until the scan is over. terminate() only asks it to
        // quit, so the wait confirms the exit before the QProcess goes out of scope.
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
    }

    // A DAC's scan sees the DAC beside a player, never the player.
    void dacScanFindsOnlyTheDac() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return dacBody(); }, 30000); }

    void dacExecutableAnnouncesByFlag()
    {
        const QString exe = vhtest::binaryDir() + QStringLiteral("/bin/velmora-devicesim");
        if (!QFileInfo(exe).isExecutable())
            QSKIP("velmora-devicesim is not built in this tree");
        QProcess sim;
        sim.setProcessChannelMode(QProcess::MergedChannels);
        // findDac expects the 8181 given here, so the discovered record must carry the port from
        // the flag.
        sim.start(exe, {QStringLiteral("--kind"), QStringLiteral("dac"), QStringLiteral("--address"), MdnsTestNetwork::localAddress(),
                        QStringLiteral("--http-port"), QStringLiteral("8181"), QStringLiteral("--https-port"), QStringLiteral("0"),
                        QStringLiteral("--name"), QStringLiteral("Desk DAC"), QStringLiteral("--mdns")});
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // Waits for the service type itself, because that is the text the check below needs.
        while (!out.contains("_undok._tcp") && t.elapsed() < 5000 && sim.state() != QProcess::NotRunning) {
            sim.waitForReadyRead(100);
            out += sim.readAll();
        }
        QVERIFY2(out.contains("_undok._tcp"), out.constData());
        ::vhtest::runCoro([&]() -> QCoro::Task<> { return findDac(QStringLiteral("Desk DAC"), 8181); }, 30000);
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
    }

private:
    // Shared by both DAC cases. The name is taken by value so that it is kept in the coroutine
    // frame; a reference would dangle once the calling lambda has returned and its temporary
    // string is gone.
    QCoro::Task<> findDac(QString name, qint64 port)
    {
        MdnsDeviceScanner scanner([](const ServiceInfo &) {}, [](const QList<ServiceInfo> &) {}, QStringLiteral("_undok._tcp"), nullptr,
                                  std::chrono::seconds(1));
        MdnsDeviceScanner::Timings lib;
        lib.lookupLimit = 500ms;
        scanner.setTimings(lib);
        co_await scanner.startScanning();
        VH_CO_VERIFY(co_await waitUntil([&] { return !scanner.discoveredDevices().isEmpty(); }, 15000));
        // Give a wrongly matched player time to show up too.
        co_await QCoro::sleepFor(1500ms);
        const QList<ServiceInfo> found = scanner.discoveredDevices();
        // Exactly one record proves both halves: the DAC was found, and a player on the same
        // address was not listed under this service type.
        VH_CO_COMPARE(found.size(), qsizetype(1));
        VH_CO_COMPARE(found.first().name, name);
        VH_CO_COMPARE(found.first().address, MdnsTestNetwork::localAddress());
        VH_CO_COMPARE(found.first().port, port);
        co_await scanner.dispose();
    }

    // Runs two responders on one address that differ in service type. The player keeps the default
    // type and port of Announcement, and a scan that listed it as well would give two records
    // where findDac accepts one.
    QCoro::Task<> dacBody()
    {
        devicesim::SimMdnsResponder player;
        devicesim::SimMdnsResponder::Announcement p;
        p.instance = QStringLiteral("Den");
        p.host = QStringLiteral("den.local");
        p.address = QHostAddress(MdnsTestNetwork::localAddress());
        p.txt = {{QStringLiteral("device_model"), QStringLiteral("X9")}, {QStringLiteral("sn"), QStringLiteral("SN-P")}};
        player.setAnnouncement(p);
        devicesim::SimMdnsResponder dac;
        devicesim::SimMdnsResponder::Announcement d;
        d.serviceType = QStringLiteral("_undok._tcp");
        d.instance = QStringLiteral("Study DAC");
        d.host = QStringLiteral("velmora-dac.local");
        d.port = 80;
        d.address = QHostAddress(MdnsTestNetwork::localAddress());
        dac.setAnnouncement(d);
        QString error;
        VH_CO_VERIFY2(player.start(QHostAddress(MdnsTestNetwork::localAddress()), &error), qPrintable(error));
        VH_CO_VERIFY2(dac.start(QHostAddress(MdnsTestNetwork::localAddress()), &error), qPrintable(error));
        // Both responders stay up until findDac returns, so the player can still answer during the
        // extra wait in there.
        co_await findDac(QStringLiteral("Study DAC"), 80);
        dac.stop();
        player.stop();
    }

    QCoro::Task<> executableBody()
    {
        DualMdnsScanner scanner([](const ServiceInfo &) {}, [](const ServiceInfo &) {}, [](const QList<ServiceInfo> &) {});
        MdnsDeviceScanner::Timings lib;
        lib.lookupLimit = 500ms;
        scanner.libraryScanner().setTimings(lib);
        co_await scanner.startScanning();
        // A record may turn up before its serial number is known, so the wait asks for both a
        // single merged entry and an SN. The size test comes first and keeps first() away from an
        // empty list.
        VH_CO_VERIFY(co_await waitUntil([&] { return scanner.devices().size() == 1 && scanner.devices().first().sn; }, 15000));
        const ServiceInfo found = scanner.devices().first();
        VH_CO_COMPARE(found.sn, std::optional<QString>(QStringLiteral("SN-EXE")));
        VH_CO_COMPARE(found.name, QStringLiteral("Study"));
        VH_CO_COMPARE(found.address, MdnsTestNetwork::localAddress());
        // The executable was started without a port flag, so 5000 is the port it announces by
        // itself.
        VH_CO_COMPARE(found.port, qint64(5000));
        co_await scanner.stopScanning();
    }

    // Tests the condition before the first sleep, so one that already holds costs no time.
    // Sleeping with co_await instead of blocking keeps the event loop running, which the scanners
    // and the in-process responder on this thread need to make progress. The lambdas capture by
    // reference; that holds because the awaiting coroutine stays suspended, with its locals alive,
    // until this one finishes.
    static QCoro::Task<bool> waitUntil(std::function<bool()> done, int timeoutMs)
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

    QCoro::Task<> body()
    {
        devicesim::SimMdnsResponder responder;
        devicesim::SimMdnsResponder::Announcement a;
        a.instance = QStringLiteral("Den");
        a.host = QStringLiteral("den.local");
        a.port = 5123;
        // The serial number is present but holds a single space, which sets up the address
        // fallback checked at the end.
        a.txt = {{QStringLiteral("device_model"), QStringLiteral("X9")}, {QStringLiteral("device_sn"), QStringLiteral(" ")}};
        responder.setAnnouncement(a);
        QString error;
        VH_CO_VERIFY2(responder.start(QHostAddress(MdnsTestNetwork::localAddress()), &error), qPrintable(error));

        DualMdnsScanner scanner([](const ServiceInfo &) {}, [](const ServiceInfo &) {}, [](const QList<ServiceInfo> &) {});
        MdnsDeviceScanner::Timings lib;
        lib.lookupLimit = 500ms;
        scanner.libraryScanner().setTimings(lib);
        co_await scanner.startScanning();
        // Asks each scanner separately, since the merged list could be filled by one of them while
        // the other has heard nothing.
        VH_CO_VERIFY(co_await waitUntil([&] { return !scanner.libraryScanner().discoveredDevices().isEmpty()
                                                    && !scanner.multicastScanner().discoveredDevices().isEmpty(); }, 15000));
        const ServiceInfo viaLibrary = scanner.libraryScanner().discoveredDevices().first();
        VH_CO_COMPARE(viaLibrary.port, qint64(5123));
        VH_CO_COMPARE(viaLibrary.model, std::optional<QString>(QStringLiteral("X9")));
        VH_CO_COMPARE(viaLibrary.address, MdnsTestNetwork::localAddress());
        const ServiceInfo viaRaw = scanner.multicastScanner().discoveredDevices().first();
        VH_CO_COMPARE(viaRaw.name, QStringLiteral("Den"));
        VH_CO_COMPARE(viaRaw.port, qint64(5123)); // SRV in the answers this time
        // A blank SN is no SN: both records meet under the address.
        VH_CO_VERIFY(co_await waitUntil([&] { return scanner.devices().size() == 1; }, 3000));
        // Without a usable serial number the key is built from the address, here ip:10.77.0.1. If
        // the two scanners' records had different keys, the list would hold two entries.
        VH_CO_COMPARE(DualMdnsScanner::_deviceKey(scanner.devices().first()),
                      std::optional<QString>(QStringLiteral("ip:") + MdnsTestNetwork::localAddress()));
        // Finding a record doesn't show by itself that a query was answered; the counter does.
        VH_CO_VERIFY(responder.questionsAnswered() > 0);
        co_await scanner.stopScanning();
        responder.stop();
    }
};

VH_TEST_CLASS(MdnsSimulatorPeerTest)
#include "mdns_simulator_peer_test.moc"
