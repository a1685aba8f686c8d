/*
 * Plain value types for a playlist reply: PlaylistResponse holds an optional code and message and
 * a list of PlaylistItem, and both convert from and to ordered JSON.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>
#include <optional>

struct PlaylistItem {
    qint64 playListId = 0;
    QString playListName;
    qint64 songCount = 0;
    /* Being optional, this can tell no list from an empty one. */
    std::optional<QStringList> coverUrls;

    static PlaylistItem fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
};

struct PlaylistResponse {
    std::optional<qint64> code;
    std::optional<QString> message;
    QList<PlaylistItem> playlists;

    static PlaylistResponse fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    static PlaylistResponse defaultValue();
};
