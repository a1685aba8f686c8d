#pragma once

#include <vector>

class PluginRegistrar;

struct NativePluginEntry {
    const char *registrationName;
    void (*registerWith)(PluginRegistrar *registrar);
};

// The seven plug-ins in registration order: DNS-SD discovery, network connectivity,
// file picker, Bluetooth LE, WebRTC, permissions, URL launcher.
const std::vector<NativePluginEntry> &nativePlugins();
