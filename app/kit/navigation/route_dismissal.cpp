/*
 * Closes a given route wherever it sits in the stack, or finds it first from a widget inside its
 * page.
 */
#include "kit/navigation/route_dismissal.h"

#include "kit/navigation/navigator.h"

bool dismissRouteExactly(Navigator *navigator, Route *route, const QVariant &result)
{
    if (!navigator || !route || !route->isActive() || !navigator->contains(route))
        return false;
    // Only the top route can be popped; one further down is removed in place, leaving those above
    // it.
    if (navigator->currentRoute() == route)
        navigator->pop(result);
    else
        navigator->removeRoute(route, result);
    return true;
}

void dismissRouteOf(QWidget *widget, const QVariant &result)
{
    Navigator *navigator = Navigator::of(widget);
    if (!navigator)
        return;
    // isAncestorOf() is false for the widget itself, hence the separate equality test. The loop
    // ends with the first match.
    for (Route *route : navigator->routes())
        if (route->page() && (route->page() == widget || route->page()->isAncestorOf(widget))) {
            dismissRouteExactly(navigator, route, result);
            return;
        }
}
