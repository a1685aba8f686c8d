/*
 * Supplies the labels, drawn shapes, sheet keys and tap handling that Kugou widgets share.
 * KugouTapTarget turns mouse and key events into a call of tap() after asking takesTaps(), and
 * KugouTapWidget answers that call with a stored function. The paint helpers draw with the
 * caller's painter and do not restore its state, so a caller sets its own pen and brush
 * afterwards.
 */
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"

#include "core/utils/task_utils.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/focus_frame.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>

QLabel *kugouPlainLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default, so a title that looks like markup would be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    setPixelFont(label, px, weight);
    setTextColour(label, color);
    return label;
}

QLabel *kugouDetailLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    QLabel *label = kugouPlainLabel(text, px, weight, color, parent);
    // Inside a button a label would take the button's text role.
    label->setForegroundRole(QPalette::WindowText);
    // Text starts on the reading side of the page, whatever the script of its content.
    label->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    return label;
}

void kugouRefresh(QObject *owner, QCoro::Task<> load, std::function<void()> then, const QString &label)
{
    // The lambda captures nothing and gets everything as parameters, which are moved into the
    // coroutine's frame. Captures would die with the temporary lambda while the load is still
    // suspended.
    runDetached(
        [](QPointer<QObject> owner, QCoro::Task<> load, std::function<void()> then) -> QCoro::Task<> {
            // If the load throws, then() is skipped. If the owner goes meanwhile, the load still
            // runs on and only then() is left out.
            co_await std::move(load);
            if (owner)
                then();
        }(QPointer<QObject>(owner), std::move(load), std::move(then)),
        label);
}

void paintKugouSheetPanel(QPainter &p, const QWidget *sheet)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The shape reaches 20 px below the widget, more than the radius of 18, so the lower curves
    // are cut off and the bottom edge stays square. At height 280 they would begin at 282.
    path.addRoundedRect(QRectF(sheet->rect()).adjusted(0, 0, 0, 20), 18, 18);
    p.fillPath(path, QColor::fromRgba(0xFF17171A));
}

void paintKugouFallbackCover(QPainter &p, const QRectF &r, double radius, bool round)
{
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, QColor::fromRgba(KugouColors::fallbackTop));
    fill.setColorAt(1, QColor::fromRgba(KugouColors::fallbackLow));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    if (round)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, radius, radius);
    const QColor gold = QColor::fromRgba(KugouColors::gold);
    const double s = r.width();
    // The note scales with the width alone, so the box is expected to be square. A 48 px cover
    // gets a 2 px stem; at 24 px the minimum of 1.5 applies.
    p.setPen(QPen(gold, qMax(1.5, s / 24), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left() + s * 0.56, r.top() + s * 0.28), QPointF(r.left() + s * 0.56, r.top() + s * 0.62));
    p.setBrush(gold);
    p.drawEllipse(QPointF(r.left() + s * 0.48, r.top() + s * 0.64), s * 0.09, s * 0.07);
}

void paintKugouCheck(QPainter &p, const QPointF &start, const QColor &color)
{
    QPainterPath check;
    // From the start the tick goes 5 px down and ends 15 px to the right and 6 px above it;
    // callers place it by these extents.
    check.moveTo(start);
    check.lineTo(start + QPointF(5, 5));
    check.lineTo(start + QPointF(15, -6));
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(check);
}

bool kugouSheetKey(QWidget *sheet, QKeyEvent *event, const QList<QWidget *> &rows)
{
    if (event->key() == Qt::Key_Escape) {
        if (Navigator *owner = Navigator::of(sheet))
            owner->pop();
        // Escape counts as handled even when no navigator is found, so it does not travel on to
        // the parent.
        return true;
    }
    if (!rows.isEmpty() && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        int current = -1;
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i)->hasFocus())
                current = i;
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        // The focus stops at both ends and does not wrap: with three rows, Down on row 2 gives
        // qBound(0, 3, 2) = 2. With no row focused, Up also goes to the first.
        const int next = current < 0 ? 0 : qBound(0, current + step, int(rows.size()) - 1);
        rows.at(next)->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

KugouTapTarget::KugouTapTarget(QWidget *parent)
    : QWidget(parent)
{
}

void KugouTapTarget::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed, even when the pointer has left it, so
    // the position test lets the user cancel by dragging off.
    if (takesTaps() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void KugouTapTarget::keyPressEvent(QKeyEvent *event)
{
    if (takesTaps() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        tap();
        return;
    }
    // Other keys, and the tap keys while taps are refused, go to QWidget, which ignores them so
    // that the parent can take them.
    QWidget::keyPressEvent(event);
}

void KugouTapTarget::enterEvent(QEnterEvent *event)
{
    // Entering while taps are refused leaves the hover state off.
    m_hover = takesTaps();
    update();
    QWidget::enterEvent(event);
}

void KugouTapTarget::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

// The function must not be empty: tap() calls it unchecked, and an empty std::function throws.
KugouTapWidget::KugouTapWidget(std::function<void()> tap, QWidget *parent)
    : KugouTapTarget(parent)
    , m_tap(std::move(tap))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // A plain QWidget takes no focus by default, and without it the tap keys would never arrive.
    setFocusPolicy(Qt::StrongFocus);
}

void KugouTapWidget::paintLight(QPainter &p, const QRectF &box, int alpha, double radius) const
{
    // The painter is left untouched when there is no light to draw.
    if (!underMouse() && !FocusFrame::shows(this))
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, alpha));
    p.drawRoundedRect(box, radius, radius);
}

void KugouEnterButton::keyPressEvent(QKeyEvent *event)
{
    // Whatever clickOnEnter does not handle goes to QAbstractButton, which is where Space still
    // presses the button.
    if (!FocusFrame::clickOnEnter(this, event))
        QAbstractButton::keyPressEvent(event);
}
