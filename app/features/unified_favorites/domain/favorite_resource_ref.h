#pragma once

#include "features/unified_favorites/domain/apple_music_favorite_refs.h"
#include "features/unified_favorites/domain/kugou_favorite_refs.h"
#include "features/unified_favorites/domain/local_favorite_refs.h"
#include "features/unified_favorites/domain/netease_favorite_ref.h"

#include <QtCore/QString>

#include <variant>

// What an entry points at, by kind.
using FavoriteResourceRef = std::variant<LocalSongFavoriteRef, LocalCollectionFavoriteRef, RecentSongFavoriteRef,
                                         AppleItemFavoriteRef, AppleTrackFavoriteRef, NetEaseCardFavoriteRef,
                                         KugouSongFavoriteRef, KugouCollectionFavoriteRef>;

// The source's own id of what a ref points at.
QString favoriteSourceId(const FavoriteResourceRef &ref);
