#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

class AnimationController;
class Navigator;
class QPainter;
class QPixmap;
class QRect;
class QWidget;

// The name and arguments a caller gives a route; kept unchanged for the route's life.
struct RouteSettings {
    QString name;
    QVariant arguments;
};

// The result a route completes with when it leaves the stack (an invalid QVariant is "null").
// Copies share one state; it can be awaited in a coroutine or observed with then().
class RouteFuture {
public:
    RouteFuture();
    static RouteFuture completed(const QVariant &value = QVariant());

    bool isCompleted() const { return m_state->done; }
    QVariant result() const { return m_state->value; }
    // Calls back once the route completes (at once when it already has), unless context is gone.
    void then(QObject *context, std::function<void(const QVariant &)> callback) const;

    // Completes the future; later calls are ignored.
    void complete(const QVariant &value) const;

    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> handle) const;
    QVariant await_resume() const { return m_state->value; }

private:
    struct State {
        bool done = false;
        QVariant value;
        std::vector<std::function<void()>> waiters;
    };
    std::shared_ptr<State> m_state;
};

// One entry of a navigator's stack: it builds its page and decides how it enters and leaves.
// Queries used by route observers are inline, so observers outside the UI library can read them.
class Route : public QObject {
    Q_OBJECT
public:
    enum class Kind { page, popup };

    explicit Route(Kind kind, RouteSettings settings = {});
    ~Route() override;

    const RouteSettings &settings() const { return m_settings; }
    Kind kind() const { return m_kind; }
    bool isPopup() const { return m_kind == Kind::popup; }
    Navigator *navigator() const;
    // In its navigator's stack (not yet popped or removed).
    bool isActive() const { return m_active; }
    bool isCurrent() const;
    bool isFirst() const;
    AnimationController *animation() const { return m_animation; }
    // The page the route built; null before it is pushed and after it is disposed.
    QWidget *page() const;
    // The full-size layer that holds the page inside the navigator.
    QWidget *frame() const;
    RouteFuture popped() const { return m_popped; }

    virtual bool opaque() const = 0;
    virtual int transitionDurationMs() const = 0;
    virtual int reverseTransitionDurationMs() const = 0;
    // The colour over the routes below (dialogs and sheets); transparent for pages.
    virtual QColor barrierColor() const { return QColor(Qt::transparent); }
    // A tap on the barrier pops the route.
    virtual bool barrierDismissible() const { return false; }
    // Answer false to refuse a pop asked by the user (back key, maybePop).
    virtual bool willPop() { return true; }

    // Where the page sits in its frame at a given animation value while no snapshot is painted.
    virtual void layoutPage(const QRect &frameRect, double value, bool gestureInProgress);
    // Paints the route at an animation value from a snapshot of its page (barrier excluded).
    virtual void paintTransition(QPainter &painter, const QPixmap &snapshot, const QRect &frameRect, double value,
                                 bool runningForward, bool gestureInProgress) const;
    // Paints what lies under the page inside its layer (a page background); part of the snapshot.
    virtual void paintBackground(QPainter &painter, const QRect &frameRect) const;
    // True when the route is drawn by moving its real page during a user gesture instead of a snapshot.
    virtual bool followsGestureLive() const { return false; }

Q_SIGNALS:
    void disposed();

protected:
    virtual QWidget *buildPage() = 0;
    // Called when the route leaves the stack, before its exit animation.
    virtual void didComplete(const QVariant &result);
    virtual void dispose();

private:
    friend class Navigator;
    void _install(Navigator *navigator, QWidget *frame);
    void _dispose();

    Kind m_kind;
    RouteSettings m_settings;
    QPointer<QObject> m_navigator;
    QPointer<QObject> m_frame;
    QPointer<QObject> m_page;
    AnimationController *m_animation = nullptr;
    RouteFuture m_popped;
    bool m_active = false;
    bool m_disposed = false;
};

