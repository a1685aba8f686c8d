#pragma once

#include <QtCore/QString>

#include <optional>

// The one item record of the cloud-music layer: a song, album, artist, playlist, top list or
// quick entry, as shown, passed between screens and sent to the device.
struct NetEaseOpenApiCard {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    QString coverUrl;
    QString resourceType = QStringLiteral("song");
    // Grouping or source category given by whoever built the card; none for search cards.
    std::optional<QString> category;
    // The song id to play; none when no song id was found.
    std::optional<QString> extSongId;
    // Artist names joined by "/".
    std::optional<QString> artist;
    bool vipPlayFlag = false;
    bool isSpatialAudio = false;
};
