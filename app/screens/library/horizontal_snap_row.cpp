/*
 * Keeps one pixel offset into a strip of equal items and derives everything from it: where items
 * are painted, which one a click hits and which arrows show. Wheel, keys, arrow buttons and the
 * end of a drag pick an item and animate to its start, while a drag sets the offset directly. Both
 * ways end in setOffset(), which holds it between 0 and maxOffset(). The offset counts from the
 * first item in either layout direction; only itemRect() and the input handlers mirror it.
 */
#include "screens/library/horizontal_snap_row.h"

#include "kit/theme/theme_palette.h"
#include "kit/widgets/music/music_icons.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <cmath>

namespace {
constexpr int kArrow = 28;
// A move of 6 px is still a click, 7 px is a drag.
constexpr int kDragStart = 6;
} // namespace

HorizontalSnapRow::HorizontalSnapRow(int itemHeight, int gap, QWidget *parent)
    : QWidget(parent)
    , m_itemHeight(itemHeight)
    , m_gap(gap)
    , m_animation(new QVariantAnimation(this))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(itemHeight);
    m_animation->setDuration(220);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setOffset(v.toInt()); });
}

void HorizontalSnapRow::setItems(int count, std::function<int(int)> itemWidth, PaintItem paint, TapItem tap)
{
    // The width function has to be in place before setCount(), which uses it to limit the offset.
    m_itemWidth = std::move(itemWidth);
    m_paint = std::move(paint);
    m_tap = std::move(tap);
    setCount(count);
}

void HorizontalSnapRow::setCount(int count)
{
    m_count = count;
    setOffset(std::min(m_offset, maxOffset()));
    // Needed even though setOffset() repaints: that returns early when the offset stays, yet the
    // items may have changed.
    update();
}

QSize HorizontalSnapRow::sizeHint() const
{
    return QSize(320, m_itemHeight);
}

int HorizontalSnapRow::itemWidth() const
{
    // Asked anew at each call with the present row width, so a resize needs no stored width
    // updated.
    return m_itemWidth ? std::max(0, m_itemWidth(width())) : 0;
}

int HorizontalSnapRow::maxOffset() const
{
    // Five items of 100 with gaps of 10 take 540 px, as no gap follows the last; a 320 px row can
    // then scroll by 220.
    const int content = m_count > 0 ? m_count * itemWidth() + (m_count - 1) * m_gap : 0;
    return std::max(0, content - width());
}

QRect HorizontalSnapRow::itemRect(int index) const
{
    const int w = itemWidth();
    const QRect r(index * (w + m_gap) - m_offset, 0, w, m_itemHeight);
    // right() is the last pixel inside, hence the extra -1: in a 320 px row, pixels 0 to 99 become
    // 220 to 319.
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(width() - r.right() - 1, r.top(), r.width(), r.height());
    return r;
}

int HorizontalSnapRow::firstVisibleItem() const
{
    const int step = itemWidth() + m_gap;
    // The nearest item, not the first one in view: with a step of 110, offset 160 gives 1 and 170
    // gives 2.
    return step > 0 ? int(std::lround(double(m_offset) / step)) : 0;
}

void HorizontalSnapRow::setOffset(int offset)
{
    offset = std::clamp(offset, 0, maxOffset());
    if (offset == m_offset)
        return;
    m_offset = offset;
    update();
}

void HorizontalSnapRow::scrollToItem(int index)
{
    const int step = itemWidth() + m_gap;
    // The index is limited first, then the offset: item 4 of the five above would start at 440 but
    // stops at 220, the end of the strip.
    const int target = std::clamp(std::clamp(index, 0, std::max(0, m_count - 1)) * step, 0, maxOffset());
    m_animation->stop();
    m_animation->setStartValue(m_offset);
    m_animation->setEndValue(target);
    m_animation->start();
}

void HorizontalSnapRow::snap()
{
    scrollToItem(firstVisibleItem());
}

QRect HorizontalSnapRow::arrowRect(bool forward) const
{
    const int y = (m_itemHeight - kArrow) / 2;
    // Forward is on the right, or on the left in a right-to-left layout; the inequality works as
    // an exclusive or.
    const bool right = forward != (layoutDirection() == Qt::RightToLeft);
    return right ? QRect(width() - kArrow - 4, y, kArrow, kArrow) : QRect(4, y, kArrow, kArrow);
}

void HorizontalSnapRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_paint)
        return;
    for (int i = 0; i < m_count; ++i) {
        const QRect r = itemRect(i);
        // Items wholly outside the row are not painted.
        if (r.right() < 0 || r.left() > width())
            continue;
        m_paint(painter, r, i, i == m_hovered);
    }
    // The arrows, while the pointer is over the row and there is somewhere to go.
    if (underMouse() && maxOffset() > 0) {
        const ThemePalette p = ThemePalette::of(this);
        for (const bool forward : {false, true}) {
            if ((forward && m_offset >= maxOffset()) || (!forward && m_offset <= 0))
                continue;
            const QRect a = arrowRect(forward);
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.isWhite ? QColor(255, 255, 255, 230) : QColor(30, 30, 30, 220));
            painter.drawEllipse(a);
            painter.save();
            const bool pointsRight = a.center().x() > width() / 2;
            // Flips x around the button's centre, so one chevron picture serves both sides;
            // restore() undoes it before the next button.
            if (!pointsRight) {
                painter.translate(a.center().x() * 2, 0);
                painter.scale(-1, 1);
            }
            MusicIcons::paint(painter, MusicIcons::Icon::chevron, QRectF(a).adjusted(6, 6, -6, -6), p.primaryText);
            painter.restore();
        }
    }
}

void HorizontalSnapRow::wheelEvent(QWheelEvent *event)
{
    // Pixel deltas come first where the device reports them, else the wheel's angle. Only the sign
    // counts later, so each event moves one item.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    int dx = delta.x();
    if (dx == 0 && (event->modifiers() & Qt::ShiftModifier))
        dx = delta.y();
    if (dx == 0) {
        event->ignore(); // a plain wheel scrolls the page
        return;
    }
    const int step = itemWidth() + m_gap;
    const int items = dx < 0 ? 1 : -1;
    scrollToItem(firstVisibleItem() + (layoutDirection() == Qt::RightToLeft ? -items : items));
    Q_UNUSED(step)
    event->accept();
}

void HorizontalSnapRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->position().toPoint();
    m_pressOffset = m_offset;
    // A running animation would otherwise keep changing the offset under the pointer.
    m_animation->stop();
}

void HorizontalSnapRow::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_pressed) {
        const int dx = pos.x() - m_pressPos.x();
        // Once begun, a drag stays one, even if the pointer returns to where it started.
        if (!m_dragging && std::abs(dx) > kDragStart)
            m_dragging = true;
        // Measured from the press, not from the last event, so limiting at an end adds up no
        // error.
        if (m_dragging)
            setOffset(m_pressOffset + (layoutDirection() == Qt::RightToLeft ? dx : -dx));
        return;
    }
    int hovered = -1;
    for (int i = 0; i < m_count; ++i)
        if (itemRect(i).contains(pos))
            hovered = i;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    update();
}

void HorizontalSnapRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    // A drag ends by settling on an item and never counts as a tap.
    if (m_dragging) {
        m_dragging = false;
        snap();
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Tested before the items, since the buttons lie on top of them, and with the same conditions
    // under which they are painted.
    if (underMouse() && maxOffset() > 0) {
        for (const bool forward : {false, true}) {
            if (arrowRect(forward).contains(pos) && ((forward && m_offset < maxOffset()) || (!forward && m_offset > 0))) {
                // Moves by the whole items that fit: 320 / 110 gives 2. The inner max avoids
                // dividing by zero, the outer one moves at least one item.
                const int visible = std::max(1, width() / std::max(1, itemWidth() + m_gap));
                scrollToItem(firstVisibleItem() + (forward ? visible : -visible));
                return;
            }
        }
    }
    for (int i = 0; i < m_count; ++i) {
        const QRect r = itemRect(i);
        if (r.contains(pos) && m_tap) {
            m_tap(i, pos - r.topLeft());
            return;
        }
    }
}

void HorizontalSnapRow::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) {
        // The right key goes forward, but back in a right-to-left layout, so the view moves the
        // way the key points.
        const bool forward = (event->key() == Qt::Key_Right) != rtl;
        scrollToItem(firstVisibleItem() + (forward ? 1 : -1));
        return;
    }
    QWidget::keyPressEvent(event);
}

void HorizontalSnapRow::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void HorizontalSnapRow::resizeEvent(QResizeEvent *)
{
    // A new width changes the item width and the largest offset, so the old offset is limited
    // again.
    setOffset(m_offset);
}
