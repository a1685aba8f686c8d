#pragma once

#include "data/models/third_party_music_info.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

// One "appleMusicPlaybackState" message of the device's Apple Music app, as read.
class AppleMusicPlaybackState
{
public:
    using Json = nlohmann::ordered_json;

    // Trimmed and lower-cased; empty when absent.
    QString state;
    QString songId;
    QString requestId;
    // Decimal integers only; a real, a negative or an unparseable value is 0.
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    QString errorMessage;
    // The message's track: its cover under the cover key, the Apple Music app as its source.
    ThirdPartyMusicInfo track;

    static AppleMusicPlaybackState fromJson(const Json &object);

    bool isKnownState() const;
    bool isErrorState() const;
};
