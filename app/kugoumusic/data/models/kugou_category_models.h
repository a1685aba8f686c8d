#pragma once

#include "kugoumusic/data/models/kugou_song_singer.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The Kugou category library: its categories and a category's songs and albums, as the service's
// parsers make them. Texts are trimmed and never absent (empty when the reply has none),
// integers are 0 when the reply has none, picture addresses are https. Field order is the reply
// tables' order.

struct KugouCategory {
    QString categoryId;
    QString name;
    QString coverUrl;
};

struct KugouCategorySong {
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

struct KugouCategoryAlbum {
    QString albumId;
    QString albumName;
    QString singerName;
    QString coverUrl;
    QString qualityLabel;
    QString publishTime;
    QString publishYear;
    QString intro;
};
