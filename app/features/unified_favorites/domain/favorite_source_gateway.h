#pragma once

#include "features/unified_favorites/domain/favorite_page.h"
#include "features/unified_favorites/domain/favorite_page_cursor.h"
#include "features/unified_favorites/domain/favorite_section_definition.h"
#include "features/unified_favorites/favorite_availability.h"

#include <QtCore/QList>

#include <QCoro/QCoroTask>

#include <optional>

// One source of the hub.
class FavoriteSourceGateway {
public:
    virtual ~FavoriteSourceGateway() = default;
    // Always the same ordered list.
    virtual QList<FavoriteSectionDefinition> sections() const = 0;
    // Never fails: every problem is a status and a message.
    virtual QCoro::Task<FavoriteAvailability> checkAvailability() = 0;
    // At most about `limit` entries from `cursor` (none: the first page). Fails only with a
    // FavoriteGatewayFailure; a section the gateway does not serve fails as unsupported.
    virtual QCoro::Task<FavoritePage> loadSection(FavoriteSectionDefinition definition, int limit,
                                                  std::optional<FavoritePageCursor> cursor = std::nullopt) = 0;
};
