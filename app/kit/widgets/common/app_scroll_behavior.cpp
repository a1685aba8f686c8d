#include "kit/widgets/common/app_scroll_behavior.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScroller>
#include <QtWidgets/QScrollerProperties>

namespace {
// Qt keeps a grabbed gesture's recognizer until it is ungrabbed; this child of the viewport
// ungrabs it while the viewport is still a widget, so the recognizer goes with the list.
class ScrollGestureRelease : public QObject {
public:
    explicit ScrollGestureRelease(QObject *viewport)
        : QObject(viewport)
    {
    }
    ~ScrollGestureRelease() override
    {
        if (parent())
            QScroller::ungrabGesture(parent());
    }
};
} // namespace

void AppScrollBehavior::apply(QAbstractScrollArea *area)
{
    if (!area || area->property("vh.scrollBehavior").toBool())
        return;
    area->setProperty("vh.scrollBehavior", true);
    if (auto *view = qobject_cast<QAbstractItemView *>(area)) {
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    // Mouse drags scroll like a finger; a press without movement still reaches the rows.
    // Touch is delivered as mouse input too, so one recognizer serves both.
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    new ScrollGestureRelease(area->viewport());
    QScroller *scroller = QScroller::scroller(area->viewport());
    QScrollerProperties props = scroller->scrollerProperties();
    props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootWhenScrollable);
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    props.setScrollMetric(QScrollerProperties::DragStartDistance, 0.004);
    props.setScrollMetric(QScrollerProperties::FrameRate, QScrollerProperties::Fps60);
    scroller->setScrollerProperties(props);
}

QScrollArea *AppScrollBehavior::clearColumn(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // After setWidget, which turns the fill on.
    content->setAutoFillBackground(false);
    return scroll;
}
