/*
 * Makes a horizontal scroll area draggable with the left button and lays two round arrows over it.
 * One event filter on the area, its viewport and the watched children drives this: the area's own
 * events set the hover flag and the layout, while mouse events on the other widgets run a press,
 * move and release sequence that writes the scroll bar. The bar's signals and the hover and drag
 * flags then decide which arrows show. Paging by arrow is left to the SidewaysRow attached in the
 * constructor.
 */
#include "features/unified_favorites/presentation/favorite_sideways_scroll.h"

#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/sideways_row.h"
#include "kit/widgets/music/music_icons.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace {

constexpr int kArrowSide = 30;
constexpr int kArrowInset = 6;

// A veiled disc with a chevron pointing the way the strip will move.
class StripArrow final : public QAbstractButton {
public:
    StripArrow(bool towardsEnd, QWidget *parent)
        : QAbstractButton(parent)
        , m_towardsEnd(towardsEnd)
    {
        setObjectName(towardsEnd ? QStringLiteral("favoritesStripForward") : QStringLiteral("favoritesStripBack"));
        setFixedSize(kArrowSide, kArrowSide);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // Hover repaints the button as the pointer enters or leaves, which the underMouse() test
        // in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        // An explicit hide keeps the arrow from appearing together with its parent; _updateArrows
        // shows it later.
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemePalette p = ThemePalette::of(this);
        QColor ground = p.favoriteVeil;
        if (underMouse())
            ground.setAlphaF(std::min(1.0, ground.alphaF() + 0.15));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // The chevron points right; mirrored for the arrow that moves the strip leftwards.
        const QRectF mark = QRectF(rect()).adjusted(7, 7, -7, -7);
        // In a left-to-right layout the start arrow is the mirrored one (false == false); right to
        // left it is the end arrow (true == true).
        if (m_towardsEnd == (layoutDirection() == Qt::RightToLeft)) {
            painter.translate(mark.center());
            painter.scale(-1, 1);
            painter.translate(-mark.center());
        }
        MusicIcons::paint(painter, MusicIcons::Icon::chevron, mark, Qt::white);
    }

private:
    bool m_towardsEnd;
};

} // namespace

// The arrows are children of the area, not of its viewport, so scrolled content does not carry
// them along, and moving the pointer onto one sends the area no Leave event that would hide it.
FavoriteSidewaysScroll::FavoriteSidewaysScroll(QAbstractScrollArea *area)
    : QObject(area)
    , m_area(area)
    , m_areaObject(area)
    , m_start(new StripArrow(false, area))
    , m_end(new StripArrow(true, area))
{
    // step() and the drag use SidewaysRow::of() without a null check, so the row has to be
    // attached before either can run.
    SidewaysRow::attach(area);
    connect(m_start, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(m_end, &QAbstractButton::clicked, this, [this] { step(1); });
    QScrollBar *bar = area->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &FavoriteSidewaysScroll::_updateArrows);
    connect(bar, &QScrollBar::rangeChanged, this, &FavoriteSidewaysScroll::_updateArrows);
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
}

void FavoriteSidewaysScroll::watch(QWidget *child)
{
    if (child)
        child->installEventFilter(this);
}

QAbstractButton *FavoriteSidewaysScroll::arrow(bool towardsEnd) const
{
    return towardsEnd ? m_end : m_start;
}

void FavoriteSidewaysScroll::step(int direction)
{
    SidewaysRow::of(m_area)->movePage(direction);
}

int FavoriteSidewaysScroll::_sign() const
{
    return m_area->layoutDirection() == Qt::RightToLeft ? -1 : 1;
}

void FavoriteSidewaysScroll::_placeArrows()
{
    const QRect view = m_area->viewport()->geometry();
    const int y = view.top() + (view.height() - kArrowSide) / 2;
    const int left = view.left() + kArrowInset;
    // QRect::right() is left + width - 1, hence the + 1: a 400 wide viewport at 0 gives 399 - 6 -
    // 30 + 1 = 364, so the arrow covers 364 to 393 and leaves 6 pixels free.
    const int right = view.right() - kArrowInset - kArrowSide + 1;
    const bool rtl = m_area->layoutDirection() == Qt::RightToLeft;
    m_start->move(rtl ? right : left, y);
    m_end->move(rtl ? left : right, y);
}

bool FavoriteSidewaysScroll::_alive() const
{
    // Inside the strip's destructor its meta-object is already a plain widget's.
    return qobject_cast<const QAbstractScrollArea *>(m_areaObject) != nullptr;
}

void FavoriteSidewaysScroll::_updateArrows()
{
    if (!_alive())
        return;
    const QScrollBar *bar = m_area->horizontalScrollBar();
    const bool show = m_hovered && !m_dragging;
    // With a range of 0 to 600, value 0 shows the end arrow alone, 600 the start arrow alone and
    // 300 both. When everything fits, minimum equals maximum and neither shows.
    m_start->setVisible(show && bar->value() > bar->minimum());
    m_end->setVisible(show && bar->value() < bar->maximum());
    if (m_start->isVisible() || m_end->isVisible()) {
        _placeArrows();
        m_start->raise();
        m_end->raise();
    }
}

bool FavoriteSidewaysScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (!_alive())
        return false;
    if (watched == m_areaObject) {
        switch (event->type()) {
        case QEvent::Enter:
            m_hovered = true;
            _updateArrows();
            break;
        case QEvent::Leave:
            m_hovered = false;
            _updateArrows();
            break;
        case QEvent::Resize:
        case QEvent::LayoutDirectionChange:
            _placeArrows();
            _updateArrows();
            break;
        default:
            break;
        }
        return false;
    }
    // Only the pointer's events are read: others also come while the strip is being destroyed.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    QScrollBar *bar = m_area->horizontalScrollBar();
    switch (type) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressed = true;
            m_dragging = false;
            // Global coordinates stay steady while the watched widget itself moves with the
            // scrolled content; local ones would shift under the pointer.
            m_pressAt = mouse->globalPosition().toPoint();
            m_pressValue = bar->value();
        }
        // The press still reaches the widget, so a press that never becomes a drag remains an
        // ordinary click.
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const int dx = mouse->globalPosition().toPoint().x() - m_pressAt.x();
        if (!m_dragging && std::abs(dx) < QApplication::startDragDistance())
            return false;
        if (!m_dragging) {
            // Set before _updateArrows, which reads this flag to hide the arrows during the drag.
            m_dragging = true;
            SidewaysRow::of(m_area)->stopMoving();
            _updateArrows();
            // A pressed tab lets go without a click.
            if (auto *button = qobject_cast<QAbstractButton *>(watched))
                button->setDown(false);
        }
        // Counting from the value at the press lets the strip follow the pointer back exactly
        // after the bar has clamped at an end. From 200, a move of -50 gives 250 left to right and
        // 150 right to left.
        bar->setValue(m_pressValue - dx * _sign());
        // Swallowing the move matters for buttons: their own move handling would press them down
        // again while the pointer is over them.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Remembered before the reset, because the flags must be clear when _updateArrows brings
        // the arrows back, yet the release of a drag must still be swallowed so that no click
        // follows.
        const bool dragged = m_dragging;
        m_pressed = false;
        m_dragging = false;
        if (dragged) {
            if (auto *button = qobject_cast<QAbstractButton *>(watched))
                button->setDown(false);
            _updateArrows();
        }
        return dragged;
    }
    default:
        return false;
    }
}
