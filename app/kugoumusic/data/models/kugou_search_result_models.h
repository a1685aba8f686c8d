#pragma once

#include "kugoumusic/data/models/kugou_song.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The songs, singers, albums and playlists a Kugou catalogue search finds, as the service's
// parsers make them. Texts are trimmed and never absent (empty when the reply has none),
// integers are 0 when the reply has none, picture addresses are https. Field order is the reply
// tables' order.

struct KugouSearchSinger {
    QString singerId;
    QString singerName;
    QString avatarUrl;
    QString intro;
    QString shortIntro;
};

struct KugouSearchAlbum {
    QString albumId;
    QString albumName;
    QString singerName;  // every singer's name, joined by " / "
    QString coverUrl;
    QString intro;
    QString qualityLabel;
    QString publishTime;
    qint64 songCount = 0;
};

struct KugouSearchPlaylist {
    QString playlistId;
    QString playlistName;
    QString coverUrl;
    QString intro;
    qint64 songCount = 0;
    QString authorName;
};
