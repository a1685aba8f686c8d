#pragma once

#include "core/platform/connectivity_plugin.h"
#include "core/utils/http_heartbeat_failure_policy.h"
#include "data/models/current_playlist_response.h"
#include "data/models/service_capabilities.h"
#include "data/models/service_info.h"
#include "data/services/api_errors.h"
#include "data/services/discovery_scan_lifecycle.h"
#include "data/services/websocket_service.h"
#include "providers/device_command_fallback.h"
#include "providers/device_discovery.h"
#include "providers/device_external_favorite.h"
#include "providers/device_favorites.h"
#include "providers/device_library_commands.h"
#include "providers/device_message_router.h"
#include "providers/device_pending_requests.h"
#include "providers/device_play_options.h"
#include "providers/device_playback_commands.h"
#include "providers/device_power.h"
#include "providers/device_realtime_session.h"
#include "providers/device_remote_commands.h"
#include "providers/device_recent_played_playback_result.h"
#include "providers/device_scan_folders.h"
#include "providers/http_main_connection_cancellation_handle.h"
#include "providers/http_main_connection_origin.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DeviceClients;
class AsyncOnce;
class PreferencesUtils;
class QTimer;
struct DeviceHttpSuccessEvent;

// The device connection manager: owns the one current player, its HTTP main connection with
// heartbeat and liveness, and its capabilities; and the parts that do the rest for that player,
// each reached through its accessor: discovery and network changes, the realtime session, the
// messages it pushes, playback, remote keys and apps, playlists and the library, scan folders,
// favourites, restart and standby. The parts notify through the provider's one signal.
// Every operation runs on the GUI thread; generation counters drop late results.
class MdnsDeviceProvider : public QObject {
    Q_OBJECT
public:
    // Every delay and limit the manager uses; tests shorten them.
    struct Timings {
        std::chrono::milliseconds heartbeatForeground{2000};
        std::chrono::milliseconds heartbeatBackground{30000};
        std::chrono::milliseconds heartbeatRetry{500};
        QList<std::chrono::milliseconds> offlineRetryLadder{std::chrono::seconds(2), std::chrono::seconds(5), std::chrono::seconds(10)};
        std::chrono::milliseconds healthProbeTimeout{3000};
        std::chrono::milliseconds softFailureWindow{15000};
        std::chrono::milliseconds recentBusinessSuccess{5000};
        std::chrono::milliseconds businessRequestWindow{10000};
        std::chrono::milliseconds connectTimeout{15000};
        std::chrono::milliseconds initializationWait{15000};
        std::chrono::milliseconds unregisterTimeout{1000};
        std::chrono::milliseconds diagnosticProbeTimeout{2000};
        std::chrono::milliseconds automaticResumeDelay{800};
        std::chrono::milliseconds automaticResumeRetry{500};
        std::chrono::milliseconds matchingDeviceWait{8000};
        std::chrono::milliseconds matchingDevicePoll{300};
        std::chrono::milliseconds networkLossConfirmation{1000};
        std::chrono::milliseconds discoveryRefreshDelay{2000};
        std::chrono::milliseconds restartReconnectWait{8000};
        std::chrono::milliseconds restartReconnectWindow{90000};
        std::chrono::milliseconds restartReconnectPause{5000};
        std::chrono::milliseconds forcedOfflineHold{30000};
        std::chrono::milliseconds discoveryProbeTimeout{800};
        std::chrono::milliseconds discoveryProbePause{120};
        std::chrono::milliseconds realtimeReconnectPause{120};
        QList<std::chrono::milliseconds> realtimeBackoff{std::chrono::seconds(1), std::chrono::seconds(3), std::chrono::seconds(5),
                                                         std::chrono::seconds(10), std::chrono::seconds(30)};
    };

    // The services the manager drives; unset members are the app's single instances.
    struct Services {
        WebSocketService *webSocket = nullptr;
        PreferencesUtils *preferences = nullptr;
        ConnectivityPlugin *connectivity = nullptr;
        // The computer's address toward a device; tests place the computer on another subnet.
        std::function<QCoro::Task<std::optional<QString>>(QString target)> localAddressFor;
        // Monotonic milliseconds for the liveness policy and the cooldowns.
        std::function<qint64()> monotonicMs;
    };

