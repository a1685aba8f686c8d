#include "window_lifecycle_source.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

WindowLifecycleSource::WindowLifecycleSource(QWidget *widget, QObject *parent)
    : LifecycleSource(parent)
    , m_widget(widget)
{
    follow();
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { report(AppLifecycleState::detached); });
}

WindowLifecycleSource::~WindowLifecycleSource()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_chain)) {
        if (widget)
            widget->removeEventFilter(this);
    }
}

void WindowLifecycleSource::setCloseHold(CloseHold hold, std::chrono::milliseconds limit)
{
    m_closeHold = std::move(hold);
    m_closeHoldLimit = limit;
}

void WindowLifecycleSource::follow()
{
    // Every widget from ours up to its window: a re-parent anywhere on the way moves the window.
    QList<QPointer<QWidget>> chain;
    for (QWidget *widget = m_widget; widget; widget = widget->parentWidget()) {
        chain.append(widget);
        if (widget->isWindow())
            break;
    }
    for (const QPointer<QWidget> &widget : std::as_const(m_chain)) {
        if (widget && !chain.contains(widget))
            widget->removeEventFilter(this);
    }
    for (const QPointer<QWidget> &widget : std::as_const(chain)) {
        if (!m_chain.contains(widget))
            widget->installEventFilter(this);
    }
    m_chain = chain;
    QWidget *window = m_widget ? m_widget->window() : nullptr;
    if (window == m_window)
        return;
    m_window = window;
    // A window that is not shown yet is waited for (the app starts resumed); one already on
    // screen gives its state at once.
    if (m_window && m_window->isVisible())
        evaluate();
}

bool WindowLifecycleSource::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        follow();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        if (watched == m_window)
            evaluate();
        break;
    case QEvent::Close:
        if (watched == m_window && !m_closeReleased) {
            report(AppLifecycleState::detached);
            if (holdClose()) {
                event->ignore();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return LifecycleSource::eventFilter(watched, event);
}

void WindowLifecycleSource::evaluate()
{
    if (!m_window || state() == AppLifecycleState::detached)
        return;
    const bool foreground = m_window->isVisible() && !(m_window->windowState() & Qt::WindowMinimized);
    report(foreground ? AppLifecycleState::resumed : AppLifecycleState::hidden);
}

bool WindowLifecycleSource::holdClose()
{
    if (m_holding)
        return true;
    if (!m_closeHold)
        return false;
    m_holding = true;
    // The user sees the window go at once; the process stays until the work is done.
    m_window->hide();
    m_closeHoldTimer = new QTimer(this);
    m_closeHoldTimer->setSingleShot(true);
    connect(m_closeHoldTimer, &QTimer::timeout, this, &WindowLifecycleSource::releaseClose);
    m_closeHoldTimer->start(m_closeHoldLimit);
    QPointer<WindowLifecycleSource> self(this);
    m_closeHold([self] {
        if (self)
            self->releaseClose();
    });
    return true;
}

void WindowLifecycleSource::releaseClose()
{
    if (!m_holding || m_closeReleased)
        return;
    m_closeReleased = true;
    if (m_closeHoldTimer)
        m_closeHoldTimer->stop();
    // Closed from the event loop, not from inside the work that just ended: closing may
    // destroy that work's owner.
    QPointer<QWidget> window = m_window;
    if (!window)
        return;
    QMetaObject::invokeMethod(
        window,
        [window] {
            if (window)
                window->close();
        },
        Qt::QueuedConnection);
}
