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
