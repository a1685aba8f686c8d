#pragma once

#include "core/utils/capped_reconnect_backoff.h"
#include "data/models/service_info.h"
#include "data/services/websocket_service.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class MdnsDeviceProvider;
class QTimer;

// The current player's on-demand WebSocket session: opened when a screen asks for it while the
// HTTP main connection is up, recovered with a capped backoff when it drops while still wanted,
// handed over to the new target when a connect changes the player, and closed with the request.
class DeviceRealtimeSession {
public:
    explicit DeviceRealtimeSession(MdnsDeviceProvider &provider);

    QCoro::Task<bool> ensureRealtimeSession(QString reason, bool forceReconnect = false, bool keepRequestedOnFailure = false);
    QCoro::Task<> releaseRealtimeSession(QString reason);
    bool isWebSocketConnected() const;
    bool isRealtimeSessionRequested() const { return m_isRealtimeSessionRequested; }
    int realtimeBackoffAttempts() const { return m_realtimeReconnectBackoff.attempts(); }
    bool isRealtimeRecoveryPending() const { return m_realtimeRecoveryTimer != nullptr; }
    // Drops the request for a session and any recovery, and stops the socket reconnecting on its own.
    void _closeRealtimeSessionRequest(const QString &reason);
    // Test seam: the armed recovery delay.
    std::optional<std::chrono::milliseconds> pendingRealtimeRecoveryDelay() const;

private:
    friend class MdnsDeviceProvider;

    void _handleWebSocketStatusChange(WebSocketConnectionStatus status);
    void _scheduleRealtimeSessionRecovery(const QString &reason);
    void _cancelRealtimeSessionRecovery(const QString &reason, bool reset);
    bool _shouldRecoverRealtimeSession() const;
    QCoro::Task<> _recoverRealtimeSession(QString reason);
    void _requestDeviceInfoViaWebSocket();
    std::optional<QString> _currentWebSocketUrl() const;
    void _disconnectRealtimeSessionForHttpMainConnect(const ServiceInfo &target, const QString &reason);
    void _restoreRequestedRealtimeSessionAfterHttpConnect(const QString &reason);

    MdnsDeviceProvider &m_provider;
    WebSocketConnectionStatus m_lastWebSocketStatus = WebSocketConnectionStatus::disconnected;
    bool m_isRealtimeSessionRequested = false;
    QTimer *m_realtimeRecoveryTimer = nullptr;
    int m_realtimeRecoveryGeneration = 0;
    bool m_isRealtimeRecoveryRunning = false;
    CappedReconnectBackoff m_realtimeReconnectBackoff;
};
