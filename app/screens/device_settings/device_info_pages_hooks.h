#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A single-shot timer of these pages; tests put in one driven by their own clock.
class PageTimer {
public:
    virtual ~PageTimer() = default;
    virtual void start(int ms, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// What the pages take from outside; tests replace it and reset it afterwards.
struct DeviceInfoPagesHooks {
    std::function<std::unique_ptr<PageTimer>()> makeTimer;
    // How long the rename waits for the player's answer, and the reset for the WebSocket session.
    std::chrono::milliseconds renameOutcomeWait{5000};
    std::chrono::milliseconds realtimeSessionWait{5000};
    static DeviceInfoPagesHooks &instance();
    static void reset();
};

std::unique_ptr<PageTimer> makePageTimer();
