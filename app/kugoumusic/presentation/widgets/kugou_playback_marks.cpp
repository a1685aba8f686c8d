/*
 * Describes the player's present state to the app's marks and translates their answer for a track
 * row. The description is built afresh on every query, so a mark follows the player at that
 * moment.
 */
#include "kugoumusic/presentation/widgets/kugou_playback_marks.h"

#include "providers/music_provider.h"
#include "providers/playback_marks.h"

MarkPlayer kugouMarkPlayer(const MusicProvider &music)
{
    const StreamingPlaybackRules &rules = music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId);
    MarkPlayer player;
    // The id is filled only from a Kugou record, so another service's id is never compared with a
    // Kugou song's.
    if (const ThirdPartyMusicInfoPtr &info = music.thirdPartyMusicInfo(); info && info->isKugouHifi())
        player.songId = info->kugouHifiSongId().value_or(QString()).trimmed();
    player.awaiting = rules.isPreparing();
    player.isShown = [&rules](const MarkSong &song) { return rules.isCurrentSong(song.artist, song.title, song.songId); };
    return player;
}

TrackMark kugouTrackMarkOf(const MusicProvider *music, const MarkSong &song, MarkList list)
{
    if (!music)
        return TrackMark::none;
    switch (music->marks().markOf(MarkSource::kugou, song, kugouMarkPlayer(*music), list)) {
    case PlaybackMark::playing:
        return TrackMark::playing;
    case PlaybackMark::preparing:
        return TrackMark::busy;
    case PlaybackMark::idle:
    case PlaybackMark::unplayable:
        break;
    }
    return TrackMark::none;
}