    explicit MdnsDeviceProvider(QObject *parent = nullptr);
    MdnsDeviceProvider(Services services, QObject *parent = nullptr);
    ~MdnsDeviceProvider() override;
    // The device clients every connection manager works through; builds nothing.
    static void handOver(DeviceClients &clients);

    void setTimings(const Timings &timings);
    const Timings &timings() const { return m_timings; }

    // ---- State read by screens and the app root.
    const std::optional<ServiceInfo> &currentDevice() const { return m_currentDevice; }
    bool isConnecting() const { return m_isConnecting; }
    bool isDeviceReachable() const { return m_isDeviceReachable; }
    bool isHttpMainConnected() const { return m_isHttpMainConnected; }
    bool isSwitchingDevice() const { return m_isSwitchingDevice; }
    // A current device, no connect running, reachable and its HTTP main connection up:
    // the one test of whether the HTTP main path may be used.
    bool isHttpMainPathUsable() const { return m_currentDevice && !m_isConnecting && m_isDeviceReachable && m_isHttpMainConnected; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    std::optional<bool> connectionDiagnosticReachable() const { return m_connectionDiagnosticReachable; }
    std::optional<QString> connectionDiagnosticMessage() const { return m_connectionDiagnosticMessage; }
    bool isInitialized() const { return m_isInitialized; }
    bool isDisposed() const { return m_isDisposed; }
    bool isAppForeground() const { return m_isAppForeground; }
    // The app is closing: the disconnect that follows is the app's own, not a lost player.
    bool isAppDetached() const { return m_isAppDetached; }
    QString connectionStatusText() const;
    bool isManualDeviceSelectionActive() const { return !m_manualDeviceSelectionLeases.isEmpty(); }
    bool isAutomaticHttpConnectionActive() const;
    const std::optional<ServiceCapabilities> &serviceCapabilities() const { return m_serviceCapabilities; }
    const ServiceCapabilitiesProbeResult &lastCapabilitiesProbe() const { return m_lastCapabilitiesProbe; }
    const HttpHeartbeatFailurePolicy &heartbeatFailurePolicy() const { return m_heartbeatFailurePolicy; }

    // ---- Callbacks, each called only when set.
    std::function<void()> onDeviceDisconnected;
    std::function<void(const QString &reason)> onHttpMainConnected;
    std::function<void(const ServiceInfo &device)> onReconnectRequested;
    std::function<void(int percent)> onSeekProgress;
    std::function<void()> onFavoritesChanged;
    std::function<void(const QString &app, bool success)> onStreamingAppLaunchResult;
    std::function<void()> onStartRemoteControl;
    std::function<void(const QString &path, int percent, const QString &scanFile, std::optional<int> songCount)> onScanProgress;
    std::function<void(qint64 positionMs, qint64 durationMs, std::optional<bool> isPlaying, std::optional<QString> source,
                       std::optional<QString> mediaId, std::optional<QString> title, std::optional<QString> artist)>
        onPlayProgress;
    std::function<void(const QString &songName, bool isFavorite)> onSongFavoriteConfirmed;
    std::function<void(const QString &songName, bool restoreFavorite)> onSongFavoriteFailed;
    // After a confirmed song, album or artist favourite has been written to the per-device cache.
    std::function<void()> onLibraryDataChanged;

    // ---- Lifecycle.
    QCoro::Task<> initialize();
    void setAppForeground(bool foreground);
    void markAppDetached();
    void dispose();

    // ---- HTTP main connection.
    struct ConnectOptions {
        QPointer<HttpMainConnectionCancellationHandle> cancellationHandle;
        bool fromRestartAutoReconnect = false;
        HttpMainConnectionOrigin origin = HttpMainConnectionOrigin::manualDeviceList;
        bool preemptAutomaticConnection = false;
        bool requireExpectedIdentity = false;
    };
    QCoro::Task<bool> connectToDevice(ServiceInfo device);
    QCoro::Task<bool> connectToDevice(ServiceInfo device, ConnectOptions options);
    bool cancelActiveAutomaticHttpConnection(const QString &reason);
    int acquireManualDeviceSelectionLease();
    void releaseManualDeviceSelectionLease(int lease);
    QCoro::Task<bool> ensureHttpMainConnectionRegistration(QString reason, bool force = false, bool refreshCapabilities = false);

    // ---- Reconnect, typed address, switch, disconnect.
    QCoro::Task<bool> connectToLastDevice(HttpMainConnectionOrigin origin);
    QCoro::Task<std::optional<QVariantMap>> getLastConnectedDevice();
    QCoro::Task<bool> connectToDeviceByIp(QString address, QPointer<HttpMainConnectionCancellationHandle> cancellationHandle = {});
    QCoro::Task<bool> switchToDevice(ServiceInfo device);
    QCoro::Task<> disconnectDevice();

    // ---- Liveness.
    QCoro::Task<bool> checkHttpMainConnectionNow(QString reason);
    QCoro::Task<bool> checkAndReconnectMainConnectionIfNeeded(HttpMainConnectionOrigin origin = HttpMainConnectionOrigin::resumeAuto);

    // ---- Capabilities.
    QCoro::Task<ServiceCapabilitiesProbeResult> resolveServiceCapabilities(bool forceRefresh = false);
    // The probe running for the current address and endpoint, if any; the playback commands wait on it.
    std::optional<QCoro::Task<ServiceCapabilitiesProbeResult>> runningCapabilitiesProbeForCurrentDevice();
    // Waits at most `bound` for the probe running for the current player; at once when the
    // capabilities are already known or nothing is being asked. Answers whether they are known.
    QCoro::Task<bool> awaitRunningCapabilitiesProbe(std::chrono::milliseconds bound);

    // ---- Restart and standby.
    DevicePower &power() { return m_power; }
    const DevicePower &power() const { return m_power; }

    // ---- Discovery and network changes.
    DeviceDiscovery &discovery() { return m_discovery; }
    const DeviceDiscovery &discovery() const { return m_discovery; }

    // ---- Realtime session.
    DeviceRealtimeSession &realtime() { return m_realtime; }
    const DeviceRealtimeSession &realtime() const { return m_realtime; }

    // ---- Shared predicates.
    static bool _isSameIdentity(const ServiceInfo &a, const ServiceInfo &b);
    static std::optional<QString> _deviceKey(const ServiceInfo &device);
    static std::optional<ServiceInfo> _serviceInfoFromHistory(const QVariantMap &history);
    std::optional<ServiceInfo> _findDeviceForReconnect(const ServiceInfo &reference) const;

    // Test and simulator seam: sets the state in one step and notifies once.
    void setState(std::optional<ServiceInfo> current, bool connecting, bool reachable, bool httpConnected);

    // ---- Device messages pushed over the WebSocket.
    using PendingSongFavorite = DevicePendingSongFavorite;
    using PendingAlbumFavorite = DevicePendingAlbumFavorite;
    using PendingArtistFollow = DevicePendingArtistFollow;
    using PendingQueueAdd = DevicePendingQueueAdd;
    template <typename T>
    using PendingMap = DevicePendingMap<T>;

    DeviceMessageRouter &messageRouter() { return m_messageRouter; }
    const DeviceMessageRouter &messageRouter() const { return m_messageRouter; }

    // ---- Playback, play-all and now playing.
    using PlayOptions = DevicePlayOptions;
    using PlayAllOptions = DevicePlayAllOptions;
    using ContextPlayOptions = DeviceContextPlayOptions;
    using RecentPlayedPlaybackResult = DeviceRecentPlayedPlaybackResult;
    DevicePlaybackCommands &playbackCommands() { return m_playbackCommands; }
    const DevicePlaybackCommands &playbackCommands() const { return m_playbackCommands; }

    // ---- Remote keys, the player's display and streaming apps.
    DeviceRemoteCommands &remoteCommands() { return m_remoteCommands; }
    const DeviceRemoteCommands &remoteCommands() const { return m_remoteCommands; }

    // ---- User playlists, the play queue and the library.
    DeviceLibraryCommands &libraryCommands() { return m_libraryCommands; }
    const DeviceLibraryCommands &libraryCommands() const { return m_libraryCommands; }

    // ---- Scan folders and their progress.
    DeviceScanFolders &scanFolders() { return m_scanFolders; }
    const DeviceScanFolders &scanFolders() const { return m_scanFolders; }

    // ---- Favourites.
    DeviceFavorites &favorites() { return m_favorites; }
    const DeviceFavorites &favorites() const { return m_favorites; }
    using ExternalFavorite = DeviceExternalFavorite;
    // Test seam: the epoch clock (microseconds) of request ids and pending-request keys.
    void setEpochClock(std::function<qint64()> epochUs) { m_epochUs = std::move(epochUs); }

Q_SIGNALS:
    void changed();

private:
    friend class DeviceDiscovery;
    friend class DeviceFavorites;
    friend class DeviceLibraryCommands;
    friend class DeviceMessageRouter;
    friend class DevicePlaybackCommands;
    friend class DevicePower;
    friend class DeviceRealtimeSession;
    friend class DeviceRemoteCommands;
    friend class DeviceScanFolders;
    struct ActiveOperation;

    // Lifecycle.
    QCoro::Task<> _initialize();
    void _notify();
    WebSocketService &ws() const;
    DeviceClients &api() const;
    qint64 monotonicNow() const;
    QCoro::Task<std::optional<QString>> _localAddressFor(QString target);
    void _handleWebSocketStatus(WebSocketConnectionStatus status);
    QCoro::Task<bool> _waitForInitialization(QPointer<HttpMainConnectionCancellationHandle> handle, QString label);

    // Connect.
    bool _isOperationCurrent(const std::shared_ptr<ActiveOperation> &operation) const;
    void _finishOperation(const std::shared_ptr<ActiveOperation> &operation);
    bool _cancelActiveHttpMainConnection(bool onlyAutomatic, const QString &reason);
    void _bindCancellationHandle(const std::shared_ptr<ActiveOperation> &operation, HttpMainConnectionCancellationHandle *handle);
    void _restoreAfterFailedHttpConnect(const std::optional<ServiceInfo> &previous, bool previousHttp, bool previousReachable);
    QCoro::Task<bool> _isDeviceOnCurrentSubnet(ServiceInfo device, QString reason);
    QCoro::Task<bool> _runConnect(std::shared_ptr<ActiveOperation> operation, ServiceInfo device, bool requireExpectedIdentity,
                                  QString expectedSn);
    void _publishConnected(const ServiceInfo &record);
    QCoro::Task<bool> _runConnectByIp(std::shared_ptr<ActiveOperation> operation, QString address);
    // Awaits a started attempt and ends its operation; a failure that is still the current attempt
    // brings the previous link back and asks for the diagnostic of address:port.
    QCoro::Task<bool> _settleConnect(std::shared_ptr<ActiveOperation> operation, QCoro::Task<bool> run, QString address, int port,
                                     QString cancelledLine, QString failedLine);
    std::shared_ptr<ActiveOperation> _startOperation(HttpMainConnectionOrigin origin, const ServiceInfo &target,
                                                     HttpMainConnectionCancellationHandle *handle);
    void _scheduleAutomaticHttpResumeAfterManualSelection(std::chrono::milliseconds delay);
    QCoro::Task<bool> _ensureRegistration(QString reason, bool force, bool refreshCapabilities);
    void _persistConnectedDeviceHistory(const ServiceInfo &device, const QString &successText);
    QCoro::Task<> _waitForMatchingDevice(ServiceInfo reference, QDateTime since, std::shared_ptr<std::optional<ServiceInfo>> out);

    // Diagnostics.
    QCoro::Task<> _applyConnectionDiagnostic(QString address, int port, int generation);
    void _resetConnectionDiagnostics();

    // Liveness.
    void _startHttpHeartbeat();
    void _stopHttpHeartbeat();
    void _scheduleHttpHeartbeat(std::chrono::milliseconds delay);
    std::chrono::milliseconds _beatInterval() const;
    QCoro::Task<bool> _sendHttpHeartbeat();
    void _recordHttpMainSuccess(const ServiceInfo &device, const QString &source, bool isBusinessEvidence = false);
    void _handleDeviceHttpSuccess(const DeviceHttpSuccessEvent &event);
    void _setHttpMainUnavailable(const QString &reason, bool notify = true);
    void _markCurrentDeviceSubnetMismatch(const ServiceInfo &device);
    void _setDeviceFullyOffline(const ServiceInfo &device, const QString &reason);
    void _markDeviceOnline(ServiceInfo &device);
    void _markDeviceOffline(ServiceInfo &device);
    std::chrono::milliseconds _nextOfflineRetryDelay();

    // Capabilities.
    QCoro::Task<> _refreshServiceCapabilities();
    QCoro::Task<ServiceCapabilitiesProbeResult> _loadServiceCapabilities(bool allowCachedOnFailure = true);
    QCoro::Task<ServiceCapabilitiesProbeResult> _performServiceCapabilitiesProbe(bool allowCachedOnFailure, int endpointGeneration,
                                                                               int capabilitiesGeneration, QString address,
                                                                               ServiceInfo device);
    void _resetServiceCapabilities();
    void _refreshDeviceIdentityViaHttp(const ServiceCapabilities &capabilities);

    // Favourites.
    qint64 _epochUs() const;
    qint64 _epochMs() const;
    QString _pendingKey(const QString &name) const;

    Services m_services;
    Timings m_timings;

    // Services, set once by initialisation.
    PreferencesUtils *m_preferences = nullptr;

    // Discovery and network changes: declared early so that the scanner it holds is destroyed
    // after the rest of the state.
    DeviceDiscovery m_discovery{*this};

    // Connection state.
    std::optional<ServiceInfo> m_currentDevice;
    bool m_isHttpMainConnected = false;
    bool m_isDeviceReachable = false;
    bool m_isConnecting = false;
    bool m_isSwitchingDevice = false;
    std::optional<QString> m_errorMessage;
    std::optional<bool> m_connectionDiagnosticReachable;
    std::optional<QString> m_connectionDiagnosticMessage;
    std::shared_ptr<ActiveOperation> m_activeHttpMainConnection;
    int m_httpConnectionGeneration = 0;
    std::shared_ptr<struct SharedBool> m_registrationInFlight;
    QSet<int> m_manualDeviceSelectionLeases;
    int m_lastManualDeviceSelectionLease = 0;
    QTimer *m_automaticResumeTimer = nullptr;

    // Lifecycle.
    AsyncOnce *m_initialization = nullptr;
    bool m_isInitialized = false;
    bool m_isDisposed = false;
    bool m_isAppForeground = true;
    bool m_isAppDetached = false;

    // Liveness.
    QTimer *m_httpHeartbeatTimer = nullptr;
    int m_heartbeatGeneration = 0;
    HttpHeartbeatFailurePolicy m_heartbeatFailurePolicy;
    int m_offlineRetryIndex = 0;
    int m_skippedHeartbeatCount = 0;
    bool m_isHeartbeatInFlight = false;

    // Capabilities.
    std::optional<ServiceCapabilities> m_serviceCapabilities;
    ServiceCapabilitiesProbeResult m_lastCapabilitiesProbe;
    std::shared_ptr<struct SharedProbe> m_capabilitiesProbeInFlight;
    std::optional<QString> m_capabilitiesProbeAddress;
    std::optional<int> m_capabilitiesProbeEndpointGeneration;
    int m_capabilitiesGeneration = 0;

    // Realtime session.
    DeviceRealtimeSession m_realtime{*this};

    // Restart and standby.
    DevicePower m_power{*this};

    // Device messages.
    DeviceMessageRouter m_messageRouter{*this};

    // Favourites.
    DeviceFavorites m_favorites{*this};

    // Playback and now playing, remote keys and apps, playlists and the queue.
    DevicePlaybackCommands m_playbackCommands{*this};
    DeviceRemoteCommands m_remoteCommands{*this};
    DeviceLibraryCommands m_libraryCommands{*this};

    // Scan folders and their progress.
    DeviceScanFolders m_scanFolders{*this};
    std::function<qint64()> m_epochUs;

    QList<QMetaObject::Connection> m_subscriptions;
};
