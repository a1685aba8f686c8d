#pragma once

#include "features/unified_favorites/domain/favorite_item_removal_gateway.h"
#include "features/unified_favorites/domain/favorite_source_gateway.h"
#include "features/unified_favorites/recent_played_visibility_filter.h"

#include <memory>

class DeviceFavoriteAvailabilityService;
class LibraryClient;
class LibraryEditClient;

// The player's recently played list as a favourites source: pages of what can be used here,
// and removal of a record where the player allows it.
class RecentFavoriteSourceGateway final : public FavoriteSourceGateway, public FavoriteItemRemovalGateway {
public:
    RecentFavoriteSourceGateway(LibraryClient &library, LibraryEditClient &edits, std::shared_ptr<DeviceFavoriteAvailabilityService> availability,
                                std::optional<bool> inGreaterChina);
    // For tests: a filter with given loaders.
    RecentFavoriteSourceGateway(LibraryClient &library, LibraryEditClient &edits, std::shared_ptr<DeviceFavoriteAvailabilityService> availability,
                                std::optional<bool> inGreaterChina, RecentPlayedVisibilityFilter filter);

    QList<FavoriteSectionDefinition> sections() const override;
    QCoro::Task<FavoriteAvailability> checkAvailability() override;
    // Every definition gives the recently played songs.
    QCoro::Task<FavoritePage> loadSection(FavoriteSectionDefinition definition, int limit,
                                          std::optional<FavoritePageCursor> cursor = std::nullopt) override;

    QCoro::Task<bool> checkItemRemovalAvailability() override;
    QCoro::Task<FavoriteItemRemovalResult> removeItem(FavoriteItem item) override;

    static FavoriteItem entryOf(const FavoriteSectionDefinition &definition, const RecentPlayedRecord &record);

private:
    QCoro::Task<FavoritePage> _load(FavoriteSectionDefinition definition, int limit, std::optional<QString> cursor);

    LibraryClient &m_library;
    LibraryEditClient &m_edits;
    std::shared_ptr<DeviceFavoriteAvailabilityService> m_availability;
    std::optional<bool> m_inGreaterChina;
    RecentPlayedVisibilityFilter m_filter;
};
