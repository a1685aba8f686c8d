/*
 * Declares a QObject that keeps one set of device state and exposes it through const getters. Long
 * operations are QCoro tasks, so a caller can await the result or read the getters while a task is
 * suspended. Several answers use std::optional, where an empty value means that there is nothing
 * to report yet. The underscore methods before the signals are public as well, so code outside the
 * class can call them one at a time. The collaborators are held as plain pointers, and the
 * durations and the clock can be replaced from outside.
 */
#pragma once

#include "core/enums/device_status_message.h"
#include "data/models/service_info.h"
#include "data/services/websocket_service.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// These three are used only through pointers here, so forward declarations are enough.
// WebSocketService needs its full header because WebSocketConnectionStatus is used by value below.
class DeviceReachabilityService;
class DeviceRepository;
class PreferencesUtils;

// The older, WebSocket-first device state: the saved devices for the splash, the
// WebSocket client's pre-reconnect subnet check, the WebSocket status for the connecting
// dialog, its own connect and the recovery of a device that dropped off the network, and
// the common call that drops the device. Emits changed() after each change.
class DeviceProvider : public QObject {
    Q_OBJECT

public:
    // Fixed durations; tests shrink them instead of waiting them out.
    struct Timings {
        // The values are milliseconds, so 15000 is 15 seconds.
        std::chrono::milliseconds connectLimit{15000};
        std::chrono::milliseconds diagnosticProbe{2000};
        std::chrono::milliseconds recoveryWait{30000};
        // At the defaults recoveryWait is 100 times this value (30000 / 300), so changing one
        // without the other changes that ratio.
        std::chrono::milliseconds recoveryPoll{300};
        std::chrono::milliseconds restartSettle{5000};
        // 120000 is two minutes, 24 times restartSettle.
        std::chrono::milliseconds restartCooldown{120000};
        std::chrono::milliseconds reachabilityDelay{300};
    };
    using MonotonicMillis = std::function<qint64()>;

    // Test hook: the single instances to use (the app-wide ones by default).
    explicit DeviceProvider(PreferencesUtils *preferences = nullptr, WebSocketService *webSocket = nullptr,
                            DeviceRepository *repository = nullptr, DeviceReachabilityService *reachability = nullptr,
                            QObject *parent = nullptr);
    ~DeviceProvider() override;

    // Replaces the whole struct. A test that shortens one duration starts from a default Timings,
    // and the other fields keep their defaults.
    void setTimings(const Timings &timings) { m_timings = timings; }
    // The clock of the restart cooldown (the process-wide monotonic clock by default).
    void setClock(MonotonicMillis clock) { m_clock = std::move(clock); }

    // A QCoro task starts running at the call, not at the co_await; awaiting it waits for the end.
    QCoro::Task<> initialize();
    bool isInitialized() const { return m_isInitialized; }

    using History = std::vector<std::pair<QString, ServiceInfo>>;
    // Hands out the live vector, not a copy. A change to the history can invalidate iterators and
    // references into it, so copy what is needed before a co_await.
    const History &deviceHistory() const { return m_deviceHistory; }
    QList<ServiceInfo> discoveredDevices() const { return m_discoveredDevices; }
    // Returned by value, so changing the result does not change the provider.
    std::optional<ServiceInfo> currentDevice() const;
    // Needs both a current device and the flag: with m_isConnected true but no device, the answer
    // is still false.
    bool isConnected() const { return currentDevice().has_value() && m_isConnected; }
    bool isWebSocketConnected() const;
    WebSocketConnectionStatus webSocketStatus() const { return m_webSocketStatus; }
    QString webSocketStatusText() const;
    std::optional<DeviceStatusMessageData> statusMessage() const { return m_statusMessage; }
    // Has three states: empty, true and false. Test has_value() before the value, since a plain if
    // on the optional asks only whether there is an answer.
    std::optional<bool> connectionDiagnosticReachable() const { return m_connectionDiagnosticReachable; }
    std::optional<DeviceStatusMessageData> connectionDiagnosticMessage() const { return m_connectionDiagnosticMessage; }
    bool isScanning() const { return m_isScanning; }
    bool isConnecting() const { return m_isConnecting; }
    bool isRecovering() const { return m_isRecovering; }
    std::optional<DeviceStatusMessageData> recoveryStatusMessage() const { return m_recoveryStatusMessage; }
    int webSocketFailureCount() const { return m_webSocketFailureCount; }
    bool isRestartInProgress() const { return m_isRestartInProgress; }

    // There is one slot, so a second call replaces the first callback. Whatever the callback
    // captures must live as long as it is stored here.
    void setOnClearMusicState(std::function<void()> callback) { m_onClearMusicState = std::move(callback); }

