#include "providers/streaming_playback_registration.h"

#include "applemusic/data/models/apple_music_playback_rules.h"
#include "kugoumusic/data/models/kugou_hifi_playback_rules.h"
#include "providers/music_provider.h"

void registerStreamingPlaybackRules(MusicProvider &provider, const StreamingPlaybackContext &context)
{
    MusicProvider *music = &provider;
    provider.addStreamingRules(std::make_unique<AppleMusicPlaybackRules>(
        context.owner, [music](const QString &songId, const QString &message, const std::optional<QString> &requestId) {
            music->markAppleMusicPlaybackFailed(songId, message, requestId);
        }));
    provider.addStreamingRules(std::make_unique<KugouHifiPlaybackRules>(context.now, context.shown, context.identify));
}
