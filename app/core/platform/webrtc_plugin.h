#pragma once

#include "core/platform/native_plugin.h"

class WebRtcPlugin : public NativePlugin {
public:
    PluginKind kind() const override { return PluginKind::WebRtc; }
};
