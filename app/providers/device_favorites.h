#pragma once

#include "providers/device_external_favorite.h"
#include "providers/device_pending_requests.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

class MdnsDeviceProvider;

// The favourites the current player keeps: a song, an album or an artist marked or unmarked over
// HTTP or, failing that, over the WebSocket, whose confirmations come back later without a request
// key (the pending requests wait for them, newest first), and another app's song marked over HTTP.
class DeviceFavorites {
public:
    explicit DeviceFavorites(MdnsDeviceProvider &provider) : m_provider(provider) {}

    QCoro::Task<bool> collectSongViaWebSocket(int flag, QString songName, QString songPath, std::optional<qint64> startOffset = std::nullopt,
                                              std::optional<qint64> trackId = std::nullopt, bool preferHttp = true);
    QCoro::Task<bool> collectAlbumViaWebSocket(QString albumName, std::optional<QString> artistName, int flag, bool preferHttp = true);
    QCoro::Task<bool> collectArtistViaWebSocket(QString artistName, int flag, bool preferHttp = true);
    QCoro::Task<bool> externalFavoriteViaHttp(DeviceExternalFavorite favorite);

    const DevicePendingMap<DevicePendingSongFavorite> &pendingSongFavoriteRequests() const { return m_pendingSongFavoriteRequests; }
    const DevicePendingMap<DevicePendingAlbumFavorite> &pendingAlbumFavoriteRequests() const { return m_pendingAlbumFavoriteRequests; }
    const DevicePendingMap<DevicePendingArtistFollow> &pendingArtistFollowRequests() const { return m_pendingArtistFollowRequests; }

private:
    friend class DeviceMessageRouter;
    friend class MdnsDeviceProvider;

    bool _sendCollectSongFrame(int flag, const QString &songName, const QString &songPath, std::optional<qint64> startOffset,
                               std::optional<qint64> trackId);
    bool _sendCollectAlbumFrame(const QString &albumName, const std::optional<QString> &artistName, int flag);
    bool _sendCollectArtistFrame(const QString &artistName, int flag);

    MdnsDeviceProvider &m_provider;
    DevicePendingMap<DevicePendingSongFavorite> m_pendingSongFavoriteRequests;
    DevicePendingMap<DevicePendingAlbumFavorite> m_pendingAlbumFavoriteRequests;
    DevicePendingMap<DevicePendingArtistFollow> m_pendingArtistFollowRequests;
};
