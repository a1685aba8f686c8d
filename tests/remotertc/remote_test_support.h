#pragma once

#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QNetworkInterface>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <functional>

namespace remotetest {

// Polls until `done` holds, within the machine's wait budget for `timeoutMs`.
inline QCoro::Task<bool> waitUntil(std::function<bool()> done, int timeoutMs = 2000)
{
    using namespace std::chrono_literals;
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > vhtest::waitBudget(timeoutMs))
            co_return false;
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

// Only loopback here: a real WebRTC run belongs in a network namespace of its own, so ICE
// cannot reach any other address.
inline bool isolatedNetwork()
{
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        if (!(i.flags() & QNetworkInterface::IsLoopBack))
            return false;
    return true;
}

} // namespace remotetest
