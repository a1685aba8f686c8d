/*
 * Declares a QObject that keeps the connection, playback and source state in plain members, hands
 * it out through const getters, and changes it from coroutines that talk to the DAC. A request
 * captures the connection context, waits its turn in a serial chain, and compares the context
 * again before its answer is stored, so a late answer of a former connection is dropped. Source
 * changes add a request generation and a source revision to that check, because they show the new
 * source before the DAC confirms it and may have to put the former state back. The signals carry
 * no data, so a receiver reads the getters again.
 */
#pragma once

#include "data/models/dac_playback_state.h"
#include "data/models/dac_source_mode.h"
#include "data/models/dac_tunnel_message.h"
#include "data/repositories/dac_device_state_store.h"
#include "data/services/dac_netremote_client.h"
#include "data/services/dac_netremote_error.h"
#include "data/services/dac_netremote_list_item.h"
#include "data/services/dac_netremote_notify.h"
#include "providers/dac_connection_context.h"
#include "providers/dac_control_changes.h"
#include "providers/dac_serial_chain.h"
#include "providers/dac_tunnel_query.h"
#include "providers/dac_undok_discovery_service.h"
#include "providers/dac_value_source.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

// The one app-wide state object of the DAC: the saved DACs, the connected DAC with its
// netRemote session, and what it plays and reports (volume, mute, source, output port, decode
// format, identity), kept current by a 5 s refresh, a 1 s position poll while something plays,
// and the GET_NOTIFIES long poll. Every change ends with changed().
class DacDeviceProvider : public QObject {
    Q_OBJECT
public:
    // Every wait of the object; tests shorten them.
    struct Timings {
        std::chrono::milliseconds playbackPoll{5000};
        std::chrono::milliseconds positionPoll{1000};
        std::chrono::milliseconds delayedRefresh{800};
        std::chrono::milliseconds notifyRetry{1200};
        std::chrono::milliseconds tunnelWrite{1200};
        std::chrono::milliseconds tunnelWait{1200};
        std::chrono::milliseconds positionRead{1200};
        std::chrono::milliseconds discovery{1800};
        // The read-back of the mode node after a source change.
        std::chrono::milliseconds sourceReadBack{1200};
        // Each of the two Bluetooth reads.
        std::chrono::milliseconds bluetoothRead{1800};
        // How long previous waits before it looks whether the DAC only restarted the track.
        std::chrono::milliseconds previousCheck{900};
    };

    using TunnelSnapshot = DacTunnelSnapshot;
    using ConnectionContext = DacConnectionContext;
    using NetRemoteTarget = DacNetRemoteTarget;

    static inline const QString kMissingAddress = QStringLiteral("缺少DAC蓝牙地址，请重新配网后再连接");
    static inline const QString kUnreachable = QStringLiteral("DAC设备暂时不可达，请确认手机和设备在同一WiFi后重试");
    static inline const QString kCertificateChanged = QStringLiteral("DAC证书已变化，请重新配网后再连接");

    // What a connect does in place of the netRemote session (tests of the views); unset, the
    // real session is opened.
    using ConnectHandler = std::function<QCoro::Task<bool>(ServiceInfo device)>;

    explicit DacDeviceProvider(QObject *parent = nullptr);
    ~DacDeviceProvider() override;

    // Source read-back, Bluetooth reads and the wait of previousTrack() take their value when they
    // begin, so a new setting reaches the next one and leaves a running one alone.
    void setTimings(const Timings &timings) { m_timings = timings; }
    const Timings &timings() const { return m_timings; }
    void setStore(DacDeviceStateStore store) { m_store = store; }
    DacUndokDiscoveryService &discovery() { return m_discovery; }
    const DacDeviceStateStore &store() const { return m_store; }
    void setConnectHandler(ConnectHandler handler) { m_connectHandler = std::move(handler); }

    // ---- Saved DACs and the connection.
    QCoro::Task<> initialize();
    bool isInitialized() const { return m_initialized; }
    QCoro::Task<> loadConfiguredDevices();
    const QList<QVariantMap> &configuredDevices() const { return m_configuredDevices; }
    bool hasConfiguredDevices() const { return !m_configuredDevices.isEmpty(); }
    bool isConfiguredDevice(const ServiceInfo &device) const;
    QCoro::Task<> removeConfiguredDevice(ServiceInfo device);
    QCoro::Task<bool> connectToDevice(ServiceInfo device);
    QCoro::Task<> disconnectDevice(std::optional<ServiceInfo> device = std::nullopt);
    bool isConnectedTo(const ServiceInfo &device) const;
    void dispose();
    bool isDisposed() const { return m_disposed; }

