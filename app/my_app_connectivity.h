#pragma once

#include "core/platform/connectivity_plugin.h"
#include "data/models/service_info.h"
#include "data/services/websocket_service.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>

#include <QCoro/QCoroTask>

#include <optional>

class MyApp;
class QTimer;
struct HttpApiCompatibilityEvent;

// The root's reactions to the links it depends on: the network coming back, the WebSocket
// status, the device providers' changes, the reconnects the device provider delegates to the
// root, and the notice of a firmware too old for a feature. The root owns it.
class MyAppConnectivity {
public:
    explicit MyAppConnectivity(MyApp &app);
    ~MyAppConnectivity();
    MyAppConnectivity(const MyAppConnectivity &) = delete;
    MyAppConnectivity &operator=(const MyAppConnectivity &) = delete;

    QCoro::Task<> _initConnectivity();
    void _listenToWebSocketStatus();
    void _attachProviderListeners();
    void _detachProviderListeners();
    void _scheduleDelegatedReconnect(const ServiceInfo &device);
    void _handleApiCompatibilityEvent(const HttpApiCompatibilityEvent &event);

private:
    friend class MyApp;

    QCoro::Task<> _updateConnectionStatus(QList<ConnectivityKind> results);
    QCoro::Task<> _handleNetworkRestored();
    QCoro::Task<> _handleWebSocketStatus(WebSocketConnectionStatus status);
    QCoro::Task<> _runDelegatedReconnectIfPossible();
    void _retryDelegatedReconnectLater();
    static bool _isSameDelegatedTarget(const ServiceInfo &a, const ServiceInfo &b);

    MyApp &m_app;
    QList<QMetaObject::Connection> m_providerListeners;
    bool m_connectivitySubscribed = false;
    QList<ConnectivityKind> m_connectivityResult{ConnectivityKind::None};
    std::optional<WebSocketConnectionStatus> m_lastWebSocketStatus;
    bool m_isDelegatedReconnectRunning = false;
    std::optional<ServiceInfo> m_delegatedReconnectTarget;
    int m_delegatedReconnectAttempts = 0;
    QTimer *m_delegatedReconnectRetryTimer = nullptr;
};
