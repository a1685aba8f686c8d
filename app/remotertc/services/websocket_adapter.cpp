#include "remotertc/services/websocket_adapter.h"

#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"
#include "data/services/websocket_service.h"
#include "remotertc/services/remote_webrtc_service.h"

#include <cmath>

namespace {

const QStringList kForwardedOperates = {
    QStringLiteral("offer"), QStringLiteral("answer"), QStringLiteral("ice_candidate"),
    QStringLiteral("start_webrtc_success"), QStringLiteral("start_webrtc_fail"), QStringLiteral("answer_success"),
    QStringLiteral("answer_fail"), QStringLiteral("capture_failed"), QStringLiteral("codec_fallback_required"),
    QStringLiteral("control_event")};

const QStringList kBareTypes = {QStringLiteral("offer"), QStringLiteral("answer"), QStringLiteral("ice_candidate"),
    QStringLiteral("webrtc_connection_request")};

} // namespace

WebSocketAdapter::WebSocketAdapter(WebSocketService *service, QObject *parent) : QObject(parent), m_service(service)
{
    if (m_service) {
        m_subscription = connect(m_service, &WebSocketService::messageReceived, this, &WebSocketAdapter::handleFrame);
        m_sender = [service = QPointer<WebSocketService>(m_service)](const QString &text) {
            return service && service->sendMessage(text);
        };
    }
}

WebSocketAdapter::~WebSocketAdapter() = default;

void WebSocketAdapter::dispose()
{
    m_disposed = true;
    disconnect(m_subscription);
}

bool WebSocketAdapter::_send(const Json &message)
{
    if (!m_sender)
        return false;
    return m_sender(QString::fromStdString(message.dump()));
}

WebSocketAdapter::Json WebSocketAdapter::buildStartWebRTC(const std::optional<QString> &forcedVideoCodec,
    const std::optional<Json> &config, const Json &receiverCapabilities, const QString &restartReason,
    const QString &sessionId)
{
    Json m;
    m["type"] = "phoneControllerDeviceScreen";
    m["operate"] = "start_webrtc";
    m["first_frame_ack_supported"] = true;
    if (!sessionId.isEmpty())
        m["session_id"] = sessionId.toStdString();
    if (!restartReason.isEmpty())
        m["restart_reason"] = restartReason.toStdString();
    if (config && config->is_object() && !config->empty())
        m["config"] = *config;
    if (receiverCapabilities.is_object() && !receiverCapabilities.empty())
        m["receiver_capabilities"] = receiverCapabilities;
    if (const auto codec = RemoteWebRTCService::_normalizeVideoCodec(forcedVideoCodec))
        m["force_video_codec"] = codec->toStdString();
    return m;
}

WebSocketAdapter::Json WebSocketAdapter::buildAnswer(const QString &sdp, const QString &sessionId)
{
    Json m;
    m["type"] = "phoneControllerDeviceScreen";
    m["operate"] = "answer";
    m["sdp"] = sdp.toStdString();
    if (!sessionId.isEmpty())
        m["session_id"] = sessionId.toStdString();
    return m;
}

WebSocketAdapter::Json WebSocketAdapter::buildIceCandidate(const QString &candidate,
    const std::optional<QString> &sdpMid, const std::optional<int> &sdpMLineIndex,
    const std::optional<QString> &sessionId)
{
    Json m;
    m["type"] = "phoneControllerDeviceScreen";
    m["operate"] = "ice_candidate";
    m["candidate"] = candidate.toStdString();
    m["sdpMid"] = sdpMid.value_or(QString()).toStdString();
    m["sdpMLineIndex"] = sdpMLineIndex.value_or(0);
    if (sessionId && !sessionId->isEmpty())
        m["session_id"] = sessionId->toStdString();
    return m;
}

bool WebSocketAdapter::requestStartWebRTC(const std::optional<QString> &forcedVideoCodec,
    const std::optional<Json> &config, const Json &receiverCapabilities, const QString &restartReason,
    const QString &sessionId)
{
    return _send(buildStartWebRTC(forcedVideoCodec, config, receiverCapabilities, restartReason, sessionId));
}

bool WebSocketAdapter::sendAnswer(const QString &sdp, const QString &sessionId)
{
    return _send(buildAnswer(sdp, sessionId));
}

bool WebSocketAdapter::sendIceCandidate(const QString &candidate, const std::optional<QString> &sdpMid,
    const std::optional<int> &sdpMLineIndex, const std::optional<QString> &sessionId)
{
    return _send(buildIceCandidate(candidate, sdpMid, sdpMLineIndex, sessionId));
}

bool WebSocketAdapter::sendFirstFrameRendered(const QString &sessionId)
{
    if (sessionId.isEmpty())
        return false;
    Json m;
    m["type"] = "phoneControllerDeviceScreen";
    m["operate"] = "first_frame_rendered";
    m["session_id"] = sessionId.toStdString();
    return _send(m);
}

std::optional<qint64> WebSocketAdapter::_asInt(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        return qint64(std::round(d)); // halves away from zero
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 v = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok, 10);
        if (ok)
            return v;
    }
    return std::nullopt;
}

std::optional<QString> WebSocketAdapter::_asText(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

std::optional<QString> WebSocketAdapter::_normalizedSessionId(const Json &message)
{
    if (!message.is_object() || !message.contains("session_id"))
        return std::nullopt;
    const auto text = _asText(message["session_id"]);
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString WebSocketAdapter::_describeForLog(const Json &message, qsizetype length)
{
    auto field = [&](const char *key) -> QString {
        if (!message.is_object() || !message.contains(key))
            return QStringLiteral("none");
        return _asText(message[key]).value_or(QStringLiteral("null"));
    };
    return QStringLiteral("type=%1 operate=%2 session_id=%3 length=%4")
        .arg(field("type"), field("operate"), field("session_id"))
        .arg(length);
}

void WebSocketAdapter::handleFrame(const QString &text)
{
    if (m_disposed)
        return;
    Json message;
    try {
        message = parseJsonText(text.toStdString());
    } catch (const std::exception &e) {
        // Frames may carry session descriptions and credentials: the log names only the length.
        LogUtils::d(QStringLiteral("WebSocketAdapter: 无法解析消息 \"length=%1\"，错误: %2")
                        .arg(text.size())
                        .arg(QString::fromUtf8(e.what())));
        return;
    }
    if (!message.is_object())
        return;
    const QString type = message.contains("type") ? _asText(message["type"]).value_or(QString()) : QString();
    if (type == QLatin1String("phoneControllerDeviceScreen")) {
        if (!message.contains("operate") || message["operate"].is_null()) {
            LogUtils::d(QStringLiteral("WebSocketAdapter: phoneControllerDeviceScreen缺少operate字段，忽略消息: ")
                + _describeForLog(message, text.size()));
            return;
        }
        const QString operate = _asText(message["operate"]).value_or(QString());
        if (kForwardedOperates.contains(operate)) {
            Q_EMIT signalingMessage(message);
            return;
        }
        LogUtils::d(QStringLiteral("WebSocketAdapter: 未知operate=") + operate + QStringLiteral("，忽略消息"));
        return;
    }
    if (kBareTypes.contains(type)) {
        Q_EMIT signalingMessage(message);
        return;
    }
    if (type == QLatin1String("device_product_info"))
        return;
    LogUtils::d(QStringLiteral("WebSocketAdapter: 未识别的消息类型") + type + QStringLiteral("，被忽略"));
}
