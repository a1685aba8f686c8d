#pragma once

#include "neteasemusic/data/models/netease_card.h"

// What a NetEase entry points at.
struct NetEaseCardFavoriteRef {
    NetEaseCard card;
};
