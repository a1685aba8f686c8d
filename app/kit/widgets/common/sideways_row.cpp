/*
 * Turns wheel turns and arrow keys over a horizontal scroll area into moves of whole cards. The
 * event filter hands a wheel event to _wheel, which either passes it to the page around the row or
 * adds it up into notches. A number of cards becomes a target through restingOffsets and
 * offsetAfter, and _moveTo then sets the scroll bar at once or lets m_slide drive it. The stops
 * are worked out anew for each move, so cards may come, go or change size in between.
 */
#include "kit/widgets/common/sideways_row.h"

#include "kit/widgets/common/page_wheel.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace {

constexpr char kRowProperty[] = "vh.sidewaysRow";
// One notch of a common wheel.
constexpr int kNotch = 120;

// A wheel event's local position belongs to the widget that receives it, so it is mapped anew for
// target; the deltas, phase and inversion go over unchanged.
QWheelEvent copyFor(QWidget *target, const QWheelEvent *event)
{
    return QWheelEvent(target->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                       event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source());
}

} // namespace

SidewaysRow::SidewaysRow(QAbstractScrollArea *area, CardStops stops)
    : QObject(area)
    , m_area(area)
    , m_stops(std::move(stops))
    , m_slide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("sidewaysRow"));
    // Lets of() find the behaviour again from the area alone. The area is also the parent, so the
    // two end together.
    area->setProperty(kRowProperty, QVariant::fromValue<QObject *>(this));
    m_slide->setDuration(240);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // The slide runs over offsets that start at 0, so the bar's minimum is added back here.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (qobject_cast<QAbstractScrollArea *>(m_area))
            m_area->horizontalScrollBar()->setValue(m_area->horizontalScrollBar()->minimum() + value.toInt());
    });
    // Keys reach the area and wheel turns reach its viewport, hence both filters. Qt runs the
    // filter installed last first, so this one sees the wheel before the area can scroll by it.
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
}

SidewaysRow *SidewaysRow::attach(QAbstractScrollArea *area, CardStops stops)
{
    if (!area)
        return nullptr;
    if (SidewaysRow *existing = of(area)) {
        // A second call keeps the object but takes over new stops; a call without stops leaves the
        // earlier ones in place.
        if (stops)
            existing->m_stops = std::move(stops);
        return existing;
    }
    return new SidewaysRow(area, std::move(stops));
}

SidewaysRow *SidewaysRow::attach(QAbstractScrollArea *area, int cardStep)
{
    // Runs at each query, so it follows the current scroll range. A step of 100 over a range of
    // 250 gives 0, 100 and 200; restingOffsets adds the 250. A step of zero or less gives no stops
    // instead of looping forever.
    return attach(area, [area, cardStep] {
        QList<int> stops;
        const int end = area->horizontalScrollBar()->maximum() - area->horizontalScrollBar()->minimum();
        for (int at = 0; cardStep > 0 && at < end; at += cardStep)
            stops.append(at);
        return stops;
    });
}

SidewaysRow *SidewaysRow::of(const QWidget *area)
{
    return area ? qobject_cast<SidewaysRow *>(area->property(kRowProperty).value<QObject *>()) : nullptr;
}

bool SidewaysRow::isSideways(const QWheelEvent *event)
{
    const QPoint angle = event->angleDelta().isNull() ? event->pixelDelta() : event->angleDelta();
    return (event->modifiers() & Qt::ShiftModifier) || std::abs(angle.x()) > std::abs(angle.y());
}

