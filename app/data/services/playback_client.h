#pragma once

#include "data/models/current_playlist_response.h"
#include "data/models/music_model.h"
#include "data/models/music_response.h"
#include "data/services/device_http_client.h"

class AsyncOnce;

// Playback commands and the reads of what plays: the current song, its progress, the play mode,
// the queue page and the revisioned now-playing snapshot.
class PlaybackClient : public QObject {
public:
    explicit PlaybackClient(DeviceHttpClient &http);
    DeviceHttpClient &http() const { return m_http; }

    // Now-playing, progress, play-mode and queue reads; none raises.
    QCoro::Task<std::optional<CurrentPlaylistItem>> getCurrentPlayingMusic(QString ip);
    // Raises the cancellation failure when the handle is cancelled while waiting.
    QCoro::Task<void> _waitForCurrentPlayingRequestBeforeMusicList(std::optional<CancelToken> cancelToken = std::nullopt);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getMusicProgress(QString deviceIp);
    QCoro::Task<CurrentPlaylistResponse> getCurrentPlaylist(std::optional<QString> ip, int page, QString typePlay);
    QCoro::Task<std::optional<int>> getPlayMode(QString deviceIp);
    bool isCurrentPlayingRequestRunning() const { return _currentPlayingRequest != nullptr; }

    QCoro::Task<MusicResponse> playMusic(QString controlContextId, QString metadataSource, QString songName, QString songPath,
                                         QString targetPackage, std::optional<qint64> trackId, QString typePlay);
    QCoro::Task<MusicResponse> pauseMusic(QString controlContextId, QString metadataSource, QString songName, QString songPath,
                                          QString targetPackage, std::optional<qint64> trackId);
    QCoro::Task<MusicResponse> nextTrack(QString controlContextId, QString metadataSource, QString targetPackage);
    QCoro::Task<MusicResponse> previousTrack(QString controlContextId, QString metadataSource, QString targetPackage);
    QCoro::Task<bool> sendMusicProgress(QString controlContextId, QString metadataSource, qint64 positionMs, int progressPercent,
                                        QString songName, QString targetPackage);
    QCoro::Task<bool> setPlayMode(QString controlContextId, int mode, QString source, QString targetPackage);
    QCoro::Task<bool> playMusicAll(QString collectionValue, QString collectionKind, QString musicPath, QString requestId,
                                   std::optional<qint64> trackId);
    QCoro::Task<bool> playMusicContext(QString contextId, QString contextName, QString contextType, QString requestId,
                                       QString targetMusicId, QString targetPath, QString targetTitle, std::optional<qint64> trackId);
    QCoro::Task<bool> _postMusicContextCommand(nlohmann::ordered_json body);

    // The revisioned now-playing snapshot.
    // None on any failure; the snapshot carries the monotonic request and reply times.
    QCoro::Task<std::optional<struct NowPlayingSnapshot>> getNowPlayingV2(QString deviceIp);

private:
    DeviceHttpClient &m_http;
    std::shared_ptr<AsyncOnce> _currentPlayingRequest;
};
