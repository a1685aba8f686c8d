#pragma once

namespace devicesim {

class DeviceSimulator;

// The older road's extra endpoint: GET /device/restartApp restarts the player's app, which
// drops every WebSocket session while HTTP keeps answering.
void installLegacyRoutes(DeviceSimulator &sim);

} // namespace devicesim
