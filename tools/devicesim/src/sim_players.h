#pragma once

#include "device_simulator.h"

namespace devicesim {

// The names and models of the players a simulator runs beside its first one.
struct ExtraPlayer {
    const char *name;
    const char *model;
};
inline constexpr ExtraPlayer kExtraPlayers[] = {
    {"Study", "ULVA40"},
    {"Kitchen", "CORVI-R6PLUS"},
    {"Bedroom", "CORVI-40PRO"},
    {"Hall", "CORVI-R4"},
};

// The configuration of player index (1 for the second) beside first: the address index steps
// after first's, the same ports and library, its own name, model and serial number (first's
// serial number with its trailing number counted up, or "-<index+1>" added).
SimConfig extraPlayerConfig(const SimConfig &first, int index);

} // namespace devicesim
