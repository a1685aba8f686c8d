#pragma once

#include "kugoumusic/data/models/kugou_category_models.h"
#include "kugoumusic/data/models/kugou_song_singer_dto.h"

#include <QtCore/QList>
#include <QtCore/QString>

// A Kugou singer's profile, songs and albums, as the service's parsers make them. Texts are
// trimmed and never absent (empty when the reply has none), integers are 0 when the reply has
// none, picture addresses are https. Field order is the reply tables' order.

// A singer's albums read exactly like a category's.
using KugouSingerAlbumDto = KugouCategoryAlbumDto;

struct KugouSingerInfoDto {
    QString singerName;
    QString avatarUrl;
    QString intro;
    qint64 songCount = 0;
};

struct KugouSingerSongDto {
    QString songId;
    QString songName;
    QString singerName;
    QString albumId;
    QString albumName;
    QString coverUrl;
    QString qualityLabel;
    QList<KugouSongSingerDto> singers;
};

struct KugouSingerSongsPayload {
    QList<KugouSingerSongDto> songs;
    qint64 total = 0;
};
