#pragma once

#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// The device's reply to /service/connection and /service/disConnect.
struct ConnectionResponse {
    int code = -1;
    std::optional<QString> sn;
    std::optional<int> websocketPort;
    std::optional<QString> deviceName;
    std::optional<QString> phoneIp;

    // code -1, every other field absent: what callers return when a request or its reading fails.
    static ConnectionResponse defaultValue() { return ConnectionResponse(); }

    // Reads the whole reply body. The body must be an object whose code is a JSON number
    // (a text code fails); fails with std::invalid_argument otherwise.
    static ConnectionResponse fromJson(const nlohmann::ordered_json &json);
    // All five keys in order, absent values as null.
    nlohmann::ordered_json toJson() const;

    bool operator==(const ConnectionResponse &) const = default;
};
