#pragma once

#include "core/platform/connectivity_plugin.h"
#include "core/utils/capped_reconnect_backoff.h"
#include "core/utils/mixed_playback_skip_control_policy.h"
#include "core/utils/http_heartbeat_failure_policy.h"
#include "data/models/connection_response.h"
#include "data/models/current_playlist_response.h"
#include "data/models/local_library_action_result.h"
#include "data/models/scan_folder_model.h"
#include "data/models/now_playing_snapshot.h"
#include "data/models/streaming_apps_response.h"
#include "data/models/service_capabilities.h"
#include "data/models/service_info.h"
#include "data/services/api_errors.h"
#include "data/services/discovery_device_registry.h"
#include "data/services/discovery_scan_lifecycle.h"
#include "data/services/websocket_service.h"
#include "providers/device_command_fallback.h"
#include "providers/device_external_favorite.h"
#include "providers/device_favorites.h"
#include "providers/device_pending_requests.h"
#include "providers/device_play_options.h"
#include "providers/device_player_display_mode.h"
#include "providers/device_power.h"
#include "providers/device_realtime_session.h"
#include "providers/device_recent_played_playback_result.h"
#include "providers/device_scan_folders.h"
#include "providers/http_main_connection_cancellation_handle.h"
#include "providers/http_main_connection_origin.h"
#include "providers/scan_command_result.h"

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
enum class LocalPlaylistReplaceStatus; // the queue replace's answer, with QueueClient
class AsyncOnce;
class DualMdnsScanner;
class PreferencesUtils;
class QTimer;
struct DeviceHttpSuccessEvent;

