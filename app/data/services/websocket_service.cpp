/*
 * Keeps one WebSocket to the player open, passes its text messages on, and brings the link back
 * when it fails. A connect runs the handshake, then starts listening, the product-info request and
 * the heartbeat; an error, a close or a silent link drops the socket and schedules a checked,
 * delayed retry. Two counters hold this together: one marks the caller's connect or disconnect,
 * the other each successful handshake, and late callbacks compare them before acting. Coroutines
 * hold a QPointer to the service and test it after suspending, because the service can be gone by
 * then.
 */
#include "data/services/websocket_service.h"

#include "core/utils/coro_copy.h"
#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/network_utils.h"
#include "core/utils/optional_text.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/simple_connection_helper.h"
#include "data/models/json_value_readers.h"
#include "generated/l10n/app_localizations.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QCoro/QCoroAbstractSocket>
#include <QtCore/QTimer>
#include <QtWebSockets/QWebSocket>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Stands in when no other delegate is installed. Its start task finishes without suspending, so
// the connect path can await a delegate without a special case.
class DefaultWebSocketPlatformDelegate : public WebSocketPlatformDelegate {
public:
    QCoro::Task<> startForegroundService() override { co_return; }
    void stopForegroundService() override {}
};

constexpr auto kTag = "[DezarOdazeru]";

void logInfo(const QString &text) { LogUtils::i(text); }
void logWarn(const QString &text) { LogUtils::w(text); }