    bool isConnected() const { return m_isConnected; }
    bool isConnecting() const { return m_isConnecting; }
    // Source, Bluetooth, play and seek commands ask for this flag as well as a connected device;
    // with either missing they return false and send nothing.
    bool hasNetRemoteSession() const { return m_hasNetRemoteSession; }
    const std::optional<ServiceInfo> &connectedDevice() const { return m_connectedDevice; }
    const std::optional<QString> &sessionId() const { return m_sessionId; }
    // A failed source list read, play control or seek leaves its text here, and the next success
    // of one of them clears it, whichever set it. Bluetooth read failures go to the log alone, and
    // a source change that the DAC merely did not confirm sets no text either.
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // The same as errorMessage (the Device tab's name for it).
    const std::optional<QString> &lastError() const { return m_errorMessage; }
    // The reference shows the live state, which is replaced as a whole through copyWith(). Code
    // that compares before and after a co_await has to take a copy first, as previousTrack() does.
    const DacPlaybackState &playback() const { return m_playback; }
    double volumePercent() const { return m_volumePercent; }
    bool isMuted() const { return m_isMuted; }

    // ---- Output port, volume and mute.
    QCoro::Task<bool> setOutputPort(DacOutputPort port);
    QCoro::Task<bool> setVolume(ServiceInfo device, double percent);
    QCoro::Task<bool> setNetRemoteVolumePercent(double fraction);
    QCoro::Task<bool> setMuted(ServiceInfo device, bool muted);

    // ---- Playback.
    QCoro::Task<bool> refreshPlayback();
    QCoro::Task<bool> refreshPosition();
    static std::optional<DacDeviceIdentity> resolveIdentityFromPlayback(const std::optional<QString> &version,
                                                                        const std::optional<QString> &friendlyName);
    bool isPlaybackPollRunning() const { return m_playbackPollTimer != nullptr; }
    bool isPositionPollRunning() const { return m_positionPollTimer != nullptr; }
    bool isNotifyLoopRunning() const { return m_notifyLoopRunning; }

    // ---- Bluetooth link and play controls.
    // Whether a Bluetooth source device is linked; empty until read after a connect.
    std::optional<bool> bluetoothConnected() const { return m_bluetoothConnected; }
    // changed() is not emitted for this flag itself: a Bluetooth read signals when the link state
    // differs from the one before, so a view bound to the flag alone may see it late.
    bool isRefreshingBluetooth() const { return m_isRefreshingBluetooth; }
    // Starts as true and falls when the DAC answers that the list node does not exist. From then
    // on a Bluetooth refresh relies on the connect status alone.
    bool isBluetoothDeviceListSupported() const { return m_bluetoothDeviceListSupported; }
    // One read at a time; a trigger that comes meanwhile waits in one slot (the latest wins).
    QCoro::Task<bool> refreshBluetoothStatus(QString trigger);
    // "bluetooth", "blue tooth" and the Chinese word match anywhere in the label, while "bt" and
    // "bmr" must be all that is left of it once other characters are dropped.
    static bool _isBluetoothSourceLabel(const std::optional<QString> &label);
    // The shell's buttons: they report the press and send the command (its outcome lands in
    // errorMessage and the play status).
    void togglePlayPause();
    // Returns without waiting for the DAC, since the command runs detached; use sendNextTrack()
    // where the outcome matters.
    void nextTrack();
    // The commands themselves; true when the DAC took them.
    QCoro::Task<bool> sendPlayPause();
    // True means that the write was accepted. The new track's data comes with a later refresh, not
    // with this answer.
    QCoro::Task<bool> sendNextTrack();
    // Sends previous once more when the DAC only went back to the start of the track.
    QCoro::Task<bool> previousTrack();
    // The fraction is held to 0 to 1 and turned into milliseconds of the known duration; without a
    // duration above zero the seek is refused.
    QCoro::Task<bool> seekToProgress(double fraction);
    // Refused unless the play capabilities of the current item have bit 0x100 set; unread
    // capabilities count as 0 and so refuse too.
    QCoro::Task<bool> seekToPositionMs(int positionMs);
    // Titles must be present and equal. Artists decide only when both sides have one, so an artist
    // that arrives later does not make the same track look new.
    static bool _isSamePlaybackItem(const DacPlaybackState &a, const DacPlaybackState &b);
    // Trims and lower-cases, and turns blank text into an empty optional so that two missing
    // titles do not count as equal.
    static std::optional<QString> _normalizeCompareText(const QString &text);

