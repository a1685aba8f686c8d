#include "remotertc/services/remote_webrtc_service.h"

#include "core/utils/json_utils.h"
#include "remotertc/models/control_event.h"

#include "core/utils/log_utils.h"

#include <QtCore/QDateTime>

namespace {

QString stateName(std::optional<RtcDataChannelState> state)
{
    return state ? QString::fromLatin1(rtcStateName(*state)) : QStringLiteral("none");
}

QString typeOf(const nlohmann::ordered_json &message)
{
    if (message.is_object() && message.contains("type") && message["type"].is_string())
        return QString::fromStdString(message["type"].get<std::string>());
    return QString();
}

} // namespace

void RemoteWebRTCService::_onIncomingDataChannel(const std::shared_ptr<RtcPeerConnection> &connection,
    qint64 generation, std::shared_ptr<RtcDataChannel> channel)
{
    if (!channel)
        return;
    if (_isDisposed || !_isCurrentPeerConnection(connection, generation)) {
        LogUtils::d(tag(QStringLiteral("忽略旧PeerConnection DataChannel: ")) + channel->label());
        channel->close();
        return;
    }
    LogUtils::d(tag(QStringLiteral("接收到数据通道: ")) + channel->label());
    _dataChannelFallbackTimer.stop();
    if (_dataChannel) {
        if (_dataChannelIsRemote && _dataChannelStateNow() == RtcDataChannelState::Open) {
            LogUtils::d(tag(QStringLiteral("已有可用DataChannel，关闭迟到的远端DataChannel")));
            channel->close();
            return;
        }
        LogUtils::d(tag(QStringLiteral("设备端DataChannel替换当前通道: state=%1 remote=%2")
                            .arg(stateName(_dataChannelStateNow()), _dataChannelIsRemote ? "true" : "false")));
        auto old = std::exchange(_dataChannel, {});
        old->setListener({});
        old->close();
    }
    _dataChannel = channel;
    _dataChannelIsRemote = true;
    _setupDataChannel(channel);
}

bool RemoteWebRTCService::_hasOpenOrPendingDataChannel() const
{
    if (!_dataChannel)
        return false;
    const auto state = _dataChannel->state();
    return !state || state == RtcDataChannelState::Connecting || state == RtcDataChannelState::Open;
}

void RemoteWebRTCService::_scheduleDataChannelFallback(const QString &reason)
{
    if (_dataChannelFallbackTimer.isActive() || _hasOpenOrPendingDataChannel() || !_peerConnection)
        return;
    LogUtils::d(tag(QStringLiteral("等待设备端DataChannel，必要时启用兼容通道: ")) + reason);
    const std::weak_ptr<RtcPeerConnection> weak = _peerConnection;
    const qint64 generation = _peerConnectionGeneration;
    _dataChannelFallbackTimer.disconnect();
    connect(&_dataChannelFallbackTimer, &QTimer::timeout, this, [this, weak, generation] {
        const auto connection = weak.lock();
        if (_isDisposed || !_isCurrentPeerConnection(connection, generation))
            return;
        if (_dataChannel) {
            const auto state = _dataChannel->state();
            if (state != RtcDataChannelState::Closing && state != RtcDataChannelState::Closed)
                return;
        }
        const auto signaling = connection->signalingState();
        const auto pc = _connectionStateNow();
        const auto ice = _iceStateNow();
        const bool pcReady = pc == RtcPeerConnectionState::Connected || pc == RtcPeerConnectionState::Connecting;
        const bool iceReady = ice == RtcIceConnectionState::Connected || ice == RtcIceConnectionState::Completed
            || ice == RtcIceConnectionState::Checking;
        if (signaling == RtcSignalingState::Closed || !(pcReady || iceReady)) {
            auto n = [](auto s) { return s ? QString::fromLatin1(rtcStateName(*s)) : QStringLiteral("none"); };
            LogUtils::d(tag(QStringLiteral("跳过兼容DataChannel，状态未就绪: peer=%1 ice=%2 signaling=%3")
                                .arg(n(pc), n(ice), n(signaling))));
            return;
        }
        LogUtils::d(tag(QStringLiteral("创建设备兼容DataChannel")));
        RtcDataChannelInit init;
        init.ordered = true;
        init.maxRetransmits = 3;
        init.maxRetransmitTime = -1;
        init.protocol = QStringLiteral("sctp");
        init.negotiated = false;
        init.id = 0; // only meaningful for a negotiated channel
        QString error;
        auto channel = connection->createDataChannel(QStringLiteral("control"), init, &error);
        if (!channel) {
            LogUtils::w(tag(QStringLiteral("创建兼容DataChannel失败: ")) + error);
            return;
        }
        if (_isDisposed || !_isCurrentPeerConnection(connection, generation) || _hasOpenOrPendingDataChannel()) {
            LogUtils::d(tag(QStringLiteral("兼容DataChannel已过期或已有通道，关闭兼容通道")));
            channel->close();
            return;
        }
        if (_dataChannel)
            _dataChannel->setListener({});
        _dataChannel = channel;
        _dataChannelIsRemote = false;
        _setupDataChannel(channel);
    });
    _dataChannelFallbackTimer.start(m_timings.dataChannelFallbackMs);
}

void RemoteWebRTCService::_setupDataChannel(const std::shared_ptr<RtcDataChannel> &channel)
{
    const std::weak_ptr<RtcDataChannel> weak = channel;
    QPointer<RemoteWebRTCService> self(this);
    channel->setListener({
        [self, weak](RtcDataChannelState state) {
            if (self)
                self->_handleDataChannelState(weak.lock(), state);
        },
        [self, weak](const QByteArray &data, bool binary) {
            if (self)
                self->_handleDataChannelMessage(weak.lock(), data, binary);
        },
    });
    _handleDataChannelState(channel, channel->state());
}

