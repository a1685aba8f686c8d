/*
 * Drives DualMdnsScanner over the test network and looks at three views of it: the library
 * scanner, the raw multicast scanner and the merged device list. Two tests start a peer, run a
 * coroutine that polls with waitUntil() until the player shows up, and stop the peer afterwards.
 * The third needs no peer and checks how overlapping starts and stops are put in order. Timings
 * are set before startScanning() in every coroutine that changes them.
 */
#include "data/services/dual_mdns_scanner.h"

#include "mdns_test_network.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

using namespace std::chrono_literals;

namespace {

// Polls every 20 ms and suspends in between, so the event loop can go on serving sockets and
// timers. The condition is tested before the clock: one that already holds returns true without a
// sleep, and a timeout returns false instead of failing the test, so callers have to check the
// result. The function is taken by value and lives in the coroutine frame, but whatever it
// captures by reference must outlast the await.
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

// Both scanners against a stock responder on the other end of a veth pair.
class MdnsDiscoveryPeerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!MdnsTestNetwork::instance().available())
            QSKIP(qPrintable(MdnsTestNetwork::instance().reason()));
    }

    void bothScannersFindThePlayerAndTheMergeGivesOne()
    {
        QString error;
        auto peer = MdnsTestNetwork::instance().startZeroconfPeer(
            {QStringLiteral("{\"name\":\"Kitchen Player\",\"server\":\"kitchen-player.local.\",\"port\":5000,"
                            "\"properties\":{\"device_model\":\"VX-200\",\"sn\":\"SN0002\"}}")},
            &error);
        QVERIFY2(peer, qPrintable(error));
        ::vhtest::runCoro([&]() -> QCoro::Task<> { return findBody(); }, 30000);
        MdnsTestNetwork::stopPeer(peer.get());
    }

    // The first complete answer lists the player at once: the merge delay only holds later answers.
    void firstAnswerListedWithoutTheMergeDelay()
    {
        QString error;
        auto peer = MdnsTestNetwork::instance().startZeroconfPeer(
            {QStringLiteral("{\"name\":\"Hall Player\",\"server\":\"hall-player.local.\",\"port\":5000,"
                            "\"properties\":{\"device_model\":\"VX-200\",\"sn\":\"SN0003\"}}")},
            &error);
        QVERIFY2(peer, qPrintable(error));
        ::vhtest::runCoro([&]() -> QCoro::Task<> { return firstAnswerBody(); }, 30000);
        MdnsTestNetwork::stopPeer(peer.get());
    }

    // The lambda is not a coroutine itself; it only hands on the task, so its captures need not
    // survive the suspensions inside the body.
    void startWhileScanningWaitsAndStopEmpties() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return lifecycleBody(); }, 15000); }

