#pragma once

#include "data/models/music_model.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// What an entry of the player's library or its recently played list points at.
struct LocalSongFavoriteRef {
    MusicModel music;
};
struct LocalCollectionFavoriteRef {
    QString id;
    QString lookupName;
    QString artist;
    QString coverUrl;
    qint64 songCount = 0;
    QStringList coverUrls;
};
struct RecentSongFavoriteRef {
    MusicModel music;
    qint64 recordId = 0;
    bool isRemovable = false;
};
