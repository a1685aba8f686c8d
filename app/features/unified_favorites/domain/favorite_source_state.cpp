/*
 * Looks up a section by id and builds changed copies of a source's state.
 */
#include "features/unified_favorites/domain/favorite_source_state.h"

#include <utility>

const FavoriteSectionState *FavoriteSourceState::section(const QString &id) const
{
    for (const auto &[key, state] : sections)
        if (key == id)
            return &state;
    return nullptr;
}

FavoriteSourceState FavoriteSourceState::copyWith(Changes changes) const
{
    FavoriteSourceState out = *this;
    if (changes.availability)
        out.availability = std::move(*changes.availability);
    if (changes.isLoading)
        out.isLoading = *changes.isLoading;
    // Replaces the whole list: sections missing from the given one are dropped, so a caller
    // changing one section passes the others too.
    if (changes.sections)
        out.sections = std::move(*changes.sections);
    return out;
}
