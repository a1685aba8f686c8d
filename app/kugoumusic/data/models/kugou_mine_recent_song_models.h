#pragma once

#include "kugoumusic/data/models/kugou_song_singer.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The signed-in Kugou user's recent plays, as the service's parsers make them. Texts are trimmed
// and never absent (empty when the reply has none), integers are 0 when the reply has none,
// picture addresses are https. Field order is the reply tables' order.

// The signed-in user's recent plays, newest first.
struct KugouMineRecentSong {
    QString songId;
    QString songName;
    QString singerId;
    QString singerName;
    QString albumId;
    QString albumName;
    QString coverUrl;
    QString qualityLabel;
    qint64 duration = 0;
    QList<KugouSongSinger> singers;
};

struct KugouMineRecentSongsPayload {
    qint64 count = 0;
    QList<KugouMineRecentSong> songs;
};
