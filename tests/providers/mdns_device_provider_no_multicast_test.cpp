#include "mdns_device_provider_test_support.h"

#include "core/services/diagnostic_log_service.h"
#include "core/utils/network_utils.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

using namespace mdnstest;

namespace {

const QString kMdnsDeviceProviderNoMulticastHost = QStringLiteral("127.0.0.231");

// A computer whose only multicast interface has gone: no group can be joined, and the
// default interface is not to be used.
class NoJoinableInterface : public NetworkInterfaceProvider {
public:
    QList<NetworkInterfaceEntry> interfaces() override { return {}; }
    QList<MulticastInterfaceEntry> multicastInterfaces() override
    {
        return {MulticastInterfaceEntry{QStringLiteral("gone0"), 999999, QStringLiteral("10.0.0.9"), false}};
    }
};

} // namespace

// Discovery that cannot start: the scan's failure is a plain warning in the log, never an
// uncaught error, and a device typed in by address still connects.
class MdnsProviderNoMulticastTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_logDir;
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    static QString logText()
    {
        QFile log(DiagnosticLogService::instance().logPath(0));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QCoro::Task<> body()
    {
        Rig rig;
        MdnsDeviceProvider &p = *rig.provider;
        const qsizetype before = logText().size();
        // The start-up reconnect's fallback, a search and a network change each try to scan.
        for (const QString &reason : {QStringLiteral("last_device_reconnect_fallback"), QStringLiteral("device_search"),
                                      QStringLiteral("network_restored")})
            co_await p.discovery().startScanning(reason);
        VH_CO_VERIFY(!p.discovery().isScanning());
        VH_CO_VERIFY(p.errorMessage().has_value());
        VH_CO_VERIFY2(p.errorMessage()->contains(QStringLiteral("cannot join the mDNS group"))
                          || p.errorMessage()->contains(QStringLiteral("无法加入mDNS组播组")),
                      qPrintable(*p.errorMessage()));
        const QString text = logText().mid(before);
        VH_CO_VERIFY2(!text.contains(QStringLiteral("uncaught error")), qPrintable(text));
        VH_CO_VERIFY2(!text.contains(QStringLiteral("[ERROR]")), qPrintable(text));
        // Every attempt fails the same way; the log warns of it once.
        VH_CO_COMPARE(text.count(QStringLiteral("[MdnsDeviceProvider] 启动扫描失败")), qsizetype(3));
        VH_CO_COMPARE(text.count(QStringLiteral("[WARN] [MdnsDeviceProvider] 启动扫描失败")), qsizetype(1));

        // The manual address path is untouched by it.
        VH_CO_VERIFY(co_await p.connectToDeviceByIp(kMdnsDeviceProviderNoMulticastHost));
        VH_CO_VERIFY(p.isHttpMainPathUsable());
        VH_CO_COMPARE(p.currentDevice()->address, kMdnsDeviceProviderNoMulticastHost);
        p.dispose();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(DiagnosticLogService::instance().initialize(m_logDir.path()));
        devicesim::SimConfig config;
        config.address = QHostAddress(kMdnsDeviceProviderNoMulticastHost);
        config.sn = QStringLiteral("SIM-NM-1");
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        NetworkUtils::setInterfaceProvider(std::make_shared<NoJoinableInterface>());
    }
    void cleanupTestCase()
    {
        NetworkUtils::setInterfaceProvider(nullptr);
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }

    void failedScanWarnsAndLeavesTheManualPathOpen() { vhtest::runCoro([this]() -> QCoro::Task<> { return body(); }, 30000); }
};

VH_TEST_CLASS(MdnsProviderNoMulticastTest)
#include "mdns_device_provider_no_multicast_test.moc"
