#pragma once

#include <QtCore/QString>

#include <optional>
#include <variant>

// Page cursors; a gateway takes only its own kind.
struct FavoriteOffsetCursor {
    // Entries already delivered.
    qint64 offset = 0;
    bool operator==(const FavoriteOffsetCursor &) const = default;
};
struct FavoriteNumberedPageCursor {
    // The next page (the player's library counts from 0, Kugou from 1).
    qint64 page = 0;
    bool operator==(const FavoriteNumberedPageCursor &) const = default;
};
struct FavoriteTokenCursor {
    // Handed back by the player as it was.
    QString token;
    bool operator==(const FavoriteTokenCursor &) const = default;
};
using FavoritePageCursor = std::variant<FavoriteOffsetCursor, FavoriteNumberedPageCursor, FavoriteTokenCursor>;

// The cursor of the wanted kind, or none (a cursor of another kind counts as none).
template <typename Kind>
std::optional<Kind> favoriteCursorAs(const std::optional<FavoritePageCursor> &cursor)
{
    if (cursor)
        if (const Kind *kind = std::get_if<Kind>(&*cursor))
            return *kind;
    return std::nullopt;
}
