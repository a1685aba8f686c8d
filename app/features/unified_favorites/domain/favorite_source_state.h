/*
 * Holds what is known of one source: its availability, a loading flag and its sections' states,
 * replaced together through copyWith.
 */
#pragma once

#include "features/unified_favorites/domain/favorite_section_state.h"
#include "features/unified_favorites/favorite_availability.h"

#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

struct FavoriteSourceState {
    FavoriteAvailability availability;
    bool isLoading = false;
    // By section id, in the order of the source's definitions.
    std::vector<std::pair<QString, FavoriteSectionState>> sections;

    // Null when no section has the id; otherwise points into sections.
    const FavoriteSectionState *section(const QString &id) const;

    // An empty optional keeps the current value, so isLoading given as false differs from not
    // given.
    struct Changes {
        std::optional<FavoriteAvailability> availability;
        std::optional<bool> isLoading;
        std::optional<std::vector<std::pair<QString, FavoriteSectionState>>> sections;
    };
    FavoriteSourceState copyWith(Changes changes) const;
};