    // ---- Input sources.
    QList<DacSourceMode> sourceModes() const { return m_sourceModes; }
    // Raised before the first wait of a list read, which keeps a second read from starting beside
    // it.
    bool isRefreshingSourceModes() const { return m_isRefreshingSourceModes; }
    // When a read is already running this returns at once: true if an earlier list is present,
    // false if there is none yet.
    QCoro::Task<bool> refreshSourceModes();
    // True only when the DAC confirmed the new source; otherwise the previous state comes back.
    QCoro::Task<bool> setSource(int key);
    static DacSourceMode _sourceModeFromListItem(const DacNetRemoteListItem &item);
    // Empty for an empty key as well as for a key that the last read list does not hold.
    std::optional<DacSourceMode> _sourceModeForKey(std::optional<int> key) const;
    static bool _shouldProbeInputSource(const std::optional<QString> &label);
    // Holds the key asked for from the start of setSource() until its confirmation, its restore or
    // its end. An older request that ends late leaves the key of a newer one in place.
    std::optional<int> pendingSourceId() const { return m_pendingSourceId; }

    // ---- Test seams of the views.
    void setPlayback(DacPlaybackState playback);
    void setConnecting(bool connecting);
    void setState(bool connected, std::optional<ServiceInfo> device, bool hasConfigured);

    // ---- Rules, open to tests.
    static QString _buildConnectionErrorMessage(const DacNetRemoteError *error, const QString &text);
    static std::optional<QString> _normalizeMatchName(const QString &value);
    static bool _isSameDevice(const ServiceInfo &a, const ServiceInfo &b);
    static bool _matchesDeviceInfo(const QVariantMap &a, const QVariantMap &b);
    static std::optional<QString> _readString(const QVariant &value);
    static std::optional<qint64> _readInt(const QVariant &value);
    // The record holds a fingerprint or the HTTPS scheme: the DAC answered over HTTPS before.
    static bool _recordSpokeHttps(const QVariantMap &record);
    static std::optional<ServiceInfo> _deviceFromInfo(const QVariantMap &record);
    static ServiceInfo _mergeConfiguredInfoWithUndok(const QVariantMap &record, const ServiceInfo &entry);
    std::optional<ServiceInfo> _findUndokDeviceForInfo(const QVariantMap &record) const;
    std::optional<QVariantMap> _findConfiguredDeviceInfo(const ServiceInfo &device) const;
    // May throw instead of returning a target, so callers wrap it in a try block or, as the
    // Bluetooth body does, leave the exception to their caller.
    NetRemoteTarget _resolveNetRemoteTarget(const ServiceInfo &device) const;
    std::optional<QString> _currentDacDeviceKey() const;
    void setUndokDevices(QList<ServiceInfo> devices) { m_undokDevices = std::move(devices); }
    static int _volumePercentToRaw(double percent);
    static double _volumeRawToPercent(int raw);
    static std::optional<int> _legacyVolumeRawToProtocolRaw(std::optional<qint64> value);
    static std::optional<int> _decodeDuration(std::optional<qint64> value);
    // An empty result makes the source read-back count as no answer.
    static std::optional<int> _decodeSourceId(std::optional<qint64> value);
    // Only http and https addresses; a path is resolved against the session origin.
    std::optional<QString> _resolveArtworkUrl(const std::optional<QString> &value, const QString &host, int port,
                                              const std::optional<QString> &scheme);
    bool _acceptRemoteVolumeRaw(int raw, bool confirmed);
    std::optional<int> _effectiveRemoteVolumeRaw(std::optional<int> tunnelRaw, std::optional<int> legacyRaw) const;
    void _rememberStaleVolumeRaw(std::optional<int> raw);
    int _beginVolumeRequest(int raw);
    const QList<int> &staleVolumeRaws() const { return m_staleVolumeRaws; }
    std::optional<int> pendingVolumeRaw() const { return m_pendingVolumeRaw; }
    std::optional<DacValueSource> volumeSource() const { return m_volumeSource; }
    void _applyNetRemoteNotifies(const QList<DacNetRemoteNotify> &list);
    // Goes up when setSource() picks a source other than the current one, and once more when that
    // change is taken back. Background work started for an older number then knows that it is
    // late.
    int sourceRevision() const { return m_sourceRevision; }
    std::optional<QString> queuedPlaybackRefreshReason() const { return m_queuedPlaybackRefreshReason; }
    bool isRefreshingPlayback() const { return m_isRefreshingPlayback; }
    void _requestImmediatePlaybackRefresh(const QString &reason);
    void _stopPlaybackPolling();

Q_SIGNALS:
    // One operation can emit this several times: a source list read signals at its start, after
    // its result and when its flag falls.
    void changed();
    // Emitted before the command is sent, so it reports the press and says nothing of success.
    // Calling sendPlayPause() directly does not emit it.
    void playPauseRequested();
    void nextTrackRequested();
    void _initializeFinished();

private:
    using PendingTunnelQuery = DacPendingTunnelQuery;
    using VolumeBefore = DacVolumeBefore;

