/*
 * Refuses a track on the first sign that its path is not a plain file, cheapest tests first.
 */
#include "data/models/song_information_edit_policy.h"

#include "core/utils/local_track_path_utils.h"
#include "data/models/music_model.h"

bool SongInformationEditPolicy::canEdit(const MusicModel &track)
{
    const QString path = track.path().trimmed();
    if (path.isEmpty() || LocalTrackPathUtils::isSyntheticPlaybackPath(path) || track.hasTrackSegment())
        return false;
    const LocalTrackPlaybackPath comparable = LocalTrackPathUtils::parseComparablePlaybackPath(path, track.trackId());
    // A path without a track number reads as 0 and passes; 1 or more marks a track inside a
    // container.
    if (comparable.trackId.value_or(0) >= 1)
        return false;
    return !comparable.path.endsWith(QLatin1String(".cue"));
}