// Turns a scalar into text, for instance 2 into "2" and true into "true". Null, arrays and objects
// give nullopt, which callers treat as a missing field.
std::optional<QString> jsonText(const json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QString::number(v.get<long long>());
    if (v.is_number_float())
        return QString::number(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

// Gives nullopt for text that is not JSON, is no object or has no string type, so plain text can
// be passed in freely.
std::optional<QString> typeOf(const QString &text)
{
    try {
        const json j = parseJsonText(text.toStdString());
        if (j.is_object() && j.contains("type") && j["type"].is_string())
            return QString::fromStdString(j["type"].get<std::string>());
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// Every failure key the client sets is a catalogue entry of the same name; this is the one
// place that turns a key into the user's text.
struct ErrorKeyRow {
    const char *key;
    // A pointer to a member function, so the text is looked up when it is asked for and not when
    // the error happens.
    QString (S::*text)() const;
};
// A key that is set elsewhere but has no row here yields no text for the user, so a new key needs
// a row as well.
constexpr ErrorKeyRow kErrorKeyTexts[] = {
    {"wsErrorConnectionTimeout", &S::wsErrorConnectionTimeout},
    {"wsErrorDeviceServiceNotStarted", &S::wsErrorDeviceServiceNotStarted},
    {"wsErrorDeviceServiceAbnormal", &S::wsErrorDeviceServiceAbnormal},
    {"wsErrorConnectionFailed", &S::wsErrorConnectionFailed},
    {"wsErrorConnectionDisconnected", &S::wsErrorConnectionDisconnected},
    {"wsErrorNetworkUnreachable", &S::wsErrorNetworkUnreachable},
    {"wsErrorConnectionInterrupted", &S::wsErrorConnectionInterrupted},
    {"wsErrorDeviceUnreachable", &S::wsErrorDeviceUnreachable},
    {"wsErrorNetworkResourceConflict", &S::wsErrorNetworkResourceConflict},
    {"wsErrorNetworkConfigAbnormal", &S::wsErrorNetworkConfigAbnormal},
    {"wsErrorNetworkError", &S::wsErrorNetworkError},
    {"wsErrorStoppedRetrying", &S::wsErrorStoppedRetrying},
    {"wsErrorRetryLimitReached", &S::wsErrorRetryLimitReached},
    {"wsErrorDifferentSubnet", &S::wsErrorDifferentSubnet},
    {"wsErrorCannotConnectIp", &S::wsErrorCannotConnectIp},
};

// One row per Qt socket error; the rest are told apart by the error text.
struct SocketErrorRow {
    QAbstractSocket::SocketError error;
    const char *key;
};
constexpr SocketErrorRow kSocketErrorKeys[] = {
    {QAbstractSocket::ConnectionRefusedError, "wsErrorDeviceServiceNotStarted"},
    {QAbstractSocket::RemoteHostClosedError, "wsErrorConnectionInterrupted"},
    {QAbstractSocket::HostNotFoundError, "wsErrorDeviceUnreachable"},
    {QAbstractSocket::SocketTimeoutError, "wsErrorConnectionTimeout"},
    {QAbstractSocket::AddressInUseError, "wsErrorNetworkResourceConflict"},
    {QAbstractSocket::SocketAddressNotAvailableError, "wsErrorNetworkConfigAbnormal"},
};

// Operating-system codes of both BSD and Linux numbering.
struct OsErrorRow {
    int code;
    const char *key;
};
// Both numberings share one table, so 61 and 111 lead to the same key, as do 60 and 110.
constexpr OsErrorRow kOsErrorKeys[] = {
    {32, "wsErrorConnectionDisconnected"}, {51, "wsErrorNetworkUnreachable"},  {101, "wsErrorNetworkUnreachable"},
    {54, "wsErrorConnectionInterrupted"},  {104, "wsErrorConnectionInterrupted"}, {60, "wsErrorConnectionTimeout"},
    {110, "wsErrorConnectionTimeout"},     {61, "wsErrorDeviceServiceNotStarted"}, {111, "wsErrorDeviceServiceNotStarted"},
    {65, "wsErrorDeviceUnreachable"},      {113, "wsErrorDeviceUnreachable"},     {98, "wsErrorNetworkResourceConflict"},
    {99, "wsErrorNetworkConfigAbnormal"},
};

} // namespace

QStringList WebSocketService::errorKeys()
{
    QStringList keys;
    for (const auto &row : kErrorKeyTexts)
        keys.append(QLatin1String(row.key));
    return keys;
}

std::optional<QString> WebSocketService::errorKeyText(const QString &key, const QObject *context)
{
    for (const auto &row : kErrorKeyTexts) {
        if (key == QLatin1String(row.key))
            return (S::of(context).*row.text)();
    }
    return std::nullopt;
}

// The service stores the key and not the words, so the text is produced afresh for the context
// given at each call.
std::optional<QString> WebSocketService::lastErrorText(const QObject *context) const
{
    return m_lastErrorKey ? errorKeyText(*m_lastErrorKey, context) : std::nullopt;
}

// The names are indexed by the enum's numeric value, so their order has to follow the enum's
// declaration; an added status needs a name in the same place.
QString webSocketConnectionStatusText(WebSocketConnectionStatus status)
{
    static const char *names[] = {"disconnected", "connecting", "connected", "reconnecting", "failed"};
    return QStringLiteral("WebSocketConnectionStatus.") + QLatin1String(names[int(status)]);
}

QString reconnectModeText(ReconnectMode mode)
{
    static const char *names[] = {"fast", "standard", "delayed"};
    return QStringLiteral("ReconnectMode.") + QLatin1String(names[int(mode)]);
}

// Held by a plain static pointer, so no static destructor runs for the service at program exit.
WebSocketService &WebSocketService::instance()
{
    static WebSocketService *service = new WebSocketService;
    return *service;
}

WebSocketService::WebSocketService(QObject *parent)
    : QObject(parent)
    , m_delegate(std::make_unique<DefaultWebSocketPlatformDelegate>())
{
}

WebSocketService::~WebSocketService()
{
    m_generation++;
    _clearDeviceProductInfo();
    dropChannel(false);
}

// Rounds to whole milliseconds and never goes below 1. With a scale of 0.01, 30000 ms becomes 300
// ms, while 20 ms would round to 0 and is raised to 1, so a scaled wait is not turned into none.
std::chrono::milliseconds WebSocketService::scaled(std::chrono::milliseconds d) const
{
    return std::chrono::milliseconds(std::max<qint64>(1, std::llround(double(d.count()) * m_timeScale)));
}

QString WebSocketService::statusText() const
{
    switch (m_status) {
    case WebSocketConnectionStatus::disconnected: return QStringLiteral("未连接");
    case WebSocketConnectionStatus::connecting: return QStringLiteral("连接中...");
    case WebSocketConnectionStatus::connected: return QStringLiteral("已连接");
    case WebSocketConnectionStatus::reconnecting:
        return QStringLiteral("重连中... (%1/%2)").arg(m_reconnectAttempts).arg(kMaxReconnectAttempts);
    case WebSocketConnectionStatus::failed: return QStringLiteral("连接失败");
    }
    return {};
}

// m_status changes at once, but the signal is queued and goes out from the event loop, after the
// calling method has finished its remaining steps. Each signal carries the status it was queued
// with, so a listener that reads the current status instead may already see a later one. Setting
// the same status again emits nothing.
void WebSocketService::_updateStatus(WebSocketConnectionStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    QMetaObject::invokeMethod(this, [this, status] { Q_EMIT statusChanged(status); }, Qt::QueuedConnection);
    logInfo(QString::fromLatin1(kTag) + QStringLiteral(" WebSocket status changed to: ") + webSocketConnectionStatusText(status));
}

// Tells whether work begun earlier still belongs to the wanted connection. connect and disconnect
// raise the generation, while automatic retries keep it, so a whole chain of retries goes stale
// with one increment.
bool WebSocketService::_isCurrentConnectionAttempt(qint64 generation, const std::optional<QString> &url) const
{
    return generation == m_generation && url == m_serverUrl;
}

std::optional<QUrl> WebSocketService::_resolveServerUri(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty())
        return url;
    if (!text->contains(QLatin1String("://"))) {
        const QUrl ws(QStringLiteral("ws://") + *text, QUrl::StrictMode);
        if (ws.isValid() && !ws.host().isEmpty())
            return ws;
    }
    return std::nullopt;
}

std::optional<QString> WebSocketService::serverHost() const
{
    const auto url = _resolveServerUri(m_serverUrl);
    if (!url)
        return std::nullopt;
    return url->host();
}

// Settles what is already there before starting: an open link to the same server is reused, an
// attempt in progress to the same server is waited for, and a link or attempt to another server is
// closed first. The result tells about this attempt only; after false, an automatic retry may
// still connect later.
QCoro::Task<bool> WebSocketService::connect(QString serverUrl)
{
    QPointer<WebSocketService> self(this);
    if (m_status == WebSocketConnectionStatus::connected && m_serverUrl == serverUrl) {
        if (m_channel) {
            logInfo(QStringLiteral("[WebSocket] 已连接到相同服务器: ") + serverUrl);
            co_return true;
        }
        // Neither connected nor busy after this change, so the code falls through to a new
        // attempt.
        logWarn(QStringLiteral("[DezarOdazeru] 检测到连接状态异常：status=connected 但 channel 为空，改为 failed 并重新连接"));
        _updateStatus(WebSocketConnectionStatus::failed);
    }
    if (m_status == WebSocketConnectionStatus::connected) {
        logInfo(QStringLiteral("[WebSocket] 已连接到其他服务器，先断开旧连接"));
        // disconnect clears m_serverUrl; serverUrl is this coroutine's own copy and stays usable
        // after it.
        disconnect();
        co_await QCoro::sleepFor(scaled(m_timings.switchPause));
        if (!self)
            co_return false;
    }
    // Read after the pause above, during which another caller may have started an attempt of its
    // own.
    const bool busy = m_status == WebSocketConnectionStatus::connecting || m_status == WebSocketConnectionStatus::reconnecting;
    if (busy && m_serverUrl == serverUrl) {
        if (m_channel) {
            logInfo(QStringLiteral("[WebSocket] 正在连接到服务器: ") + serverUrl + QStringLiteral(", 等待完成..."));
            // Polls at most 100 times, so a step of 100 ms would give about 10 seconds. A
            // reconnecting status keeps the wait going; connected, failed and disconnected end it.
            for (int i = 0; i < 100; ++i) {
                co_await QCoro::sleepFor(scaled(m_timings.connectPoll));
                if (!self)
                    co_return false;
                if (m_status == WebSocketConnectionStatus::connected) {
                    if (m_channel) {
                        logInfo(QStringLiteral("[WebSocket] 连接等待完成: 连接成功"));
                        co_return true;
                    }
                    logWarn(QStringLiteral("[DezarOdazeru] 等待连接结果时检测到 channel 丢失，终止本次等待"));
                    _updateStatus(WebSocketConnectionStatus::failed);
                    logWarn(QStringLiteral("[WebSocket] 连接等待超时"));
                    co_return false;
                }
                if (m_status == WebSocketConnectionStatus::failed || m_status == WebSocketConnectionStatus::disconnected) {
                    logInfo(QStringLiteral("[WebSocket] 连接等待完成: 连接失败"));
                    co_return false;
                }
            }
            logWarn(QStringLiteral("[WebSocket] 连接等待超时"));
            co_return false;
        }
        logWarn(QStringLiteral("[DezarOdazeru] 检测到连接状态异常：status=") + webSocketConnectionStatusText(m_status)
                + QStringLiteral(" 但 channel 为空，终止等待并重试连接"));
        // Typical of a retry that is waiting for its timer: there is no socket to wait for, so a
        // new attempt starts at once instead.
        _updateStatus(WebSocketConnectionStatus::failed);
    }
    if (m_status == WebSocketConnectionStatus::connecting || m_status == WebSocketConnectionStatus::reconnecting) {
        logInfo(QStringLiteral("[WebSocket] 正在连接到不同服务器,先断开当前连接"));
        disconnect();
        co_await QCoro::sleepFor(scaled(m_timings.switchPause));
        if (!self)
            co_return false;
    }
    _clearTcpProbeResult();
    // Raising the generation makes older timers and suspended attempts stale, so a retry timer
    // still running from before finds itself outdated when it fires. The URL is set together with
    // it because both are compared.
    ++m_generation;
    m_serverUrl = serverUrl;
    co_return co_await _performConnect(m_generation);
}

// One handshake from start to end, used by connect and by the retry timer. It returns true only
// with the link up and listening; a failure records the error key and schedules the next retry
// under the same generation.
QCoro::Task<bool> WebSocketService::_performConnect(qint64 generation)
{
    QPointer<WebSocketService> self(this);
    // A copy, because m_serverUrl can be changed or cleared while this coroutine is suspended.
    const std::optional<QString> url = m_serverUrl;
    if (!url || !_isCurrentConnectionAttempt(generation, url))
        co_return false;
    try {
        // A delegate that fails to start is logged and does not stop the connection.
        co_await m_delegate->startForegroundService();
    } catch (const std::exception &e) {
        logWarn(QStringLiteral("[DezarOdazeru] 前台服务启动失败: ") + QString::fromUtf8(e.what()));
    }
    if (!self || !_isCurrentConnectionAttempt(generation, url))
        co_return false;

    _updateStatus(WebSocketConnectionStatus::connecting);
    logInfo(QStringLiteral("[WebSocket] 开始连接: ") + *url);

    std::optional<WebSocketConnectError> error;
    QWebSocket *channel = nullptr;
    const auto parsed = _resolveServerUri(url);
    // Other schemes, such as http, and text that gives no host end as Kind::Other without a socket
    // being created, then take the common failure path below.
    if (!parsed || (parsed->scheme() != QLatin1String("ws") && parsed->scheme() != QLatin1String("wss"))) {
        error = WebSocketConnectError{WebSocketConnectError::Kind::Other, QAbstractSocket::UnknownSocketError, 0,
                                      QStringLiteral("invalid WebSocket URL: ") + *url};
    } else {
        channel = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        m_channel = channel;
        m_earlyMessages.clear();
        QObject::disconnect(m_earlyMessageConnection);
        // Frames can arrive before this coroutine resumes and _startListening connects its own
        // slot, so they are kept here and replayed there. The channel test ignores frames of a
        // socket that is no longer the current one.
        m_earlyMessageConnection = QObject::connect(channel, &QWebSocket::textMessageReceived, this, [this, channel](const QString &text) {
            if (m_channel == channel)
                m_earlyMessages.append(text);
        });
        // Shared between the handlers and this coroutine, so it stays valid whichever of them ends
        // last. An empty value means success.
        auto outcome = std::make_shared<std::optional<WebSocketConnectError>>();
        auto settled = std::make_shared<bool>(false);
        // Timeout, success, error and close all end here; the flag lets the signal out once per
        // channel even when several of them occur.
        auto settle = [this, channel, settled] {
            if (*settled)
                return;
            *settled = true;
            Q_EMIT handshakeSettled(channel);
        };
        // A child of the channel, so it is deleted with it.
        auto *limit = new QTimer(channel);
        limit->setSingleShot(true);
        QObject::connect(limit, &QTimer::timeout, channel, [outcome, settle] {
            *outcome = WebSocketConnectError{WebSocketConnectError::Kind::Timeout, QAbstractSocket::SocketTimeoutError, 0,
                                             QStringLiteral("WebSocket handshake timed out")};
            settle();
        });
        // The handshake handlers use the channel as their context, not the service, so the
        // disconnect(this) in dropChannel does not remove them and the wait below can still be
        // settled.
        QObject::connect(channel, &QWebSocket::connected, channel, [settle] { settle(); });
        QObject::connect(channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), channel, [outcome, settle, channel](QAbstractSocket::SocketError e) {
            const QString message = channel->errorString();
            WebSocketConnectError err{WebSocketConnectError::Kind::Socket, e, 0, message};
            // A refused handshake is reported as ConnectionRefusedError with the handshake's own text.
            if (e == QAbstractSocket::ConnectionRefusedError && !message.contains(QLatin1String("refused"), Qt::CaseInsensitive))
                err.kind = WebSocketConnectError::Kind::Protocol;
            *outcome = err;
            settle();
        });
        QObject::connect(channel, &QWebSocket::disconnected, channel, [outcome, settle] {
            // An error reported before the close keeps its more exact description.
            if (!*outcome)
                *outcome = WebSocketConnectError{WebSocketConnectError::Kind::Socket, QAbstractSocket::RemoteHostClosedError, 0,
                                                 QStringLiteral("connection closed during the handshake")};
            settle();
        });
        limit->start(m_timings.handshake);
        channel->open(*parsed);
        // The channel can be deleted while the coroutine is suspended, so it is watched and tested
        // before it is used again.
        QPointer<QWebSocket> guard(channel);
        // The signal is shared by all attempts of this service. A wake-up may belong to another
        // channel, so the loop goes by its own flag.
        while (!*settled) {
            co_await qCoro(this, &WebSocketService::handshakeSettled);
            if (!self)
                co_return false;
        }
        // The timer goes with its parent, so it is touched only while the channel exists.
        if (guard)
            limit->stop();
        error = *outcome;
        if (!guard)
            channel = nullptr;
    }

    if (!_isCurrentConnectionAttempt(generation, url)) {
        // Overtaken by a disconnect or another connect: close what we opened without a status change.
        if (channel) {
            // Detached before closing, so the close does not reach the service's handlers.
            channel->disconnect(this);
            channel->close(QWebSocketProtocol::CloseCodeNormal);
            // A newer attempt may have put its own socket here, which has to stay.
            if (m_channel == channel)
                m_channel = nullptr;
            channel->deleteLater();
        }
        co_return false;
    }

    if (!error) {
        // The order matters. The new transport number comes first because the following steps are
        // tied to it; the product-info state is reset before listening starts, as a replayed early
        // message may already hold the answer; and the status is set before the request, which is
        // sent only when connected.
        ++m_transportGeneration;
        const qint64 tg = m_transportGeneration;
        _beginDeviceProductInfoResolution(tg);
        _startListening(generation, tg);
        _updateStatus(WebSocketConnectionStatus::connected);
        // A successful handshake gives the next failure a full set of retries again.
        m_reconnectAttempts = 0;
        m_heartbeatFailureCount = 0;
        m_lastConnectedAt = now();
        m_lastErrorKey.reset();
        logInfo(QStringLiteral("[DezarOdazeru] WebSocket连接成功! 地址: ") + *url);
        logInfo(QStringLiteral("[DezarOdazeru] 连接已建立，开始监听消息..."));
        _requestDeviceProductInfo(tg);
        _startHeartbeat();
        co_return true;
    }

    logWarn(QStringLiteral("[WebSocket] 连接失败: ") + error->message);
    static const char *kinds[] = {"TimeoutException", "WebSocketChannelException", "SocketException", "Exception"};
    logWarn(QStringLiteral("[WebSocket] 错误详情: ") + QLatin1String(kinds[int(error->kind)]) + QStringLiteral(" - ") + error->message);
    // Set before scheduling, which may replace it with a more definite reason for giving up.
    m_lastErrorKey = _describeConnectionError(*error);
    if (error->kind == WebSocketConnectError::Kind::Timeout)
        logWarn(QStringLiteral("[WebSocket] 连接超时: WebSocket握手未在10秒内完成"));
    else if (error->kind == WebSocketConnectError::Kind::Protocol)
        logWarn(QStringLiteral("[WebSocket] WebSocket协议错误: ") + error->message);
    else if (error->kind == WebSocketConnectError::Kind::Socket)
        logWarn(QStringLiteral("[WebSocket] Socket错误: ") + error->message);
    if (channel && m_channel == channel)
        dropChannel(false);
    else if (channel)
        channel->deleteLater();
    _updateStatus(WebSocketConnectionStatus::failed);
    // Closes the retry circle: scheduling starts a timer, the timer calls this method again, and a
    // new failure comes back here until a check refuses or the limit is reached.
    _scheduleReconnect(generation);
    co_return false;
}

// Attaches the service to a socket whose handshake is done. The watchdog starts here too, so a
// device that never sends anything is noticed.
void WebSocketService::_startListening(qint64 generation, qint64 transportGeneration)
{
    _resetHeartbeatTimeout();
    cancelSubscription();
    if (!m_channel || !m_serverUrl)
        return;
    QWebSocket *channel = m_channel;
    const std::optional<QString> url = m_serverUrl;
    // The handlers act only while generation, URL, transport and socket are all those they were
    // made for; a late signal of an old socket is ignored.
    auto current = [this, generation, transportGeneration, channel, url] {
        return _isCurrentConnectionAttempt(generation, url) && m_transportGeneration == transportGeneration
            && m_channel == channel;
    };
    auto onText = [this, current, transportGeneration](const QString &text) {
        if (!current())
            return;
        // Any text counts as a sign of life, not only a pong.
        _resetHeartbeatTimeout();
        if (_isHeartbeatResponse(text)) {
            // Pongs end here: they clear the failure count and are not passed to listeners.
            m_heartbeatFailureCount = 0;
            if (m_lastPingSentAt)
                LogUtils::d(QStringLiteral("[DezarOdazeru] 心跳响应时间: %1ms").arg(m_lastPingSentAt->msecsTo(now())));
            return;
        }
        // The cache picks out product-info replies, yet these go on to the listeners as well.
        _cacheDeviceProductInfo(text, transportGeneration);
        Q_EMIT messageReceived(text);
    };
    QObject::connect(channel, &QWebSocket::textMessageReceived, this, onText);
    // What came before the session listened goes first, in the order it came.
    QObject::disconnect(m_earlyMessageConnection);
    // Moved out before the replay, so a listener that starts another connection works on a fresh
    // list while this loop goes on over its own.
    const QStringList early = std::exchange(m_earlyMessages, {});
    QObject::connect(channel, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, current, generation, transportGeneration, channel](QAbstractSocket::SocketError e) {
        // A close by the device is reported as an error and then as the end of the stream; the end decides.
        if (!current() || e == QAbstractSocket::RemoteHostClosedError)
            return;
        logWarn(QStringLiteral("WebSocket error: ") + channel->errorString());
        _handleConnectionError(generation, transportGeneration);
    });
    QObject::connect(channel, &QWebSocket::disconnected, this, [this, current, generation, transportGeneration] {
        if (!current())
            return;
        logInfo(QStringLiteral("WebSocket connection closed"));
        _handleConnectionClosed(generation, transportGeneration);
    });
    QPointer<WebSocketService> self(this);
    for (const QString &text : early) {
        // A listener may delete the service while handling a message. One that merely disconnects
        // is covered by the check inside onText, which skips the rest.
        if (!self)
            return;
        onText(text);
    }
}

