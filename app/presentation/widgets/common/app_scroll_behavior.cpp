/*
 * Gives a scroll area kinetic scrolling through a QScroller on its viewport. apply() marks the
 * area with a dynamic property, so calling it again on the same area, or with null, does nothing.
 */
#include "presentation/widgets/common/app_scroll_behavior.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScroller>
#include <QtWidgets/QScrollerProperties>

QList<AppScrollBehavior::PointerDeviceKind> AppScrollBehavior::dragDevices()
{
    return {PointerDeviceKind::touch, PointerDeviceKind::mouse, PointerDeviceKind::stylus,
            PointerDeviceKind::invertedStylus, PointerDeviceKind::trackpad};
}

void AppScrollBehavior::apply(QAbstractScrollArea *area)
{
    if (!area || area->property("vh.scrollBehavior").toBool())
        return;
    area->setProperty("vh.scrollBehavior", true);
    // Item views can scroll by whole items, which would make a kinetic scroll jump from row to
    // row.
    if (auto *view = qobject_cast<QAbstractItemView *>(area)) {
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    // Mouse drags scroll like a finger; a press without movement still reaches the rows.
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
    QScroller *scroller = QScroller::scroller(area->viewport());
    QScrollerProperties props = scroller->scrollerProperties();
    // Vertical overshoot happens only when there is something to scroll; sideways it is off.
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootWhenScrollable);
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    // The distance is in metres: a drag begins after 4 mm.
    props.setScrollMetric(QScrollerProperties::DragStartDistance, 0.004);
    props.setScrollMetric(QScrollerProperties::FrameRate, QScrollerProperties::Fps60);
    // scrollerProperties() returned a copy, so the changes take effect only once set back.
    scroller->setScrollerProperties(props);
}
