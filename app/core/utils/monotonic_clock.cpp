#include "core/utils/monotonic_clock.h"

#include <QtCore/QElapsedTimer>

qint64 MonotonicClock::elapsedMilliseconds()
{
    static const QElapsedTimer stopwatch = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return stopwatch.elapsed();
}
