#pragma once

#include <stdexcept>

// The player has no sound-processing API: an older firmware that answers its paths as unknown.
class SoundProcessingApiUnsupportedException : public std::runtime_error {
public:
    SoundProcessingApiUnsupportedException() : std::runtime_error("sound_processing_api_unsupported") {}
};
