/*
 * Lays out and draws a card as its CardLook describes, and serves it to item views through a
 * delegate. For each row the delegate asks its source for a card, telling it the cover's size, and
 * hands the result to the painter. The boxes are worked out afresh from the cell and the look, and
 * clicks are tested against the same heart box that is painted, so a change to the geometry moves
 * both together. Painting goes from back to front, with the clip to the cover's shape lifted
 * before the outline, the badge, the focus ring and the text.
 */
#include "kit/widgets/common/card_painter.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/common/card.h"
#include "kit/widgets/common/card_delegate.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

void paintCoverImage(QPainter &p, const QRectF &r, const QImage &image)
{
    const QSizeF src = image.size() / image.devicePixelRatio();
    // The larger ratio fills the box both ways and the rest spills over evenly: a 200 x 100
    // picture in a 100 x 100 box extends 50 px past the left and the right. The caller's clip cuts
    // that off. The image must not be null, as its size is a divisor.
    const double scale = std::max(r.width() / src.width(), r.height() / src.height());
    const QSizeF drawn = src * scale;
    p.drawImage(QRectF(r.center().x() - drawn.width() / 2, r.center().y() - drawn.height() / 2, drawn.width(), drawn.height()), image);
}

namespace {

void addShape(QPainterPath &path, const QRectF &r, const CardLook &look)
{
    if (look.circle)
        path.addEllipse(r);
    else
        path.addRoundedRect(r, look.radius, look.radius);
}

} // namespace

CardPainter::CardPainter(CardLook look)
    : m_look(std::move(look))
{
}

// The shift moves the cover without changing its size. In a 200 px cell at 0 with an inset of 10,
// a 50 px cover stands at x 10, or at 200 - 10 - 50 = 140 from right to left; a shift of 5 makes
// that 15 or 135.
QRectF CardPainter::coverRect(const QRect &cell, Qt::LayoutDirection direction, int shift) const
{
    const int inset = m_look.inset + shift;
    const QSizeF size = m_look.cover.isEmpty() ? QSizeF(cell.width() - 2 * m_look.inset, cell.width() - 2 * m_look.inset) : QSizeF(m_look.cover);
    const double x = direction == Qt::RightToLeft ? cell.left() + cell.width() - inset - size.width() : cell.left() + inset;
    return QRectF(QPointF(x, cell.top() + (m_look.coverTop >= 0 ? m_look.coverTop : m_look.inset)), size);
}

QRect CardPainter::heartRect(const QRect &cell, Qt::LayoutDirection direction) const
{
    if (m_look.heartBox)
        return m_look.heartBox(cell, direction);
    const QSize heart = m_look.heart;
    // An unset fromCover is -1 and counts as 0 here, which puts the heart directly under the
    // cover.
    const int top = int(coverRect(cell, direction).bottom()) + std::max(0, m_look.subtitle.fromCover);
    const int x = direction == Qt::RightToLeft ? cell.left() + m_look.inset : cell.right() - m_look.inset - heart.width();
    return QRect(x, top, heart.width(), heart.height());
}

void CardPainter::paintPlaceholder(QPainter &p, const RowPaintContext &c) const
{
    QColor tint = c.palette.secondaryText;
    tint.setAlphaF(0.14);
    const QRectF cover = coverRect(c.rect, Qt::LeftToRight);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(cover, m_look.radius, m_look.radius);
    // The bar stands for the title, on the side where reading starts: 96 px wide under a 160 px
    // cover.
    const int width = int(cover.width()) * 3 / 5;
    const double left = c.direction == Qt::RightToLeft ? cover.right() - width : cover.left();
    p.drawRoundedRect(QRectF(left, cover.bottom() + 10, width, 10), 4, 4);
}

