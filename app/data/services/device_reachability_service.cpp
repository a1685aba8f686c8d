#include "data/services/device_reachability_service.h"

#include "core/utils/log_utils.h"

#include <QCoro/QCoroAbstractSocket>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

#include <memory>

namespace {

QByteArray restartRequest(const QString &ip, quint16 port)
{
    return QByteArrayLiteral("GET /device/restartApp HTTP/1.1\r\nHost: ") + ip.toUtf8() + ':' + QByteArray::number(port)
        + QByteArrayLiteral("\r\nConnection: close\r\n\r\n");
}

// The status code of an HTTP status line, or nullopt when the line is not one.
std::optional<int> statusOf(const QByteArray &line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/"))
        return std::nullopt;
    bool ok = false;
    const int status = parts[1].toInt(&ok);
    return ok ? std::optional<int>(status) : std::nullopt;
}

QString connectFailure(const QTcpSocket &socket)
{
    if (socket.error() == QAbstractSocket::UnknownSocketError)
        return QStringLiteral("connection timed out");
    return socket.errorString();
}

QString joined(const char *prefix, const QString &value) { return QString::fromUtf8(prefix) + value; }

} // namespace

DeviceReachabilityService &DeviceReachabilityService::instance()
{
    static DeviceReachabilityService *service = new DeviceReachabilityService;
    return *service;
}

DeviceReachabilityService::DeviceReachabilityService(QObject *parent)
    : QObject(parent)
{
}

void DeviceReachabilityService::stopMonitoring()
{
    m_target.reset();
    LogUtils::i(QStringLiteral("[Reachability] 停止监控"));
}

QCoro::Task<bool> DeviceReachabilityService::restartDeviceService(QString ip)
{
    LogUtils::i(joined("[Reachability] 调用 /device/restartApp: ", ip));
    const Timings timings = m_timings;
    const QByteArray request = restartRequest(ip, kDevicePort);
    // A one-off connection: the API client's pool may hold the very socket that hangs.
    auto socket = std::make_unique<QTcpSocket>();
    QString failure;
    std::optional<int> status;
    const QHostAddress address(ip);
    bool connected = false;
    if (address.isNull()) {
        failure = QStringLiteral("invalid address");
    } else {
        connected = co_await qCoro(socket.get()).connectToHost(address, kDevicePort, QIODevice::ReadWrite, timings.connect);
        if (!connected)
            failure = connectFailure(*socket);
    }
    if (connected) {
        socket->write(request);
        QElapsedTimer elapsed;
        elapsed.start();
        QByteArray head;
        // Only the status line is read; the body is left unread.
        while (!head.contains('\n')) {
            const qint64 left = timings.responseHead.count() - elapsed.elapsed();
            if (left <= 0) {
                failure = QStringLiteral("response timed out");
                break;
            }
            if (socket->state() != QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0) {
                failure = QStringLiteral("connection closed");
                break;
            }
            if (socket->bytesAvailable() == 0)
                co_await qCoro(socket.get()).waitForReadyRead(std::chrono::milliseconds(left));
            head += socket->read(4096 - head.size());
            if (head.size() >= 4096)
                break;
        }
        if (failure.isEmpty()) {
            status = statusOf(head.left(head.indexOf('\n')));
            if (!status)
                failure = QStringLiteral("malformed response");
        }
    }
    socket->abort();
    if (!status) {
        LogUtils::w(joined("[Reachability] restartApp 调用失败: ", failure));
        co_return false;
    }
    LogUtils::i(joined("[Reachability] restartApp 响应: ", QString::number(*status)));
    co_return *status >= 200 && *status <= 299;
}
