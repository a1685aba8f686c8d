#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// The albums the signed-in Kugou user collected and the singers they follow.

// One album the signed-in user collected.
struct KugouMineFavoriteAlbum {
    QString albumId;
    QString albumName;
    QString coverUrl;
    QString singerId;
    QString singerName;
    QString intro;
    QString qualityLabel;
    QString publishTime;
    QString albumExtraId;
    qint64 songCount = 0;
};

struct KugouMineFavoriteAlbumPayload {
    qint64 total = 0;
    QList<KugouMineFavoriteAlbum> albums;
};

// One singer the signed-in user follows.
struct KugouMineFavoriteSinger {
    QString singerId;
    QString singerName;
    QString avatarUrl;
};

struct KugouMineFavoriteSingerPayload {
    qint64 total = 0;
    QList<KugouMineFavoriteSinger> singers;
};
