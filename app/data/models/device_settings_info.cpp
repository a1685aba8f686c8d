#include "data/models/device_settings_info.h"

#include "data/models/device_settings_group.h"
#include "data/models/device_settings_groups.h"

#include "data/models/json_value_readers.h"
#include "data/models/record_list_json.h"

#include <nlohmann/json.hpp>

#include <cstring>

using Json = nlohmann::ordered_json;
using R = JsonValueReaders;
using C = SettingConversion;

namespace {

const QString kUnknown = QStringLiteral("未知");
const QString kUnknownDevice = QStringLiteral("未知设备类型");
const QString kNotConnected = QStringLiteral("未连接");

constexpr auto present = &StrictJson::present;

template <typename T>
SettingValue opt(const std::optional<T> &v)
{
    return v ? SettingValue(*v) : SettingValue();
}

SettingValue readField(const Json &map, const SettingField &f)
{
    const Json *v = present(map, f.key);
    switch (f.conversion) {
    case C::requiredText:
        return StrictJson::requiredText(map, f.key);
    case C::text:
        return v ? SettingValue(*StrictJson::textValue(*v, f.key)) : SettingValue();
    case C::requiredFlag: {
        if (!v || !v->is_boolean())
            StrictJson::fail(f.key, "a flag", v ? *v : Json());
        return v->get<bool>();
    }
    case C::flag:
        if (!v)
            return {};
        if (!v->is_boolean())
            StrictJson::fail(f.key, "a flag", *v);
        return v->get<bool>();
    case C::wholeNumber:
        return v ? SettingValue(*StrictJson::numberValue(*v, f.key)) : SettingValue();
    case C::requiredInteger:
        if (!v || !(v->is_number_integer() || v->is_number_unsigned()))
            StrictJson::fail(f.key, "an integer", v ? *v : Json());
        return R::_asInt(v);
    case C::requiredTextList:
        if (!v)
            StrictJson::fail(f.key, "a list of texts", Json());
        return StrictJson::textList(*v, f.key);
    case C::textList:
        return v ? SettingValue(StrictJson::textList(*v, f.key)) : SettingValue();
    case C::textListOrEmpty:
        return v ? StrictJson::textList(*v, f.key) : QStringList();
    case C::looseFlag:
        return opt(DeviceInOutSettings::boolFromDynamic(v));
    case C::looseInteger:
        return opt(DeviceInOutSettings::intFromDynamic(v));
    case C::digitalVolumeControl:
        return opt(DeviceAudioSettings::digitalVolumeControlFromJson(v));
    case C::showMode:
        return opt(DeviceAudioSettings::_readVolumeShowMode(map));
    }
    return {};
}

Json writeValue(const SettingField &f, const SettingValue &v)
{
    if (f.conversion == C::digitalVolumeControl)
        return std::holds_alternative<bool>(v) ? Json(std::get<bool>(v) ? 1 : 0) : Json();
    if (const auto *b = std::get_if<bool>(&v))
        return *b;
    if (const auto *n = std::get_if<qint64>(&v))
        return *n;
    if (const auto *t = std::get_if<QString>(&v))
        return t->toStdString();
    if (const auto *l = std::get_if<QStringList>(&v))
        return textListJson(*l);
    return nullptr;
}

} // namespace

DeviceSettingsGroup::DeviceSettingsGroup(const std::vector<SettingField> &fields)
    : m_fields(&fields)
    , m_values(fields.size())
{
}

void DeviceSettingsGroup::readFrom(const Json &map)
{
    StrictJson::requireObject(map, "settings group");
    for (size_t i = 0; i < m_fields->size(); ++i)
        m_values[i] = readField(map, (*m_fields)[i]);
}

void DeviceSettingsGroup::fillPlaceholders()
{
    for (size_t i = 0; i < m_fields->size(); ++i)
        m_values[i] = (*m_fields)[i].placeholder;
}

qsizetype DeviceSettingsGroup::indexOf(const char *key) const
{
    for (size_t i = 0; i < m_fields->size(); ++i)
        if (std::strcmp((*m_fields)[i].key, key) == 0)
            return qsizetype(i);
    return -1;
}

const SettingValue &DeviceSettingsGroup::value(const char *key) const
{
    static const SettingValue none;
    const qsizetype i = indexOf(key);
    return i < 0 ? none : m_values[size_t(i)];
}

void DeviceSettingsGroup::setValue(const char *key, SettingValue value)
{
    const qsizetype i = indexOf(key);
    if (i >= 0)
        m_values[size_t(i)] = std::move(value);
}

std::optional<QString> DeviceSettingsGroup::text(const char *key) const
{
    const auto *t = std::get_if<QString>(&value(key));
    return t ? std::optional<QString>(*t) : std::nullopt;
}

