/*
 * Opens, recovers and closes the WebSocket that goes with the provider's current HTTP device.
 * ensureRealtimeSession() makes the connection and marks the session as requested; that mark
 * decides whether a later drop is repaired. Status reports enter through
 * _handleWebSocketStatusChange(), which arms or cancels a single backoff timer, and the timer runs
 * _recoverRealtimeSession(), which calls ensureRealtimeSession() again. When the HTTP device
 * changes, the old socket is let go first and the session is restored on the new address after the
 * connect. The provider can be destroyed during an await, so the coroutines watch it through a
 * QPointer.
 */
#include "providers/device_realtime_session.h"

#include "providers/mdns_device_provider.h"
#include "providers/mdns_device_provider_p.h"

#include "core/utils/error_text.h"
#include "core/utils/task_utils.h"

using namespace mdnsprovider;

namespace {

// Every URL built here uses this port; only the host comes from the current device.
constexpr int kWebSocketPort = 5100;

// Whole seconds for the log only: the division truncates, so 1500 ms is printed as 1.
QString delaySeconds(std::chrono::milliseconds delay)
{
    return QString::number(delay.count() / 1000);
}

} // namespace

// The backoff is built from a default-constructed Timings, not from m_provider.m_timings, so
// durations set on the provider do not reach it through this constructor.
DeviceRealtimeSession::DeviceRealtimeSession(MdnsDeviceProvider &provider)
    : m_provider(provider)
    , m_realtimeReconnectBackoff(MdnsDeviceProvider::Timings().realtimeBackoff)
{
}

std::optional<QString> DeviceRealtimeSession::_currentWebSocketUrl() const
{
    if (!m_provider.m_currentDevice)
        return std::nullopt;
    return cat(QStringLiteral("ws://"), m_provider.m_currentDevice->address, QStringLiteral(":"), QString::number(kWebSocketPort));
}

std::optional<std::chrono::milliseconds> DeviceRealtimeSession::pendingRealtimeRecoveryDelay() const
{
    if (!m_realtimeRecoveryTimer)
        return std::nullopt;
    // This is the full interval the timer was armed with, not the time that is left.
    return m_realtimeRecoveryTimer->intervalAsDuration();
}

bool DeviceRealtimeSession::isWebSocketConnected() const
{
    if (!m_provider.m_isInitialized || m_lastWebSocketStatus != WebSocketConnectionStatus::connected || !m_provider.m_currentDevice)
        return false;
    // A connected status is not enough, since the socket may still belong to the previous player.
    // Its host must equal the current address.
    const std::optional<QString> host = m_provider.ws().serverHost();
    return host && *host == m_provider.m_currentDevice->address;
}

