/*
 * Describes the transport row as plain values: a snapshot of playback facts goes in, and enabled
 * flags with their opacities come out. The play mode functions beside it take modes as plain ints.
 */
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace MusicScreenRules {

// ---- Transport.
struct ControlButtonState {
    bool hasTrack = false;
    bool dlnaOrAirPlay = false;
    std::optional<QString> metadataKeySource;
    std::optional<QString> activePackage;
    std::optional<QString> songPath;
    bool isLocalSource = false;
    bool isPlaying = false;
    bool hasV2Capabilities = false;
    bool canPlay = true, canPause = true, canPrevious = true, canNext = true, canChangePlayMode = true,
         canBrowseQueue = true;
    bool mixedSkipQueue = false;
    // Compares field by field, so two snapshots are equal when every member matches, including
    // whether each optional is set.
    bool operator==(const ControlButtonState &) const = default;
};
// Default-constructed, it describes a row with each button disabled at 0.3 opacity and no
// streaming source flagged.
struct ControlEnablement {
    bool playMode = false, previous = false, playPause = false, next = false, queue = false;
    double playModeOpacity = 0.3, previousOpacity = 0.3, playPauseOpacity = 0.3, nextOpacity = 0.3, queueOpacity = 0.3;
    bool kugouHifi = false, cloudMusic = false, appleMusic = false;
};
ControlEnablement enablementFor(const ControlButtonState &state);
int _nextSupportedPlayMode(int current, const QList<int> &supported);
int _nextKugouPlayMode(int current);
// The mode the icon shows: Kugou HiFi has no in-order mode.
int shownPlayMode(int mode, bool kugouHifi);
QString playModeAsset(int mode);
int nextPlayMode(int current, const QList<int> &supported, bool kugouHifi);

} // namespace MusicScreenRules
