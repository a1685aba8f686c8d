#pragma once

#include "kugoumusic/data/models/kugou_album.h"
#include "kugoumusic/data/models/kugou_song.h"

#include <QtCore/QString>

// The Kugou category library: its categories, as the service's parsers make them, and a
// category's songs and albums (KugouSong, KugouAlbum). Texts are trimmed and never absent (empty
// when the reply has none), picture addresses are https. Field order is the reply tables' order.

struct KugouCategory {
    QString categoryId;
    QString name;
    QString coverUrl;
};
