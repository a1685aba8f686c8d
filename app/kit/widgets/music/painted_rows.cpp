/*
 * Turns mouse, hover and context menu events into row numbers through the subclass's rowAt, then
 * into calls of tapRow and askMenu. m_taps switches the variants on or off, and -1 stands for no
 * row in both m_focused and m_hovered. Both change through moveLit, which keeps the repaint to the
 * rows concerned.
 */
#include "kit/widgets/music/painted_rows.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QToolTip>

PaintedRows::PaintedRows(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and the hover would not follow
    // the pointer.
    setMouseTracking(true);
}

QSize PaintedRows::sizeHint() const { return QSize(QWidget::sizeHint().width(), height()); }

QString PaintedRows::cutTitle(int) const { return {}; }

bool PaintedRows::moveFocus(int row) { return moveLit(m_focused, row); }

bool PaintedRows::setHovered(int row) { return moveLit(m_hovered, row); }

// From row 3 to 5 both are repainted; from 3 to -1 only row 3 is.
bool PaintedRows::moveLit(int &at, int row)
{
    if (row == at)
        return false;
    if (at >= 0)
        update(rowRect(at));
    at = row;
    if (at >= 0)
        update(rowRect(at));
    return true;
}

bool PaintedRows::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_taps.tips) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int row = rowAt(help->pos());
        const QString whole = row >= 0 ? cutTitle(row) : QString();
        if (!whole.isEmpty()) {
            QToolTip::showText(help->globalPos(), whole, this, rowRect(row));
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::HoverLeave)
        setHovered(-1);
    return QWidget::event(event);
}

void PaintedRows::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    // setHovered stands first so the hover moves even when handOnRows is off.
    if (setHovered(row) && m_taps.handOnRows)
        setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void PaintedRows::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    if (event->button() == Qt::LeftButton && row >= 0) {
        if (m_taps.focus)
            moveFocus(row);
        // The more box lies within its row, so it is tested before the row's tap.
        if (m_taps.more && moreRect(row).contains(pos))
            askMenu(row);
        else
            tapRow(row);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PaintedRows::contextMenuEvent(QContextMenuEvent *event)
{
    // A keyboard menu with no focused row yields -1 and opens nothing.
    const bool atFocus = m_taps.menuAtFocus && event->reason() != QContextMenuEvent::Mouse;
    const int row = atFocus ? m_focused : rowAt(event->pos());
    if (row < 0 || !m_taps.more)
        return;
    if (m_taps.focus)
        moveFocus(row);
    askMenu(row);
}

void PaintedRows::leaveEvent(QEvent *event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

// A list that lights the keyboard's row only while it has the focus puts the light out.
void PaintedRows::focusOutEvent(QFocusEvent *event)
{
    if (m_focused >= 0)
        update(rowRect(m_focused));
    QWidget::focusOutEvent(event);
}
