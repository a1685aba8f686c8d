/*
 * Weighs heartbeat failures against the time since the last success. recordFailure() asks for a
 * retry until the threshold is reached and then decides by elapsed time, while a success of either
 * kind clears the failure run. Business successes also feed two queries of their own, one for
 * recent success and one for a request in flight. Times are milliseconds of one clock, so request
 * start times passed in must come from that clock too.
 */
#include "core/utils/http_heartbeat_failure_policy.h"

#include "core/utils/monotonic_clock.h"

HttpHeartbeatFailurePolicy::HttpHeartbeatFailurePolicy(int failureThreshold, std::chrono::milliseconds softFailureWindow, Clock clock,
                                                       std::chrono::milliseconds recentBusinessWindow,
                                                       std::chrono::milliseconds businessRequestWindow)
    : m_failureThreshold(failureThreshold)
    , m_softFailureWindowMs(softFailureWindow.count())
    , m_recentBusinessMs(recentBusinessWindow.count())
    , m_businessRequestWindowMs(businessRequestWindow.count())
{
    setClock(std::move(clock));
}

void HttpHeartbeatFailurePolicy::setClock(Clock clock)
{
    // An empty function selects the monotonic clock, so m_clock always holds something callable.
    m_clock = clock ? std::move(clock) : Clock([] { return MonotonicClock::elapsedMilliseconds(); });
}

HttpHeartbeatFailureDecision HttpHeartbeatFailurePolicy::recordFailure()
{
    const qint64 t = now();
    // Only the first failure of a run sets this; a success clears it for the next run.
    if (!m_firstFailureAt)
        m_firstFailureAt = t;
    // The count stops at the threshold, so further failures go on to the time check without the
    // counter growing.
    if (m_consecutiveFailures < m_failureThreshold)
        ++m_consecutiveFailures;
    if (m_consecutiveFailures < m_failureThreshold)
        return HttpHeartbeatFailureDecision::retry;
    // The first failure stands in when no success is known. With a threshold of 3, a window of
    // 10000 and a success at 1000, a third failure at 9000 gives keepOnline and one at 11000 gives
    // markUnavailable.
    const qint64 reference = m_lastSuccessAt ? *m_lastSuccessAt : *m_firstFailureAt;
    // Exactly the window already counts as too long.
    if (t - reference >= m_softFailureWindowMs)
        return HttpHeartbeatFailureDecision::markUnavailable;
    return HttpHeartbeatFailureDecision::keepOnline;
}

void HttpHeartbeatFailurePolicy::recordSuccess()
{
    m_consecutiveFailures = 0;
    m_firstFailureAt.reset();
    m_lastSuccessAt = now();
}

void HttpHeartbeatFailurePolicy::recordBusinessSuccess()
{
    recordSuccess();
    m_lastBusinessSuccessAt = m_lastSuccessAt;
}

bool HttpHeartbeatFailurePolicy::hasRecentBusinessSuccess() const
{
    if (!m_lastBusinessSuccessAt)
        return false;
    const qint64 age = now() - *m_lastBusinessSuccessAt;
    // A negative age, from a clock that reads earlier than the stored time, does not count as
    // recent.
    return age >= 0 && age < m_recentBusinessMs;
}

bool HttpHeartbeatFailurePolicy::shouldSuppressForBusinessRequestInFlight(std::optional<qint64> oldestRequestStartedAt)
{
    if (!oldestRequestStartedAt) {
        // With no request open the anchor is dropped, so the next request starts a new window.
        m_businessRequestAnchor.reset();
        return false;
    }
    qint64 reference = 0;
    if (m_lastBusinessSuccessAt) {
        reference = *m_lastBusinessSuccessAt;
    } else {
        // The anchor is set once and kept while requests overlap. If the oldest start moves from
        // 1000 to 5000, the age still counts from 1000, so a chain of requests cannot extend the
        // window.
        if (!m_businessRequestAnchor)
            m_businessRequestAnchor = *oldestRequestStartedAt;
        reference = *m_businessRequestAnchor;
    }
    const qint64 age = now() - reference;
    return age >= 0 && age < m_businessRequestWindowMs;
}

void HttpHeartbeatFailurePolicy::reset()
{
    // Unlike recordSuccess(), this also forgets past successes; the clock, threshold and windows
    // stay as set.
    m_consecutiveFailures = 0;
    m_lastSuccessAt.reset();
    m_lastBusinessSuccessAt.reset();
    m_businessRequestAnchor.reset();
    m_firstFailureAt.reset();
}
