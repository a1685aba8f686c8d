#include "remotertc/providers/remote_control_provider.h"

#include "core/utils/error_text.h"
#include "core/utils/flag_text.h"
#include "core/utils/log_utils.h"
#include "data/services/websocket_service.h"
#include "remotertc/models/control_event.h"
#include "remotertc/services/remote_capture_failure.h"
#include "remotertc/services/remote_webrtc_service.h"
#include "remotertc/services/remote_webrtc_state_error.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString kNotConnected = QStringLiteral("设备未连接，请先在主页面连接设备");
const QString kRecoveryFailed = QStringLiteral("同屏自动恢复失败，请退出后重新进入同屏");

constexpr int kConnectionTimeoutMs = 10000;
constexpr int kFirstFrameTimeoutMs = 14000;
constexpr int kFirstFrameTimeoutH265Ms = 8000;
constexpr int kIceDisconnectWaitMs = 5000;
constexpr int kRecoveryRetryMs = 3000;
constexpr int kWebSocketGraceMs = 10000;
constexpr int kWebSocketGraceRecheckMs = 200;
constexpr int kFirstFrameAckIntervalMs = 500;
constexpr int kFirstFrameAckBurst = 3;
constexpr int kStreamHealthIntervalMs = 3000;
constexpr int kTouchInitRetryMs = 350;
constexpr int kLegacyFallbackAfterMs = 1500;
constexpr double kLegacySwipeDistance = 18;
constexpr qint64 kLegacyLongPressMs = 550;
constexpr qint64 kLegacyMaxDurationMs = 10000;

void log(const QString &text)
{
    LogUtils::d(QStringLiteral("[RemoteControl] ") + text);
}

QString dump(const std::optional<nlohmann::ordered_json> &config)
{
    return config ? QString::fromStdString(config->dump()) : QStringLiteral("null");
}

bool hasEntries(const std::optional<nlohmann::ordered_json> &config)
{
    return config && config->is_object() && !config->empty();
}

// Entry by entry, whatever the order of the keys.
bool sameConfig(const std::optional<nlohmann::ordered_json> &a, const std::optional<nlohmann::ordered_json> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return nlohmann::json(*a) == nlohmann::json(*b);
}

const char *actionName(TouchStreamAction action)
{
    return touchStreamActionName(action);
}

} // namespace

QString remoteControlStateText(RemoteControlState state)
{
    switch (state) {
    case RemoteControlState::disconnected: return QStringLiteral("RemoteControlState.disconnected");
    case RemoteControlState::connecting: return QStringLiteral("RemoteControlState.connecting");
    case RemoteControlState::connected: return QStringLiteral("RemoteControlState.connected");
    case RemoteControlState::streaming: return QStringLiteral("RemoteControlState.streaming");
    case RemoteControlState::error: return QStringLiteral("RemoteControlState.error");
    }
    return QStringLiteral("RemoteControlState.disconnected");
}

// Polled: the restart that completes it may outlive nothing else of the caller.
QCoro::Task<bool> RemoteControlProvider::_waitFor(std::shared_ptr<PendingResult> run)
{
    while (!run->result)
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    co_return *run->result;
}

RemoteControlProvider::RemoteControlProvider(QObject *parent)
    : QObject(parent), m_timers(RemoteControlTimerSource::system())
{
}

RemoteControlProvider::~RemoteControlProvider()
{
    dispose();
}

std::unique_ptr<RemoteControlTimer> RemoteControlProvider::arm(int ms, std::function<void()> fire, bool repeating)
{
    return m_timers->start(std::max(ms, 0), repeating, std::move(fire));
}

std::optional<QString> RemoteControlProvider::sessionId() const
{
    return _webRtcService ? _webRtcService->currentSessionId : std::nullopt;
}

bool RemoteControlProvider::_isSignalingWebSocketConnected() const
{
    return _webSocketService && _webSocketService->isConnectedToSessionTarget();
}

bool RemoteControlProvider::webRtcConnected() const
{
    return _webRtcService && _webRtcService->isConnected();
}

// ---- initialisation and state ----

void RemoteControlProvider::_initialize()
{
    if (_isInitialized || _isDisposed)
        return;
    _webSocketService = m_webSocketOverride ? m_webSocketOverride : &WebSocketService::instance();
    _webRtcService = new RemoteWebRTCService(_webSocketService, m_plugin, this);
    if (m_serviceSetup)
        m_serviceSetup(_webRtcService);
    _resetTouchSessionState();
    RemoteWebRTCService *s = _webRtcService;
    _subscriptions.push_back(connect(s, &RemoteWebRTCService::touchMessage, this, &RemoteControlProvider::_handleTouchMessage));
    _subscriptions.push_back(connect(s, &RemoteWebRTCService::qualityChanged, this, &RemoteControlProvider::_handleScreenQuality));
    _subscriptions.push_back(connect(s, &RemoteWebRTCService::iceStateChanged, this, &RemoteControlProvider::_handleIceStateChange));
    _subscriptions.push_back(connect(s, &RemoteWebRTCService::captureFailed, this, &RemoteControlProvider::_handleCaptureFailure));
    _subscriptions.push_back(
        connect(s, &RemoteWebRTCService::codecFallbackRequested, this, &RemoteControlProvider::_handleCodecFallbackRequest));
    _subscriptions.push_back(connect(_webSocketService, &WebSocketService::statusChanged, this,
        &RemoteControlProvider::_handleWebSocketStatusChange));
    _subscriptions.push_back(connect(s, &RemoteWebRTCService::remoteStreamAdded, this,
        [this](std::shared_ptr<RtcMediaStream> stream) {
            _remoteStream = std::move(stream);
            if (_state == RemoteControlState::connected)
                Q_EMIT changed();
            else
                _updateState(RemoteControlState::connected);
        }));
    _isInitialized = true;
    LogUtils::d(QStringLiteral("RemoteControlProvider initialized"));
}

void RemoteControlProvider::_updateState(RemoteControlState state)
{
    if (state == _state)
        return;
    _state = state;
    _errorMessage.reset();
    Q_EMIT changed();
}

void RemoteControlProvider::_setError(const QString &text)
{
    _errorMessage = text;
    _state = RemoteControlState::error;
    Q_EMIT changed();
    LogUtils::e(QStringLiteral("RemoteControl error: ") + text);
}

void RemoteControlProvider::_resetScreenQuality(bool notify)
{
    _screenQuality = RemoteScreenQualitySnapshot::unknown();
    if (notify)
        Q_EMIT changed();
}

