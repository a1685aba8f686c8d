#pragma once

#include "features/unified_favorites/domain/favorite_item.h"
#include "features/unified_favorites/domain/favorite_page_cursor.h"

#include <QtCore/QList>

#include <optional>

struct FavoritePage {
    QList<FavoriteItem> items;
    // None: there is no further page.
    std::optional<FavoritePageCursor> nextCursor;
    // The source's total, when it tells one.
    std::optional<qint64> total;
};
