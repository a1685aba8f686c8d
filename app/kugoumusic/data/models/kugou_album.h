#pragma once

#include <QtCore/QString>

// A Kugou album as a category, a singer and the home perfection shelf list it, made by the
// service's parsers (each reply has its own reader). Texts are trimmed and never absent (empty
// when the reply has none), picture addresses are https. Field order is the reply tables' order.
struct KugouAlbum {
    QString albumId;
    QString albumName;
    QString singerName;
    QString coverUrl;
    QString qualityLabel;
    QString publishTime;
    QString publishYear;
    QString intro;
};
