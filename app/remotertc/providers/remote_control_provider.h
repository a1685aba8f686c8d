#pragma once

#include "core/platform/rtc_media_stream.h"
#include "core/platform/rtc_states.h"
#include "core/platform/webrtc_plugin.h"
#include "remotertc/models/remote_screen_quality.h"
#include "remotertc/models/touch_stream_event.h"
#include "remotertc/providers/remote_control_timers.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RemoteWebRTCService;
class WebSocketService;
struct RemoteCaptureFailure;
struct RemoteCodecFallbackRequest;
enum class WebSocketConnectionStatus;

enum class RemoteControlState { disconnected, connecting, connected, streaming, error };

QString remoteControlStateText(RemoteControlState state); // "RemoteControlState.streaming"

// The app-wide remote-screen session: starts, restarts one at a time, supervises with timers,
// recovers on its own, falls back from H.265 to H.264, rides out WebSocket losses and carries the
// user's touches, back key and text to the player.
class RemoteControlProvider : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    enum class TouchTransport { none, modern, legacy };

    explicit RemoteControlProvider(QObject *parent = nullptr);
    ~RemoteControlProvider() override;

    // Set before the first use; the defaults are the app's WebSocket client, the registered plug-in
    // and the event loop's timers.
    void setWebSocketService(WebSocketService *service) { m_webSocketOverride = service; }
    void setWebRtcPlugin(WebRtcPlugin *plugin) { m_plugin = plugin; }
    void setTimerSource(std::shared_ptr<RemoteControlTimerSource> timers) { m_timers = std::move(timers); }
    // Runs once on the service right after it is created (timings, clock).
    void setServiceSetup(std::function<void(RemoteWebRTCService *)> setup) { m_serviceSetup = std::move(setup); }

    // Session.
    QCoro::Task<bool> startRemoteControl(std::optional<Json> config = std::nullopt);
    QCoro::Task<bool> restartRemoteControl(std::optional<Json> config, QString reason);
    void stopRemoteControl();
    QCoro::Task<> _stopRemoteControlAndWait(bool keep);
    void rememberInitialConfig(const Json &config);
    bool supportsAtomicScreenMirrorConfig() const;
    void setAppForeground(bool foreground);
    QCoro::Task<> prepareWebRtcRuntime();
    void markFirstFrameRendered();
    QCoro::Task<bool> resumeAfterAppForeground(bool freshSession = false);
    void dispose();

    // Input.
    void ensureTouchSession(double targetWidth = 1920, double targetHeight = 1080);
    void sendTouchEvent(const TouchStreamEvent &event);
    void sendBackKey();
    void sendInputText(const QString &text);
    void cancelTouchGesture(const QString &reason);
    bool sendWebSocketMessage(const QString &text);

    // What the page reads.
    RemoteControlState state() const { return _state; }
    std::optional<QString> errorMessage() const { return _errorMessage; }
    std::shared_ptr<RtcMediaStream> remoteStream() const { return _remoteStream; }
    bool isRestarting() const { return _isRestarting; }
    bool hasRenderedFirstFrame() const { return _hasRenderedFirstFrame; }
    bool isInitialized() const { return _isInitialized; }
    bool sessionActive() const { return _sessionActive; }
    bool resumePending() const { return _resumePending; }
    bool appInForeground() const { return _appInForeground; }
    bool h264FallbackApplied() const { return _h264FallbackApplied; }
    int automaticRecoveryAttempts() const { return _automaticRecoveryAttempts; }
    std::optional<Json> lastInitialConfig() const { return _lastInitialConfig; }
    const RemoteScreenQualitySnapshot &screenQuality() const { return _screenQuality; }
    bool touchReady() const { return _isTouchReady; }
    double deviceTouchWidth() const { return _deviceTouchWidth; }
    double deviceTouchHeight() const { return _deviceTouchHeight; }
    bool isDeviceInputFocused() const { return _isDeviceInputFocused; }
    std::optional<QString> focusedInputFieldId() const { return _deviceInputFieldId; }
    int inputFocusRevision() const { return _deviceInputFocusRevision; }
    TouchTransport touchTransport() const { return _touchTransport; }
    double captureGeometryWidth() const;
    double captureGeometryHeight() const;
    QString streamingHealthDescription() const;
    RemoteWebRTCService *webRtcService() const { return _webRtcService; }
    WebSocketService *webSocketService() const { return _webSocketService; }

    // Steps that tests drive directly.
    void _requestH265Fallback(const QString &reason, qint64 delayMs = 0);
    bool _isStreamingHealthy() const;

Q_SIGNALS:
    void changed();

