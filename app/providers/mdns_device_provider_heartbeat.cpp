#include "providers/mdns_device_provider.h"

#include "providers/mdns_device_provider_p.h"

#include "core/utils/error_text.h"
#include "core/utils/network_utils.h"
#include "core/utils/task_utils.h"

using namespace mdnsprovider;

namespace {

bool sameListedDevice(const ServiceInfo &a, const ServiceInfo &b)
{
    const QString snA = a.sn ? a.sn->trimmed() : QString();
    const QString snB = b.sn ? b.sn->trimmed() : QString();
    if (!snA.isEmpty() && !snB.isEmpty())
        return snA == snB;
    return a.address == b.address;
}

QString lastSuccessText(std::optional<qint64> monotonicAt, qint64 monotonicNow)
{
    if (!monotonicAt)
        return QStringLiteral("none");
    return QDateTime::currentDateTime().addMSecs(*monotonicAt - monotonicNow).toString(Qt::ISODateWithMs);
}

QString failureLine(int failures, int threshold, const QString &text)
{
    return cat(QStringLiteral("[HTTP主连接] 心跳失败("), QString::number(failures), QStringLiteral("/"), QString::number(threshold),
               QStringLiteral("): "), text);
}

QString skipLine(bool recentBusiness, int count)
{
    return cat(QStringLiteral("[HTTP主连接] 跳过独立心跳: reason="),
               recentBusiness ? QStringLiteral("recent_business_success") : QStringLiteral("business_request_in_flight"),
               QStringLiteral(", count="), QString::number(count));
}

} // namespace

std::chrono::milliseconds MdnsDeviceProvider::_beatInterval() const
{
    return m_isAppForeground ? m_timings.heartbeatForeground : m_timings.heartbeatBackground;
}

void MdnsDeviceProvider::_startHttpHeartbeat()
{
    _stopHttpHeartbeat();
    if (m_isHttpMainConnected)
        m_heartbeatFailurePolicy.recordSuccess();
    m_offlineRetryIndex = 0;
    _scheduleHttpHeartbeat(_beatInterval());
}

void MdnsDeviceProvider::_scheduleHttpHeartbeat(std::chrono::milliseconds delay)
{
    if (m_isDisposed || !m_currentDevice)
        return;
    delete m_httpHeartbeatTimer;
    m_httpHeartbeatTimer = new QTimer(this);
    m_httpHeartbeatTimer->setSingleShot(true);
    connect(m_httpHeartbeatTimer, &QTimer::timeout, this, [this] {
        m_httpHeartbeatTimer->deleteLater();
        m_httpHeartbeatTimer = nullptr;
        runDetached(_sendHttpHeartbeat(), QStringLiteral("http heartbeat"));
    });
    m_httpHeartbeatTimer->start(delay);
}

void MdnsDeviceProvider::_stopHttpHeartbeat()
{
    delete m_httpHeartbeatTimer;
    m_httpHeartbeatTimer = nullptr;
    ++m_heartbeatGeneration;
    m_isHeartbeatInFlight = false;
    m_heartbeatFailurePolicy.reset();
    m_offlineRetryIndex = 0;
    m_skippedHeartbeatCount = 0;
}

std::chrono::milliseconds MdnsDeviceProvider::_nextOfflineRetryDelay()
{
    const QList<std::chrono::milliseconds> &ladder = m_timings.offlineRetryLadder;
    const int last = int(ladder.size()) - 1;
    const std::chrono::milliseconds delay = ladder.at(qMin(m_offlineRetryIndex, last));
    if (m_offlineRetryIndex < last)
        ++m_offlineRetryIndex;
    return delay;
}

