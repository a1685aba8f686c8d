#pragma once

#include <nlohmann/json.hpp>

namespace devicesim {

class DeviceSimulator;
struct SimSong;

// The library endpoints of the player (song list, summaries, collections, covers), served
// from the generated library. Installed beside the simulator's own routes.
void installMusicRoutes(DeviceSimulator &sim);

// One song as the player's song list writes it.
nlohmann::ordered_json musicListEntry(const SimSong &song, int index);

} // namespace devicesim
