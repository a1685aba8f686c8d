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

// Who started a connect; the automatic origins give way to the user.
enum class HttpMainConnectionOrigin {
    startupAuto,
    resumeAuto,
    restartAuto,
    recoveryAuto,
    manualReconnect,
    manualDeviceList,
    manualIp,
    qrScanner,
};
QString httpMainConnectionOriginName(HttpMainConnectionOrigin origin); // "startupAuto"
QString toString(HttpMainConnectionOrigin origin);                     // "HttpMainConnectionOrigin.startupAuto"
bool isAutomaticOrigin(HttpMainConnectionOrigin origin);

// The caller's side of cancelling a connect (a connecting dialog that the user dismisses).
class HttpMainConnectionCancellationHandle : public QObject {
    Q_OBJECT
public:
    explicit HttpMainConnectionCancellationHandle(QObject *parent = nullptr) : QObject(parent) {}
    void cancel(const QString &reason = QString());
    bool isCancelled() const { return m_cancelled; }
    std::optional<QString> reason() const { return m_reason; }
Q_SIGNALS:
    void cancelled(const QString &reason);

private:
    bool m_cancelled = false;
    std::optional<QString> m_reason;
};

// The player's display modes; the command front end sets and reads it.
enum class DevicePlayerDisplayMode { player, spectrum, vuMeter, lyrics, artLyrics };

// The named options of a play command.
struct DevicePlayOptions {
    std::optional<QString> typePlay;
    std::optional<QString> metadataKeySource;
    bool allowKugouResumeWithoutSongPath = false;
    bool forceDirectPlay = false;
    bool validateCurrentSession = false;
};

// The named options of a play-all: the song to start at.
struct DevicePlayAllOptions {
    std::optional<QString> musicPath;
    std::optional<qint64> trackId;
};

// The named options of a context playback.
struct DeviceContextPlayOptions {
    std::optional<QString> contextId;
    std::optional<QString> targetMusicId;
    std::optional<QString> targetPath;
    std::optional<QString> targetTitle;
    std::optional<qint64> trackId;
};

