#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

struct FileFavoritePlayResponse {
    bool isSuccess = false;
    QString message;
    static FileFavoritePlayResponse fromJson(const nlohmann::ordered_json &map);
    static FileFavoritePlayResponse error() { return {}; }
};
