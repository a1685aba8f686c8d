#pragma once

#include "kugoumusic/data/models/kugou_song_singer.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The songs of a Kugou playlist and of the user's favourite songs, as the service's parsers make
// them. Texts are trimmed and never absent (empty when the reply has none), integers are 0 when
// the reply has none, picture addresses are https. Field order is the reply tables' order.

// A song of a playlist; the favourite-song lists fill the same record.
struct KugouPlaylistSong {
    QString songId;
    QString songName;
    QString singerName;
    QString albumId;
    QString albumName;
    QString coverUrl;
    QString singerId;
    QString qualityLabel;
    qint64 duration = 0;
    QString songExtraId;
    QList<KugouSongSinger> singers;
};

// A page of the user's favourite songs with the app's recent changes laid over it.
struct KugouMineFavoriteSongsPayload {
    qint64 total = 0;
    QStringList coverUrls;
    QList<KugouPlaylistSong> songs;
};