void RemoteControlProvider::setAppForeground(bool foreground)
{
    if (_appInForeground == foreground)
        return;
    _appInForeground = foreground;
    log(QStringLiteral("appForeground=") + flagText(foreground));
}

bool RemoteControlProvider::supportsAtomicScreenMirrorConfig() const
{
    WebSocketService *ws = _webSocketService ? _webSocketService
        : m_webSocketOverride                ? m_webSocketOverride
                                             : &WebSocketService::instance();
    const auto platform = ws->screenMirroringSenderPlatform();
    const auto protocol = ws->screenMirroringProtocolVersion();
    return platform && *platform == QLatin1String("rk3576") && protocol && *protocol >= 2;
}

// ---- start ----

void RemoteControlProvider::rememberInitialConfig(const Json &config)
{
    if (!config.is_object() || config.empty())
        return;
    Json copy = config;
    if (_h264FallbackApplied)
        copy["force_video_codec"] = "H264";
    _lastInitialConfig = std::move(copy);
}

std::optional<RemoteControlProvider::Json> RemoteControlProvider::_resolveInitialConfig(const std::optional<Json> &config)
{
    if (!hasEntries(config)) {
        if (!hasEntries(_lastInitialConfig))
            return std::nullopt;
        log(QStringLiteral("Reusing last WebRTC initial config: ") + dump(_lastInitialConfig));
        return _lastInitialConfig;
    }
    rememberInitialConfig(*config);
    return config;
}

RemoteControlProvider::Json RemoteControlProvider::_createH264FallbackConfig()
{
    Json config = hasEntries(_lastInitialConfig) ? *_lastInitialConfig : Json::object();
    config["force_video_codec"] = "H264";
    _lastInitialConfig = config;
    return config;
}

QCoro::Task<bool> RemoteControlProvider::startRemoteControl(std::optional<Json> config)
{
    if (auto running = _restartFuture) {
        log(QStringLiteral("Start joined restart in flight"));
        const bool joined = co_await _waitFor(running);
        co_return joined;
    }
    if (_state == RemoteControlState::connecting) {
        log(QStringLiteral("Start ignored: connection already in flight"));
        co_return false;
    }
    _automaticRecoveryAttempts = 0;
    _h264FallbackApplied = false;
    QPointer<RemoteControlProvider> self(this);
    const bool ok = co_await _startRemoteControlInternal(std::move(config), QStringLiteral("initial_start"));
    // A restart that began while this start waited replaced its session: the start's outcome is
    // the restart's, as for a start that finds a restart already running.
    if (!ok && self && !_isDisposed) {
        if (auto running = _restartFuture) {
            log(QStringLiteral("Start joined restart in flight"));
            const bool joined = co_await _waitFor(running);
            co_return joined;
        }
    }
    co_return ok;
}