// Removes the connections from the socket to this object; the socket itself stays open.
void WebSocketService::cancelSubscription()
{
    if (m_channel)
        m_channel->disconnect(this);
}

void WebSocketService::dropChannel(bool closeNormally)
{
    if (!m_channel)
        return;
    QWebSocket *channel = m_channel;
    // Cleared and detached before the socket is closed, so the service's own close is not taken
    // for a lost connection and does not start a retry.
    m_channel = nullptr;
    channel->disconnect(this);
    if (closeNormally)
        channel->close(QWebSocketProtocol::CloseCodeNormal);
    else
        channel->abort();
    // Deleted later because this can run inside one of the socket's own signals, for example from
    // its error handler.
    channel->deleteLater();
}

bool WebSocketService::_isHeartbeatResponse(const QString &text)
{
    return typeOf(text) == QStringLiteral("pong");
}

// One timer is created and then reused; starting it again restarts the interval. The callback
// stops the timer by itself once the link is no longer connected.
void WebSocketService::_startHeartbeat()
{
    if (m_heartbeatTimer)
        m_heartbeatTimer->stop();
    if (!m_heartbeatTimer) {
        m_heartbeatTimer = new QTimer(this);
        QObject::connect(m_heartbeatTimer, &QTimer::timeout, this, [this] {
            if (m_status != WebSocketConnectionStatus::connected) {
                m_heartbeatTimer->stop();
                return;
            }
            _sendHeartbeat();
        });
    }
    m_heartbeatTimer->start(scaled(m_timings.heartbeat));
}

