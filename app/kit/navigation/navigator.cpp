/*
 * A stack of routes is kept and shown in one of two ways. At rest the live frames are laid out;
 * while a route moves, the TransitionSurface covers them and paints from m_snapshots. refresh()
 * chooses between the two when the stack, the size, a gesture or an animation's status changes.
 * push() and replace() connect a route's animation to onAnimationTick and onAnimationStatus. A
 * popped route moves from m_history, ordered bottom to top, to m_exiting, and finishExit disposes
 * of it once its reverse animation reports dismissed.
 */
#include "kit/navigation/navigator.h"

#include "kit/navigation/animation_controller.h"
#include "kit/navigation/navigator_observer.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>

#include <algorithm>

// The full-size layer a route's page lives in: it paints the barrier and the route background
// and turns a tap beside the page into a dismissal when the route allows it.
class Navigator::RouteFrame : public QWidget {
public:
    RouteFrame(Navigator *navigator, Route *route)
        : QWidget(navigator)
        , m_navigator(navigator)
        , m_route(route)
    {
        setAttribute(Qt::WA_NoSystemBackground);
    }

    // Set while takeSnapshot grabs the frame, which keeps the barrier, whose strength changes with
    // the value, out of the still picture.
    bool grabbing = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_route)
            return;
        QPainter painter(this);
        if (!grabbing) {
            QColor barrier = m_route->barrierColor();
            if (barrier.alpha() > 0 && m_route->animation()) {
                // The barrier fades with the route: an alpha of 0.5 at a value of 0.4 is painted
                // as 0.2.
                barrier.setAlphaF(barrier.alphaF() * m_route->animation()->value());
                painter.fillRect(rect(), barrier);
            }
        }
        m_route->paintBackground(painter, rect());
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        QWidget *page = m_route ? m_route->page() : nullptr;
        if (m_route && m_route->barrierDismissible() && m_route->isCurrent()
            && (!page || !page->geometry().contains(event->position().toPoint()))) {
            event->accept();
            m_navigator->maybePop();
            return;
        }
        // A press that is not accepted would travel on to the navigator and its parents.
        event->accept();
    }

private:
    Navigator *m_navigator;
    QPointer<Route> m_route;
};

// Paints every visible route from its snapshot while a push or pop runs.
class Navigator::TransitionSurface : public QWidget {
public:
    explicit TransitionSurface(Navigator *navigator)
        : QWidget(navigator)
        , m_navigator(navigator)
    {
        // Qt does not clear the widget under this attribute, so paintEvent has to fill the whole
        // rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QList<Route *> routes = m_navigator->paintedRoutes();
        // Whatever shows through the lowest painted route is the navigator's own background.
        painter.fillRect(rect(), m_navigator->palette().window());
        const bool gesture = m_navigator->userGestureInProgress();
        for (Route *route : routes) {
            const QPixmap snapshot = m_navigator->m_snapshots.value(route);
            AnimationController *animation = route->animation();
            const double value = animation ? animation->value() : 1.0;
            const bool forward = animation && animation->status() == AnimationController::Status::forward;
            route->paintTransition(painter, snapshot, rect(), value, forward, gesture);
        }
    }

    // Pages cannot be clicked while the surface covers them.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    Navigator *m_navigator;
};

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
    , m_surface(new TransitionSurface(this))
{
    static quint64 nextSerial = 0;
    m_serial = ++nextSerial;
    setAutoFillBackground(false);
}

Navigator::~Navigator()
{
    // Done here because the frames, as child widgets, are deleted only later in the QWidget
    // destructor, when this object's members are gone.
    for (const auto &route : std::as_const(m_history))
        if (route)
            route->_dispose();
    for (const auto &route : std::as_const(m_exiting))
        if (route)
            route->_dispose();
}

Navigator *Navigator::of(const QWidget *context)
{
    // The search starts at the context itself, so a navigator passed in finds itself;
    // keyPressEvent passes its parent to look for an outer one.
    for (const QWidget *w = context; w; w = w->parentWidget())
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return navigator;
    return nullptr;
}

Navigator *Navigator::rootOf(const QWidget *context)
{
    Navigator *root = nullptr;
    for (const QWidget *w = context; w; w = w->parentWidget())
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            root = navigator;
    return root;
}

QList<Route *> Navigator::routes() const
{
    QList<Route *> out;
    for (const auto &route : m_history)
        if (route)
            out << route.data();
    return out;
}

bool Navigator::contains(const Route *route) const
{
    return std::any_of(m_history.begin(), m_history.end(), [route](const QPointer<Route> &r) { return r == route; });
}