private:
    QCoro::Task<> findBody()
    {
        // Declared before the scanner because its callbacks write to these locals; destruction
        // runs in reverse order, so they outlive it.
        QList<ServiceInfo> found;
        int changes = 0;
        DualMdnsScanner scanner([&](const ServiceInfo &d) { found.append(d); }, [](const ServiceInfo &) {},
                                [&](const QList<ServiceInfo> &) { ++changes; });
        MdnsDeviceScanner::Timings lib;
        lib.lookupLimit = 700ms;
        scanner.libraryScanner().setTimings(lib);
        co_await scanner.startScanning();
        VH_CO_VERIFY(scanner.isScanning());

        // Both scanners must have heard the player before the reads below, since first() needs a
        // list that is not empty.
        VH_CO_VERIFY(co_await waitUntil([&] { return !scanner.libraryScanner().discoveredDevices().isEmpty()
                                                    && !scanner.multicastScanner().discoveredDevices().isEmpty(); }, 15000));
        const ServiceInfo viaLibrary = scanner.libraryScanner().discoveredDevices().first();
        VH_CO_COMPARE(viaLibrary.name, QStringLiteral("Kitchen Player"));
        VH_CO_COMPARE(viaLibrary.address, MdnsTestNetwork::peerAddress());
        VH_CO_COMPARE(viaLibrary.hostName, QStringLiteral("kitchen-player.local"));
        VH_CO_COMPARE(viaLibrary.sn, std::optional<QString>(QStringLiteral("SN0002")));
        VH_CO_COMPARE(viaLibrary.model, std::optional<QString>(QStringLiteral("VX-200")));
        VH_CO_COMPARE(viaLibrary.attributes.value(QStringLiteral("device_model")), QStringLiteral("VX-200"));
        // The raw record is checked for name, address and port only; serial number and model are
        // expected from the library record.
        const ServiceInfo viaRaw = scanner.multicastScanner().discoveredDevices().first();
        VH_CO_COMPARE(viaRaw.name, QStringLiteral("Kitchen Player"));
        VH_CO_COMPARE(viaRaw.address, MdnsTestNetwork::peerAddress());
        VH_CO_COMPARE(viaRaw.port, qint64(5000));

        // The size alone could be right too early: a record without a serial number may be listed
        // under its address first and give way to the one with the serial later. Waiting for both
        // conditions skips that stage.
        VH_CO_VERIFY(co_await waitUntil([&] { return scanner.devices().size() == 1 && scanner.devices().first().sn; }, 3000));
        VH_CO_COMPARE(scanner.devices().size(), qsizetype(1));
        VH_CO_COMPARE(scanner.devices().first().sn, std::optional<QString>(QStringLiteral("SN0002")));
        VH_CO_VERIFY(changes >= 1);
        co_await scanner.stopScanning();
        VH_CO_VERIFY(!scanner.isScanning());
        // Stopping also clears the merged list, so no player stays listed from an ended scan.
        VH_CO_VERIFY(scanner.devices().isEmpty());
    }

    QCoro::Task<> firstAnswerBody()
    {
        int found = 0;
        DualMdnsScanner scanner([&](const ServiceInfo &) { ++found; }, [](const ServiceInfo &) {}, [](const QList<ServiceInfo> &) {});
        DualMdnsScanner::Timings t;
        t.mergeDelay = 60s; // longer than the test: only an immediate listing can show the player
        scanner.setTimings(t);
        co_await scanner.startScanning();
        // Either scanner will do here, as the first answer from any side has to be enough for the
        // listing checked next.
        VH_CO_VERIFY(co_await waitUntil([&] { return !scanner.libraryScanner().discoveredDevices().isEmpty()
                                                    || !scanner.multicastScanner().discoveredDevices().isEmpty(); }, 15000));
        // One second against a merge delay of 60 s: a listing that waited for the delay would time
        // out here.
        VH_CO_VERIFY(co_await waitUntil([&] { return scanner.devices().size() == 1; }, 1000));
        VH_CO_COMPARE(scanner.devices().first().address, MdnsTestNetwork::peerAddress());
        VH_CO_COMPARE(found, 1);
        co_await scanner.stopScanning();
    }

    QCoro::Task<> lifecycleBody()
    {
        DualMdnsScanner scanner([](const ServiceInfo &) {}, [](const ServiceInfo &) {}, [](const QList<ServiceInfo> &) {});
        DualMdnsScanner::Timings t;
        t.autoStop = 400ms;
        scanner.setTimings(t);
        // A QCoro task begins to run when it is called, not when it is awaited, so this start is
        // already under way when the next line asks for another.
        auto first = scanner.startScanning();
        co_await scanner.startScanning(); // waits for the queued start, starts nothing new
        VH_CO_VERIFY(scanner.isScanning());
        VH_CO_VERIFY(scanner.multicastScanner().isScanning());
        // The task is still awaited, so it is finished before the next round of calls begins.
        co_await first;
        // A stop during a start: the start ends silently, the stop runs after it.
        auto restart = scanner.stopScanning();
        // Three overlapping calls are issued before any of them is awaited. They have to take
        // effect in call order, so the last one decides and all three scanning flags checked below
        // must be false.
        auto again = scanner.startScanning();
        auto stop = scanner.stopScanning();
        co_await restart;
        co_await again;
        co_await stop;
        VH_CO_VERIFY(!scanner.isScanning());
        VH_CO_VERIFY(!scanner.multicastScanner().isScanning());
        VH_CO_VERIFY(!scanner.libraryScanner().isScanning());
        // The automatic stop after the (shortened) scan time.
        co_await scanner.startScanning();
        // Nothing here calls stop; the 400 ms set above must end the scan. The raw scanner is
        // polled separately because it may finish a little after the merged scanner's own flag has
        // changed.
        VH_CO_VERIFY(co_await waitUntil([&] { return !scanner.isScanning(); }, 3000));
        VH_CO_VERIFY(co_await waitUntil([&] { return !scanner.multicastScanner().isScanning(); }, 3000));
    }
};

VH_TEST_CLASS(MdnsDiscoveryPeerTest)
#include "mdns_discovery_peer_test.moc"
