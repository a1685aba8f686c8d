#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class WebSocketService;

// The remote-screen signalling over the device WebSocket: builds the messages the app sends and
// forwards the received ones that belong to screen mirroring.
class WebSocketAdapter : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using Sender = std::function<bool(const QString &text)>;

    explicit WebSocketAdapter(WebSocketService *service, QObject *parent = nullptr);
    ~WebSocketAdapter() override;

    // Replaces the WebSocket write (tests).
    void setSender(Sender sender) { m_sender = std::move(sender); }

    bool requestStartWebRTC(const std::optional<QString> &forcedVideoCodec, const std::optional<Json> &config,
        const Json &receiverCapabilities, const QString &restartReason, const QString &sessionId);
    bool sendAnswer(const QString &sdp, const QString &sessionId);
    bool sendIceCandidate(const QString &candidate, const std::optional<QString> &sdpMid,
        const std::optional<int> &sdpMLineIndex, const std::optional<QString> &sessionId);
    bool sendFirstFrameRendered(const QString &sessionId);

    static Json buildStartWebRTC(const std::optional<QString> &forcedVideoCodec, const std::optional<Json> &config,
        const Json &receiverCapabilities, const QString &restartReason, const QString &sessionId);
    static Json buildAnswer(const QString &sdp, const QString &sessionId);
    static Json buildIceCandidate(const QString &candidate, const std::optional<QString> &sdpMid,
        const std::optional<int> &sdpMLineIndex, const std::optional<QString> &sessionId);

    // The inbound filter, for every received text frame.
    void handleFrame(const QString &text);
    void dispose();

    // Integers of inbound messages: integers as they are, reals to the nearest (halves away
    // from zero), decimal texts parsed; anything else is absent.
    static std::optional<qint64> _asInt(const Json &value);
    // A value in text form, as the device's messages are read (numbers written out, null absent).
    static std::optional<QString> _asText(const Json &value);
    // The message's `session_id` in text form and trimmed; empty counts as absent.
    static std::optional<QString> _normalizedSessionId(const Json &message);
    // `type`, `operate`, `session_id` and the length: what the log may say of a frame.
    static QString _describeForLog(const Json &message, qsizetype length);

Q_SIGNALS:
    void signalingMessage(const nlohmann::ordered_json &message);

private:
    bool _send(const Json &message);

    WebSocketService *m_service;
    Sender m_sender;
    QMetaObject::Connection m_subscription;
    bool m_disposed = false;
};