QCoro::Task<bool> RemoteControlProvider::_startRemoteControlInternal(std::optional<Json> config, QString reason)
{
    _initialize();
    if (_isDisposed)
        co_return false;
    _resetTouchSessionState();
    _resetScreenQuality(true);
    _cancelSessionHealthTimers();
    _hasRenderedFirstFrame = false;
    const std::optional<Json> resolved = _resolveInitialConfig(config);
    if (_state == RemoteControlState::connecting) {
        LogUtils::d(QStringLiteral("Already connecting, ignoring request"));
        co_return false;
    }
    QPointer<RemoteControlProvider> self(this);
    // A stop while this start waits (a restart's, the grace stop's, the user's) ends the session it
    // was building; whatever the start then hears belongs to that session and must not touch the
    // service or the state of the one that may already be starting in its place.
    const qint64 stops = _serviceStopGeneration;
    const auto superseded = [&] {
        if (stops == _serviceStopGeneration)
            return false;
        log(QStringLiteral("Start superseded by a stop meanwhile: ") + reason);
        return true;
    };
    std::optional<QString> failure; // "启动远程控制失败: " for what no step below expects
    try {
        _updateState(RemoteControlState::connecting);
        if (!_isSignalingWebSocketConnected()) {
            _setError(kNotConnected);
            co_return false;
        }
        std::exception_ptr initError;
        try {
            co_await _webRtcService->initialize();
        } catch (...) {
            initError = std::current_exception();
        }
        if (!self || _isDisposed || superseded())
            co_return false;
        if (initError) {
            _setError(QStringLiteral("WebRTC初始化失败: ") + errorText(initError));
            co_return false;
        }
        std::exception_ptr startError;
        try {
            co_await _webRtcService->startRemoteControl(resolved, reason);
        } catch (...) {
            startError = std::current_exception();
        }
        if (!self || _isDisposed || superseded())
            co_return false;
        if (startError) {
            const bool wasH265 = _webRtcService->activeVideoCodec == QLatin1String("H265");
            if (wasH265 && !_h264FallbackApplied) {
                _h264FallbackApplied = true;
                const Json fallback = _createH264FallbackConfig();
                log(QStringLiteral("H265协商失败，立即回退H264: ") + errorText(startError));
                co_await _stopService();
                if (!self || _isDisposed)
                    co_return false;
                _updateState(RemoteControlState::disconnected);
                const bool ok = co_await _startRemoteControlInternal(fallback,
                    QStringLiteral("codec_fallback_negotiation_failure"));
                co_return ok;
            }
            co_await _stopService();
            if (!self || _isDisposed)
                co_return false;
            _setError(QStringLiteral("WebRTC连接启动失败: ") + errorText(startError));
            co_return false;
        }
        _sessionActive = true;
        _resumePending = false;
        _scheduleFirstFrameTimeout();
        _startConnectionTimeout();
        LogUtils::d(QStringLiteral("远程控制功能启动成功"));
        co_return true;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (self && failure)
        _setError(QStringLiteral("启动远程控制失败: ") + *failure);
    co_return false;
}

QCoro::Task<> RemoteControlProvider::_stopService()
{
    QPointer<RemoteControlProvider> self(this);
    ++_serviceStopGeneration;
    _isStoppingWebRtc = true;
    std::exception_ptr error;
    try {
        co_await _webRtcService->stopRemoteControlAndWait();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    _isStoppingWebRtc = false;
    if (error)
        std::rethrow_exception(error);
    _remoteStream.reset();
}

// ---- restart ----

QCoro::Task<bool> RemoteControlProvider::restartRemoteControl(std::optional<Json> config, QString reason)
{
    if (auto running = _restartFuture) {
        if (config && !sameConfig(config, _inFlightRestartConfig)) {
            _queuedRestartConfig = config;
            _queuedRestartReason = reason;
            log(QStringLiteral("Restart in flight; queued latest config: ") + reason);
        }
        log(QStringLiteral("Restart already in flight, join request: ") + reason);
        const bool joined = co_await _waitFor(running);
        co_return joined;
    }
    auto run = std::make_shared<PendingResult>();
    _restartFuture = run;
    _isRestarting = true;
    _inFlightRestartConfig = config;
    _remoteStream.reset();
    Q_EMIT changed();
    _runRestart(run, reason, config);
    const bool ok = co_await _waitFor(run);
    co_return ok;
}

QCoro::Task<> RemoteControlProvider::_runRestart(std::shared_ptr<PendingResult> run, QString reason, std::optional<Json> config)
{
    QPointer<RemoteControlProvider> self(this);
    bool ok = false;
    try {
        ok = co_await _drainRestartQueue(reason, config);
    } catch (const std::exception &e) {
        LogUtils::e(QStringLiteral("[RemoteControl] Restart failed: ") + QString::fromUtf8(e.what()));
    }
    if (!run->result)
        run->result = ok;
    if (!self || _restartFuture != run)
        co_return;
    _restartFuture.reset();
    _isRestarting = false;
    _inFlightRestartConfig.reset();
    _scheduleFirstFrameTimeout();
    Q_EMIT changed();
}

QCoro::Task<bool> RemoteControlProvider::_drainRestartQueue(QString reason, std::optional<Json> config)
{
    QPointer<RemoteControlProvider> self(this);
    bool result = false;
    for (;;) {
        _inFlightRestartConfig = config;
        result = co_await _restartRemoteControlInternal(reason, config);
        if (!self)
            co_return false;
        std::optional<Json> queued = std::exchange(_queuedRestartConfig, std::nullopt);
        std::optional<QString> queuedReason = std::exchange(_queuedRestartReason, std::nullopt);
        if (!queued || sameConfig(queued, _inFlightRestartConfig))
            break;
        reason = queuedReason.value_or(QStringLiteral("queued_restart"));
        log(QStringLiteral("Applying queued restart config: ") + reason);
        config = std::move(queued);
    }
    co_return result;
}

QCoro::Task<bool> RemoteControlProvider::_restartRemoteControlInternal(QString reason, std::optional<Json> config)
{
    _initialize();
    log(QStringLiteral("Restarting WebRTC session: ") + reason);
    const bool keep = _sessionActive;
    if (_isSignalingWebSocketConnected()) {
        QPointer<RemoteControlProvider> self(this);
        co_await _stopRemoteControlAndWait(keep);
        if (!self)
            co_return false;
        const bool ok = co_await _startRemoteControlInternal(std::move(config), reason);
        co_return ok;
    }
    log(QStringLiteral("Restart waiting for WebSocket connection"));
    _resumePending = keep;
    co_return false;
}

// ---- stop ----

void RemoteControlProvider::stopRemoteControl()
{
    _stopRemoteControlAndWait(false);
}

QCoro::Task<> RemoteControlProvider::_stopRemoteControlAndWait(bool keep)
{
    if (!_isInitialized || _isDisposed)
        co_return;
    QPointer<RemoteControlProvider> self(this);
    std::optional<QString> failure;
    _cancelWebSocketGracefulStop();
    _cancelSessionHealthTimers();
    try {
        co_await _stopService();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failure) {
        LogUtils::e(QStringLiteral("停止远程控制时出错: ") + *failure);
        co_return;
    }
    _resetScreenQuality(false);
    _updateState(RemoteControlState::disconnected);
    LogUtils::d(QStringLiteral("远程控制功能已停止"));
    _resetTouchSessionState();
    if (keep) {
        _resumePending = true;
    } else {
        _sessionActive = false;
        _resumePending = false;
        _freshSessionOnResume = false;
    }
}

// ---- supervision timers ----

void RemoteControlProvider::_startConnectionTimeout()
{
    _connectionTimeoutTimer.reset();
    const auto session = sessionId();
    _connectionTimeoutTimer = arm(kConnectionTimeoutMs, [this, session] {
        _connectionTimeoutTimer.reset();
        if (session != sessionId() || _state != RemoteControlState::connecting)
            return;
        LogUtils::w(QStringLiteral("远程控制连接超时，重置状态"));
        _setError(QStringLiteral("连接超时，设备不支持远程控制功能或网络异常"));
        _updateState(RemoteControlState::disconnected);
    });
}

void RemoteControlProvider::_scheduleFirstFrameTimeout()
{
    if (_hasRenderedFirstFrame || _isRestarting || !_sessionActive
        || (_state != RemoteControlState::connecting && _state != RemoteControlState::connected) || !sessionId())
        return;
    _firstFrameTimeoutTimer.reset();
    const auto session = sessionId();
    const int ms = _webRtcService->isH265Session() ? kFirstFrameTimeoutH265Ms : kFirstFrameTimeoutMs;
    _firstFrameTimeoutTimer = arm(ms, [this, session] {
        _firstFrameTimeoutTimer.reset();
        if (_hasRenderedFirstFrame || !session || session != sessionId())
            return;
        if (_webRtcService->activeVideoCodec == QLatin1String("H265") && !_h264FallbackApplied)
            _requestH265Fallback(QStringLiteral("first_frame_timeout"));
        else
            _requestAutomaticRecovery(QStringLiteral("first_frame_timeout"));
    });
}

void RemoteControlProvider::_cancelSessionHealthTimers()
{
    _iceDisconnectTimer.reset();
    _firstFrameTimeoutTimer.reset();
    _stopStreamHealthWatchdog();
    _automaticRecoveryTimer.reset();
    _connectionTimeoutTimer.reset();
    _clearPendingFirstFrameAcknowledgement();
}

void RemoteControlProvider::_stopStreamHealthWatchdog()
{
    _streamHealthWatchdog.reset();
    _decodeStallCount = 0;
    _h265StatsUnavailableLogged = false;
}

// ---- automatic recovery and codec fallback ----

void RemoteControlProvider::_requestAutomaticRecovery(const QString &reason, qint64 delayMs)
{
    if (_isStoppingWebRtc || _isRestarting)
        return;
    if (_sessionActive && _appInForeground) {
        if (_isSignalingWebSocketConnected()) {
            if (_automaticRecoveryTimer) {
                log(QStringLiteral("Automatic recovery already scheduled: ") + reason);
            } else if (_automaticRecoveryAttempts < 2) {
                _iceDisconnectTimer.reset();
                _firstFrameTimeoutTimer.reset();
                _automaticRecoveryTimer = arm(int(std::max<qint64>(delayMs, 0)), [this, reason] {
                    _automaticRecoveryTimer.reset();
                    _runAutomaticRecovery(reason);
                });
            } else {
                _setError(kRecoveryFailed);
            }
            return;
        }
        log(QStringLiteral("Automatic recovery waiting for WebSocket: ") + reason);
    }
    _resumePending = true;
}

QCoro::Task<> RemoteControlProvider::_runAutomaticRecovery(QString reason)
{
    if (!_sessionActive || !_appInForeground || _isRestarting) {
        _resumePending = true;
        co_return;
    }
    if (!_isSignalingWebSocketConnected()) {
        log(QStringLiteral("Automatic recovery deferred until WebSocket reconnects: ") + reason);
        _resumePending = true;
        co_return;
    }
    QPointer<RemoteControlProvider> self(this);
    ++_automaticRecoveryAttempts;
    log(QStringLiteral("Automatic WebRTC recovery: ") + reason);
    const bool ok = co_await restartRemoteControl(_lastInitialConfig, QStringLiteral("automatic_") + reason);
    if (!self || ok)
        co_return;
    if (!_isSignalingWebSocketConnected())
        _resumePending = true;
    else if (_automaticRecoveryAttempts < 2)
        _requestAutomaticRecovery(reason, kRecoveryRetryMs);
    else if (_errorMessage != kRecoveryFailed)
        // A failed restart has already set its own error; the user is told that recovery is over.
        _setError(kRecoveryFailed);
}

void RemoteControlProvider::_requestH265Fallback(const QString &reason, qint64 delayMs)
{
    if (_h264FallbackApplied || !_webRtcService || _webRtcService->activeVideoCodec != QLatin1String("H265")
        || _isRestarting)
        return;
    _stopStreamHealthWatchdog();
    _h264FallbackApplied = true;
    const Json config = _createH264FallbackConfig();
    _firstFrameTimeoutTimer.reset();
    _automaticRecoveryTimer.reset();
    if (!_appInForeground || !_isSignalingWebSocketConnected()) {
        _resumePending = true; // the remembered config already forces H.264
        return;
    }
    const auto session = sessionId();
    const qint64 delay = std::max<qint64>(delayMs, 0);
    log(QStringLiteral("H265不可用，重建H264会话: ") + reason + QStringLiteral(", delay=") + QString::number(delay)
        + QStringLiteral("ms, config=") + dump(config));
    if (delay == 0) {
        _runH265Fallback(session, config, reason);
        return;
    }
    _automaticRecoveryTimer = arm(int(delay), [this, session, config, reason] {
        _automaticRecoveryTimer.reset();
        _runH265Fallback(session, config, reason);
    });
}

QCoro::Task<> RemoteControlProvider::_runH265Fallback(std::optional<QString> session, Json config, QString reason)
{
    if (session != sessionId() || _isRestarting)
        co_return;
    if (_appInForeground && _isSignalingWebSocketConnected())
        co_await restartRemoteControl(config, QStringLiteral("codec_fallback_") + reason);
    else
        _resumePending = true;
}

// ---- device reports and ICE ----

void RemoteControlProvider::_handleCaptureFailure(const RemoteCaptureFailure &failure)
{
    if (failure.sessionId && *failure.sessionId != sessionId())
        return;
    log(QStringLiteral("Device capture failure: ") + failure.reason + QStringLiteral(", retryAfter=")
        + QString::number(failure.retryAfterMs) + QStringLiteral("ms"));
    _requestAutomaticRecovery(QStringLiteral("device_") + failure.reason, failure.retryAfterMs);
}

void RemoteControlProvider::_handleCodecFallbackRequest(const RemoteCodecFallbackRequest &request)
{
    if (request.sessionId && *request.sessionId != sessionId())
        return;
    _requestH265Fallback(request.reason, request.retryAfterMs);
}

void RemoteControlProvider::_handleIceStateChange(RtcIceConnectionState state)
{
    if (_isStoppingWebRtc || !_isInitialized)
        return;
    switch (state) {
    case RtcIceConnectionState::Checking:
        _iceDisconnectTimer.reset();
        break;
    case RtcIceConnectionState::Connected:
    case RtcIceConnectionState::Completed:
        _iceDisconnectTimer.reset();
        _scheduleFirstFrameTimeout();
        break;
    case RtcIceConnectionState::Failed:
        _requestAutomaticRecovery(QStringLiteral("ice_failed"));
        break;
    case RtcIceConnectionState::Disconnected: {
        if (!_sessionActive || _isRestarting)
            break;
        _iceDisconnectTimer.reset();
        const auto session = sessionId();
        _iceDisconnectTimer = arm(kIceDisconnectWaitMs, [this, session] {
            _iceDisconnectTimer.reset();
            if (session == sessionId() && !_webRtcService->isSessionHealthy())
                _requestAutomaticRecovery(QStringLiteral("ice_disconnected_timeout"));
        });
        log(QStringLiteral("ICE disconnected, waiting 5s for recovery"));
        break;
    }
    case RtcIceConnectionState::Closed:
        if (_sessionActive && !_isRestarting)
            _requestAutomaticRecovery(QStringLiteral("ice_closed"));
        break;
    default:
        break;
    }
}

// ---- touch session ----

void RemoteControlProvider::_resetLegacyTouchFallback()
{
    _legacyStartX.reset();
    _legacyStartY.reset();
    _legacyLastX.reset();
    _legacyLastY.reset();
    _legacyMaxDistance = 0;
    _legacyDownAt.reset();
}

void RemoteControlProvider::_resetTouchSessionState()
{
    _tearDownTouchSession();
    _isDeviceInputFocused = false;
    _deviceInputFieldId.reset();
    ++_deviceInputFocusRevision;
    _deviceTouchWidth = 0;
    _deviceTouchHeight = 0;
}

void RemoteControlProvider::ensureTouchSession(double targetWidth, double targetHeight)
{
    if (!_isInitialized) {
        LogUtils::d(QStringLiteral("TouchSession: provider not initialized"));
        return;
    }
    if (!webRtcConnected()) {
        LogUtils::d(QStringLiteral("TouchSession: WebRTC未连接，暂不发送touch_init"));
        return;
    }
    if (_isTouchReady)
        return;
    if (_touchInitSent && _touchInitSentAt && now() - *_touchInitSentAt < kTouchInitRetryMs)
        return;
    if (!(targetWidth > 0))
        targetWidth = 1920;
    if (!(targetHeight > 0))
        targetHeight = 1080;
    if (_webRtcService->sendTouchInit(targetWidth, targetHeight)) {
        _touchInitSent = true;
        _touchInitSentAt = now();
        LogUtils::d(QStringLiteral("TouchSession: touch_init已发送"));
    } else {
        LogUtils::d(QStringLiteral("TouchSession: touch_init发送失败，等待下次重试"));
    }
}

bool RemoteControlProvider::_canUseLegacyTouchFallback(bool connected) const
{
    if (_isTouchReady || !_remoteStream || !_isSignalingWebSocketConnected())
        return false;
    if (!connected)
        return true;
    return _touchInitSentAt && now() - *_touchInitSentAt >= kLegacyFallbackAfterMs;
}

RemoteControlProvider::TouchTransport RemoteControlProvider::_resolveTouchTransportForDown()
{
    if (_isTouchReady)
        return TouchTransport::modern;
    const bool connected = webRtcConnected();
    if (_canUseLegacyTouchFallback(connected)) {
        LogUtils::d(QStringLiteral("TouchSession: 使用WebSocket控制事件回退"));
        return TouchTransport::legacy;
    }
    return connected ? TouchTransport::modern : TouchTransport::none;
}

void RemoteControlProvider::sendTouchEvent(const TouchStreamEvent &event)
{
    if (!_isInitialized)
        return;
    const bool down = event.action == TouchStreamAction::down;
    if (!_isTouchReady && down)
        ensureTouchSession(_deviceTouchWidth, _deviceTouchHeight);
    if (down)
        _touchTransport = _resolveTouchTransportForDown();
    switch (_touchTransport) {
    case TouchTransport::legacy: _trackLegacyControlFallback(event); break;
    case TouchTransport::modern: _sendModernTouchEvent(event); break;
    case TouchTransport::none: _dropTouchEvent(event, QStringLiteral("no transport")); break;
    }
    if (event.action == TouchStreamAction::up || event.action == TouchStreamAction::cancel)
        _touchTransport = TouchTransport::none;
}

void RemoteControlProvider::_sendModernTouchEvent(const TouchStreamEvent &event)
{
    if (!webRtcConnected()) {
        _dropTouchEvent(event, QStringLiteral("WebRTC not connected"));
        return;
    }
    // Coordinates stay out of the log: only the action and the number.
    if (!_webRtcService->sendTouchStream(event))
        LogUtils::w(QStringLiteral("TouchSession: touch_stream发送失败 action=") + QLatin1String(actionName(event.action))
            + QStringLiteral(" seq=") + QString::number(event.seq));
}

void RemoteControlProvider::_dropTouchEvent(const TouchStreamEvent &event, const QString &why)
{
    LogUtils::d(QStringLiteral("TouchSession: 丢弃触控事件 action=") + QLatin1String(actionName(event.action))
        + QStringLiteral(" (") + why + QStringLiteral(") ") + streamingHealthDescription());
}

void RemoteControlProvider::_trackLegacyControlFallback(const TouchStreamEvent &event)
{
    auto track = [this, &event] {
        if (!_legacyStartX || !_legacyStartY)
            return;
        _legacyLastX = event.x;
        _legacyLastY = event.y;
        _legacyMaxDistance = std::max(_legacyMaxDistance, std::hypot(event.x - *_legacyStartX, event.y - *_legacyStartY));
    };
    switch (event.action) {
    case TouchStreamAction::down:
        _legacyStartX = _legacyLastX = event.x;
        _legacyStartY = _legacyLastY = event.y;
        _legacyMaxDistance = 0;
        _legacyDownAt = event.timestamp;
        break;
    case TouchStreamAction::move: track(); break;
    case TouchStreamAction::up:
        track();
        _sendLegacyControlFallback(event);
        _resetLegacyTouchFallback();
        break;
    case TouchStreamAction::cancel: _resetLegacyTouchFallback(); break;
    }
}

void RemoteControlProvider::_sendLegacyControlFallback(const TouchStreamEvent &up)
{
    if (!_legacyStartX || !_legacyStartY || !_legacyDownAt)
        return;
    const qint64 duration = std::clamp<qint64>(up.timestamp - *_legacyDownAt, 0, kLegacyMaxDurationMs);
    const double endX = _legacyLastX.value_or(up.x);
    const double endY = _legacyLastY.value_or(up.y);
    RemoteControlEvent control;
    if (std::isnan(_legacyMaxDistance) || _legacyMaxDistance > kLegacySwipeDistance)
        control = RemoteControlEvent::swipe(duration, *_legacyStartX, *_legacyStartY, endX, endY);
    else if (duration < kLegacyLongPressMs)
        control = RemoteControlEvent::click(endX, endY);
    else
        control = RemoteControlEvent::longPress(duration, *_legacyStartX, *_legacyStartY);
    Json message;
    message["type"] = "phoneControllerDeviceScreen";
    message["operate"] = "control_event";
    message["event"] = control.toJson();
    message["timestamp"] = now();
    const bool ok = sendWebSocketMessage(QString::fromStdString(message.dump()));
    LogUtils::d(QStringLiteral("TouchSession: legacy control_event ") + control.type + QStringLiteral(" sent=") + flagText(ok));
}

void RemoteControlProvider::cancelTouchGesture(const QString &reason)
{
    if (!_isInitialized)
        return;
    _touchTransport = TouchTransport::none;
    _resetLegacyTouchFallback();
    if (webRtcConnected())
        _webRtcService->sendTouchCancel(reason);
}

void RemoteControlProvider::sendBackKey()
{
    if (_isInitialized && (_state == RemoteControlState::connected || _state == RemoteControlState::streaming))
        _webRtcService->sendBackKey();
    else
        LogUtils::d(QStringLiteral("Not connected, cannot send back key event"));
}

void RemoteControlProvider::sendInputText(const QString &text)
{
    if (!_isInitialized || !webRtcConnected() || !_isDeviceInputFocused)
        return;
    Json message;
    message["type"] = "input_text";
    message["text"] = text.toStdString();
    message["timestamp"] = now();
    _webRtcService->sendRawJson(message); // the service logs the type only, never the text
}

// ---- WebSocket supervision ----

void RemoteControlProvider::_keepOrStop()
{
    if (_state == RemoteControlState::disconnected && !_remoteStream)
        _resumePending = true;
    else
        _scheduleWebSocketGracefulStop(true);
}

void RemoteControlProvider::_handleWebSocketStatusChange(WebSocketConnectionStatus status)
{
    if (_isDisposed)
        return;
    auto lostWhileInactive = [this] {
        if (_state == RemoteControlState::disconnected)
            return;
        if (!_remoteStream)
            _updateState(RemoteControlState::disconnected);
        else
            _scheduleWebSocketGracefulStop(false);
    };
    switch (status) {
    case WebSocketConnectionStatus::disconnected:
        log(QStringLiteral("WebSocket连接断开"));
        if (_sessionActive)
            _keepOrStop();
        else
            lostWhileInactive();
        return;
    case WebSocketConnectionStatus::connecting:
        log(QStringLiteral("WebSocket状态: ") + webSocketConnectionStatusText(status));
        return;
    case WebSocketConnectionStatus::reconnecting:
        log(QStringLiteral("WebSocket重连中..."));
        if (_sessionActive)
            _keepOrStop();
        return;
    case WebSocketConnectionStatus::failed:
        log(QStringLiteral("WebSocket连接失败"));
        if (_sessionActive)
            _keepOrStop();
        else
            lostWhileInactive();
        return;
    case WebSocketConnectionStatus::connected: break;
    }
    if (!_webSocketService->isConnectedToSessionTarget()) {
        log(QStringLiteral("Ignore WebSocket connected for non-session target: ")
            + _webSocketService->serverHost().value_or(QString()) + QStringLiteral(" != ")
            + _webSocketService->sessionTargetHost().value_or(QString()));
        if (_sessionActive)
            _resumePending = true;
        return;
    }
    log(QStringLiteral("WebSocket连接成功"));
    _cancelWebSocketGracefulStop();
    if (_pendingFirstFrameAckSessionId) {
        _firstFrameAckAttempts = 0;
        _firstFrameAckSent = false;
        _trySendFirstFrameAcknowledgement();
    }
    if (_sessionActive) {
        const bool needed = _freshSessionOnResume || _resumePending || !_isStreamingHealthy();
        if (needed && _appInForeground) {
            log(QStringLiteral("WebSocket reconnected, attempting auto resume"));
            _resumePending = false;
            _attemptAutoResume();
        } else if (needed) {
            log(QStringLiteral("WebSocket reconnected in background, defer auto resume"));
            _resumePending = true;
        } else {
            Q_EMIT changed();
        }
    } else if (_state == RemoteControlState::connected && !_remoteStream) {
        _updateState(RemoteControlState::disconnected);
    }
    _webSocketService->sendMessage(QStringLiteral(R"({"type":"getDeviceSettingsInfo"})"));
}

void RemoteControlProvider::_scheduleWebSocketGracefulStop(bool keep)
{
    _webSocketGraceTimer.reset();
    const qint64 generation = ++_webSocketGraceGeneration;
    _webSocketGraceTimer = arm(kWebSocketGraceMs, [this, generation, keep] {
        _webSocketGraceTimer.reset();
        if (!_shouldStopWebRtcAfterWebSocketGrace(generation))
            return;
        // A reconnect that is just completing gets one more moment to win.
        _webSocketGraceTimer = arm(kWebSocketGraceRecheckMs, [this, generation, keep] {
            _webSocketGraceTimer.reset();
            if (!_shouldStopWebRtcAfterWebSocketGrace(generation))
                return;
            log(QStringLiteral("WebSocket not restored, stopping WebRTC"));
            _stopRemoteControlAndWait(keep);
        });
    });
    log(QStringLiteral("WebSocket lost, waiting 10s before stopping WebRTC"));
}

void RemoteControlProvider::_cancelWebSocketGracefulStop()
{
    ++_webSocketGraceGeneration;
    if (_webSocketGraceTimer) {
        _webSocketGraceTimer.reset();
        log(QStringLiteral("WebSocket recovered, canceling WebRTC stop timer"));
    }
}

bool RemoteControlProvider::_shouldStopWebRtcAfterWebSocketGrace(qint64 generation) const
{
    return generation == _webSocketGraceGeneration && !_isSignalingWebSocketConnected()
        && (_state != RemoteControlState::disconnected || _remoteStream);
}

void RemoteControlProvider::_attemptAutoResume()
{
    if (!_sessionActive)
        return;
    if (_state == RemoteControlState::connecting) {
        _freshSessionOnResume = false;
        log(QStringLiteral("Auto resume ignored: already connecting"));
        return;
    }
    if (_isRestarting || _restartFuture) {
        _freshSessionOnResume = false;
        log(QStringLiteral("Auto resume joined active restart"));
        return;
    }
    const bool fresh = _freshSessionOnResume;
    if (_isStreamingHealthy() && !fresh) {
        log(QStringLiteral("Auto resume skipped: stream already active"));
        return;
    }
    if (!_appInForeground) {
        log(QStringLiteral("Auto resume deferred: app in background"));
        _resumePending = true;
        return;
    }
    _resumePending = false;
    _freshSessionOnResume = false;
    const QString reason = fresh ? QStringLiteral("foreground_surface_refresh") : QStringLiteral("auto_resume");
    log(QStringLiteral("Auto resume: restarting remote control, reason=") + reason);
    _runAutoResume(reason);
}

QCoro::Task<> RemoteControlProvider::_runAutoResume(QString reason)
{
    QPointer<RemoteControlProvider> self(this);
    const bool ok = co_await restartRemoteControl(_lastInitialConfig, reason);
    if (!self || ok)
        co_return;
    log(QStringLiteral("Auto resume failed, will retry when possible"));
    if (_isSignalingWebSocketConnected())
        _requestAutomaticRecovery(QStringLiteral("auto_resume_failed"), kRecoveryRetryMs);
    else
        _resumePending = true;
}

// ---- first frame ----

void RemoteControlProvider::markFirstFrameRendered()
{
    if (!_isInitialized || !_remoteStream || _hasRenderedFirstFrame)
        return;
    _hasRenderedFirstFrame = true;
    _automaticRecoveryAttempts = 0;
    _firstFrameTimeoutTimer.reset();
    _webRtcService->markVideoFrameRendered();
    _startStreamHealthWatchdog();
    _queueFirstFrameAcknowledgement();
    _updateState(RemoteControlState::streaming);
}

void RemoteControlProvider::_queueFirstFrameAcknowledgement()
{
    const auto session = sessionId();
    if (!session || session->isEmpty())
        return;
    _pendingFirstFrameAckSessionId = session;
    _firstFrameAckAttempts = 0;
    _firstFrameAckSent = false;
    _trySendFirstFrameAcknowledgement();
}

void RemoteControlProvider::_trySendFirstFrameAcknowledgement()
{
    _firstFrameAckTimer.reset();
    if (!_pendingFirstFrameAckSessionId || _pendingFirstFrameAckSessionId != sessionId() || !_hasRenderedFirstFrame) {
        _clearPendingFirstFrameAcknowledgement();
        return;
    }
    if (!_isSignalingWebSocketConnected()) {
        log(QStringLiteral("Defer first-frame acknowledgement until WebSocket reconnects"));
        return;
    }
    ++_firstFrameAckAttempts;
    if (_webRtcService->acknowledgeFirstFrameRendered())
        _firstFrameAckSent = true;
    if (_firstFrameAckAttempts < kFirstFrameAckBurst) {
        _firstFrameAckTimer = arm(kFirstFrameAckIntervalMs, [this] { _trySendFirstFrameAcknowledgement(); });
        return;
    }
    if (_firstFrameAckSent)
        log(QStringLiteral("First-frame acknowledgement burst queued; retain session for reconnect replay"));
    else
        log(QStringLiteral("First-frame acknowledgement remains pending after ") + QString::number(_firstFrameAckAttempts)
            + QStringLiteral(" attempts"));
}

void RemoteControlProvider::_clearPendingFirstFrameAcknowledgement()
{
    _firstFrameAckTimer.reset();
    _pendingFirstFrameAckSessionId.reset();
    _firstFrameAckAttempts = 0;
    _firstFrameAckSent = false;
}

// ---- stream health ----

void RemoteControlProvider::_startStreamHealthWatchdog()
{
    _stopStreamHealthWatchdog();
    if (!_webRtcService || _webRtcService->activeVideoCodec != QLatin1String("H265"))
        return;
    _streamHealthWatchdog = arm(kStreamHealthIntervalMs, [this] { _streamHealthTick(); }, true);
}

void RemoteControlProvider::_streamHealthTick()
{
    if (!_sessionActive || !_appInForeground || _isRestarting || !_hasRenderedFirstFrame
        || _state != RemoteControlState::streaming || !_webRtcService) {
        _decodeStallCount = 0;
        return;
    }
    if (_webRtcService->activeVideoCodec != QLatin1String("H265")) {
        _stopStreamHealthWatchdog();
        return;
    }
    if (!_webRtcService->isConnected()) {
        _decodeStallCount = 0;
        return;
    }
    if (!_webRtcService->hasReliableRuntimeVideoFrameStats()) {
        _decodeStallCount = 0;
        if (!_h265StatsUnavailableLogged) {
            _h265StatsUnavailableLogged = true;
            log(QStringLiteral("H265运行期健康统计不可用，跳过解码停滞降级以避免误回退"));
        }
        return;
    }
    _h265StatsUnavailableLogged = false;
    if (_webRtcService->hasRecentDecodedVideoFrame()) {
        _decodeStallCount = 0;
        return;
    }
    if (++_decodeStallCount >= 2) {
        _stopStreamHealthWatchdog();
        _requestH265Fallback(QStringLiteral("runtime_decode_stall"));
    }
}

bool RemoteControlProvider::_isStreamingHealthy() const
{
    return _state == RemoteControlState::streaming && _remoteStream && _isInitialized && _isSignalingWebSocketConnected()
        && _webRtcService->isSessionHealthy();
}

QCoro::Task<> RemoteControlProvider::prepareWebRtcRuntime()
{
    _initialize();
    if (!_webRtcService)
        throw RemoteWebRtcStateError("RemoteControlProvider已被释放");
    co_await _webRtcService->prepareWebRtcRuntime();
}

QCoro::Task<bool> RemoteControlProvider::resumeAfterAppForeground(bool freshSession)
{
    _initialize();
    setAppForeground(true);
    if (_isDisposed)
        co_return false;
    if (!_sessionActive)
        co_return _isSignalingWebSocketConnected();
    if (freshSession) {
        _freshSessionOnResume = true;
        _resumePending = true;
        log(QStringLiteral("Foreground resume requested a fresh WebRTC session"));
    }
    if (_isSignalingWebSocketConnected()) {
        _resumePending = _freshSessionOnResume || !_isStreamingHealthy();
        _cancelWebSocketGracefulStop();
        if (_resumePending)
            _attemptAutoResume();
        co_return true;
    }
    if (!_remoteStream || _state == RemoteControlState::disconnected || _state == RemoteControlState::error)
        _resumePending = true;
    if (!_webSocketService)
        co_return false;
    const auto server = _webSocketService->serverHost();
    const auto target = _webSocketService->sessionTargetHost();
    if (!server || !target || server->compare(*target, Qt::CaseInsensitive) != 0) {
        log(QStringLiteral("Foreground quick reconnect deferred: server=") + server.value_or(QStringLiteral("null"))
            + QStringLiteral(" session=") + target.value_or(QStringLiteral("null")));
        co_return false;
    }
    log(QStringLiteral("Foreground quick WebSocket reconnect"));
    QPointer<RemoteControlProvider> self(this);
    bool reconnected = false;
    try {
        reconnected = co_await _webSocketService->quickReconnect();
    } catch (const std::exception &e) {
        LogUtils::w(QStringLiteral("[RemoteControl] Foreground quick reconnect failed: ") + QString::fromUtf8(e.what()));
    }
    if (!self || _isDisposed)
        co_return false;
    if (!reconnected || !_isSignalingWebSocketConnected()) {
        _resumePending = true;
        co_return false;
    }
    if (_freshSessionOnResume || _resumePending) {
        if (!_freshSessionOnResume && _isStreamingHealthy())
            co_return true;
        if (!_isRestarting && !_restartFuture)
            _attemptAutoResume();
    }
    co_return true;
}

// ---- device touch and input messages ----

std::optional<QString> RemoteControlProvider::_touchHost() const
{
    if (!_webSocketService)
        return std::nullopt;
    auto host = _webSocketService->sessionTargetHost();
    if (!host)
        host = _webSocketService->serverHost();
    if (!host || host->isEmpty())
        return std::nullopt;
    return host;
}

bool RemoteControlProvider::_hasCachedTouchGeometryForCurrentDevice() const
{
    if (_deviceTouchWidth > 0 && _deviceTouchHeight > 0)
        return false;
    const auto host = _touchHost();
    return host && _cachedTouchHost && host->compare(*_cachedTouchHost, Qt::CaseInsensitive) == 0
        && _cachedTouchWidth > 0 && _cachedTouchHeight > 0;
}

double RemoteControlProvider::captureGeometryWidth() const
{
    return _hasCachedTouchGeometryForCurrentDevice() ? _cachedTouchWidth : _deviceTouchWidth;
}

double RemoteControlProvider::captureGeometryHeight() const
{
    return _hasCachedTouchGeometryForCurrentDevice() ? _cachedTouchHeight : _deviceTouchHeight;
}

void RemoteControlProvider::_handleTouchMessage(const Json &message)
{
    const std::string type = message.is_object() ? message.value("type", std::string()) : std::string();
    auto number = [&message](const char *key) {
        if (!message.contains(key))
            return 0.0;
        const Json &v = message[key];
        if (v.is_number())
            return v.get<double>();
        if (v.is_string()) {
            bool ok = false;
            const double d = QString::fromStdString(v.get<std::string>()).toDouble(&ok);
            return ok ? d : 0.0;
        }
        return 0.0;
    };
    if (type == "touch_ready") {
        bool changedNow = !_isTouchReady;
        const double width = number("width");
        const double height = number("height");
        if (width > 0 && height > 0 && (width != _deviceTouchWidth || height != _deviceTouchHeight)) {
            _deviceTouchWidth = width;
            _deviceTouchHeight = height;
            if (const auto host = _touchHost()) {
                _cachedTouchWidth = width;
                _cachedTouchHeight = height;
                _cachedTouchHost = host;
            }
            LogUtils::d(QStringLiteral("TouchSession: 设备触控分辨率 -> %1x%2").arg(width).arg(height));
            changedNow = true;
        }
        if (message.contains("rotation"))
            LogUtils::d(QStringLiteral("TouchSession: 设备屏幕旋转 -> ") + QString::fromStdString(message["rotation"].dump()));
        _touchInitSent = true;
        _isTouchReady = true;
        _touchInitSentAt.reset();
        if (_touchTransport != TouchTransport::legacy)
            _resetLegacyTouchFallback();
        if (changedNow)
            Q_EMIT changed();
    } else if (type == "touch_transport_ready") {
        LogUtils::d(QStringLiteral("TouchSession: DataChannel ready, ensure touch session"));
        _touchInitSent = false;
        _touchInitSentAt.reset();
        ensureTouchSession(_deviceTouchWidth, _deviceTouchHeight);
    } else if (type == "touch_cancel") {
        LogUtils::d(QStringLiteral("TouchSession: 设备端取消当前手势"));
        _tearDownTouchSession();
        Q_EMIT changed();
    } else if (type == "touch_transport_closed") {
        LogUtils::d(QStringLiteral("TouchSession: DataChannel closed, reset touch session"));
        _tearDownTouchSession();
        Q_EMIT changed();
    } else if (type == "input_focus") {
        std::optional<QString> fieldId;
        if (message.contains("field_id") && !message["field_id"].is_null()) {
            const Json &v = message["field_id"];
            fieldId = v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
        }
        _setDeviceInputFocus(true, fieldId);
    } else if (type == "input_blur") {
        _setDeviceInputFocus(false);
    } else {
        // The type and the size only: the map may carry what the user typed.
        LogUtils::d(QStringLiteral("TouchSession: 未处理的touch消息 -> type=") + QString::fromStdString(type)
            + QStringLiteral(" keys=") + QString::number(message.is_object() ? message.size() : 0));
    }
}

void RemoteControlProvider::_tearDownTouchSession()
{
    _isTouchReady = false;
    _touchInitSent = false;
    _touchInitSentAt.reset();
    _touchTransport = TouchTransport::none;
    _resetLegacyTouchFallback();
}

void RemoteControlProvider::_setDeviceInputFocus(bool focused, std::optional<QString> fieldId)
{
    if (!focused)
        fieldId.reset();
    if (focused == _isDeviceInputFocused && fieldId == _deviceInputFieldId && !focused)
        return;
    _isDeviceInputFocused = focused;
    _deviceInputFieldId = fieldId;
    ++_deviceInputFocusRevision;
    Q_EMIT changed();
}

void RemoteControlProvider::_handleScreenQuality(const RemoteScreenQualitySnapshot &snapshot)
{
    _screenQuality = snapshot;
    Q_EMIT changed();
}

// ---- relay, description, disposal ----

bool RemoteControlProvider::sendWebSocketMessage(const QString &text)
{
    if (!_isInitialized || !_webSocketService) {
        LogUtils::w(QStringLiteral("WebSocket服务未初始化，无法发送消息"));
        return false;
    }
    if (!_isSignalingWebSocketConnected()) {
        LogUtils::w(QStringLiteral("WebSocket未连接，无法发送消息"));
        return false;
    }
    try {
        return _webSocketService->sendMessage(text);
    } catch (const std::exception &e) {
        LogUtils::e(QStringLiteral("发送WebSocket消息失败: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

QString RemoteControlProvider::streamingHealthDescription() const
{
    if (!_isInitialized)
        return QStringLiteral("provider=uninitialized");
    return QStringLiteral("state=") + remoteControlStateText(_state) + QStringLiteral(", stream=") + flagText(bool(_remoteStream))
        + QStringLiteral(", webSocket=") + flagText(_isSignalingWebSocketConnected()) + QStringLiteral(", touchReady=")
        + flagText(_isTouchReady) + QStringLiteral(", webrtc=")
        + (_webRtcService ? _webRtcService->healthSummary() : QStringLiteral("null"));
}

void RemoteControlProvider::dispose()
{
    if (_isDisposed)
        return;
    _cancelWebSocketGracefulStop();
    _cancelSessionHealthTimers();
    _isDisposed = true;
    if (_restartFuture && !_restartFuture->result)
        _restartFuture->result = false; // callers waiting on a restart hear it ended
    for (const auto &subscription : _subscriptions)
        disconnect(subscription);
    _subscriptions.clear();
    if (_isInitialized && _webRtcService)
        _webRtcService->dispose();
}
