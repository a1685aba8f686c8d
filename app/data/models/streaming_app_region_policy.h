#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>

// Whether the Greater-China services are offered, from the device's time zone.
class StreamingAppRegionPolicy
{
public:
    // (time-zone name, time-zone identifier)
    static std::pair<std::optional<QString>, std::optional<QString>>
    readDeviceTimeZoneFromSettingsResponse(const nlohmann::ordered_json &reply);
    static bool isGreaterChinaTimeZone(const std::optional<QString> &name, const std::optional<QString> &identifier);
    static bool hasResolvedDeviceTimeZone(const std::optional<QString> &name, const std::optional<QString> &identifier);
};
