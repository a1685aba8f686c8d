#pragma once

#include <QtCore/QString>

#include <optional>

class ThirdPartyMusicInfo;
struct NowPlayingCapabilities;

// Whether the favourite button of the current track is enabled.
class FavoriteActionPolicy {
public:
    static bool isEnabled(const std::optional<QString> &activePlaybackPackageName,
                          const std::optional<NowPlayingCapabilities> &capabilities, bool isFavorite,
                          bool isHttpNowPlayingV2Active, bool isLocalSource,
                          const ThirdPartyMusicInfo *thirdPartyInfo = nullptr);
};
