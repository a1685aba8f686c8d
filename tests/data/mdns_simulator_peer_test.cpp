#include "data/services/dual_mdns_scanner.h"

#include "mdns_test_network.h"
#include "sim_mdns_responder.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

using namespace std::chrono_literals;

// The simulator's responder on this host's own 5353, beside both scanners: an SN-less
// player with a TXT variant and a port of its own.
class MdnsSimulatorPeerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!MdnsTestNetwork::instance().available())
            QSKIP(qPrintable(MdnsTestNetwork::instance().reason()));
    }

    void scannersFindTheSimulatedPlayer() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return body(); }, 30000); }

private:
    static QCoro::Task<bool> waitUntil(std::function<bool()> done, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > timeoutMs)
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
        a.txt = {{QStringLiteral("device_model"), QStringLiteral("X9")}, {QStringLiteral("device_sn"), QStringLiteral(" ")}};
        responder.setAnnouncement(a);
        QString error;
        VH_CO_VERIFY2(responder.start(QHostAddress(MdnsTestNetwork::localAddress()), &error), qPrintable(error));

        DualMdnsScanner scanner([](const ServiceInfo &) {}, [](const ServiceInfo &) {}, [](const QList<ServiceInfo> &) {});
        MdnsDeviceScanner::Timings lib;
        lib.lookupLimit = 500ms;
        scanner.libraryScanner().setTimings(lib);
        co_await scanner.startScanning();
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
        VH_CO_COMPARE(DualMdnsScanner::_deviceKey(scanner.devices().first()),
                      std::optional<QString>(QStringLiteral("ip:") + MdnsTestNetwork::localAddress()));
        VH_CO_VERIFY(responder.questionsAnswered() > 0);
        co_await scanner.stopScanning();
        responder.stop();
    }
};

VH_TEST_CLASS(MdnsSimulatorPeerTest)
#include "mdns_simulator_peer_test.moc"
