#pragma once

#include "applemusic/data/models/apple_music_item.h"

#include <QtCore/QList>

#include <optional>

struct AppleMusicArtistDetail {
    AppleMusicItem artist;
    std::optional<AppleMusicItem> latestRelease;
    QList<AppleMusicItem> topSongs;
    QList<AppleMusicItem> albums;
    QList<AppleMusicItem> representativeWorks;
};
