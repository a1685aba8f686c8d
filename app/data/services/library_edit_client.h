#pragma once

#include "data/services/device_http_client.h"
#include "data/models/local_library_action_result.h"
#include "data/models/music_model.h"
#include "data/models/recent_played_page.h"

// Changes to the player's library: favourites, user playlists, song information, the local
// library actions and the recently-played records.
class LibraryEditClient : public QObject {
public:
    using CommandOutcome = DeviceHttpClient::CommandOutcome;

    explicit LibraryEditClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    // The /music/command actions answer whether the device took the change; none raises.
    QCoro::Task<bool> collectSong(int collect, QString songName, QString songPath, std::optional<qint64> startOffset = std::nullopt,
                                  std::optional<qint64> trackId = std::nullopt);
    QCoro::Task<bool> collectAlbum(QString albumName, std::optional<QString> artist, int collect);
    QCoro::Task<bool> collectArtist(QString artistName, int collect);
    QCoro::Task<bool> addMusicToCustomPlaylist(qint64 playlistId, QString songPath, std::optional<qint64> trackId = std::nullopt);
    // The device finds the playlist itself: the id sent is always 0.
    QCoro::Task<bool> removeMusicFromCustomPlaylist(QString songPath, std::optional<qint64> trackId = std::nullopt);
    // operation: "add" (with an empty id), "update" (with the former name) or "delete".
    QCoro::Task<bool> updatePlaylist(std::optional<QString> formerName, QString operation, QString playlistId, QString newName);
    // The three user-playlist commands, telling a refusal from a command that got no answer.
    QCoro::Task<CommandOutcome> addMusicToCustomPlaylistOutcome(qint64 playlistId, QString songPath, std::optional<qint64> trackId);
    QCoro::Task<CommandOutcome> removeMusicFromCustomPlaylistOutcome(QString songPath, std::optional<qint64> trackId);
    QCoro::Task<CommandOutcome> updatePlaylistOutcome(std::optional<QString> formerName, QString operation, QString playlistId,
                                                      QString newName);
    QCoro::Task<bool> editSongInformation(QString albumTitle, QString artist, QString musicStyle, QString songPath, QString songTitle,
                                          std::optional<qint64> trackId = std::nullopt);
    QCoro::Task<LocalLibraryActionResult> removeLocalLibrarySong(MusicModel song);
    QCoro::Task<LocalLibraryActionResult> playLocalLibrarySongNext(MusicModel song);
    QCoro::Task<LocalLibraryActionResult> _sendLocalLibraryAction(QString path, MusicModel song);
    // The recently-played resource commands on the scan-sync channel; none raises.
    QCoro::Task<RecentPlayedRemoveCapability> probeRecentPlayedRemoveCapability();
    QCoro::Task<RecentPlayedRemoveResult> removeRecentlyPlayedRecord(QString songPath, qint64 recordId, qint64 startOffset, qint64 trackId);
    // The reply object, or none (no reply object, or nothing to send to); raises the client's errors.
    QCoro::Task<std::optional<nlohmann::ordered_json>> _sendRecentPlayedMutation(nlohmann::ordered_json body);

private:
    DeviceHttpClient &m_http;
};