    void loadDeviceHistory();
    void saveDeviceToHistory(const ServiceInfo &device, const QString &name);
    // The device is taken by value because a coroutine copies such parameters into its frame; a
    // reference could dangle once the task suspends. The QString parameters of the tasks below
    // follow the same rule.
    QCoro::Task<bool> connectToDevice(ServiceInfo device);
    QCoro::Task<> startDeviceDiscovery();
    // Raises what the repository raises.
    QCoro::Task<> stopScanning();
    void updateCurrentDeviceName(const QString &name);
    void disconnectDevice();
    void dispose();

    QCoro::Task<bool> _checkSameSubnet(QString deviceAddress);
    void _handleWebSocketMessage(const QString &text);
    void _syncCurrentDeviceFromHistory();
    void _syncCurrentDeviceWithDiscoveredDevices();
    void _handleReachabilityChanged(bool reachable);
    QCoro::Task<> _handleWebSocketUnreachable();
    QCoro::Task<> _tryRestartDeviceService(QString ip);

    // The helpers from here to the signals are static, so they work without a provider instance
    // and get the devices they compare as arguments.
    static QString _deviceCacheKey(const ServiceInfo &device);
    static bool _shouldPersistHistory(const ServiceInfo &device, const QString &name);
    static bool _isSameIdentity(const ServiceInfo &a, const ServiceInfo &b);
    static int _scoreReconnectCandidate(const ServiceInfo &candidate, const ServiceInfo &reference);
    static std::optional<ServiceInfo> _findDeviceForReconnect(const QList<ServiceInfo> &discovered, const ServiceInfo &reference);
    static ServiceInfo _mergeDeviceForReconnect(const ServiceInfo &reference, const ServiceInfo &found);
    static bool _isFreshMatch(const std::optional<ServiceInfo> &device, const QDateTime &since);
    static DeviceStatusMessageData _buildRecoveryScanStatusMessage(int discoveredCount, bool found, int remainingSeconds);
    static DeviceStatusMessageData _buildRecoveryNotFoundMessage(int discoveredCount);

Q_SIGNALS:
    void changed();
    void initialized(); // internal

private:
    QCoro::Task<> _initializeProvider();
    void onWebSocketStatus(WebSocketConnectionStatus status);
    void onDevicesChanged(const QList<ServiceInfo> &devices);
    void _handleReturnConnectInfo(const QVariantMap &message);
    void _handleWebSocketFailure();
    QCoro::Task<> _applyConnectionDiagnostic(QString address, int port);
    void _resetConnectionDiagnostics();
    void _setRecoveryStatusMessage(const std::optional<DeviceStatusMessageData> &message);
    // The progress callback takes an int, a bool and an int, the same sequence as the parameters
    // of _buildRecoveryScanStatusMessage().
    QCoro::Task<std::optional<ServiceInfo>> _waitForMatchingDevice(ServiceInfo target, std::function<void(int, bool, int)> onProgress,
                                                                   QDateTime since);
    void _scheduleReconnectAfterReachabilityRecovered();
    void setCurrent(const ServiceInfo &device);
    void saveWithPersistRule(const ServiceInfo &device, const QString &name);
    qint64 now() const;

    // These four pointers have no initializer here, so the constructor must set each of them.
    PreferencesUtils *m_preferences;
    WebSocketService *m_webSocket;
    DeviceRepository *m_repository;
    DeviceReachabilityService *m_reachability;
    History m_deviceHistory;
    QList<ServiceInfo> m_discoveredDevices;
    bool m_isScanning = false;
    bool m_isConnecting = false;
    // An empty optional can be told apart from an address that is an empty string.
    std::optional<QString> m_connectingAddress;
    bool m_isConnected = false;
    bool m_isRecovering = false;
    std::optional<DeviceStatusMessageData> m_recoveryStatusMessage;
    bool m_reachabilityReconnectScheduled = false;
    QHash<QString, qint64> m_restartAttempts; // device IP to the monotonic time of its last attempt
    bool m_isRestartInProgress = false;
    int m_webSocketFailureCount = 0;
    // Gives webSocketStatus() a defined answer before the first report.
    WebSocketConnectionStatus m_webSocketStatus = WebSocketConnectionStatus::disconnected;
    std::optional<DeviceStatusMessageData> m_statusMessage;
    std::optional<bool> m_connectionDiagnosticReachable;
    std::optional<DeviceStatusMessageData> m_connectionDiagnosticMessage;
    std::function<void()> m_onClearMusicState;
    bool m_isInitialized = false;
    bool m_initStarted = false;
    bool m_initDone = false;
    // Keeps the handles so that the connections can be undone later. Destroying a handle does not
    // disconnect its signal.
    QList<QMetaObject::Connection> m_subscriptions;
    Timings m_timings;
    MonotonicMillis m_clock;
};
