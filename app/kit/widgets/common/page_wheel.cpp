/*
 * Lets the wheel scroll the page's main list when the pointer is beside it, over something that
 * doesn't scroll. A filter on the application sees wheel events that arrive at a window, looks for
 * a scroll area on the pointer's line and hands it a copy of the event. The original is consumed
 * only if that copy was accepted.
 */
#include "kit/widgets/common/page_wheel.h"

#include "kit/widgets/common/sideways_row.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

namespace {

bool scrollsVertically(const QAbstractScrollArea *area)
{
    const QScrollBar *bar = area->verticalScrollBar();
    // An empty range means that all the content fits, so there is nothing to scroll.
    return bar->maximum() > bar->minimum();
}

} // namespace

void PageWheel::install()
{
    // Does nothing without an application object, or when an earlier call has already installed
    // the filter.
    if (!qApp || qApp->findChild<PageWheel *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto *wheel = new PageWheel(qApp);
    wheel->setObjectName(QStringLiteral("pageWheel"));
    qApp->installEventFilter(wheel);
}

QAbstractScrollArea *PageWheel::pageAreaAt(QWidget *widget, const QPoint &globalPos)
{
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    // Climbs from the widget towards its window and stops at the first ancestor that holds a
    // suitable area, so a nearby list wins over a larger one further out.
    for (QWidget *around = widget; around; around = around->parentWidget()) {
        QAbstractScrollArea *best = nullptr;
        qint64 bestSize = 0;
        const QList<QAbstractScrollArea *> areas = around->findChildren<QAbstractScrollArea *>();
        for (QAbstractScrollArea *area : areas) {
            if (!area->isVisible() || SidewaysRow::of(area) || !scrollsVertically(area))
                continue;
            const QPoint top = area->mapToGlobal(QPoint(0, 0));
            // Only the height is compared, since the pointer may be left or right of the area: one
            // with its top at 100 and a height of 300 matches y from 100 to 399.
            if (globalPos.y() < top.y() || globalPos.y() >= top.y() + area->height())
                continue;
            // A list that a sheet or its veil covers on the pointer's line is not the one in view.
            const QWidget *shown = window->childAt(window->mapFromGlobal(QPoint(top.x() + area->width() / 2, globalPos.y())));
            // The probe is taken at the area's horizontal middle; if the widget found there is
            // neither the area nor inside it, something else lies on top.
            if (shown != area && !area->isAncestorOf(shown))
                continue;
            // The largest area wins: 800 x 600 beats a side list of 300 x 600. On a tie the first
            // one found stays.
            const qint64 size = qint64(area->width()) * area->height();
            if (size > bestSize) {
                best = area;
                bestSize = size;
            }
        }
        if (best)
            return best;
        if (around->isWindow())
            break;
    }
    return nullptr;
}

bool PageWheel::scrollPage(QWidget *widget, const QWheelEvent *event)
{
    QAbstractScrollArea *area = pageAreaAt(widget, event->globalPosition().toPoint());
    if (!area)
        return false;
    QWidget *viewport = area->viewport();
    // The local position is worked out anew for the viewport, while the global position, deltas,
    // buttons and phase are carried over.
    QWheelEvent passed(viewport->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                       event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source());
    passed.setAccepted(false);
    QCoreApplication::sendEvent(viewport, &passed);
    return passed.isAccepted();
}

bool PageWheel::eventFilter(QObject *watched, QEvent *event)
{
    // A wheel reaches a window only when nothing under the pointer took it.
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow())
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    QWidget *under = window->childAt(window->mapFromGlobal(wheel->globalPosition().toPoint()));
    // childAt gives null over the window's bare ground, so the search starts from the window
    // itself.
    if (!under)
        under = window;
    // An area under the pointer that can scroll had the wheel and left it: it is at its end.
    for (QWidget *up = under; up; up = up->parentWidget()) {
        // Without this stop, a list scrolled to its end would pass the wheel on to another list.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up); area && !SidewaysRow::of(area) && scrollsVertically(area))
            return false;
        if (up->isWindow())
            break;
    }
    if (!scrollPage(under, wheel))
        return false;
    // Accepted and filtered out, so the window does not handle the same wheel step as well.
    wheel->accept();
    return true;
}
