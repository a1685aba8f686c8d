#pragma once

#include "core/enums/device_status_message.h"
#include "data/models/service_info.h"
#include "data/services/websocket_service.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class PreferencesUtils;

// The older, WebSocket-first device state: the saved devices for the splash, the
// WebSocket client's pre-reconnect subnet check, the WebSocket status for the connecting
// dialog, and the common call that drops the device. Emits changed() after each change.
class DeviceProvider : public QObject {
    Q_OBJECT

public:
    // Test hook: the preferences store and WebSocket client to use (the app-wide ones by default).
    explicit DeviceProvider(PreferencesUtils *preferences = nullptr, WebSocketService *webSocket = nullptr,
                            QObject *parent = nullptr);
    ~DeviceProvider() override;

    QCoro::Task<> initialize();
    bool isInitialized() const { return m_isInitialized; }

    using History = std::vector<std::pair<QString, ServiceInfo>>;
    const History &deviceHistory() const { return m_deviceHistory; }
    QList<ServiceInfo> discoveredDevices() const { return m_discoveredDevices; }
    std::optional<ServiceInfo> currentDevice() const { return m_isInitialized ? m_currentDevice : std::nullopt; }
    bool isConnected() const { return m_isInitialized && m_currentDevice && m_isConnected; }
    bool isWebSocketConnected() const;
    WebSocketConnectionStatus webSocketStatus() const { return m_webSocketStatus; }
    QString webSocketStatusText() const;
    std::optional<DeviceStatusMessageData> statusMessage() const { return m_statusMessage; }
    std::optional<bool> connectionDiagnosticReachable() const { return m_connectionDiagnosticReachable; }
    std::optional<DeviceStatusMessageData> connectionDiagnosticMessage() const { return m_connectionDiagnosticMessage; }
    bool isScanning() const { return m_isScanning; }
    bool isConnecting() const { return m_isConnecting; }
    bool isRecovering() const { return m_isRecovering; }

    void setOnClearMusicState(std::function<void()> callback) { m_onClearMusicState = std::move(callback); }

    void loadDeviceHistory();
    void saveDeviceToHistory(const ServiceInfo &device, const QString &name);
    void updateCurrentDeviceName(const QString &name);
    void disconnectDevice();
    // Marks the provider's own device as current and connected (the connect flow's last step).
    void setConnectedDevice(const ServiceInfo &device);

    QCoro::Task<bool> _checkSameSubnet(QString deviceAddress);
    void _handleWebSocketMessage(const QString &text);

    static QString _deviceCacheKey(const ServiceInfo &device);
    static bool _isDacDevice(const ServiceInfo &device);
    static bool _shouldPersistHistory(const ServiceInfo &device, const QString &name);
    static bool _isSameIdentity(const ServiceInfo &a, const ServiceInfo &b);
    static int _scoreReconnectCandidate(const ServiceInfo &candidate, const ServiceInfo &reference);
    static std::optional<ServiceInfo> _findDeviceForReconnect(const QList<ServiceInfo> &discovered, const ServiceInfo &reference);
    static ServiceInfo _mergeDeviceForReconnect(const ServiceInfo &reference, const ServiceInfo &found);

Q_SIGNALS:
    void changed();
    void initialized(); // internal

private:
    QCoro::Task<> _initializeProvider();
    void onWebSocketStatus(WebSocketConnectionStatus status);
    void _handleReturnConnectInfo(const QVariantMap &message);

    PreferencesUtils *m_preferences;
    WebSocketService *m_webSocket;
    History m_deviceHistory;
    QList<ServiceInfo> m_discoveredDevices;
    std::optional<ServiceInfo> m_currentDevice;
    bool m_isScanning = false;
    bool m_isConnecting = false;
    bool m_isConnected = false;
    bool m_isRecovering = false;
    int m_webSocketFailureCount = 0;
    WebSocketConnectionStatus m_webSocketStatus = WebSocketConnectionStatus::disconnected;
    std::optional<DeviceStatusMessageData> m_statusMessage;
    std::optional<bool> m_connectionDiagnosticReachable;
    std::optional<DeviceStatusMessageData> m_connectionDiagnosticMessage;
    std::function<void()> m_onClearMusicState;
    bool m_isInitialized = false;
    bool m_initStarted = false;
    bool m_initDone = false;
};