RouteFuture Navigator::push(Route *route)
{
    Route *previous = currentRoute();
    route->setParent(this);
    auto *frame = new RouteFrame(this, route);
    frame->setGeometry(rect());
    route->_install(this, frame);
    m_history.append(route);
    AnimationController *animation = route->animation();
    connect(animation, &AnimationController::valueChanged, this, [this, route] { onAnimationTick(route); });
    connect(animation, &AnimationController::statusChanged, this, [this, route] { onAnimationStatus(route); });
    route->layoutPage(rect(), 0.0, false);
    frame->show();
    for (NavigatorObserver *observer : std::as_const(m_observers))
        observer->didPush(route, previous);
    // The snapshot is taken before the first frame, so the animation starts on the next vsync.
    animation->forward();
    refresh();
    Q_EMIT stackChanged();
    return route->popped();
}

void Navigator::pop(const QVariant &result)
{
    if (m_history.isEmpty())
        return;
    QPointer<Route> route = m_history.takeLast();
    if (!route)
        return;
    // From here on paintedRoutes no longer lets this route hide the ones below, and
    // onAnimationStatus may treat its end as an exit.
    route->m_active = false;
    route->didComplete(result);
    // Has to precede reverse(): a reverse without duration can report dismissed during the call,
    // and onAnimationStatus finishes only routes it finds in m_exiting.
    m_exiting.append(route);
    Route *top = currentRoute();
    for (NavigatorObserver *observer : std::as_const(m_observers))
        observer->didPop(route, top);
    if (route && route->animation()) {
        // A route with no exit animation settles at once and leaves through onAnimationStatus.
        route->animation()->reverse();
    }
    refresh();
    Q_EMIT stackChanged();
}

bool Navigator::maybePop(const QVariant &result)
{
    Route *top = currentRoute();
    if (!top || !canPop())
        return false;
    // A veto from willPop() still leads to true, which says that there was something to pop, not
    // that it went.
    if (top->willPop())
        pop(result);
    return true;
}

void Navigator::removeRoute(Route *route, const QVariant &result)
{
    const qsizetype index = m_history.indexOf(route);
    if (index < 0)
        return;
    m_history.removeAt(index);
    // Lower entries keep their index after the removal, so index - 1 is still the neighbour below.
    Route *below = index > 0 ? m_history.at(index - 1).data() : nullptr;
    route->m_active = false;
    route->didComplete(result);
    for (NavigatorObserver *observer : std::as_const(m_observers))
        observer->didRemove(route, below);
    route->_dispose();
    // Deletion waits for the event loop, so code of the route that is still on the call stack can
    // return first.
    route->deleteLater();
    refresh();
    Q_EMIT stackChanged();
}

void Navigator::replace(Route *oldRoute, Route *newRoute)
{
    const qsizetype index = m_history.indexOf(oldRoute);
    if (index < 0)
        return;
    newRoute->setParent(this);
    auto *frame = new RouteFrame(this, newRoute);
    frame->setGeometry(rect());
    newRoute->_install(this, frame);
    m_history[index] = newRoute;
    AnimationController *animation = newRoute->animation();
    connect(animation, &AnimationController::valueChanged, this, [this, newRoute] { onAnimationTick(newRoute); });
    connect(animation, &AnimationController::statusChanged, this, [this, newRoute] { onAnimationStatus(newRoute); });
    // A replacement takes the old route's place without an entrance, so its animation is put at
    // the end straight away.
    animation->setValue(1.0);
    frame->show();
    oldRoute->m_active = false;
    oldRoute->didComplete(QVariant());
    for (NavigatorObserver *observer : std::as_const(m_observers))
        observer->didReplace(newRoute, oldRoute);
    oldRoute->_dispose();
    oldRoute->deleteLater();
    refresh();
    Q_EMIT stackChanged();
}

void Navigator::didStartUserGesture(Route *route)
{
    // Set first: refresh() needs it to lay the dragged page out live rather than snapshot it.
    m_gestureRoute = route;
    for (NavigatorObserver *observer : std::as_const(m_observers))
        observer->didStartUserGesture(route);
    refresh();
    Q_EMIT stackChanged();
}

void Navigator::didStopUserGesture()
{
    if (!m_gestureRoute)
        return;
    m_gestureRoute = nullptr;
    for (NavigatorObserver *observer : std::as_const(m_observers))
        observer->didStopUserGesture();
    refresh();
    Q_EMIT stackChanged();
}

