#pragma once

#include "kit/navigation/popup_route.h"
#include "kit/navigation/route.h"

#include <QtWidgets/QWidget>

#include <functional>

// A modal bottom sheet: a rounded panel with a drag handle over a scrim. Dragging the panel
// down past a quarter of its height, or flinging it, closes it; a tap on the scrim too.
class ModalBottomSheetRoute : public PopupRoute {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *()>;
    ModalBottomSheetRoute(Builder content, bool dismissible = true, RouteSettings settings = {});

    int transitionDurationMs() const override { return 250; }
    int reverseTransitionDurationMs() const override { return 200; }
    QColor barrierColor() const override;
    bool barrierDismissible() const override { return m_dismissible; }
    bool willPop() override { return m_dismissible; }
    bool followsGestureLive() const override { return true; }
    void layoutPage(const QRect &frameRect, double value, bool gestureInProgress) override;
    void paintTransition(QPainter &painter, const QPixmap &snapshot, const QRect &frameRect, double value,
                         bool runningForward, bool gestureInProgress) const override;

    // Drag operations, in pixels downwards; the panel drives them from the mouse.
    void beginDrag();
    void updateDrag(double dy);
    void endDrag(double velocityPxPerSecond);
    bool isDragging() const { return m_dragging; }

    static constexpr double kDismissFraction = 0.25;
    static constexpr double kDismissVelocity = 700.0;

protected:
    QWidget *buildPage() override;
    void dispose() override;

private:
    void endGesture();
    Builder m_content;
    bool m_dismissible;
    bool m_dragging = false;
    QMetaObject::Connection m_settle;
};

// Opens a sheet on the root navigator (the shell's bottom chrome is covered); completes with
// the value the content pops with, or null when dismissed.
RouteFuture showAppBottomSheet(QWidget *context, std::function<QWidget *()> content, bool dismissible = true,
                               RouteSettings settings = {});

// Marks a sheet content that paints its own panel and drag handle (a service's sheet in that
// service's look): the sheet then adds neither, so one handle shows. Call before the content is
// returned to the route.
void setBottomSheetPaintsOwnPanel(QWidget *content);
bool bottomSheetPaintsOwnPanel(const QWidget *content);
