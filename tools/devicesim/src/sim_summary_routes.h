#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>

namespace devicesim {

class DeviceSimulator;

// How the library search pages; tests script a device that never stops announcing pages.
struct SimSearch {
    bool endless = false;      // every page full, hasMore true, the next offset one page on, a huge total
    int pageItemsEndless = 300;
    QString failingSource;       // singles of this source answer 500
    QHash<QString, int> delayMsBySource;  // singles of a source answered this much later
    bool stuckNextOffset = false;  // every page says hasMore with the offset it was asked for
    int requests = 0;            // search requests received, all kinds
};

// The whole-library artist summary and the library search; the album summary is served with
// the library routes.
std::shared_ptr<SimSearch> installSummaryRoutes(DeviceSimulator &sim);

} // namespace devicesim
