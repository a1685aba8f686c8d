/*
 * Puts a library source behind the FavoriteSourceGateway interface, with a private loader for each
 * paging shape: playlists take no page, songs take a limit and a page, collections take a page
 * alone.
 */
#pragma once

#include "features/unified_favorites/domain/favorite_source_gateway.h"

class LibraryClient;
class DeviceFavoriteAvailabilityService;

// The favourites of the player's own library: the user's playlists, saved songs (in pages),
// saved albums and saved artists.
class LocalFavoriteSourceGateway final : public FavoriteSourceGateway {
public:
    LocalFavoriteSourceGateway(LibraryClient &api, DeviceFavoriteAvailabilityService &availability);

    QList<FavoriteSectionDefinition> sections() const override;
    QCoro::Task<FavoriteAvailability> checkAvailability() override;
    QCoro::Task<FavoritePage> loadSection(FavoriteSectionDefinition definition, int limit,
                                          std::optional<FavoritePageCursor> cursor = std::nullopt) override;

private:
    QCoro::Task<FavoritePage> _loadPlaylists(FavoriteSectionDefinition definition);
    QCoro::Task<FavoritePage> _loadSongs(FavoriteSectionDefinition definition, int limit, int page);
    QCoro::Task<FavoritePage> _loadCollections(FavoriteSectionDefinition definition, int page);

    // Both services are held by reference and not owned, so they must outlive the gateway and its
    // unfinished tasks.
    LibraryClient &m_api;
    DeviceFavoriteAvailabilityService &m_availability;
};
