#pragma once

#include "core/utils/async_once.h"
#include "providers/device_settings_provider.h"

#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Text helpers the files of DeviceSettingsProvider share. Coroutine bodies build no strings
// themselves (GCC 12 mishandles string-builder temporaries there); they call these instead.
namespace devicesettings {

// The tag the provider's log lines start with.
inline const QString kTag = QStringLiteral("[DeviceSettingsProvider] ");
QString optionalText(const std::optional<QString> &value);
QString optionalText(const std::optional<bool> &value);
// The line that drops a reply read for another device than the one bound: what, then both keys.
QString staleLine(const char *what, const std::optional<QString> &oldKey, const std::optional<QString> &newKey);
// A JSON value as text; none for null.
std::optional<QString> textOrNone(const nlohmann::ordered_json &value);
QString volumeInfoLine(const std::optional<QString> &volume, const std::optional<QString> &limit);
// A settings command for one operation, and a bare message of one type.
nlohmann::ordered_json settingsCommand(const char *operate);
nlohmann::ordered_json messageOfType(const char *type);

} // namespace devicesettings

// The audio status read in flight, shared by everyone who asked for the same device key.
struct DeviceSettingsProvider::AudioRequest {
    std::optional<QString> key;
    std::shared_ptr<AsyncOnce> completion = std::make_shared<AsyncOnce>();
    bool result = false;
};
