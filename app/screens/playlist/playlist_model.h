#pragma once

#include "data/models/playlist_response.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// One of the player's user playlists as the playlist pages keep it.
struct PlaylistModel {
    QString id;        // the decimal text of the player's integer id
    QString name;
    qint64 songCount = 0;
    QString coverUrl;  // always the default cover picture
    QStringList coverUrls; // song paths on the player whose covers stand for the playlist

    static inline const QString kDefaultCover = QStringLiteral("assets/images/icon_music_cover.webp");
    static PlaylistModel fromItem(const PlaylistItem &item);
};
