#pragma once

#include "data/models/third_party_music_info.h"

#include <QString>

#include <optional>

class MusicModel;

// A playback-state message of a streaming service's app on the device, as its rules read it.
struct StreamingPlaybackReport {
    enum class State { stopped, preparing, playing, failed, other };
    State state = State::other;
    QString songId;
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    // For a failure: the text shown, never empty.
    QString errorMessage;
    // The message's own track.
    ThirdPartyMusicInfo track;
};

// The device's word that playback paused, as the provider has it: a pause message, or a paused
// progress report of source at positionMs.
struct StreamingPausedReport {
    bool isProgress = false;
    std::optional<qint64> positionMs;
    qint64 durationMs = 0;
    std::optional<QString> source;
    // The app the provider last saw playing.
    std::optional<QString> activePackage;
    // The user asked for the pause a moment ago.
    bool userPausedRecently = false;
};

// What the device's own player reports playing in an HTTP snapshot.
struct StreamingInternalSnapshot {
    std::optional<QString> artist;
    const MusicModel *model = nullptr;
    std::optional<QString> mediaId;
    std::optional<QString> packageName;
    std::optional<QString> title;
};
