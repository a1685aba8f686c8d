#pragma once

#include "data/services/device_http_client.h"

// The player's settings and its audio routes.
class DeviceSettingsClient : public QObject {
public:
    explicit DeviceSettingsClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    // None of these raises. The whole settings reply (code, type, data) when the body is a map.
    QCoro::Task<std::optional<nlohmann::ordered_json>> getDeviceSettings();
    // Port 5000 of the device (or the base address); the restart caller lets a connection the
    // device drops right after the request count as accepted.
    QCoro::Task<bool> sendDeviceSettingsCommand(nlohmann::ordered_json command, std::optional<QString> deviceIp = std::nullopt,
                                                bool assumeSuccessOnConnectionClosed = false);
    // The base address only; older firmware that answers anything but code 1 or data true
    // raises the firmware-too-old notice.
    QCoro::Task<bool> sendSettingsCommand(nlohmann::ordered_json command);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getAudioStatus(std::optional<QString> deviceIp = std::nullopt);
    QCoro::Task<std::optional<struct AudioInputRouteSetResult>> setAudioInputRoute(QString routeId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> setAudioOutputRoute(QString routeId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> setAudioOutputGain(int gainDb);
    QCoro::Task<std::optional<nlohmann::ordered_json>> _setAudioRoute(QString kind, QString target);
    static bool _isCommandConnectionClosedAfterSubmit(const std::exception &error);

private:
    DeviceHttpClient &m_http;
};
