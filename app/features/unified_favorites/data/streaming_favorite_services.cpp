/*
 * Connects the favourites gateways to the streaming services through one adapter per service,
 * handed out behind its interface by the factory functions at the end. A library read goes from
 * the gateway through the adapter to a client the adapter owns, and the client's task comes back.
 * NetEase and Kugou reads keep a failure as a value inside ServiceResult, while the Apple adapter
 * unwraps the result and throws instead. Sign-in for NetEase and Apple goes through shared
 * instances, so it does not touch the adapter's own client; Kugou asks an auth service held beside
 * its library client.
 */
#include "features/unified_favorites/data/apple_favorite_source_gateway.h"
#include "features/unified_favorites/data/kugou_favorite_source_gateway.h"
#include "features/unified_favorites/data/netease_favorite_source_gateway.h"

#include "applemusic/data/services/apple_music_service.h"
#include "data/services/api_errors.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "neteasemusic/data/device/netease_device_commands.h"
#include "neteasemusic/data/services/netease_music_home_service.h"

#include <nlohmann/json.hpp>

namespace {

class NetEaseAdapter final : public NetEaseFavoriteService {
public:
    bool canUseOpenApi() const override { return NetEaseOpenApiLocalConfig::canUseOpenApi(); }
    // Unlike the Apple login, this passes no time limit on; NetEaseFavoriteSourceGateway keeps its
    // own, 8000 ms unless setLoginTimeout changes it.
    QCoro::Task<std::optional<nlohmann::ordered_json>> deviceLogin() override { return NetEaseDeviceCommands::instance().login(); }
    bool takeDeviceLoginToken(const std::optional<nlohmann::ordered_json> &answer) override
    {
        // A static call: the token goes to the service class, not to this adapter's m_service
        // object.
        return NetEaseMusicHomeService::updateDeviceLoginAccessTokenFromResponse(answer);
    }
    // The liked-music playlist stays among the created ones.
    QCoro::Task<ServiceResult<QList<NetEaseCard>>> createdPlaylists(int limit, int offset) override
    {
        return m_service.getMineCreatedPlaylists(limit, offset, false);
    }
    QCoro::Task<ServiceResult<QList<NetEaseCard>>> likedSongs(int limit, int offset) override
    {
        return m_service.getMineLikedSongs(limit, offset);
    }
    QCoro::Task<ServiceResult<QList<NetEaseCard>>> collectedPlaylists(int limit, int offset) override
    {
        return m_service.getMineCollectedPlaylists(limit, offset);
    }
    QCoro::Task<ServiceResult<QList<NetEaseCard>>> collectedAlbums(int limit, int offset) override
    {
        return m_service.getMineCollectedAlbums(limit, offset);
    }
    QCoro::Task<ServiceResult<QList<NetEaseCard>>> collectedArtists(int limit, int offset) override
    {
        return m_service.getMineCollectedArtists(limit, offset);
    }

private:
    // The methods above are plain forwarders, not coroutines, so a pending read does not by itself
    // keep the adapter or this client alive.
    NetEaseMusicHomeService m_service;
};

// The favourites have always read an Apple Music failure by its text alone, never as a lost
// connection by its kind: this adapter reads the service's results and hands a failure on as an
// error that carries only its text, so the gateway weighs it as it always has.
class AppleAdapter final : public AppleFavoriteService {
public:
    QCoro::Task<AppleMusicDeviceLoginStatus> deviceLoginStatus(std::chrono::milliseconds timeout) override
    {
        // Touches no member: the shared control service does the asking, and the caller's timeout
        // goes straight to it without a second timer here.
        const AppleMusicDeviceControlService::Answer answer =
            co_await AppleMusicDeviceControlService::instance().login(std::nullopt, timeout);
        co_return AppleMusicDeviceControlService::resolveDeviceLoginStatus(answer);
    }
    // The strict reads: a refused or unreadable answer fails the section instead of showing it empty.
    QCoro::Task<QList<AppleMusicTrack>> librarySongs(int limit, int offset) override
    {
        return valueOf(m_service.getLibrarySongsStrict(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> libraryPlaylists(int limit, int offset) override
    {
        return valueOf(m_service.getLibraryPlaylistsStrict(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> recentlyAdded(int limit, int offset) override
    {
        return valueOf(m_service.getLibraryRecentlyAddedStrict(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> libraryAlbums(int limit, int offset) override
    {
        return valueOf(m_service.getLibraryAlbumsStrict(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> libraryArtists(int limit, int offset) override
    {
        return valueOf(m_service.getLibraryArtistsStrict(limit, offset));
    }

private:
    // Turns a result-style read into one that throws. The task is taken by value, so this
    // coroutine's frame owns it while suspended; a reference to the caller's temporary would
    // dangle after the first suspension. The exception is stored in the returned task and comes
    // out where the gateway awaits it, not where the read is called.
    template <typename T>
    static QCoro::Task<T> valueOf(QCoro::Task<ServiceResult<T>> read)
    {
        ServiceResult<T> result = co_await std::move(read);
        // An empty list is still a success and passes through; the throw depends on the result's
        // state, not on its content.
        if (!result)
            throw HttpException(result.failure().message);
        co_return std::move(result).value();
    }

    AppleMusicService m_service;
};

// Kugou reads are addressed by page number and page size, where the other two services take a
// limit and an offset, so an offset must not be handed to these methods.
class KugouAdapter final : public KugouFavoriteService {
public:
    QCoro::Task<bool> isLoggedIn() override { return m_auth.isLoggedIn(); }
    QCoro::Task<ServiceResult<KugouMineFavoriteSongsPayload>> favoriteSongs(int page, int size) override
    {
        return m_home.fetchMineFavoriteSongs(page, size);
    }
    QCoro::Task<ServiceResult<KugouMineFavoriteAlbumPayload>> favoriteAlbums(int page, int size) override
    {
        return m_home.fetchMineFavoriteAlbumList(page, size);
    }
    QCoro::Task<ServiceResult<KugouMineFavoriteSingerPayload>> favoriteSingers(int page, int size) override
    {
        return m_home.fetchMineFavoriteSingerList(page, size);
    }
    QCoro::Task<ServiceResult<KugouMinePlaylistPayload>> selfPlaylists(int page, int size) override
    {
        return m_home.fetchMineSelfPlaylists(page, size, false);
    }
    QCoro::Task<ServiceResult<KugouMinePlaylistPayload>> favoritePlaylists(int page, int size) override
    {
        return m_home.fetchMineFavoritePlaylists(page, size);
    }

private:
    KugouMusicHomeService m_home;
    KugouAuthService m_auth;
};

} // namespace

// The adapter is deleted through the interface pointer, which is why the interfaces have virtual
// destructors.
std::unique_ptr<NetEaseFavoriteService> makeNetEaseFavoriteService()
{
    return std::make_unique<NetEaseAdapter>();
}

std::unique_ptr<AppleFavoriteService> makeAppleFavoriteService()
{
    return std::make_unique<AppleAdapter>();
}

// Like the two factories above, this is a default argument of its gateway's constructor: it runs
// for each gateway built without a service of its own, and not when a fake is passed.
std::unique_ptr<KugouFavoriteService> makeKugouFavoriteService()
{
    return std::make_unique<KugouAdapter>();
}
