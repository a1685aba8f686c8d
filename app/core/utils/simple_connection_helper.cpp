/*
 * Decides from the attempt count, the last successful connection and the current time how long a
 * reconnect must wait and whether it may start now. getReconnectDelay holds the tiers; the other
 * two methods pass it their inputs, so permission and strategy name follow the delay it returns.
 */
#include "core/utils/simple_connection_helper.h"

#include "core/utils/log_utils.h"

using namespace std::chrono_literals;

std::chrono::seconds SimpleConnectionHelper::getReconnectDelay(int attempts, const std::optional<QDateTime> &lastConnectedAt,
                                                               const QDateTime &now)
{
    if (!lastConnectedAt) {
        LogUtils::d(QStringLiteral("[DezarOdazeru] 从未连接成功，使用慢速重连"));
        return 10s;
    }
    const qint64 since = lastConnectedAt->msecsTo(now);
    // Attempts 0 to 2 within five minutes of the last connection wait 1 s; attempts 3 and 4 in
    // that window fall through to the 3 s tier, and from 5 on the wait is 10 s.
    if (since <= 5 * 60 * 1000 && attempts < 3) {
        LogUtils::d(QStringLiteral("[DezarOdazeru] 最近连接成功，使用快速重连"));
        return 1s;
    }
    if (since <= 60 * 60 * 1000 && attempts < 5) {
        LogUtils::d(QStringLiteral("[DezarOdazeru] 使用标准重连"));
        return 3s;
    }
    LogUtils::d(QStringLiteral("[DezarOdazeru] 使用慢速重连"));
    return 10s;
}

bool SimpleConnectionHelper::shouldAttemptReconnection(int attempts, const std::optional<QDateTime> &lastReconnectAttemptAt,
                                                       const std::optional<QDateTime> &lastConnectedAt, const QDateTime &now)
{
    // This limit comes first, so it refuses even when no earlier attempt time is known.
    if (attempts >= 10) {
        LogUtils::i(QStringLiteral("[DezarOdazeru] 失败次数过多(%1)，停止重连").arg(attempts));
        return false;
    }
    if (!lastReconnectAttemptAt) {
        LogUtils::i(QStringLiteral("[DezarOdazeru] 无尝试历史，可以重连"));
        return true;
    }
    const auto delay = getReconnectDelay(attempts, lastConnectedAt, now);
    const qint64 since = lastReconnectAttemptAt->msecsTo(now);
    LogUtils::i(QStringLiteral("[DezarOdazeru] 距上次重连 %1 秒，所需间隔 %2 秒").arg(since / 1000).arg(delay.count()));
    return since >= std::chrono::duration_cast<std::chrono::milliseconds>(delay).count();
}

QString SimpleConnectionHelper::getReconnectStrategyName(int attempts, const std::optional<QDateTime> &lastConnectedAt,
                                                         const QDateTime &now)
{
    const auto delay = getReconnectDelay(attempts, lastConnectedAt, now);
    // The names hang on the exact delays: a tier changed only in getReconnectDelay would read as
    // SLOW here.
    if (delay == 1s)
        return QStringLiteral("FAST");
    if (delay == 3s)
        return QStringLiteral("STANDARD");
    return QStringLiteral("SLOW");
}