QList<int> SidewaysRow::_cardStops() const
{
    // A caller's stops are used as returned, neither sorted nor shifted to 0. They must be
    // ascending, since offsetAfter does binary searches on the result.
    if (m_stops)
        return m_stops();
    QList<int> stops;
    const bool rtl = m_area->layoutDirection() == Qt::RightToLeft;
    if (auto *view = qobject_cast<QAbstractItemView *>(m_area)) {
        // The items' leading edges at the current offset, moved back to offset 0.
        const QAbstractItemModel *model = view->model();
        if (!model)
            return stops;
        const int now = offset();
        const int width = view->viewport()->width();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QRect item = view->visualRect(model->index(row, 0, view->rootIndex()));
            if (item.isEmpty())
                continue;
            // QRect::right() is the last pixel inside, hence the extra 1. Right to left in a
            // viewport 300 wide, an item 100 wide at x 180 has its right at 279 and so starts 300
            // - 279 - 1 = 20 from the leading edge.
            stops.append((rtl ? width - item.right() - 1 : item.left()) + now);
        }
    } else if (auto *scroll = qobject_cast<QScrollArea *>(m_area); scroll && scroll->widget()) {
        const QWidget *content = scroll->widget();
        const QList<QWidget *> cards = content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (const QWidget *card : cards) {
            if (card->isHidden() || card->isWindow() || card->width() <= 0)
                continue;
            stops.append(rtl ? content->width() - card->geometry().right() - 1 : card->x());
        }
    }
    // Child widgets come in the order of their parent's child list, which need not be their order
    // on screen.
    std::sort(stops.begin(), stops.end());
    // The first card rests at the start, with whatever inset comes before it.
    if (!stops.isEmpty()) {
        // Cards at 12, 112 and 212 become stops at 0, 100 and 200.
        const int first = stops.constFirst();
        for (int &stop : stops)
            stop -= first;
    }
    return stops;
}

QList<int> SidewaysRow::restingOffsets() const
{
    const QScrollBar *bar = m_area->horizontalScrollBar();
    const int end = std::max(0, bar->maximum() - bar->minimum());
    // Starting from 0 keeps the list from ever being empty, which offsetAfter relies on. With an
    // end of 250, stops of 0, 100, 100 and 300 give 0, 100 and 250.
    QList<int> offsets{0};
    for (const int stop : _cardStops()) {
        if (stop > 0 && stop < end && stop != offsets.constLast())
            offsets.append(stop);
    }
    if (end > 0)
        offsets.append(end);
    return offsets;
}

int SidewaysRow::offset() const
{
    const QScrollBar *bar = m_area->horizontalScrollBar();
    return bar->value() - bar->minimum();
}

int SidewaysRow::offsetAfter(int cards) const
{
    const QList<int> offsets = restingOffsets();
    // A move that is under way counts from where it will end.
    const int from = m_slide->state() == QAbstractAnimation::Running ? m_slide->endValue().toInt() : offset();
    if (cards > 0) {
        // The first offset strictly after the start counts as one card, so a row resting between
        // cards first goes to the next edge. With offsets 0, 100, 200 and 250 and a start of 130,
        // one card leads to 200 and two or more to 250.
        const auto next = std::upper_bound(offsets.cbegin(), offsets.cend(), from);
        if (next == offsets.cend())
            return offsets.constLast();
        const qsizetype index = std::min<qsizetype>(offsets.size() - 1, (next - offsets.cbegin()) + cards - 1);
        return offsets.at(index);
    }
    if (cards < 0) {
        // The mirror case: from 130 one card back leads to 100, and two or more to 0.
        const auto next = std::lower_bound(offsets.cbegin(), offsets.cend(), from);
        if (next == offsets.cbegin())
            return 0;
        const qsizetype index = std::max<qsizetype>(0, (next - offsets.cbegin()) - 1 + cards + 1);
        return offsets.at(index);
    }
    return from;
}

void SidewaysRow::_moveTo(int to, bool animated)
{
    // A slide still running would overwrite the new position at its next step. The target has to
    // be worked out before this, because offsetAfter reads the end of a running slide.
    m_slide->stop();
    if (!animated || to == offset()) {
        m_area->horizontalScrollBar()->setValue(m_area->horizontalScrollBar()->minimum() + to);
        return;
    }
    m_slide->setStartValue(offset());
    m_slide->setEndValue(to);
    m_slide->start();
}

