#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

struct FileFavoriteNode {
    QString name;
    QString nodeRef;
    QString displayPath;
    static FileFavoriteNode fromJson(const nlohmann::ordered_json &map);
};

struct FileFavoriteBrowseResponse {
    QList<FileFavoriteNode> folders;
    QList<FileFavoriteNode> files;
    bool isSuccess = false;
    QString currentNodeRef;
    bool hasMore = false;
    std::optional<QString> nextCursor;
    QString message;
    static FileFavoriteBrowseResponse fromJson(const nlohmann::ordered_json &map);
    static FileFavoriteBrowseResponse error() { return {}; }
};
