#pragma once

class Route;

// Told about every change of a navigator's stack, after the change.
// For push and remove `previous` is the route below; for pop it is the route that becomes top.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(Route *route, Route *previous) { (void)route, (void)previous; }
    virtual void didPop(Route *route, Route *previous) { (void)route, (void)previous; }
    virtual void didRemove(Route *route, Route *previous) { (void)route, (void)previous; }
    virtual void didReplace(Route *newRoute, Route *oldRoute) { (void)newRoute, (void)oldRoute; }
    virtual void didStartUserGesture(Route *route) { (void)route; }
    virtual void didStopUserGesture() {}
};