void SidewaysRow::moveCards(int cards, bool animated)
{
    // Part of a notch gives zero cards and must not cut short a slide under way.
    if (cards != 0)
        _moveTo(offsetAfter(cards), animated);
}

void SidewaysRow::movePage(int direction)
{
    const QList<int> offsets = restingOffsets();
    // The second resting offset stands for the width of a card: offsets 0, 100, 200 in a viewport
    // 350 wide move three cards. With nowhere to scroll there is a single offset, and the
    // viewport's width makes it one card.
    const int card = offsets.size() > 1 ? std::max(1, offsets.at(1)) : m_area->viewport()->width();
    const int shown = std::max(1, m_area->viewport()->width() / card);
    moveCards(direction < 0 ? -shown : shown, true);
}

void SidewaysRow::stopMoving()
{
    m_slide->stop();
}

bool SidewaysRow::passToPage(QWidget *widget, QWheelEvent *event)
{
    for (QWidget *up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(up);
        // Other sideways rows on the way up are stepped over, so nested rows do not pass the event
        // back and forth.
        if (!area || of(area))
            continue;
        const QScrollBar *bar = area->verticalScrollBar();
        if (bar->maximum() <= bar->minimum())
            continue;
        QWheelEvent passed = copyFor(area->viewport(), event);
        // Cleared first, so that the flag read after sending tells whether the receiver took the
        // event.
        passed.setAccepted(false);
        QCoreApplication::sendEvent(area->viewport(), &passed);
        if (passed.isAccepted())
            return true;
        if (up->isWindow())
            break;
    }
    // A row above the page's list (a strip of tabs) scrolls the list under the pointer's page.
    return PageWheel::scrollPage(widget, event);
}

bool SidewaysRow::_wheel(QWheelEvent *event)
{
    if (!isSideways(event)) {
        m_pending = 0;
        // The event counts as handled whether or not a page took it; otherwise the area would get
        // it and could scroll the row.
        passToPage(m_area, event);
        return true;
    }
    const QPoint angle = event->angleDelta().isNull() ? event->pixelDelta() : event->angleDelta();
    const bool rtl = m_area->layoutDirection() == Qt::RightToLeft;
    // Towards the end is positive. A sideways wheel moves the cards the way it turns; Shift and the
    // plain wheel go on in reading order, down being onwards.
    int amount = 0;
    if (std::abs(angle.x()) > std::abs(angle.y()))
        amount = rtl ? angle.x() : -angle.x();
    else
        amount = -angle.y();
    if (event->inverted())
        amount = -amount;
    // A change of direction drops the unfinished turn: after 90 onwards, 30 back leaves -30 and
    // not 60.
    if ((m_pending > 0 && amount < 0) || (m_pending < 0 && amount > 0))
        m_pending = 0;
    m_pending += amount;
    // Division rounds towards zero, so the rest keeps its sign: -150 moves one card back and
    // leaves -30.
    const int cards = m_pending / kNotch;
    m_pending -= cards * kNotch;
    moveCards(cards);
    return true;
}

bool SidewaysRow::eventFilter(QObject *watched, QEvent *event)
{
    // Events still arrive while the area is being destroyed; by then it is a plain widget.
    if (!qobject_cast<QAbstractScrollArea *>(m_area))
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        return _wheel(static_cast<QWheelEvent *>(event));
    case QEvent::KeyPress:
        // Item views keep their arrow keys, which move the current item there.
        if (watched == m_area && !qobject_cast<QAbstractItemView *>(m_area)) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The keypad modifier is let through because macOS sets it on the arrow keys; with any
            // other modifier the key goes on to the area.
            if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && !(key->modifiers() & ~Qt::KeypadModifier)) {
                const bool onwards = (key->key() == Qt::Key_Right) != (m_area->layoutDirection() == Qt::RightToLeft);
                moveCards(onwards ? 1 : -1, true);
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}
