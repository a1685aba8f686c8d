/*
 * Plain records for Kugou songs and collections, carried as alternatives of FavoriteResourceRef.
 */
#pragma once

#include <QtCore/QString>

// What a Kugou entry points at.
struct KugouSongFavoriteRef {
    // Serves as the entry's source id, and so ends its stable key.
    QString songId;
    QString title;
    QString artist;
    QString album;
    QString coverUrl;
    QString qualityLabel;
    qint64 durationMs = 0;
    QString extraId;
};
struct KugouCollectionFavoriteRef {
    QString id;
    QString extraId;
    QString singerId;
    QString singerName;
    QString coverUrl;
    QString intro;
    QString publishTime;
    QString qualityLabel;
    qint64 songCount = 0;
    bool isSelfBuilt = false;
};
