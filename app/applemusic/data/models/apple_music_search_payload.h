#pragma once

#include "applemusic/data/models/apple_music_item.h"

#include <QtCore/QList>

struct AppleMusicSearchPayload {
    QList<AppleMusicItem> bestMatch;
    QList<AppleMusicItem> songs;
    QList<AppleMusicItem> albums;
    QList<AppleMusicItem> artists;
    QList<AppleMusicItem> playlists;
    QList<AppleMusicItem> musicVideos;

    // The one empty result that operations return and callers compare with.
    static const AppleMusicSearchPayload &empty();
    bool isEmpty() const;
    bool operator==(const AppleMusicSearchPayload &) const = default;
};