// The device connection manager: owns the one current player, its HTTP main connection with
// heartbeat and liveness, its capabilities, discovery publishing, network change handling,
// restart and standby, and the on-demand WebSocket realtime session.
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
        std::chrono::milliseconds historyWriteTimeout{5000};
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
    int httpConnectionGeneration() const { return m_httpConnectionGeneration; }
    QString connectionStatusText() const;
    bool isManualDeviceSelectionActive() const { return !m_manualDeviceSelectionLeases.isEmpty(); }
    bool isAutomaticHttpConnectionActive() const;
    const QList<ServiceInfo> &discoveredDevices() const { return m_discoveredDevices; }
    const std::optional<ServiceCapabilities> &serviceCapabilities() const { return m_serviceCapabilities; }
    const ServiceCapabilitiesProbeResult &lastCapabilitiesProbe() const { return m_lastCapabilitiesProbe; }
    bool isScanning() const { return _isScanning(); }
    std::optional<DevicePlayerDisplayMode> lastShownPlayerDisplayMode() const { return m_lastShownPlayerDisplayMode; }
    const HttpHeartbeatFailurePolicy &heartbeatFailurePolicy() const { return m_heartbeatFailurePolicy; }
    int networkGeneration() const { return m_networkGeneration; }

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

    // ---- Discovery.
    QCoro::Task<> startScanning(QString reason);
    QCoro::Task<std::optional<int>> startOrClaimScanning(QString reason);
    QCoro::Task<std::optional<int>> startScanningIfIdle();
    QCoro::Task<> stopScanning(QString reason, std::optional<int> expectedLeaseId = std::nullopt, bool notify = true);
    QCoro::Task<> restartScanning(int expectedNetworkGeneration);

    // ---- Realtime session.
    DeviceRealtimeSession &realtime() { return m_realtime; }
    const DeviceRealtimeSession &realtime() const { return m_realtime; }

    // ---- Shared predicates.
    static bool _isSameIdentity(const ServiceInfo &a, const ServiceInfo &b);
    static std::optional<QString> _deviceKey(const ServiceInfo &device);
    static std::optional<ServiceInfo> _serviceInfoFromHistory(const QVariantMap &history);
    static ServiceInfo _mergeDeviceForReconnect(const ServiceInfo &history, const ServiceInfo &discovered);
    std::optional<ServiceInfo> _findDeviceForReconnect(const ServiceInfo &reference) const;
    static QString _formatDiscoveryDevice(const ServiceInfo &device);

    // The dual scanner's callbacks; public so tests can stand in for the scanner.
    void _onDualDeviceFound(const ServiceInfo &record);
    void _onDualDeviceLost(const ServiceInfo &record);
    void _onDualDevicesChanged(const QList<ServiceInfo> &records);

    // Test seam: candidates carried over from an earlier scan.
    void rememberDiscoveryCandidates(const QList<ServiceInfo> &records) { m_registry.rememberAll(records); }

    // Test and simulator seam: sets the state in one step and notifies once.
    void setState(std::optional<ServiceInfo> current, bool connecting, bool reachable, bool httpConnected);

    // ---- Device messages pushed over the WebSocket.
    using PendingSongFavorite = DevicePendingSongFavorite;
    using PendingAlbumFavorite = DevicePendingAlbumFavorite;
    using PendingArtistFollow = DevicePendingArtistFollow;
    using PendingQueueAdd = DevicePendingQueueAdd;
    template <typename T>
    using PendingMap = DevicePendingMap<T>;

    bool isCdMode() const { return m_isCdMode; }
    const std::optional<StreamingAppsResponse> &streamingAppsLibrary() const { return m_streamingAppsLibrary; }
    std::optional<qint64> lastProgressPositionMs() const { return m_lastProgressPositionMs; }
    std::optional<qint64> lastProgressDurationMs() const { return m_lastProgressDurationMs; }
    std::optional<QString> musicInfoRefreshReason() const { return m_musicInfoRefreshReason; }
    int pendingMusicInfoRefreshSteps() const { return int(m_musicInfoRefreshTimers.size()); }
    const PendingMap<PendingQueueAdd> &pendingQueueAddRequests() const { return m_pendingQueueAddRequests; }

    // ---- Playback transport.
    using PlayOptions = DevicePlayOptions;
    QCoro::Task<bool> playMusic(std::optional<QString> songName, std::optional<QString> songPath, std::optional<qint64> trackId,
                                PlayOptions options = {});
    QCoro::Task<bool> playMusicViaWebSocket(std::optional<QString> songName, std::optional<QString> songPath,
                                            std::optional<qint64> trackId, PlayOptions options = {}, bool preferHttp = true);
    QCoro::Task<bool> pauseMusic(QString source, std::optional<QString> songName, std::optional<QString> songPath);
    QCoro::Task<bool> pauseMusicViaWebSocket(QString source, std::optional<QString> songName, std::optional<QString> songPath);
    QCoro::Task<bool> nextTrack(QString source);
    QCoro::Task<bool> previousTrack(QString source);
    QCoro::Task<bool> nextTrackViaWebSocket(QString package);
    QCoro::Task<bool> previousTrackViaWebSocket(QString package);
    QCoro::Task<bool> setPlayModeViaWebSocket(int mode, std::optional<QString> source, bool preferHttp = true);
    QCoro::Task<std::optional<int>> getPlayMode();
    QCoro::Task<bool> sendMusicProgressViaWebSocket(QString source, qint64 positionMs, int progressPercent,
                                                    std::optional<QString> songName);
    // The player keeps its playback state in the revisioned now-playing snapshot.
    bool supportsHttpNowPlayingV2() const;
    // The control context a command for this source carries: empty (none needed), the playing
    // app's package and context id, or nullopt when the source no longer plays (cancel).
    std::optional<QHash<QString, QString>> _resolveNowPlayingControlContext(const std::optional<QString> &source) const;
    static QString playModeName(int mode);

    // ---- Play-all, context and recent playback.
    using PlayAllOptions = DevicePlayAllOptions;
    QCoro::Task<bool> sendPlayMusicAllViaWebSocket(QString musicAll, QString musicAllType, PlayAllOptions options = {});
    using ContextPlayOptions = DeviceContextPlayOptions;
    QCoro::Task<bool> playMusicContextViaHttp(QString contextName, QString contextType, QString requestId, ContextPlayOptions options = {});
    using RecentPlayedPlaybackResult = DeviceRecentPlayedPlaybackResult;
    QCoro::Task<RecentPlayedPlaybackResult> playRecentPlayedMusic(QString songPath, qint64 recentId, std::optional<qint64> trackId);
    QCoro::Task<bool> waitForLocalPlaybackReady(QString path, QString title, std::optional<qint64> trackId,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(10));
    QCoro::Task<bool> setPlayModeWhenPlaybackReady(QString path, QString title, std::optional<qint64> trackId);
    std::optional<QString> lastPlayMusicAllType() const { return m_lastPlayMusicAllType; }
    std::optional<QString> lastPlayMusicAllPath() const { return m_lastPlayMusicAllPath; }
    QString _nextPlayMusicAllRequestId();
    static bool _matchesExpectedLocalPlayback(const NowPlayingSnapshot &snapshot, const QString &path, const QString &title,
                                              std::optional<qint64> trackId);

    // ---- Remote keys, the player's display and streaming apps.
    QCoro::Task<bool> sendUpKeyViaWebSocket();
    QCoro::Task<bool> sendDownKeyViaWebSocket();
    QCoro::Task<bool> sendLeftKeyViaWebSocket();
    QCoro::Task<bool> sendRightKeyViaWebSocket();
    QCoro::Task<bool> sendOkKeyViaWebSocket();
    QCoro::Task<bool> sendHomeKeyViaWebSocket();
    QCoro::Task<bool> sendBackKeyViaWebSocket();
    QCoro::Task<bool> _sendRemoteKeyCommand(QString label, std::optional<QString> direction, std::optional<QString> systemKey);
    // Switches reach the device one at a time, in the order asked.
    QCoro::Task<bool> showDevicePlayerDisplay(DevicePlayerDisplayMode mode);
    static QString playerDisplayTarget(DevicePlayerDisplayMode mode);
    QCoro::Task<bool> sendStreamingAppLaunchCommand(QString appName, std::optional<QString> packageName = std::nullopt,
                                                    std::optional<QString> responseAppName = std::nullopt, bool startRemoteControl = true);
    QCoro::Task<bool> getStreamingAppsLibrary();
    const PendingMap<QString> &pendingStreamingAppLaunches() const { return m_pendingStreamingAppLaunches; }

    // ---- User playlists, the play queue and the library.
    QCoro::Task<bool> addMusicToCustomPlaylist(qint64 playlistId, QString songPath, std::optional<qint64> trackId = std::nullopt,
                                               bool preferHttp = true);
    QCoro::Task<bool> removeMusicFromCustomPlaylist(QString songPath, std::optional<qint64> trackId = std::nullopt, bool preferHttp = true);
    QCoro::Task<bool> updateCustomPlaylist(QString operation, QString playlistId, QString playlistName,
                                           std::optional<QString> oldName = std::nullopt, bool preferHttp = true);
    QCoro::Task<bool> addMusicToPlaylistViaWebSocket(QString songName, QString songPath, std::optional<qint64> trackId = std::nullopt,
                                                     bool preferHttp = true);
    QCoro::Task<bool> addSingleMusicToPlaylistViaWebSocket(QString songName, QString songPath, std::optional<qint64> trackId = std::nullopt,
                                                           bool preferHttp = true);
    QCoro::Task<LocalPlaylistReplaceStatus> replaceLocalCurrentPlaylist(int index, QList<MusicModel> songs);
    QCoro::Task<bool> removeCurrentPlaylistItem(CurrentPlaylistItem item);
    QCoro::Task<bool> clearCurrentPlaylist(std::optional<CurrentPlaylistItem> item, qint64 total);
    QCoro::Task<LocalLibraryActionResult> removeLocalLibrarySong(MusicModel song);
    QCoro::Task<LocalLibraryActionResult> playLocalLibrarySongNext(MusicModel song);
    QCoro::Task<bool> editSongInformation(QString album, QString artist, QString genre, QString songPath, QString title,
                                          std::optional<qint64> trackId = std::nullopt);
    bool supportsLocalLibraryActions() const;
    bool supportsEditSongInformation() const;
    // The device's acknowledgement of a plain command: "true"/"1" text, or a code or data that says so.
    static bool _isHttpCommandSuccess(const nlohmann::ordered_json &body);

    // ---- Scan folders and their progress.
    DeviceScanFolders &scanFolders() { return m_scanFolders; }
    const DeviceScanFolders &scanFolders() const { return m_scanFolders; }

    // ---- Now playing and the mixed queue.
    QCoro::Task<std::optional<NowPlayingSnapshot>> getNowPlayingV2(bool skipIfCurrentPlaylistRequestActive = false);
    QCoro::Task<std::optional<CurrentPlaylistItem>> getCurrentPlayingMusic(bool skipIfCurrentPlaylistRequestActive = false);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getMusicProgress();
    QCoro::Task<CurrentPlaylistResponse> getCurrentPlaylist(int page, QString typePlay = QStringLiteral("default"));
    const std::optional<NowPlayingSnapshot> &lastNowPlayingSnapshot() const { return m_lastNowPlayingSnapshot; }
    qint64 lastNowPlayingRevision() const { return m_lastNowPlayingRevision; }
    bool isMixedPlaybackSkipQueue() const;
    bool isCurrentPlaylistRequestActive() const { return m_currentPlaylistRequestCount > 0; }
    static CurrentPlaylistResponse emptyQueueReply();

    // ---- Favourites.
    DeviceFavorites &favorites() { return m_favorites; }
    const DeviceFavorites &favorites() const { return m_favorites; }
    using ExternalFavorite = DeviceExternalFavorite;
    // Test seam: the epoch clock (microseconds) of request ids and pending-request keys.
    void setEpochClock(std::function<qint64()> epochUs) { m_epochUs = std::move(epochUs); }

