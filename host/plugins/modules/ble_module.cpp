// The Bluetooth LE central as a module of its own: the host loads it on first use.
#include "plugins/ble/qt_ble_plugin.h"
#include "plugins/plugin_module.h"

extern "C" Q_DECL_EXPORT NativePlugin *velmora_plugin_module()
{
    static QtBleCentralPlugin plugin;
    return &plugin;
}
