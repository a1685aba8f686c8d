#pragma once

#include "core/platform/native_plugin.h"

enum class Permission {
    Location,
    Bluetooth,
    BluetoothScan,
    BluetoothConnect,
    Microphone,
    Camera,
    Photos,
    NearbyWifiDevices,
};

enum class PermissionStatus {
    Granted,
    Denied,
    PermanentlyDenied,
    Restricted,
};

class PermissionsPlugin : public NativePlugin {
public:
    PluginKind kind() const override { return PluginKind::Permissions; }
    virtual PermissionStatus status(Permission permission) const = 0;
    virtual PermissionStatus request(Permission permission) = 0;
};
