#pragma once

#include "data/services/websocket_platform_delegate.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtNetwork/QAbstractSocket>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PreferencesUtils;
class QTimer;
class QWebSocket;

enum class WebSocketConnectionStatus { disconnected, connecting, connected, reconnecting, failed };
enum class ReconnectMode { fast, standard, delayed };

QString webSocketConnectionStatusText(WebSocketConnectionStatus status); // "WebSocketConnectionStatus.connected"
QString reconnectModeText(ReconnectMode mode);

// Why a connect attempt failed, as the transport reported it.
struct WebSocketConnectError {
    enum class Kind { Timeout, Protocol, Socket, Other };
    Kind kind = Kind::Other;
    QAbstractSocket::SocketError socketError = QAbstractSocket::UnknownSocketError;
    int osError = 0; // the operating-system code when one is known
    QString message;
};

// The one client of the device WebSocket (port 5100): application ping every 5 s,
// a 30 s silence watchdog, reconnects by mode and attempt count, and the device's product info.
class WebSocketService : public QObject {
    Q_OBJECT

public:
    // Fixed durations. Tests shrink the policy's own (heartbeat, watchdog, polls, pauses, reconnect
    // delays) with `setTimeScale` instead of waiting them out. The limits of real I/O (handshake,
    // probes) never scale, so a slow machine cannot run past them: a test that waits one out sets
    // it short with `setTimings` against a peer that never answers.
    struct Timings {
        std::chrono::milliseconds heartbeat{5000};
        std::chrono::milliseconds watchdog{30000};
        std::chrono::milliseconds handshake{10000};
        std::chrono::milliseconds connectPoll{100};
        std::chrono::milliseconds switchPause{100};
        std::chrono::milliseconds productInfoWait{750}; // short enough that tests do not scale it
        std::chrono::milliseconds tcpProbe{2000};
        std::chrono::milliseconds httpProbe{3000};
    };

    static WebSocketService &instance();
    explicit WebSocketService(QObject *parent = nullptr);
    ~WebSocketService() override;

