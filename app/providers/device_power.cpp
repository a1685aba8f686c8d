/*
 * Carries out standby and restart: each command goes over HTTP first and falls back to the
 * WebSocket, and local state is torn down only once one of the two routes has taken it. Standby
 * then puts a timed hold on the device key, which _isForcedOffline answers for. Restart instead
 * starts a timer, and when it fires a detached coroutine tries to connect until it succeeds, is
 * superseded or runs out of time. A generation counter ties these steps together: raising it makes
 * an older reconnect loop stop at its next check. Every coroutine that uses the provider after a
 * wait has to check first that it still exists.
 */
#include "providers/device_power.h"

#include "providers/device_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/mdns_device_provider_p.h"

#include "core/utils/error_text.h"
#include "core/utils/task_utils.h"

#include <nlohmann/json.hpp>

using namespace mdnsprovider;

namespace {

// Both routes of the restart build their payload from this one map, so the HTTP body and the
// WebSocket text cannot drift apart. The ordered type keeps the keys in the order they are
// inserted.
nlohmann::ordered_json restartMap()
{
    nlohmann::ordered_json map;
    map["type"] = "changeDevicesSettings";
    map["operate"] = "restartDevice";
    return map;
}

// Matches on the message text, ignoring case: a connection error saying "Connection closed"
// counts, while "Connection refused" does not and is thrown on, so the caller tries the WebSocket.
bool closedByDevice(const ApiClientError &error)
{
    return error.kind() == ApiClientError::Kind::connectionError && error.message().contains(QStringLiteral("closed"), Qt::CaseInsensitive);
}

QString targetText(const ServiceInfo &target)
{
    return cat(target.name, QStringLiteral(" ("), target.address, QStringLiteral(":"), QString::number(target.port), QStringLiteral(")"));
}

} // namespace

// The device settings command; the settings group of the device client will offer it as its own call.
QCoro::Task<bool> DevicePower::_sendRestartCommand(QString deviceIp)
{
    ApiRequest request;
    request.method = "POST";
    request.path = DeviceHttpClient::directUrl(deviceIp, QStringLiteral("/settings/command"));
    request.jsonBody = restartMap();
    bool accepted = false;
    try {
        const ApiResponse response = co_await m_provider.api().http().send(std::move(request));
        const nlohmann::ordered_json &body = m_provider.api().http()._handleResponse(response);
        // The object check comes first, so a reply such as a bare string or an array is a refusal
        // and isCommandSuccess never sees it.
        accepted = body.is_object() && DeviceHttpClient::isCommandSuccess(body);
    } catch (const ApiClientError &error) {
        // The device may go down before it answers: a hang-up after the request left is success.
        if (!closedByDevice(error))
            throw;
        accepted = true;
    }
    co_return accepted;
}

QCoro::Task<bool> DevicePower::shutdownDeviceViaWebSocket(std::optional<ServiceInfo> device)
{
    // The provider may be destroyed while this coroutine is suspended. The QPointer then turns
    // null, and it must be tested before m_provider is used again.
    QPointer<MdnsDeviceProvider> self(&m_provider);
    std::optional<ServiceInfo> target = device;
    // An explicit device wins over the current one. With neither, the HTTP attempt is skipped and
    // the WebSocket is the only route left.
    if (!target)
        target = m_provider.m_currentDevice;
    if (target) {
        QString failure;
        bool accepted = false;
        try {
            accepted = co_await m_provider.api().remoteControl().shutdownDevice(target->address);
        } catch (const std::exception &error) {
            // An exception does not end the command. The text is kept only to tell an error from a
            // plain refusal in the log; both go on to the WebSocket.
            failure = errorText(error);
        }
        if (!self)
            co_return false;
        if (accepted) {
            logInfo(QStringLiteral("[HTTP主路径] 待机指令发送成功"));
            _applyShutdownDisconnect(target);
            co_return true;
        }
        if (failure.isEmpty())
            logWarn(QStringLiteral("[HTTP主路径] 待机指令发送失败，尝试WebSocket兜底"));
        else
            logWarn(cat(QStringLiteral("[HTTP主路径] 待机指令异常: "), failure));
    }
    if (!m_provider.m_realtime.isWebSocketConnected()) {
        logWarn(QStringLiteral("WebSocket未连接，无法发送关机指令"));
        co_return false;
    }
    const QString text = QStringLiteral(R"({"type":"shutdownDevice"})");
    if (!m_provider.ws().sendMessage(text)) {
        logWarn(QStringLiteral("WebSocket关机指令发送失败"));
        co_return false;
    }
    logInfo(cat(QStringLiteral("WebSocket关机指令发送成功: "), text));
    // A successful send is all that is known here, as no reply is awaited on this route. The
    // target may still be empty, which the callee handles.
    _applyShutdownDisconnect(target);
    co_return true;
}