void Navigator::addObserver(NavigatorObserver *observer)
{
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void Navigator::removeObserver(NavigatorObserver *observer)
{
    m_observers.removeAll(observer);
}

bool Navigator::isTransitionRunning() const
{
    for (Route *route : paintedRoutes())
        if (route->animation() && route->animation()->isAnimating())
            return true;
    return false;
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Snapshots have the old size; a transition still under way gets new ones from refresh().
    m_snapshots.clear();
    m_surface->setGeometry(rect());
    for (const auto &route : std::as_const(m_history))
        if (route && route->frame())
            route->frame()->setGeometry(rect());
    for (const auto &route : std::as_const(m_exiting))
        if (route && route->frame())
            route->frame()->setGeometry(rect());
    refresh();
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    const bool back = event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back
                      || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
    Route *top = currentRoute();
    if (back && top && top->isPopup()) {
        // Escape closes a dialog or sheet that a tap beside it would close; one that must be
        // answered stays, and nothing underneath moves.
        if (top->barrierDismissible())
            maybePop();
        event->accept();
        return;
    }
    // Then the page: the outermost navigator pops its own; a nested one leaves it to its host
    // (the shell's back handling for a tab).
    if (back && top && (!parentWidget() || !Navigator::of(parentWidget()))) {
        if (canPop())
            maybePop();
        // Accepted even when nothing can pop, so the key goes no further.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<Route *> Navigator::paintedRoutes() const
{
    QList<Route *> stack = routes();
    // The latest popped route lay lowest, so the list is read backwards: with A, B, C, popping C
    // and then B gives C, B here, which is added as B, C on top of A.
    for (auto it = m_exiting.crbegin(); it != m_exiting.crend(); ++it)
        if (*it)
            stack << it->data();
    // Walk down from the top until a settled opaque route hides everything below it.
    qsizetype first = stack.size();
    // With A, B settled and C still opening, the walk passes C, stops at B if B is opaque and
    // returns B, C. If nothing stops it, first reaches 0 and the whole stack is painted.
    while (first > 0) {
        Route *route = stack.at(--first);
        AnimationController *animation = route->animation();
        const bool settled = !animation || (animation->value() >= 1.0 && !animation->isAnimating());
        if (route->opaque() && settled && route->isActive())
            break;
    }
    return stack.mid(first);
}

void Navigator::takeSnapshot(Route *route)
{
    auto *frame = static_cast<RouteFrame *>(route->frame());
    if (!frame)
        return;
    frame->setGeometry(rect());
    // Laid out at 1.0 so the picture shows the page at rest; paintTransition adds the offset.
    route->layoutPage(rect(), 1.0, false);
    frame->grabbing = true;
    m_snapshots.insert(route, frame->grab());
    frame->grabbing = false;
}

void Navigator::refresh()
{
    // Grabbing a page sends pending resize events back to this navigator.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const auto done = qScopeGuard([this] { m_refreshing = false; });
    const QList<Route *> painted = paintedRoutes();
    const bool gesture = userGestureInProgress();
    bool transition = false;
    for (Route *route : painted) {
        AnimationController *animation = route->animation();
        if (!animation)
            continue;
        // A value below 1 counts even when no animation runs, as with a drag held still; the
        // dragged route is exempt when it follows the finger live, so it does not switch the
        // navigator to snapshots.
        const bool moving = animation->isAnimating() || animation->value() < 1.0;
        if (moving && !(gesture && route == m_gestureRoute && route->followsGestureLive()))
            transition = true;
    }

    auto place = [&](Route *route) {
        QWidget *frame = route->frame();
        if (!frame)
            return;
        frame->setVisible(painted.contains(route));
    };
    for (const auto &route : std::as_const(m_history))
        if (route)
            place(route);
    for (const auto &route : std::as_const(m_exiting))
        if (route)
            place(route);
    // The list runs bottom to top, so raising in this order leaves the top route in front; during
    // a transition the surface is then raised over them.
    for (Route *route : painted)
        if (route->frame())
            route->frame()->raise();

    if (transition) {
        // Pictures already taken are reused, so changes on a page during the transition normally
        // show up only at its end.
        for (Route *route : painted)
            if (!m_snapshots.contains(route))
                takeSnapshot(route);
        m_surface->raise();
        m_surface->show();
        m_surface->update();
        return;
    }
    m_surface->hide();
    // Emptied at rest so the next transition grabs the pages as they look then.
    m_snapshots.clear();
    for (Route *route : painted) {
        const double value = route->animation() ? route->animation()->value() : 1.0;
        route->layoutPage(rect(), value, gesture && route == m_gestureRoute);
        if (route->frame())
            route->frame()->update();
    }
}

void Navigator::onAnimationTick(Route *route)
{
    Q_UNUSED(route)
    // Between status changes a running transition only needs a repaint of its snapshots.
    if (m_surface->isVisible())
        m_surface->update();
    else
        refresh();
}

void Navigator::onAnimationStatus(Route *route)
{
    // A route still in the stack that reports dismissed is not thrown away; only a popped one is
    // finished.
    if (!route->isActive() && m_exiting.contains(route)
        && route->animation()->status() == AnimationController::Status::dismissed) {
        finishExit(route);
        return;
    }
    refresh();
}

void Navigator::finishExit(Route *route)
{
    m_exiting.removeAll(route);
    // The map is keyed by address, so a leftover picture could show up for a later route allocated
    // at the same place.
    m_snapshots.remove(route);
    route->_dispose();
    route->deleteLater();
    refresh();
}
