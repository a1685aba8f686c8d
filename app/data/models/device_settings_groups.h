#pragma once

#include "data/models/device_settings_group.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

// The device's settings groups, one class each over its table of fields.

#define VH_SETTINGS_GROUP(Name)                                                \
    class Name : public DeviceSettingsGroup                                    \
    {                                                                          \
    public:                                                                    \
        Name() : DeviceSettingsGroup(table()) {}                               \
        static const std::vector<SettingField> &table();                       \
        static Name fromJson(const nlohmann::ordered_json &map)                \
        {                                                                      \
            Name g;                                                            \
            g.readFrom(map);                                                   \
            return g;                                                          \
        }                                                                      \
        static Name empty()                                                    \
        {                                                                      \
            Name g;                                                            \
            g.fillPlaceholders();                                              \
            return g;                                                          \
        }

VH_SETTINGS_GROUP(DeviceInOutSettings)
    static std::optional<bool> boolFromDynamic(const nlohmann::ordered_json *value);
    static std::optional<qint64> intFromDynamic(const nlohmann::ordered_json *value);
};
VH_SETTINGS_GROUP(DeviceNetWorkSettings)
};
VH_SETTINGS_GROUP(DeviceAudioSettings)
    static std::optional<bool> digitalVolumeControlFromJson(const nlohmann::ordered_json *value);
    static std::optional<qint64> _readVolumeShowMode(const nlohmann::ordered_json &map);
    // True when volumes are shown on the raw 0..64 scale.
    bool usesRawVolumeScale() const { return number("volume_show_mode") == 1; }
};
VH_SETTINGS_GROUP(DeviceCommonSettings)
};
VH_SETTINGS_GROUP(DeviceDisplaySettings)
};
VH_SETTINGS_GROUP(DeviceAboutSettings)
};
VH_SETTINGS_GROUP(DeviceDsdSettings)
};

#undef VH_SETTINGS_GROUP
