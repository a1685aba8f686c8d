/*
 * Carries the parsed answer to a play request: an envelope of code and message around the result
 * itself.
 */
#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// The reply of a play of the current disc.

struct CurrentCdPlayResult {
    bool accepted = false;
    QString reason;
    std::optional<QString> discId;
    // Filled only for numbers from 1 up, so it is empty when no track is named.
    std::optional<qint64> trackNumber;
    static CurrentCdPlayResult fromJson(const nlohmann::ordered_json &map);
};

struct CurrentCdPlayResponse {
    qint64 code = 0;
    QString message;
    CurrentCdPlayResult data;
    static CurrentCdPlayResponse fromJson(const nlohmann::ordered_json &map);
    static CurrentCdPlayResponse error(const QString &message);
};
