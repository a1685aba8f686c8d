#pragma once

#include "features/unified_favorites/favorite_availability.h"

#include <QtCore/QString>

// The favourites hub's own language: every source (the player's library, its recently played
// list, the streaming services) is reached through a gateway that speaks only these values. They
// are immutable; a change always builds a new value.

enum class FavoriteResourceType { song, playlist, album, artist };
enum class FavoriteMembershipRole { owned, liked, saved, recent, recentlyAdded };
enum class FavoriteSectionStatus { initial, loading, data, empty, refreshing, error };
enum class FavoriteFailureKind { unauthenticated, unsupported, network, server };

// The value names, as they appear in stable keys.
QString favoriteValueName(FavoriteSource value);
QString favoriteValueName(FavoriteResourceType value);
QString favoriteValueName(FavoriteMembershipRole value);
QString favoriteValueName(FavoriteAvailabilityStatus value);
QString favoriteValueName(FavoriteSectionStatus value);
QString favoriteValueName(FavoriteFailureKind value);
