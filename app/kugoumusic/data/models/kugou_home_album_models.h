#pragma once

#include "kugoumusic/data/models/kugou_album.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// The albums of the Kugou home recommendation, as the service's parsers make them: the hot ones
// here, the perfection shelf's as KugouAlbum. Texts are trimmed and never absent (empty when the
// reply has none), picture addresses are https. Field order is the reply tables' order.

struct KugouHomeAlbum {
    QString albumId;
    QString albumName;
    QString singerName;
    QString coverUrl;
    QString qualityLabel;
    QString publishTime;
    QString intro;
    QStringList supportQualities;
};
