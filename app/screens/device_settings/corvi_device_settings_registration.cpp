/*
 * Points the device tab's openPlayerSettings hook at CorviDeviceSettingsScreen::open(), passing
 * the close callback on; the returned route future is dropped.
 */
#include "screens/device_settings/corvi_device_settings_screen.h"

#include "screens/device/device_screen_hooks.h"

void CorviDeviceSettingsScreen::registerInDeviceTab()
{
    DeviceScreenHooks::openPlayerSettings() = [](QWidget *context, const ServiceInfo &device, std::function<void()> onClosed) {
        CorviDeviceSettingsScreen::open(context, device, std::move(onClosed));
    };
}