// Stops the watchdog too; otherwise it would report an error for a link that has already been
// dropped.
void WebSocketService::_stopHeartbeat()
{
    if (m_heartbeatTimer)
        m_heartbeatTimer->stop();
    if (m_watchdogTimer)
        m_watchdogTimer->stop();
}

// Counts pings that could not be written. A successful write does not clear the count, a pong
// does, so the third failed write without a pong in between ends the link. Pings that are written
// but not answered are left to the watchdog.
void WebSocketService::_sendHeartbeat()
{
    if (!m_channel)
        return;
    const qint64 written = m_channel->sendTextMessage(QStringLiteral("{\"type\":\"ping\"}"));
    if (written > 0 && m_channel->isValid()) {
        m_lastPingSentAt = now();
        return;
    }
    logWarn(QStringLiteral("[DezarOdazeru] Heartbeat failed: ") + m_channel->errorString());
    ++m_heartbeatFailureCount;
    logWarn(QStringLiteral("[DezarOdazeru] Heartbeat failure count: %1").arg(m_heartbeatFailureCount));
    if (m_heartbeatFailureCount >= 3) {
        logWarn(QStringLiteral("[DezarOdazeru] 连续心跳失败次数过多，立即断开连接"));
        _handleConnectionError();
    }
}

// Restarts the single-shot timer, so it fires only after a full interval without any accepted
// text. Being driven by received messages, it also finds links on which writing still seems to
// work.
void WebSocketService::_resetHeartbeatTimeout()
{
    if (!m_watchdogTimer) {
        m_watchdogTimer = new QTimer(this);
        m_watchdogTimer->setSingleShot(true);
        QObject::connect(m_watchdogTimer, &QTimer::timeout, this, [this] {
            logWarn(QStringLiteral("WebSocket在30秒内未收到任何消息，判定为心跳超时，断开连接"));
            _handleConnectionError();
        });
    }
    m_watchdogTimer->start(scaled(m_timings.watchdog));
}

// True means that the text was handed to the socket, not that the device received it. A failed
// write also drops the link and schedules a retry; when not connected, the text is neither kept
// nor sent later.
bool WebSocketService::sendMessage(const QString &text)
{
    if (m_status != WebSocketConnectionStatus::connected) {
        logWarn(QStringLiteral("Cannot send message: WebSocket not connected"));
        return false;
    }
    // Other parts send settings, signalling and typed text here: log the kind and size, never the text.
    const QString kind = typeOf(text).value_or(QStringLiteral("text"));
    const qint64 written = (m_channel && m_channel->isValid()) ? m_channel->sendTextMessage(text) : -1;
    // An empty text may well report 0 bytes written, so it is not taken for a failure.
    if (written > 0 || (written == 0 && text.isEmpty())) {
        logInfo(QStringLiteral("Message sent: type=%1, length=%2").arg(kind).arg(text.size()));
        return true;
    }
    logWarn(QStringLiteral("Failed to send message: ") + (m_channel ? m_channel->errorString() : QStringLiteral("no channel")));
    _handleConnectionError();
    return false;
}

bool WebSocketService::queryCurrentMusicInfo()
{
    logInfo(QStringLiteral("[WebSocket] 查询当前音乐信息"));
    return sendMessage(QStringLiteral("{\"type\":\"query_current_music_info\"}"));
}

// Ends the connection for good: the URL is forgotten, so nothing reconnects until connect is
// called again. The session target and the last error key are left as they are.
void WebSocketService::disconnect()
{
    logInfo(QStringLiteral("[DezarOdazeru] 主动断开WebSocket连接"));
    // Comes first, so attempts, probes and timers of the old generation find themselves outdated
    // whatever happens in the steps below.
    ++m_generation;
    m_reconnectMarker.reset();
    _updateStatus(WebSocketConnectionStatus::disconnected);
    _stopHeartbeat();
    cancelReconnectTimer();
    m_delegate->stopForegroundService();
    cancelSubscription();
    dropChannel(true);
    m_serverUrl.reset();
    _clearDeviceProductInfo();
    m_reconnectAttempts = 0;
    m_heartbeatFailureCount = 0;
    m_reconnectMode = ReconnectMode::standard;
}

void WebSocketService::dispose()
{
    logInfo(QStringLiteral("[DezarOdazeru] 清理WebSocketService资源"));
    disconnect();
    m_disposed = true;
    logInfo(QStringLiteral("[DezarOdazeru] WebSocketService disposed"));
}

