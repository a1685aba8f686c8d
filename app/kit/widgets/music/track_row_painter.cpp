/*
 * Lays out and paints the rows of track lists and answers which part of a row a point falls on. A
 * painter follows either a built-in Style or a TrackRowLook, and rowHeight, partAt and paint ask
 * for the look first. paint() picks one paint method by style or layout; those methods take their
 * boxes from the same rect helpers partAt tests, so the buttons drawn and the areas tapped move
 * together. Boxes are mostly worked out left to right and then mirrored once for right-to-left
 * rows. Moving marks depend on the context's nowMs alone, so they advance only when the row is
 * painted again.
 */
#include "kit/widgets/music/track_row_painter.h"

#include "kit/theme/pixel_font.h"
#include "kit/theme/player_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/card_painter.h"
#include "kit/widgets/common/playing_marks.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

namespace track_row_paint {

// Reflects a box across the middle of the row, so its distance from the left edge becomes its
// distance from the right one. QRect's right() is the last pixel inside, so no extra 1 is needed:
// in a row of pixels 0 to 299, a 48 wide box at 16 ends at 63 and lands at 0 + 299 - 63 = 236,
// ending at 283, again 16 pixels from the edge. A second call undoes the first, so a box must be
// mirrored once.
QRect mirrored(const QRect &r, const QRect &within, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft)
        return r;
    return QRect(within.left() + within.right() - r.right(), r.top(), r.width(), r.height());
}

// The outline and the text of the badges in the cover and indexed styles; the search result has a
// tone of its own.
QColor bronze() { return QColor::fromRgba(0xFFC89B5C); }

QColor moreColor(const ThemePalette &pal)
{
    return pal.isWhite ? QColor::fromRgba(0xFF616161) : QColor::fromRgba(0xFFBDBDBD);
}

// The secondary text colour at 14% opacity, so the placeholder shapes follow the theme and let the
// row's background through.
QColor placeholderTint(const ThemePalette &palette)
{
    QColor tint = palette.secondaryText;
    tint.setAlphaF(0.14);
    return tint;
}

} // namespace track_row_paint

// The icon callback is used by the cdTrack style alone and may be empty; paintCdTrack checks it
// before calling.
TrackRowPainter::TrackRowPainter(Style style, IconPainter icon)
    : m_style(style)
    , m_icon(std::move(icon))
{
}

// The style given here is just a filler: with a look set, rowHeight, partAt and paint return
// before they reach their switch on m_style.
TrackRowPainter::TrackRowPainter(TrackRowLook look)
    : m_style(Style::cover)
    , m_look(std::move(look))
{
}

int TrackRowPainter::rowHeight() const
{
    if (m_look)
        return m_look->height;
    switch (m_style) {
    case Style::cover:
        return kCoverHeight;
    case Style::indexed:
        return kIndexedHeight;
    case Style::cdTrack:
        return kCdTrackHeight;
    case Style::history:
        return kHistoryHeight;
    case Style::searchResult:
        return kSearchResultHeight;
    }
    // Reached only by a value outside the enumerators; the switch has no default, which lets a
    // compiler warn when a new style is left out.
    return kCoverHeight;
}

// ---- Parts.

QRect TrackRowPainter::coverRect(const QRect &rect, Qt::LayoutDirection direction)
{
    // 16 pixels in from the leading edge and centred in the height. paintCover and
    // paintPlaceholder both take this box, so a row does not jump when its track arrives.
    const QRect r(rect.left() + 16, rect.top() + (rect.height() - kCover) / 2, kCover, kCover);
    return track_row_paint::mirrored(r, rect, direction);
}

QRect TrackRowPainter::moreRect(const QRect &rect, Qt::LayoutDirection direction)
{
    // The button's width plus 8 pixels of slack on both sides, over the whole row height, to be
    // easier to hit. The box stops 9 pixels short of the trailing edge: in a row ending at pixel
    // 299 its last column is 290, and a tap on 291 to 299 counts as the row.
    const QRect r(rect.right() - 16 - kMoreWidth - 8, rect.top(), kMoreWidth + 16, rect.height());
    return track_row_paint::mirrored(r, rect, direction);
}

QRect TrackRowPainter::favoriteRect(const QRect &rect, Qt::LayoutDirection direction, bool showFavorite)
{
    if (!showFavorite)
        return QRect();
    // The "more" box is taken left to right here although the row may not be, because the result
    // is mirrored as a whole at the end. Asking for it in the row's direction would mirror twice.
    // The heart's box ends on the pixel before "more" begins, so the two never share a tap.
    const QRect more = moreRect(rect, Qt::LeftToRight);
    const QRect r(more.left() - kFavoriteWidth, rect.top(), kFavoriteWidth, rect.height());
    return track_row_paint::mirrored(r, rect, direction);
}

QRect TrackRowPainter::indexedMoreRect(const QRect &rect, Qt::LayoutDirection direction)
{
    // 40 pixels wide, starting 48 before the row's last pixel; paintIndexed keeps 60 pixels free
    // of text at this end for it.
    return track_row_paint::mirrored(QRect(rect.right() - 16 - 32, rect.top(), 40, rect.height()), rect, direction);
}

QRect TrackRowPainter::closeRect(const QRect &rect, Qt::LayoutDirection direction)
{
    // 28 by 32 pixels around the row's middle line. Right to left it starts at the row's left
    // edge; paintHistory keeps 36 pixels clear on that side, the button and 8 more.
    const QRect r(rect.right() - 28, rect.center().y() - 16, 28, 32);
    return direction == Qt::RightToLeft ? QRect(rect.left(), r.top(), 28, 32) : r;
}

QRect TrackRowPainter::resultMoreRect(const QRect &rect, Qt::LayoutDirection direction)
{
    return track_row_paint::mirrored(QRect(rect.right() - 36, rect.top(), 36, rect.height()), rect, direction);
}

// Turns a point into the part a tap there means. The direction and showFavorite must be those the
// row was painted with, or the answer belongs to another place. Small buttons are tested first,
// and what is left of the rectangle is the row itself.
TrackRowPainter::Part TrackRowPainter::partAt(const QRect &rect, Qt::LayoutDirection direction, bool showFavorite,
                                              const QPoint &pos) const
{
    if (!rect.contains(pos))
        return Part::none;
    // The same rectangle paintLook centres its icon or dots in, so a look that moves its button
    // moves the tap area with it. The row's own showMore is not known here; the caller has to
    // weigh it.
    if (m_look)
        return lookMoreRect(rect, direction).contains(pos) ? Part::more : Part::row;
    switch (m_style) {
    case Style::cover:
        if (moreRect(rect, direction).contains(pos))
            return Part::more;
        // The heart counts only when it is shown; otherwise its place belongs to the row, just as
        // paintCover then lets the text run into it.
        if (showFavorite && favoriteRect(rect, direction, true).contains(pos))
            return Part::favorite;
        return Part::row;
    case Style::indexed:
        return indexedMoreRect(rect, direction).contains(pos) ? Part::more : Part::row;
    case Style::history:
        return closeRect(rect, direction).contains(pos) ? Part::close : Part::row;
    case Style::searchResult:
        return resultMoreRect(rect, direction).contains(pos) ? Part::more : Part::row;
    case Style::cdTrack:
        return Part::row;
    }
    return Part::row;
}

// ---- Painting.

void TrackRowPainter::paint(QPainter &painter, const RowPaintContext &context, const TrackRow &row) const
{
    // Tile and mixed rows paint their own background and trailing icon, so they skip paintLook,
    // which would draw its light under them and its "more" over them.
    if (m_look) {
        if (m_look->layout == TrackRowLook::Layout::tile)
            paintTileRow(painter, context, row, QRectF(context.rect));
        else if (m_look->layout == TrackRowLook::Layout::mixed)
            paintMixedRow(painter, context, row);
        else
            paintLook(painter, context, row);
        return;
    }
    switch (m_style) {
    case Style::cover:
        paintCover(painter, context, row);
        return;
    case Style::indexed:
        paintIndexed(painter, context, row);
        return;
    case Style::cdTrack:
        paintCdTrack(painter, context, row);
        return;
    case Style::history:
        paintHistory(painter, context, row);
        return;
    case Style::searchResult:
        paintSearchResult(painter, context, row);
        return;
    }
}

// Paints into a rectangle that may lie on fractions of a pixel. Only the tile layout can use the
// fractions; the others get the rectangle rounded to whole pixels and go through the plain
// paint().
void TrackRowPainter::paint(QPainter &painter, const RowPaintContext &context, const TrackRow &row, const QRectF &rect) const
{
    if (m_look && m_look->layout == TrackRowLook::Layout::tile)
        return paintTileRow(painter, context, row, rect);
    // The context is copied because it comes in const and just its rectangle has to change.
    RowPaintContext rounded = context;
    rounded.rect = rect.toRect();
    paint(painter, rounded, row);
}

