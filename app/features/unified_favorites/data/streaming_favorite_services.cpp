#include "features/unified_favorites/data/streaming_favorite_gateways.h"

#include "applemusic/data/services/apple_music_service.h"
#include "data/services/api_service.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "neteasemusic/data/device/netease_device_commands.h"
#include "neteasemusic/data/services/netease_music_home_service.h"

#include <nlohmann/json.hpp>

namespace {

// The favourites gateway tells a transport failure from a refusal by the error's type, so this
// adapter reads the service's raising implementations and hands their errors on as they are.
class NetEaseAdapter final : public NetEaseFavoriteService {
public:
    bool canUseOpenApi() const override { return NetEaseOpenApiLocalConfig::canUseOpenApi(); }
    QCoro::Task<std::optional<nlohmann::ordered_json>> deviceLogin() override { return NetEaseDeviceCommands::instance().login(); }
    bool takeDeviceLoginToken(const std::optional<nlohmann::ordered_json> &answer) override
    {
        return NetEaseMusicHomeService::updateDeviceLoginAccessTokenFromResponse(answer);
    }
    // The liked-music playlist stays among the created ones.
    QCoro::Task<QList<NetEaseOpenApiCard>> createdPlaylists(int limit, int offset) override
    {
        return m_service._getMineCreatedPlaylists(limit, offset, false);
    }
    QCoro::Task<QList<NetEaseOpenApiCard>> likedSongs(int limit, int offset) override { return m_service._getMineLikedSongs(limit, offset); }
    QCoro::Task<QList<NetEaseOpenApiCard>> collectedPlaylists(int limit, int offset) override
    {
        return m_service._getMineCollectedPlaylists(limit, offset);
    }
    QCoro::Task<QList<NetEaseOpenApiCard>> collectedAlbums(int limit, int offset) override
    {
        return m_service._getMineCollectedAlbums(limit, offset);
    }
    QCoro::Task<QList<NetEaseOpenApiCard>> collectedArtists(int limit, int offset) override
    {
        return m_service._getMineCollectedArtists(limit, offset);
    }

private:
    NetEaseMusicHomeService m_service;
};

class AppleAdapter final : public AppleFavoriteService {
public:
    QCoro::Task<AppleMusicDeviceLoginStatus> deviceLoginStatus(std::chrono::milliseconds timeout) override
    {
        const AppleMusicDeviceControlService::Answer answer =
            co_await AppleMusicDeviceControlService::instance().login(std::nullopt, timeout);
        co_return AppleMusicDeviceControlService::resolveDeviceLoginStatus(answer);
    }
    // The strict reads: a refused or unreadable answer fails the section instead of showing it empty.
    QCoro::Task<QList<AppleMusicTrackItem>> librarySongs(int limit, int offset) override
    {
        return m_service.getLibrarySongsStrict(limit, offset);
    }
    QCoro::Task<QList<AppleMusicItem>> libraryPlaylists(int limit, int offset) override
    {
        return m_service.getLibraryPlaylistsStrict(limit, offset);
    }
    QCoro::Task<QList<AppleMusicItem>> recentlyAdded(int limit, int offset) override
    {
        return m_service.getLibraryRecentlyAddedStrict(limit, offset);
    }
    QCoro::Task<QList<AppleMusicItem>> libraryAlbums(int limit, int offset) override
    {
        return m_service.getLibraryAlbumsStrict(limit, offset);
    }
    QCoro::Task<QList<AppleMusicItem>> libraryArtists(int limit, int offset) override
    {
        return m_service.getLibraryArtistsStrict(limit, offset);
    }

private:
    AppleMusicService m_service;
};

// The favourites gateway tells a transport failure from a refusal by the error's type, so this
// adapter reads the service's raising implementations and hands their errors on as they are.
class KugouAdapter final : public KugouFavoriteService {
public:
    QCoro::Task<bool> isLoggedIn() override { return m_auth.isLoggedIn(); }
    QCoro::Task<KugouMineFavoriteSongsPayload> favoriteSongs(int page, int size) override { return m_home._fetchMineFavoriteSongs(page, size); }
    QCoro::Task<KugouMineFavoriteAlbumPayload> favoriteAlbums(int page, int size) override
    {
        return m_home._fetchMineFavoriteAlbumList(page, size);
    }
    QCoro::Task<KugouMineFavoriteSingerPayload> favoriteSingers(int page, int size) override
    {
        return m_home._fetchMineFavoriteSingerList(page, size);
    }
    QCoro::Task<KugouMinePlaylistPayload> selfPlaylists(int page, int size) override
    {
        return m_home._fetchMineSelfPlaylists(page, size, false);
    }
    QCoro::Task<KugouMinePlaylistPayload> favoritePlaylists(int page, int size) override
    {
        return m_home._fetchMineFavoritePlaylists(page, size);
    }

private:
    KugouMusicHomeService m_home;
    KugouAuthService m_auth;
};

} // namespace

std::unique_ptr<NetEaseFavoriteService> makeNetEaseFavoriteService()
{
    return std::make_unique<NetEaseAdapter>();
}

std::unique_ptr<AppleFavoriteService> makeAppleFavoriteService()
{
    return std::make_unique<AppleAdapter>();
}

std::unique_ptr<KugouFavoriteService> makeKugouFavoriteService()
{
    return std::make_unique<KugouAdapter>();
}