// The socket's handler passes both numbers, so a late error of an older link is ignored. The
// heartbeat, the watchdog and sendMessage pass none and thereby mean the current link.
void WebSocketService::_handleConnectionError(std::optional<qint64> generation, std::optional<qint64> transportGeneration)
{
    if ((generation && *generation != m_generation) || (transportGeneration && *transportGeneration != m_transportGeneration))
        return;
    // After a wanted disconnect an error only leads to cleaning up, not to a retry.
    if (!m_serverUrl || m_status == WebSocketConnectionStatus::disconnected) {
        logInfo(QStringLiteral("[DezarOdazeru] WebSocket连接错误已忽略：当前处于主动断开状态"));
        _stopHeartbeat();
        dropChannel(false);
        return;
    }
    logWarn(QStringLiteral("[DezarOdazeru] WebSocket连接错误，准备重连"));
    _clearDeviceProductInfo();
    _stopHeartbeat();
    // The socket is gone before the status changes and the retry is scheduled, so connect does not
    // wait on a dead one.
    dropChannel(false);
    _updateStatus(WebSocketConnectionStatus::failed);
    m_reconnectMode = ReconnectMode::standard;
    _scheduleReconnect(generation.value_or(m_generation));
}

// Like the error path, with two differences: the status becomes disconnected, not failed, and the
// delayed mode is chosen, so a device that closed the link gets a 10 second pause before the next
// try.
void WebSocketService::_handleConnectionClosed(qint64 generation, qint64 transportGeneration)
{
    if (generation != m_generation || transportGeneration != m_transportGeneration)
        return;
    if (!m_serverUrl || m_status == WebSocketConnectionStatus::disconnected) {
        logInfo(QStringLiteral("[DezarOdazeru] WebSocket关闭回调已忽略：当前处于主动断开状态"));
        _stopHeartbeat();
        dropChannel(false);
        return;
    }
    logInfo(QStringLiteral("[DezarOdazeru] WebSocket连接关闭，准备重连"));
    _clearDeviceProductInfo();
    _stopHeartbeat();
    dropChannel(false);
    _updateStatus(WebSocketConnectionStatus::disconnected);
    m_reconnectMode = ReconnectMode::delayed;
    _scheduleReconnect(generation);
}

void WebSocketService::setSessionTargetHost(const QString &host, const QString &deviceId)
{
    const std::optional<QString> newHost = trimmedNonBlank(host);
    // Lower case, to match the keys under which the capability hints are stored and looked up.
    const std::optional<QString> newId = trimmedNonBlank(deviceId.toLower());
    auto sameHost = [](const std::optional<QString> &a, const std::optional<QString> &b) {
        return (!a && !b) || (a && b && a->compare(*b, Qt::CaseInsensitive) == 0);
    };
    if (sameHost(newHost, m_sessionTargetHost) && newId == m_sessionTargetDeviceId)
        return;
    const bool hostUnchanged = sameHost(newHost, m_sessionTargetHost);
    m_sessionTargetHost = newHost;
    m_sessionTargetDeviceId = newId;
    // When just the device id changed, the product info is kept, since the connection behind it is
    // the same.
    if (hostUnchanged)
        return;
    const auto current = serverHost();
    if (m_status != WebSocketConnectionStatus::connected || !newHost || !current) {
        _clearDeviceProductInfo();
        return;
    }
    if (current->compare(*newHost, Qt::CaseInsensitive) == 0) {
        // Info already held or still awaited for this transport is left alone; restarting would
        // throw away an answer or begin the waiting time anew.
        const bool held = m_productInfoTransport == m_transportGeneration && (m_productInfo || m_productInfoWaiting);
        if (!held) {
            _beginDeviceProductInfoResolution(m_transportGeneration);
            _requestDeviceProductInfo(m_transportGeneration);
        }
    } else {
        _clearDeviceProductInfo();
    }
}

void WebSocketService::clearSessionTargetHost()
{
    m_sessionTargetHost.reset();
    m_sessionTargetDeviceId.reset();
    _clearDeviceProductInfo();
}

bool WebSocketService::isConnectedToSessionTarget() const
{
    if (m_status != WebSocketConnectionStatus::connected)
        return false;
    // Without a target any open connection counts as the right one.
    if (!m_sessionTargetHost)
        return true;
    const auto host = serverHost();
    return host && host->compare(*m_sessionTargetHost, Qt::CaseInsensitive) == 0;
}

// Goes from the most exact source to the least: the kind of failure, the system code, Qt's socket
// error and last the message text. An unlisted socket error whose text holds "No route to host"
// gives wsErrorDeviceUnreachable; with no match at all the general network key is returned.
QString WebSocketService::_describeConnectionError(const WebSocketConnectError &error)
{
    const QString lower = error.message.toLower();
    switch (error.kind) {
    case WebSocketConnectError::Kind::Timeout:
        return QStringLiteral("wsErrorConnectionTimeout");
    case WebSocketConnectError::Kind::Protocol:
        return lower.contains(QLatin1String("connection refused")) ? QStringLiteral("wsErrorDeviceServiceNotStarted")
                                                                   : QStringLiteral("wsErrorDeviceServiceAbnormal");
    case WebSocketConnectError::Kind::Other:
        return QStringLiteral("wsErrorConnectionFailed");
    case WebSocketConnectError::Kind::Socket:
        break;
    }
    for (const auto &row : kOsErrorKeys) {
        // An osError of 0 means that no system code is known, so it matches no row.
        if (error.osError != 0 && row.code == error.osError)
            return QLatin1String(row.key);
    }
    for (const auto &row : kSocketErrorKeys) {
        if (row.error == error.socketError)
            return QLatin1String(row.key);
    }
    if (lower.contains(QLatin1String("connection refused")))
        return QStringLiteral("wsErrorDeviceServiceNotStarted");
    if (lower.contains(QLatin1String("timed out")) || lower.contains(QLatin1String("timeout")))
        return QStringLiteral("wsErrorConnectionTimeout");
    if (lower.contains(QLatin1String("host unreachable")) || lower.contains(QLatin1String("no route")))
        return QStringLiteral("wsErrorDeviceUnreachable");
    if (lower.contains(QLatin1String("network unreachable")))
        return QStringLiteral("wsErrorNetworkUnreachable");
    if (lower.contains(QLatin1String("connection reset")))
        return QStringLiteral("wsErrorConnectionInterrupted");
    return QStringLiteral("wsErrorNetworkError");
}

// ---- reconnect ----

bool WebSocketService::_canContinueReconnect(qint64 generation, const std::optional<QString> &url) const
{
    // All three have to hold: retries are enabled, the attempt is current, and the gate, if one is
    // set, allows it. It is asked again after each wait because any of them can change meanwhile.
    return m_autoReconnectEnabled && _isCurrentConnectionAttempt(generation, url) && (!m_reconnectGate || m_reconnectGate());
}

void WebSocketService::cancelReconnectTimer()
{
    if (m_reconnectTimer) {
        m_reconnectTimer->stop();
        // Deleted later because a retry that fails without suspending can get here from within
        // this timer's own timeout.
        m_reconnectTimer->deleteLater();
        m_reconnectTimer = nullptr;
    }
}

void WebSocketService::_scheduleReconnect(qint64 generation)
{
    if (generation != m_generation || !m_serverUrl) {
        logInfo(QStringLiteral("[DezarOdazeru] Ignore stale reconnect scheduling"));
        return;
    }
    if (!m_autoReconnectEnabled) {
        logInfo(QStringLiteral("[DezarOdazeru] Reconnect disabled, skip scheduling"));
        // An error already recorded says more than "stopped retrying", so it is kept.
        if (!m_lastErrorKey)
            m_lastErrorKey = QStringLiteral("wsErrorStoppedRetrying");
        _updateStatus(WebSocketConnectionStatus::failed);
        m_delegate->stopForegroundService();
        return;
    }
    // With the gate closed nothing is scheduled and the status stays as the caller left it.
    if (m_reconnectGate && !m_reconnectGate()) {
        logInfo(QStringLiteral("[DezarOdazeru] Global reconnect check failed - 应用层正在重连中，跳过WebSocket自动重连"));
        return;
    }
    // Several failures can be reported while the checks are still running; the marker lets one
    // scheduling run through per generation.
    if (m_reconnectMarker == generation) {
        LogUtils::d(QStringLiteral("[DezarOdazeru] Reconnect gate already running, skip scheduling"));
        return;
    }
    m_reconnectMarker = generation;
    _scheduleReconnectInternal(generation);
}

