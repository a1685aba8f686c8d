/*
 * Reads a player's capability reply while tolerating odd values. ServiceCapabilities::fromJson
 * starts from the defaults and fills in what it can: numbers through readInt, texts through the
 * shared readers, and features in a loop that turns booleans, numbers and texts into flags.
 */
#include "data/models/service_capabilities.h"

#include "data/models/json_value_readers.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using R = JsonValueReaders;

namespace {

std::optional<int> readInt(const nlohmann::ordered_json &value)
{
    // A double holds every 32-bit int exactly, so the bounds are exact. Infinity and NaN are
    // refused before any conversion to int.
    auto fits = [](double v) {
        return std::isfinite(v) && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    };
    if (value.is_number_integer() || value.is_number_unsigned()) {
        const double v = value.get<double>();
        return fits(v) ? std::optional<int>(value.get<long long>()) : std::nullopt;
    }
    if (value.is_number_float()) {
        // Cut before the range test: 2.9 gives 2 and -2.9 gives -2.
        const double v = std::trunc(value.get<double>());
        return fits(v) ? std::optional<int>(int(v)) : std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        // The text " 7 " gives 7, but "7.5" gives none, unlike the number 7.5.
        const int v = QString::fromStdString(value.get<std::string>()).trimmed().toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

ServiceCapabilities ServiceCapabilities::fromJson(const nlohmann::ordered_json &json)
{
    ServiceCapabilities caps;
    if (!json.is_object())
        return caps;
    // A missing code and an unreadable one both end as -1.
    if (const auto it = json.find("code"); it != json.end())
        caps.code = readInt(*it).value_or(-1);
    if (const auto it = json.find("protocolVersion"); it != json.end())
        caps.protocolVersion = readInt(*it);
    caps.serviceVersion = R::_readOptionalText(R::_readPresent(json, "serviceVersion"));
    caps.deviceName = R::_readOptionalText(R::_readPresent(json, "deviceName"));
    caps.sn = R::_readOptionalText(R::_readPresent(json, "sn"));
    caps.phoneIp = R::_readOptionalText(R::_readPresent(json, "phoneIp"));
    if (const auto it = json.find("features"); it != json.end() && it->is_object()) {
        for (const auto &[key, value] : it->items()) {
            if (key.empty())
                continue;
            const QString name = QString::fromStdString(key);
            // A null, list or object matches no branch and adds no entry, which flag() then
            // reports as false.
            if (value.is_boolean())
                caps.features.insert(name, value.get<bool>());
            else if (value.is_number())
                caps.features.insert(name, value.get<double>() != 0);
            else if (value.is_string()) {
                const QString text = QString::fromStdString(value.get<std::string>()).toLower();
                // "TRUE" counts as true after lower-casing; other texts, such as "yes" or " true
                // ", are stored as false.
                caps.features.insert(name, text == u"true" || text == u"1");
            }
        }
    }
    return caps;
}
