/*
 * Holds the collected albums of one reply and derives usable names and covers from their raw
 * fields. Each raw field of an album is optional, so code that reads one directly must handle its
 * absence.
 */
#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// The favourite album collection; the reader is strict.

struct CollectAlbumsItem {
    std::optional<QString> albumName;
    std::optional<QString> singerName;
    std::optional<QString> singerPhoto;
    std::optional<QString> coverArt;
    std::optional<qint64> songNum;

    static CollectAlbumsItem fromJson(const nlohmann::ordered_json &map);
    static std::optional<qint64> _songNumFromJson(const nlohmann::ordered_json *value);
    nlohmann::ordered_json toJson() const;

    std::optional<QString> normalizedAlbumName() const;
    QString displayAlbumName() const;
    std::optional<QString> albumLookupName() const;
    std::optional<QString> effectiveCoverArt() const;
};

struct CollectAlbumsResponse {
    // A reply that was never filled keeps -1.
    qint64 code = -1;
    QList<CollectAlbumsItem> data;
    // Optional, so a reply without a message can be told from one whose message is empty.
    std::optional<QString> message;

    static CollectAlbumsResponse fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    static CollectAlbumsResponse defaultValue();
};
