#pragma once

#include "kit/navigation/route.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class NavigatorObserver;
class QResizeEvent;

// A stack of routes shown in one widget. Only the top route and the routes a non-opaque
// route lets show through are visible; pushes and pops animate from snapshots of the pages.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator nearest above context (context itself when it is one); null when none.
    static Navigator *of(const QWidget *context);
    // The outermost navigator above context.
    static Navigator *rootOf(const QWidget *context);

    // Takes ownership of the route and returns its result future.
    RouteFuture push(Route *route);
    bool canPop() const { return m_history.size() > 1; }
    // Pops the top route, even the first one.
    void pop(const QVariant &result = QVariant());
    // Pops the top route when there is one to pop and it does not refuse; answers whether it popped.
    bool maybePop(const QVariant &result = QVariant());
    // Removes a route below the top at once (no animation); the routes above stay.
    void removeRoute(Route *route, const QVariant &result = QVariant());
    // Puts newRoute in oldRoute's place at once; oldRoute completes with null.
    void replace(Route *oldRoute, Route *newRoute);

    Route *currentRoute() const { return m_history.isEmpty() ? nullptr : m_history.constLast(); }
    QList<Route *> routes() const;
    bool contains(const Route *route) const;

    bool userGestureInProgress() const { return m_gestureRoute != nullptr; }
    void didStartUserGesture(Route *route);
    void didStopUserGesture();

    void addObserver(NavigatorObserver *observer);
    void removeObserver(NavigatorObserver *observer);

    // Unique for the process: a navigator created later at the same address gets another one.
    quint64 serial() const { return m_serial; }

    // True while a route of this navigator runs its push or pop animation.
    bool isTransitionRunning() const;

Q_SIGNALS:
    // After every stack change, and when a gesture starts or stops.
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class RouteFrame;
    class TransitionSurface;
    friend class RouteFrame;
    friend class TransitionSurface;

    void onAnimationTick(Route *route);
    void onAnimationStatus(Route *route);
    void refresh();
    void finishExit(Route *route);
    QList<Route *> paintedRoutes() const;
    void takeSnapshot(Route *route);

    QList<QPointer<Route>> m_history;
    QList<QPointer<Route>> m_exiting;
    QList<NavigatorObserver *> m_observers;
    QPointer<Route> m_gestureRoute;
    TransitionSurface *m_surface = nullptr;
    QHash<const Route *, QPixmap> m_snapshots;
    bool m_refreshing = false;
    quint64 m_serial;
};
