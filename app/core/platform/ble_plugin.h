#pragma once

#include "core/platform/native_plugin.h"

class BleCentralPlugin : public NativePlugin {
public:
    PluginKind kind() const override { return PluginKind::BluetoothLe; }
};
