/*
 * Holds one album record that converts from and to JSON; cover, artist and first letter can be
 * absent, which differs from empty text.
 */
#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

struct AlbumItem {
    qint64 id = 0;
    QString name;
    QString path;
    qint64 trackCount = 0;
    qint64 lastModified = 0;
    std::optional<QString> coverArt;
    std::optional<QString> artist;
    qint64 addalbum = 0;
    std::optional<QString> firstLetter;

    static AlbumItem fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
};