// Runs the checks from cheap to slow (retry policy, limit, subnet, reachability) and then arms the
// timer. Each refusal sets its own error key and ends the retries; an outdated run ends without
// touching the status.
QCoro::Task<> WebSocketService::_scheduleReconnectInternal(qint64 generation)
{
    QPointer<WebSocketService> self(this);
    const std::optional<QString> url = m_serverUrl;
    auto endScheduling = [this, self, generation] {
        // A run for a newer generation may have set its own marker, which must not be cleared
        // here.
        if (self && m_reconnectMarker == generation)
            m_reconnectMarker.reset();
    };
    auto refuse = [this](const char *key) {
        m_delegate->stopForegroundService();
        m_lastErrorKey = QLatin1String(key);
        _updateStatus(WebSocketConnectionStatus::failed);
    };
    if (!url || !_canContinueReconnect(generation, url)) {
        endScheduling();
        co_return;
    }
    if (!SimpleConnectionHelper::shouldAttemptReconnection(m_reconnectAttempts, m_lastReconnectAttemptAt, m_lastConnectedAt, now())) {
        logInfo(QStringLiteral("[DezarOdazeru] SimpleConnectionHelper建议停止重连"));
        refuse("wsErrorStoppedRetrying");
        endScheduling();
        co_return;
    }
    if (m_reconnectAttempts >= kMaxReconnectAttempts) {
        logWarn(QStringLiteral("[DezarOdazeru] WebSocket达到最大重连次数(%1)，连接失败").arg(kMaxReconnectAttempts));
        refuse("wsErrorRetryLimitReached");
        endScheduling();
        co_return;
    }
    // Shown before the slow checks, so the user sees the retry while they run.
    _updateStatus(WebSocketConnectionStatus::reconnecting);

    const auto parsed = _resolveServerUri(url);
    if (m_subnetCheck && parsed && !parsed->host().isEmpty()) {
        logInfo(QStringLiteral("[DezarOdazeru] 执行网段检测: ") + parsed->host());
        bool sameSubnet = true;
        try {
            sameSubnet = co_await m_subnetCheck(parsed->host());
        } catch (const std::exception &) {
            // A check that throws counts as the same subnet, so a failure of the test itself does
            // not stop the retry.
            sameSubnet = true;
        }
        if (!self)
            co_return;
        if (!_canContinueReconnect(generation, url)) {
            endScheduling();
            co_return;
        }
        if (!sameSubnet) {
            logWarn(QStringLiteral("[DezarOdazeru] 网段不匹配，停止重连"));
            cancelReconnectTimer();
            refuse("wsErrorDifferentSubnet");
            endScheduling();
            co_return;
        }
        logInfo(QStringLiteral("[DezarOdazeru] 网段检测通过"));
    }

    const bool reachable = co_await _isServerTcpReachable(*url, generation);
    if (!self)
        co_return;
    if (!_canContinueReconnect(generation, url)) {
        endScheduling();
        co_return;
    }
    if (!reachable) {
        logWarn(QStringLiteral("[DezarOdazeru] TCP probe failed, stop reconnect scheduling"));
        cancelReconnectTimer();
        refuse("wsErrorCannotConnectIp");
        endScheduling();
        co_return;
    }

    // Counted only now: a run that ends at one of the checks above uses up no attempt.
    ++m_reconnectAttempts;
    m_lastReconnectAttemptAt = now();
    const auto base = SimpleConnectionHelper::getReconnectDelay(m_reconnectAttempts, m_lastConnectedAt, now());
    const auto delay = _getReconnectDelayByMode(std::chrono::duration_cast<std::chrono::milliseconds>(base));
    logInfo(QStringLiteral("[DezarOdazeru] 安排WebSocket重连，第%1次尝试").arg(m_reconnectAttempts));
    logInfo(QStringLiteral("[DezarOdazeru] 重连策略: ")
            + SimpleConnectionHelper::getReconnectStrategyName(m_reconnectAttempts, m_lastConnectedAt, now())
            + QStringLiteral(", 模式: ") + reconnectModeText(m_reconnectMode)
            + QStringLiteral(", 延迟: %1秒").arg(delay.count() / 1000));
    cancelReconnectTimer();
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setSingleShot(true);
    m_reconnectTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_reconnectTimer, &QTimer::timeout, this, [this, generation, url] {
        // Time has passed since the timer was armed, so the conditions are tested once more before
        // connecting.
        if (_canContinueReconnect(generation, url)) {
            logInfo(QStringLiteral("[DezarOdazeru] 执行WebSocket重连..."));
            _performConnect(generation);
        } else {
            logInfo(QStringLiteral("[DezarOdazeru] Ignore stale reconnect timer"));
        }
    });
    m_reconnectTimer->start(scaled(delay));
    // Released once the timer is armed; if the marker stayed, the next failure of this generation
    // could not schedule anything.
    endScheduling();
}

// Delayed and fast replace the computed delay with 10 s and 1 s; standard keeps it. A failed
// handshake does not change the mode, so after a close by the device the following retries also
// wait 10 s. The caller applies the time scale afterwards.
std::chrono::milliseconds WebSocketService::_getReconnectDelayByMode(std::chrono::milliseconds delay) const
{
    switch (m_reconnectMode) {
    case ReconnectMode::delayed:
        logInfo(QStringLiteral("[DezarOdazeru] 使用延迟重连模式，强制10秒延迟"));
        return 10s;
    case ReconnectMode::fast:
        logInfo(QStringLiteral("[DezarOdazeru] 使用快速重连模式，强制1秒延迟"));
        return 1s;
    case ReconnectMode::standard:
        break;
    }
    logInfo(QStringLiteral("[DezarOdazeru] 使用标准重连模式，智能延迟 %1秒").arg(delay.count() / 1000));
    return delay;
}

