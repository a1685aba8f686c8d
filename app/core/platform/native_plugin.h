#pragma once

// Native plug-ins are registered by the host program and reached by the
// application only through these interfaces, so tests can hand it fakes.
enum class PluginKind {
    DnsSd,
    Connectivity,
    FilePicker,
    BluetoothLe,
    WebRtc,
    Permissions,
    UrlLauncher,
};

inline const char *pluginKindName(PluginKind kind)
{
    switch (kind) {
    case PluginKind::DnsSd: return "dns_sd";
    case PluginKind::Connectivity: return "connectivity";
    case PluginKind::FilePicker: return "file_picker";
    case PluginKind::BluetoothLe: return "bluetooth_le";
    case PluginKind::WebRtc: return "webrtc";
    case PluginKind::Permissions: return "permissions";
    case PluginKind::UrlLauncher: return "url_launcher";
    }
    return "unknown";
}

class NativePlugin {
public:
    virtual ~NativePlugin() = default;
    virtual PluginKind kind() const = 0;
    // False for a stand-in that has no working back end on this platform.
    virtual bool isAvailable() const = 0;
};

// Handed to the host per plug-in; the host registers one implementation through it.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual void addPlugin(NativePlugin *plugin) = 0;
};
