/*
 * Paints a storage list row from back to front: card, focus ring, icon, text lines, trailing end
 * and progress bar. The delegate asks its source for the row's content at each paint and hands it
 * to the painter, which works out positions from the look and the cell. Right-to-left rows are
 * mirrored by hand, so horizontal positions are computed separately for the two directions. The
 * card sits at the top of the cell, and the gap that the size hint adds stays unpainted below it.
 */
#include "kit/widgets/music/storage_row_painter.h"

#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/paint_cache.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

// Centres on the card's height, not the cell's, so the gap below does not pull the button down.
// With the default look and a row 400 wide at the origin, the button is at x 360, y 16, or at x 8
// right to left.
QRect StorageRowLook::buttonRect(const QRect &row, Qt::LayoutDirection direction) const
{
    const int top = row.top() + (height - buttonSize) / 2;
    // QRect::right() is the last pixel inside, left + width - 1, hence the + 1 that leaves exactly
    // the margin free.
    return direction == Qt::RightToLeft ? QRect(row.left() + buttonMargin, top, buttonSize, buttonSize)
                                        : QRect(row.right() - buttonMargin - buttonSize + 1, top, buttonSize, buttonSize);
}

// The tip lies d past the centre, and a negative d turns the mark round. A size of 12 gives h 6
// and d 3: 12 high and 6 wide. The caller's pen, brush and hints are restored afterwards.
void StorageRowPainter::paintChevron(QPainter &painter, const QPointF &centre, qreal size, const QColor &color, bool rtl)
{
    const qreal h = size / 2;
    const qreal d = rtl ? -h / 2 : h / 2;
    QPainterPath path;
    path.moveTo(centre.x() - d, centre.y() - h);
    path.lineTo(centre.x() + d, centre.y());
    path.lineTo(centre.x() - d, centre.y() + h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void StorageRowPainter::paint(QPainter &painter, const RowPaintContext &c, const StorageRow &row) const
{
    const StorageRowLook &look = m_look;
    const ThemePalette &p = c.palette;
    const bool rtl = c.direction == Qt::RightToLeft;
    const QColor accentColor = accent();
    // The half-pixel inset puts the middle of an outline on pixel centres. A cell 400 wide gives a
    // card from 0.5 to 399.5, so 399 wide.
    const QRectF card = QRectF(c.rect.left(), c.rect.top(), c.rect.width(), look.height).adjusted(0.5, 0.5, -0.5, -0.5);
    // Checked wins over pressed, and pressed over hovered, so a checked row shows no press or
    // hover tint.
    QColor fill = p.isWhite ? look.restLight : look.restDark;
    if (row.checked) {
        fill = accentColor;
        fill.setAlpha(p.isWhite ? 40 : 46);
    } else if (c.pressed) {
        fill = p.rowPressed;
    } else if (c.hovered) {
        fill = p.rowHover;
    }
    // Stays empty unless the card is filled as a path; the progress bar reuses it as its clip or
    // builds it then.
    QPainterPath shape;
    if (look.fill == StorageRowLook::Fill::cached) {
        PaintCache::fillRoundedRect(painter, card, look.radius, look.radius, fill);
    } else if (look.fill == StorageRowLook::Fill::path) {
        shape.addRoundedRect(card, look.radius, look.radius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(shape);
    } else {
        painter.setPen(row.checked ? QPen(accentColor, 1.2) : QPen(Qt::NoPen));
        painter.setBrush(fill);
        painter.drawRoundedRect(card, look.radius, look.radius);
    }
    // The ring lies 1 px inside the card, and its radius shrinks by as much to keep the two curves
    // parallel.
    if (c.focused) {
        painter.setPen(QPen(p.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), look.radius - 1, look.radius - 1);
    }

    const qreal iconTop = card.top() + (look.height - look.iconSize) / 2.0;
    const QRectF icon(rtl ? card.right() - look.iconLead - look.iconSize : card.left() + look.iconLead, iconTop, look.iconSize,
                      look.iconSize);
    if (row.paintIcon)
        row.paintIcon(painter, icon.adjusted(look.iconInset, look.iconInset, -look.iconInset, -look.iconInset));

    // A row without a trailing end gives that room to its text: on a card 399 wide the defaults
    // leave 318, or 290 with an end. The floor at 0 covers cells narrower than the margins.
    const int endRoom = row.end == StorageRow::End::none ? 0 : look.endRoom;
    const int textWidth = std::max(0, int(card.width()) - look.textLead - look.endPad - endRoom);
    // Where a full line starts: the text column's leading edge.
    const int fullLeft = rtl ? int(card.left()) + look.endPad + endRoom : int(card.left()) + look.textLead;
    // AlignAbsolute stops Qt from swapping left and right in a right-to-left layout, as the side
    // is already chosen here.
    const Qt::Alignment fullAlign = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // A fitted line, as wide as its text and with a badge of badgeWidth after it; returns the badge's left.
    auto drawFitted = [&](const QString &text, const QFontMetrics &m, Qt::TextElideMode mode, int badgeWidth, int y) {
        // The badge and its 8 px gap come off before eliding, so a long text shortens instead of
        // pushing the badge out. With 290 to share and a badge of 40, the text gets 242; one 100
        // wide, starting at 69, puts the badge at 177.
        const int room = std::max(0, textWidth - (badgeWidth ? badgeWidth + 8 : 0));
        const QString shown = m.elidedText(text, mode, room);
        const int width = std::min(room, m.horizontalAdvance(shown));
        const int left = rtl ? int(card.right()) - look.textLead - width : int(card.left()) + look.textLead;
        painter.drawText(QRect(left, y, width + 1, m.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, shown);
        return rtl ? left - 8 - badgeWidth : left + width + 8;
    };

    QFont titleFont = pixelFont(p.bodyFont(), look.titleSize, QFont::Medium);
    const QFontMetrics fm(titleFont);
    QFont chipFont = p.captionFont();
    chipFont.setPixelSize(look.chipSize);
    const QFontMetrics cm(chipFont);
    QFont subFont = p.captionFont();
    if (look.subtitleSize > 0)
        subFont.setPixelSize(look.subtitleSize);
    const QFontMetrics sm(subFont);
    const bool hasSubtitle = !row.subtitle.isEmpty();
    const int block = fm.height() + (hasSubtitle ? look.subtitleGap + sm.height() : 0);
    const int top = int(card.top() + (look.height - block) / 2.0);

    painter.setFont(titleFont);
    painter.setPen(row.titleColor.isValid() ? row.titleColor : p.primaryText);
    if (look.titleLine == StorageRowLook::Line::full) {
        painter.drawText(QRect(fullLeft, top, textWidth, fm.height()), fullAlign, fm.elidedText(row.title, Qt::ElideRight, textWidth));
    } else {
        // The 12 is padding, 6 at each end of the centred text. A width of 0 means no chip, and
        // drawFitted then reserves no gap either.
        const int chipWidth = row.chip.isEmpty() ? 0 : cm.horizontalAdvance(row.chip) + 12;
        // Comes before the chip's font and pen are set, because drawFitted draws with the
        // painter's current ones.
        const int chipLeft = drawFitted(row.title, fm, Qt::ElideRight, chipWidth, top);
        if (chipWidth) {
            const QRectF chipRect(chipLeft, top + (fm.height() - cm.height() - 4) / 2.0, chipWidth, cm.height() + 4);
            const qreal radius = look.chipRadius < 0 ? chipRect.height() / 2 : look.chipRadius;
            painter.setPen(Qt::NoPen);
            painter.setBrush(row.chipFill);
            painter.drawRoundedRect(chipRect, radius, radius);
            painter.setFont(chipFont);
            painter.setPen(row.chipInk);
            painter.drawText(chipRect, Qt::AlignCenter, row.chip);
        }
    }
    if (hasSubtitle) {
        painter.setFont(subFont);
        painter.setPen(p.secondaryText);
        const int subTop = top + fm.height() + look.subtitleGap;
        if (look.subtitleLine == StorageRowLook::Line::full) {
            QString shown = sm.elidedText(row.subtitle, look.subtitleElide, textWidth);
            // The isolate marks go on after eliding, so the cut cannot drop one of the pair and
            // they do not count in the measured width.
            if (look.subtitleIsPath && !shown.isEmpty())
                shown = QChar(0x2066) + shown + QChar(0x2069);
            painter.drawText(QRect(fullLeft, subTop, textWidth, sm.height()), fullAlign, shown);
        } else {
            const int tagWidth = row.tag.isEmpty() ? 0 : cm.horizontalAdvance(row.tag) + 12;
            const int tagLeft = drawFitted(row.subtitle, sm, look.subtitleElide, tagWidth, subTop);
            if (tagWidth) {
                const QRectF tagRect(tagLeft, subTop + (sm.height() - cm.height() - 2) / 2.0, tagWidth, cm.height() + 2);
                painter.setPen(QPen(p.secondaryText, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(tagRect, 4, 4);
                painter.setFont(chipFont);
                painter.drawText(tagRect, Qt::AlignCenter, row.tag);
            }
        }
    }

    switch (row.end) {
    case StorageRow::End::none: break;
    case StorageRow::End::spinner: {
        // Turns while the row's request is under way: the list repaints itself until it ends.
        const qreal cx = rtl ? card.left() + look.endPad + 10 : card.right() - look.endPad - 10;
        MusicItemWidget::paintSpinner(painter, QRectF(cx - 10, card.center().y() - 10, 20, 20), c.nowMs, p.loadingIndicator);
        // Each paint of a spinner asks for one more update 40 ms later, about 25 a second, so the
        // chain ends once no spinner is painted. The view is the timer's context, so destroying it
        // cancels the call; without a view nothing is scheduled.
        if (auto *view = const_cast<QWidget *>(c.view))
            QTimer::singleShot(40, view, qOverload<>(&QWidget::update));
        break;
    }
    case StorageRow::End::chevron: {
        const qreal cx = rtl ? card.left() + look.endPad + 6 : card.right() - look.endPad - 6;
        paintChevron(painter, QPointF(cx, card.center().y()), 12, p.secondaryText, rtl);
        break;
    }
    case StorageRow::End::more:
        MusicIcons::paint(painter, MusicIcons::Icon::more, QRectF(look.buttonRect(c.rect, c.direction)).adjusted(6, 6, -6, -6),
                          p.isWhite ? QColor(Qt::black) : QColor(Qt::white));
        break;
    case StorageRow::End::check: {
        const QRectF mark = QRectF(look.buttonRect(c.rect, c.direction)).adjusted(11, 11, -11, -11);
        if (row.checked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accentColor);
            painter.drawEllipse(mark);
            QPainterPath tick;
            // The points are fractions of the circle with y growing downwards: from the left down
            // to the low corner, then up to the right.
            tick.moveTo(mark.left() + mark.width() * 0.27, mark.top() + mark.height() * 0.52);
            tick.lineTo(mark.left() + mark.width() * 0.44, mark.top() + mark.height() * 0.68);
            tick.lineTo(mark.left() + mark.width() * 0.74, mark.top() + mark.height() * 0.36);
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(tick);
        } else {
            painter.setPen(QPen(p.secondaryText, 1.5));
            painter.setBrush(Qt::NoBrush);
            // The extra inset keeps the outline within the filled circle's size: 8 + 1.5 = 9.5
            // against 10 with the default button.
            painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
        }
        break;
    }
    }

    // Drawn last, because the clip that rounds the bar's ends with the card's corners stays set on
    // the painter. Values over 100 count as 100; 25 on a card 399 wide gives 99.75, measured from
    // the right edge in right-to-left rows.
    if (row.progress > 0) {
        if (shape.isEmpty())
            shape.addRoundedRect(card, look.radius, look.radius);
        painter.setClipPath(shape);
        const double width = card.width() * std::min(100.0, row.progress) / 100.0;
        painter.fillRect(QRectF(rtl ? card.right() - width : card.left(), card.bottom() - 4, width, 4), accentColor);
    }
}

// The look is kept in the painter alone, so the size hint and the painting read the same measures.
StorageRowDelegate::StorageRowDelegate(StorageRowLook look, Source source, QObject *parent)
    : PaintedListDelegate(parent)
    , m_painter(std::move(look))
    , m_source(std::move(source))
{
}

// The height is the same for every row, 64 + 8 = 72 by default. The width is at least 1 even for
// an empty option rectangle.
QSize StorageRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(std::max(1, option.rect.width()), m_painter.look().height + m_painter.look().gap);
}

void StorageRowDelegate::paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const
{
    // Calling an empty std::function would throw, so a delegate without a source leaves its cells
    // unpainted.
    if (!m_source || !index.isValid())
        return;
    const std::optional<StorageRow> row = m_source(index, context);
    if (row)
        m_painter.paint(painter, context, *row);
}