// Paints the shape of a cover row without its track: a rounded square and two bars where the title
// and the subtitle will be. It takes the cover style's geometry, so it suits rows of that style.
void TrackRowPainter::paintPlaceholder(QPainter &p, const RowPaintContext &c) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(track_row_paint::placeholderTint(c.palette));
    p.drawRoundedRect(QRectF(coverRect(c.rect, c.direction)), 6, 6);
    const int textStart = c.rect.left() + 16 + kCover + 12;
    // The bars are measured left to right, from the cover to 4 pixels before "more", and mirrored
    // one by one when drawn. The clamp keeps a very narrow row from asking for a negative width.
    const int textWidth = std::max(0, moreRect(c.rect, Qt::LeftToRight).left() - 4 - textStart);
    // Multiplying before dividing keeps the whole-number result close: a text width of 200 gives a
    // title bar of 90 and a subtitle bar of 60.
    const QRect title(textStart, c.rect.top() + 17, textWidth * 9 / 20, 10);
    const QRect subtitle(textStart, c.rect.top() + 37, textWidth * 3 / 10, 8);
    for (const QRect &line : {title, subtitle})
        p.drawRoundedRect(QRectF(track_row_paint::mirrored(line, c.rect, c.direction)), 4, 4);
    p.restore();
}

void TrackRowPainter::paintCover(QPainter &p, const RowPaintContext &c, const TrackRow &row) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const ThemePalette &pal = c.palette;
    const bool busy = row.mark == TrackMark::busy;
    // Pressed wins over hovered. Focus lights the row only while the view itself has the keyboard,
    // so a list left behind does not keep a lit row.
    if (c.pressed)
        p.fillRect(c.rect, pal.rowPressed);
    else if (c.hovered || (c.focused && c.viewHasFocus))
        p.fillRect(c.rect, pal.rowHover);

    // Cover.
    const QRectF cover = coverRect(c.rect, c.direction);
    // The clip rounds everything laid on the cover, the busy veil and the spinner included. It
    // needs a save of its own: still set further down, it would cut away the buttons and the
    // texts.
    QPainterPath clip;
    clip.addRoundedRect(cover, 6, 6);
    p.save();
    p.setClipPath(clip);
    // A dark ground under the image, seen through covers with transparent parts.
    p.fillRect(cover, QColor::fromRgba(0xFF424242));
    if (!row.cover.isNull())
        paintCoverImage(p, cover, row.cover);
    else
        MusicItemWidget::paintDefaultCover(p, cover, row.title);
    // A song being prepared is dimmed and gets a spinner, whose angle comes from nowMs; the list
    // must repaint for it to turn.
    if (busy) {
        p.fillRect(cover, QColor(0, 0, 0, 115));
        const QRectF spin(cover.center().x() - 11, cover.center().y() - 11, 22, 22);
        MusicItemWidget::paintSpinner(p, spin, c.nowMs, Qt::white);
    }
    p.restore();

    // Trailing buttons.
    const QRect more = moreRect(c.rect, c.direction);
    MusicIcons::paint(p, MusicIcons::Icon::more, QRectF(more.center().x() - 10, more.center().y() - 10, 20, 20), track_row_paint::moreColor(pal));
    const QRect fav = favoriteRect(c.rect, c.direction, row.showFavorite);
    if (row.showFavorite) {
        p.save();
        // The same icon serves both states: full strength for a favourite, faded when it is not.
        // The save around it keeps the opacity off the texts drawn next.
        p.setOpacity(row.favorite ? 1.0 : 0.55);
        // The heart is drawn 4 pixels (8 * 0.5) off the centre of its box, toward the "more"
        // button in either direction. The tap box does not move with it.
        const QRectF heart(fav.center().x() - 10 + (c.direction == Qt::RightToLeft ? -8 : 8) * 0.5, fav.center().y() - 10, 20, 20);
        FavoriteStateIcon::paint(p, heart, row.favorite, pal.primaryText);
        p.restore();
    }

    // Texts.
    const int textStart = 16 + kCover + 12;
    // Starts with no width; setRight below moves the right edge alone, so the text runs from the
    // cover to 4 pixels before the first button. That button is the heart when shown, else "more",
    // both asked left to right because the finished box is mirrored in one go.
    QRect text(c.rect.left() + textStart, c.rect.top() + 10, 0, c.rect.height() - 20);
    const int textEnd = row.showFavorite ? favoriteRect(c.rect, Qt::LeftToRight, true).left() - 4
                                         : moreRect(c.rect, Qt::LeftToRight).left() - 4;
    text.setRight(textEnd);
    text = track_row_paint::mirrored(text, c.rect, c.direction);
    const Qt::Alignment lead = Qt::AlignAbsolute | (c.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);

    const ListRowStyle style = pal.listRowStyle();
    QFont titleFont = style.titleFont;
    p.setFont(titleFont);
    // A busy row takes the accent as well as a playing one, so the tapped song is marked before it
    // sounds.
    p.setPen(row.mark != TrackMark::none ? musicAccentColor() : pal.primaryText);
    const QFontMetrics tm(titleFont);
    const QRect titleRect(text.left(), text.top(), text.width(), tm.height());
    p.drawText(titleRect, lead | Qt::AlignVCenter, elidedInOwnDirection(tm, row.title, titleRect.width()));

    QFont small = style.subtitleFont;
    p.setFont(small);
    const QFontMetrics sm(small);
    // bottom() is the title's last pixel, so adding 4 leaves 3 empty pixels between the lines.
    // Heights come from the fonts of the theme's list style, not from fixed numbers.
    const int lineTop = titleRect.bottom() + 4;
    const int lineH = sm.height() + 2;
    // x is the edge where the next piece of the second line begins. It starts at the reading side
    // and moves inward: rightward left to right, leftward right to left.
    int x = c.direction == Qt::RightToLeft ? text.right() : text.left();
    const int sign = c.direction == Qt::RightToLeft ? -1 : 1;
    // Draws one chip and moves x past it with a gap of 6. A label 30 pixels wide makes a chip of
    // 40: left to right it begins at x and x grows by 46, right to left it begins at x - 40 and x
    // drops by 46. Chips are not limited to the text box; only the subtitle after them gives way.
    auto chip = [&](const QString &label, const QColor &fg, const QColor &bg, bool outlined) {
        const int w = sm.horizontalAdvance(label) + 10;
        QRect r(sign > 0 ? x : x - w, lineTop, w, lineH);
        if (outlined) {
            p.setPen(QPen(fg, 1));
            p.setBrush(Qt::NoBrush);
            // Half a pixel in on each side puts the 1 pixel outline on whole pixels, so it stays
            // crisp.
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(bg);
            p.drawRoundedRect(QRectF(r), 3, 3);
        }
        p.setPen(fg);
        p.drawText(r, Qt::AlignCenter, label);
        x += sign * (w + 6);
    };
    // An absent or blank source tag draws nothing and takes no room. The tag comes before the
    // badges because x only moves one way.
    if (row.sourceTag && !row.sourceTag->trimmed().isEmpty())
        chip(row.sourceTag->trimmed(), musicAccentColor(), QColor(0x52, 0xC8, 0xFF, 38), false);
    for (const QString &badge : row.badges)
        chip(badge, track_row_paint::bronze(), QColor(), true);
    // What the chips left over. With 8 pixels or fewer the subtitle is dropped, since not much
    // more than an ellipsis would fit.
    const int albumWidth = sign > 0 ? text.right() - x : x - text.left();
    if (albumWidth > 8) {
        p.setPen(pal.secondaryText);
        const QRect albumRect(sign > 0 ? x : text.left(), lineTop, albumWidth, lineH);
        p.drawText(albumRect, lead | Qt::AlignVCenter, elidedInOwnDirection(sm, row.subtitle, albumRect.width()));
    }
    p.restore();
}

