#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "features/unified_favorites/domain/favorite_source_gateway.h"
#include "applemusic/data/services/apple_music_device_control_service.h"

#include <QtCore/QList>

#include <chrono>
#include <memory>
#include <optional>

// What the favourites need of Apple Music, and nothing more: the gateway is tested against a fake of
// this, and runs against the service through the adapter beside it.

class DeviceFavoriteAvailabilityService;

class AppleFavoriteService {
public:
    virtual ~AppleFavoriteService() = default;
    // The player's Apple Music sign-in, asked within `timeout`.
    virtual QCoro::Task<AppleMusicDeviceLoginStatus> deviceLoginStatus(std::chrono::milliseconds timeout) = 0;
    virtual QCoro::Task<QList<AppleMusicTrack>> librarySongs(int limit, int offset) = 0;
    virtual QCoro::Task<QList<AppleMusicItem>> libraryPlaylists(int limit, int offset) = 0;
    virtual QCoro::Task<QList<AppleMusicItem>> recentlyAdded(int limit, int offset) = 0;
    virtual QCoro::Task<QList<AppleMusicItem>> libraryAlbums(int limit, int offset) = 0;
    virtual QCoro::Task<QList<AppleMusicItem>> libraryArtists(int limit, int offset) = 0;
};

std::unique_ptr<AppleFavoriteService> makeAppleFavoriteService();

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
