#pragma once

// The C interface between the host program and the application library.
// The host loads data/app.so, asks it for this table and drives the engine through it;
// nothing else crosses between the two deliverables.

#include <cstdint>

class NativePlugin;
class PluginRegistrar;

extern "C" {

struct VhEngineProperties {
    const char16_t *assetsPath = nullptr;
    const char16_t *icuDataPath = nullptr;
    const char16_t *applicationLibraryPath = nullptr;
    const char *entrypoint = nullptr; // empty or null: the application's default entry routine
    int entrypointArgc = 0;
    const char *const *entrypointArgv = nullptr; // null when there are no arguments
    int32_t options[3] = {0, 0, 0};
};

struct VhEngine;
struct VhViewController;

using VhNextFrameCallback = void (*)(void *userData);

struct VhEngineApi {
    uint32_t version;
    VhEngine *(*createEngine)(const VhEngineProperties *properties);
    void *(*engineMessenger)(VhEngine *engine);
    // Takes over the engine: destroying the view controller destroys the engine too.
    VhViewController *(*createViewController)(int width, int height, VhEngine *engine);
    VhEngine *(*viewControllerEngine)(VhViewController *controller);
    // The view is a QWidget that the host re-parents into its window.
    void *(*view)(VhViewController *controller);
    // Given every top-level window event first; returns true when handled.
    bool (*handleTopLevelEvent)(VhViewController *controller, void *window, void *event, intptr_t *result);
    void (*reloadSystemFonts)(VhEngine *engine);
    void (*setNextFrameCallback)(VhEngine *engine, VhNextFrameCallback callback, void *userData);
    void (*forceRedraw)(VhViewController *controller);
    PluginRegistrar *(*pluginRegistrar)(VhEngine *engine, const char *pluginName);
    void (*resyncOutputStreams)();
    void (*destroyViewController)(VhViewController *controller);
};

inline constexpr uint32_t kVhEngineApiVersion = 1;
inline constexpr const char *kVhEngineApiSymbol = "velmora_engine_api";

using VhEngineApiEntry = const VhEngineApi *(*)();
}
