#pragma once

#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <utility>

namespace devicesim {

class DeviceSimulator;

// The player's screen mirroring: answers the remote-screen signalling on the WebSocket and
// relays it to a sender process that plays the device's WebRTC side (JSON lines on its stdin
// and stdout). Everything the app sent is recorded.
class SimScreenMirror : public QObject {
    Q_OBJECT
public:
    enum class StartReply { SuccessFirst, OfferFirst, SuccessOnly, OfferOnly, Fail };
    enum class AnswerReply { Success, Fail, Silence };
    // The touch space the player reports in its "touch_ready": its own screen, which need not
    // be the shape of the picture it sends.
    enum class TouchSize { Stream, Landscape1080p, Portrait1080p, Wide2400 };
    static std::pair<int, int> touchSizeOf(TouchSize size);

    struct Script {
        StartReply start = StartReply::SuccessFirst;
        AnswerReply answer = AnswerReply::Success;
        QString channel = QStringLiteral("device"); // "device" or "no_application"
        bool touchReady = true;
        int touchReadyDelayMs = 0;    // how long the sender holds its "touch_ready" after a touch_init
        TouchSize touchSize = TouchSize::Stream; // Stream: the picture's own size
        // The sender of this codec ("H264", "H265") stops its pictures once its offer exists: at
        // most what its encoder already holds reaches the app.
        QString frameless;
        // Sent by the player on its own control channel the moment that channel opens, in order.
        QStringList channelGreeting;
        bool sessionIds = true;       // echo the app's session_id on every message
        QString wrongSessionId;       // when set, sent instead of the app's id
        QString address = QStringLiteral("127.0.0.1");
        // The sender: aiortc for H.264, or the webrtcbin one when H.265 is forced by the app or set
        // here (a start that forces H.264 gets the aiortc one again).
        QString codec;
    };

    explicit SimScreenMirror(DeviceSimulator *sim, QObject *parent = nullptr);
    ~SimScreenMirror() override;

    void setScript(const Script &script) { m_script = script; }
    const Script &script() const { return m_script; }

    // Device reports a test or the demo can send.
    void sendCaptureFailed(int retryAfterMs, const QString &message);
    void sendCodecFallback(const QString &failedCodec, int retryAfterMs);
    void freezeFrames();
    void killSender();
    // A message from the player's side of the control channel (touch and input-focus reports).
    void sendOnChannel(const QString &text);

    bool senderRunning() const { return m_sender.state() != QProcess::NotRunning; }
    // What the app sent: the remote-screen operates in order, and what reached the sender's channel.
    QStringList operates() const { return m_operates; }
    QList<nlohmann::ordered_json> received() const { return m_received; }
    QStringList channelMessages() const { return m_channelMessages; }
    QString currentSessionId() const { return m_sessionId; }

    static QString senderScriptPath(bool h265 = false);

Q_SIGNALS:
    void channelMessage(const QString &text);
    void senderEvent(const QString &event);

private:
    void onMessage(const QString &text);
    void onSenderOutput();
    void sendToSender(const nlohmann::ordered_json &command);
    void reply(const char *operate, nlohmann::ordered_json fields = nlohmann::ordered_json::object());
    void startSender(const nlohmann::ordered_json &request);

    DeviceSimulator *m_sim;
    Script m_script;
    QProcess m_sender;
    QByteArray m_senderBuffer;
    QString m_sessionId;
    QStringList m_operates;
    QList<nlohmann::ordered_json> m_received;
    QStringList m_channelMessages;
};

} // namespace devicesim