QCoro::Task<bool> DevicePower::restartDeviceViaWebSocket(ServiceInfo device)
{
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const QString text = compactJson(restartMap());
    QString failure;
    bool accepted = false;
    try {
        accepted = co_await _sendRestartCommand(device.address);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // Checked before the result is looked at, because even the success path writes to the
    // provider.
    if (!self)
        co_return false;
    if (accepted) {
        logInfo(QStringLiteral("[HTTP主路径] 重启指令发送成功"));
        _applyRestartDisconnect(device);
        co_return true;
    }
    if (failure.isEmpty())
        logWarn(QStringLiteral("[HTTP主路径] 重启指令发送失败，尝试WebSocket兜底"));
    else
        logWarn(cat(QStringLiteral("[HTTP主路径] 重启指令异常: "), failure));
    if (!m_provider.m_realtime.isWebSocketConnected()) {
        logWarn(QStringLiteral("WebSocket未连接，无法发送重启指令"));
        co_return false;
    }
    if (!m_provider.ws().sendMessage(text)) {
        logWarn(QStringLiteral("WebSocket重启指令发送失败"));
        co_return false;
    }
    logInfo(cat(QStringLiteral("WebSocket重启指令发送成功: "), text));
    _applyRestartDisconnect(device);
    co_return true;
}

// The shared last step of both commands. It clears the current device, so callers must pass their
// own copy around and finish whatever needs the device key before they get here.
void DevicePower::_tearDownAfterPowerCommand()
{
    m_provider.m_isHttpMainConnected = false;
    m_provider.m_isDeviceReachable = false;
    m_provider.m_currentDevice.reset();
    m_provider.m_remoteCommands.m_lastShownPlayerDisplayMode.reset();
    m_provider._resetServiceCapabilities();
    m_provider.m_playbackCommands._resetNowPlayingV2State();
    m_provider.m_isConnecting = false;
    m_provider._stopHttpHeartbeat();
    m_provider.api().http().clearBonsoirDevice();
    m_provider.api().http().clearMdnsDevice();
    // The listener is optional. It runs after the state has been cleared, so it already sees no
    // current device, and the general notification follows last.
    if (m_provider.onDeviceDisconnected)
        m_provider.onDeviceDisconnected();
    m_provider._notify();
}

void DevicePower::_applyShutdownDisconnect(std::optional<ServiceInfo> device)
{
    // Has to be read before the teardown, which empties m_currentDevice. If there is no device at
    // all, the hold and the offline mark are skipped but the connection state is still cleared.
    if (!device)
        device = m_provider.m_currentDevice;
    m_provider.m_realtime._closeRealtimeSessionRequest(QStringLiteral("shutdown"));
    m_provider.ws().disconnect();
    if (device) {
        _registerForcedOffline(*device);
        m_provider._markDeviceOffline(*device);
    }
    _tearDownAfterPowerCommand();
}

// Unlike standby, this registers no forced-offline hold, since the player is expected back.
// Scheduling comes after the teardown because the reconnect loop ends as soon as it finds a
// current device.
void DevicePower::_applyRestartDisconnect(ServiceInfo device)
{
    m_provider.m_realtime._closeRealtimeSessionRequest(QStringLiteral("restart"));
    m_provider.ws().disconnect();
    m_provider._markDeviceOffline(device);
    _tearDownAfterPowerCommand();
    _scheduleRestartAutoReconnect(device);
}

// Works on a copy, so the entry that was just marked offline is not altered: the reconnect target
// alone is shown as online, seen now, and on its effective port.
ServiceInfo DevicePower::_copyRestartReconnectTarget(const ServiceInfo &device)
{
    ServiceInfo target = device;
    target.port = device.effectivePort();
    target.isOnline = true;
    target.lastSeen = QDateTime::currentDateTime();
    return target;
}

void DevicePower::_scheduleRestartAutoReconnect(const ServiceInfo &device)
{
    // Invalidates a reconnect loop that is already running, while the delete below stops one still
    // waiting on its timer. A second restart therefore leaves a single reconnect in play.
    const int generation = ++m_restartReconnectGeneration;
    delete m_restartReconnectTimer;
    const ServiceInfo target = _copyRestartReconnectTarget(device);
    // Integer division: a wait of 2500 ms is logged as 2 s. The timer itself uses the exact value.
    logInfo(cat(QStringLiteral("[重启自动重连] "), QString::number(m_provider.m_timings.restartReconnectWait.count() / 1000),
                QStringLiteral("s后开始尝试重连: "), targetText(target)));
    m_restartReconnectTimer = new QTimer(&m_provider);
    m_restartReconnectTimer->setSingleShot(true);
    QObject::connect(m_restartReconnectTimer, &QTimer::timeout, &m_provider, [this, target, generation] {
        // The timer is still emitting its signal here, so it must not be deleted directly.
        // Clearing the pointer next keeps a later cancel from deleting it a second time, and ends
        // the state that isRestartReconnectPending reports.
        m_restartReconnectTimer->deleteLater();
        m_restartReconnectTimer = nullptr;
        // The coroutine takes the target by value, so it keeps its own copy after this lambda is
        // destroyed along with the timer.
        runDetached(_runRestartAutoReconnect(target, generation), QStringLiteral("restart auto reconnect"));
    });
    m_restartReconnectTimer->start(m_provider.m_timings.restartReconnectWait);
}

QCoro::Task<> DevicePower::_runRestartAutoReconnect(ServiceInfo target, int generation)
{
    QPointer<MdnsDeviceProvider> self(&m_provider);
    // Fixed before scanning starts, so a slow scan start uses up part of the window instead of
    // extending it.
    const qint64 deadline = m_provider.monotonicNow() + m_provider.m_timings.restartReconnectWindow.count();
    if (!m_provider.m_discovery._isScanning()) {
        QString failure;
        try {
            co_await m_provider.m_discovery.startScanning(QStringLiteral("restart_auto_reconnect"));
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
        if (!self)
            co_return;
        // A failed scan start is only logged, because the loop can still try the address known
        // from before the restart.
        if (!failure.isEmpty())
            logWarn(cat(QStringLiteral("[重启自动重连] 启动扫描失败: "), failure));
    }
    int attempt = 0;
    // The null test must stay first, as the other conditions go through the provider.
    while (self && !m_provider.m_isDisposed && m_restartReconnectGeneration == generation) {
        if (m_provider.monotonicNow() >= deadline)
            break;
        // Another path, such as a manual connect, may have set a device during the pause; going on
        // would disturb that connection.
        if (m_provider.m_currentDevice) {
            logInfo(QStringLiteral("[重启自动重连] 当前设备已连接，结束自动重连"));
            co_return;
        }
        ServiceInfo candidate = target;
        const std::optional<ServiceInfo> found = m_provider._findDeviceForReconnect(target);
        // Looked up afresh on each attempt, so details discovered since the restart are picked up.
        // Without a match the original target is tried again.
        if (found)
            candidate = DeviceProvider::_mergeDeviceForReconnect(target, *found);
        ++attempt;
        logInfo(cat(QStringLiteral("[重启自动重连] 第"), QString::number(attempt), QStringLiteral("次尝试: "), candidate.address,
                    QStringLiteral(":"), QString::number(candidate.port)));
        MdnsDeviceProvider::ConnectOptions options;
        options.fromRestartAutoReconnect = true;
        options.requireExpectedIdentity = true;
        const bool connected = co_await m_provider.connectToDevice(candidate, options);
        // The wait for the connection can be long enough for a cancel or a new restart, so all
        // three conditions are tested again before the outcome is used.
        if (!self || m_provider.m_isDisposed || m_restartReconnectGeneration != generation)
            co_return;
        if (connected) {
            logInfo(cat(QStringLiteral("[重启自动重连] 重连成功: "), candidate.address));
            co_return;
        }
        const qint64 remaining = deadline - m_provider.monotonicNow();
        if (remaining <= 0)
            break;
        // The pause is cut to the time left: with 800 ms remaining and a pause of 2000 ms it
        // sleeps 800 ms, and the loop then ends at the deadline.
        co_await sleepFor(std::chrono::milliseconds(qMin<qint64>(m_provider.m_timings.restartReconnectPause.count(), remaining)));
    }
    // The loop also ends when the provider goes away or the generation changes, and neither of
    // those is a timeout, so the warning needs the same tests again.
    if (self && !m_provider.m_isDisposed && m_restartReconnectGeneration == generation)
        logWarn(QStringLiteral("[重启自动重连] 超时未恢复连接"));
}

void DevicePower::_cancelRestartAutoReconnect(const QString &reason)
{
    // Both steps are needed because the reconnect may be in either phase: the counter stops a
    // running loop at its next check, the delete stops a waiting timer. With nothing pending the
    // delete acts on null and does nothing. An empty reason cancels without a log line.
    ++m_restartReconnectGeneration;
    delete m_restartReconnectTimer;
    m_restartReconnectTimer = nullptr;
    if (!reason.isEmpty())
        logInfo(cat(QStringLiteral("[重启自动重连] 已取消: "), reason));
}

void DevicePower::_registerForcedOffline(const ServiceInfo &device)
{
    // A device without a key gets no hold. For one that has a key, a repeated standby replaces the
    // old end time: accepted at 10000 with a hold of 30000 ms, it lasts until 40000.
    if (const std::optional<QString> key = m_provider._deviceKey(device))
        m_forcedOfflineUntil.insert(*key, m_provider.monotonicNow() + m_provider.m_timings.forcedOfflineHold.count());
}

bool DevicePower::_isForcedOffline(const ServiceInfo &device, qint64 at)
{
    const std::optional<QString> key = m_provider._deviceKey(device);
    if (!key)
        return false;
    const auto it = m_forcedOfflineUntil.find(*key);
    if (it == m_forcedOfflineUntil.end())
        return false;
    // The end time itself no longer counts as held: with an end of 40000, 39999 is still offline
    // and 40000 is not. The pruning below uses the same boundary.
    if (it.value() > at)
        return true;
    // An expired entry is dropped on lookup, so this query can change the table; do not call it
    // while iterating over m_forcedOfflineUntil.
    m_forcedOfflineUntil.erase(it);
    return false;
}

void DevicePower::_pruneForcedOffline(qint64 at)
{
    for (auto it = m_forcedOfflineUntil.begin(); it != m_forcedOfflineUntil.end();) {
        if (it.value() <= at)
            it = m_forcedOfflineUntil.erase(it);
        else
            ++it;
    }
}

void DevicePower::_clearForcedOffline(const ServiceInfo &device)
{
    if (const std::optional<QString> key = m_provider._deviceKey(device))
        m_forcedOfflineUntil.remove(*key);
}

void DevicePower::_clearForcedOfflineByKey(const QString &key)
{
    // Surrounding spaces would make the lookup miss the stored key, and a blank key is ignored.
    const QString trimmed = key.trimmed();
    if (!trimmed.isEmpty())
        m_forcedOfflineUntil.remove(trimmed);
}
