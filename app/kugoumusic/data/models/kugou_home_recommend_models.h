#pragma once

#include "kugoumusic/data/models/kugou_home_album_models.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The Kugou home recommendation as the home page reads it: banners, editors' picks, playlists
// and the album shelves, made by the service's parsers. Texts are trimmed and never absent
// (empty when the reply has none), integers are 0 when the reply has none, picture addresses are
// https. Field order is the reply tables' order.

struct KugouHomeBanner {
    QString title;
    QString imageUrl;
    QString resourceId;
    qint64 resourceType = 0;
    QString intro;
};

struct KugouHomeEditorPick {
    QString title;
    QString imageUrl;
    QString intro;
    QString resourceId;
    qint64 resourceType = 0;
};

struct KugouHomePlaylist {
    QString playlistId;
    QString playlistName;
    QString intro;
    QString coverUrl;
};

struct KugouHomeRecommendPayload {
    QList<KugouHomeBanner> banners;
    QList<KugouHomeAlbum> hotAlbums;
    QList<KugouHomeEditorPick> editorsPicks;
    QList<KugouAlbum> perfectionAlbums;
    QList<KugouHomePlaylist> playlists;
};
