#pragma once

#include "kugoumusic/data/models/kugou_album.h"

#include <QtCore/QList>
#include <QtCore/QString>

// Kugou's curated albums and their filter tags, as the service's parsers make them. Texts are
// trimmed and never absent (empty when the reply has none), integers are 0 when the reply has
// none, picture addresses are https. Field order is the reply tables' order.

struct KugouFeaturedAlbumTag {
    QString tagId;
    QString tagName;
};

struct KugouFeaturedAlbumTagGroup {
    QString groupId;
    QString groupName;
    bool multipleChoice = false;
    QList<KugouFeaturedAlbumTag> tags;
};

// A curated album: the album as the category lists have it, with its style tag and chart name.
struct KugouFeaturedAlbum : KugouAlbum {
    QString styleTag;
    QString rankName;
};

struct KugouFeaturedAlbumPayload {
    QList<KugouFeaturedAlbum> albums;
    qint64 total = 0;
};
