#pragma once

#include "kugoumusic/data/models/kugou_album.h"
#include "kugoumusic/data/models/kugou_song_singer.h"

#include <QtCore/QList>
#include <QtCore/QString>

// A Kugou singer's profile, songs and albums, as the service's parsers make them. Texts are
// trimmed and never absent (empty when the reply has none), integers are 0 when the reply has
// none, picture addresses are https. Field order is the reply tables' order.

struct KugouSingerProfile {
    QString singerName;
    QString avatarUrl;
    QString intro;
    qint64 songCount = 0;
};

struct KugouSingerSong {
    QString songId;
    QString songName;
    QString singerName;
    QString albumId;
    QString albumName;
    QString coverUrl;
    QString qualityLabel;
    QList<KugouSongSinger> singers;
};

struct KugouSingerSongsPayload {
    QList<KugouSingerSong> songs;
    qint64 total = 0;
};
