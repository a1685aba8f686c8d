/*
 * A page route whose content comes from a caller-supplied builder. The builder runs when the route
 * is installed on a navigator, and the transition slides and fades a snapshot of the page it
 * returned.
 */
#pragma once

#include "kit/navigation/route.h"

#include <functional>

// The toolkit's plain page route: opaque, a short slide and fade.
class PageRoute : public Route {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *()>;
    explicit PageRoute(Builder builder, RouteSettings settings = {});

    bool opaque() const override { return true; }
    // Handed to the animation controller at install, so leaving takes 30 ms less than entering.
    int transitionDurationMs() const override { return 220; }
    int reverseTransitionDurationMs() const override { return 190; }
    void paintTransition(QPainter &painter, const QPixmap &snapshot, const QRect &frameRect, double value,
                         bool runningForward, bool gestureInProgress) const override;

protected:
    QWidget *buildPage() override;
    Builder m_builder;
};
