#pragma once

#include "kit/widgets/common/card.h"
#include "kit/widgets/common/painted_list_delegate.h"

#include <QtGui/QImage>

#include <functional>
#include <optional>

// One line of text under a card's cover, as wide as the cover.
struct CardTextLine {
    QFont font;
    bool themeFont = false; // the list's title or subtitle font in place of font
    QColor color;           // invalid: the palette's primary (title) or secondary text
    QColor markedColor;     // valid: the colour while the card is marked
    // From the bottom of the line above (the title: of the cover); fromCover >= 0 places the line
    // that far below the cover's bottom instead.
    double gap = 8;
    int fromCover = -1;
    int height = 0;           // 0: the font's height
    int trailingReserve = 0;  // kept free at the trailing edge (the heart's place)
    bool elide = true;
    bool centred = false;
    bool clip = false;        // cut at its box (a text without an ellipsis stops at the card's edge)
    int flags = 0;            // further text flags
    // Draws the text in its box in place of the painter's own drawing (lines kept shaped between
    // frames); the pen is set, the text as the source gave it.
    std::function<void(QPainter &, const QRectF &, const QString &, bool rtl)> draw;
    int inset = 0; // kept free at both ends of the line
};

// How a family of cards looks: the cover's box, shape and fallback, the lights and marks over it,
// the lines under it. The cell is the cover with an inset before it or a gap after it.
struct CardLook {
    QSize cell;        // the delegate's size hint
    QSize cover;       // empty: a square as wide as the cell less the inset on both sides
    int inset = 0;     // the cover's distance from the cell's leading and top edges
    bool circle = false;
    double radius = 12;
    // The picture drawn stretched into the box (it comes at the box's size), else filled centred.
    bool stretchCover = false;
    // The picture and the fallback come with their corners cut: nothing clips them, and the
    // light under the pointer is drawn in the cover's shape.
    bool precut = false;
    // A light over the cover under the pointer (within its shape), or the cell's rounded back.
    QColor coverHover;
    bool hoverOnFocus = false;
    bool cellHover = false;
    double cellHoverRadius = 8;
    QColor focusRing; // valid: a 2 px ring inside the cover's edge for the keyboard's card
    QColor outline;   // the border of an outlined card
    double dimmedOpacity = 0.42;
    CardTextLine title;
    CardTextLine subtitle;
    // The heart at the trailing end of the second line: its box, and its drawing.
    QSize heart;
    std::function<void(QPainter &, const QRect &, const Card &, const RowPaintContext &)> paintHeart;
    // The cover of a card without a picture, and what lies over a marked cover (both within its shape).
    std::function<void(QPainter &, const QRectF &, const Card &, qreal dpr)> paintFallback;
    std::function<void(QPainter &, const QRectF &, const Card &, const RowPaintContext &, qreal dpr)> paintMark;
    // Drawn over the cover outside its shape (a badge on its corner).
    std::function<void(QPainter &, const QRectF &, const Card &, const RowPaintContext &)> paintOver;

    // A card laid out as a row: the lines stand besideGap past the cover's trailing edge, the title
    // rowMargin below the cell's top, the second line ending rowMargin above the cell's bottom.
    // coverTop (>= 0) moves the cover off the inset's top; heartBox places the heart in the cell.
    int besideGap = -1;
    int rowMargin = 0;
    int coverTop = -1;
    std::function<QRect(const QRect &cell, Qt::LayoutDirection)> heartBox;
};

// Paints one card in a look; a value, usable from tests on a QImage.
class CardPainter {
public:
    explicit CardPainter(CardLook look = {});
    const CardLook &look() const { return m_look; }
    CardLook &look() { return m_look; }

    // The cover's box in a cell, and the heart's.
    QRectF coverRect(const QRect &cell, Qt::LayoutDirection direction, int shift = 0) const;
    QRect heartRect(const QRect &cell, Qt::LayoutDirection direction) const;
    void paint(QPainter &painter, const RowPaintContext &context, const Card &card, qreal dpr) const;

private:
    void paintPlaceholder(QPainter &painter, const RowPaintContext &context) const;
    CardLook m_look;
};

// A cover picture filling the rectangle, centred and cut to it.
void paintCoverImage(QPainter &painter, const QRectF &rect, const QImage &image);
