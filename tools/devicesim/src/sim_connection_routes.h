#pragma once

namespace devicesim {

class DeviceSimulator;

// Power scripting of the player as the connection manager meets it: a restart that answers the
// command, goes away for a while and comes back at the same address.
struct RestartScript {
    int downtimeMs = 1000;       // how long the player is gone after answering
    bool hangUpInstead = false;  // close the connection instead of answering, as a player going down does
};

// Installs POST /settings/command answering "restartDevice" by the script; other operations of
// that route get a plain success. Call it from a test that wants a restarting player.
void scriptRestart(DeviceSimulator &sim, RestartScript script);

} // namespace devicesim
