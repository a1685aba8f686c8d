/*
 * Checks the device's connection reply and turns it into a record, or writes such a record back as
 * JSON. The code must be present and numeric and is checked before the record is made; the other
 * fields may be absent. A bad code or port throws instead of giving a partly filled record.
 */
#include "data/models/connection_response.h"

#include "data/models/json_value_readers.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

using R = JsonValueReaders;

namespace {

// A JSON number's integer part; anything else is no number.
std::optional<int> integerPart(const nlohmann::ordered_json &value)
{
    if (value.is_number_integer()) {
        const auto v = value.get<long long>();
        // The range is tested in the wider type before narrowing: 2147483648 gives none instead of
        // wrapping to a negative number.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(v);
    }
    if (value.is_number_unsigned()) {
        const auto v = value.get<unsigned long long>();
        if (v > unsigned(std::numeric_limits<int>::max()))
            return std::nullopt;
        return int(v);
    }
    if (value.is_number_float()) {
        const double v = std::trunc(value.get<double>());
        // Truncation comes first, so 200.9 gives 200. NaN needs its own test because it passes
        // both range comparisons, and casting it to int is undefined.
        if (!std::isfinite(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(v);
    }
    return std::nullopt;
}

} // namespace

ConnectionResponse ConnectionResponse::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        throw std::invalid_argument("connection reply is not a JSON object");
    const auto codeIt = json.find("code");
    if (codeIt == json.end() || !codeIt->is_number())
        throw std::invalid_argument("connection reply has no numeric code");
    const std::optional<int> code = integerPart(*codeIt);
    if (!code)
        throw std::invalid_argument("connection reply code is out of range");

    ConnectionResponse response;
    response.code = *code;
    response.sn = R::_readOptionalText(R::_readPresent(json, "sn"));
    // An absent or null port is allowed and stays none. A port that is there but unusable, such as
    // the text "8080" or a number beyond int, fails the whole reply.
    if (const auto it = json.find("websocketPort"); it != json.end() && !it->is_null()) {
        response.websocketPort = integerPart(*it);
        if (!response.websocketPort)
            throw std::invalid_argument("connection reply websocketPort is not a number");
    }
    response.deviceName = R::_readOptionalText(R::_readPresent(json, "deviceName"));
    response.phoneIp = R::_readOptionalText(R::_readPresent(json, "phoneIp"));
    return response;
}

nlohmann::ordered_json ConnectionResponse::toJson() const
{
    // Absent text is written as null, which keeps it apart from empty text.
    auto text = [](const std::optional<QString> &value) -> nlohmann::ordered_json {
        return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json(nullptr);
    };
    // ordered_json keeps the order of insertion, so the order of these assignments is the order of
    // the keys in the output.
    nlohmann::ordered_json json;
    json["code"] = code;
    json["sn"] = text(sn);
    json["websocketPort"] = websocketPort ? nlohmann::ordered_json(*websocketPort) : nlohmann::ordered_json(nullptr);
    json["deviceName"] = text(deviceName);
    json["phoneIp"] = text(phoneIp);
    return json;
}