QCoro::Task<bool> DeviceRealtimeSession::ensureRealtimeSession(QString reason, bool forceReconnect, bool keepRequestedOnFailure)
{
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(cat(QStringLiteral("[MdnsDeviceProvider] HTTP主连接离线，无法建立实时会话("), reason, QStringLiteral(")")));
        co_return false;
    }
    // After each co_await this pointer must be tested before m_provider or a member is touched.
    QPointer<MdnsDeviceProvider> self(&m_provider);
    // The dereference relies on isHttpMainPathUsable() implying a current device. URL and address
    // are copied before the first await, so the whole attempt keeps one target even if the device
    // changes meanwhile.
    const QString url = *_currentWebSocketUrl();
    const QString address = m_provider.m_currentDevice->address;
    m_provider.ws().setSessionTargetHost(address, m_provider.m_currentDevice->sn.value_or(QString()));
    // Asks the socket itself, because m_lastWebSocketStatus can lag behind it.
    const bool connected = m_provider.ws().status() == WebSocketConnectionStatus::connected;
    bool result = false;
    QString failure;
    try {
        if (connected && !forceReconnect) {
            const std::optional<QString> host = m_provider.ws().serverHost();
            // An existing connection to the right host is reused. It only has to be marked as
            // requested, with automatic reconnecting turned on.
            if (host && *host == address) {
                m_isRealtimeSessionRequested = true;
                m_provider.ws().setAutoReconnectEnabled(true);
                co_return true;
            }
            logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 实时会话目标不一致("), reason, QStringLiteral("): "),
                        orText(host, QStringLiteral("null")), QStringLiteral(" != "), address, QStringLiteral("，重建WebSocket")));
            // A socket on another host is dropped even without forceReconnect, with a pause before
            // the new connect.
            m_provider.ws().disconnect();
            co_await sleepFor(m_provider.m_timings.realtimeReconnectPause);
        } else if (connected) {
            m_provider.ws().disconnect();
            co_await sleepFor(m_provider.m_timings.realtimeReconnectPause);
        }
        if (!self)
            co_return false;
        // Set before the connect, so that status reports arriving during the await already see the
        // session as wanted.
        m_isRealtimeSessionRequested = true;
        m_provider.ws().setAutoReconnectEnabled(true);
        m_provider.ws().resetReconnectState();
        logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 按需建立实时会话("), reason, QStringLiteral("): "), url));
        result = co_await m_provider.ws().connect(url);
        if (!self)
            co_return false;
        if (result) {
            // The status stream reports the connection a turn later; count it as known now.
            m_lastWebSocketStatus = m_provider.ws().status();
            // Must follow the status update above: the query is skipped unless
            // isWebSocketConnected() is true, and that reads m_lastWebSocketStatus.
            _requestDeviceInfoViaWebSocket();
        } else if (!keepRequestedOnFailure) {
            // A first request that fails is withdrawn, so nothing retries it. Recovery and restore
            // pass keepRequestedOnFailure and stay wanted.
            _closeRealtimeSessionRequest(cat(QStringLiteral("connect_failed_"), reason));
        }
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // The exception may have arrived after the provider was destroyed, so this test comes before
    // any cleanup.
    if (!self)
        co_return false;
    if (!failure.isEmpty()) {
        if (!keepRequestedOnFailure)
            _closeRealtimeSessionRequest(cat(QStringLiteral("connect_exception_"), reason));
        logWarn(cat(QStringLiteral("[MdnsDeviceProvider] 建立实时会话失败("), reason, QStringLiteral("): "), failure));
        co_return false;
    }
    co_return result;
}

QCoro::Task<> DeviceRealtimeSession::releaseRealtimeSession(QString reason)
{
    // The status counts too, because a socket can be open or trying without a request.
    if (m_isRealtimeSessionRequested || m_lastWebSocketStatus != WebSocketConnectionStatus::disconnected) {
        // The request is withdrawn before the disconnect. The disconnected report that follows
        // then fails _shouldRecoverRealtimeSession() and arms no timer.
        _closeRealtimeSessionRequest(cat(QStringLiteral("release_"), reason));
        logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 释放实时会话("), reason, QStringLiteral(")")));
        m_provider.ws().disconnect();
        co_return;
    }
    m_provider.ws().clearSessionTargetHost();
    _cancelRealtimeSessionRecovery(cat(QStringLiteral("release_idle_"), reason), true);
}

void DeviceRealtimeSession::_requestDeviceInfoViaWebSocket()
{
    if (!isWebSocketConnected())
        return;
    try {
        m_provider.ws().sendMessage(QStringLiteral(R"({"type":"queryConnectInfo"})"));
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("[设备信息] 发送设备信息查询失败: "), errorText(error)));
    }
}

bool DeviceRealtimeSession::_shouldRecoverRealtimeSession() const
{
    return !m_provider.m_isDisposed && m_isRealtimeSessionRequested && m_provider.isHttpMainPathUsable() && !isWebSocketConnected();
}

void DeviceRealtimeSession::_cancelRealtimeSessionRecovery(const QString &reason, bool reset)
{
    const bool pending = m_realtimeRecoveryTimer != nullptr;
    // Deleting the timer disarms it at once. This is not reached from the timer's own callback
    // before the pointer is cleared there.
    delete m_realtimeRecoveryTimer;
    m_realtimeRecoveryTimer = nullptr;
    // Outdates callbacks armed earlier: one that carries generation 4 does nothing once the
    // counter is 5.
    ++m_realtimeRecoveryGeneration;
    // Without a reset the delays go on from where they were, which suits a connection attempt that
    // has not succeeded yet.
    if (reset)
        m_realtimeReconnectBackoff.reset();
    if (pending)
        logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 取消实时会话重新建连: "), reason));
}

