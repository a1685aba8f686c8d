#pragma once

// The player's display modes; the command front end sets and reads it.
enum class DevicePlayerDisplayMode { player, spectrum, vuMeter, lyrics, artLyrics };
