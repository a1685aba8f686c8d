/*
 * Keeps the process-wide count of worker reads that read() raises and lowers in pairs; relaxed
 * atomics order no other memory.
 */
#include "core/utils/large_reply.h"

#include <atomic>

namespace {

std::atomic<int> g_inFlight{0};

} // namespace

namespace LargeReply {

int readsInFlight() { return g_inFlight.load(std::memory_order_relaxed); }

namespace detail {

void began() { g_inFlight.fetch_add(1, std::memory_order_relaxed); }

void ended() { g_inFlight.fetch_sub(1, std::memory_order_relaxed); }

} // namespace detail

} // namespace LargeReply
