/*
 * Declares the reply that lists collected artists and the record for one of them, both convertible
 * from and to ordered JSON. A default-built reply has code -1, no message and no records.
 */
#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// The artists collected lately; the reader is strict.

struct RecentlyCollectedArtistItem {
    QString artist;
    QString singerPhoto;
    qint64 songNum = 0;

    static RecentlyCollectedArtistItem fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    QString displayArtist() const;
};

struct RecentlyCollectedArtistsResponse {
    qint64 code = -1;
    QString message;
    QList<RecentlyCollectedArtistItem> data;

    static RecentlyCollectedArtistsResponse fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
};
