#pragma once

#include <optional>

// A cloud-music track's best quality tag; only identity matters.
enum class NetEaseTrackQualityLevel { standard, high, lossless, hires, hifi, master, dolby, vivid, sky };

// A track's best quality (none when nothing tells) and whether a spatial version exists.
struct NetEaseTrackQuality {
    std::optional<NetEaseTrackQualityLevel> qualityLevel;
    bool isSpatialAudio = false;
    bool operator==(const NetEaseTrackQuality &) const = default;
};
