#pragma once

#include "core/platform/ble_plugin.h"
#include "core/platform/connectivity_plugin.h"
#include "core/platform/dns_sd_plugin.h"
#include "core/platform/file_picker_plugin.h"
#include "core/platform/native_plugin.h"
#include "core/platform/permissions_plugin.h"
#include "core/platform/url_launcher_plugin.h"
#include "core/platform/webrtc_plugin.h"


// The application's view of the native plug-ins the host registered.
// Each accessor returns the registered implementation, or an idle stand-in
// that reports itself unavailable when none was registered (tests, or a host without it).
class PlatformPlugins {
public:
    static ConnectivityPlugin &connectivity();
    static FilePickerPlugin &filePicker();
    static BleCentralPlugin &bluetoothLe();
    static WebRtcPlugin &webRtc();
    static PermissionsPlugin &permissions();
    static UrlLauncherPlugin &urlLauncher();

    // Registers (or, with nullptr, removes) an implementation; the caller keeps ownership.
    static void set(PluginKind kind, NativePlugin *plugin);

    // A registrar that adds every plug-in given to it here.
    static PluginRegistrar &registrar();
};
