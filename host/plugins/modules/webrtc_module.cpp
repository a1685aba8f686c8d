// The WebRTC plug-in as a module of its own: the host loads it on first use.
#include "plugins/plugin_module.h"
#include "plugins/webrtc/gst_webrtc_plugin.h"

extern "C" Q_DECL_EXPORT NativePlugin *velmora_plugin_module()
{
    static GstWebRtcPlugin plugin;
    return &plugin;
}
