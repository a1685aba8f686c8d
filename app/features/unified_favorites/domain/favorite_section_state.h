#pragma once

#include "features/unified_favorites/domain/favorite_item_list.h"
#include "features/unified_favorites/domain/favorite_kinds.h"
#include "features/unified_favorites/domain/favorite_page_cursor.h"

#include <QtCore/QString>

#include <optional>

struct FavoriteSectionState {
    FavoriteSectionStatus status = FavoriteSectionStatus::initial;
    FavoriteItemList items;
    std::optional<FavoritePageCursor> nextCursor;
    std::optional<qint64> total;
    // The message of a failed (re)load.
    QString errorMessage;
    // A next page is being read.
    bool isLoadingMore = false;
    // The message of the last failed read of a next page.
    QString loadMoreErrorMessage;

    struct Changes {
        std::optional<FavoriteSectionStatus> status;
        std::optional<FavoriteItemList> items;
        // Given: replaces the cursor; not given: keeps it.
        std::optional<FavoritePageCursor> nextCursor;
        // Not given keeps the known total: a page without one never erases it.
        std::optional<qint64> total;
        std::optional<QString> errorMessage;
        // Wins over a given cursor.
        bool clearCursor = false;
        // Every copy states both.
        bool isLoadingMore = false;
        QString loadMoreErrorMessage;
    };
    FavoriteSectionState copyWith(Changes changes) const;
};
