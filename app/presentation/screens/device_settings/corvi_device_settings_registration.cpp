/*
 * Fills the device screen's player-settings hook with a lambda that opens this screen and hands
 * over the close callback.
 */
#include "presentation/screens/device_settings/corvi_device_settings_screen.h"

#include "presentation/screens/device/device_screen_hooks.h"

void CorviDeviceSettingsScreen::registerInDeviceTab()
{
    DeviceScreenHooks::openPlayerSettings() = [](QWidget *context, const ServiceInfo &device, std::function<void()> onClosed) {
        CorviDeviceSettingsScreen::open(context, device, std::move(onClosed));
    };
}
