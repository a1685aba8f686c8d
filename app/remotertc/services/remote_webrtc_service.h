#pragma once

#include "core/platform/rtc_data_channel.h"
#include "core/platform/rtc_ice_candidate.h"
#include "core/platform/rtc_media_stream.h"
#include "core/platform/rtc_peer_connection.h"
#include "core/platform/rtc_states.h"
#include "core/platform/webrtc_plugin.h"
#include "remotertc/models/remote_screen_quality.h"
#include "remotertc/models/touch_stream_event.h"
#include "remotertc/services/remote_capture_failure.h"
#include "remotertc/services/remote_webrtc_shared_run.h"
#include "remotertc/services/remote_webrtc_state_error.h"
#include "remotertc/services/remote_webrtc_wait.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class WebSocketAdapter;
class WebSocketService;

// The app's side of one WebRTC connection to the device at a time: signalling over the device
// WebSocket, the offer and answer, both candidate queues, the control channel, statistics.
class RemoteWebRTCService : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using Clock = std::function<qint64()>; // milliseconds since the Unix epoch

    enum class ReceiverLatencyProfile { balanced30Fps, legacyExtreme };

    struct Timings {
        int startWaitMs = 20000;
        int answerWaitMs = 10000;
        int connectionTimeoutMs = 30000;
        int dataChannelFallbackMs = 2000;
        int statsIntervalMs = 3000;
    };

    // The plug-in defaults to the registered one.
    explicit RemoteWebRTCService(WebSocketService *webSocket, WebRtcPlugin *plugin = nullptr, QObject *parent = nullptr);
    ~RemoteWebRTCService() override;

    void setTimings(const Timings &timings) { m_timings = timings; }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    WebSocketAdapter *adapter() const { return m_adapter; }

    QCoro::Task<> prepareWebRtcRuntime();
    QCoro::Task<> initialize();
    QCoro::Task<> startRemoteControl(std::optional<Json> config, QString restartReason);
    QCoro::Task<> stopRemoteControlAndWait();
    bool acknowledgeFirstFrameRendered();

    bool isInitialized() const { return _isInitialized; }
    bool isConnected() const;
    bool isH265Session() const { return activeVideoCodec == QLatin1String("H265"); }
    std::optional<QString> currentSessionId;
    QString activeVideoCodec = QStringLiteral("H264");
    QStringList receiverVideoCodecs() const { return _receiverVideoCodecs; }
    std::optional<ReceiverLatencyProfile> latencyProfile() const { return _latencyProfile; }
    std::shared_ptr<RtcMediaStream> remoteStream() const { return _remoteStream; }
    bool dataChannelIsRemote() const { return _dataChannelIsRemote; }
    std::shared_ptr<RtcPeerConnection> peerConnection() const { return _peerConnection; }

    // Health and quality.
    bool isSessionHealthy() const;
    bool hasVideoStream() const;
    bool hasRecentVideoFrame() const;
    bool hasRecentDecodedVideoFrame() const;
    bool hasReliableRuntimeVideoFrameStats() const;
    QString healthSummary() const;
    void markVideoFrameRendered();

    // The control channel.
    bool sendTouchCancel(const QString &reason);
    bool sendTouchInit(double width, double height);
    bool sendTouchStream(const TouchStreamEvent &event);
    bool sendRawJson(const Json &message);
    void sendBackKey();

    // Ends the service for good; a second call does nothing.
    void dispose();
    bool isDisposed() const { return _isDisposed; }

    // SDP and codec handling.
    static std::optional<QString> _normalizeVideoCodec(const std::optional<QString> &codec);
    QString _preferredCodecFromOffer(const QString &sdp) const;
    void _updateActiveCodecFromSignaling(const Json &message);
    static QString _ensureSpropParameterSets(const QString &sdp);
    static QString _normalizeH264Fmtp(const QString &parameters);
    QCoro::Task<> _loadReceiverVideoCapabilities();

    // Entry of the signalling stream (public for tests that feed messages directly).
    QCoro::Task<> _handleSignalingMessage(Json message);

    // One statistics tick (public for tests that drive ticks themselves).
    QCoro::Task<> _collectStats(std::shared_ptr<RtcPeerConnection> connection, qint64 generation);

Q_SIGNALS:
    void remoteStreamAdded(std::shared_ptr<RtcMediaStream> stream);
    void iceStateChanged(RtcIceConnectionState state);
    void captureFailed(const RemoteCaptureFailure &failure);
    void codecFallbackRequested(const RemoteCodecFallbackRequest &request);
    void qualityChanged(const RemoteScreenQualitySnapshot &snapshot);
    void touchMessage(const nlohmann::ordered_json &message);

