#pragma once

#include "data/services/device_http_client.h"

// The streaming apps installed on the player.
class StreamingAppsClient : public QObject {
public:
    explicit StreamingAppsClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    // The four app groups in one fixed shape; the reply unchanged when its data is no object;
    // nullopt on any failure.
    QCoro::Task<std::optional<nlohmann::ordered_json>> getStreamingApps();
    // One group (an object keyed by app name or an array of app objects) as a list of
    // {app_name, install}; any other value gives an empty list.
    static nlohmann::ordered_json normalizeStreamingAppsPayload(const nlohmann::ordered_json &group);
    static QString _convertInstallValue(const nlohmann::ordered_json &value);
    QCoro::Task<bool> launchStreamingApp(QString appKind, std::optional<QString> packageName);

private:
    DeviceHttpClient &m_http;
};