void RemoteWebRTCService::_handleDataChannelState(const std::shared_ptr<RtcDataChannel> &channel,
    std::optional<RtcDataChannelState> state)
{
    if (!channel || channel != _dataChannel) {
        LogUtils::d(QStringLiteral("📡 Remote WebRTC: 忽略旧DataChannel状态变化: ") + stateName(state));
        return;
    }
    if (!state) {
        LogUtils::d(QStringLiteral("📡 Remote WebRTC: DataChannel状态暂不可用"));
        return;
    }
    _lastDataChannelState = state;
    LogUtils::d(QStringLiteral("📡 Remote WebRTC: DataChannel状态: ") + stateName(state));
    auto transportEvent = [this](const char *type, RtcDataChannelState s) {
        nlohmann::ordered_json event;
        event["type"] = type;
        event["state"] = rtcStateName(s);
        if (!_isDisposed)
            Q_EMIT touchMessage(event);
    };
    switch (*state) {
    case RtcDataChannelState::Connecting:
        break;
    case RtcDataChannelState::Open:
        _dataChannelFallbackTimer.stop();
        transportEvent("touch_transport_ready", *state);
        break;
    case RtcDataChannelState::Closing:
    case RtcDataChannelState::Closed:
        transportEvent("touch_transport_closed", *state);
        break;
    }
}

void RemoteWebRTCService::_handleDataChannelMessage(const std::shared_ptr<RtcDataChannel> &channel,
    const QByteArray &data, bool binary)
{
    if (!channel || channel != _dataChannel) {
        LogUtils::d(QStringLiteral("📥 Remote WebRTC: 忽略旧DataChannel消息"));
        return;
    }
    if (binary)
        return;
    Json message;
    try {
        message = parseJsonText(data.toStdString());
    } catch (const std::exception &e) {
        LogUtils::w(QStringLiteral("❌ Remote WebRTC: 解析DataChannel消息失败: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (!message.is_object()) {
        LogUtils::w(QStringLiteral("⚠️ Remote WebRTC: DataChannel消息不是JSON对象"));
        return;
    }
    const QString type = typeOf(message);
    if (type.startsWith(QLatin1String("touch_")) || type == QLatin1String("input_focus")
        || type == QLatin1String("input_blur")) {
        if (!_isDisposed)
            Q_EMIT touchMessage(message);
        return;
    }
    // Latency samples answer a clock synchronisation that stays off: accepted and discarded.
    if (type == QLatin1String("lat_sync_ack") || type == QLatin1String("lat_sample"))
        return;
    LogUtils::d(QStringLiteral("ℹ️ Remote WebRTC: 未识别的DataChannel类型: ") + type);
}

bool RemoteWebRTCService::_isDataChannelReady() const
{
    if (!_peerConnection) {
        LogUtils::d(QStringLiteral("❌ Remote WebRTC: PeerConnection未创建，无法发送DataChannel消息"));
        return false;
    }
    if (!_dataChannel) {
        LogUtils::d(QStringLiteral("❌ Remote WebRTC: DataChannel未创建"));
        return false;
    }
    const auto state = _dataChannel->state();
    if (state != RtcDataChannelState::Open) {
        LogUtils::d(QStringLiteral("❌ Remote WebRTC: DataChannel未处于OPEN状态，当前: ") + stateName(state));
        return false;
    }
    return true;
}

bool RemoteWebRTCService::_sendDataChannelJson(const Json &message, const QString &label)
{
    if (!_isDataChannelReady()) {
        // Only the type: "input_text" carries what the user typed.
        LogUtils::d(QStringLiteral("❌ Remote WebRTC: DataChannel未就绪，忽略") + typeOf(message));
        return false;
    }
    QString error;
    if (!_dataChannel->sendText(QString::fromStdString(message.dump()), &error)) {
        LogUtils::w(QStringLiteral("❌ Remote WebRTC: 发送") + label + QStringLiteral("消息失败: ") + error);
        return false;
    }
    return true;
}

bool RemoteWebRTCService::sendTouchCancel(const QString &reason)
{
    Json m;
    m["type"] = "touch_cancel";
    m["reason"] = reason.toStdString();
    m["timestamp"] = QDateTime::currentMSecsSinceEpoch();
    return _sendDataChannelJson(m, QStringLiteral("touch_cancel"));
}

bool RemoteWebRTCService::sendTouchInit(double width, double height)
{
    Json m;
    m["type"] = "touch_init";
    m["version"] = 1;
    m["screen"] = {{"width", width}, {"height", height}};
    return _sendDataChannelJson(m, QStringLiteral("touch_init"));
}

bool RemoteWebRTCService::sendTouchStream(const TouchStreamEvent &event)
{
    return _sendDataChannelJson(event.toJson(), QStringLiteral("touch_stream"));
}

bool RemoteWebRTCService::sendRawJson(const Json &message)
{
    const QString type = typeOf(message);
    return _sendDataChannelJson(message, type.isEmpty() ? QStringLiteral("raw") : type);
}

void RemoteWebRTCService::sendBackKey()
{
    const RemoteControlEvent event = RemoteControlEvent::keyPress();
    LogUtils::d(QStringLiteral("📱 Remote WebRTC: 发送返回键事件"));
    if (_isDataChannelReady())
        _sendDataChannelJson(event.toJson(), QStringLiteral("control"));
}