// Tries the socket's own port first and then the HTTP service on port 5000, and calls the device
// reachable if either answers. The result is also stored, but only while the attempt is current.
QCoro::Task<bool> WebSocketService::_isServerTcpReachable(QString url, qint64 generation)
{
    QPointer<WebSocketService> self(this);
    ++m_probesInFlight;
    // Lowers the counter on every way out of the coroutine, unless the service is already gone.
    const auto settled = qScopeGuard([self] {
        if (self)
            --self->m_probesInFlight;
    });
    const std::optional<QString> urlOpt = url;
    const auto parsed = _resolveServerUri(urlOpt);
    // An address that cannot be probed counts as reachable, so a missing probe does not prevent
    // the retry.
    auto skip = [&](const QString &why) {
        logWarn(why);
        if (_isCurrentConnectionAttempt(generation, urlOpt))
            _setTcpProbeResult(true);
        return true;
    };
    if (!parsed)
        co_return skip(QStringLiteral("[DezarOdazeru] Probe skipped: serverUrl empty"));
    if (parsed->host().isEmpty())
        co_return skip(QStringLiteral("[DezarOdazeru] Probe skipped: empty host from ") + url);
    if (parsed->port() <= 0)
        co_return skip(QStringLiteral("[DezarOdazeru] Probe skipped: missing port from ") + url);

    const QString host = parsed->host();
    const quint16 port = quint16(parsed->port());
    logInfo(QStringLiteral("[DezarOdazeru] Step 1: TCP probe %1:%2").arg(host).arg(port));
    const bool tcpOk = co_await NetworkUtils::isTcpReachable(host, port, m_timings.tcpProbe);
    // False here means outdated, not unreachable; nothing is stored, and the caller's own check
    // then ends the run.
    if (!self || !_isCurrentConnectionAttempt(generation, urlOpt))
        co_return false;
    if (tcpOk) {
        logInfo(QStringLiteral("[DezarOdazeru] TCP probe success, device reachable"));
        _setTcpProbeResult(true);
        co_return true;
    }
    logWarn(QStringLiteral("[DezarOdazeru] TCP probe failed, trying HTTP fallback on port 5000..."));
    bool healthy = false;
    try {
        healthy = m_httpProbe ? co_await m_httpProbe(host, 5000, m_timings.httpProbe)
                              : co_await NetworkUtils::isDeviceHttpServiceHealthy(host, 5000, m_timings.httpProbe);
    } catch (const std::exception &) {
        // A probe that throws is treated as no answer.
        healthy = false;
    }
    if (!self || !_isCurrentConnectionAttempt(generation, urlOpt))
        co_return false;
    if (healthy) {
        logInfo(QStringLiteral("[DezarOdazeru] HTTP probe success, device reachable (TCP blocked but HTTP works)"));
        // The second flag records that HTTP answered where the socket's port did not, which
        // selects a different message.
        _setTcpProbeResult(true, true);
        co_return true;
    }
    logWarn(QStringLiteral("[DezarOdazeru] Both TCP and HTTP probes failed, device unreachable"));
    _setTcpProbeResult(false);
    co_return false;
}

void WebSocketService::_setTcpProbeResult(bool reachable, bool isTcpBlocked)
{
    m_lastProbeReachable = reachable;
    // Blocked makes sense only for a reachable device, so the flag is dropped when the device is
    // not.
    m_isTcpBlocked = reachable && isTcpBlocked;
    if (reachable && isTcpBlocked)
        m_probeMessage = QStringLiteral("连接失败，设备可达（HTTP验证通过），请重新连接");
    else if (reachable)
        m_probeMessage = QStringLiteral("连接失败，设备可达，请重新连接");
    else
        m_probeMessage = QStringLiteral("设备不可达，请检查设备电源或网络");
}

void WebSocketService::_clearTcpProbeResult()
{
    // Empty means that no result is known, which is different from a stored false.
    m_lastProbeReachable.reset();
    m_isTcpBlocked = false;
    m_probeMessage.reset();
}

// Gives back the full number of attempts and cancels a waiting timer, without touching the URL,
// the status or an open socket.
void WebSocketService::resetReconnectState()
{
    m_reconnectAttempts = 0;
    m_heartbeatFailureCount = 0;
    cancelReconnectTimer();
    m_reconnectMode = ReconnectMode::standard;
    logInfo(QStringLiteral("[DezarOdazeru] WebSocket重连状态已重置"));
}

QCoro::Task<bool> WebSocketService::quickReconnect()
{
    logInfo(QStringLiteral("[DezarOdazeru] 执行快速重连（应用恢复时）"));
    if (!m_serverUrl)
        co_return false;
    if (m_status == WebSocketConnectionStatus::connected && m_channel)
        co_return true;
    // Set before connect, so that if this attempt fails, its retries wait 1 second each instead of
    // the computed delay.
    m_reconnectMode = ReconnectMode::fast;
    _clearTcpProbeResult();
    m_reconnectAttempts = 0;
    m_heartbeatFailureCount = 0;
    cancelReconnectTimer();
    // connect takes its argument by value, so the address survives m_serverUrl being cleared or
    // replaced. If a handshake to this server is already running, connect waits for it.
    co_return co_await connect(*m_serverUrl);
}

// A simple lock by name: the first requester becomes the owner, asking again under the same name
// succeeds, and another name is refused until the owner releases it.
bool WebSocketService::tryAcquireUnreachableRecovery(const QString &requester)
{
    if (m_unreachableRecoveryOwner && *m_unreachableRecoveryOwner != requester) {
        logInfo(QStringLiteral("[DezarOdazeru] Unreachable recovery skipped, owner=") + *m_unreachableRecoveryOwner
                + QStringLiteral(", requester=") + requester);
        return false;
    }
    m_unreachableRecoveryOwner = requester;
    return true;
}

void WebSocketService::releaseUnreachableRecovery(const QString &requester)
{
    // Only the owner's name releases it, so a refused requester cannot free it by mistake.
    if (m_unreachableRecoveryOwner == requester)
        m_unreachableRecoveryOwner.reset();
}

// ---- product info ----

qint64 WebSocketService::monotonicNow() const
{
    // A monotonic clock, so changing the system time neither shortens nor extends the wait for
    // product info.
    return m_monotonicClock ? m_monotonicClock() : MonotonicClock::elapsedMilliseconds();
}

// Clears first, because clearing also resets the three fields set below. The start time recorded
// here is what resolveDeviceProductInfo measures its deadline from.
void WebSocketService::_beginDeviceProductInfoResolution(qint64 transportGeneration)
{
    _clearDeviceProductInfo();
    m_productInfoTransport = transportGeneration;
    m_productInfoStart = monotonicNow();
    m_productInfoWaiting = true;
}

void WebSocketService::_requestDeviceProductInfo(qint64 transportGeneration)
{
    if (m_status != WebSocketConnectionStatus::connected || !m_channel || transportGeneration != m_transportGeneration)
        return;
    json request;
    request["type"] = "get_device_product_info";
    request["schema_version"] = 1;
    const qint64 micros = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000;
    // Transport number and time in microseconds: transport 3 at 5 ms after the epoch gives
    // "3-5000". The reply is accepted by its type and transport; this id is not compared.
    request["request_id"] = QString(QString::number(transportGeneration) + QLatin1Char('-') + QString::number(micros)).toStdString();
    if (m_channel->sendTextMessage(QString::fromStdString(request.dump())) <= 0)
        logWarn(QStringLiteral("[WebSocket] 请求设备能力失败: ") + m_channel->errorString());
}

// Checks everything into local variables and stores it only at the end, so a reply that is
// incomplete or malformed leaves the earlier state as it was. No waiting state is required, so an
// answer after the deadline is still taken.
void WebSocketService::_cacheDeviceProductInfo(const QString &text, qint64 transportGeneration)
{
    if (transportGeneration != m_transportGeneration)
        return;
    try {
        const json j = parseJsonText(text.toStdString());
        if (!j.is_object() || j.value("type", json()) != "device_product_info")
            return;
        const json &schema = j.value("schema_version", json());
        // 1 and 1.0 pass; the text "1" does not.
        if (!schema.is_number() || schema.get<double>() != 1.0)
            return;
        if (!j.contains("screen_mirroring") || !j["screen_mirroring"].is_object())
            return;
        const json &sm = j["screen_mirroring"];
        // A field that is absent, blank or no scalar counts as missing, and the rest is trimmed
        // and put in lower case: " Desktop " becomes "desktop".
        auto field = [&sm](const char *key) -> std::optional<QString> {
            if (!sm.contains(key))
                return std::nullopt;
            const auto t = jsonText(sm[key]);
            if (!t || t->trimmed().isEmpty())
                return std::nullopt;
            return t->trimmed().toLower();
        };
        const auto platform = field("sender_platform");
        const auto profile = field("receiver_latency_profile");
        if (!platform || !profile || !sm.contains("protocol_version"))
            return;
        const json &pv = sm["protocol_version"];
        int version = 0;
        if (pv.is_number()) {
            // Clamped to the int range before the cast, so a huge number cannot overflow; a
            // negative one becomes 0 and is rejected below.
            version = int(std::clamp<qint64>(JsonValueReaders::truncateReal(pv.get<double>()), 0, INT_MAX));
        } else if (pv.is_string()) {
            bool ok = false;
            // Whole numbers only: " 2 " gives 2, while "2.0" fails and the reply is ignored.
            version = QString::fromStdString(pv.get<std::string>()).trimmed().toInt(&ok);
            if (!ok)
                return;
        } else {
            return;
        }
        if (version <= 0)
            return;
        m_productInfo = std::make_unique<json>(j);
        m_productInfoTransport = transportGeneration;
        m_senderPlatform = platform;
        m_latencyProfile = profile;
        m_protocolVersion = version;
        // Ends the polling loop in resolveDeviceProductInfo.
        m_productInfoWaiting = false;
        // The device has just answered, so a stored hint that it does not would be wrong from now
        // on.
        _forgetLegacyCapabilityHint();
    } catch (const std::exception &) {
        // Not a product-info reply; it still reaches the listeners.
    }
}

