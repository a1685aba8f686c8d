#pragma once

#include "data/services/device_http_client.h"
#include "data/models/karaoke_state.h"

// Remote control of the player's own screen and the remote text input.
class RemoteControlClient : public QObject {
public:
    explicit RemoteControlClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    // Remote control of the player's own screen and the remote text input; none raises.
    QCoro::Task<bool> sendRemoteKeyCommand(std::optional<QString> deviceIp, std::optional<QString> direction,
                                           std::optional<QString> systemKey);
    QCoro::Task<bool> showPlayerDisplay(QString deviceIp, QString target);
    QCoro::Task<bool> shutdownDevice(std::optional<QString> deviceIp);
    QCoro::Task<std::optional<RemoteInputPollResult>> pollRemoteInput(QString clientId, qint64 cursor);
    QCoro::Task<bool> claimRemoteInput(QString clientId, QString requestId);
    QCoro::Task<bool> cancelRemoteInput(QString clientId, QString requestId);
    QCoro::Task<bool> submitRemoteInput(QString clientId, RemoteInputEvent event, QString text);
    // The device-supplied request id travels as one percent-encoded path segment.
    QCoro::Task<bool> _postRemoteInputAction(QString action, nlohmann::ordered_json body, QString requestId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getSplitScreenInputMethod();
    QCoro::Task<std::optional<nlohmann::ordered_json>> updateSplitScreenInputMethod(bool enabled);

private:
    DeviceHttpClient &m_http;
};
