#pragma once

#include "kugoumusic/data/models/kugou_song_singer.h"

#include <QtCore/QList>
#include <QtCore/QString>

// A Kugou album's detail and its songs, as the service's parsers make them. Texts are trimmed
// and never absent (empty when the reply has none), integers are 0 when the reply has none,
// picture addresses are https. Field order is the reply tables' order.

struct KugouAlbumSong {
    QString songId;
    QString songName;
    QString singerName;
    QString qualityLabel;
    QList<KugouSongSinger> singers;
};

struct KugouAlbumDetail {
    QString albumName;
    QString coverUrl;
    QString singerName;
    QString singerId;
    QString singerAvatarUrl;
    QString intro;
    QString qualityLabel;
    QString publishTime;
    QString albumExtraId;
    QList<KugouAlbumSong> songs;
};