void DeviceRealtimeSession::_scheduleRealtimeSessionRecovery(const QString &reason)
{
    // At most one timer exists. While a recovery is running none is armed, since that recovery
    // schedules its own successor at the end.
    if (!_shouldRecoverRealtimeSession() || m_realtimeRecoveryTimer || m_isRealtimeRecoveryRunning)
        return;
    const std::chrono::milliseconds delay = m_realtimeReconnectBackoff.nextDelay();
    const int generation = ++m_realtimeRecoveryGeneration;
    // The provider is both parent and context object of the timer, so its destruction also ends
    // the callback.
    m_realtimeRecoveryTimer = new QTimer(&m_provider);
    m_realtimeRecoveryTimer->setSingleShot(true);
    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 实时会话将在"), delaySeconds(delay), QStringLiteral("秒后重新建连(reason="), reason,
                QStringLiteral(", nextAttempt="), QString::number(m_realtimeReconnectBackoff.attempts() + 1), QStringLiteral(")")));
    QObject::connect(m_realtimeRecoveryTimer, &QTimer::timeout, &m_provider, [this, generation, reason] {
        // The timer is still emitting its signal here, so it must be deleted later and not
        // directly. Clearing the pointer allows a new one to be armed.
        m_realtimeRecoveryTimer->deleteLater();
        m_realtimeRecoveryTimer = nullptr;
        // If the socket is already connecting by itself, this attempt is dropped; a later failed
        // or disconnected report arms a new one.
        if (m_realtimeRecoveryGeneration != generation || !_shouldRecoverRealtimeSession()
            || m_lastWebSocketStatus == WebSocketConnectionStatus::connecting
            || m_lastWebSocketStatus == WebSocketConnectionStatus::reconnecting)
            return;
        runDetached(_recoverRealtimeSession(reason), QStringLiteral("realtime session recovery"));
    });
    m_realtimeRecoveryTimer->start(delay);
}

QCoro::Task<> DeviceRealtimeSession::_recoverRealtimeSession(QString reason)
{
    if (m_isRealtimeRecoveryRunning || !_shouldRecoverRealtimeSession())
        co_return;
    QPointer<MdnsDeviceProvider> self(&m_provider);
    // Also keeps the disconnect inside a forced reconnect from arming a second timer through the
    // status handler.
    m_isRealtimeRecoveryRunning = true;
    const int attempt = m_realtimeReconnectBackoff.beginAttempt();
    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 执行实时会话重新建连(reason="), reason, QStringLiteral(", attempt="),
                QString::number(attempt), QStringLiteral(")")));
    std::exception_ptr failure;
    try {
        const bool ok = co_await ensureRealtimeSession(cat(QStringLiteral("ws_terminal_failure_"), QString::number(attempt)), true, true);
        if (self && ok)
            _cancelRealtimeSessionRecovery(QStringLiteral("reconnected"), true);
    } catch (...) {
        // Held back so that the running flag is cleared before the exception leaves. A flag left
        // set would block every later recovery.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_isRealtimeRecoveryRunning = false;
    if (failure)
        std::rethrow_exception(failure);
    // Each retry extends the reason: websocket_failed becomes retry_after_websocket_failed, then
    // gains the prefix again. It is used for log text.
    if (_shouldRecoverRealtimeSession() && m_lastWebSocketStatus != WebSocketConnectionStatus::connecting
        && m_lastWebSocketStatus != WebSocketConnectionStatus::reconnecting)
        _scheduleRealtimeSessionRecovery(cat(QStringLiteral("retry_after_"), reason));
}

