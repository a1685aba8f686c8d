#pragma once

#include <QtCore/QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

enum class HttpHeartbeatFailureDecision { retry, keepOnline, markUnavailable };

// Decides what a failed heartbeat means for a connected player: retry soon, tolerate a weak
// network, or take the HTTP control plane down. Business replies count as successes, and a
// business request still running suppresses beats for a while.
// Every time comes from a monotonic clock (milliseconds), so a wall clock set back cannot keep
// a dead device online.
class HttpHeartbeatFailurePolicy {
public:
    using Clock = std::function<qint64()>;

    static constexpr std::chrono::milliseconds kRecentBusinessSuccess{5000};
    static constexpr std::chrono::milliseconds kBusinessRequestWindow{10000};

    explicit HttpHeartbeatFailurePolicy(int failureThreshold = 3, std::chrono::milliseconds softFailureWindow = std::chrono::seconds(15),
                                        Clock clock = {}, std::chrono::milliseconds recentBusinessWindow = kRecentBusinessSuccess,
                                        std::chrono::milliseconds businessRequestWindow = kBusinessRequestWindow);

    void setClock(Clock clock);

    HttpHeartbeatFailureDecision recordFailure();
    void recordSuccess();
    void recordBusinessSuccess();
    bool hasRecentBusinessSuccess() const;
    // oldestRequestStartedAt: monotonic start of the oldest running business request, if any.
    bool shouldSuppressForBusinessRequestInFlight(std::optional<qint64> oldestRequestStartedAt);
    void reset();

    int failureThreshold() const { return m_failureThreshold; }
    int consecutiveFailures() const { return m_consecutiveFailures; }
    std::optional<qint64> lastSuccessAt() const { return m_lastSuccessAt; }

private:
    qint64 now() const { return m_clock(); }

    int m_failureThreshold;
    qint64 m_softFailureWindowMs;
    qint64 m_recentBusinessMs;
    qint64 m_businessRequestWindowMs;
    Clock m_clock;
    int m_consecutiveFailures = 0;
    std::optional<qint64> m_lastSuccessAt;
    std::optional<qint64> m_lastBusinessSuccessAt;
    std::optional<qint64> m_businessRequestAnchor;
    std::optional<qint64> m_firstFailureAt;
};