private:
    struct PendingCandidate {
        QString candidate;
        std::optional<QString> sdpMid;
        std::optional<int> sdpMLineIndex;
    };

    static QString tag(const QString &text); // a log line of this service
    qint64 now() const;
    QCoro::Task<> _performInitialize();
    QCoro::Task<> _performCleanup();
    QCoro::Task<> _cleanup();
    QCoro::Task<> _waitForCleanup();
    QCoro::Task<ReceiverLatencyProfile> _resolveReceiverLatencyProfile();
    QCoro::Task<> _handleDeviceOfferAndSendAnswer(QString offerSdp);
    void _installCallbacks(const std::shared_ptr<RtcPeerConnection> &connection, qint64 generation);
    bool _isCurrentPeerConnection(const std::shared_ptr<RtcPeerConnection> &connection, qint64 generation,
        const std::optional<QString> &sessionId = std::nullopt, bool checkSession = false) const;
    void _prepareWebRTCStartResponse();
    void _completeStartWait(bool ok);
    void _checkBothConditionsReceived();
    void _prepareAnswerResponse();
    void _handleAnswerResponse(bool ok);
    void _cacheDeviceOffer(const Json &message, bool operateForm);
    void _handleIceCandidate(const Json &message);
    QCoro::Task<> _flushPendingRemoteIceCandidates();
    void _handleLocalCandidate(const RtcIceCandidate &candidate);
    void _startConnectionTimeout();
    bool _deviceRequiresSessionScopedSignaling() const;

    // Control channel.
    void _onIncomingDataChannel(const std::shared_ptr<RtcPeerConnection> &connection, qint64 generation,
        std::shared_ptr<RtcDataChannel> channel);
    void _scheduleDataChannelFallback(const QString &reason);
    void _setupDataChannel(const std::shared_ptr<RtcDataChannel> &channel);
    void _handleDataChannelState(const std::shared_ptr<RtcDataChannel> &channel, std::optional<RtcDataChannelState> state);
    void _handleDataChannelMessage(const std::shared_ptr<RtcDataChannel> &channel, const QByteArray &data, bool binary);
    bool _hasOpenOrPendingDataChannel() const;
    bool _isDataChannelReady() const;
    bool _sendDataChannelJson(const Json &message, const QString &label);

    // Statistics.
    void _startStatsLogging();
    void _stopStatsLogging();
    void _resetQuality();
    void _publishQuality(const RemoteScreenQualityInput &input);
    void _resetRuntimeVideoFrameTelemetry();
    bool _isStatsObservationFresh(const std::optional<qint64> &time) const;
    bool _hasRecentEffectiveVideoFrame() const;
    std::optional<RtcPeerConnectionState> _connectionStateNow() const;
    std::optional<RtcIceConnectionState> _iceStateNow() const;
    std::optional<RtcDataChannelState> _dataChannelStateNow() const;

    WebSocketService *m_webSocket;
    WebRtcPlugin *m_plugin;
    WebSocketAdapter *m_adapter;
    Timings m_timings;
    Clock m_clock;

    std::shared_ptr<RtcPeerConnection> _peerConnection;
    std::shared_ptr<RtcDataChannel> _dataChannel;
    bool _dataChannelIsRemote = false;
    std::shared_ptr<RtcMediaStream> _remoteStream;
    std::optional<RtcPeerConnectionState> _lastPeerConnectionState;
    std::optional<RtcIceConnectionState> _lastIceConnectionState;
    std::optional<RtcDataChannelState> _lastDataChannelState;
    qint64 _sessionCounter = 0;
    qint64 _peerConnectionGeneration = 0;
    std::optional<QString> _forcedVideoCodec;
    QStringList _receiverVideoCodecs{QStringLiteral("H264")};
    bool _isInitialized = false;
    bool _isDisposed = false;
    std::shared_ptr<RemoteWebRtcSharedRun> _initializeFuture;
    std::shared_ptr<RemoteWebRtcSharedRun> _cleanupFuture;

    std::optional<RemoteWebRtcWait> _startResponseCompleter;
    QTimer _startResponseTimer;
    bool _startSucceeded = false;
    bool _deviceOfferReceived = false;
    std::optional<QString> _deviceOfferSdp;
    std::optional<RemoteWebRtcWait> _answerResponseCompleter;
    QTimer _answerResponseTimer;
    bool _answerAcknowledged = false;
    bool _remoteDescriptionSet = false;
    QList<PendingCandidate> _pendingRemoteCandidates;
    QList<PendingCandidate> _pendingLocalCandidates;
    QTimer _connectionTimeoutTimer;
    QTimer _dataChannelFallbackTimer;
    std::optional<ReceiverLatencyProfile> _latencyProfile;
    std::optional<qint64> _latencyProfileTransport;

    RemoteScreenQualityEstimator _qualityEstimator;
    QTimer _statsTimer;
    bool _statsReadInProgress = false;
    std::optional<qint64> _lastVideoFrameAt;
    std::optional<qint64> _lastDecodedFrameAt;
    bool _hasDecodedFrameProgress = false;
    std::optional<qint64> _lastRenderedFrameAt;
    bool _hasRenderedFrameProgress = false;
    std::optional<qint64> _lastDecodedStatsAt;
    std::optional<qint64> _lastRenderedStatsAt;
    struct Baselines {
        std::optional<qint64> framesDecoded, framesReceived, framesRendered, framesDropped, jitterBufferEmittedCount,
            freezeCount;
        std::optional<double> jitterBufferDelay;
        std::optional<qint64> at;
    } _baselines;
};
