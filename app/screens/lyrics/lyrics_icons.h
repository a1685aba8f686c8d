#pragma once

#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

// The line icons of the lyrics view: one stroke set on a 24-unit grid, tinted by state.
class LyricsIcons {
public:
    enum class Icon { ai, search, settings, karaoke, more, seekArrow, explanation, encyclopedia, globe, close, back };
    static void paint(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color);
};
