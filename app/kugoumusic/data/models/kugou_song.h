#pragma once

#include "kugoumusic/data/models/kugou_song_singer.h"

#include <QtCore/QList>
#include <QtCore/QString>

// A Kugou song as a catalogue search, a category and the user's recent plays list it, made by
// the service's parsers (each reply has its own reader). Texts are trimmed and never absent
// (empty when the reply has none), integers are 0 when the reply has none, picture addresses are
// https. Field order is the reply tables' order.
struct KugouSong {
    QString songId;
    QString songName;
    QString singerId;
    QString singerName;
    QString albumId;
    QString albumName;
    QString coverUrl;
    QString qualityLabel;
    qint64 duration = 0;  // as the service sends it, no unit conversion
    QList<KugouSongSinger> singers;
};
