#pragma once

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

// A timer of the remote-control session; dropping the handle cancels it.
class RemoteControlTimer {
public:
    virtual ~RemoteControlTimer() = default;
};

// Where the session's timers and its notion of now come from. The default runs on the event loop
// and the wall clock; tests drive their own.
class RemoteControlTimerSource {
public:
    virtual ~RemoteControlTimerSource() = default;
    virtual qint64 now() const = 0; // milliseconds since the Unix epoch
    virtual std::unique_ptr<RemoteControlTimer> start(int ms, bool repeating, std::function<void()> fire) = 0;

    static std::shared_ptr<RemoteControlTimerSource> system();
};
