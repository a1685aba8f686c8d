#pragma once

#include "features/unified_favorites/domain/favorite_source_gateway.h"
#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_mine_favorite_models.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"

#include <QtCore/QList>

#include <memory>
#include <optional>

// What the favourites need of Kugou, and nothing more: the gateway is tested against a fake of
// this, and runs against the service through the adapter beside it.

class DeviceFavoriteAvailabilityService;

class KugouFavoriteService {
public:
    virtual ~KugouFavoriteService() = default;
    virtual QCoro::Task<bool> isLoggedIn() = 0;
    // The user's library reads: a page, or how the read failed.
    virtual QCoro::Task<ServiceResult<KugouMineFavoriteSongsPayload>> favoriteSongs(int page, int size) = 0;
    virtual QCoro::Task<ServiceResult<KugouMineFavoriteAlbumPayload>> favoriteAlbums(int page, int size) = 0;
    virtual QCoro::Task<ServiceResult<KugouMineFavoriteSingerPayload>> favoriteSingers(int page, int size) = 0;
    // Without the hidden favourite containers.
    virtual QCoro::Task<ServiceResult<KugouMinePlaylistPayload>> selfPlaylists(int page, int size) = 0;
    virtual QCoro::Task<ServiceResult<KugouMinePlaylistPayload>> favoritePlaylists(int page, int size) = 0;
};

std::unique_ptr<KugouFavoriteService> makeKugouFavoriteService();

class KugouFavoriteSourceGateway final : public FavoriteSourceGateway {
public:
    explicit KugouFavoriteSourceGateway(DeviceFavoriteAvailabilityService &availability,
                                        std::unique_ptr<KugouFavoriteService> service = makeKugouFavoriteService());
    QList<FavoriteSectionDefinition> sections() const override;
    QCoro::Task<FavoriteAvailability> checkAvailability() override;
    QCoro::Task<FavoritePage> loadSection(FavoriteSectionDefinition definition, int limit,
                                          std::optional<FavoritePageCursor> cursor = std::nullopt) override;

    // The next page (when n entries were read of page `page` of `limit`) and the total to show.
    static FavoritePage kugouPage(QList<FavoriteItem> items, qint64 n, qint64 total, int page, int limit);

private:
    QCoro::Task<FavoriteAvailability> _checkLogin();
    QCoro::Task<FavoritePage> _load(FavoriteSectionDefinition definition, int limit, int page);
    DeviceFavoriteAvailabilityService &m_availability;
    std::unique_ptr<KugouFavoriteService> m_service;
};
