#pragma once

#include "neteasemusic/data/models/netease_card.h"
#include "neteasemusic/data/models/netease_playlist_detail.h"

// An artist as its page shows it: the first page of songs and the first albums.
struct NetEaseArtistDetail {
    QString id;
    QString name;
    QString coverUrl;
    // One line: the name, the song count and the album count.
    QString description;
    QList<NetEasePlaylistSong> songs;
    QList<NetEaseCard> albums;
    bool operator==(const NetEaseArtistDetail &) const = default;
};
