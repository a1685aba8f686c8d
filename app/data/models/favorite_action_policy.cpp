#include "data/models/favorite_action_policy.h"

#include "data/models/third_party_music_info.h"
#include "core/utils/managed_music_source_policy.h"
#include "data/models/now_playing_snapshot.h"

bool FavoriteActionPolicy::isEnabled(const std::optional<QString> &activePlaybackPackageName,
                                     const std::optional<NowPlayingCapabilities> &capabilities, bool isFavorite,
                                     bool isHttpNowPlayingV2Active, bool isLocalSource,
                                     const ThirdPartyMusicInfo *thirdPartyInfo)
{
    // On the snapshot road the device says per direction whether it can take the change.
    if (isHttpNowPlayingV2Active)
        return capabilities && (isFavorite ? capabilities->canUnfavorite : capabilities->canFavorite);
    if (isLocalSource)
        return true;
    if (!thirdPartyInfo)
        return false;
    return ManagedMusicSourcePolicy::resolve(activePlaybackPackageName.value_or(QString()),
                                             thirdPartyInfo->actualSource().value_or(QString()),
                                             thirdPartyInfo->metadataKeySource.value_or(QString()),
                                             thirdPartyInfo->songPath.value_or(QString()),
                                             thirdPartyInfo->source.value_or(QString()))
        .has_value();
}
