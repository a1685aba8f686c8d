/*
 * Picks a reconnect delay by the number of attempts begun since the last reset.
 */
#include "core/utils/capped_reconnect_backoff.h"

#include <QtCore/QtGlobal>

#include <stdexcept>

CappedReconnectBackoff::CappedReconnectBackoff(QList<std::chrono::milliseconds> delays)
    : m_delays(std::move(delays))
{
    if (m_delays.isEmpty())
        throw std::invalid_argument("CappedReconnectBackoff needs at least one delay");
}

std::chrono::milliseconds CappedReconnectBackoff::nextDelay() const
{
    // With three delays, attempts 0, 1 and 2 pick their own index and higher counts stay at index
    // 2.
    return m_delays.at(qBound(0, m_attempts, int(m_delays.size()) - 1));
}
