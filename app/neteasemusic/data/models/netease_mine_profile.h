#pragma once

#include <QtCore/QString>

// The signed-in user's profile with the membership presentation of the Mine tab.
struct NetEaseMineProfile {
    QString nickname;
    // Empty when none.
    QString avatarUrl;
    QString vipExpireText;
    // "SVIP " or "VIP " and the level; empty without membership.
    QString vipBadgeText;
    int vipLevel = 0;
    bool showVipBadge = false;

    bool operator==(const NetEaseMineProfile &) const = default;
};

// The six counters of the Mine tab.
struct NetEaseMineSummaryPayload {
    int likedSongCount = 0;
    int recentPlayCount = 0;
    int createdPlaylistCount = 0;
    int collectedPlaylistCount = 0;
    int collectedArtistCount = 0;
    int collectedAlbumCount = 0;

    bool operator==(const NetEaseMineSummaryPayload &) const = default;
};
