#pragma once

#include <QCoro/QCoroTask>

// Hooks run around the socket's life; the desktop has nothing to keep alive.
class WebSocketPlatformDelegate {
public:
    virtual ~WebSocketPlatformDelegate() = default;
    virtual QCoro::Task<> startForegroundService() = 0;
    virtual void stopForegroundService() = 0;
};