QCoro::Task<bool> MdnsDeviceProvider::_sendHttpHeartbeat()
{
    if (!m_currentDevice || m_isDisposed)
        co_return false;
    if (m_isHeartbeatInFlight)
        co_return !m_isConnecting && m_isDeviceReachable && m_isHttpMainConnected;

    const bool recent = m_heartbeatFailurePolicy.hasRecentBusinessSuccess();
    std::optional<qint64> oldest;
    if (const std::optional<QDateTime> startedAt = api().http().oldestActiveDeviceHttpRequestStartedAt())
        oldest = monotonicNow() - qMax<qint64>(0, startedAt->msecsTo(QDateTime::currentDateTimeUtc()));
    const bool inFlight = m_heartbeatFailurePolicy.shouldSuppressForBusinessRequestInFlight(oldest);
    if (m_isHttpMainConnected && m_isDeviceReachable && (recent || inFlight)) {
        ++m_skippedHeartbeatCount;
        if (m_skippedHeartbeatCount == 1 || m_skippedHeartbeatCount % 15 == 0)
            logInfo(skipLine(recent, m_skippedHeartbeatCount));
        _scheduleHttpHeartbeat(_beatInterval());
        co_return true;
    }

    m_skippedHeartbeatCount = 0;
    delete m_httpHeartbeatTimer;
    m_httpHeartbeatTimer = nullptr;
    m_isHeartbeatInFlight = true;
    const int generation = m_heartbeatGeneration;
    const ServiceInfo device = *m_currentDevice;
    QPointer<MdnsDeviceProvider> self(this);
    auto stale = [&]() {
        return !self || m_isDisposed || m_heartbeatGeneration != generation || !m_currentDevice
            || !_isSameIdentity(*m_currentDevice, device);
    };
    auto end = [&](bool result) {
        if (self && m_heartbeatGeneration == generation)
            m_isHeartbeatInFlight = false;
        return result;
    };

    QString failure;
    try {
        const bool onSubnet = co_await _isDeviceOnCurrentSubnet(device, QStringLiteral("heartbeat"));
        if (stale())
            co_return end(false);
        if (!onSubnet) {
            _markCurrentDeviceSubnetMismatch(device);
            _scheduleHttpHeartbeat(_nextOfflineRetryDelay());
            co_return end(false);
        }
        m_isDeviceReachable = true;
        const bool healthy =
            co_await NetworkUtils::isDeviceHttpServiceHealthy(device.address, int(device.effectivePort()), m_timings.healthProbeTimeout);
        if (stale())
            co_return end(false);
        if (healthy) {
            _recordHttpMainSuccess(device, QStringLiteral("http_heartbeat"));
            logInfo(cat(QStringLiteral("[HTTP主连接] HTTP健康检查成功: "), device.address));
            _scheduleHttpHeartbeat(_beatInterval());
            co_return end(true);
        }
        failure = QStringLiteral("设备 HTTP 健康接口均不可用");
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self || m_isDisposed || m_heartbeatGeneration != generation)
        co_return end(false);
    const HttpHeartbeatFailureDecision decision = m_heartbeatFailurePolicy.recordFailure();
    logWarn(failureLine(m_heartbeatFailurePolicy.consecutiveFailures(), m_heartbeatFailurePolicy.failureThreshold(), failure));
    if (decision == HttpHeartbeatFailureDecision::retry) {
        _scheduleHttpHeartbeat(m_timings.heartbeatRetry);
        co_return end(false);
    }
    if (decision == HttpHeartbeatFailureDecision::keepOnline && m_isHttpMainConnected) {
        logInfo(cat(QStringLiteral("[HTTP主连接] 弱网软失败，保留在线状态: lastSuccess="),
                    lastSuccessText(m_heartbeatFailurePolicy.lastSuccessAt(), monotonicNow())));
        _scheduleHttpHeartbeat(_beatInterval());
        co_return end(false);
    }
    if (m_isHttpMainConnected) {
        logWarn(QStringLiteral("[HTTP主连接] 心跳连续失败，标记HTTP控制面不可用"));
        _setHttpMainUnavailable(QStringLiteral("heartbeat_failed"));
    }
    _scheduleHttpHeartbeat(_nextOfflineRetryDelay());
    co_return end(false);
}

void MdnsDeviceProvider::_recordHttpMainSuccess(const ServiceInfo &device, const QString &source, bool isBusinessEvidence)
{
    if (m_isDisposed || !m_currentDevice || device.address != m_currentDevice->address || !_isSameIdentity(device, *m_currentDevice))
        return;
    const bool wasDown = !m_isHttpMainConnected;
    const int failures = m_heartbeatFailurePolicy.consecutiveFailures();
    if (isBusinessEvidence)
        m_heartbeatFailurePolicy.recordBusinessSuccess();
    else
        m_heartbeatFailurePolicy.recordSuccess();
    m_offlineRetryIndex = 0;
    m_isHttpMainConnected = true;
    _markDeviceOnline(*m_currentDevice);
    if (failures > 0)
        logInfo(cat(QStringLiteral("[HTTP主连接] 合法HTTP响应关闭软失败窗口: "), source));
    if (!wasDown)
        return;
    logInfo(cat(QStringLiteral("[HTTP主连接] 设备已通过HTTP响应恢复在线: "), source));
    _notify();
    const QString reason = cat(source, QStringLiteral("_recovered"));
    runDetached(ensureHttpMainConnectionRegistration(reason, false, true), QStringLiteral("registration after recovery"));
    if (onHttpMainConnected)
        onHttpMainConnected(reason);
    if (m_realtime.m_isRealtimeSessionRequested && !m_realtime.isWebSocketConnected())
        runDetached(m_realtime.ensureRealtimeSession(reason, true, true), QStringLiteral("realtime session after recovery"));
}

