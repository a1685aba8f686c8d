/*
 * Connects the app's remote-screen signalling on the WebSocket to a Python child process that
 * supplies the WebRTC offer and candidates. A start_webrtc message launches a fresh process and
 * writes it a start command; later answers and candidates follow on its stdin, and its stdout
 * lines return through onSenderOutput as replies to the app. The script chooses which replies go
 * out and in what order. The session id of the latest start_webrtc is shared by the replies that
 * follow it.
 */
#include "sim_screen_mirror.h"

#include "device_simulator.h"
#include "sim_json_instance.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace devicesim {

using Json = nlohmann::ordered_json;

SimScreenMirror::SimScreenMirror(DeviceSimulator *sim, QObject *parent) : QObject(parent), m_sim(sim)
{
    connect(sim, &DeviceSimulator::webSocketMessage, this, &SimScreenMirror::onMessage);
    // The child's stderr goes to the simulator's own, leaving stdout to carry only what
    // onSenderOutput parses.
    m_sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_sender, &QProcess::readyReadStandardOutput, this, &SimScreenMirror::onSenderOutput);
}

SimScreenMirror::~SimScreenMirror()
{
    killSender();
}

QString SimScreenMirror::senderScriptPath(bool h265)
{
    if (h265)
        return QStringLiteral(DEVICESIM_SENDER_DIR "/screen_sender_gst.py");
    return QStringLiteral(DEVICESIM_SENDER_DIR "/screen_sender_aiortc.py");
}

// {0, 0} means no size of its own; startSender then leaves the touch size out of the start
// command.
std::pair<int, int> SimScreenMirror::touchSizeOf(TouchSize size)
{
    switch (size) {
    case TouchSize::Landscape1080p: return {1920, 1080};
    case TouchSize::Portrait1080p: return {1080, 1920};
    case TouchSize::Wide2400: return {2400, 1080};
    case TouchSize::Stream: break;
    }
    return {0, 0};
}

// Asks first, then forces. It blocks the caller for up to about 2.5 seconds: 1500 ms for the stop
// command to work and 1000 ms after the kill.
void SimScreenMirror::killSender()
{
    if (m_sender.state() == QProcess::NotRunning)
        return;
    m_sender.write("{\"cmd\":\"stop\"}\n");
    if (!m_sender.waitForFinished(1500)) {
        m_sender.kill();
        m_sender.waitForFinished(1000);
    }
}

void SimScreenMirror::freezeFrames()
{
    sendToSender({{"cmd", "freeze"}});
}

void SimScreenMirror::sendOnChannel(const QString &text)
{
    sendToSender({{"cmd", "send"}, {"text", text.toStdString()}});
}

// Commands are dropped silently unless the process is running. dump() escapes line breaks inside
// strings, so the newline added here is the only one and marks the command's end.
void SimScreenMirror::sendToSender(const Json &command)
{
    if (m_sender.state() != QProcess::Running)
        return;
    m_sender.write(QByteArray::fromStdString(command.dump()) + '\n');
}

void SimScreenMirror::reply(const char *operate, Json fields)
{
    Json m;
    m["type"] = "phoneControllerDeviceScreen";
    m["operate"] = operate;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        m[it.key()] = it.value();
    // A scripted wrong id wins even when sessionIds is off. Without it, the key is left out if
    // echoing is off or the app has given no id.
    if (!m_script.wrongSessionId.isEmpty())
        m["session_id"] = m_script.wrongSessionId.toStdString();
    else if (m_script.sessionIds && !m_sessionId.isEmpty())
        m["session_id"] = m_sessionId.toStdString();
    m_sim->broadcast(QString::fromStdString(m.dump()));
}

void SimScreenMirror::sendCaptureFailed(int retryAfterMs, const QString &message)
{
    reply("capture_failed", {{"retry_after_ms", retryAfterMs}, {"message", message.toStdString()}});
}

void SimScreenMirror::sendCodecFallback(const QString &failedCodec, int retryAfterMs)
{
    reply("codec_fallback_required", {{"failed_video_codec", failedCodec.toStdString()}, {"retry_after_ms", retryAfterMs}});
}

