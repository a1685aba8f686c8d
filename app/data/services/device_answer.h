#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// What a command to a streaming app on the player gives back: the device's reply map, or none
// when nothing could be sent or nothing usable came back.
using DeviceAnswer = std::optional<nlohmann::ordered_json>;