// Paints a numbered row without a cover: position, title over badges and subtitle, and "more".
// Hover and focus share one light, and only a playing mark changes the colours; a busy row looks
// like a plain one.
void TrackRowPainter::paintIndexed(QPainter &p, const RowPaintContext &c, const TrackRow &row) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const ThemePalette &pal = c.palette;
    const QRect r = c.rect;
    if (c.hovered || c.focused)
        p.fillRect(r, pal.rowHover);
    const bool rtl = c.direction == Qt::RightToLeft;
    const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const ListRowStyle style = pal.listRowStyle();
    const bool playing = row.mark == TrackMark::playing;
    p.setFont(style.subtitleFont);
    p.setPen(playing ? musicAccentColor() : pal.secondaryText);
    p.drawText(track_row_paint::mirrored(QRect(r.left() + 8, r.top(), 40, r.height()), r, c.direction), Qt::AlignCenter, QString::number(row.position));
    // The text begins 56 pixels in, 8 after the number's 40 pixel column, and ends 60 before the
    // row does, which leaves the "more" box and a gap.
    const QRect text = track_row_paint::mirrored(QRect(r.left() + 56, r.top() + 9, r.width() - 56 - 60, r.height() - 18), r, c.direction);
    const QFontMetrics tm(style.titleFont), sm(style.subtitleFont);
    p.setFont(style.titleFont);
    p.setPen(playing ? musicAccentColor() : pal.primaryText);
    p.drawText(QRect(text.left(), text.top(), text.width(), tm.height()), lead | Qt::AlignVCenter,
               elidedInOwnDirection(tm, row.title, text.width()));
    p.setFont(style.subtitleFont);
    int x = rtl ? text.right() : text.left();
    // The second line hangs from the bottom of the text box while the title sits at its top, so
    // any extra row height opens up between them.
    const int lineTop = text.bottom() - sm.height();
    for (const QString &badge : row.badges) {
        const int w = sm.horizontalAdvance(badge) + 10;
        const QRect box(rtl ? x - w : x, lineTop, w, sm.height());
        p.setPen(QPen(track_row_paint::bronze(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.drawText(box, Qt::AlignCenter, badge);
        x += rtl ? -(w + 6) : w + 6;
    }
    // Badges may use up the whole line and leave a negative width; the drawing below clamps it to
    // 0 so that neither the box nor the elision gets one.
    const int width = rtl ? x - text.left() : text.right() - x;
    p.setPen(pal.secondaryText);
    p.drawText(QRect(rtl ? text.left() : x, lineTop, std::max(0, width), sm.height()), lead | Qt::AlignVCenter,
               elidedInOwnDirection(sm, row.subtitle, std::max(0, width)));
    const QRect more = indexedMoreRect(r, c.direction);
    MusicIcons::paint(p, MusicIcons::Icon::more, QRectF(more.center().x() - 10, more.center().y() - 10, 20, 20), track_row_paint::moreColor(pal));
    p.restore();
}

// Paints a disc's track: a padded number, the icon from the callback, and title over artist. Here
// any mark, busy included, gives the number and the title the player's accent.
void TrackRowPainter::paintCdTrack(QPainter &p, const RowPaintContext &c, const TrackRow &row) const
{
    const ThemePalette &pal = c.palette;
    const bool pending = row.mark == TrackMark::busy;
    const bool marked = row.mark != TrackMark::none;
    const bool rtl = c.direction == Qt::RightToLeft;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Two pixels off the top and the bottom keep the rounded light of neighbouring rows 4 pixels
    // apart.
    const QRect r = c.rect.adjusted(0, 2, 0, -2);
    if (c.hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.rowHover);
        p.drawRoundedRect(r, 8, 8);
    }
    // The boxes are built from the inset rectangle but mirrored in the full one. That is sound
    // because the inset leaves left and right as they were.
    auto flip = [&](QRect rect) { return track_row_paint::mirrored(rect, c.rect, c.direction); };
    const QRect number = flip(QRect(r.left() + 4, r.top(), 32, r.height()));
    p.setFont(pal.captionFont());
    p.setPen(marked ? PlayerPalette().accent : pal.secondaryText);
    // Two digits keep the column even: 7 shows as 07, 12 stays 12, and 123 keeps its three digits
    // because padding never cuts.
    p.drawText(number, Qt::AlignCenter, QString::number(row.position).rightJustified(2, u'0'));
    const QRectF icon = flip(QRect(r.left() + 40, r.center().y() - 18, 36, 36));
    if (m_icon)
        m_icon(p, icon);
    // While the song is prepared, a veil and a spinner cover the icon's square, whether or not a
    // callback drew an icon there.
    if (pending) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 140));
        p.drawRoundedRect(icon, 6, 6);
        MusicItemWidget::paintSpinner(p, QRectF(icon.center().x() - 8, icon.center().y() - 8, 16, 16), c.nowMs, QColor(Qt::white));
    }
    // 88 is the icon's start at 40, its 36 pixels and a gap of 12; taking 96 off the width leaves
    // 8 free at the far end. Each line gets half of the box's height.
    const QRect text = flip(QRect(r.left() + 88, r.top() + 8, r.width() - 96, r.height() - 16));
    const Qt::Alignment align = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    p.setFont(pal.bodyFont());
    p.setPen(marked ? PlayerPalette().accent : pal.primaryText);
    const QRect titleRect(text.left(), text.top(), text.width(), text.height() / 2);
    p.drawText(titleRect, align | Qt::AlignVCenter, elidedInOwnDirection(p.fontMetrics(), row.title, titleRect.width()));
    p.setFont(pal.captionFont());
    p.setPen(pal.secondaryText);
    const QRect artistRect(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
    p.drawText(artistRect, align | Qt::AlignVCenter, elidedInOwnDirection(p.fontMetrics(), row.subtitle, artistRect.width()));
    p.restore();
}

