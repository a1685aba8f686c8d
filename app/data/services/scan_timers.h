#pragma once

#include <QtCore/QTimer>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <utility>

// The timers of one discovery run. Each acts only while `current` says its run is still the
// scanner's; a repeating one that finds its run over stops itself.
namespace ScanTimers {

inline QTimer *repeating(QObject *owner, std::chrono::milliseconds interval, std::function<bool()> current, std::function<void()> tick)
{
    auto *timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, current = std::move(current), tick = std::move(tick)] {
        if (!current())
            return timer->stop();
        tick();
    });
    timer->start(interval);
    return timer;
}

inline QTimer *once(QObject *owner, std::chrono::milliseconds delay, std::function<bool()> current, std::function<void()> fire)
{
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, owner, [current = std::move(current), fire = std::move(fire)] {
        if (current())
            fire();
    });
    timer->start(delay);
    return timer;
}

// Stops and drops each timer there is, leaving its pointer empty.
inline void drop(std::initializer_list<QTimer **> timers)
{
    for (QTimer **t : timers) {
        if (QTimer *timer = std::exchange(*t, nullptr)) {
            timer->stop();
            timer->deleteLater();
        }
    }
}

} // namespace ScanTimers
