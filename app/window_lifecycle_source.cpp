#include "window_lifecycle_source.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

WindowLifecycleSource::WindowLifecycleSource(QWidget *window, QObject *parent)
    : LifecycleSource(parent)
    , m_window(window)
{
    if (m_window)
        m_window->installEventFilter(this);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { report(AppLifecycleState::detached); });
}

bool WindowLifecycleSource::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            evaluate();
            break;
        default:
            break;
        }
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
