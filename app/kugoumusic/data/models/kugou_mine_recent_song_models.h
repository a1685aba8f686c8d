#pragma once

#include "kugoumusic/data/models/kugou_song.h"

#include <QtCore/QList>

// The signed-in Kugou user's recent plays, as the service's parsers make them. Texts are trimmed
// and never absent (empty when the reply has none), integers are 0 when the reply has none,
// picture addresses are https. Field order is the reply tables' order.

struct KugouMineRecentSongsPayload {
    qint64 count = 0;
    QList<KugouSong> songs;  // newest first
};
