/*
 * Paints one sheet row as a button: a fill for the pressed, hovered or focused state, then the
 * caller's icon, then the label beside it.
 */
#include "kit/widgets/common/sheet_action_row.h"

#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtGui/QPainter>

SheetActionRow::SheetActionRow(const QString &text, IconPainter icon, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(std::move(icon))
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Has Qt repaint the row as the pointer enters or leaves, which the hover fill in paintEvent
    // depends on.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(52);
}

void SheetActionRow::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.fillRect(rect(), p.rowPressed);
    else if (underMouse() || FocusFrame::shows(this))
        painter.fillRect(rect(), p.rowHover);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF icon(rtl ? width() - 20 - 24 : 20, (height() - 24) / 2.0, 24, 24);
    const QColor ink = p.isWhite ? QColor(Qt::black) : QColor(Qt::white);
    if (m_icon) {
        // The callback may change pen, font or transform; restoring keeps that out of the label.
        painter.save();
        m_icon(painter, icon, ink);
        painter.restore();
    }
    painter.setPen(ink);
    painter.setFont(p.bodyFont());
    const QRect text = rtl ? rect().adjusted(16, 0, -(20 + 24 + 16), 0) : rect().adjusted(20 + 24 + 16, 0, -16, 0);
    // The side is already chosen by hand, so AlignAbsolute keeps Qt from mirroring it a second
    // time.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), this->text());
}