void CardPainter::paint(QPainter &p, const RowPaintContext &c, const Card &card, qreal dpr) const
{
    if (card.loading) {
        paintPlaceholder(p, c);
        return;
    }
    const CardLook &look = m_look;
    const bool rtl = c.direction == Qt::RightToLeft;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Set before the save below, so the restore keeps it and the text and the heart fade with the
    // cover.
    if (card.dimmed)
        p.setOpacity(look.dimmedOpacity);
    const bool lit = !card.dimmed && (c.hovered || (look.hoverOnFocus && c.focused));
    if (look.cellHover && lit) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.palette.rowHover);
        p.drawRoundedRect(QRectF(c.rect), look.cellHoverRadius, look.cellHoverRadius);
    }
    const QRectF box = coverRect(c.rect, c.direction, card.shift);
    // Everything up to the restore stays within the cover's shape; the caller's clip is back in
    // force for what follows.
    p.save();
    if (!look.precut) {
        QPainterPath clip;
        addShape(clip, box, look);
        p.setClipPath(clip);
    }
    if (!card.cover.isNull()) {
        if (look.stretchCover || look.precut)
            p.drawImage(box, card.cover);
        else
            paintCoverImage(p, box, card.cover);
    } else if (look.paintFallback) {
        look.paintFallback(p, box, card, dpr);
    }
    // Nothing clips a precut cover, so its light has to bring the rounded corners itself;
    // otherwise the clip shapes a plain fill.
    if (lit && look.coverHover.isValid() && look.precut) {
        p.setPen(Qt::NoPen);
        p.setBrush(look.coverHover);
        p.drawRoundedRect(box, look.radius, look.radius);
    } else if (lit && look.coverHover.isValid()) {
        p.fillRect(box, look.coverHover);
    }
    if (card.mark != CardMark::none && look.paintMark)
        look.paintMark(p, box, card, c, dpr);
    p.restore();
    if (card.outlined && look.outline.isValid()) {
        p.setPen(QPen(look.outline, 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel inwards, a 1 px pen covers exactly the outermost pixels of the box; the 2
        // px focus ring moves in by 1 for the same reason.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), look.radius, look.radius);
    }
    if (look.paintOver)
        look.paintOver(p, box, card, c);
    if (c.focused && look.focusRing.isValid()) {
        p.setPen(QPen(look.focusRing, 2));
        p.setBrush(Qt::NoBrush);
        if (look.circle)
            p.drawEllipse(box.adjusted(1, 1, -1, -1));
        else
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), look.radius, look.radius);
    }

    // The bottom of the last line drawn, from which the next one measures its gap: with the cover
    // ending at 100, a title with gap 8 and height 18 ends at 126, and a second line with gap 2
    // starts at 128.
    double below = box.bottom();
    const auto drawLine = [&](const CardTextLine &line, const QString &text, bool title) {
        const QFont &font = line.themeFont ? (title ? c.style.titleFont : c.style.subtitleFont) : line.font;
        double top = line.fromCover >= 0 ? box.bottom() + line.fromCover : below + line.gap;
        int width = int(box.width()) - line.trailingReserve - 2 * line.inset;
        // The reserve belongs at the trailing end, which is the left from right to left, so the
        // line is then set against the cell's right side instead of the cover's left.
        double x = (rtl && line.trailingReserve > 0 ? c.rect.right() - look.inset - width : box.left()) + line.inset;
        // A card laid out as a row replaces the position and width found above, the line's inset
        // included. In a 300 px cell at 0, with the cover ending at 58 and a gap of 12, the line
        // starts at 70 and is 230 px wide; the + 1 is there because QRect::right() is the last
        // pixel, not the edge.
        if (look.besideGap >= 0) {
            x = rtl ? c.rect.left() + line.trailingReserve : box.right() + look.besideGap;
            width = int(rtl ? box.left() - look.besideGap - x : c.rect.right() + 1 - line.trailingReserve - x);
            const int height = line.height > 0 || line.draw ? line.height : QFontMetrics(font).height();
            // The title hangs from the top and the second line stands on the bottom, whatever lies
            // between them: in a 60 px cell at 0 with a margin of 8, a 16 px second line starts at
            // 59 - 8 - 16 = 35.
            top = title ? c.rect.top() + look.rowMargin : c.rect.bottom() - look.rowMargin - height;
        }
        QColor color = line.color.isValid() ? line.color : (title ? c.palette.primaryText : c.palette.secondaryText);
        if (card.mark != CardMark::none && line.markedColor.isValid())
            color = line.markedColor;
        // A line with its own drawing gets the full text, not elided, and a box of exactly the
        // look's height, so the look has to set one.
        if (line.draw) {
            const QRectF rect(x, top, width, line.height);
            below = rect.bottom();
            p.setPen(color);
            line.draw(p, rect, text, rtl);
            return;
        }
        const QFontMetrics metrics(font);
        const QRectF rect(x, top, width, line.height > 0 ? line.height : metrics.height());
        below = rect.bottom();
        // AlignAbsolute keeps Qt from swapping left and right again for a right-to-left painter.
        const Qt::Alignment align = line.centred ? Qt::AlignHCenter : (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        // A title keeps its own direction: a Latin name's ellipsis stays at its end on an Arabic page.
        const QString shown = ownDirectionRun(line.elide ? metrics.elidedText(text, Qt::ElideRight, width) : text);
        p.setFont(font);
        p.setPen(color);
        if (line.clip) {
            p.save();
            p.setClipRect(rect.toRect());
        }
        p.drawText(rect, int(align | Qt::AlignVCenter) | line.flags, shown);
        if (line.clip)
            p.restore();
    };
    // Drawn even when empty, and before the second line, which takes its place from the title's
    // bottom.
    drawLine(look.title, card.title, true);
    if (!card.subtitle.isEmpty())
        drawLine(look.subtitle, card.subtitle, false);
    if (!look.heart.isEmpty() && look.paintHeart)
        look.paintHeart(p, heartRect(c.rect, c.direction), card, c);
}

CardDelegate::CardDelegate(CardLook look, Source source, QObject *parent)
    : PaintedListDelegate(parent)
    , m_painter(std::move(look))
    , m_source(std::move(source))
{
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    QSize cell = m_painter.look().cell;
    if (cell.width() == 0)
        cell.setWidth(option.rect.width() > 0 ? option.rect.width() : 320);
    return cell;
}

void CardDelegate::paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const
{
    if (!m_source || !index.isValid())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The shift is part of the card and not known yet, but it has no effect on the size, which is
    // all the source is given.
    const QRectF cover = m_painter.coverRect(context.rect, context.direction);
    const std::optional<Card> card = m_source(index, cover.size(), dpr, context);
    if (card)
        m_painter.paint(painter, context, *card, dpr);
}

// A right click counts on the press, a left one on the release. Returning true marks the event as
// handled; the rest return false.
bool CardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!m_taps)
        return PaintedListDelegate::editorEvent(event, model, option, index);
    if (m_offersMore && event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        Q_EMIT moreTapped(index.row());
        return true;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Letting go outside the card is not a tap.
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    // The heart is tested first and takes the click from the card around it. A look without a
    // heart size has neither the drawing nor this target.
    if (!m_painter.look().heart.isEmpty() && m_painter.heartRect(option.rect, option.direction).contains(mouse->position().toPoint()))
        Q_EMIT favoriteTapped(index.row());
    else
        Q_EMIT tapped(index.row());
    return true;
}
