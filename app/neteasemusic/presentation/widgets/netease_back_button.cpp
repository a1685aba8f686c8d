/*
 * Paints a chevron that follows the layout direction and emits tapped() from the mouse or the
 * keyboard. Both input paths end in that one signal, and the widget keeps no state of its own.
 */
#include "neteasemusic/presentation/widgets/netease_back_button.h"

#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

NetEaseBackButton::NetEaseBackButton(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(28, 32);
    setCursor(Qt::PointingHandCursor);
    // Tab can focus the button but a click does not, so clicking leaves the keyboard focus where
    // it was.
    setFocusPolicy(Qt::TabFocus);
}

void NetEaseBackButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF icon((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20);
    QPen pen(NetEaseStyle::current().backIcon, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    const bool rtl = isRightToLeft();
    // At 28 by 32 the icon box spans x 4 to 24. Left to right the tip is at 10 and the tail at 16;
    // mirrored they are at 18 and 12.
    const double tip = rtl ? icon.right() - 6 : icon.left() + 6;
    const double tail = rtl ? icon.left() + 8 : icon.right() - 8;
    painter.drawPolyline(QPolygonF{QPointF(tail, icon.top() + 3), QPointF(tip, icon.center().y()), QPointF(tail, icon.bottom() - 3)});
    if (FocusFrame::shows(this)) {
        painter.setPen(QPen(NetEaseStyle::current().accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void NetEaseBackButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the pressed widget even when the pointer has left it, so moving off
    // the button before releasing cancels the tap.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void NetEaseBackButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}
