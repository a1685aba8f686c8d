#pragma once

#include "neteasemusic/data/models/netease_track_quality.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One of the first songs of a chart, shown on its card.
struct NetEaseToplistPreviewSong {
    QString title;
    QString artist;
    QString coverUrl;
    bool operator==(const NetEaseToplistPreviewSong &) const = default;
};

// The one item record of the cloud-music layer: a song, album, artist, playlist, top list or
// quick entry, as shown, passed between screens and sent to the device.
struct NetEaseCard {
    // The image a card shows when its record has none.
    static constexpr char kPlaceholderCover[] = "assets/images/icon_home_album.png";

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
    // The track's best quality; none when nothing tells.
    std::optional<NetEaseTrackQualityLevel> qualityLevel;
    // The track has a spatial (Dolby) version.
    bool isSpatialAudio = false;
    // Preview tracks of a top-list card; empty otherwise.
    QList<NetEaseToplistPreviewSong> previewSongs;

    bool operator==(const NetEaseCard &) const = default;
};
