#include "applemusic/data/models/apple_music_playback_state.h"

#include "core/utils/peer_time.h"
#include "data/models/json_value_readers.h"

#include <nlohmann/json.hpp>

namespace {

QString textOf(const nlohmann::ordered_json &object, const char *key)
{
    return JsonValueReaders::_readString(JsonValueReaders::_member(object, key)).trimmed();
}

qint64 millisOf(const nlohmann::ordered_json &object, const char *key)
{
    // A time out of range reads as none.
    return PeerTime::ms(JsonValueReaders::parseInteger(textOf(object, key))).value_or(0);
}

} // namespace

AppleMusicPlaybackState AppleMusicPlaybackState::fromJson(const Json &object)
{
    AppleMusicPlaybackState s;
    if (!object.is_object())
        return s;
    s.state = textOf(object, "state").toLower();
    s.songId = textOf(object, "songId");
    s.requestId = textOf(object, "requestId");
    s.positionMs = millisOf(object, "positionMs");
    s.durationMs = millisOf(object, "durationMs");
    s.errorMessage = textOf(object, "errorMessage");

    Json copy = object;
    const auto art = object.find("artworkUrl");
    if (art != object.end())
        copy["coverUrl"] = *art;
    else
        copy["coverUrl"] = nullptr;
    copy["metadata_key_source"] = ThirdPartyMusicInfo::kAppleMusicAppId;
    copy["sourcePlatform"] = ThirdPartyMusicInfo::kAppleMusicAppId;
    s.track = ThirdPartyMusicInfo::fromJson(copy);
    return s;
}

bool AppleMusicPlaybackState::isErrorState() const
{
    return state == QLatin1String("playback_error") || state == QLatin1String("network_error")
        || state == QLatin1String("failed") || state == QLatin1String("unplayable");
}

bool AppleMusicPlaybackState::isKnownState() const
{
    return state == QLatin1String("preparing") || state == QLatin1String("playing") || state == QLatin1String("paused")
        || state == QLatin1String("stopped") || isErrorState();
}
