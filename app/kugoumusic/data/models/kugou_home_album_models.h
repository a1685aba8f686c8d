#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// The albums of the Kugou home recommendation: the hot ones and the perfection shelf, as the
// service's parsers make them. Texts are trimmed and never absent (empty when the reply has
// none), integers are 0 when the reply has none, picture addresses are https. Field order is the
// reply tables' order.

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

struct KugouHomePerfectionAlbum {
    QString albumId;
    QString albumName;
    QString singerName;
    QString coverUrl;
    QString qualityLabel;
    QString publishTime;
    QString publishYear;
    QString intro;
};
