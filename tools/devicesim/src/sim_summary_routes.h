#pragma once

namespace devicesim {

class DeviceSimulator;

// The whole-library artist summary; the album summary is served with the library routes.
void installSummaryRoutes(DeviceSimulator &sim);

} // namespace devicesim
