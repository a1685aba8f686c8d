#pragma once

#include <QtCore/QObject>
#include <QtCore/QPoint>

class QAbstractScrollArea;
class QWheelEvent;
class QWidget;

// The wheel over a page's margins: a page keeps its list in a column and leaves the window's
// width beside it to its backdrop, where nothing scrolls. A wheel that nothing under the pointer
// took scrolls the list of the page under the pointer: the widest area beside the pointer that
// scrolls vertically and shows on the pointer's line, in the nearest widget around the pointer that
// holds one.
class PageWheel : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application; safe to call twice.
    static void install();

    // The area a wheel at globalPos over widget scrolls; none when nothing there scrolls.
    static QAbstractScrollArea *pageAreaAt(QWidget *widget, const QPoint &globalPos);
    // Hands the event to that area; returns whether it took it.
    static bool scrollPage(QWidget *widget, const QWheelEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