Q_SIGNALS:
    void changed();

private:
    friend class DeviceFavorites;
    friend class DevicePower;
    friend class DeviceRealtimeSession;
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
    void _resetNowPlayingV2State();

    // Capabilities.
    QCoro::Task<> _refreshServiceCapabilities();
    QCoro::Task<ServiceCapabilitiesProbeResult> _loadServiceCapabilities(bool allowCachedOnFailure = true);
    QCoro::Task<ServiceCapabilitiesProbeResult> _performServiceCapabilitiesProbe(bool allowCachedOnFailure, int endpointGeneration,
                                                                               int capabilitiesGeneration, QString address,
                                                                               ServiceInfo device);
    QCoro::Task<ServiceCapabilitiesProbeResult> _awaitSharedProbe(std::shared_ptr<struct SharedProbe> probe);
    void _resetServiceCapabilities();
    void _refreshDeviceIdentityViaHttp(const ServiceCapabilities &capabilities);

    // Network changes.
    void _handleConnectivityChange(const QList<ConnectivityKind> &kinds);
    void _scheduleLocalNetworkUnavailableConfirmation(int generation);
    QCoro::Task<> _confirmLocalNetworkUnavailable(int generation);
    QCoro::Task<> _validateCurrentDeviceAfterWifiChange(int generation, ServiceInfo device);
    void _invalidateTransportsForConfirmedNetworkChange();
    QCoro::Task<> _stopDiscoveryAfterNetworkChange();
    QCoro::Task<> _restartDiscoveryAfterNetworkChange(int generation);

    // Discovery.
    bool _isScanning() const;
    std::optional<DiscoveryScanStart> _beginScanStart();
    QCoro::Task<bool> _completeScanStart(DiscoveryScanStart start, QString reason);
    void _reconcileScanLifecycleWithScanner(const QString &reason);
    QCoro::Task<> _verifyKnownDiscoveryCandidates(int session);
    QCoro::Task<> _verifyAndPublishDiscoveredDevice(ServiceInfo record, int session, bool force = false);
    void _refreshPublishedDiscoveryDevices();
    void _syncCurrentDeviceWithDiscoveredDevices();
    QCoro::Task<> _autoUpdateHistoryIfNeeded(ServiceInfo record);
    QCoro::Task<> _followCurrentDeviceToNewAddress(ServiceInfo merged, QString oldAddress);
    void _applyCurrentDeviceUpdate(const ServiceInfo &merged, const QString &oldAddress);

    // Device messages.
    void _handleWebSocketMessage(const QString &text);
    void _handleTextMessage(const QString &text);
    void _handleReturnConnectInfo(const nlohmann::ordered_json &message);
    void _handleReconnectFailure();
    void _handleSeekFastRewind(const nlohmann::ordered_json &message);
    void _handlePlayProgress(const nlohmann::ordered_json &message);
    bool _shouldRefreshMusicInfoFromProgress(qint64 position, qint64 duration) const;
    void _scheduleCurrentMusicInfoRefresh(const QString &reason);
    void _cancelCurrentMusicInfoRefreshTimers();
    void _handleSwitchToOpticalDrive(const nlohmann::ordered_json &message);
    void _handleOpticalDriveStatus(const nlohmann::ordered_json &message);
    void _handleCollectSuccess();
    void _handleCollectFailure();
    void _handleCollectAlbumSuccess();
    void _handleCollectAlbumFailure();
    void _handleCollectArtistSuccess();
    void _handleCollectArtistFailure();
    void _handleAddToPlaylistSuccess();
    void _handleAddToPlaylistFailure(const QString &text);
    void _handleStreamingAppResponse(const QString &text);
    void _handleStreamingAppsLibraryResponse(const QString &text);
    std::optional<QString> _deviceSnForTables();
    void _clearPendingRequests();

    // Playback transport.
    bool _mayUseWebSocketFallback(DeviceCommand command) const;
    bool _shouldSkipDirectPlayAfterPlayMusicAll(const QString &path) const;
    QCoro::Task<bool> _shouldUseLegacySplitTrackDirectPlay();
    bool _playMusicWebSocket(const std::optional<QString> &songName, const std::optional<QString> &songPath,
                             std::optional<qint64> trackId, const PlayOptions &options);
    QCoro::Task<bool> _skipTrack(bool next, QString source);
    bool _skipTrackViaWebSocket(bool next, const QString &package);
    bool _pauseWebSocket(const QString &source, const std::optional<QString> &songName, const std::optional<QString> &songPath);
    bool _setPlayModeWebSocket(int mode, const std::optional<QString> &source);
    void _invalidatePendingKugouPlayback();
    void _markPlayMusicAllContext(const QString &type, const QString &path);
    QCoro::Task<bool> _sendPlayMusicAll(QString musicAll, QString type, PlayAllOptions options, bool preferHttp, bool invalidate,
                                        QString requestId);
    bool _sendPlayMusicAllFrame(const QString &musicAll, const QString &type, const QString &requestId, const QString &path,
                                std::optional<qint64> trackId);

    // Now playing and the mixed queue.
    QString _buildMixedPlaybackSkipRouteKey(const QString &source) const;
    std::optional<bool> _readMixedPlaybackSkipRouteCache(const QString &key) const;
    QCoro::Task<bool> _isCurrentPlaylistMixed(QString source);
    QCoro::Task<bool> _queryCurrentPlaylistMixedState(QString source);
    QCoro::Task<MixedPlaybackSkipCommandRoute> _resolveMixedPlaybackSkipRoute(QString source);
    MixedPlaybackSkipCommandRoute _resolveCachedMixedPlaybackSkipRoute(const QString &source) const;
    void _refreshMixedPlaybackSkipQueueState(const NowPlayingSnapshot &snapshot);
    void _updateMixedPlaybackSkipQueueState(bool flag);

    // Remote keys, display and apps.
    bool _sendRemoteKeyFrame(const QString &label, const std::optional<QString> &direction, const std::optional<QString> &systemKey);
    bool _isPlayerDisplayRequestStillValid(const QString &address, int generation) const;
    QCoro::Task<bool> _showDevicePlayerDisplaySerially(DevicePlayerDisplayMode mode, int generation, QString address);
    void _recordStreamingAppLaunch(const QString &key, const QString &responseAppName, bool startRemoteControl);

    // Playlists, queue and library.
    bool _sendPlaylistFrame(const nlohmann::ordered_json &message, const QString &what);
    QCoro::Task<bool> _addToQueueViaHttp(QString songName, QString songPath, std::optional<qint64> trackId);
    bool _sendQueueAddFrame(const QString &songName, const QString &songPath, std::optional<qint64> trackId, bool single);

    // Favourites.
    qint64 _epochUs() const;
    qint64 _epochMs() const;
    QString _pendingKey(const QString &name) const;

    Services m_services;
    Timings m_timings;

    // Services, set once by initialisation.
    std::unique_ptr<DualMdnsScanner> m_dualScanner;
    PreferencesUtils *m_preferences = nullptr;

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

    // Discovery.
    QList<ServiceInfo> m_discoveredDevices;
    DiscoveryDeviceRegistry m_registry;
    DiscoveryScanLifecycle m_scanLifecycle;
    QSet<QString> m_verificationsInFlight;
    QSet<QString> m_addressFollowsInFlight;
    int m_networkGeneration = 0;

    // Liveness.
    QTimer *m_httpHeartbeatTimer = nullptr;
    int m_heartbeatGeneration = 0;
    HttpHeartbeatFailurePolicy m_heartbeatFailurePolicy;
    int m_offlineRetryIndex = 0;
    int m_skippedHeartbeatCount = 0;
    bool m_isHeartbeatInFlight = false;
    QTimer *m_localNetworkLossTimer = nullptr;

    // Capabilities.
    std::optional<ServiceCapabilities> m_serviceCapabilities;
    ServiceCapabilitiesProbeResult m_lastCapabilitiesProbe;
    std::shared_ptr<struct SharedProbe> m_capabilitiesProbeInFlight;
    std::optional<QString> m_capabilitiesProbeAddress;
    std::optional<int> m_capabilitiesProbeEndpointGeneration;
    bool m_capabilitiesProbeAllowsCachedOnFailure = true;
    int m_capabilitiesGeneration = 0;

    // Realtime session.
    DeviceRealtimeSession m_realtime{*this};

    // Restart and standby.
    DevicePower m_power{*this};

    // Command front end state kept here for the display mode only.
    std::optional<DevicePlayerDisplayMode> m_lastShownPlayerDisplayMode;

    // Device messages.
    bool m_isCdMode = false;
    std::optional<StreamingAppsResponse> m_streamingAppsLibrary;
    // The streaming-apps requests sent, and the newest one whose answer the list holds.
    quint64 m_streamingAppsAsked = 0;
    quint64 m_streamingAppsTaken = 0;
    std::optional<qint64> m_lastProgressPositionMs;
    std::optional<qint64> m_lastProgressDurationMs;
    QList<QTimer *> m_musicInfoRefreshTimers;
    std::optional<QString> m_musicInfoRefreshReason;
    PendingMap<PendingQueueAdd> m_pendingQueueAddRequests;
    PendingMap<QString> m_pendingStreamingAppLaunches;
    PendingMap<bool> m_pendingStreamingAppRemoteControl;

    // Favourites.
    DeviceFavorites m_favorites{*this};

    // Playback transport: the last accepted play-all (kept across devices).
    std::optional<QString> m_lastPlayMusicAllType;
    std::optional<QString> m_lastPlayMusicAllPath;
    std::optional<qint64> m_lastPlayMusicAllAtMs; // monotonic
    qint64 m_lastPlayMusicAllRequestId = 0;

    // Now playing and the mixed queue.
    std::optional<NowPlayingSnapshot> m_lastNowPlayingSnapshot;
    std::optional<QString> m_nowPlayingServiceInstanceId;
    qint64 m_lastNowPlayingRevision = -1;
    int m_currentPlaylistRequestCount = 0;
    std::optional<QString> m_mixedSkipRouteCacheKey;
    std::optional<qint64> m_mixedSkipRouteCachedAtMs; // monotonic
    bool m_mixedSkipRouteCacheValue = false;
    std::optional<QString> m_mixedSkipQueryKey;
    std::shared_ptr<struct SharedBool> m_mixedSkipQuery;
    std::optional<QString> m_mixedSkipQueueAddress;
    bool m_mixedSkipQueueFlag = false;

    std::shared_ptr<AsyncOnce> m_playerDisplayTail;

    // Scan folders and their progress.
    DeviceScanFolders m_scanFolders{*this};
    std::function<qint64()> m_epochUs;

    QList<QMetaObject::Connection> m_subscriptions;
};
