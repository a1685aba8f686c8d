#pragma once

#include <QtCore/QList>

#include <chrono>

// Delays between reconnect attempts: one per attempt, the last one repeated forever.
class CappedReconnectBackoff {
public:
    explicit CappedReconnectBackoff(QList<std::chrono::milliseconds> delays);

    std::chrono::milliseconds nextDelay() const;
    int beginAttempt() { return ++m_attempts; }
    void reset() { m_attempts = 0; }
    int attempts() const { return m_attempts; }

private:
    QList<std::chrono::milliseconds> m_delays;
    int m_attempts = 0;
};
