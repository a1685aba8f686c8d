#pragma once

#include "data/models/device_settings_groups.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

struct DeviceInfoData {
    DeviceInOutSettings inout = DeviceInOutSettings::empty();
    DeviceNetWorkSettings network = DeviceNetWorkSettings::empty();
    DeviceAudioSettings audio = DeviceAudioSettings::empty();
    DeviceCommonSettings common = DeviceCommonSettings::empty();
    DeviceDisplaySettings display = DeviceDisplaySettings::empty();
    DeviceAboutSettings about = DeviceAboutSettings::empty();
    DeviceDsdSettings dsd = DeviceDsdSettings::empty();

    static DeviceInfoData fromJson(const nlohmann::ordered_json &map);
    static DeviceInfoData empty() { return {}; }
    nlohmann::ordered_json toJson() const;
};

// The device's settings reply. Strict: a malformed reply throws RecordReadError.
struct DeviceSettingsInfo {
    qint64 code = 0;
    QString type;
    DeviceInfoData data;

    static DeviceSettingsInfo fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
};