    // Test hooks: scale the policy's waits and delays; replace the wall clock used for the reconnect rules.
    void setTimeScale(double scale) { m_timeScale = scale; }
    void setTimings(const Timings &timings) { m_timings = timings; }
    const Timings &timings() const { return m_timings; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Replace the monotonic clock (milliseconds) that times the wait for the device's product info.
    void setMonotonicClock(std::function<qint64()> clock) { m_monotonicClock = std::move(clock); }
    // Where the HTTP health fallback of the reconnect probe goes (port 5000 of the device by default).
    using HttpHealthProbe = std::function<QCoro::Task<bool>(QString host, quint16 port, std::chrono::milliseconds timeout)>;
    void setHttpHealthProbe(HttpHealthProbe probe) { m_httpProbe = std::move(probe); }
    // The store of the legacy-capability hints (the app-wide preferences by default).
    void setPreferences(PreferencesUtils *preferences) { m_preferences = preferences; }
    static inline const QString kLegacyCapabilityCacheKey = QStringLiteral("screen_mirroring_legacy_capability_cache_v1");

    QCoro::Task<bool> connect(QString serverUrl);
    void disconnect();
    void dispose();
    bool sendMessage(const QString &text);
    bool queryCurrentMusicInfo();

    WebSocketConnectionStatus status() const { return m_status; }
    QString statusText() const;
    std::optional<QString> serverUrl() const { return m_serverUrl; }
    std::optional<QString> serverHost() const;
    qint64 generation() const { return m_generation; }
    qint64 transportGeneration() const { return m_transportGeneration; }

    void setSessionTargetHost(const QString &host, const QString &deviceId);
    void clearSessionTargetHost();
    std::optional<QString> sessionTargetHost() const { return m_sessionTargetHost; }
    bool isConnectedToSessionTarget() const;

    std::optional<QString> lastErrorKey() const { return m_lastErrorKey; }
    // The last failure in the user's language (the catalogue entry of its key).
    std::optional<QString> lastErrorText(const QObject *context = nullptr) const;
    // The catalogue text of a failure key in the active locale; nullopt for a text that is no key.
    static std::optional<QString> errorKeyText(const QString &key, const QObject *context = nullptr);
    // Every failure key, in catalogue order.
    static QStringList errorKeys();
    int reconnectAttempts() const { return m_reconnectAttempts; }
    // A reachability probe of the reconnect rules is on the wire (each ends by its own limit).
    bool isProbing() const { return m_probesInFlight > 0; }
    ReconnectMode reconnectMode() const { return m_reconnectMode; }
    std::optional<bool> lastProbeReachable() const { return m_lastProbeReachable; }
    bool isTcpBlocked() const { return m_isTcpBlocked; }
    std::optional<QString> probeMessage() const { return m_probeMessage; }

    bool autoReconnectEnabled() const { return m_autoReconnectEnabled; }
    void setAutoReconnectEnabled(bool on) { m_autoReconnectEnabled = on; }
    void setReconnectGate(std::function<bool()> gate) { m_reconnectGate = std::move(gate); }
    void setSubnetCheck(std::function<QCoro::Task<bool>(QString host)> check) { m_subnetCheck = std::move(check); }

    void resetReconnectState();
    QCoro::Task<bool> quickReconnect();
    bool tryAcquireUnreachableRecovery(const QString &requester);
    void releaseUnreachableRecovery(const QString &requester);

    QCoro::Task<std::optional<nlohmann::ordered_json>> resolveDeviceProductInfo();
    std::optional<nlohmann::ordered_json> deviceProductInfo() const;
    std::optional<QString> screenMirroringSenderPlatform() const { return m_senderPlatform; }
    std::optional<QString> screenMirroringReceiverLatencyProfile() const { return m_latencyProfile; }
    std::optional<int> screenMirroringProtocolVersion() const { return m_protocolVersion; }

    static std::optional<QUrl> _resolveServerUri(const std::optional<QString> &text);
    static QString _describeConnectionError(const WebSocketConnectError &error);
    static bool _isHeartbeatResponse(const QString &text);

Q_SIGNALS:
    // Delivered after the change has returned to the event loop, one per change, in order.
    void statusChanged(WebSocketConnectionStatus status);
    // Every received text except pong replies.
    void messageReceived(const QString &text);
    void handshakeSettled(QWebSocket *channel); // internal

private:
    struct ProductInfo;

    std::chrono::milliseconds scaled(std::chrono::milliseconds d) const;
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    qint64 monotonicNow() const;
    void _updateStatus(WebSocketConnectionStatus status);
    bool _isCurrentConnectionAttempt(qint64 generation, const std::optional<QString> &url) const;
    QCoro::Task<bool> _performConnect(qint64 generation);
    void _startListening(qint64 generation, qint64 transportGeneration);
    void _startHeartbeat();
    void _stopHeartbeat();
    void _sendHeartbeat();
    void _resetHeartbeatTimeout();
    void _handleConnectionError(std::optional<qint64> generation = std::nullopt,
                                std::optional<qint64> transportGeneration = std::nullopt);
    void _handleConnectionClosed(qint64 generation, qint64 transportGeneration);
    void dropChannel(bool closeNormally);
    void cancelSubscription();

    void _scheduleReconnect(qint64 generation);
    QCoro::Task<> _scheduleReconnectInternal(qint64 generation);
    bool _canContinueReconnect(qint64 generation, const std::optional<QString> &url) const;
    std::chrono::milliseconds _getReconnectDelayByMode(std::chrono::milliseconds delay) const;
    QCoro::Task<bool> _isServerTcpReachable(QString url, qint64 generation);
    void _setTcpProbeResult(bool reachable, bool isTcpBlocked = false);
    void _clearTcpProbeResult();
    void cancelReconnectTimer();

    void _beginDeviceProductInfoResolution(qint64 transportGeneration);
    void _requestDeviceProductInfo(qint64 transportGeneration);
    void _cacheDeviceProductInfo(const QString &text, qint64 transportGeneration);
    void _clearDeviceProductInfo();

    // Devices that did not answer the product-info request are not waited for again for 7 days.
    void _ensureLegacyCapabilityCacheLoaded();
    void _rememberLegacyCapabilityHint(qint64 transportGeneration);
    bool _hasFreshLegacyCapabilityHint();
    void _forgetLegacyCapabilityHint();
    void _persistLegacyCapabilityCache();

    static constexpr int kMaxReconnectAttempts = 3;

    std::unique_ptr<WebSocketPlatformDelegate> m_delegate;
    QWebSocket *m_channel = nullptr;
    // Frames that arrive with the handshake's answer, before the session listens: replayed in order.
    QStringList m_earlyMessages;
    QMetaObject::Connection m_earlyMessageConnection;
    std::optional<QString> m_serverUrl;
    WebSocketConnectionStatus m_status = WebSocketConnectionStatus::disconnected;
    QTimer *m_heartbeatTimer = nullptr;
    QTimer *m_watchdogTimer = nullptr;
    QTimer *m_reconnectTimer = nullptr;
    qint64 m_generation = 0;
    qint64 m_transportGeneration = 0;
    int m_heartbeatFailureCount = 0;
    std::optional<QDateTime> m_lastPingSentAt;
    int m_reconnectAttempts = 0;
    ReconnectMode m_reconnectMode = ReconnectMode::standard;
    std::optional<QDateTime> m_lastConnectedAt;
    std::optional<QDateTime> m_lastReconnectAttemptAt;
    std::optional<qint64> m_reconnectMarker;
    std::optional<QString> m_lastErrorKey;
    std::optional<bool> m_lastProbeReachable;
    bool m_isTcpBlocked = false;
    std::optional<QString> m_probeMessage;
    bool m_autoReconnectEnabled = true;
    std::function<bool()> m_reconnectGate;
    std::function<QCoro::Task<bool>(QString)> m_subnetCheck;
    std::optional<QString> m_sessionTargetHost;
    std::optional<QString> m_sessionTargetDeviceId;
    std::optional<QString> m_unreachableRecoveryOwner;
    bool m_disposed = false;

    // Product info of the current transport.
    std::unique_ptr<nlohmann::ordered_json> m_productInfo;
    std::optional<qint64> m_productInfoTransport;
    bool m_productInfoWaiting = false;
    int m_probesInFlight = 0;
    std::optional<qint64> m_productInfoStart; // on the monotonic clock
    std::optional<QString> m_senderPlatform;
    std::optional<QString> m_latencyProfile;
    std::optional<int> m_protocolVersion;
    QHash<QString, qint64> m_legacyHints; // device id to expiry, ms since the epoch
    bool m_legacyHintsLoaded = false;
    PreferencesUtils *m_preferences = nullptr;

    double m_timeScale = 1.0;
    std::function<QDateTime()> m_clock;
    std::function<qint64()> m_monotonicClock;
    HttpHealthProbe m_httpProbe;
    Timings m_timings;
};
