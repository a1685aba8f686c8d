#pragma once

#include "features/unified_favorites/domain/favorite_source_gateway.h"

#include "applemusic/data/services/apple_music_device_control_service.h"
#include "data/services/service_result.h"
#include "kugoumusic/data/models/kugou_mine_favorite_models.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <memory>

class DeviceFavoriteAvailabilityService;

// What the favourites need of each streaming service, and nothing more: the gateways are tested
// against fakes of these, and run against the services through the adapters beside them.

class NetEaseFavoriteService {
public:
    virtual ~NetEaseFavoriteService() = default;
    virtual bool canUseOpenApi() const = 0;
    // The player's NetEase sign-in answer, or none.
    virtual QCoro::Task<std::optional<nlohmann::ordered_json>> deviceLogin() = 0;
    // Hands the answer's user token to the service layer; true when one was taken.
    virtual bool takeDeviceLoginToken(const std::optional<nlohmann::ordered_json> &answer) = 0;
    // The user's library reads: the cards, or how the read failed.
    virtual QCoro::Task<ServiceResult<QList<NetEaseOpenApiCard>>> createdPlaylists(int limit, int offset) = 0;
    virtual QCoro::Task<ServiceResult<QList<NetEaseOpenApiCard>>> likedSongs(int limit, int offset) = 0;
    virtual QCoro::Task<ServiceResult<QList<NetEaseOpenApiCard>>> collectedPlaylists(int limit, int offset) = 0;
    virtual QCoro::Task<ServiceResult<QList<NetEaseOpenApiCard>>> collectedAlbums(int limit, int offset) = 0;
    virtual QCoro::Task<ServiceResult<QList<NetEaseOpenApiCard>>> collectedArtists(int limit, int offset) = 0;
};

class AppleFavoriteService {
public:
    virtual ~AppleFavoriteService() = default;
    // The player's Apple Music sign-in, asked within `timeout`.
    virtual QCoro::Task<AppleMusicDeviceLoginStatus> deviceLoginStatus(std::chrono::milliseconds timeout) = 0;
    virtual QCoro::Task<QList<AppleMusicTrackItem>> librarySongs(int limit, int offset) = 0;
    virtual QCoro::Task<QList<AppleMusicItem>> libraryPlaylists(int limit, int offset) = 0;
    virtual QCoro::Task<QList<AppleMusicItem>> recentlyAdded(int limit, int offset) = 0;
    virtual QCoro::Task<QList<AppleMusicItem>> libraryAlbums(int limit, int offset) = 0;
    virtual QCoro::Task<QList<AppleMusicItem>> libraryArtists(int limit, int offset) = 0;
};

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

// The real services behind the interfaces: a fresh service client per gateway, the player's
// sign-ins through the device client and the shared device-control service.
std::unique_ptr<NetEaseFavoriteService> makeNetEaseFavoriteService();
std::unique_ptr<AppleFavoriteService> makeAppleFavoriteService();
std::unique_ptr<KugouFavoriteService> makeKugouFavoriteService();

// The NetEase rule for "signed in" over the player's answer.
bool isNetEaseLoginSuccess(const nlohmann::ordered_json &answer);

class NetEaseFavoriteSourceGateway final : public FavoriteSourceGateway {
public:
    static constexpr std::chrono::milliseconds kLoginTimeout{8000};

    NetEaseFavoriteSourceGateway(DeviceFavoriteAvailabilityService &availability,
                                 std::unique_ptr<NetEaseFavoriteService> service = makeNetEaseFavoriteService());
    QList<FavoriteSectionDefinition> sections() const override;
    QCoro::Task<FavoriteAvailability> checkAvailability() override;
    QCoro::Task<FavoritePage> loadSection(FavoriteSectionDefinition definition, int limit,
                                          std::optional<FavoritePageCursor> cursor = std::nullopt) override;
    // For tests: a shorter wait for the player's sign-in answer.
    void setLoginTimeout(std::chrono::milliseconds timeout) { m_loginTimeout = timeout; }

private:
    QCoro::Task<FavoriteAvailability> _checkLogin();
    QCoro::Task<FavoritePage> _load(FavoriteSectionDefinition definition, int limit, int offset);
    DeviceFavoriteAvailabilityService &m_availability;
    std::unique_ptr<NetEaseFavoriteService> m_service;
    std::chrono::milliseconds m_loginTimeout = kLoginTimeout;
};

class AppleFavoriteSourceGateway final : public FavoriteSourceGateway {
public:
    static constexpr std::chrono::milliseconds kLoginTimeout{10000};

    AppleFavoriteSourceGateway(DeviceFavoriteAvailabilityService &availability,
                               std::unique_ptr<AppleFavoriteService> service = makeAppleFavoriteService());
    QList<FavoriteSectionDefinition> sections() const override;
    QCoro::Task<FavoriteAvailability> checkAvailability() override;
    QCoro::Task<FavoritePage> loadSection(FavoriteSectionDefinition definition, int limit,
                                          std::optional<FavoritePageCursor> cursor = std::nullopt) override;

    // An entry's type from an item's own type text; the section's type when it names none.
    static FavoriteResourceType itemType(const QString &typeText, FavoriteResourceType sectionType);

private:
    QCoro::Task<FavoriteAvailability> _checkLogin();
    QCoro::Task<FavoritePage> _load(FavoriteSectionDefinition definition, int limit, int offset);
    DeviceFavoriteAvailabilityService &m_availability;
    std::unique_ptr<AppleFavoriteService> m_service;
};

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