std::optional<bool> DeviceSettingsGroup::flag(const char *key) const
{
    const auto *b = std::get_if<bool>(&value(key));
    return b ? std::optional<bool>(*b) : std::nullopt;
}

std::optional<qint64> DeviceSettingsGroup::number(const char *key) const
{
    const auto *n = std::get_if<qint64>(&value(key));
    return n ? std::optional<qint64>(*n) : std::nullopt;
}

std::optional<QStringList> DeviceSettingsGroup::textList(const char *key) const
{
    const auto *l = std::get_if<QStringList>(&value(key));
    return l ? std::optional<QStringList>(*l) : std::nullopt;
}

Json DeviceSettingsGroup::toJson() const
{
    Json out = Json::object();
    for (size_t i = 0; i < m_fields->size(); ++i)
        out[(*m_fields)[i].key] = writeValue((*m_fields)[i], m_values[i]);
    return out;
}

std::optional<bool> DeviceInOutSettings::boolFromDynamic(const Json *v) { return R::_readFlag(v); }

std::optional<qint64> DeviceInOutSettings::intFromDynamic(const Json *v) { return R::_readWholeNumber(v); }

std::optional<bool> DeviceAudioSettings::digitalVolumeControlFromJson(const Json *v)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number_integer() || v->is_number_unsigned())
        return R::_asInt(v) == 1;
    if (v->is_string()) {
        const QString t = R::textForm(*v).trimmed().toLower();
        return t == QLatin1String("1") || t == QLatin1String("true");
    }
    return false;
}

std::optional<qint64> DeviceAudioSettings::_readVolumeShowMode(const Json &map)
{
    const Json *v = present(map, "volume_show_mode");
    if (!v)
        v = present(map, "volume_display_mode");
    if (!v)
        return std::nullopt;
    if (v->is_number_integer() || v->is_number_unsigned())
        return R::_asInt(v);
    if (v->is_string())
        return R::parseInteger(R::textForm(*v));
    return std::nullopt;
}

const std::vector<SettingField> &DeviceInOutSettings::table()
{
    static const std::vector<SettingField> t{
        {"input", C::requiredText, kUnknownDevice},
        {"output", C::requiredText, kUnknownDevice},
        {"input_list", C::textList, QStringList{kUnknownDevice}},
        {"output_list", C::textList, QStringList{kUnknownDevice}},
        {"decoder_connect", C::flag, {}},
        {"can_settings_usb_dac_output", C::looseFlag, {}},
        {"isAudioDirect", C::looseFlag, {}},
        {"canAdjustVolume", C::looseFlag, {}},
        {"volumeControlMode", C::looseInteger, {}},
        {"volumeLockReason", C::looseInteger, {}},
        {"digitalFixedVolumeEnabled", C::looseFlag, {}},
        {"fixedVolume", C::looseFlag, {}},
        {"analogOutput", C::looseFlag, {}},
    };
    return t;
}

const std::vector<SettingField> &DeviceNetWorkSettings::table()
{
    static const std::vector<SettingField> t{
        {"ipAddress", C::requiredText, kNotConnected},
        {"ethMacAddress", C::requiredText, kNotConnected},
        {"isWifiConnected", C::requiredFlag, false},
        {"wlanMacAddress", C::requiredText, kNotConnected},
    };
    return t;
}

const std::vector<SettingField> &DeviceAudioSettings::table()
{
    static const std::vector<SettingField> t{
        {"jump", C::requiredFlag, false},
        {"remember", C::requiredFlag, false},
        {"balance", C::wholeNumber, {}},
        {"add_single_song_to_list", C::flag, {}},
        {"decoder_num_filter_mode", C::text, {}},
        {"jump_with_play", C::flag, {}},
        {"play_list_max_num", C::text, {}},
        {"digital_signal_output_volume_control", C::digitalVolumeControl, {}},
        {"volume_show_mode", C::showMode, {}},
        {"vu_meter_algorithm", C::text, {}},
        {"volume_reset", C::flag, {}},
        {"decoder_volume", C::text, {}},
        {"volume_fade_in_out_time", C::text, {}},
        {"max_volume_limit", C::text, {}},
    };
    return t;
}

const std::vector<SettingField> &DeviceCommonSettings::table()
{
    static const std::vector<SettingField> t{
        {"language", C::requiredText, kUnknown},
        {"language_list", C::requiredTextList, QStringList{kUnknown}},
        {"auto_time", C::wholeNumber, qint64(-1)},
        {"data_now", C::requiredText, kUnknown},
        {"time_now", C::requiredText, kUnknown},
        {"time_zone", C::requiredText, kUnknown},
        {"time_zone_id", C::text, {}},
        {"time_zone_list", C::requiredTextList, QStringList{kUnknown}},
        {"time_zone_id_list", C::textListOrEmpty, QStringList{}},
        {"volume", C::wholeNumber, qint64(0)},
        {"otgmode", C::requiredText, kUnknown},
        {"otgmode_list", C::requiredTextList, QStringList{kUnknown}},
    };
    return t;
}

