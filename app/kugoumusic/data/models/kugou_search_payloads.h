#pragma once

#include "kugoumusic/data/models/kugou_search_result_models.h"

#include <QtCore/QList>
#include <QtCore/QtGlobal>

// The answers of a Kugou catalogue search: one page of one kind, or the composite of songs,
// albums and playlists.

// One page of a search: the named entries, the service's total (0 when it gives none) and the
// number of entries the reply held before the nameless ones were dropped, which tells the
// caller whether more pages exist when the total is 0.
template <class T>
struct KugouSearchPagePayload {
    QList<T> items;
    qint64 total = 0;
    qint64 rawCount = 0;
};

struct KugouSearchCompositePayload {
    QList<KugouSong> songs;
    QList<KugouSearchAlbum> albums;
    QList<KugouSearchPlaylist> playlists;
};
