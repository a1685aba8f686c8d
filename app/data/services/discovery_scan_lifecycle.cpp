#include "data/services/discovery_scan_lifecycle.h"

std::optional<DiscoveryScanStart> DiscoveryScanLifecycle::beginStart(int networkGeneration)
{
    if (m_active)
        return std::nullopt;
    m_active = true;
    ++m_generation;
    ++m_leaseId;
    m_networkGeneration = networkGeneration;
    return DiscoveryScanStart{m_generation, m_leaseId, networkGeneration};
}

std::optional<DiscoveryScanStop> DiscoveryScanLifecycle::beginStop(std::optional<int> expectedLeaseId)
{
    if (!m_active || (expectedLeaseId && *expectedLeaseId != m_leaseId))
        return std::nullopt;
    deactivate();
    return DiscoveryScanStop{m_generation};
}

bool DiscoveryScanLifecycle::markStartFailed(int generation)
{
    if (!m_active || generation != m_generation)
        return false;
    deactivate();
    return true;
}

std::optional<int> DiscoveryScanLifecycle::claimActiveLease()
{
    if (!m_active)
        return std::nullopt;
    return ++m_leaseId;
}

void DiscoveryScanLifecycle::invalidate()
{
    deactivate();
}

void DiscoveryScanLifecycle::deactivate()
{
    m_active = false;
    ++m_generation;
    ++m_leaseId;
    m_networkGeneration.reset();
}
