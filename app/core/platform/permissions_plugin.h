#pragma once

#include "core/platform/native_plugin.h"

#include <functional>

enum class Permission {
    BluetoothScan,
    BluetoothConnect,
    Microphone,
    Camera,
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
    // The request as the system prompt answers it, possibly later; done runs once, on the
    // caller's thread. The default answers at once with request().
    virtual void requestAsync(Permission permission, std::function<void(PermissionStatus)> done) { done(request(permission)); }
    // Opens the app's page of the system settings; false when there is none to open.
    virtual bool openAppSettings() { return false; }
};
