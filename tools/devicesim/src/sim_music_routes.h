#pragma once

#include "sim_http_server.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace devicesim {

class DeviceSimulator;
struct SimSong;
struct SimLibraryState;

// A page the variants fail: the body starts and the device hangs up inside it.
std::optional<HttpAnswer> failedPage(SimLibraryState &state, int page);

// The library endpoints of the player (song list, summaries, collections, covers), served
// from the generated library. Installed beside the simulator's own routes.
void installMusicRoutes(DeviceSimulator &sim);

// One song as the player's song list writes it.
nlohmann::ordered_json musicListEntry(const SimSong &song, int index);

} // namespace devicesim
