#pragma once

#include <QtGui/QColor>

class QPainter;
class QRectF;

// The vector icons of the song lists and their sheets, drawn at any size and pixel ratio.
class MusicIcons {
public:
    enum class Icon {
        heartOn, heartOff, more, playNext, queueAdd, playlist, info, remove, play, viewGrid, viewList, sort, search,
        addSource, back, chevron, person, album, check, close, musicNote,
    };
    static void paint(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color);
    // The filled heart's own red.
    static QColor heartRed() { return QColor::fromRgba(0xFFFF4D5E); }
};
