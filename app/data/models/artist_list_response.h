/*
 * Holds the artist list reply and its entries, both convertible from and to JSON. A default-made
 * reply carries code -1 and no entries, so it differs from one that was read with another code.
 */
#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// The library browser's artists; the reader is strict.

struct ArtistItem {
    qint64 id = 0;
    QString name;
    qint64 songCount = 0;
    qint64 albumCount = 0;
    std::optional<QString> singerPhoto;
    bool isArtistFollowed = false;
    std::optional<QString> firstLetter;

    static ArtistItem fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    // Empty text counts as no photo; after true, singerPhoto can be dereferenced.
    bool hasPhoto() const { return singerPhoto && !singerPhoto->isEmpty(); }
};

struct ArtistListResponse {
    qint64 code = -1;
    QString message;
    QList<ArtistItem> data;
    qint64 total = 0;

    static ArtistListResponse fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    static ArtistListResponse defaultValue();
};
