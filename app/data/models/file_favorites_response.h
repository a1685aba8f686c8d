#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

struct FileFavorite {
    qint64 id = 0;
    QString sourceType = QStringLiteral("LOCAL");
    QString displayName;
    QString displayPath;
    std::optional<QString> sourceLabel;
    static FileFavorite fromJson(const nlohmann::ordered_json &map);
};

struct FileFavoritesResponse {
    QList<FileFavorite> items;
    bool isSuccess = false;
    bool browseSupported = false;
    bool playSupported = false;
    QString message;
    static FileFavoritesResponse fromJson(const nlohmann::ordered_json &map);
    static FileFavoritesResponse error() { return {}; }
};