const std::vector<SettingField> &DeviceDisplaySettings::table()
{
    static const std::vector<SettingField> t{
        {"brightness", C::wholeNumber, qint64(0)},
        {"stand_by_time", C::wholeNumber, qint64(-1)},
        {"screen_saver_style", C::wholeNumber, {}},
        {"current_hdmi_resolution", C::text, {}},
        {"hdmi_resolution_list", C::textList, {}},
        {"ambient_light_supported", C::flag, {}},
        {"ambient_light_status", C::flag, {}},
        {"ambient_light_mode", C::wholeNumber, {}},
        {"ambient_light_red", C::wholeNumber, {}},
        {"ambient_light_green", C::wholeNumber, {}},
        {"ambient_light_blue", C::wholeNumber, {}},
        {"ambient_light_brightness", C::wholeNumber, {}},
    };
    return t;
}

const std::vector<SettingField> &DeviceAboutSettings::table()
{
    static const std::vector<SettingField> t{
        {"device_model", C::text, QStringLiteral("CORVI-R5Pro")},
        {"device_name", C::requiredText, kUnknown},
        {"android_version", C::text, kUnknown},
        {"firmware_version", C::text, kUnknown},
        {"software_version", C::text, {}},
        {"latest_version", C::text, {}},
        {"update_time", C::text, kUnknown},
        {"device_broad", C::text, kUnknown},
        {"cpu", C::text, kUnknown},
        {"ram", C::requiredText, kUnknown},
        {"storage", C::text, kUnknown},
        {"total_storage", C::text, {}},
        {"use_storage", C::requiredText, kUnknown},
        {"decoder_chip", C::text, kUnknown},
        {"arm", C::text, kUnknown},
        {"sound_chip", C::text, kUnknown},
        {"decoder_connect", C::flag, false},
    };
    return t;
}

const std::vector<SettingField> &DeviceDsdSettings::table()
{
    static const std::vector<SettingField> t{
        {"total_dsd_mode", C::text, {}},
        {"audio_common_usb_dsd_output", C::text, {}},
        {"audio_optical_fiber_dsd_output", C::text, {}},
        {"audio_hdmi_dsd_output", C::text, {}},
        {"fix_sampling_output", C::text, {}},
    };
    return t;
}

namespace {
template <typename Group>
Group groupOf(const Json &map, const char *key)
{
    const Json *v = present(map, key);
    if (!v)
        return Group::empty();
    if (!v->is_object())
        StrictJson::fail(key, "an object", *v);
    return Group::fromJson(*v);
}
} // namespace

DeviceInfoData DeviceInfoData::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "settings data");
    DeviceInfoData d;
    d.inout = groupOf<DeviceInOutSettings>(map, "inout");
    d.network = groupOf<DeviceNetWorkSettings>(map, "network");
    d.audio = groupOf<DeviceAudioSettings>(map, "audio");
    d.common = groupOf<DeviceCommonSettings>(map, "common");
    d.display = groupOf<DeviceDisplaySettings>(map, "display");
    d.about = groupOf<DeviceAboutSettings>(map, "about");
    d.dsd = groupOf<DeviceDsdSettings>(map, "dsd");
    return d;
}

Json DeviceInfoData::toJson() const
{
    return Json{{"inout", inout.toJson()},     {"network", network.toJson()}, {"audio", audio.toJson()},
                {"common", common.toJson()},   {"display", display.toJson()}, {"about", about.toJson()},
                {"dsd", dsd.toJson()}};
}

DeviceSettingsInfo DeviceSettingsInfo::fromJson(const Json &map)
{
    StrictJson::requireObject(map, "settings reply");
    DeviceSettingsInfo s;
    const Json *code = present(map, "code");
    if (!code || !(code->is_number_integer() || code->is_number_unsigned()))
        StrictJson::fail("code", "an integer", code ? *code : Json());
    s.code = R::_asInt(code);
    s.type = StrictJson::requiredText(map, "type");
    const Json *data = present(map, "data");
    if (data) {
        if (!data->is_object())
            StrictJson::fail("data", "an object", *data);
        s.data = DeviceInfoData::fromJson(*data);
    }
    return s;
}

Json DeviceSettingsInfo::toJson() const
{
    return Json{{"code", code}, {"type", type.toStdString()}, {"data", data.toJson()}};
}
