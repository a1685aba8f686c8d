#include "providers/streaming_playback_registration.h"

#include "applemusic/data/models/apple_music_playback_rules.h"
#include "kugoumusic/data/models/kugou_hifi_playback_rules.h"
#include "neteasemusic/data/services/netease_playback_feedback_controller.h"
#include "providers/music_provider.h"
#include "providers/playback_mark.h"
#include "providers/playback_marks.h"

void registerStreamingPlaybackRules(MusicProvider &provider, const StreamingPlaybackContext &context)
{
    provider.addStreamingRules(std::make_unique<AppleMusicPlaybackRules>(context.owner));
    provider.addStreamingRules(std::make_unique<KugouHifiPlaybackRules>(context.now, context.shown, context.identify));
}

void feedStreamingMarks(PlaybackMarks &marks)
{
    // The NetEase device control keeps its one pending play (and its expiry) in the feedback
    // controller; the marks follow it.
    NetEasePlaybackFeedbackController &feedback = NetEasePlaybackFeedbackController::instance();
    const auto follow = [&marks, &feedback] {
        const std::optional<NetEasePendingPlayback> &play = feedback.pendingPlayback();
        marks.setPending(MarkSource::netease, play ? std::optional<MarkPending>(MarkPending{play->songId, play->title,
                                                                                            play->artist, play->token})
                                                   : std::nullopt);
    };
    QObject::connect(&feedback, &NetEasePlaybackFeedbackController::changed, &marks, follow);
    follow();
}

const std::vector<StreamingRecordIdentity> &streamingRecordIdentities()
{
    static const std::vector<StreamingRecordIdentity> identities = [] {
        // The NetEase app has no play rules of its own: its records name their songs by path.
        StreamingRecordIdentity netEase;
        netEase.appId = ThirdPartyMusicInfo::kCloudMusicAppId;
        netEase.ownsRecord = [](const ThirdPartyMusicInfo &record) { return record.isCloudMusic(); };
        netEase.ownsSongPath = [](const QString &path) {
            return path.startsWith(QLatin1String(ThirdPartyMusicInfo::kCloudMusicPathPrefix));
        };
        netEase.remoteSongPath = [](const ThirdPartyMusicInfo &record) { return record.cloudMusicRemoteSourceId(); };
        return std::vector<StreamingRecordIdentity>{KugouHifiPlaybackRules::recordIdentity(), netEase,
                                                    AppleMusicPlaybackRules::recordIdentity()};
    }();
    return identities;
}
