#include "data/services/network_diagnostic_service.h"

#include "core/platform/platform_plugins.h"
#include "core/utils/device_connectivity_policy.h"
#include "core/utils/log_utils.h"
#include "core/utils/network_utils.h"

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpSocket>

QString NetworkDiagnosticResult::toString() const
{
    QStringList parts;
    if (data) {
        for (auto it = data->cbegin(); it != data->cend(); ++it)
            parts.append(it.key() + QStringLiteral(": ") + it.value().toString());
    }
    const QString dataText = data ? QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}") : QStringLiteral("null");
    return QStringLiteral("NetworkDiagnosticResult(success: %1, step: %2, message: %3, data: %4)")
        .arg(success ? QStringLiteral("true") : QStringLiteral("false"), step, message, dataText);
}

NetworkDiagnosticService &NetworkDiagnosticService::instance()
{
    static NetworkDiagnosticService service;
    return service;
}

QCoro::Task<QList<NetworkDiagnosticResult>> NetworkDiagnosticService::runFullDiagnostic(ServiceInfo device)
{
    QList<NetworkDiagnosticResult> results;
    results.append(co_await checkLocalNetwork(device.address));
    if (!results.last().success)
        co_return results;
    results.append(co_await checkIpConnectivity(device.address, device.port));
    if (!results.last().success)
        co_return results;
    results.append(co_await checkPortAndProtocol(device.address, device.port));
    co_return results;
}

QCoro::Task<NetworkDiagnosticResult> NetworkDiagnosticService::checkLocalNetwork(QString deviceAddress)
{
    LogUtils::i(QStringLiteral("[NetworkDiagnostic] 步骤1：检查本机网络基础"));
    try {
        const QList<ConnectivityKind> kinds = PlatformPlugins::connectivity().current();
        // A wired link puts a desktop on the LAN just as Wi-Fi does; a device on this
        // computer's loopback needs neither.
        if (!DeviceConnectivityPolicy::reachesLocalNetwork(kinds, deviceAddress))
            co_return NetworkDiagnosticResult{false, QStringLiteral("step1_wifi_check"),
                                              QStringLiteral("未连接WiFi，请打开WiFi并连接到局域网"), std::nullopt};
        // The address the computer presents toward the device (its loopback one for a device there).
        const std::optional<QString> target = deviceAddress.trimmed().isEmpty() ? std::nullopt
                                                                                : std::optional<QString>(deviceAddress.trimmed());
        const auto ip = co_await NetworkUtils::getLocalIPAddress(target);
        if (!ip || ip->isEmpty())
            co_return NetworkDiagnosticResult{false, QStringLiteral("step1_ip_check"),
                                              QStringLiteral("IP获取失败，请检查WiFi连接或重启路由器"), std::nullopt};
        if (*ip == QLatin1String("0.0.0.0") || ip->startsWith(QLatin1String("169.254.")))
            co_return NetworkDiagnosticResult{false, QStringLiteral("step1_ip_invalid"),
                                              QStringLiteral("IP地址无效(") + *ip + QStringLiteral(")，请重启路由器或重新连接WiFi"),
                                              std::nullopt};
        LogUtils::i(QStringLiteral("[NetworkDiagnostic] 本机网络检查通过: IP=") + *ip);
        co_return NetworkDiagnosticResult{true, QStringLiteral("step1_complete"), QStringLiteral("本机网络正常"),
                                          QVariantMap{{QStringLiteral("localIp"), *ip}}};
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what());
        LogUtils::w(QStringLiteral("[NetworkDiagnostic] 本机网络检查失败: ") + why);
        co_return NetworkDiagnosticResult{false, QStringLiteral("step1_error"), QStringLiteral("网络检查失败: ") + why, std::nullopt};
    }
}