void WebSocketService::_clearDeviceProductInfo()
{
    m_productInfo.reset();
    m_productInfoTransport.reset();
    m_productInfoWaiting = false;
    m_productInfoStart.reset();
    m_senderPlatform.reset();
    m_latencyProfile.reset();
    m_protocolVersion.reset();
}

std::optional<nlohmann::ordered_json> WebSocketService::deviceProductInfo() const
{
    if (!m_productInfo)
        return std::nullopt;
    return *m_productInfo;
}

// Waits for the device's answer within a fixed time and gives nullopt when none comes. A silent
// device is remembered by its id, so that the next calls return without waiting.
QCoro::Task<std::optional<nlohmann::ordered_json>> WebSocketService::resolveDeviceProductInfo()
{
    QPointer<WebSocketService> self(this);
    if (m_status != WebSocketConnectionStatus::connected || !m_channel)
        co_return std::nullopt;
    // Taken before waiting: an answer or time-out that belongs to a later connection must not be
    // credited to this one.
    const qint64 tg = m_transportGeneration;
    if (m_productInfo && m_productInfoTransport == tg)
        co_return copyOf(*m_productInfo);
    if (_hasFreshLegacyCapabilityHint()) {
        if (m_productInfo && m_productInfoTransport == tg)
            co_return copyOf(*m_productInfo);
        co_return std::nullopt;
    }
    if (!m_productInfoWaiting || m_productInfoTransport != tg)
        co_return std::nullopt;
    if (!m_productInfoStart)
        m_productInfoStart = monotonicNow();
    // Counted from the start of the resolution, not from this call. With a wait of 2000 ms and a
    // call 1500 ms after the start, at most about 500 ms remain, and later callers share the same
    // deadline.
    const qint64 deadline = *m_productInfoStart + m_timings.productInfoWait.count();
    if (monotonicNow() >= deadline) {
        _rememberLegacyCapabilityHint(tg);
        co_return std::nullopt;
    }
    // Asks again, since the request sent on connecting may have been lost or left unanswered.
    _requestDeviceProductInfo(tg);
    while (self && m_productInfoWaiting && m_productInfoTransport == tg) {
        const qint64 left = deadline - monotonicNow();
        if (left <= 0)
            break;
        // Checked at a short step rather than awaiting a signal with a time-out: a
        // signal wait whose time-out fires just before the signal is emitted can be resumed
        // after its own state is gone.
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::clamp<qint64>(left, 1, 20)));
    }
    // The connection may have been replaced during the wait, in which case its silence says
    // nothing about the device.
    if (!self || m_transportGeneration != tg || m_productInfoTransport != tg)
        co_return std::nullopt;
    if (!m_productInfo) {
        _rememberLegacyCapabilityHint(tg);
        co_return std::nullopt;
    }
    co_return copyOf(*m_productInfo);
}

void WebSocketService::_ensureLegacyCapabilityCacheLoaded()
{
    if (m_legacyHintsLoaded)
        return;
    // Set before reading, so a failed read is not repeated at each call and the service goes on
    // with an empty table.
    m_legacyHintsLoaded = true;
    PreferencesUtils &prefs = m_preferences ? *m_preferences : PreferencesUtils::instance();
    try {
        const auto text = prefs.getString(kLegacyCapabilityCacheKey);
        if (!text || text->isEmpty())
            return;
        const json j = parseJsonText(text->toStdString());
        if (!j.is_object())
            return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (auto it = j.begin(); it != j.end(); ++it) {
            const QString id = QString::fromStdString(it.key()).trimmed().toLower();
            if (id.isEmpty())
                continue;
            std::optional<qint64> expiry;
            if (it->is_number())
                expiry = JsonValueReaders::truncateReal(it->get<double>());
            else if (it->is_string()) {
                bool ok = false;
                const qint64 v = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
                if (ok)
                    expiry = v;
            }
            // Expired entries are skipped here and so disappear from the store at the next write.
            if (expiry && *expiry > now)
                m_legacyHints.insert(id, *expiry);
        }
    } catch (const std::exception &e) {
        logWarn(QStringLiteral("[WebSocket] 读取旧发送端能力缓存失败: ") + QString::fromUtf8(e.what()));
    }
}

// Writes the whole table as one object from device id to expiry time in milliseconds, replacing
// the earlier text.
void WebSocketService::_persistLegacyCapabilityCache()
{
    PreferencesUtils &prefs = m_preferences ? *m_preferences : PreferencesUtils::instance();
    json j = json::object();
    for (auto it = m_legacyHints.cbegin(); it != m_legacyHints.cend(); ++it)
        j[it.key().toStdString()] = it.value();
    if (!prefs.setString(kLegacyCapabilityCacheKey, QString::fromStdString(j.dump())))
        logWarn(QStringLiteral("[WebSocket] 保存旧发送端能力缓存失败: write failed"));
}

void WebSocketService::_rememberLegacyCapabilityHint(qint64 transportGeneration)
{
    // Hints are stored per device, so without an id there is nothing to file one under.
    if (!m_sessionTargetDeviceId)
        return;
    _ensureLegacyCapabilityCacheLoaded();
    if (transportGeneration != m_transportGeneration || (m_productInfo && m_productInfoTransport == transportGeneration))
        return;
    // 604800 s times 1000 is 604800000 ms, which is seven days. Wall-clock time is used because
    // the value has to keep its meaning after a restart.
    m_legacyHints.insert(*m_sessionTargetDeviceId, QDateTime::currentMSecsSinceEpoch() + 604800LL * 1000);
    _persistLegacyCapabilityCache();
}

// Not a pure query: an entry that has run out is removed and the table saved, so the device is
// asked again.
bool WebSocketService::_hasFreshLegacyCapabilityHint()
{
    if (!m_sessionTargetDeviceId)
        return false;
    _ensureLegacyCapabilityCacheLoaded();
    const auto it = m_legacyHints.constFind(*m_sessionTargetDeviceId);
    if (it == m_legacyHints.constEnd())
        return false;
    if (*it > QDateTime::currentMSecsSinceEpoch())
        return true;
    m_legacyHints.remove(*m_sessionTargetDeviceId);
    _persistLegacyCapabilityCache();
    return false;
}

void WebSocketService::_forgetLegacyCapabilityHint()
{
    if (!m_sessionTargetDeviceId)
        return;
    _ensureLegacyCapabilityCacheLoaded();
    // Saves only when something was removed, so devices that answer regularly cause no writes.
    if (m_legacyHints.remove(*m_sessionTargetDeviceId) > 0)
        _persistLegacyCapabilityCache();
}
