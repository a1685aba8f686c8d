#include "core/platform/permissions_plugin.h"
#include "plugins/native_plugins.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <cstring>

namespace {

class CapturingRegistrar : public PluginRegistrar {
public:
    NativePlugin *plugin = nullptr;
    void addPlugin(NativePlugin *p) override { plugin = p; }
};

PermissionsPlugin *desktopPermissions()
{
    for (const NativePluginEntry &entry : nativePlugins()) {
        if (std::strcmp(entry.registrationName, "PermissionsPlugin") != 0)
            continue;
        CapturingRegistrar registrar;
        entry.registerWith(&registrar);
        return dynamic_cast<PermissionsPlugin *>(registrar.plugin);
    }
    return nullptr;
}

} // namespace

// The desktop's permission service: the camera is the process's own, and there is no per-app
// settings page to send the user to, so the scanner's settings path fails and closes.
class DesktopPermissionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cameraGrantedAndNoSettingsPage()
    {
        PermissionsPlugin *permissions = desktopPermissions();
        QVERIFY(permissions);
        QCOMPARE(permissions->status(Permission::Camera), PermissionStatus::Granted);
        std::optional<PermissionStatus> answered;
        permissions->requestAsync(Permission::Camera, [&](PermissionStatus s) { answered = s; });
        QCOMPARE(answered, std::optional<PermissionStatus>(PermissionStatus::Granted));
        QVERIFY(!permissions->openAppSettings());
    }
};

VH_TEST_CLASS(DesktopPermissionsTest)

#include "desktop_permissions_test.moc"