// The answer to a scan-folder command, with the device's message for the add-folder screen.
struct ScanCommandResult {
    bool success = false;
    std::optional<qint64> code;
    QString message;
    static ScanCommandResult fromResponse(const ScanFolderListResponse &response);
};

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
    bool isRealtimeSessionRequested() const { return m_isRealtimeSessionRequested; }
    bool isWebSocketConnected() const;
    bool isScanning() const { return _isScanning(); }
    std::optional<DevicePlayerDisplayMode> lastShownPlayerDisplayMode() const { return m_lastShownPlayerDisplayMode; }
    const HttpHeartbeatFailurePolicy &heartbeatFailurePolicy() const { return m_heartbeatFailurePolicy; }
    int networkGeneration() const { return m_networkGeneration; }
    int realtimeBackoffAttempts() const { return m_realtimeReconnectBackoff.attempts(); }
    bool isRealtimeRecoveryPending() const { return m_realtimeRecoveryTimer != nullptr; }
    bool isRestartReconnectPending() const { return m_restartReconnectTimer != nullptr; }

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
    QCoro::Task<bool> shutdownDeviceViaWebSocket(std::optional<ServiceInfo> device = std::nullopt);
    QCoro::Task<bool> restartDeviceViaWebSocket(ServiceInfo device);

    // ---- Discovery.
    QCoro::Task<> startScanning(QString reason);
    QCoro::Task<std::optional<int>> startOrClaimScanning(QString reason);
    QCoro::Task<std::optional<int>> startScanningIfIdle();
    QCoro::Task<> stopScanning(QString reason, std::optional<int> expectedLeaseId = std::nullopt, bool notify = true);
    QCoro::Task<> restartScanning(int expectedNetworkGeneration);

    // ---- Realtime session.
    QCoro::Task<bool> ensureRealtimeSession(QString reason, bool forceReconnect = false, bool keepRequestedOnFailure = false);
    QCoro::Task<> releaseRealtimeSession(QString reason);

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

    // Test seams: candidates carried over from an earlier scan, and the armed recovery delay.
    void rememberDiscoveryCandidates(const QList<ServiceInfo> &records) { m_registry.rememberAll(records); }
    std::optional<std::chrono::milliseconds> pendingRealtimeRecoveryDelay() const;

    // Test and simulator seam: sets the state in one step and notifies once.
    void setState(std::optional<ServiceInfo> current, bool connecting, bool reachable, bool httpConnected);

    // ---- Device messages pushed over the WebSocket.
    // The replies carry no request key: each kind keeps its requests in insertion order and a
    // reply resolves the newest one.
    struct PendingSongFavorite {
        QString songName;
        QString songPath; // as the caller gave it, track suffix included
        bool isFavorite = false;
        qint64 timestamp = 0;
    };
    struct PendingAlbumFavorite {
        QString albumName;
        QString artistName;
        bool isFavorite = false;
        qint64 timestamp = 0;
    };
    struct PendingArtistFollow {
        QString artistName;
        bool isFollowed = false;
        qint64 timestamp = 0;
    };
    struct PendingQueueAdd {
        QString songName;
        QString songPath;
        qint64 timestamp = 0;
    };
    template <typename T>
    using PendingMap = QList<std::pair<QString, T>>;

    bool isCdMode() const { return m_isCdMode; }
    const std::optional<StreamingAppsResponse> &streamingAppsLibrary() const { return m_streamingAppsLibrary; }
    std::optional<qint64> lastProgressPositionMs() const { return m_lastProgressPositionMs; }
    std::optional<qint64> lastProgressDurationMs() const { return m_lastProgressDurationMs; }
    std::optional<QString> musicInfoRefreshReason() const { return m_musicInfoRefreshReason; }
    int pendingMusicInfoRefreshSteps() const { return int(m_musicInfoRefreshTimers.size()); }
    const PendingMap<PendingSongFavorite> &pendingSongFavoriteRequests() const { return m_pendingSongFavoriteRequests; }
    const PendingMap<PendingAlbumFavorite> &pendingAlbumFavoriteRequests() const { return m_pendingAlbumFavoriteRequests; }
    const PendingMap<PendingArtistFollow> &pendingArtistFollowRequests() const { return m_pendingArtistFollowRequests; }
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
    struct RecentPlayedPlaybackResult {
        bool success = false;
        QString message;
    };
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
    QCoro::Task<ScanCommandResult> scanFolderWithResult(bool isNewFolder, QString path);
    QCoro::Task<bool> scanFolderViaWebSocket(QString path, bool isNewFolder = false);
    QCoro::Task<bool> scanDelFolderViaWebSocket(QString path);
    void beginScanProgressSession(const QString &path);
    void confirmScanProgressSession(const QString &path);
    void cancelScanProgressSession(const QString &path);
    void clearScanProgress(const QString &path);
    int getScanProgress(const QString &path) const;
    std::optional<qint64> getScanNumberOrNull(const QString &path) const;
    std::optional<ScanProgressSnapshot> getScanSnapshot(const QString &path) const;
    bool isScanCommandPending(const QString &path) const;
    bool isScanInProgress(const QString &path) const;
    bool isScanCompleted(const QString &path) const;
    bool supportsScanSyncV2() const;
    QCoro::Task<bool> requestScanProgressViaHttp(QString path);
    QCoro::Task<ScanFolderListResponse> getScanFolderListV2();
    void reconcilePendingScanState(const QString &path, bool stillScanning);
    void reconcileScanFolderPaths(const QStringList &paths);
    std::optional<QString> scanSyncEpoch() const { return m_scanSyncEpoch; }
    qint64 scanListRevision() const { return m_scanListRevision; }
    static QString _normalizeScanPath(const QString &path);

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
    QCoro::Task<bool> collectSongViaWebSocket(int flag, QString songName, QString songPath, std::optional<qint64> startOffset = std::nullopt,
                                              std::optional<qint64> trackId = std::nullopt, bool preferHttp = true);
    QCoro::Task<bool> collectAlbumViaWebSocket(QString albumName, std::optional<QString> artistName, int flag, bool preferHttp = true);
    QCoro::Task<bool> collectArtistViaWebSocket(QString artistName, int flag, bool preferHttp = true);
    struct ExternalFavorite {
        std::optional<QString> album;
        std::optional<QString> artist;
        std::optional<QString> coverUrl;
        int flag = 1;
        QString songId;
        QString songName;
        QString songPath;
        QString source;
    };
    QCoro::Task<bool> externalFavoriteViaHttp(ExternalFavorite favorite);
    // Test seam: the epoch clock (microseconds) of request ids and pending-request keys.
    void setEpochClock(std::function<qint64()> epochUs) { m_epochUs = std::move(epochUs); }

Q_SIGNALS:
    void changed();