    void notify() { Q_EMIT changed(); }
    // Callers build the options before they wait for the chain, so a request keeps those of the
    // moment it was asked for, however long it queues.
    DacNetRemoteCallOptions callOptions(std::chrono::milliseconds timeout = DacNetRemoteClient::kDefaultTimeout) const;
    QCoro::Task<> _loadConfiguredDevicesAndReconnect();
    QCoro::Task<> _refreshUndokDevices();
    QCoro::Task<ServiceInfo> _resolveDeviceFromUndok(ServiceInfo device);
    QCoro::Task<bool> _connectThroughSession(ServiceInfo device);
    void _sessionReset();
    void _readingReset();
    void _requestReset();
    static ServiceInfo _deviceWithPort(ServiceInfo device, int port);

    // Requests and tunnel.
    ConnectionContext _captureDacConnectionContext() const;
    // Ask this after a co_await and before storing an answer. It is a member call, so the QPointer
    // check that the object still exists has to come first.
    bool _isDacConnectionContextCurrent(const ConnectionContext &context) const;
    void _invalidateDacTunnelTransactions(const QString &reason);
    QCoro::Task<bool> _setNetRemoteByteArray(ServiceInfo device, QString node, QList<int> bytes, std::optional<int> revision);
    QCoro::Task<> _setDacTunnelBytes(ServiceInfo device, QString reason, QList<int> bytes,
                                     std::optional<int> volumeRequestRevision = std::nullopt);
    // Reports failure by throwing, as there is no result to test; the source and play node writers
    // turn the exception into text and false.
    QCoro::Task<> _setNetRemoteValue(ServiceInfo device, QString node, qint64 value);
    QCoro::Task<std::optional<std::pair<DacTunnelMessage, TunnelSnapshot>>> _exchangeDacTunnelQuery(NetRemoteTarget target,
                                                                                                    int command, QString reason,
                                                                                                    QList<int> bytes);
    QCoro::Task<std::optional<DacOutputPort>> _queryDacTunnelOutputPort(NetRemoteTarget target, QString reason,
                                                                        std::optional<DacOutputPort> expected);
    QCoro::Task<std::optional<DacDeviceIdentity>> _queryDacTunnelIdentity(NetRemoteTarget target);
    // After a source switch an empty result is no error: the switch stays confirmed and the
    // playback refresh follows all the same.
    QCoro::Task<std::optional<TunnelSnapshot>> _queryDacTunnelAudioFormat(NetRemoteTarget target, QString reason);
    QCoro::Task<std::optional<int>> _queryDacTunnelVolume(NetRemoteTarget target, QString reason, std::optional<int> expectedRaw);
    QCoro::Task<std::optional<TunnelSnapshot>> _readDacTunnelSnapshots(NetRemoteTarget target);
    static std::optional<TunnelSnapshot> _mergeDacTunnelSnapshot(const std::optional<TunnelSnapshot> &earlier,
                                                                 const std::optional<TunnelSnapshot> &later);
    bool _matchesPendingDacTunnelResponse(const DacTunnelMessage &message, int sequence) const;
    bool _discardStaleDacTunnelResponse(const DacTunnelMessage &message, int sequence);
    bool _tryCompleteDacTunnelQuery(const DacTunnelMessage &message, int sequence);
    static std::optional<TunnelSnapshot> _snapshotFromDacTunnelMessage(const DacTunnelMessage &message);
    void _firePending(std::optional<std::pair<DacTunnelMessage, TunnelSnapshot>> result);
    void _logDacTunnelNotifyValue(const QVariant &raw, const DacTunnelMessage &message, const QString &decoded);

