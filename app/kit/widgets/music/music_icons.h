#pragma once

#include <QtGui/QColor>

class QPainter;
class QRectF;
class QString;
struct ThemePalette;

// The vector icons of the song lists and their sheets, drawn at any size and pixel ratio.
class MusicIcons {
public:
    enum class Icon {
        heartOn, heartOff, more, playNext, queueAdd, playlist, info, remove, play, viewGrid, viewList, sort, search,
        addSource, back, chevron, person, album, check, close, musicNote,
    };
    static void paint(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color);
    // The small mark of a record's origin at the bottom-left of its cover: the service's letter on its
    // colour, or a note when there is no letter.
    static void paintOriginBadge(QPainter &painter, const QRectF &cover, const QColor &fill, const QString &letter, const ThemePalette &p);
    // The filled heart's own red.
    static QColor heartRed() { return QColor::fromRgba(0xFFFF4D5E); }
};