private:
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
    void _disconnectRealtimeSessionForHttpMainConnect(const ServiceInfo &target, const QString &reason);
    void _restoreRequestedRealtimeSessionAfterHttpConnect(const QString &reason);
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

    // Restart and standby.
    QCoro::Task<bool> _sendRestartCommand(QString deviceIp);
    void _closeRealtimeSessionRequest(const QString &reason);
    void _applyShutdownDisconnect(std::optional<ServiceInfo> device);
    void _applyRestartDisconnect(ServiceInfo device);
    void _tearDownAfterPowerCommand();
    void _scheduleRestartAutoReconnect(const ServiceInfo &device);
    static ServiceInfo _copyRestartReconnectTarget(const ServiceInfo &device);
    QCoro::Task<> _runRestartAutoReconnect(ServiceInfo target, int generation);
    void _cancelRestartAutoReconnect(const QString &reason);
    void _registerForcedOffline(const ServiceInfo &device);
    bool _isForcedOffline(const ServiceInfo &device, qint64 at);
    void _pruneForcedOffline(qint64 at);
    void _clearForcedOffline(const ServiceInfo &device);
    void _clearForcedOfflineByKey(const QString &key);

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

    // Realtime session.
    void _handleWebSocketStatusChange(WebSocketConnectionStatus status);
    void _scheduleRealtimeSessionRecovery(const QString &reason);
    void _cancelRealtimeSessionRecovery(const QString &reason, bool reset);
    bool _shouldRecoverRealtimeSession() const;
    QCoro::Task<> _recoverRealtimeSession(QString reason);
    void _requestDeviceInfoViaWebSocket();
    std::optional<QString> _currentWebSocketUrl() const;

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
    void _handleScanProgressUpdate(const nlohmann::ordered_json &message);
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

    // Scan progress.
    struct PendingScanGeneration {
        QString clientCommandId;
        std::optional<QString> sessionId;
        qint64 revision = 0;
        std::optional<QString> syncEpoch;
        qint64 generation = 0;
        bool isConfirmed = false;
        bool hasDroppedStaleValues = false;
    };
    struct ScanGenerationTombstone {
        std::optional<QString> sessionId;
        qint64 revision = 0;
        std::optional<QString> syncEpoch;
        qint64 generation = 0;
        bool hasNoReference = false;
    };
    QCoro::Task<ScanCommandResult> _sendScanSyncV2Command(std::optional<qint64> expectedGeneration, QString operation, QString path,
                                                          std::optional<QString> clientCommandId);
    void _applyScanSyncV2Response(const ScanFolderListResponse &response);
    bool _applyOrderedScanSnapshot(const ScanProgressSnapshot &snapshot, bool emitCallback = true, bool notify = true);
    void _applyScanProgressUpdate(const QString &path, qint64 percent, const std::optional<QString> &scanFile, std::optional<qint64> count);
    void _scheduleEmptyScanCompletion(const QString &path, const std::optional<QString> &scanFile);
    void _cancelPendingScanCompletion(const QString &path);
    void _clearScanProgressInternal(const QString &path);
    void _clearAllScanProgressInternal();
    void _storeTombstone(const QString &key, std::optional<qint64> expectedGeneration);
    bool _reconcileScanFolderPaths(const QStringList &paths);
    void _emitScanProgress(const QString &path, qint64 percent, const std::optional<QString> &scanFile, std::optional<qint64> count);

    // Favourites.
    qint64 _epochUs() const;
    qint64 _epochMs() const;
    QString _pendingKey(const QString &name) const;
    bool _sendCollectSongFrame(int flag, const QString &songName, const QString &songPath, std::optional<qint64> startOffset,
                               std::optional<qint64> trackId);
    bool _sendCollectAlbumFrame(const QString &albumName, const std::optional<QString> &artistName, int flag);
    bool _sendCollectArtistFrame(const QString &artistName, int flag);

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
    QHash<QString, qint64> m_forcedOfflineUntil; // device key -> monotonic ms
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
    WebSocketConnectionStatus m_lastWebSocketStatus = WebSocketConnectionStatus::disconnected;
    bool m_isRealtimeSessionRequested = false;
    QTimer *m_realtimeRecoveryTimer = nullptr;
    int m_realtimeRecoveryGeneration = 0;
    bool m_isRealtimeRecoveryRunning = false;
    CappedReconnectBackoff m_realtimeReconnectBackoff;

    // Restart.
    QTimer *m_restartReconnectTimer = nullptr;
    int m_restartReconnectGeneration = 0;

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
    PendingMap<PendingSongFavorite> m_pendingSongFavoriteRequests;
    PendingMap<PendingAlbumFavorite> m_pendingAlbumFavoriteRequests;
    PendingMap<PendingArtistFollow> m_pendingArtistFollowRequests;
    PendingMap<PendingQueueAdd> m_pendingQueueAddRequests;
    PendingMap<QString> m_pendingStreamingAppLaunches;
    PendingMap<bool> m_pendingStreamingAppRemoteControl;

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

    // Scan progress, keyed by the normalised folder path.
    QHash<QString, qint64> m_scanProgressByPath;
    QSet<QString> m_completedScanPaths;
    QHash<QString, qint64> m_scanNumberByPath;
    QHash<QString, ScanProgressSnapshot> m_scanSnapshots;
    QHash<QString, PendingScanGeneration> m_pendingScanGenerations;
    QHash<QString, ScanGenerationTombstone> m_scanTombstones;
    QHash<QString, qint64> m_scanStartTimes;      // monotonic ms
    QHash<QString, qint64> m_scanCompletionTimes; // monotonic ms
    QHash<QString, QTimer *> m_emptyScanCompletionTimers;
    std::optional<QString> m_scanSyncEpoch;
    qint64 m_scanListRevision = 0;
    std::shared_ptr<struct SharedScanList> m_scanSnapshotRequest;
    int m_scanSessionCounter = 0;
    std::function<qint64()> m_epochUs;

    QList<QMetaObject::Connection> m_subscriptions;
};
