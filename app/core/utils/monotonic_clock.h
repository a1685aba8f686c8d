#pragma once

#include <QtCore/QtGlobal>

// One process-wide stopwatch for measuring intervals, independent of wall-clock changes.
// It starts on first use, so the first reading is 0.
class MonotonicClock {
public:
    static qint64 elapsedMilliseconds();
};