// m_lastWebSocketStatus must already hold the new status when this is called: the method does not
// store it, and isWebSocketConnected() reads it in the connected case.
void DeviceRealtimeSession::_handleWebSocketStatusChange(WebSocketConnectionStatus status)
{
    switch (status) {
    case WebSocketConnectionStatus::disconnected:
        logInfo(QStringLiteral("WebSocket实时会话断开，HTTP主连接设备信息保持不变"));
        _scheduleRealtimeSessionRecovery(QStringLiteral("websocket_disconnected"));
        break;
    case WebSocketConnectionStatus::connecting:
        _cancelRealtimeSessionRecovery(QStringLiteral("websocket_connecting"), false);
        break;
    case WebSocketConnectionStatus::connected:
        if (isWebSocketConnected()) {
            _cancelRealtimeSessionRecovery(QStringLiteral("websocket_connected"), true);
        } else {
            logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 忽略非当前目标WebSocket连接: "), orText(m_provider.ws().serverHost(), QStringLiteral("null")),
                        QStringLiteral(" != "), m_provider.m_currentDevice ? m_provider.m_currentDevice->address : QStringLiteral("null")));
            // The socket is up but on another host. The recovery reconnects by force, which
            // replaces it.
            _scheduleRealtimeSessionRecovery(QStringLiteral("websocket_target_mismatch"));
        }
        break;
    case WebSocketConnectionStatus::reconnecting:
        _cancelRealtimeSessionRecovery(QStringLiteral("websocket_internal_reconnecting"), false);
        break;
    case WebSocketConnectionStatus::failed:
        logInfo(QStringLiteral("WebSocket实时会话断开，HTTP主连接设备信息保持不变"));
        _scheduleRealtimeSessionRecovery(QStringLiteral("websocket_failed"));
        break;
    }
}

void DeviceRealtimeSession::_disconnectRealtimeSessionForHttpMainConnect(const ServiceInfo &target, const QString &reason)
{
    const std::optional<QString> host = m_provider.ws().serverHost();
    // A wanted session moves its target to the new device, and a socket already on that address is
    // left alone.
    if (m_isRealtimeSessionRequested) {
        m_provider.ws().setSessionTargetHost(target.address, target.sn.value_or(QString()));
        if (host && *host == target.address)
            return;
    }
    // Turned off so that the socket does not return to the old host by itself. The request flag is
    // left as it is, which lets the restore step reopen the session later.
    m_provider.ws().setAutoReconnectEnabled(false);
    m_provider.ws().resetReconnectState();
    if (m_lastWebSocketStatus == WebSocketConnectionStatus::disconnected && !host)
        return;
    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] HTTP主连接("), reason, QStringLiteral(")关闭旧实时会话: "),
                orText(host, QStringLiteral("unknown")), QStringLiteral(" -> "), target.address));
    m_provider.ws().disconnect();
}

void DeviceRealtimeSession::_restoreRequestedRealtimeSessionAfterHttpConnect(const QString &reason)
{
    if (!m_isRealtimeSessionRequested || !m_provider.isHttpMainPathUsable())
        return;
    m_provider.ws().setSessionTargetHost(m_provider.m_currentDevice->address, m_provider.m_currentDevice->sn.value_or(QString()));
    if (!isWebSocketConnected()) {
        // The socket can be connected here while isWebSocketConnected() says no, for instance when
        // it is on the old host. Only then is a forced rebuild needed.
        const bool force = m_provider.ws().status() == WebSocketConnectionStatus::connected;
        runDetached(ensureRealtimeSession(reason, force, true), QStringLiteral("realtime session restore"));
    }
}

// Leaves the socket itself open; releaseRealtimeSession() disconnects it afterwards. Resets the
// backoff, so a later session starts with fresh delays.
void DeviceRealtimeSession::_closeRealtimeSessionRequest(const QString &reason)
{
    m_isRealtimeSessionRequested = false;
    m_provider.ws().clearSessionTargetHost();
    _cancelRealtimeSessionRecovery(reason, true);
    m_provider.ws().setAutoReconnectEnabled(false);
    m_provider.ws().resetReconnectState();
}
