#pragma once

#include "data/models/third_party_music_info.h"

#include <QString>

#include <optional>

// How a service's records name its songs, for the identity code that runs without a provider:
// the id of the service's app, which records and song paths (lower case) are the service's, the
// path a command names such a record's song by, the part of a track identifier that names the
// service's song, and the comparable form of a playback path (trimmed, its track suffix
// stripped) that names one. An answer left null is never given.
struct StreamingRecordIdentity {
    const char *appId = nullptr;
    bool (*ownsRecord)(const ThirdPartyMusicInfo &record) = nullptr;
    bool (*ownsSongPath)(const QString &path) = nullptr;
    // None when the record names no song of the service.
    std::optional<QString> (*remoteSongPath)(const ThirdPartyMusicInfo &record) = nullptr;
    std::optional<QString> (*identifierKey)(const ThirdPartyMusicInfo &record) = nullptr;
    std::optional<QString> (*comparablePath)(const QString &path) = nullptr;
};
