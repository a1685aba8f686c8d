#pragma once

#include "data/services/service_result.h"
#include "features/unified_favorites/domain/favorite_gateway_failure.h"
#include "features/unified_favorites/domain/favorite_section_definition.h"

#include <exception>

// The sections of every source, in order: each gateway's `sections` is its source's list.
namespace FavoriteSections {
QList<FavoriteSectionDefinition> of(FavoriteSource source);
// Every section of every source, sources in their order.
QList<FavoriteSectionDefinition> all();
} // namespace FavoriteSections

// A failed streaming call as the gateways' one failure: a call that got no usable answer (the
// network, an HTTP status, given up, out of time) as a network failure; otherwise by the words
// of its text.
FavoriteGatewayFailure normalizeFavoriteFailure(const ServiceFailure &failure, const QString &fallback);
// Any error the same way, as the failure it stands for; a gateway failure unchanged.
FavoriteGatewayFailure normalizeFavoriteFailure(const std::exception_ptr &error, const QString &fallback);
