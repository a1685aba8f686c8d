#pragma once

#include "neteasemusic/data/models/netease_open_api_card.h"

// What a NetEase entry points at.
struct NetEaseCardFavoriteRef {
    NetEaseOpenApiCard card;
};
