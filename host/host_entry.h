#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class HostPlatform;
struct VhEngineApi;

// Engine start parameters, built once by the entry routine and copied into the host window.
struct EngineProject {
    std::u16string assetsPath;
    std::u16string icuDataPath;
    std::u16string applicationLibraryPath;
    std::string entrypoint; // empty: the application's default entry routine
    std::vector<std::string> entrypointArguments;
    int32_t options[3] = {0, 0, 0};
};

// Relative paths under the data folder; the host does not make them absolute.
EngineProject BuildEngineProject(const std::u16string &dataFolder);

// The command-line arguments without the program name, each as UTF-8; an argument that
// cannot be converted arrives as an empty text in its place. Empty when splitting fails.
std::vector<std::string> CollectEntryArguments(HostPlatform &platform);

// Strict UTF-16 to UTF-8: an absent text, an empty one or invalid UTF-16 (such as an
// unpaired surrogate) gives an empty text.
std::string ConvertUtf16ToUtf8(const char16_t *text, std::optional<size_t> length = std::nullopt);

void OpenDebugConsole(HostPlatform &platform, const VhEngineApi *api);

// The entry routine: returns 0 after a normal close, 1 when the window or the engine view
// cannot be created. The engine table is loaded from the application library unless given.
int RunHost(HostPlatform &platform, const VhEngineApi *api = nullptr);

inline constexpr const char *kHostWindowTitle = "velmorahome";
