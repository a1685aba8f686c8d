#pragma once

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;
class QRectF;

// The text a drawn cover or avatar carries, laid out in its box. Lines break only where a word
// ends (at a space, or between two ideographs), never inside a word. The font shrinks from its
// size a pixel at a time, no smaller than the smallest size given, until the widest word fits the
// box and the last line keeps more than an ellipsis; a word still wider at that size is cut at its
// end with an ellipsis, and so is the text that runs past the last line.
struct CoverLabelLayout {
    QFont font;
    // Each line's text, trimmed; a cut line ends with an ellipsis.
    QStringList lines;
    // Where each line begins in the trimmed text.
    QList<qsizetype> starts;
    double lineHeight = 0;

    static CoverLabelLayout lay(const QString &text, const QFont &font, double width, int maxLines, double smallestPixelSize);
    // Draws the lines from the box's top, or standing on its bottom with Qt::AlignBottom; each
    // line aligned by the horizontal flags given.
    void paint(QPainter &painter, const QRectF &box, const QColor &color, Qt::Alignment alignment) const;
};
