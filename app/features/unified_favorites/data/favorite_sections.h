#pragma once

#include "features/unified_favorites/domain/favorite_models.h"

#include <exception>

// The sections of every source, in order: each gateway's `sections` is its source's list.
namespace FavoriteSections {
QList<FavoriteSectionDefinition> of(FavoriteSource source);
// Every section of every source, sources in their order.
QList<FavoriteSectionDefinition> all();
} // namespace FavoriteSections

// Any error as the gateways' one failure: a gateway failure unchanged; a time-out or a failure
// of the HTTP client as a network failure; otherwise by the words of its text.
FavoriteGatewayFailure normalizeFavoriteFailure(const std::exception_ptr &error, const QString &fallback);