    // Volume.
    QCoro::Task<bool> _setVolumeRaw(ServiceInfo device, int raw, double fraction);
    bool _finishVolumeRequest(std::optional<int> answer, const VolumeBefore &before, int revision, int requestedRaw);
    void _restoreVolumeBeforeRequest(const VolumeBefore &before);
    void _applyVolumeRaw(std::optional<int> raw);

    // Playback.
    QCoro::Task<bool> _refreshPlaybackBody(ConnectionContext context, int revision, std::optional<int> targetSource);
    bool _isPlaybackRefreshSourceCurrent(std::optional<int> targetSource, std::optional<int> dacSource, int revision,
                                         const QString &stage) const;
    QCoro::Task<> _runImmediatePlaybackRefresh(QString reason);
    // Started detached after an accepted play control or seek, so the command returns its answer
    // without waiting for this.
    QCoro::Task<> _refreshPlaybackAfterDelay();
    void _startPlaybackPolling();
    // Called after the play status in m_playback has been set, so that it sees the new status.
    void _syncPositionPolling();
    void _startPositionPolling();
    void _stopPositionPolling();
    void _startNetRemoteNotifies();
    // Raises the generation and nothing more: no request is cancelled here and m_notifyLoopRunning
    // keeps its value.
    void _stopNetRemoteNotifies() { ++m_notifyGeneration; }
    QCoro::Task<> _listenNetRemoteNotifies();
    // setSource() saves the two audio notification members before this call, because a failed
    // change has to bring them back.
    void _beginAudioNotificationForSource(std::optional<int> sourceId);
    bool _shouldApplyAudioNotification(bool answered, std::optional<int> sourceId);
    std::optional<DacAudioFormatInfo> _audioInfoForSource(std::optional<int> sourceId) const;
    // Empty when there is no label for the id; setSource() then shows "--", while the read-back
    // passes on an empty text.
    std::optional<QString> _sourceLabelFor(std::optional<int> sourceId) const;

    // Bluetooth and play controls.
    QCoro::Task<std::optional<QVariant>> _getOptionalBluetoothValue(NetRemoteTarget target);
    QCoro::Task<QList<DacNetRemoteListItem>> _getOptionalBluetoothDevices(NetRemoteTarget target);
    // Lets an exception from resolving the target through; refreshBluetoothStatus() catches it and
    // still lowers its flag.
    QCoro::Task<bool> _refreshBluetoothStatusBody(QString trigger, ConnectionContext context);
    // Sets one "netRemote." play node of the connected player; a failure is logged and kept as the error.
    QCoro::Task<bool> _setPlayNode(QString node, qint64 value);
    // The callers send 1 to play, 2 to pause, 3 for next and 4 for previous.
    QCoro::Task<bool> _setPlaybackControl(int control);

    // Input sources.
    using SourceChange = DacSourceChange;
    QCoro::Task<bool> _refreshSourceModesForTarget(NetRemoteTarget target, ConnectionContext context);
    // Does more than read: a decoded key is written into m_playback before the snapshot is
    // returned.
    QCoro::Task<std::optional<TunnelSnapshot>> _readDacInputSource(NetRemoteTarget target);
    void _applyInputSourceSnapshot(const TunnelSnapshot &snapshot);
    // Takes its arguments by value because it runs detached and outlives the frame of the source
    // change that started it.
    QCoro::Task<> _refreshAfterSourceSwitch(int key, QString label, int revision, NetRemoteTarget target);
    // False when a newer request or another revision has taken over; nothing is changed then and
    // the caller must not show its error.
    bool _restoreSourceAfterFailedSet(const SourceChange &change);
    bool _isSourceSetRequestCurrent(const SourceChange &change) const;
    // Looser than the request check: choosing the same source again raises the request generation
    // but not the revision, so the background refresh of the first choice may go on.
    bool _isInputSourceRevisionCurrent(int revision, int key) const;
    QCoro::Task<bool> _setSourceBody(SourceChange change);
    QCoro::Task<> _persistIdentity(DacDeviceIdentity identity, std::optional<QString> deviceKey, int generation);
    void _logValueLine(std::optional<QString> &memory, const QString &line);

