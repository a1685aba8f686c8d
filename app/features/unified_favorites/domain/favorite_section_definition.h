#pragma once

#include "features/unified_favorites/domain/favorite_kinds.h"

#include <QtCore/QString>

struct FavoriteSectionDefinition {
    // Unique over every source: the section's key everywhere.
    QString id;
    // Shown only where the screens have no catalogue text for the id.
    QString title;
    FavoriteSource source = FavoriteSource::local;
    FavoriteResourceType resourceType = FavoriteResourceType::song;
    FavoriteMembershipRole role = FavoriteMembershipRole::saved;

    bool operator==(const FavoriteSectionDefinition &) const = default;
};
