#pragma once

#include "kugoumusic/data/models/kugou_mine_counter_payload.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"

#include <QtCore/QString>

// The signed-in Kugou user as the Mine tab shows them.
struct KugouMineUser {
    QString nickname = QStringLiteral("USER NAME");
    QString avatarUrl;
    QString vipType = QStringLiteral("free");  // "ultra", "premium" or "free"
    QString vipEndTime;                         // as the service sent it; empty for free
    bool isLoggedIn = false;
};

// The membership entry that decides the level while a profile is read.
struct KugouMineVip {
    QString type = QStringLiteral("free");
    QString endTime;
};

// Everything the Mine tab shows, gathered in one call. The empty overview is the default.
struct KugouMineOverviewPayload {
    KugouMineUser user;
    KugouMineFavoriteSongsPayload favoriteSongs;
    KugouMinePlaylistPayload selfPlaylists;
    KugouMinePlaylistPayload favoritePlaylists;
    KugouMineCounterPayload favoriteSingerCount;
    KugouMineCounterPayload favoriteAlbumCount;
    KugouMineCounterPayload recentPlayedCount;
};
