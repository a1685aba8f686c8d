#include "kit/widgets/common/visible_ticker.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

VisibleTicker::VisibleTicker(QWidget *widget, int intervalMs, std::function<void()> tick)
    : QObject(widget)
    , m_widget(widget)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, std::move(tick));
    widget->installEventFilter(this);
}

void VisibleTicker::setActive(bool active)
{
    m_active = active;
    update();
}

bool VisibleTicker::isTicking() const
{
    return m_timer->isActive();
}

bool VisibleTicker::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden ancestor hides the widget too: its children are sent the same events. A minimised
    // window's widgets stay "visible" but are sent a hide event, which stops the tick as well.
    if (watched == m_widget && event->type() == QEvent::Show)
        update();
    else if (watched == m_widget && event->type() == QEvent::Hide)
        m_timer->stop();
    return QObject::eventFilter(watched, event);
}

void VisibleTicker::update()
{
    const bool run = m_active && m_widget->isVisible();
    if (run && !m_timer->isActive())
        m_timer->start();
    else if (!run)
        m_timer->stop();
}
