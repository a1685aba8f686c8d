#include "data/services/device_play_run.h"

#include "core/utils/monotonic_clock.h"

#include <QCoro/QCoroTimer>

#include <chrono>

using Json = nlohmann::ordered_json;

qint64 DevicePlayRun::now() const { return m_clock ? m_clock() : MonotonicClock::elapsedMilliseconds(); }

void DevicePlayRun::begin(DevicePlay &play, const QString &supersededReason)
{
    play.effectiveId = play.requestId;
    play.generation = ++m_generation;
    if (m_pendingCancelToken)
        m_pendingCancelToken->cancel(supersededReason);
    m_pendingCancelToken = play.cancelToken;
    m_pendingId = play.requestId;
}

void DevicePlayRun::awaitConfirmation(DevicePlay &play, const QString &effectiveId, const Json &reply)
{
    play.effectiveId = effectiveId;
    play.initialReply = reply;
    m_pendingId = effectiveId;
}

void DevicePlayRun::finish(const DevicePlay &play)
{
    if (!isCurrent(play))
        return;
    m_pendingId.reset();
    m_pendingCancelToken.reset();
}

void DevicePlayRun::invalidate(const QString &reason)
{
    ++m_generation;
    m_pendingId.reset();
    if (m_pendingCancelToken)
        m_pendingCancelToken->cancel(reason);
    m_pendingCancelToken.reset();
}

QCoro::Task<Json> DevicePlayRun::pollUntilConfirmed(std::shared_ptr<DevicePlay> play, DevicePlayConfirmation &rule)
{
    const qint64 deadline = now() + m_timing.deadlineMs;
    // The re-send waits count the pauses between answers of the device, not the time its replies
    // take: a slow reply (a busy player or machine) is no sign that the play was lost, and a play
    // sent again reaches the player again.
    qint64 pendingFor = 0;
    qint64 nextResendAt = m_timing.firstResendMs;
    int resendCount = 0;
    Json latest = play->initialReply;
    while (now() < deadline) {
        if (!isCurrent(*play))
            co_return rule.superseded(*play);
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_timing.pollIntervalMs));
        pendingFor += m_timing.pollIntervalMs;
        if (!isCurrent(*play))
            co_return rule.superseded(*play);
        const DeviceAnswer result = co_await rule.askResult(play);
        if (!isCurrent(*play))
            co_return rule.superseded(*play);
        if (result && !rule.saysNothing(*result)) {
            rule.polled(*result);
            if (!rule.isPending(result)) {
                finish(*play);
                co_return *result;
            }
            latest = *result;
        }
        if (resendCount < 2 && pendingFor > nextResendAt && rule.isPending(latest)) {
            ++resendCount;
            nextResendAt = pendingFor + m_timing.nextResendMs;
            const DeviceAnswer resent = co_await rule.resend(play, QStringLiteral("pending_retry_") + QString::number(resendCount));
            if (!isCurrent(*play))
                co_return rule.superseded(*play);
            if (resent && !rule.saysNothing(*resent)) {
                if (!rule.isPending(resent)) {
                    finish(*play);
                    co_return *resent;
                }
                latest = *resent;
            }
        }
    }
    finish(*play);
    co_return rule.timedOut(*play, latest);
}
