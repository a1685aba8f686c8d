#pragma once

#include <memory>

namespace devicesim {

class DeviceSimulator;

// How the library search pages; tests script a device that never stops announcing pages.
struct SimSearch {
    bool endless = false;      // every page full, hasMore true, the next offset one page on, a huge total
    int pageItemsEndless = 300;
};

// The whole-library artist summary and the library search; the album summary is served with
// the library routes.
std::shared_ptr<SimSearch> installSummaryRoutes(DeviceSimulator &sim);

} // namespace devicesim
