#pragma once

#include "neteasemusic/data/models/netease_track_quality.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One song row of a playlist, album, chart or daily list.
struct NetEasePlaylistSong {
    // The row's key. A record without an id gets "song_" and a stable hash of its name; such a
    // song has no service id (see hasServiceId) and is never sent to the player.
    QString id;
    QString name;
    // Artist names joined with "/".
    QString artist;
    QString coverUrl;
    bool liked = false;
    // Membership is needed to play it.
    bool vip = false;
    // The record offers a high-quality file.
    bool highQuality = false;
    std::optional<NetEaseTrackQualityLevel> qualityLevel;
    bool isSpatialAudio = false;
    // False when the id above was made from the name.
    bool hasServiceId = true;

    // The id to play, queue or act on; empty for a song without a service id.
    QString serviceId() const { return hasServiceId ? id : QString(); }

    bool operator==(const NetEasePlaylistSong &) const = default;
};

// The detail of a playlist, album, chart or the daily list.
struct NetEasePlaylistDetail {
    QString id;
    QString title;
    // The playlist creator's nickname, or the album's artists.
    QString subtitle;
    QString coverUrl;
    // Creation date (playlists) or publish date (albums) as year.MM.dd.
    std::optional<QString> dateText;
    QList<NetEasePlaylistSong> songs;
    // The raw song records of the answer, before mapping and de-duplication; 0 when no answer
    // was paged.
    int pageRecordCount = 0;
    std::optional<bool> hasMore;
    // The service's total number of songs.
    std::optional<qint64> total;

    bool operator==(const NetEasePlaylistDetail &) const = default;
};
