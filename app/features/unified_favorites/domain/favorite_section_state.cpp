/*
 * Builds a changed copy of a section's state, leaving the original untouched.
 */
#include "features/unified_favorites/domain/favorite_section_state.h"

#include <utility>

FavoriteSectionState FavoriteSectionState::copyWith(Changes changes) const
{
    FavoriteSectionState out = *this;
    if (changes.status)
        out.status = *changes.status;
    if (changes.items)
        out.items = std::move(*changes.items);
    // Tested first, so a cursor given together with clearCursor is ignored.
    if (changes.clearCursor)
        out.nextCursor.reset();
    else if (changes.nextCursor)
        out.nextCursor = std::move(changes.nextCursor);
    if (changes.total)
        out.total = changes.total;
    if (changes.errorMessage)
        out.errorMessage = std::move(*changes.errorMessage);
    // Both fall back to their defaults unless the caller passes them again on each copy.
    out.isLoadingMore = changes.isLoadingMore;
    out.loadMoreErrorMessage = std::move(changes.loadMoreErrorMessage);
    return out;
}