private:
    // One result that every caller of a restart in flight waits for.
    struct PendingResult {
        std::optional<bool> result;
    };
    static QCoro::Task<bool> _waitFor(std::shared_ptr<PendingResult> run);

    qint64 now() const { return m_timers->now(); }
    std::unique_ptr<RemoteControlTimer> arm(int ms, std::function<void()> fire, bool repeating = false);
    std::optional<QString> sessionId() const;
    bool _isSignalingWebSocketConnected() const;
    bool webRtcConnected() const;

    void _initialize();
    void _updateState(RemoteControlState state);
    void _setError(const QString &text);
    void _resetScreenQuality(bool notify);
    std::optional<Json> _resolveInitialConfig(const std::optional<Json> &config);
    Json _createH264FallbackConfig();
    QCoro::Task<bool> _startRemoteControlInternal(std::optional<Json> config, QString reason);
    QCoro::Task<> _stopService();
    QCoro::Task<> _runRestart(std::shared_ptr<PendingResult> run, QString reason, std::optional<Json> config);
    QCoro::Task<bool> _drainRestartQueue(QString reason, std::optional<Json> config);
    QCoro::Task<bool> _restartRemoteControlInternal(QString reason, std::optional<Json> config);
    void _startConnectionTimeout();
    void _scheduleFirstFrameTimeout();
    void _cancelSessionHealthTimers();
    void _stopStreamHealthWatchdog();
    void _startStreamHealthWatchdog();
    void _streamHealthTick();
    void _requestAutomaticRecovery(const QString &reason, qint64 delayMs = 0);
    QCoro::Task<> _runAutomaticRecovery(QString reason);
    QCoro::Task<> _runH265Fallback(std::optional<QString> session, Json config, QString reason);
    void _handleCaptureFailure(const RemoteCaptureFailure &failure);
    void _handleCodecFallbackRequest(const RemoteCodecFallbackRequest &request);
    void _handleIceStateChange(RtcIceConnectionState state);
    void _resetTouchSessionState();
    void _resetLegacyTouchFallback();

    // WebSocket supervision and device messages.
    void _handleWebSocketStatusChange(WebSocketConnectionStatus status);
    void _keepOrStop();
    void _scheduleWebSocketGracefulStop(bool keep);
    void _cancelWebSocketGracefulStop();
    bool _shouldStopWebRtcAfterWebSocketGrace(qint64 generation) const;
    void _attemptAutoResume();
    QCoro::Task<> _runAutoResume(QString reason);
    void _queueFirstFrameAcknowledgement();
    void _trySendFirstFrameAcknowledgement();
    void _clearPendingFirstFrameAcknowledgement();
    void _handleTouchMessage(const Json &message);
    void _tearDownTouchSession();
    void _setDeviceInputFocus(bool focused, std::optional<QString> fieldId = std::nullopt);
    void _handleScreenQuality(const RemoteScreenQualitySnapshot &snapshot);
    bool _hasCachedTouchGeometryForCurrentDevice() const;
    std::optional<QString> _touchHost() const;

    // Touch transport.
    TouchTransport _resolveTouchTransportForDown();
    bool _canUseLegacyTouchFallback(bool webRtcConnected) const;
    void _sendModernTouchEvent(const TouchStreamEvent &event);
    void _trackLegacyControlFallback(const TouchStreamEvent &event);
    void _sendLegacyControlFallback(const TouchStreamEvent &up);
    void _dropTouchEvent(const TouchStreamEvent &event, const QString &why);

    // Injected.
    WebSocketService *m_webSocketOverride = nullptr;
    WebRtcPlugin *m_plugin = nullptr;
    std::shared_ptr<RemoteControlTimerSource> m_timers;
    std::function<void(RemoteWebRTCService *)> m_serviceSetup;

    RemoteControlState _state = RemoteControlState::disconnected;
    std::optional<QString> _errorMessage;
    std::shared_ptr<RtcMediaStream> _remoteStream;
    WebSocketService *_webSocketService = nullptr;
    RemoteWebRTCService *_webRtcService = nullptr;
    bool _isInitialized = false;
    bool _isDisposed = false;
    bool _sessionActive = false;
    bool _resumePending = false;
    bool _freshSessionOnResume = false;
    bool _appInForeground = true;
    std::shared_ptr<PendingResult> _restartFuture;
    bool _isRestarting = false;
    bool _isStoppingWebRtc = false;
    qint64 _serviceStopGeneration = 0; // counts stops of the service; a start that sees it move was superseded
    bool _hasRenderedFirstFrame = false;
    bool _h264FallbackApplied = false;
    int _automaticRecoveryAttempts = 0;
    std::optional<Json> _inFlightRestartConfig;
    std::optional<Json> _queuedRestartConfig;
    std::optional<QString> _queuedRestartReason;
    std::optional<Json> _lastInitialConfig;
    std::unique_ptr<RemoteControlTimer> _webSocketGraceTimer;
    qint64 _webSocketGraceGeneration = 0;
    std::unique_ptr<RemoteControlTimer> _iceDisconnectTimer;
    std::unique_ptr<RemoteControlTimer> _firstFrameTimeoutTimer;
    std::unique_ptr<RemoteControlTimer> _automaticRecoveryTimer;
    std::unique_ptr<RemoteControlTimer> _connectionTimeoutTimer;
    std::unique_ptr<RemoteControlTimer> _firstFrameAckTimer;
    std::optional<QString> _pendingFirstFrameAckSessionId;
    int _firstFrameAckAttempts = 0;
    bool _firstFrameAckSent = false;
    std::unique_ptr<RemoteControlTimer> _streamHealthWatchdog;
    int _decodeStallCount = 0;
    bool _h265StatsUnavailableLogged = false;

    bool _touchInitSent = false;
    bool _isTouchReady = false;
    std::optional<qint64> _touchInitSentAt;
    TouchTransport _touchTransport = TouchTransport::none;
    std::optional<double> _legacyStartX, _legacyStartY, _legacyLastX, _legacyLastY;
    double _legacyMaxDistance = 0;
    std::optional<qint64> _legacyDownAt;
    bool _isDeviceInputFocused = false;
    std::optional<QString> _deviceInputFieldId;
    int _deviceInputFocusRevision = 0;
    double _deviceTouchWidth = 0;
    double _deviceTouchHeight = 0;
    double _cachedTouchWidth = 0;
    double _cachedTouchHeight = 0;
    std::optional<QString> _cachedTouchHost;

    std::vector<QMetaObject::Connection> _subscriptions;
    RemoteScreenQualitySnapshot _screenQuality = RemoteScreenQualitySnapshot::unknown();
};
