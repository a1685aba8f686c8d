#pragma once

#include "sim_http_server.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace devicesim {

class DeviceSimulator;

// The player's transport: the play queue (song indices into the library), the playing entry,
// the play mode, and a position that advances in real time while playing.
struct SimPlayback {
    QList<int> queue;
    int currentIndex = -1;
    bool playing = false;
    int playMode = 0;
    // The play-mode reply with a v2 control context confirms this mode (a firmware may disagree).
    int reportedModeOverride = -1;
    qint64 positionAtStartMs = 0;
    QElapsedTimer clock;
    // Old firmware knows no play-mode read.
    bool hasPlayMode = true;
    // Actions of the other endpoint groups on the same /music/command endpoint, by action name.
    QHash<QString, SimHttpServer::Handler> otherCommandActions;

    // The duration of a library song; set, the player moves on at the end of a track by its play mode.
    std::function<qint64(int song)> durationOf;
    // Track changes so far (ends of tracks, next and previous).
    int trackChanges = 0;

    // Scripted behaviour of the transport:
    // command actions ("play", "pause", "next", ...) the player refuses with a failure reply;
    QSet<QString> refusedActions;
    // a seek applies at once but its reply comes this much later;
    int seekReplyDelayMs = 0;
    // this many current-song replies leave out the audio figures (format, rate, depth, channels).
    int currentPlayingWithoutAudio = 0;

    // A scripted queue of raw rows, served by the queue pages in place of the library queue:
    // CUE files, app tracks of the streaming apps, rows without a path. Removal and clear act on it.
    std::optional<QList<nlohmann::ordered_json>> rawRows;
    // The raw row flagged isCurrentPlaying 1 (-1: none).
    int rawCurrent = -1;
    // Queue pages then leave out currentIndex, currentPage and currentItem.
    bool pagesWithoutCurrent = false;
    // Queue pages answer this much later.
    int pageDelayMs = 0;
    // Fills rawRows with n local rows "/m/song<i>.flac" (ids 1..n, play orders 1..n).
    void scriptRawQueue(int n, int current = -1);

    qint64 positionMs() const;
    void seek(qint64 ms);
    void setPlaying(bool on);
    int currentSong() const;
    // Applies the ends of tracks that have passed since the last look: the next entry plays on,
    // single loop repeats, and sequence mode stops at the end of the last entry.
    void settle();
};

// The now-playing, progress, play-mode, queue and command endpoints.
std::shared_ptr<SimPlayback> installPlaybackRoutes(DeviceSimulator &sim);

} // namespace devicesim
