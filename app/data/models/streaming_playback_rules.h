#pragma once

#include "data/models/third_party_music_info.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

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

// What a streaming service adds to the app's one answer to what the player plays: the play the
// app asked the service's app on the device for and the device has not confirmed yet, and the
// service's own playback messages. MusicProvider keeps what every source shares and asks each
// service's rules, which the service's folder owns, through this.
class StreamingPlaybackRules
{
public:
    using Json = nlohmann::ordered_json;

    virtual ~StreamingPlaybackRules() = default;

    // The id of the service's app on the device, lower case, as frames and reports name it.
    virtual QString appId() const = 0;
    // A play the app asked for waits for the device's word.
    virtual bool isPreparing() const = 0;
    // Whether the record shown is the service's song songId.
    virtual bool isShowing(const ThirdPartyMusicInfo &shown, const QString &songId) const = 0;
    // What stands for the service's song songId while a message names nothing displayable.
    virtual ThirdPartyMusicInfo placeholderTrack(const QString &songId) const = 0;

    // Whether a pushed message of this type is the service's playback state.
    virtual bool ownsMessage(const std::string &type) const = 0;
    // The service's playback-state message; none when it is to be ignored. Reading it settles
    // what the rules keep of the pending and the confirmed play.
    virtual std::optional<StreamingPlaybackReport> read(const Json &object) = 0;

    // The device reports the service's app playing while shown is on screen.
    virtual void playingReported(const ThirdPartyMusicInfo *shown) = 0;
    // An HTTP snapshot of the service's app showing incoming: true when it is an old one to skip.
    virtual bool skipsHttpSnapshot(const ThirdPartyMusicInfo &incoming) = 0;
    // Whether shown stays when the device reports its own player playing.
    virtual bool keepsAgainstInternalPlayback(const ThirdPartyMusicInfo &shown) const = 0;
    // The player left the service's app: nothing of it is pending or confirmed any more.
    virtual void forget() = 0;
    // The provider is going away: nothing fires any more.
    virtual void dispose() = 0;
};
