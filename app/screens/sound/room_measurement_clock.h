#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

// A one-shot or periodic timer of the wizard, on the UI thread.
class RoomMeasurementTimer {
public:
    virtual ~RoomMeasurementTimer() = default;
    virtual void start(std::chrono::milliseconds interval, bool periodic, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

// The wizard's time: a monotonic clock, waits and timers. The default runs on Qt's timers; tests
// hand one that runs faster.
class RoomMeasurementClock {
public:
    virtual ~RoomMeasurementClock() = default;
    virtual qint64 nowMs() const = 0;
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;
    virtual std::unique_ptr<RoomMeasurementTimer> createTimer() = 0;

    static std::shared_ptr<RoomMeasurementClock> system();
};