void SimScreenMirror::startSender(const Json &request)
{
    // QProcess does not start a second program while one is running, so the old sender has to be
    // gone first. The buffer is cleared after that, or half a line from the old process would
    // spoil the new one's first event.
    killSender();
    m_senderBuffer.clear();
    const QString forced = QString::fromStdString(request.value("force_video_codec", std::string())).toUpper();
    // The app's choice beats the script: forced "H264" with a scripted "H265" gives H.264. The
    // script's codec counts only when nothing is forced.
    const bool h265 = forced == QLatin1String("H265") || (forced.isEmpty() && m_script.codec.toUpper() == QLatin1String("H265"));
    m_sender.start(QStringLiteral("/usr/bin/python3"), {senderScriptPath(h265)});
    if (!m_sender.waitForStarted(5000)) {
        reply("start_webrtc_fail", {{"message", "sender_unavailable"}});
        return;
    }
    // A missing or non-object config becomes an empty object, so the defaults of 1280 by 720 at 30
    // apply.
    const Json config = request.contains("config") && request["config"].is_object() ? request["config"] : Json::object();
    Json start;
    start["cmd"] = "start";
    start["width"] = config.value("width", 1280);
    start["height"] = config.value("height", 720);
    start["fps"] = config.value("capture_fps", 30);
    start["address"] = m_script.address.toStdString();
    start["channel"] = m_script.channel.toStdString();
    start["touch_ready"] = m_script.touchReady;
    start["touch_ready_delay_ms"] = m_script.touchReadyDelayMs;
    const auto [touchWidth, touchHeight] = touchSizeOf(m_script.touchSize);
    if (touchWidth > 0 && touchHeight > 0) {
        start["touch_width"] = touchWidth;
        start["touch_height"] = touchHeight;
    }
    if (!m_script.channelGreeting.isEmpty()) {
        Json greeting = Json::array();
        for (const QString &text : m_script.channelGreeting)
            greeting.push_back(text.toStdString());
        start["greeting"] = greeting;
    }
    start["codec"] = h265 ? "H265" : "H264";
    // Frozen only when the scripted codec is the one chosen for this start, so a fallback to the
    // other codec shows pictures again.
    start["frozen"] = m_script.frameless.toUpper() == QLatin1String(h265 ? "H265" : "H264");
    sendToSender(start);
}

void SimScreenMirror::onMessage(const QString &text)
{
    Json m;
    try {
        m = parseJsonText(text.toStdString());
    } catch (const std::exception &) {
        return;
    }
    if (!m.is_object() || m.value("type", std::string()) != "phoneControllerDeviceScreen")
        return;
    const std::string operate = m.value("operate", std::string());
    // Recorded before anything is acted on, so unknown operates and starts scripted to fail appear
    // in the lists too.
    m_operates.append(QString::fromStdString(operate));
    m_received.append(m);
    if (operate == "start_webrtc") {
        // Stored before any reply, so even a scripted failure carries the new id.
        m_sessionId = QString::fromStdString(m.value("session_id", std::string()));
        if (m_script.start == StartReply::Fail) {
            reply("start_webrtc_fail", {{"message", "encoder_busy"}});
            return;
        }
        // SuccessFirst replies here, before the process starts; OfferFirst waits until
        // onSenderOutput has passed on the offer; OfferOnly sends no success, and SuccessOnly
        // starts no process.
        if (m_script.start == StartReply::SuccessFirst || m_script.start == StartReply::SuccessOnly)
            reply("start_webrtc_success");
        if (m_script.start != StartReply::SuccessOnly)
            startSender(m);
    } else if (operate == "answer") {
        sendToSender({{"cmd", "answer"}, {"sdp", m.value("sdp", std::string())}});
        // The scripted reply goes out at once, without waiting to hear how the sender took the
        // answer.
        if (m_script.answer == AnswerReply::Success)
            reply("answer_success");
        else if (m_script.answer == AnswerReply::Fail)
            reply("answer_fail", {{"message", "sdp_rejected"}});
    } else if (operate == "ice_candidate") {
        Json c{{"cmd", "candidate"}, {"candidate", m.value("candidate", std::string())}};
        // Absent fields are passed on as explicit nulls, so the sender finds both keys in every
        // candidate command.
        c["sdpMid"] = m.contains("sdpMid") ? m["sdpMid"] : Json();
        c["sdpMLineIndex"] = m.contains("sdpMLineIndex") ? m["sdpMLineIndex"] : Json();
        sendToSender(c);
    } else if (operate == "stop_screen_controller") {
        killSender();
    }
}

void SimScreenMirror::onSenderOutput()
{
    m_senderBuffer += m_sender.readAllStandardOutput();
    qsizetype newline;
    // Output arrives in arbitrary pieces: one read may hold several lines or part of one. Complete
    // lines are handled in turn and an unfinished tail stays buffered for the next read.
    while ((newline = m_senderBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_senderBuffer.left(newline);
        // Removed before parsing, so a line that is not valid JSON is skipped rather than met
        // again on the next pass.
        m_senderBuffer.remove(0, newline + 1);
        Json event;
        try {
            event = parseJsonText(line.toStdString());
        } catch (const std::exception &) {
            continue;
        }
        const std::string kind = event.value("event", std::string());
        Q_EMIT senderEvent(QString::fromStdString(kind));
        if (kind == "offer") {
            reply("offer", {{"sdp", event.value("sdp", std::string())}});
            if (m_script.start == StartReply::OfferFirst)
                reply("start_webrtc_success");
        } else if (kind == "candidate") {
            reply("ice_candidate", {{"candidate", event.value("candidate", std::string())}, {"sdpMid", ""},
                                       {"sdpMLineIndex", event.value("sdpMLineIndex", 0)}});
        } else if (kind == "channel_message") {
            const QString text = QString::fromStdString(event.value("text", std::string()));
            m_channelMessages.append(text);
            Q_EMIT channelMessage(text);
        } else if (kind == "error") {
            // The sender goes on serving after a command or a channel message it could not handle.
            qWarning().noquote() << "Screen sender:" << QString::fromStdString(event.value("message", std::string()));
        }
    }
}

} // namespace devicesim
