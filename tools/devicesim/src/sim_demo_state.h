#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace devicesim {

class DeviceSimulator;

// The demo's player: a player someone uses, for `velmora-devicesim --demo` (which scripts/run
// starts) and for the tests that walk the demo. Each screen that needs more of the player to be
// worth walking adds it here (scan folders, storage, a CD, streaming apps, a second player...).
namespace demo {

// The first song of the queue is current, paused this far in.
constexpr qint64 kPausedAtMs = 12000;
constexpr int kQueueLength = 30;
// The library the demo wants at least (the queue, the history and the playlists come from it).
constexpr int kMinimumSongs = 200;

// Every capability flag whose endpoint the simulator serves.
QStringList features();
// One line per flag for --help.
QString featuresHelp();

// Sets the profile v2 with every flag of features(), the library of at least kMinimumSongs songs,
// generated covers and artist photos, the queue (kQueueLength songs, the first paused at
// kPausedAtMs), a recent play history, two playlists and a few favourite albums and artists.
// The identity stays as configured (Velmora Player, VX-100, the given serial number). Call it
// after installMusicRoutes and before the app connects.
void apply(DeviceSimulator &sim);

// The library indices of the queue and of the history, as apply() sets them.
QList<int> queueSongs();
QList<int> recentSongs();
// The records of the history: those songs and the streaming apps' tracks among them.
int recentRecordCount();

} // namespace demo

} // namespace devicesim
