/*
 * Paints list rows straight onto the view's painter. paint() gathers the state of the option, the
 * view and the theme into a RowPaintContext, then calls the virtual paintRow() with antialiasing
 * on and the painter's state saved around it. The default paintRow() reads three model roles and
 * passes them to paintStandardRow(), which lays out the background, the cover and up to two lines
 * of text, mirrored for right-to-left. The static painters depend on the context and their
 * arguments, not on a delegate.
 */
#include "kit/widgets/common/painted_list_delegate.h"

#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/ui_text.h"

#include <QtCore/QDateTime>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

PaintedListDelegate::PaintedListDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

RowPaintContext PaintedListDelegate::makeContext(const QStyleOptionViewItem &option) const
{
    RowPaintContext c;
    c.rect = option.rect;
    c.hovered = option.state & QStyle::State_MouseOver;
    c.selected = option.state & QStyle::State_Selected;
    c.pressed = (option.state & QStyle::State_Sunken) != 0;
    c.direction = option.direction;
    c.font = option.font;
    c.nowMs = QDateTime::currentMSecsSinceEpoch();
    // An option without a widget is allowed: the ratio is then 1 and the view counts as unfocused.
    const QWidget *view = option.widget;
    c.view = view;
    c.devicePixelRatio = view ? view->devicePixelRatioF() : 1.0;
    c.focused = FocusFrame::shows(option);
    c.viewHasFocus = view && view->hasFocus();
    c.palette = ThemePalette::of(view);
    c.style = c.palette.listRowStyle();
    return c;
}

void PaintedListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RowPaintContext context = makeContext(option);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintRow(*painter, context, index);
    painter->restore();
}

QSize PaintedListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Width 0 leaves the width to the view. The height comes from a default-built ListRowStyle,
    // not from the palette's style, so it is the same for every row.
    return QSize(0, ListRowStyle().height);
}

void PaintedListDelegate::paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const
{
    // The tooltip role serves as the subtitle. A decoration that does not convert to a pixmap
    // gives a null cover, and the row shows the music note.
    paintStandardRow(painter, context, index.data(Qt::DisplayRole).toString(), index.data(Qt::ToolTipRole).toString(),
                     index.data(Qt::DecorationRole).value<QPixmap>());
}

void PaintedListDelegate::paintRowBackground(QPainter &painter, const RowPaintContext &c)
{
    // One fill at most: pressed wins over selected, and selected over hovered. A row in none of
    // these states keeps what the view has painted beneath it.
    if (c.pressed)
        painter.fillRect(c.rect, c.style.pressed);
    else if (c.selected)
        painter.fillRect(c.rect, c.style.selected);
    else if (c.hovered)
        painter.fillRect(c.rect, c.style.hover);
}

void PaintedListDelegate::paintStandardRow(QPainter &painter, const RowPaintContext &c, const QString &title,
                                           const QString &subtitle, const QPixmap &cover)
{
    paintRowBackground(painter, c);
    const ListRowStyle &s = c.style;
    const bool rtl = c.direction == Qt::RightToLeft;
    // Centres the cover in the row: a 64 px row with a 48 px cover leaves 8 px above it.
    const int coverTop = c.rect.top() + (c.rect.height() - s.coverSize) / 2;
    const int coverLeft = rtl ? c.rect.right() - s.horizontalPadding - s.coverSize : c.rect.left() + s.horizontalPadding;
    const QRectF coverRect(coverLeft, coverTop, s.coverSize, s.coverSize);
    QPainterPath clip;
    clip.addRoundedRect(coverRect, s.coverRadius, s.coverRadius);
    // Saved so that the rounded clip ends with the cover and does not cut off the text.
    painter.save();
    painter.setClipPath(clip);
    // The grey lies under both cases: it is the ground for the note and shows through a cover with
    // transparent parts.
    painter.fillRect(coverRect, QColor::fromRgba(0xFF424242));
    if (!cover.isNull())
        painter.drawPixmap(coverRect.toRect(), cover);
    else
        AppAssets::paintMusicNote(painter, coverRect.adjusted(14, 14, -14, -14), QColor::fromRgba(0xB3FFFFFF));
    painter.restore();

    // The text fills the space between the cover and the far edge, whichever side the cover is on.
    // In a very narrow row the two edges can cross, and the width is then held at 0.
    const int textLeft = rtl ? c.rect.left() + s.horizontalPadding : coverLeft + s.coverSize + s.spacing;
    const int textRight = rtl ? coverLeft - s.spacing : c.rect.right() - s.horizontalPadding;
    const QRect textRect(textLeft, c.rect.top(), std::max(0, textRight - textLeft), c.rect.height());
    // The side is already chosen here; AlignAbsolute stops Qt from swapping left and right again
    // in a right-to-left layout.
    const Qt::Alignment align = Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    const QFontMetrics titleMetrics(s.titleFont);
    const QFontMetrics subMetrics(s.subtitleFont);
    // Title and subtitle are centred as one block with 2 px between them. Font heights of 20 and
    // 16 make 38, which starts 13 px down a 64 px row; without a subtitle the title is centred
    // alone.
    const int block = titleMetrics.height() + (subtitle.isEmpty() ? 0 : 2 + subMetrics.height());
    const int top = c.rect.top() + (c.rect.height() - block) / 2;
    painter.setFont(s.titleFont);
    painter.setPen(s.title);
    painter.drawText(QRect(textRect.left(), top, textRect.width(), titleMetrics.height()), align,
                     elidedInOwnDirection(titleMetrics, title, textRect.width()));
    if (!subtitle.isEmpty()) {
        painter.setFont(s.subtitleFont);
        painter.setPen(s.subtitle);
        painter.drawText(QRect(textRect.left(), top + titleMetrics.height() + 2, textRect.width(), subMetrics.height()),
                         align, elidedInOwnDirection(subMetrics, subtitle, textRect.width()));
    }
}
