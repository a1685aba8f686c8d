#pragma once

#include "data/models/current_playlist_response.h"
#include "data/models/local_library_action_result.h"
#include "data/models/music_model.h"
#include "providers/device_pending_requests.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <optional>

class LibraryEditClient;
class MdnsDeviceProvider;
struct ServiceCapabilities;
enum class LocalPlaylistReplaceStatus; // the queue replace's answer, with QueueClient

// The user's playlists, the play queue and the local library: adding and removing songs,
// renaming and deleting playlists, replacing or clearing the queue, and editing song details.
// Each goes over HTTP when the player can take it there, else over the WebSocket.
class DeviceLibraryCommands {
public:
    explicit DeviceLibraryCommands(MdnsDeviceProvider &provider) : m_provider(provider) {}

    QCoro::Task<bool> addMusicToCustomPlaylist(qint64 playlistId, QString songPath, std::optional<qint64> trackId = std::nullopt,
                                               bool preferHttp = true);
    QCoro::Task<bool> removeMusicFromCustomPlaylist(QString songPath, std::optional<qint64> trackId = std::nullopt, bool preferHttp = true);
    QCoro::Task<bool> updateCustomPlaylist(QString operation, QString playlistId, QString playlistName,
                                           std::optional<QString> oldName = std::nullopt, bool preferHttp = true);
    QCoro::Task<bool> addMusicToPlaylistViaWebSocket(QString songName, QString songPath, std::optional<qint64> trackId = std::nullopt,
                                                     bool preferHttp = true);
    QCoro::Task<bool> addSingleMusicToPlaylistViaWebSocket(QString songName, QString songPath, std::optional<qint64> trackId = std::nullopt,
                                                           bool preferHttp = true);
    QCoro::Task<LocalPlaylistReplaceStatus> replaceLocalCurrentPlaylist(int index, QList<MusicModel> songs);
    QCoro::Task<bool> removeCurrentPlaylistItem(CurrentPlaylistItem item);
    QCoro::Task<bool> clearCurrentPlaylist(std::optional<CurrentPlaylistItem> item, qint64 total);
    QCoro::Task<LocalLibraryActionResult> removeLocalLibrarySong(MusicModel song);
    QCoro::Task<LocalLibraryActionResult> playLocalLibrarySongNext(MusicModel song);
    QCoro::Task<bool> editSongInformation(QString album, QString artist, QString genre, QString songPath, QString title,
                                          std::optional<qint64> trackId = std::nullopt);
    bool supportsLocalLibraryActions() const;
    bool supportsEditSongInformation() const;
    // The device's acknowledgement of a plain command: "true"/"1" text, or a code or data that says so.
    static bool _isHttpCommandSuccess(const nlohmann::ordered_json &body);

    const DevicePendingMap<DevicePendingQueueAdd> &pendingQueueAddRequests() const { return m_pendingQueueAddRequests; }

private:
    friend class MdnsDeviceProvider;
    friend class DeviceMessageRouter;

    bool _sendPlaylistFrame(const nlohmann::ordered_json &message, const QString &what);
    QCoro::Task<bool> _addToQueueViaHttp(QString songName, QString songPath, std::optional<qint64> trackId);
    // HTTP first when asked, the queue frame when that fails and the fallback is allowed; a
    // single add leaves no pending request to match a later reply.
    QCoro::Task<bool> _addToQueue(QString songName, QString songPath, std::optional<qint64> trackId, bool preferHttp, bool single);
    bool _sendQueueAddFrame(const QString &songName, const QString &songPath, std::optional<qint64> trackId, bool single);
    using LocalLibraryAction = QCoro::Task<LocalLibraryActionResult> (LibraryEditClient::*)(MusicModel);
    QCoro::Task<LocalLibraryActionResult> _runLocalLibraryAction(MusicModel song, bool (ServiceCapabilities::*flag)() const,
                                                                 LocalLibraryAction action);

    MdnsDeviceProvider &m_provider;
    DevicePendingMap<DevicePendingQueueAdd> m_pendingQueueAddRequests;
};
