#pragma once

#include "kit/widgets/music/track_row_painter.h"
#include "providers/playback_mark.h"

class MusicProvider;

// What the player shows of Kugou for the app's marks to decide on: the song it names, whether a
// play awaits its confirmation, and which listed song its record is (by title and artist, and by
// the service's id where the record has one). Valid while music is.
MarkPlayer kugouMarkPlayer(const MusicProvider &music);

// The mark of a Kugou song on a list as a track row's mark (the preparing ring is its busy mark),
// as the app's marks decide it now; none without a provider. The browsing lists (detail pages,
// category columns, the mine lists, the showcases) mark only the song playing.
TrackMark kugouTrackMarkOf(const MusicProvider *music, const MarkSong &song, MarkList list = MarkList::playingOnly);