    // Collaborators.
    const DacNetRemoteClient *m_client = nullptr;
    DacDeviceStateStore m_store;
    DacUndokDiscoveryService m_discovery;
    Timings m_timings;
    ConnectHandler m_connectHandler;
    DacSerialChain *m_netRemoteQueue = nullptr;
    DacSerialChain *m_tunnelQueue = nullptr;
    // Source writes leave one after another, so the DAC ends on the source chosen last.
    DacSerialChain *m_sourceWriteQueue = nullptr;

    // The state, in the order of the object's table.
    bool m_initializeStarted = false;
    bool m_initializeDone = false;
    QList<QVariantMap> m_configuredDevices;
    // Can change during any co_await. Take a copy before waiting and test it for a value before
    // dereferencing it.
    std::optional<ServiceInfo> m_connectedDevice;
    bool m_isConnecting = false;
    bool m_isConnected = false;
    double m_volumePercent = 50.0;
    bool m_isMuted = false;
    std::optional<QString> m_sessionId;
    std::optional<QString> m_sessionHost;
    std::optional<QString> m_sessionScheme;
    std::optional<int> m_sessionPort;
    std::optional<QString> m_sessionFsapiPath;
    // The key the session's DAC presented over HTTPS: every request of the session is held to it.
    std::optional<QByteArray> m_sessionFingerprint;
    std::optional<QString> m_errorMessage;
    bool m_hasNetRemoteSession = false;
    DacPlaybackState m_playback;
    QTimer *m_playbackPollTimer = nullptr;
    QTimer *m_positionPollTimer = nullptr;
    bool m_isRefreshingPlayback = false;
    bool m_isRefreshingPosition = false;
    bool m_notifyLoopRunning = false;
    int m_notifyGeneration = 0;
    QList<ServiceInfo> m_undokDevices;
    bool m_isRefreshingSourceModes = false;
    // Replaced as a whole by a successful read; a failed read leaves the former list usable.
    QList<DacSourceMode> m_sourceModes;
    std::optional<QString> m_lastPlaybackLog;
    std::optional<QString> m_lastNotifyLog;
    std::optional<int> m_pendingVolumeRaw;
    std::optional<int> m_latestVolumeRaw;
    int m_volumeRequestGeneration = 0;
    QList<int> m_staleVolumeRaws; // insertion order, at most 8
    std::optional<QString> m_lastIdentityLog;
    std::optional<QString> m_lastTunnelNotifyLog;
    std::optional<QString> m_lastLegacyVolumeLog;
    std::optional<DacAudioFormatInfo> m_notifiedAudioFormat;
    std::optional<DacOutputPort> m_confirmedOutputPort;
    std::optional<int> m_tunnelVolumeRaw;
    std::shared_ptr<PendingTunnelQuery> m_pendingTunnelQuery;
    int m_tunnelGeneration = 0;
    int m_tunnelQueryCounter = 0;
    int m_tunnelNotifySequence = 0;
    std::optional<DacOutputPort> m_requestedOutputPort;
    std::optional<DacValueSource> m_outputPortSource;
    std::optional<DacValueSource> m_identitySource;
    std::optional<DacValueSource> m_volumeSource;
    // A source change remembers this count at its start. A higher count after an empty read-back
    // shows that a mode notification came in meanwhile, so m_lastNotifiedMode can be used in its
    // place.
    int m_modeNotifyCount = 0;
    std::optional<int> m_lastNotifiedMode;
    std::optional<int> m_audioNotificationSourceId;
    // Belongs to m_audioNotificationSourceId: the two are saved and restored together, as one
    // alone would describe a different source.
    bool m_audioNotificationApplied = false;
    std::optional<bool> m_bluetoothConnected;
    bool m_isRefreshingBluetooth = false;
    std::optional<QString> m_lastBluetoothLog;
    std::optional<QString> m_queuedPlaybackRefreshReason;
    // One slot, overwritten by each trigger that comes during a read, so ten triggers lead to one
    // further read and not ten.
    std::optional<QString> m_queuedBluetoothRefreshReason;
    int m_sourceRevision = 0;
    std::optional<int> m_pendingSourceId;
    bool m_bluetoothDeviceListSupported = true;
    // Raised by each accepted setSource() call, even for the current source. With source 3
    // current, choosing 3 raises this alone, while choosing 5 raises m_sourceRevision too.
    int m_sourceRequestGeneration = 0;

    bool m_initialized = false;
    bool m_disposed = false;
    QSet<QString> m_loggedArtwork;
};
