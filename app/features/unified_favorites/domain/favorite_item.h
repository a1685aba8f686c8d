#pragma once

#include "features/unified_favorites/domain/favorite_kinds.h"
#include "features/unified_favorites/domain/favorite_resource_ref.h"

#include <QtCore/QString>

#include <optional>

struct FavoriteItem {
    FavoriteSource source = FavoriteSource::local;
    FavoriteResourceType resourceType = FavoriteResourceType::song;
    FavoriteMembershipRole role = FavoriteMembershipRole::saved;
    QString title;
    QString subtitle;
    QString artworkUrl;
    std::optional<qint64> count;
    bool isPlayable = false;
    FavoriteResourceRef ref;
    // Recently played entries only: where the song really comes from (none when unsupported).
    std::optional<FavoriteSource> originSource;

    // Source, type and the source's id, joined by colons: the entry's identity when pages are
    // merged, plays compared and the preparing entry marked.
    QString stableKey() const;
    QString sourceId() const { return favoriteSourceId(ref); }
};
