#pragma once

// Hands the memory the allocator keeps free (after start-up, after a long list was scrolled
// through and its rows, covers and decode buffers went) back to the system once the work has
// rested for a moment. Calls in a burst are folded into one release; the release runs off the
// UI thread. GUI thread only.
namespace MemoryRelease {

void releaseWhenSettled(int quietMs = 250);

} // namespace MemoryRelease
