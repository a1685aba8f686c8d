#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <variant>
#include <vector>

// How one settings field is read from the device's settings reply.
enum class SettingConversion {
    requiredText, text, requiredFlag, flag, wholeNumber, requiredInteger, requiredTextList, textList, textListOrEmpty,
    looseFlag, looseInteger, digitalVolumeControl, showMode
};

using SettingValue = std::variant<std::monostate, bool, qint64, QString, QStringList>;

struct SettingField {
    const char *key;
    SettingConversion conversion;
    SettingValue placeholder;
};

// One settings group: its fields in table order, each held under its JSON key. Plain mutable values.
class DeviceSettingsGroup
{
public:
    using Json = nlohmann::ordered_json;

    const SettingValue &value(const char *key) const;
    void setValue(const char *key, SettingValue value);

    std::optional<QString> text(const char *key) const;
    std::optional<bool> flag(const char *key) const;
    std::optional<qint64> number(const char *key) const;
    std::optional<QStringList> textList(const char *key) const;

    Json toJson() const;
    const std::vector<SettingField> &fields() const { return *m_fields; }

protected:
    explicit DeviceSettingsGroup(const std::vector<SettingField> &fields);
    void readFrom(const Json &map);
    void fillPlaceholders();

private:
    qsizetype indexOf(const char *key) const;
    const std::vector<SettingField> *m_fields;
    std::vector<SettingValue> m_values;
};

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
