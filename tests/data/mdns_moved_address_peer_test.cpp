/*
 * Lets a simulated player change its address during a scan and checks that the library scanner,
 * the raw scanner and the merged list all follow. initTestCase() puts the second address on lan0
 * and cleanupTestCase() takes it off again, so the responder can move to it while body() runs.
 * body() first waits for the player at its old address, then moves it, then checks each scanner
 * before the merge that is built from both.
 */
#include "data/services/dual_mdns_scanner.h"

#include "mdns_test_network.h"
#include "sim_mdns_responder.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

using namespace std::chrono_literals;

namespace {

const QString kMovedAddress = QStringLiteral("10.77.0.3");

// True only if the program ended within five seconds, did not crash and returned 0. A program that
// cannot be started fails in waitForFinished(). The call blocks the thread, which is why it stays
// in setup and cleanup, outside the coroutine.
bool ip(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ip"), args);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool hasAddress(const QList<ServiceInfo> &devices, const QString &address)
{
    return std::any_of(devices.begin(), devices.end(), [&](const ServiceInfo &d) { return d.address == address; });
}

} // namespace

// A player that takes a new address on the private LAN: the simulator's responder follows it,
// and both scanners and their merge see the player at the new address.
class MdnsMovedAddressPeerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The skip has to come first: it returns before the ip command below can change an
        // interface outside the private network.
        if (!MdnsTestNetwork::instance().available())
            QSKIP(qPrintable(MdnsTestNetwork::instance().reason()));
        // The second address lives in this test's own namespace only.
        QVERIFY(ip({QStringLiteral("addr"), QStringLiteral("add"), kMovedAddress + QStringLiteral("/24"), QStringLiteral("dev"),
                    QStringLiteral("lan0")}));
    }
    void cleanupTestCase()
    {
        // Without the network no address was added, so there is nothing to remove. The result is
        // ignored.
        if (MdnsTestNetwork::instance().available())
            ip({QStringLiteral("addr"), QStringLiteral("del"), kMovedAddress + QStringLiteral("/24"), QStringLiteral("dev"),
                QStringLiteral("lan0")});
    }

    void scannersFollowTheMovedPlayer() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return body(); }, 40000); }

private:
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
        a.instance = QStringLiteral("Wanderer");
        a.host = QStringLiteral("wanderer.local");
        a.txt = {{QStringLiteral("device_model"), QStringLiteral("VX-100")}, {QStringLiteral("sn"), QStringLiteral("SN-MOVE")}};
        // Set before start(), so the responder has a player to announce from the beginning.
        responder.setAnnouncement(a);
        QString error;
        VH_CO_VERIFY2(responder.start(QHostAddress(MdnsTestNetwork::localAddress()), &error), qPrintable(error));

        DualMdnsScanner scanner([](const ServiceInfo &) {}, [](const ServiceInfo &) {}, [](const QList<ServiceInfo> &) {});
        MdnsDeviceScanner::Timings lib;
        lib.lookupLimit = 500ms;
        scanner.libraryScanner().setTimings(lib);
        co_await scanner.startScanning();
        const QString first = MdnsTestNetwork::localAddress();
        // The old address must be listed before the move; otherwise a find at the new address
        // would not show that anything was followed.
        VH_CO_VERIFY(co_await waitUntil([&] { return scanner.devices().size() == 1 && scanner.devices().first().address == first; }, 15000));

        responder.moveTo(QHostAddress(kMovedAddress));
        VH_CO_VERIFY2(co_await waitUntil([&] { return hasAddress(scanner.multicastScanner().discoveredDevices(), kMovedAddress); }, 15000),
                      "the raw scanner reads the sender address");
        VH_CO_VERIFY2(co_await waitUntil([&] { return hasAddress(scanner.libraryScanner().discoveredDevices(), kMovedAddress); }, 15000),
                      "the library scanner reads the A record");
        // The player, by its serial number, at the address heard last; the raw scanner's SN-less
        // record of the old address only ages out by the presence rules.
        auto moved = [&] {
            // Kept in a local so that begin() and end() belong to the same list. Serial and
            // address must match on one record: the new address alone could come from a raw record
            // without a serial, and an empty sn never equals the text.
            const QList<ServiceInfo> devices = scanner.devices();
            return std::any_of(devices.begin(), devices.end(), [](const ServiceInfo &d) {
                return d.sn == QStringLiteral("SN-MOVE") && d.address == kMovedAddress;
            });
        };
        VH_CO_VERIFY(co_await waitUntil(moved, 5000));
        // Reads as "if it has this serial, it is at the new address". A record without a serial at
        // the old address passes; SN-MOVE still listed there fails.
        for (const ServiceInfo &d : scanner.devices())
            VH_CO_VERIFY2(d.sn != QStringLiteral("SN-MOVE") || d.address == kMovedAddress, qPrintable(d.toString()));
        co_await scanner.stopScanning();
        responder.stop();
    }
};

VH_TEST_CLASS(MdnsMovedAddressPeerTest)
#include "mdns_moved_address_peer_test.moc"
