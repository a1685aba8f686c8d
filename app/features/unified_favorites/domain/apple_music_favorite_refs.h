#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"

// What an Apple Music entry points at.
struct AppleItemFavoriteRef {
    AppleMusicItem item;
};
struct AppleTrackFavoriteRef {
    AppleMusicTrack track;
};