QCoro::Task<NetworkDiagnosticResult> NetworkDiagnosticService::checkIpConnectivity(QString address, qint64 port)
{
    LogUtils::i(QStringLiteral("[NetworkDiagnostic] 步骤3：检查IP层连通性 - %1:%2").arg(address).arg(port));
    try {
        QList<qint64> times;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QElapsedTimer watch;
            watch.start();
            bool connected = false;
            {
                QTcpSocket socket;
                socket.connectToHost(address, quint16(port));
                connected = co_await qCoro(socket).waitForConnected(m_timings.pingLimit);
                socket.abort();
            }
            const qint64 ms = watch.elapsed();
            if (connected) {
                times.append(ms);
                LogUtils::i(QStringLiteral("[NetworkDiagnostic] Ping #%1: %2ms").arg(attempt).arg(ms));
            } else {
                LogUtils::i(QStringLiteral("[NetworkDiagnostic] Ping #%1: 超时").arg(attempt));
            }
            if (attempt < 3)
                co_await QCoro::sleepFor(m_timings.pingPause);
        }
        double sum = 0;
        for (qint64 t : std::as_const(times))
            sum += double(t);
        const double average = times.isEmpty() ? 0.0 : sum / double(times.size());
        const double loss = 1.0 - double(times.size()) / 3.0;
        if (!times.isEmpty()) {
            LogUtils::i(QStringLiteral("[NetworkDiagnostic] IP连通性检查通过: 平均延迟=%1ms, 丢包率=%2%")
                            .arg(average, 0, 'f', 1)
                            .arg(loss * 100.0, 0, 'f', 1));
            co_return NetworkDiagnosticResult{true, QStringLiteral("step3_complete"), QStringLiteral("IP连通性正常"),
                                              QVariantMap{{QStringLiteral("deviceIp"), address},
                                                          {QStringLiteral("devicePort"), port},
                                                          {QStringLiteral("avgLatency"), average},
                                                          {QStringLiteral("packetLoss"), loss},
                                                          {QStringLiteral("successCount"), int(times.size())},
                                                          {QStringLiteral("totalCount"), 3}}};
        }
        co_return NetworkDiagnosticResult{
            false, QStringLiteral("step3_all_timeout"),
            QStringLiteral("设备IP无法触达（全部超时），请检查：\n1. 设备是否已开机\n2. 设备IP是否已变动\n3. 路由器防火墙设置"),
            QVariantMap{{QStringLiteral("deviceIp"), address}, {QStringLiteral("devicePort"), port}, {QStringLiteral("packetLoss"), 1.0}}};
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what());
        LogUtils::w(QStringLiteral("[NetworkDiagnostic] IP连通性检查失败: ") + why);
        co_return NetworkDiagnosticResult{false, QStringLiteral("step3_error"), QStringLiteral("IP连通性检查失败: ") + why, std::nullopt};
    }
}

QCoro::Task<NetworkDiagnosticResult> NetworkDiagnosticService::checkPortAndProtocol(QString address, qint64 port)
{
    LogUtils::i(QStringLiteral("[NetworkDiagnostic] 步骤4：检查端口与协议握手 - %1:%2").arg(address).arg(port));
    try {
        const QVariantMap data{{QStringLiteral("deviceIp"), address}, {QStringLiteral("devicePort"), port}};
        if (co_await NetworkUtils::isTcpReachable(address, int(port), m_timings.portLimit)) {
            LogUtils::i(QStringLiteral("[NetworkDiagnostic] 端口与协议检查通过"));
            co_return NetworkDiagnosticResult{true, QStringLiteral("step4_complete"), QStringLiteral("端口与协议正常"), data};
        }
        co_return NetworkDiagnosticResult{
            false, QStringLiteral("step4_tcp_refused"),
            QStringLiteral("TCP连接被拒绝，可能原因：\n1. 设备服务未启动\n2. 设备服务崩溃\n3. 端口号不正确"), data};
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what());
        LogUtils::w(QStringLiteral("[NetworkDiagnostic] 端口与协议检查失败: ") + why);
        co_return NetworkDiagnosticResult{false, QStringLiteral("step4_error"), QStringLiteral("端口与协议检查失败: ") + why, std::nullopt};
    }
}
