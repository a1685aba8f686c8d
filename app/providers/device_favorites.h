#pragma once

#include "providers/device_command_fallback.h"
#include "providers/device_external_favorite.h"
#include "providers/device_pending_requests.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <functional>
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
    // Sends one favourite frame on the realtime session; `remember` files the pending request and
    // gives its key. `what` names the kind and `subject` the thing in the log lines.
    bool _sendCollectFrame(const QString &what, const nlohmann::ordered_json &message, bool on, const QString &subject,
                           const std::function<QString()> &remember);
    // Marks over HTTP where asked and the main path is usable, settling the pending list by the
    // answer; the WebSocket frame where not, or where the call failed and the command may fall back.
    // `what` names the kind in the log lines.
    QCoro::Task<bool> _collectHttpFirst(DeviceCommand command, QString what, QString name, bool preferHttp,
                                        std::function<QCoro::Task<bool>()> send, std::function<void(bool ok)> settle,
                                        std::function<bool()> sendFrame);

    MdnsDeviceProvider &m_provider;
    DevicePendingMap<DevicePendingSongFavorite> m_pendingSongFavoriteRequests;
    DevicePendingMap<DevicePendingAlbumFavorite> m_pendingAlbumFavoriteRequests;
    DevicePendingMap<DevicePendingArtistFollow> m_pendingArtistFollowRequests;
};