void MdnsDeviceProvider::_handleDeviceHttpSuccess(const DeviceHttpSuccessEvent &event)
{
    if (m_isDisposed || !m_currentDevice || !m_isDeviceReachable)
        return;
    if (event.host != m_currentDevice->address || event.port != int(m_currentDevice->effectivePort())
        || event.deviceEndpointGeneration != api().http().deviceEndpointGeneration())
        return;
    _recordHttpMainSuccess(*m_currentDevice, QStringLiteral("business_http:") + event.path, true);
}

void MdnsDeviceProvider::_setHttpMainUnavailable(const QString &reason, bool notify)
{
    m_isHttpMainConnected = false;
    m_realtime._cancelRealtimeSessionRecovery(QStringLiteral("http_unavailable_") + reason, false);
    _resetServiceCapabilities();
    m_playbackCommands._resetNowPlayingV2State();
    logWarn(QStringLiteral("[HTTP主连接] HTTP控制面不可用，原因: ") + reason);
    if (notify)
        _notify();
}

void MdnsDeviceProvider::_markCurrentDeviceSubnetMismatch(const ServiceInfo &device)
{
    const bool wasReachable = m_isDeviceReachable;
    m_isDeviceReachable = false;
    if (!m_isHttpMainConnected && !m_realtime.m_isRealtimeSessionRequested && !m_realtime.isWebSocketConnected()) {
        ServiceInfo copy = device;
        _markDeviceOffline(copy);
        if (m_currentDevice && sameListedDevice(*m_currentDevice, device))
            m_currentDevice->isOnline = false;
        if (wasReachable)
            _notify();
        return;
    }
    _setDeviceFullyOffline(device, QStringLiteral("subnet_mismatch"));
}

void MdnsDeviceProvider::_setDeviceFullyOffline(const ServiceInfo &device, const QString &reason)
{
    const bool httpWasUp = m_isHttpMainConnected;
    const bool sessionWanted = m_realtime.m_isRealtimeSessionRequested || m_realtime.isWebSocketConnected();
    _setHttpMainUnavailable(reason, false);
    ServiceInfo copy = device;
    _markDeviceOffline(copy);
    if (m_currentDevice && sameListedDevice(*m_currentDevice, device))
        m_currentDevice->isOnline = false;
    m_realtime._closeRealtimeSessionRequest(QStringLiteral("device_offline_") + reason);
    ws().disconnect();
    if ((httpWasUp || sessionWanted) && onDeviceDisconnected)
        onDeviceDisconnected();
    logWarn(QStringLiteral("[HTTP主连接] 设备离线，原因: ") + reason);
    _notify();
}

void MdnsDeviceProvider::_markDeviceOnline(ServiceInfo &device)
{
    device.isOnline = true;
    device.lastSeen = QDateTime::currentDateTime();
    for (ServiceInfo &listed : m_discovery.m_discoveredDevices) {
        if (sameListedDevice(listed, device)) {
            listed.isOnline = true;
            listed.lastSeen = device.lastSeen;
        }
    }
}

void MdnsDeviceProvider::_markDeviceOffline(ServiceInfo &device)
{
    device.isOnline = false;
    for (ServiceInfo &listed : m_discovery.m_discoveredDevices) {
        if (listed.isOnline && sameListedDevice(listed, device))
            listed.isOnline = false;
    }
}

QCoro::Task<bool> MdnsDeviceProvider::checkHttpMainConnectionNow(QString reason)
{
    if (!m_currentDevice || m_isDisposed)
        co_return false;
    QPointer<MdnsDeviceProvider> self(this);
    logInfo(cat(QStringLiteral("[HTTP主连接] 立即检查设备状态: "), reason));
    delete m_httpHeartbeatTimer;
    m_httpHeartbeatTimer = nullptr;
    const bool result = co_await _sendHttpHeartbeat();
    if (!self)
        co_return false;
    if (result && reason == QStringLiteral("app_foreground"))
        co_await ensureHttpMainConnectionRegistration(reason, false, true);
    co_return result;
}

QCoro::Task<bool> MdnsDeviceProvider::checkAndReconnectMainConnectionIfNeeded(HttpMainConnectionOrigin origin)
{
    QPointer<MdnsDeviceProvider> self(this);
    co_await initialize();
    if (!self || isManualDeviceSelectionActive())
        co_return false;
    const bool result = co_await connectToLastDevice(origin);
    co_return result;
}
