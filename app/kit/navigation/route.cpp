/*
 * Carries a route from installation to disposal and delivers its result. The navigator installs a
 * route, which builds its page inside a frame; leaving the stack completes the shared future, and
 * disposal releases the frame. Completion is attempted at several points, and the first one wins,
 * so a real result is never overwritten by the null sent on disposal or destruction. The
 * transition painters work on a snapshot and an animation value from 0 to 1.
 */
#include "kit/navigation/route.h"
#include "kit/navigation/page_route.h"

#include "kit/navigation/animation_controller.h"
#include "kit/navigation/navigator.h"

#include <QtCore/QEasingCurve>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cmath>

RouteFuture::RouteFuture()
    : m_state(std::make_shared<State>())
{
}

RouteFuture RouteFuture::completed(const QVariant &value)
{
    RouteFuture future;
    future.complete(value);
    return future;
}

void RouteFuture::then(QObject *context, std::function<void(const QVariant &)> callback) const
{
    if (m_state->done) {
        callback(m_state->value);
        return;
    }
    QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    // The waiter is stored inside the state, so a strong pointer here would form a cycle and keep
    // an uncompleted future alive for ever.
    std::weak_ptr<State> weak = m_state;
    m_state->waiters.push_back([guard, guarded, weak, callback = std::move(callback)] {
        // Only a context that was given and has since died cancels the callback; a null context
        // means it runs unconditionally.
        if (guarded && !guard)
            return;
        if (auto state = weak.lock())
            callback(state->value);
    });
}

void RouteFuture::complete(const QVariant &value) const
{
    if (m_state->done)
        return;
    m_state->done = true;
    m_state->value = value;
    // The list is moved out before it is run, so a waiter that touches this future cannot disturb
    // the loop. Since done and value are already set, a then() made from inside a callback runs at
    // once.
    auto waiters = std::move(m_state->waiters);
    m_state->waiters.clear();
    for (auto &waiter : waiters)
        waiter();
}

void RouteFuture::await_suspend(std::coroutine_handle<> handle) const
{
    // Keep the state alive until the coroutine resumes.
    auto state = m_state;
    // The state holds this waiter and the waiter holds the state; complete() breaks that cycle by
    // moving the list out.
    m_state->waiters.push_back([state, handle] { handle.resume(); });
}

Route::Route(Kind kind, RouteSettings settings)
    : m_kind(kind)
    , m_settings(std::move(settings))
{
}

Route::~Route()
{
    // A route destroyed while still waited on completes with null, so no caller waits for ever.
    m_popped.complete(QVariant());
}

Navigator *Route::navigator() const
{
    // The members are QPointer<QObject> because the header only forward-declares the real types;
    // they read null once the object is destroyed.
    return static_cast<Navigator *>(m_navigator.data());
}

QWidget *Route::page() const
{
    return static_cast<QWidget *>(m_page.data());
}

QWidget *Route::frame() const
{
    return static_cast<QWidget *>(m_frame.data());
}

bool Route::isCurrent() const
{
    return m_active && navigator() && navigator()->currentRoute() == this;
}

bool Route::isFirst() const
{
    return m_active && navigator() && !navigator()->routes().isEmpty() && navigator()->routes().constFirst() == this;
}

void Route::layoutPage(const QRect &frameRect, double value, bool gestureInProgress)
{
    Q_UNUSED(value)
    Q_UNUSED(gestureInProgress)
    if (page())
        page()->setGeometry(QRect(QPoint(0, 0), frameRect.size()));
}

void Route::paintTransition(QPainter &painter, const QPixmap &snapshot, const QRect &frameRect, double value,
                            bool runningForward, bool gestureInProgress) const
{
    Q_UNUSED(runningForward)
    Q_UNUSED(gestureInProgress)
    QColor barrier = barrierColor();
    if (barrier.alpha() > 0) {
        // The barrier fades with the route: an alpha of 0.5 at value 0.5 is painted at 0.25.
        barrier.setAlphaF(barrier.alphaF() * value);
        painter.fillRect(frameRect, barrier);
    }
    painter.save();
    painter.setOpacity(value);
    painter.drawPixmap(frameRect.topLeft(), snapshot);
    painter.restore();
}

void Route::paintBackground(QPainter &painter, const QRect &frameRect) const
{
    Q_UNUSED(painter)
    Q_UNUSED(frameRect)
}

void Route::didComplete(const QVariant &result)
{
    m_popped.complete(result);
}

void Route::dispose()
{
}

void Route::_install(Navigator *navigator, QWidget *frame)
{
    m_navigator = navigator;
    m_frame = frame;
    m_animation = new AnimationController(transitionDurationMs(), reverseTransitionDurationMs(), this);
    // Navigator, frame and animation are set first so that buildPage() can use them; page() is
    // still null and the route not yet active while it runs.
    QWidget *page = buildPage();
    if (page) {
        page->setParent(frame);
        // setParent() hides a widget, so the page has to be shown again.
        page->show();
    }
    m_page = page;
    m_active = true;
}

void Route::_dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_active = false;
    dispose();
    m_popped.complete(QVariant());
    // Deferred, as disposal may be running inside an event of the page; the page is the frame's
    // child and goes with it.
    if (m_frame)
        m_frame->deleteLater();
    m_frame = nullptr;
    m_page = nullptr;
    // Emitted last, when page() and frame() already answer null.
    Q_EMIT disposed();
}

PageRoute::PageRoute(Builder builder, RouteSettings settings)
    : Route(Kind::page, std::move(settings))
    , m_builder(std::move(builder))
{
}

QWidget *PageRoute::buildPage()
{
    return m_builder ? m_builder() : new QWidget;
}

void PageRoute::paintTransition(QPainter &painter, const QPixmap &snapshot, const QRect &frameRect, double value,
                                bool, bool) const
{
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(value);
    painter.save();
    painter.setOpacity(value);
    // Starts 4.5% of the width to the right and eases to rest: on a 400 px frame the offset is 18
    // px at value 0 and 2.25 px at 0.5, where eased is 0.875.
    painter.drawPixmap(QPointF(frameRect.left() + 0.045 * frameRect.width() * (1.0 - eased), frameRect.top()), snapshot);
    painter.restore();
}
