#pragma once

#include <optional>

struct DiscoveryScanStart {
    int generation = 0;
    int leaseId = 0;
    int networkGeneration = 0;
};

struct DiscoveryScanStop {
    int generation = 0;
};

// Decides whether a request to start or stop the one discovery scan is the current one.
// Every transition moves both the generation and the lease, so a start result or a lease
// held from before it no longer matches.
class DiscoveryScanLifecycle {
public:
    bool isActive() const { return m_active; }
    int generation() const { return m_generation; }
    int leaseId() const { return m_leaseId; }
    std::optional<int> networkGeneration() const { return m_networkGeneration; }

    std::optional<DiscoveryScanStart> beginStart(int networkGeneration);
    std::optional<DiscoveryScanStop> beginStop(std::optional<int> expectedLeaseId = std::nullopt);
    bool markStartFailed(int generation);
    // The running scan passes to a new claimant; the former lease can no longer stop it.
    std::optional<int> claimActiveLease();
    void invalidate();

private:
    void deactivate();

    bool m_active = false;
    int m_generation = 0;
    int m_leaseId = 0;
    std::optional<int> m_networkGeneration;
};