// Paints a past search: one line of text and a close button. Covers, marks and badges of the row
// are ignored.
void TrackRowPainter::paintHistory(QPainter &p, const RowPaintContext &c, const TrackRow &row) const
{
    const ThemePalette &pal = c.palette;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (c.hovered || c.focused)
        p.fillRect(c.rect, pal.rowHover);
    QFont font = p.font();
    font.setPixelSize(15);
    p.setFont(font);
    p.setPen(pal.primaryText);
    const QRect close = closeRect(c.rect, c.direction);
    // 36 pixels are kept on the close button's side and 4 on the other, swapped by hand right to
    // left instead of mirrored.
    QRect text = c.rect.adjusted(4, 0, -36, 0);
    if (c.direction == Qt::RightToLeft)
        text = c.rect.adjusted(36, 0, -4, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (c.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
               elidedInOwnDirection(p.fontMetrics(), row.title, text.width()));
    MusicIcons::paint(p, MusicIcons::Icon::close, QRectF(close.center().x() - 8, close.center().y() - 8, 16, 16), pal.secondaryText);
    p.restore();
}

// Paints the texts, heart, badges and "more" of a found song, but no light and no cover: it only
// leaves the cover's room. paintMixedRow relies on this, drawing both first and then calling here
// for its songs.
void TrackRowPainter::paintSearchResult(QPainter &p, const RowPaintContext &c, const TrackRow &row) const
{
    const ThemePalette &pal = c.palette;
    const QRect r = c.rect;
    const Qt::LayoutDirection dir = c.direction;
    auto flip = [&](const QRect &rect) { return track_row_paint::mirrored(rect, r, dir); };
    const int textLeft = kCover + 12;
    // Without a "more" button the text runs to 8 pixels from the end instead of 44.
    const int textRight = row.showMore ? 44 : 8;
    const QRect textBox(r.left() + textLeft, r.top(), r.width() - textLeft - textRight, r.height());
    // Absolute: the painter of a right-to-left view would mirror a plain right alignment back to the left.
    const Qt::Alignment side = Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    QFont title = pixelFont(p.font(), 15, QFont::Medium);
    p.setFont(title);
    p.setPen(row.mark == TrackMark::playing ? musicAccentColor() : pal.primaryText);
    const QRect titleBox = flip(QRect(textBox.left(), r.top() + 10, textBox.width(), 22));
    p.drawText(titleBox, Qt::AlignVCenter | side, elidedInOwnDirection(QFontMetrics(title), row.title, titleBox.width()));

    // x counts left to right whatever the row's direction, since each box is flipped as it is
    // drawn. No sign is needed, unlike the chips in paintCover, but a box drawn without flip would
    // land on the wrong side.
    int x = textBox.left();
    const int lineTop = r.top() + 36;
    // The heart takes 16 pixels and a gap of 8 at the start of the second line. It is shown for
    // songs that are not favourites too, its state passed to the icon.
    if (row.showFavorite) {
        FavoriteStateIcon::paint(p, flip(QRect(x, lineTop + 1, 16, 16)), row.favorite, pal.secondaryText);
        x += 16 + 8;
    }
    QFont small = p.font();
    for (const QString &badge : row.badges) {
        small.setPixelSize(10);
        small.setWeight(QFont::Normal);
        p.setFont(small);
        const int w = QFontMetrics(small).horizontalAdvance(badge) + 8;
        const QRect tag = flip(QRect(x, lineTop + 2, w, 14));
        p.setPen(QPen(QColor::fromRgba(0xFFDB9F6E), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(tag).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.drawText(tag, Qt::AlignCenter, badge);
        x += w + 8;
    }
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(pal.secondaryText);
    const QRect sub = flip(QRect(x, lineTop, textBox.right() - x, 18));
    p.drawText(sub, Qt::AlignVCenter | side, elidedInOwnDirection(QFontMetrics(small), row.subtitle, sub.width()));
    if (row.showMore) {
        const QRect more = resultMoreRect(r, dir);
        const QRect glyph(more.center().x() - 10, more.center().y() - 10, 20, 20);
        // The picture is used when it loads and the theme is not the white one; otherwise the
        // drawn icon takes the same square in the theme's text colour.
        const QPixmap icon = AppAssets::pixmap(QStringLiteral("assets/images/icon_more.png"), QSize(20, 20), c.devicePixelRatio);
        if (!icon.isNull() && pal.theme != AppTheme::white)
            p.drawPixmap(glyph, icon);
        else
            MusicIcons::paint(p, MusicIcons::Icon::more, glyph, pal.primaryText);
    }
}

// ---- A service's own look.

namespace track_row_paint {

// The font of the row's view (the application's without one).
QFont viewFont(const RowPaintContext &c) { return c.view ? c.view->font() : QFont(); }

QFont lookFont(const RowPaintContext &c, int px, QFont::Weight weight)
{
    return pixelFont(viewFont(c), px, weight);
}

// A local rect of the row (from its top left) in the row's direction.
QRect lookRect(const QRect &box, Qt::LayoutDirection direction, const QRect &local)
{
    // Callers measure from the row's top left as if it read left to right; the box is moved to the
    // row's place and then mirrored in it. In a row at x 10 and 300 wide, a 48 wide box at 0 lands
    // at 10, or at 262 right to left.
    return QStyle::visualRect(direction, box, local.translated(box.topLeft()));
}

// The veil over a marked cover.
void paintScrim(QPainter &painter, const QRect &cover, double radius, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath scrim;
    scrim.addRoundedRect(QRectF(cover), radius, radius);
    painter.fillPath(scrim, colour);
    painter.restore();
}

// The mark in its square: the playing bars, or the ring turning while the song prepares.
void paintMark(QPainter &painter, const QRect &square, TrackMark mark, const QColor &bars, const QColor &ring, qint64 nowMs,
               bool smoothRing)
{
    // The box is taken as a square and its width is the side. Moving the origin to its corner lets
    // both marks draw from 0, 0. Anything but playing gets the ring, so callers must rule out
    // TrackMark::none first.
    const int size = square.width();
    painter.save();
    painter.translate(square.topLeft());
    if (mark == TrackMark::playing) {
        // The time within the current cycle as a fraction from 0 up to, not including, 1. The
        // clock alone picks the frame, so rows painted at the same moment show the same bars.
        const double phase = double(nowMs % PlayingMarks::barsCycleMs) / PlayingMarks::barsCycleMs;
        PlayingMarks::paintBars(painter, QSizeF(size, size), bars, PlayingMarks::frameForValue(phase));
    } else {
        if (smoothRing)
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moves the origin to the square's middle, turns, and moves it back, so the ring spins in
        // place instead of swinging about its corner. A quarter of the cycle turns it by 90
        // degrees.
        painter.translate(size / 2.0, size / 2.0);
        painter.rotate(360.0 * double(nowMs % PlayingMarks::ringCycleMs) / PlayingMarks::ringCycleMs);
        painter.translate(-size / 2.0, -size / 2.0);
        PlayingMarks::paintRing(painter, QSizeF(size, size), ring);
    }
    painter.restore();
}

} // namespace track_row_paint

namespace track_row_paint {

// The tile row's band: the row's top, as high as the look's band.
QRectF tileBand(const TrackRowLook &look, const QRectF &row)
{
    // A band of 0 or less means the whole row. With a smaller band the tile's contents stay in it
    // and the rest of the row's height is left unpainted as a gap.
    return look.band > 0 ? QRectF(row.left(), row.top(), row.width(), look.band) : row;
}

// Half a length: exactly on fractional geometry, else as whole pixels divide.
double half(double length, bool exact) { return exact ? length / 2 : double(int(length) / 2); }

// A box `width` wide, `offset` in from the band's leading edge, or from its trailing one.
double fromLeading(const QRectF &band, double offset, double width, Qt::LayoutDirection direction)
{
    // QRectF's right() is left plus width, not the last pixel as in QRect. In a band from 0 to
    // 300, a 48 wide box 16 in starts at 16, or right to left at 300 - 16 - 48 = 236.
    return direction == Qt::RightToLeft ? band.right() - offset - width : band.left() + offset;
}

// The mirror image of fromLeading: 12 in with a width of 32, a band from 0 to 300 gives 256, or 12
// right to left.
double fromTrailing(const QRectF &band, double offset, double width, Qt::LayoutDirection direction)
{
    return direction == Qt::RightToLeft ? band.left() + offset : band.right() - offset - width;
}

// A square `side` wide centred in a box: on its exact centre on fractional geometry, else on the
// whole pixel QRect takes for the centre.
QRect centredSquare(const QRectF &box, int side, bool exact)
{
    // The two ways differ by a pixel on even sizes. For a side of 20 in a 48 pixel box at 0, the
    // exact centre is 24 and the square starts at 14; QRect's centre is 23 and it starts at 13.
    if (exact)
        return QRectF(box.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side)).toRect();
    const QPoint centre = box.toRect().center();
    return QRect(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

// The "more" box at the band's trailing end, moreInset in, centred in the band's height.
QRectF tileMoreRect(const TrackRowLook &look, const QRectF &row, Qt::LayoutDirection direction)
{
    // Placed in the band, not the row, so the button stays level with the texts when the band is
    // shorter. Spare height of 21 puts it at 10.5 on exact geometry and at 10 otherwise.
    const QRectF band = tileBand(look, row);
    return QRectF(fromTrailing(band, look.moreInset, look.moreBox, direction),
                  band.top() + half(band.height() - look.moreBox, look.exactGeometry), look.moreBox, look.moreBox);
}

} // namespace track_row_paint

// The place of a look's "more" by layout. partAt tests it and paintLook and paintTileRow draw in
// it, so a change here moves the button and its tap area at once. A painter without a look gets a
// square as wide as the built-in button.
QRect TrackRowPainter::lookMoreRect(const QRect &rect, Qt::LayoutDirection direction) const
{
    const bool rtl = direction == Qt::RightToLeft;
    if (m_look && m_look->layout == TrackRowLook::Layout::tile)
        return track_row_paint::tileMoreRect(*m_look, QRectF(rect), direction).toRect();
    if (m_look && m_look->layout == TrackRowLook::Layout::list)
        return QRect(rtl ? rect.left() : rect.right() - 39, rect.top() + (rect.height() - 40) / 2, 40, 40);
    if (m_look && m_look->layout == TrackRowLook::Layout::mixed)
        return resultMoreRect(rect, direction);
    if (m_look && m_look->layout == TrackRowLook::Layout::result)
        return QRect(rtl ? rect.left() + 4 : rect.left() + rect.width() - 40, rect.top() + 16, 32, 32);
    const int box = m_look ? m_look->moreBox : kMoreWidth;
    // The detail and song layouts: a square of the look's moreBox against the trailing edge,
    // centred in the height.
    return track_row_paint::lookRect(rect, direction, QRect(rect.width() - box, (rect.height() - box) / 2, box, box));
}

QColor TrackRowPainter::lookRankColor(int rank) const
{
    if (!m_look)
        return {};
    // Ranks count from 1. With leadRanks at 3, ranks 1 to 3 take the lead colour while 4, and a 0
    // for a row without a rank, take the plain one.
    return rank >= 1 && rank <= m_look->leadRanks ? m_look->leadRank : m_look->rank;
}

// Paints a row of the detail, song, list or result layout in three layers: the light behind, the
// contents, and the "more" button on top. m_look must be set, as paint() makes sure; the row
// methods called here count on it too.
void TrackRowPainter::paintLook(QPainter &p, const RowPaintContext &c, const TrackRow &row) const
{
    const TrackRowLook &look = *m_look;
    // A detail list's keyboard row is its selected one.
    const bool keyed = look.layout == TrackRowLook::Layout::detail ? c.selected : c.focused;
    const bool lit = c.hovered || keyed;
    // The light goes first so the contents lie over it. lightOutset may carry it past the row's
    // own rectangle. The keyboard's row takes the focus colour where the look has one, even when
    // it is hovered too; otherwise both share the hover colour.
    if (lit) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const QMargins &out = look.lightOutset;
        QPainterPath back;
        back.addRoundedRect(QRectF(c.rect).adjusted(-out.left(), -out.top(), out.right(), out.bottom()), look.lightRadius, look.lightRadius);
        p.fillPath(back, keyed && look.focus.isValid() ? look.focus : look.hover);
        p.restore();
    }

    switch (look.layout) {
    case TrackRowLook::Layout::detail:
        paintDetailRow(p, c, row);
        break;
    case TrackRowLook::Layout::song:
        paintSongRow(p, c, row);
        break;
    case TrackRowLook::Layout::list:
        paintListRow(p, c, row);
        break;
    case TrackRowLook::Layout::result:
        paintResultRow(p, c, row);
        break;
    case TrackRowLook::Layout::tile: // painted whole by paintTileRow
    case TrackRowLook::Layout::mixed: // painted whole by paintMixedRow
        break;
    }

    // A look with an icon never gets dots. The icon is centred in the box of lookMoreRect at its
    // own size, so the tap area can be larger than the picture.
    if (look.moreIconPixmap) {
        const QRect more = lookMoreRect(c.rect, c.direction);
        const QPixmap icon = look.moreIconPixmap(QSize(look.moreIcon, look.moreIcon), c.devicePixelRatio);
        p.drawPixmap(QRect(more.x() + (more.width() - look.moreIcon) / 2, more.y() + (more.height() - look.moreIcon) / 2, look.moreIcon,
                           look.moreIcon),
                     icon);
    } else if (row.showMore && look.dots.isValid()) {
        const QRectF more = lookMoreRect(c.rect, c.direction);
        // The result layout sets its three dots side by side, the others one above the other, 6
        // pixels from centre to centre.
        const bool across = look.layout == TrackRowLook::Layout::result;
        p.setPen(Qt::NoPen);
        p.setBrush(lit && look.litDots.isValid() ? look.litDots : look.dots);
        const QPointF centre = more.center();
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(centre.x() + (across ? i * 6 : 0), centre.y() + (across ? 0 : i * 6)), 1.8, 1.8);
    }
}

// Paints a detail list's row. With a position above 0 it begins with a rank column, and a mark
// replaces the number there; without one the row starts at the cover and the mark goes over it. A
// mark therefore shows in one place only.
void TrackRowPainter::paintDetailRow(QPainter &painter, const RowPaintContext &c, const TrackRow &row) const
{
    using track_row_paint::lookFont;
    using track_row_paint::lookRect;
    const TrackRowLook &look = *m_look;
    const QRect &box = c.rect;
    const Qt::LayoutDirection dir = c.direction;
    const int h = box.height();
    const bool ranked = row.position > 0;
    const bool active = row.mark != TrackMark::none;

    // The leading edge of the next column, counted left to right. The rank column's width comes
    // from the look, whatever the number or mark inside it takes.
    int x = 0;
    if (ranked) {
        if (active) {
            track_row_paint::paintMark(painter, lookRect(box, dir, QRect(2, (h - 18) / 2, 18, 18)), row.mark, look.rankBars, look.rankRing,
                                       c.nowMs, false);
        } else {
            painter.setFont(lookFont(c, look.rankPixels, QFont::Medium));
            painter.setPen(lookRankColor(row.position));
            painter.drawText(lookRect(box, dir, QRect(0, 0, 22, h)), Qt::AlignCenter, QString::number(row.position));
        }
        x += look.rankColumn;
    }

    const QRect cover = lookRect(box, dir, QRect(x, (h - look.cover) / 2, look.cover, look.cover));
    if (!row.cover.isNull()) {
        // Drawn from its corner at its own size: nothing here scales it to look.cover or rounds
        // its corners, so the image must arrive ready for that square.
        painter.drawImage(cover.topLeft(), row.cover);
    } else {
        QPainterPath path;
        path.addRoundedRect(QRectF(cover), look.coverRadius, look.coverRadius);
        painter.fillPath(path, look.placeholder);
    }
    if (!ranked && active) {
        track_row_paint::paintScrim(painter, cover, look.coverRadius, look.scrim);
        const QRect mark(x + (look.cover - 20) / 2, (h - look.cover) / 2 + (look.cover - 20) / 2, 20, 20);
        track_row_paint::paintMark(painter, lookRect(box, dir, mark), row.mark, look.bars, look.ring, c.nowMs, false);
    }

    // The rank column when there is one, the cover and a gap of 12. The 44 pixels taken off the
    // width below are left for the "more" button.
    const int textLeft = (ranked ? look.rankColumn : 0) + look.cover + 12;
    const QRect text(textLeft, 0, qMax(0, box.width() - textLeft - 44), h);
    const QFont nameFont = lookFont(c, look.titlePixels, QFont::Medium);
    painter.setFont(nameFont);
    painter.setPen(active ? look.activeTitle : look.title);
    // The lines are set around the row's middle. At a height of 60 the name fills 8 to 29 and the
    // second line starts at 33.
    const QRect nameBox(text.left(), h / 2 - 22, text.width(), 22);
    // AlignLeading without AlignAbsolute follows the painter's layout direction, so the painter
    // must carry the same direction as the row's context.
    painter.drawText(lookRect(box, dir, nameBox), Qt::AlignVCenter | Qt::AlignLeading,
                     elidedInOwnDirection(QFontMetrics(nameFont), row.title, text.width()));

    // The second line: heart, tags, subtitle.
    int lineX = text.left();
    const int lineTop = h / 2 + 3;
    // Only a favourite shows a heart; any other row gives those 20 pixels to the tags and the
    // subtitle.
    if (row.showFavorite && row.favorite) {
        QPainterPath path;
        const QRectF r = lookRect(box, dir, QRect(lineX, lineTop, 14, 14));
        // The heart is two curves: from the tip at the bottom up one side to the notch at the top,
        // then down the other side to the tip.
        path.moveTo(r.center().x(), r.bottom() - 1);
        path.cubicTo(r.left() - 2, r.top() + r.height() * 0.45, r.left() + r.width() * 0.25, r.top() - 2, r.center().x(), r.top() + r.height() * 0.3);
        path.cubicTo(r.right() - r.width() * 0.25, r.top() - 2, r.right() + 2, r.top() + r.height() * 0.45, r.center().x(), r.bottom() - 1);
        painter.fillPath(path, look.heart);
        lineX += 14 + 6;
    }
    if (!row.badges.isEmpty()) {
        const QFont tagFont = lookFont(c, look.tagPixels, QFont::Medium);
        const QFontMetrics tagMetrics(tagFont);
        painter.setFont(tagFont);
        painter.setPen(QPen(look.tag, 1));
        painter.setBrush(Qt::NoBrush);
        for (const QString &tag : row.badges) {
            const int w = tagMetrics.horizontalAdvance(tag) + 6;
            const QRect tagBox = lookRect(box, dir, QRect(lineX, lineTop, w, 14));
            painter.drawRoundedRect(QRectF(tagBox).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            painter.drawText(tagBox, Qt::AlignCenter, tag);
            lineX += w + 6;
        }
    }
    const QFont subtitleFont = lookFont(c, look.subtitlePixels, QFont::Normal);
    painter.setFont(subtitleFont);
    painter.setPen(look.subtitle);
    // Many tags can push lineX past the text's end; the clamp then leaves a width of 0 and the
    // subtitle is elided to that.
    const int rest = qMax(0, text.right() - lineX);
    painter.drawText(lookRect(box, dir, QRect(lineX, lineTop - 2, rest, 18)), Qt::AlignVCenter | Qt::AlignLeading,
                     elidedInOwnDirection(QFontMetrics(subtitleFont), row.subtitle, rest));
}

namespace {

// The song row's texts: title over subtitle, centred together in the row's height.
struct SongRowTexts {
    QFont titleFont, subtitleFont;
    // Measured from the row's top left, left to right; users pass them through lookRect. The badge
    // stays empty when none is to be drawn, and paintSongRow takes that as its test.
    QRect title, subtitle, badge;
};

// Works out the boxes once for both paintSongRow and songRowTitleRect, so the title reported is
// the title painted. In a row 64 high with a title of 21 and a line of 18, the spare 64 - 21 - 4 -
// 18 = 21 splits into 11 above and 10 below.
SongRowTexts songRowTexts(const TrackRowLook &look, const QRect &box, const QFont &viewFont, bool badged)
{
    SongRowTexts texts;
    texts.titleFont = pixelFont(viewFont, look.titlePixels);
    texts.subtitleFont = pixelFont(viewFont, look.subtitlePixels);
    const int titleHeight = QFontMetrics(texts.titleFont).height() + 2;
    const int subtitleHeight = QFontMetrics(texts.subtitleFont).height() + 2;
    // A badge needs a row that has one, a look that can paint it and a size that is not empty.
    // Past this test leadBadge can be called without another check.
    const bool withBadge = badged && look.leadBadge && !look.leadBadgeSize.isEmpty();
    // The badge and the subtitle share a line as tall as the taller, each centred in it.
    const int lineHeight = withBadge ? qMax(subtitleHeight, look.leadBadgeSize.height()) : subtitleHeight;
    const int left = look.cover + look.textGap;
    const int width = qMax(0, box.width() - left - look.moreGap - look.moreBox);
    // The spare height splits between the two ends, the odd pixel above, as a box layout splits it.
    const int top = (box.height() - titleHeight - 4 - lineHeight + 1) / 2;
    const int lineTop = top + titleHeight + 4;
    texts.title = QRect(left, top, width, titleHeight);
    texts.subtitle = QRect(left, lineTop + (lineHeight - subtitleHeight) / 2, width, subtitleHeight);
    if (withBadge) {
        texts.badge = QRect(left, lineTop + (lineHeight - look.leadBadgeSize.height()) / 2, look.leadBadgeSize.width(), look.leadBadgeSize.height());
        // setLeft keeps the right edge, so the subtitle shrinks and does not slide under the
        // button. In a width of 200 a badge of 24 leaves it 172.
        texts.subtitle.setLeft(left + look.leadBadgeSize.width() + 4);
    }
    return texts;
}

// A line of a song's own text: elided to its box, starting at the row's reading side and laid out
// in the text's own direction (a Latin title beside its cover on an Arabic page, its ellipsis at its end).
void drawLabelText(QPainter &painter, const QRect &box, Qt::LayoutDirection direction, const QFont &font, const QColor &colour,
                   const QString &text)
{
    // At least 1 pixel is asked for when the box has no width left. An empty text ends here,
    // before the painter is touched.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, qMax(1, box.width()));
    if (shown.isEmpty())
        return;
    // A label paints inside its own box: marks below the line that reach past it are cut.
    painter.save();
    // Intersecting keeps the clip already set, such as the part of the list being repainted;
    // replacing it could paint outside that part.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(QPen(QBrush(colour), painter.pen().widthF()));
    // Two directions are at work: the row's decides the side the line starts on, the text's own
    // decides how its words and ellipsis run. AlignAbsolute stops the painter from turning the
    // side round once more.
    painter.drawText(box,
                     Qt::AlignVCenter | Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
                         | (shown.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight),
                     shown);
    painter.restore();
}

} // namespace

// The box the title is painted in, for callers that place something by it; an empty one without a
// look. Pass the same view font and badge state the row is painted with, since a badge taller than
// the subtitle moves the title up.
QRect TrackRowPainter::songRowTitleRect(const QRect &rect, Qt::LayoutDirection direction, const QFont &viewFont, bool badged) const
{
    return m_look ? track_row_paint::lookRect(rect, direction, songRowTexts(*m_look, rect, viewFont, badged).title) : QRect();
}

// Paints a song row: the cover, a veil and mark over it while the song plays or is prepared, then
// the badge and the two lines. The texts' height comes from the fonts, not from fixed offsets.
void TrackRowPainter::paintSongRow(QPainter &painter, const RowPaintContext &c, const TrackRow &row) const
{
    using track_row_paint::lookRect;
    const TrackRowLook &look = *m_look;
    const QRect &box = c.rect;
    const Qt::LayoutDirection dir = c.direction;
    const int h = box.height();

    const QRect cover = lookRect(box, dir, QRect(0, (h - look.cover) / 2, look.cover, look.cover));
    const QRectF coverBox(0, 0, cover.width(), cover.height());
    painter.save();
    painter.translate(cover.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Rounded covers are cut by a path, square ones by a plain rectangle. One of the two clips is
    // needed either way, because the image below may be larger than its box.
    if (look.coverRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(coverBox, look.coverRadius, look.coverRadius);
        painter.setClipPath(clip);
    } else {
        painter.setClipRect(coverBox);
    }
    if (!row.cover.isNull()) {
        // Fills the square without distortion and lets the longer side spill over. A 300 by 200
        // image in a 48 box becomes 72 by 48 and is drawn from -12, so 12 pixels are cut on the
        // left and on the right.
        const QSizeF scaled = QSizeF(row.cover.size()).scaled(coverBox.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(coverBox.center().x() - scaled.width() / 2, coverBox.center().y() - scaled.height() / 2, scaled.width(),
                                 scaled.height()),
                          row.cover);
    } else {
        painter.fillRect(coverBox, look.placeholder);
    }
    painter.restore();
    if (row.mark != TrackMark::none) {
        track_row_paint::paintScrim(painter, cover, look.coverRadius, look.scrim);
        constexpr int side = 20;
        // The cover is already in its final place, so the mark is centred in it directly; another
        // lookRect would mirror it away from the cover.
        const QRect mark(cover.left() + (cover.width() - side) / 2, cover.top() + (cover.height() - side) / 2, side, side);
        track_row_paint::paintMark(painter, mark, row.mark, look.bars, look.ring, c.nowMs, true);
    }

    const SongRowTexts texts = songRowTexts(look, box, track_row_paint::viewFont(c), !row.badges.isEmpty());
    if (!texts.badge.isEmpty()) {
        // leadBadge is the look's own code; the save keeps whatever it sets on the painter out of
        // the texts that follow.
        painter.save();
        look.leadBadge(painter, lookRect(box, dir, texts.badge));
        painter.restore();
    }
    painter.save();
    drawLabelText(painter, lookRect(box, dir, texts.title), dir, texts.titleFont,
                  row.mark != TrackMark::none ? look.activeTitle : look.title, row.title);
    drawLabelText(painter, lookRect(box, dir, texts.subtitle), dir, texts.subtitleFont, look.subtitle, row.subtitle);
    painter.restore();
}

void TrackRowPainter::paintListRow(QPainter &p, const RowPaintContext &c, const TrackRow &row) const
{
    const TrackRowLook &look = *m_look;
    const QRect r = c.rect;
    const bool rtl = c.direction == Qt::RightToLeft;
    const bool playing = row.mark == TrackMark::playing;
    const Qt::Alignment side = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // The room before the texts: 40 pixels for a number, and also when the look has neither number
    // nor cover. A cover painter replaces it with the width it returns, so that value decides
    // where the title starts.
    int leadWidth = 40;
    if (look.numbered) {
        // A playing row shows no number, but the column keeps its width so the titles stay in
        // line.
        if (!playing) {
            p.setFont(track_row_paint::lookFont(c, 15, QFont::DemiBold));
            p.setPen(look.subtitle);
            const QRect lead(rtl ? r.right() - leadWidth : r.left(), r.top(), leadWidth, r.height());
            p.drawText(lead, side, QString::number(row.position).rightJustified(2, QLatin1Char('0')));
        }
    } else if (look.paintCover) {
        const QRectF cover(rtl ? r.right() - kCover : r.left(), r.top() + (r.height() - kCover) / 2.0, kCover, kCover);
        leadWidth = look.paintCover(p, cover, row, c);
    }
    const int moreSpace = 44;
    const QRect text = rtl ? QRect(r.left() + moreSpace, r.top(), r.width() - leadWidth - moreSpace, r.height())
                           : QRect(r.left() + leadWidth, r.top(), r.width() - leadWidth - moreSpace, r.height());
    const QFont titleFont = track_row_paint::lookFont(c, 15, QFont::Medium);
    p.setFont(titleFont);
    p.setPen(playing ? look.activeTitle : look.title);
    // A blank title still gets a line to tap and read, while the subtitle below falls back to the
    // look's own wording.
    const QString title = row.title.trimmed().isEmpty() ? QStringLiteral("-") : row.title;
    const QRect titleRect(text.left(), r.top() + r.height() / 2 - 21, text.width(), 22);
    p.drawText(titleRect, side, elidedInOwnDirection(QFontMetrics(titleFont), title, text.width()));
    int subLeft = text.left();
    int subWidth = text.width();
    const QRect subLine(text.left(), r.top() + r.height() / 2 + 2, text.width(), 18);
    // value(0) gives an empty string for an empty list, so no test is needed. This layout shows
    // the first badge and ignores the rest.
    const QString badgeText = row.badges.value(0);
    if (!badgeText.isEmpty() && look.badgeWidth && look.paintBadge) {
        const double bw = look.badgeWidth(badgeText);
        if (bw > 0) {
            const QRectF badge(rtl ? subLine.right() - bw : subLine.left(), subLine.top() + 2, bw, 14);
            look.paintBadge(p, badge, badgeText);
            // The badge sits at the reading side. Left to right the subtitle moves past it and
            // narrows; right to left the badge is on the right, so the left edge stays and only
            // the width shrinks. A badge of 24 in a width of 200 leaves 170 either way.
            if (!rtl)
                subLeft += int(bw) + 6;
            subWidth -= int(bw) + 6;
        }
    }
    QFont subFont = track_row_paint::viewFont(c);
    subFont.setPixelSize(12);
    p.setFont(subFont);
    p.setPen(look.subtitle);
    const QString subtitle = row.subtitle.trimmed().isEmpty() ? localizedUiText(c.view, look.unknownSubtitle) : row.subtitle;
    p.drawText(QRect(subLeft, subLine.top(), subWidth, subLine.height()), side,
               elidedInOwnDirection(QFontMetrics(subFont), subtitle, subWidth));
}

void TrackRowPainter::paintResultRow(QPainter &p, const RowPaintContext &c, const TrackRow &row) const
{
    const TrackRowLook &look = *m_look;
    const QRect r = c.rect;
    const bool rtl = c.direction == Qt::RightToLeft;
    const bool playing = row.mark == TrackMark::playing;
    const bool busy = row.mark == TrackMark::busy;
    if (look.paintCover) {
        // The cover lies 8 pixels in from the leading edge, and its painter gets the final box,
        // already on the right side for the row.
        const int left = rtl ? r.left() + r.width() - 8 - kCover : r.left() + 8;
        look.paintCover(p, QRectF(left, r.top() + 8, kCover, kCover), row, c);
    }
    // Plain left alignments: the painter of a right-to-left row turns them to the right.
    const int textLeft = r.left() + (rtl ? 44 : 68);
    // 68 pixels are kept on the cover's side and 44 on the button's, swapped with the direction.
    // In a row 300 wide the text is 188 wide, starting at 68 left to right and at 44 right to
    // left.
    const int textWidth = r.width() - 68 - 44;
    const QFont base = track_row_paint::viewFont(c);
    // Bold while playing or busy, with the metrics below taken from this same font, so the wider
    // letters are elided correctly. The colour then tells the two states apart.
    QFont title = pixelFont(base, 15, playing || busy ? QFont::Bold : QFont::Normal);
    p.setFont(title);
    p.setPen(playing ? look.activeTitle : busy ? look.busyTitle : look.title);
    p.drawText(QRect(textLeft, r.top() + 12, textWidth, 20), Qt::AlignVCenter | Qt::AlignLeft,
               elidedInOwnDirection(QFontMetrics(title), row.title, textWidth));
    QFont sub = base;
    sub.setPixelSize(12);
    p.setFont(sub);
    int subLeft = textLeft;
    int subWidth = textWidth;
    const QString badgeText = row.badges.value(0);
    // Zero stands for no badge: an empty text, a look that cannot both measure and paint one, or a
    // measured width of 0. The subtitle then keeps the full width.
    const double bw = !badgeText.isEmpty() && look.badgeWidth && look.paintBadge ? look.badgeWidth(badgeText) : 0;
    if (bw > 0) {
        look.paintBadge(p, QRectF(rtl ? textLeft + textWidth - bw : textLeft, r.top() + 37, bw, 14), badgeText);
        subWidth -= int(bw) + 6;
        if (!rtl)
            subLeft += int(bw) + 6;
    }
    p.setPen(look.subtitle);
    p.drawText(QRect(subLeft, r.top() + 34, subWidth, 20), Qt::AlignVCenter | Qt::AlignLeft,
               elidedInOwnDirection(QFontMetrics(sub), row.subtitle, subWidth));
}

// Paints a tile row whole, background to texts, driven by the look's fields. With exactGeometry
// positions keep their fractions; otherwise halves and centres fall on whole pixels as QRect would
// put them. Most boxes are placed with fromLeading or tileMoreRect in the final direction, so they
// must not be mirrored again.
void TrackRowPainter::paintTileRow(QPainter &p, const RowPaintContext &c, const TrackRow &row, const QRectF &rect) const
{
    using track_row_paint::fromLeading;
    using track_row_paint::half;
    const TrackRowLook &look = *m_look;
    const bool exact = look.exactGeometry;
    const QRectF band = track_row_paint::tileBand(look, rect);
    const Qt::LayoutDirection dir = c.direction;
    const bool rtl = dir == Qt::RightToLeft;
    const int nudge = rtl ? look.rtlNudge : 0;
    const bool playing = row.mark == TrackMark::playing;
    // A look with a focus ring shows focus by the ring instead of the light; hovering a ringed row
    // still lights it as well.
    const bool ringed = c.focused && look.focusRing.isValid();
    const bool lit = c.hovered || (c.focused && !ringed) || (look.lightsSelected && c.selected);
    const qreal dpr = c.devicePixelRatio;
    const QFont textBase = look.appFont ? QFont() : c.font;
    const auto translated = [&](const QString &text) { return look.translates && c.view ? localizedUiText(c.view, text) : text; };
    // The look's own picture of the playing mark when it gives one, else the drawn bars, which
    // move with nowMs. It serves the lead column and the cover alike.
    const auto paintEqualiser = [&](const QRect &square, const QColor &tint) {
        const QPixmap mark = look.playingMark ? look.playingMark(square.size(), dpr, tint) : QPixmap();
        if (!mark.isNull())
            p.drawPixmap(square, mark);
        else
            track_row_paint::paintMark(p, square, TrackMark::playing, tint, tint, c.nowMs, false);
    };

    // With a base colour the row is a card that is painted lit or not. lightOverBase lays the
    // hover colour on top of the card, which matters when that colour is translucent; otherwise
    // hover takes the base's place.
    if (look.base.isValid()) {
        QPainterPath card;
        card.addRoundedRect(band, look.lightRadius, look.lightRadius);
        p.fillPath(card, lit && !look.lightOverBase ? look.hover : look.base);
        if (lit && look.lightOverBase)
            p.fillPath(card, look.hover);
    } else if (lit && look.lightRadius <= 0) {
        // Without a base and without a radius the light is a plain fill of the band; lightOutset
        // applies to the rounded light below alone.
        p.fillRect(band, look.hover);
    } else if (lit) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(look.hover);
        const QMargins &out = look.lightOutset;
        p.drawRoundedRect(band.adjusted(-out.left(), -out.top(), out.right(), out.bottom()), look.lightRadius, look.lightRadius);
        p.restore();
    }
    if (ringed) {
        p.save();
        p.setPen(QPen(look.focusRing, 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 pixel pen, so the ring stays inside the band and is not cut by its
        // edges.
        p.drawRoundedRect(band.adjusted(0.75, 0.75, -0.75, -0.75), look.lightRadius, look.lightRadius);
        p.restore();
    }

    if (look.lead != TrackRowLook::Lead::none) {
        const QRectF lead(fromLeading(band, look.leadLeft, look.leadWidth, dir), band.top(), look.leadWidth, band.height());
        // The playing mark takes the number's place only where the lead is a position; a rank
        // keeps its number while the song plays.
        if (look.lead == TrackRowLook::Lead::position && playing) {
            paintEqualiser(track_row_paint::centredSquare(lead, look.leadMarkSize, exact), look.activeTitle);
        } else {
            p.setFont(pixelFont(textBase, look.leadPixels, look.leadWeight));
            p.setPen(look.lead == TrackRowLook::Lead::rank ? lookRankColor(row.position) : look.subtitle);
            p.drawText(lead, Qt::AlignCenter, QString::number(row.position));
        }
    }
    if (look.leadIcon) {
        const int side = look.leadIconSize;
        const QPointF icon(fromLeading(band, look.leadLeft, side, dir) - nudge, band.top() + half(band.height() - side, exact));
        p.drawPixmap(icon, look.leadIcon(QSize(side, side), dpr));
    }

    if (look.cover > 0) {
        const QRectF cover(fromLeading(band, look.coverLeft, look.cover, dir), band.top() + half(band.height() - look.cover, exact), look.cover,
                           look.cover);
        // A kind drawn round, such as one whose pictures are portraits, gets half the side as its
        // radius. The row's kind is lowered before comparing and the look's is not, so roundKind
        // has to be given in lower case.
        const qreal radius = !look.roundKind.isEmpty() && row.kind.toLower() == look.roundKind ? look.cover / 2.0 : look.coverRadius;
        QPainterPath clip;
        clip.addRoundedRect(cover, radius, radius);
        p.save();
        if (look.smoothCovers && !row.cover.isNull())
            p.setRenderHint(QPainter::SmoothPixmapTransform);
        // For looks whose covers come already rounded the image goes down before the clip is set,
        // so the clip cannot roughen its edges. Other images are drawn inside the clip below.
        if (look.roundedCovers && !row.cover.isNull())
            p.drawImage(cover, row.cover);
        p.setClipPath(clip);
        if (!row.cover.isNull()) {
            if (!look.roundedCovers)
                p.drawImage(cover, row.cover);
        } else {
            // Without an image the square becomes a letter tile: the look's brush if it has one,
            // then its text or the title's first character. The brush receives the box and the
            // row, so it can vary with both.
            if (look.tileBrush)
                p.fillRect(cover, look.tileBrush(cover, row));
            QFont tileFont = pixelFont(look.appFont ? QFont() : p.font(), look.tilePixels, QFont::Bold);
            p.setFont(tileFont);
            p.setPen(look.tileInk);
            p.drawText(cover, Qt::AlignCenter, translated(look.tileText ? look.tileText(row) : row.title.left(1)));
        }
        // A busy cover is marked only when the look supplies busyMark; there is no built-in
        // spinner in this layout. Either mark also needs a valid scrim colour to be drawn.
        const bool busy = row.mark == TrackMark::busy && look.busyMark;
        if ((playing || busy) && look.scrim.isValid()) {
            p.fillRect(cover, look.scrim);
            if (playing)
                paintEqualiser(track_row_paint::centredSquare(cover, look.markSize, exact), look.bars);
            else
                look.busyMark(p, cover, c.nowMs);
        }
        p.restore();
    }

    // The trailing icon: "more" for the rows that offer it, the open icon for the others.
    const bool offersMore = look.moreKind.isEmpty() || row.kind.toLower() == look.moreKind;
    // showMore governs both icons, and the look must have the one this row needs. When it does
    // not, trailing is false and the button's room goes to the texts.
    const bool trailing = row.showMore && (offersMore ? bool(look.moreIconPixmap) : bool(look.openIcon));
    // Taken left to right on purpose: the duration is placed from it and then reflected as a
    // whole. The icon uses the box in the row's direction.
    const QRectF more = track_row_paint::tileMoreRect(look, rect, Qt::LeftToRight);
    if (trailing) {
        const QRectF box = track_row_paint::tileMoreRect(look, rect, dir);
        const int side = offersMore ? look.moreIcon : look.openIconSize;
        QPixmap icon = offersMore ? look.moreIconPixmap(QSize(side, side), dpr) : look.openIcon(QSize(side, side), dpr);
        // The open icon points somewhere and is flipped for right-to-left rows; the "more" icon is
        // used as it is.
        if (!offersMore && rtl)
            icon = icon.transformed(QTransform().scale(-1, 1));
        if (!icon.isNull() && exact) {
            p.drawPixmap(track_row_paint::centredSquare(box, side, true), icon);
        } else if (!icon.isNull()) {
            // Subtracting from the whole-pixel centre matches centredSquare without exact
            // geometry. A picture that came back null falls through to the dots, if the look has a
            // colour for them.
            p.drawPixmap(box.toRect().center() - QPoint(side / 2, side / 2), icon);
        } else if (look.dots.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(look.dots);
            const QPointF centre = exact ? box.center() : QPointF(box.toRect().center());
            for (int i = -1; i <= 1; ++i)
                p.drawEllipse(centre + QPointF(0, i * 6), 2, 2);
        }
    }

    // How far in from the band's trailing edge the texts end (a whole-pixel band ends a pixel in,
    // where QRect ends it).
    int endInset = (trailing ? look.moreInset + look.moreBox : exact ? 0 : 1) + look.textEndGap;
    if (look.durationPixels > 0) {
        const QFont durationFont = pixelFont(textBase, look.durationPixels, QFont::Normal);
        // The text's width plus 8 pixels to part it from the title. The box ends where "more"
        // begins; right to left it is reflected in the band: from 0 to 400, a 40 wide box at 300
        // moves to 60.
        const int width = QFontMetrics(durationFont).horizontalAdvance(row.duration) + 8;
        const double left = more.left() - width;
        const QRectF box(rtl ? band.left() + band.right() - left - width : left, band.top(), width, band.height());
        p.setFont(durationFont);
        p.setPen(look.subtitle);
        p.drawText(box, Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight), row.duration);
        endInset += width;
    }

    // Example: a band of 400, texts starting at 72, and an end inset of 8 + 32 for the button plus
    // a gap of 12 give 400 - 72 - 52 = 276. A band too narrow gives 0, never a negative width.
    const double textWidth = qMax(0.0, band.width() - look.textStart - endInset);
    const double textX = fromLeading(band, look.textStart, textWidth, dir) - nudge;
    const QFont titleFont = pixelFont(textBase, look.titlePixels, look.titleWeight);
    const QFont subtitleFont = pixelFont(textBase, look.subtitlePixels, QFont::Normal);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // The look's own subtitle wins and is the one that may be translated; the row's text is shown
    // as it came, trimmed where the look asks for it.
    const QString subtitle = look.subtitleText ? translated(look.subtitleText(row)) : look.trimsSubtitle ? row.subtitle.trimmed() : row.subtitle;
    QRectF titleBox;
    QRectF subtitleBox;
    // A titleTop of 0 or more means fixed places from the band's top, where a subtitleHeight of 0
    // drops the second line. A negative one centres the lines by the fonts' heights.
    if (look.titleTop >= 0) {
        titleBox = QRectF(textX, band.top() + look.titleTop, textWidth, look.titleHeight);
        if (look.subtitleHeight > 0)
            subtitleBox = QRectF(textX, band.top() + look.subtitleTop, textWidth, look.subtitleHeight);
    } else {
        // keepsSubtitleLine holds the line's room even when it is empty, so titles stay level from
        // row to row. Without it a lone title moves to the middle.
        const bool second = look.keepsSubtitleLine || !subtitle.isEmpty();
        // Whole-pixel rows take the fonts' heights in whole pixels.
        const double titleHeight = exact ? titleMetrics.height() : QFontMetrics(titleFont).height();
        const double subtitleHeight = exact ? subtitleMetrics.height() : QFontMetrics(subtitleFont).height();
        // In a band of 64, a title of 20, a gap of 4 and a subtitle of 16 make a block of 40
        // starting at 12; a title alone starts at 22.
        const double block = second ? titleHeight + look.lineGap + subtitleHeight : titleHeight;
        const double top = band.top() + half(band.height() - block, exact);
        titleBox = QRectF(textX, top, textWidth, titleHeight);
        if (second)
            subtitleBox = QRectF(textX, top + titleHeight + look.lineGap, textWidth, subtitleHeight);
    }
    // Measures with the same kind of metrics the boxes were built from: fractional ones on exact
    // geometry, else whole pixels with the width cut down, so 187.6 counts as 187.
    const auto elided = [&](const QString &text, const QFont &f, const QFontMetricsF &metrics, double width) {
        return ownDirectionRun(exact ? metrics.elidedText(text, Qt::ElideRight, width) : QFontMetrics(f).elidedText(text, Qt::ElideRight, int(width)));
    };
    const Qt::Alignment side = Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    p.setFont(titleFont);
    p.setPen(playing ? look.activeTitle : look.title);
    p.drawText(titleBox, side, elided(row.title, titleFont, titleMetrics, titleBox.width()));
    // The box stays null when the layout above decided on one line, so it doubles as the flag for
    // a second one.
    if (!subtitleBox.isNull()) {
        p.setFont(subtitleFont);
        p.setPen(look.subtitle);
        p.drawText(subtitleBox, side, elided(subtitle, subtitleFont, subtitleMetrics, subtitleBox.width()));
    }
}

// Paints a list that mixes songs with other rows, told apart by their kind: the header kind is
// left to the look, an empty kind is a song and goes to paintSearchResult, and any other kind is
// painted here with a chevron at its end.
void TrackRowPainter::paintMixedRow(QPainter &p, const RowPaintContext &c, const TrackRow &row) const
{
    const TrackRowLook &look = *m_look;
    const QRect r = c.rect;
    const Qt::LayoutDirection dir = c.direction;
    const ThemePalette &pal = c.palette;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Headers leave before the light and the cover are painted, so they never look tappable. With
    // no paintHeader a header row stays blank.
    if (!look.headerKind.isEmpty() && row.kind == look.headerKind) {
        if (look.paintHeader)
            look.paintHeader(p, c, row);
        return;
    }
    if ((c.focused && c.viewHasFocus) || c.hovered)
        p.fillRect(r, pal.rowHover);
    // Flush with the leading edge. paintSearchResult starts its text at kCover + 12 while the rows
    // below use look.cover + 12, so songs and other rows line up when the look's cover equals
    // kCover.
    const QRect cover = track_row_paint::mirrored(QRect(r.left(), r.top() + (r.height() - look.cover) / 2, look.cover, look.cover), r, dir);
    if (look.paintCover)
        look.paintCover(p, QRectF(cover), row, c);
    if (row.kind.isEmpty()) {
        paintSearchResult(p, c, row);
        return;
    }
    auto flip = [&](const QRect &rect) { return track_row_paint::mirrored(rect, r, dir); };
    const int textLeft = look.cover + 12;
    const QRect textBox(r.left() + textLeft, r.top(), r.width() - textLeft - 44, r.height());
    // Absolute: the painter of a right-to-left view would mirror a plain right alignment back to the left.
    const Qt::Alignment side = Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    QFont title = pixelFont(p.font(), 16, QFont::Medium);
    p.setFont(title);
    p.setPen(pal.primaryText);
    const QString subtitle = row.subtitle.trimmed();
    // Without a subtitle the 22 pixel title is centred, at 21 in a row 64 high; with one it moves
    // up to 10 and the second line follows 26 below.
    const int titleTop = subtitle.isEmpty() ? r.top() + (r.height() - 22) / 2 : r.top() + 10;
    const QRect titleBox = flip(QRect(textBox.left(), titleTop, textBox.width(), 22));
    p.drawText(titleBox, Qt::AlignVCenter | side, elidedInOwnDirection(QFontMetrics(title), row.title, titleBox.width()));
    if (!subtitle.isEmpty()) {
        QFont small = pixelFont(p.font(), 14, QFont::Normal);
        p.setFont(small);
        p.setPen(pal.secondaryText);
        const QRect sub = flip(QRect(textBox.left(), titleTop + 26, textBox.width(), 18));
        p.drawText(sub, Qt::AlignVCenter | side, elidedInOwnDirection(QFontMetrics(small), subtitle, sub.width()));
    }
    const QRect chevron = flip(QRect(r.right() - 24, r.center().y() - 10, 20, 20));
    if (dir == Qt::RightToLeft) {
        // Moving by twice the centre and then scaling by -1 sends each x to 2 * centre - x, which
        // turns the chevron round in its own place: with the centre at 14, 4 becomes 24 and 14
        // stays. The box itself was already flipped to the left side.
        p.translate(chevron.center().x() * 2.0, 0);
        p.scale(-1, 1);
    }
    MusicIcons::paint(p, MusicIcons::Icon::chevron, chevron, pal.secondaryText);
}
