#pragma once

#include "features/unified_favorites/domain/favorite_source_gateway.h"
#include "data/services/service_result.h"
#include "neteasemusic/data/models/netease_card.h"

#include <QtCore/QList>

#include <nlohmann/json_fwd.hpp>
#include <chrono>
#include <memory>
#include <optional>

// What the favourites need of NetEase, and nothing more: the gateway is tested against a fake of
// this, and runs against the service through the adapter beside it.

class DeviceFavoriteAvailabilityService;

class NetEaseFavoriteService {
public:
    virtual ~NetEaseFavoriteService() = default;
    virtual bool canUseOpenApi() const = 0;
    // The player's NetEase sign-in answer, or none.
    virtual QCoro::Task<std::optional<nlohmann::ordered_json>> deviceLogin() = 0;
    // Hands the answer's user token to the service layer; true when one was taken.
    virtual bool takeDeviceLoginToken(const std::optional<nlohmann::ordered_json> &answer) = 0;
    // The user's library reads: the cards, or how the read failed.
    virtual QCoro::Task<ServiceResult<QList<NetEaseCard>>> createdPlaylists(int limit, int offset) = 0;
    virtual QCoro::Task<ServiceResult<QList<NetEaseCard>>> likedSongs(int limit, int offset) = 0;
    virtual QCoro::Task<ServiceResult<QList<NetEaseCard>>> collectedPlaylists(int limit, int offset) = 0;
    virtual QCoro::Task<ServiceResult<QList<NetEaseCard>>> collectedAlbums(int limit, int offset) = 0;
    virtual QCoro::Task<ServiceResult<QList<NetEaseCard>>> collectedArtists(int limit, int offset) = 0;
};

// The real services behind the interfaces: a fresh service client per gateway, the player's
// sign-ins through the device client and the shared device-control service.
std::unique_ptr<NetEaseFavoriteService> makeNetEaseFavoriteService();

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
