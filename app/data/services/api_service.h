#pragma once

#include "data/models/connection_response.h"
#include "data/models/cover_response.h"
#include "data/models/current_playlist_response.h"
#include "data/models/karaoke_state.h"
#include "data/models/local_library_action_result.h"
#include "data/models/music_home_summary.h"
#include "data/models/album_summary_list_response.h"
#include "data/models/artist_list_response.h"
#include "data/models/collect_albums_response.h"
#include "data/models/music_library_overview_response.h"
#include "data/models/recently_collected_artists_response.h"
#include "data/models/album_item.h"
#include "data/models/music_model.h"
#include "data/models/music_response.h"
#include "data/models/playlist_response.h"
#include "data/models/recent_played_page.h"
#include "data/models/scan_folder_model.h"
#include "data/models/service_capabilities.h"
#include "data/models/service_info.h"
#include "data/services/api_errors.h"
#include "data/services/api_request.h"
#include "data/services/api_stream_reply.h"
// Storage and CD replies.
#include "data/models/current_cd_play_response.h"
#include "data/models/current_cd_tracks_response.h"
#include "data/models/file_favorite_browse_response.h"
#include "data/models/file_favorite_play_response.h"
#include "data/models/file_favorites_response.h"
#include "data/models/folder_list_response.h"
#include "data/models/server_list_response.h"
#include <QtCore/QStringList>

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AsyncOnce;
class QNetworkAccessManager;
// The log record of one song-list request (api_service_music_list.cpp).
struct MusicListCall;
struct MusicListPage;
class QTimer;

// The outcome of replacing the play queue; unsupported: the player lacks the endpoint.
enum class LocalPlaylistReplaceStatus { success, failed, unsupported };
QString toString(LocalPlaylistReplaceStatus status);

// A 2xx reply of the selected device under the current endpoint generation: proof of life.
struct DeviceHttpSuccessEvent {
    QString host;
    int port = 0;
    QString path;
    int deviceEndpointGeneration = 0;
};

// A device that does not know a request (404/405), or a firmware that is too old.
struct HttpApiCompatibilityEvent {
    QString method;
    QString path;
    std::optional<int> statusCode;
};

Q_DECLARE_METATYPE(DeviceHttpSuccessEvent)
Q_DECLARE_METATYPE(HttpApiCompatibilityEvent)

struct DeviceHttpRequestActivity {
    int generation = 0;
    QDateTime startedAt;
};

// The one client of the HTTP API every player serves on port 5000.
// Every device request of the app goes through its single instance; endpoint operations
// catch their own failures and return result values.
class ApiService : public QObject {
    Q_OBJECT
public:
    using MonotonicMicros = std::function<qint64()>;

    static ApiService &instance();

    void init();
    void resetHttpClient();

    // Device selection: the connection manager's road bumps the endpoint generation,
    // the older DNS-SD road does not.
    void setMdnsDevice(const ServiceInfo &device);
    void clearMdnsDevice();
    void setBonsoirDevice(const ServiceInfo &device);
    void clearBonsoirDevice();
    const std::optional<ServiceInfo> &mdnsDevice() const { return _mdnsDevice; }
    const std::optional<ServiceInfo> &bonsoirDevice() const { return _bonsoirDevice; }

    QString baseUrl() const { return m_baseUrl; }
    bool hasActiveDeviceEndpoint() const;
    int deviceEndpointGeneration() const { return _deviceEndpointGeneration; }
    std::optional<QDateTime> oldestActiveDeviceHttpRequestStartedAt() const;
    int activeDeviceHttpRequestCount() const { return int(_activeDeviceHttpRequests.size()); }

    // Library list downloads in flight; now-playing reads pause while it is above 0.
    int musicListLoadingCount() const { return _musicListLoadingCount; }
    void beginMusicListLoading() { ++_musicListLoadingCount; }
    void endMusicListLoading() { _musicListLoadingCount = qMax(0, _musicListLoadingCount - 1); }

    void notifyDeviceFirmwareTooOld();

    // Connection endpoints.
    QCoro::Task<ConnectionResponse> connectToMdnsDevice(ServiceInfo device, std::optional<CancelToken> cancelToken = std::nullopt);
    QCoro::Task<ConnectionResponse> connectToBonsoirDevice();
    QCoro::Task<ConnectionResponse> disconnectFromMdnsDevice(ServiceInfo device);
    QCoro::Task<ServiceCapabilitiesProbeResult> probeServiceCapabilities();
    void _bindHttpClientToLocal(const QString &localIp);

    // Now-playing, progress, play-mode and queue reads; none raises.
    QCoro::Task<std::optional<CurrentPlaylistItem>> getCurrentPlayingMusic(QString ip);
    // Raises the cancellation failure when the handle is cancelled while waiting.
    QCoro::Task<void> _waitForCurrentPlayingRequestBeforeMusicList(std::optional<CancelToken> cancelToken = std::nullopt);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getMusicProgress(QString deviceIp);
    QCoro::Task<CurrentPlaylistResponse> getCurrentPlaylist(std::optional<QString> ip, int page, QString typePlay);
    QCoro::Task<std::optional<int>> getPlayMode(QString deviceIp);
    bool isCurrentPlayingRequestRunning() const { return _currentPlayingRequest != nullptr; }

    // The /music/command envelope: action, then the host's ip, then the fields in order.
    using CommandFields = QList<std::pair<QString, QString>>;
    QCoro::Task<bool> _sendMusicCommand(QString action, CommandFields fields, std::optional<int> expectedActualMode = std::nullopt);
    // How a command went: the device took it, the device answered without taking it, or no
    // answer came (no address, no connection, no reply in time), so it may never have arrived.
    enum class CommandOutcome { accepted, refused, unanswered };
    QCoro::Task<CommandOutcome> _sendMusicCommandOutcome(QString action, CommandFields fields,
                                                         std::optional<int> expectedActualMode = std::nullopt);
    static MusicResponse _musicCommandResponse(bool ok);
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

    // Play-queue editing on the newer service; none raises.
    QCoro::Task<LocalPlaylistReplaceStatus> replaceLocalCurrentPlaylist(int index, QList<MusicModel> songs);
    QCoro::Task<bool> removeCurrentPlaylistItem(CurrentPlaylistItem item);
    QCoro::Task<bool> clearCurrentPlaylist(std::optional<CurrentPlaylistItem> item, qint64 total);
    // The track records and current index of a replace request; nullopt with the log line when none is valid.
    struct LocalPlaylistReplacePlan {
        nlohmann::ordered_json tracks;
        int currentIndex = 0;
    };
    static std::optional<LocalPlaylistReplacePlan> _planLocalPlaylistReplace(int index, const QList<MusicModel> &songs);

    // Remote control of the player's own screen and the remote text input; none raises.
    QCoro::Task<bool> sendRemoteKeyCommand(std::optional<QString> deviceIp, std::optional<QString> direction,
                                           std::optional<QString> systemKey);
    QCoro::Task<bool> showPlayerDisplay(QString deviceIp, QString target);
    QCoro::Task<bool> shutdownDevice(std::optional<QString> deviceIp);
    QCoro::Task<std::optional<RemoteInputPollResult>> pollRemoteInput(QString clientId, qint64 cursor);
    QCoro::Task<bool> claimRemoteInput(QString clientId, QString requestId);
    QCoro::Task<bool> cancelRemoteInput(QString clientId, QString requestId);
    QCoro::Task<bool> submitRemoteInput(QString clientId, RemoteInputEvent event, QString text);
    // The device-supplied request id travels as one percent-encoded path segment.
    QCoro::Task<bool> _postRemoteInputAction(QString action, nlohmann::ordered_json body, QString requestId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getSplitScreenInputMethod();
    QCoro::Task<std::optional<nlohmann::ordered_json>> updateSplitScreenInputMethod(bool enabled);

    // Whole-library album and artist summaries in one streamed reply; never fail.
    QCoro::Task<AlbumSummaryListResponse> getAllAlbumSummaries(bool useNewProtocol);
    QCoro::Task<ArtistListResponse> getAllArtistSummaries(bool useNewProtocol);

    // Library search walks the device's offset paging to the end (at most 100 pages of 300); with
    // maxItems above 0 the walk ends once it holds that many. Each page is decoded and read into
    // records on a worker thread; `onPage`, when given, receives each page's records on the UI
    // thread as soon as they are read (the walk's result is all of them, in order).
    QCoro::Task<QList<MusicModel>> searchSinglesBySource(QString keyword, QString source, std::optional<CancelToken> cancelToken = std::nullopt,
                                                         bool propagateErrors = false, int maxItems = 0);
    QCoro::Task<QList<AlbumItem>> searchAlbumsByKeyword(QString keyword, std::optional<CancelToken> cancelToken = std::nullopt,
                                                        std::function<void(const QList<AlbumItem> &page)> onPage = {});
    QCoro::Task<QList<ArtistItem>> searchArtistsByKeyword(QString keyword, std::optional<CancelToken> cancelToken = std::nullopt,
                                                          std::function<void(const QList<ArtistItem> &page)> onPage = {});
    struct _SearchPageResult {
        QList<nlohmann::ordered_json> items;
        bool hasMore = false;
        qint64 nextOffset = 0;
        qint64 total = 0;
        static _SearchPageResult empty() { return {}; }
    };
    using SearchQuery = QList<std::pair<QString, QString>>;
    QCoro::Task<_SearchPageResult> _fetchSearchPage(QString path, std::optional<CancelToken> cancelToken, int limit, SearchQuery query);
    // The body of one search page, as the device sent it (failures as _fetchSearchPage's).
    QCoro::Task<QByteArray> _fetchSearchPageBody(QString path, std::optional<CancelToken> cancelToken, int limit, SearchQuery query);
    static _SearchPageResult _parseSearchPageResult(const nlohmann::ordered_json &body, int limit, qint64 offset);
    static int _normalizeSearchLimit(int limit);
    static bool _toBoolWithFallback(const nlohmann::ordered_json &value, bool fallback);
    static qint64 _toInt(const nlohmann::ordered_json &value, qint64 fallback);

    // Song list download.
    // One page of the device's song list, the reply object as the device wrote it; one 120 s
    // deadline covers the wait for a running now-playing read, the head and the body.
    // Fails with HttpException ("获取音乐列表超时: …" or "获取音乐列表失败: …") or, when the
    // handle is cancelled, with the cancellation error unchanged.
    QCoro::Task<nlohmann::ordered_json> getMusicList(int page, int pageSize, std::optional<QString> sortType = std::nullopt,
                                                     std::optional<CancelToken> cancelToken = std::nullopt);
    // getMusicList in its two steps, so that the next page can be asked for while one decodes:
    // the request up to its whole body (the song-list loading count covers this step only), then
    // the decode of that body on a worker thread, where `read` gets the reply (and the reply is
    // freed). Each step fails as getMusicList does; what `read` raises reaches the caller as it is.
    struct MusicListBody {
        QByteArray bytes;
        // What the decode logs and names its failures by.
        std::shared_ptr<MusicListCall> call;
    };
    // `onBody` sees the body so far after each chunk. With `nextPageFollows` a connection for the
    // next page's request is opened while this one is answered: on a device that closes each
    // connection after its reply, the next request then goes out on a connection made already.
    QCoro::Task<MusicListBody> getMusicListBody(int page, int pageSize, std::optional<QString> sortType = std::nullopt,
                                                std::optional<CancelToken> cancelToken = std::nullopt,
                                                std::function<void(const QByteArray &body)> onBody = {},
                                                bool nextPageFollows = false);
    QCoro::Task<> decodeMusicListBody(MusicListBody body, std::function<void(nlohmann::ordered_json &reply)> read);
    // The decode step for the song-list repository: the body is read straight into the page's
    // records with no document tree, with the same failures and log lines.
    QCoro::Task<> readMusicListBody(MusicListBody body, std::function<void(MusicListPage &page)> read);
    // The time left of a deadline after elapsedMs, never below 1 ms.
    static std::chrono::milliseconds _remainingRequestTimeout(qint64 elapsedMs, std::chrono::milliseconds total);
    // Decodes UTF-8 JSON text that must be one object; a format error (std::invalid_argument)
    // names the label and the decoded type otherwise.
    static nlohmann::ordered_json _decodeJsonObjectFromText(const QByteArray &utf8Text, const QString &label);
    static nlohmann::ordered_json _decodeMusicListJson(const QByteArray &bytes, const QString &requestId, qint64 elapsedMs);
    // A reply on one line for logs: whitespace runs become one blank, at most 300 characters.
    static QString _compactPreview(const QString &text);
    static void _throwIfCancelled(const std::optional<CancelToken> &cancelToken);
    // The clock of the song-list deadline, in microseconds; tests move it. Empty: the monotonic clock.
    void setMusicListClock(MonotonicMicros clock) { _musicListClock = std::move(clock); }
    qint64 _musicListClockMicros() const;

    // Home summary, recent and library list reads.
    // Raises MusicHomeSummaryUnsupportedException when the device lacks the one-call summary.
    QCoro::Task<MusicHomeSummary> getMusicHomeSummary(std::optional<CancelToken> cancelToken, int limit);
    static bool _isMusicHomeSummaryUnsupportedPayload(const nlohmann::ordered_json &body);
    // Raises the cancellation error unchanged, else HttpException("获取最近播放列表失败: …").
    QCoro::Task<RecentPlayedPage> getRecentlyPlayedPage(int limit, std::optional<CancelToken> cancelToken = std::nullopt,
                                                        std::optional<QString> cursor = std::nullopt);
    QCoro::Task<CollectListResponse> getRecentlyCollected(QString artist, int page, int pageSize,
                                                          std::optional<CancelToken> cancelToken = std::nullopt, bool throwOnError = false);
    // Every failure is passed on.
    QCoro::Task<RecentlyCollectedArtistsResponse> getRecentlyCollectedArtists(std::optional<CancelToken> cancelToken, int pageSize);
    // These never fail: a failure is logged and becomes the record's failure reply.
    QCoro::Task<CollectListResponse> getCollectList(QString detailInfo, int page, int type, std::optional<int> pageSize = std::nullopt);
    QCoro::Task<CollectAlbumsResponse> getCollectAlbums(int page, int type);
    QCoro::Task<CollectListResponse> getArtistMusicList(QString artistName, int page);
    QCoro::Task<CollectListResponse> getAlbumMusicList(QString albumName, int page);
    QCoro::Task<CollectListResponse> getGenreCategoryMusicList(QString jsonKey, int page);
    QCoro::Task<MusicLibraryOverviewResponse> getMusicLibraryOverview();
    QCoro::Task<PlaylistResponse> getPlaylistList();
    QCoro::Task<CollectListResponse> getPlaylistDetails(qint64 playListId, QString playListName, int page = 0);

    // Library mutations.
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

    // Covers and singer photos.
    // Batches of {"title", "path"} or {"artistName", "artistPath"} maps.
    using MediaItems = QList<QMap<QString, QString>>;
    // Covers of the songs, saved as files under the app's data folder ("covers"), each named by the
    // song name and a digest of the requested path; never fails.
    QCoro::Task<CoverResponse> getMusicCoversAlternative(MediaItems songs);
    QCoro::Task<SingerPhotoResponse> getSingerPhotos(MediaItems artists);
    static CoverResponse _parseCoverData(const nlohmann::ordered_json &reply);
    static SingerPhotoResponse _parseSingerPhotoData(const nlohmann::ordered_json &reply);
    // Writes one file per item with a name and content; requested maps each name to its request.
    static void _saveCoverImages(const QList<CoverItem> &items, const MediaItems &requested);
    static QString _coverDirectory();
    // The multipart body of a batch: parts per item, the close delimiter and the END epilogue.
    // The boundary token occurs in no value.
    struct MultipartForm {
        QByteArray token;
        QByteArray body;
    };
    static MultipartForm _buildMultipartForm(const char *listName, const char *firstKey, const char *secondKey, const MediaItems &items);

    // The revisioned now-playing snapshot.
    // None on any failure; the snapshot carries the monotonic request and reply times.
    QCoro::Task<std::optional<struct NowPlayingSnapshot>> getNowPlayingV2(QString deviceIp);

    // Device settings and audio routes.
    // None of these raises. The whole settings reply (code, type, data) when the body is a map.
    QCoro::Task<std::optional<nlohmann::ordered_json>> getDeviceSettings();
    // Port 5000 of the device (or the base address); the restart caller lets a connection the
    // device drops right after the request count as accepted.
    QCoro::Task<bool> sendDeviceSettingsCommand(nlohmann::ordered_json command, std::optional<QString> deviceIp = std::nullopt,
                                                bool assumeSuccessOnConnectionClosed = false);
    // The base address only; older firmware that answers anything but code 1 or data true
    // raises the firmware-too-old notice.
    QCoro::Task<bool> sendSettingsCommand(nlohmann::ordered_json command);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getAudioStatus(std::optional<QString> deviceIp = std::nullopt);
    QCoro::Task<std::optional<struct AudioInputRouteSetResult>> setAudioInputRoute(QString routeId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> setAudioOutputRoute(QString routeId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> setAudioOutputGain(int gainDb);
    QCoro::Task<std::optional<nlohmann::ordered_json>> _setAudioRoute(QString kind, QString target);
    static bool _isCommandConnectionClosedAfterSubmit(const std::exception &error);

    // Sound processing and room correction.
    // Every sound-processing request goes through _requestSoundProcessing; with exposeError set,
    // failures raise (SoundProcessingApiUnsupportedException, StateError or the client failure).
    struct SoundProcessingRequestOptions {
        std::optional<nlohmann::ordered_json> data;  // the POST body; none sends {}
        bool post = false;
        bool exposeError = false;
        bool detectUnsupportedEndpoint = false;
        bool suppressApiCompatibilityNotification = false;
    };
    QCoro::Task<std::optional<nlohmann::ordered_json>> _requestSoundProcessing(QString subPath, SoundProcessingRequestOptions options);
    static bool isUnsupportedSoundProcessingResponse(const std::optional<nlohmann::ordered_json> &reply);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getSoundProcessingStatus(bool capabilityProbe = false);
    QCoro::Task<std::optional<nlohmann::ordered_json>> updateToneEq(QList<int> bands, bool enabled);
    QCoro::Task<std::optional<nlohmann::ordered_json>> setRoomCorrectionEnabled(bool enabled);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getRoomCorrectionProfiles();
    QCoro::Task<std::optional<nlohmann::ordered_json>> getRoomCorrectionReport();
    QCoro::Task<std::optional<nlohmann::ordered_json>> selectRoomCorrectionProfile(QString profileId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> renameRoomCorrectionProfile(QString profileId, QString name);
    QCoro::Task<std::optional<nlohmann::ordered_json>> deleteRoomCorrectionProfile(QString profileId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> stageRoomCorrectionCandidate(QString profileId, QString name, int sampleRate,
                                                                                    int preampMillibels, QList<double> leftTaps,
                                                                                    QList<double> rightTaps, nlohmann::ordered_json report);
    QCoro::Task<std::optional<nlohmann::ordered_json>> commitRoomCorrectionCandidate(QString mode, QString name);
    QCoro::Task<std::optional<nlohmann::ordered_json>> discardRoomCorrectionCandidate();
    QCoro::Task<std::optional<nlohmann::ordered_json>> startRoomMeasurement(QString channel);
    QCoro::Task<std::optional<nlohmann::ordered_json>> pauseRoomMeasurement();
    QCoro::Task<std::optional<nlohmann::ordered_json>> finishRoomMeasurement(bool cancel = false);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getRoomMeasurementStatus();
    QCoro::Task<std::optional<nlohmann::ordered_json>> startRoomMeasurementLevelPreview();
    QCoro::Task<std::optional<nlohmann::ordered_json>> confirmRoomMeasurementLevelPreview();
    QCoro::Task<std::optional<nlohmann::ordered_json>> cancelRoomMeasurementLevelPreview();

    // Lyrics and karaoke.
    // The track a lyric request is about; empty texts and ids below 1 are left out of the request.
    struct LyricTrack {
        QString album;
        QString artist;
        int durationSec = 0;
        QString musicPath;
        QString title;
        std::optional<qint64> trackId;
        QString sourcePlatform;
        QString songId;
        QString remoteSourceId;
    };
    // Replies are the whole envelope, or none; none of these raises.
    QCoro::Task<std::optional<nlohmann::ordered_json>> getLyricsV2(LyricTrack track);
    QCoro::Task<std::optional<nlohmann::ordered_json>> searchLyricsByAi(LyricTrack track);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getLyricSettings();
    QCoro::Task<std::optional<nlohmann::ordered_json>> updateLyricSettings(bool localEnabled, bool networkEnabled, bool aiEnabled,
                                                                           bool aiDisableAutoScroll);
    QCoro::Task<std::optional<nlohmann::ordered_json>> clearAllLyricCache();
    QCoro::Task<std::optional<nlohmann::ordered_json>> clearCurrentLyricCache(LyricTrack track);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getManualLyricSearchSeed(QString artist, QString musicPath, QString title,
                                                                                std::optional<qint64> trackId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> searchManualLyricCandidates(QString artist, QString musicPath, QString title,
                                                                                   std::optional<qint64> trackId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> searchManualLyricsByAi(nlohmann::ordered_json request, std::optional<qint64> trackId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> applyManualLyricCandidate(QString musicPath, nlohmann::ordered_json request,
                                                                                 std::optional<qint64> trackId);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getKaraokeState(QString songId, QString sourcePackage);
    QCoro::Task<std::optional<nlohmann::ordered_json>> setKaraokeMode(QString mode, QString songId, QString sourcePackage);
    QCoro::Task<std::optional<nlohmann::ordered_json>> setKaraokeGuideVocalVolume(double volume, QString songId, QString sourcePackage);
    static nlohmann::ordered_json _buildLyricRequestParams(const QString &deviceIp, const LyricTrack &track);
    static QString _withLyricTrackSuffix(const QString &path, std::optional<qint64> trackId);
    static bool _hasMusicPathOrTitle(const LyricTrack &track);
    // Completes a caller's manual-search map; applyCandidate also fills music_path from musicPath.
    static nlohmann::ordered_json _completeManualLyricRequest(nlohmann::ordered_json request, const QString &deviceIp,
                                                              const QString &musicPath, std::optional<qint64> trackId,
                                                              bool applyCandidate);
    // Sets fetchSource and originSource on a lyric or encyclopedia reply ("none" when absent).
    static std::optional<nlohmann::ordered_json> _normalizeFetchOriginSourceFields(std::optional<nlohmann::ordered_json> reply);

    // Music encyclopedia.
    QCoro::Task<std::optional<nlohmann::ordered_json>> getEncyclopedia(QString artist, QString title);
    // A cancellation raises ApiClientError (kind cancelled); other failures give none.
    QCoro::Task<std::optional<nlohmann::ordered_json>> searchEncyclopediaByAi(QString artist, std::optional<CancelToken> cancelToken,
                                                                              std::optional<QString> deviceIp, bool forceWebSearch,
                                                                              QString title);
    // Receives each event of the streamed answer; returning false ends the subscription.
    using EncyclopediaEventListener = std::function<bool(const nlohmann::ordered_json &event)>;
    // Completes after the terminal event; raises the stream's error (a format error as
    // std::invalid_argument, the cancellation or a client failure as ApiClientError).
    QCoro::Task<void> streamEncyclopediaByAi(QString artist, std::optional<CancelToken> cancelToken, bool forceWebSearch, QString title,
                                             EncyclopediaEventListener onEvent);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getAiEncyclopediaSettings();
    QCoro::Task<std::optional<nlohmann::ordered_json>> updateAiEncyclopediaSettings(bool autoParseEnabled);
    static bool _isAiEncyclopediaTerminalEvent(const nlohmann::ordered_json &event);
    static bool _isUnknownRequestPathPayload(const nlohmann::ordered_json &reply);
    static void _putStringIfNotEmpty(nlohmann::ordered_json &map, const char *key, const std::optional<QString> &value);

    // Scan folders and scan-sync commands.
    // None raises: the list reads give ScanFolderListResponse::defaultValue() on any failure.
    QCoro::Task<ScanFolderListResponse> getScanFolderList();
    QCoro::Task<ScanFolderListResponse> getScanFolderListV2();
    QCoro::Task<ScanFolderListResponse> sendScanSyncV2Command(QString operation, QString path,
                                                              std::optional<QString> commandId = std::nullopt,
                                                              std::optional<qint64> expectedGeneration = std::nullopt);
    QCoro::Task<std::optional<nlohmann::ordered_json>> getScanProgress(QString scanPath);
    QCoro::Task<bool> scanFolder(QString path);
    QCoro::Task<bool> scanDelFolder(QString path);
    // One page of 200 songs of a scan folder, within 60 s from the call.
    QCoro::Task<ScanMusicListResponse> getScanMusicList(QString scanFolder, QString scanPath, int page);
    static nlohmann::ordered_json _scanSyncCommandBody(const QString &operation, const QString &path, const QString &clientId,
                                                       const QString &commandId, std::optional<qint64> expectedGeneration);
    // In Chinese mode the device's English scan statuses are shown in Chinese.
    static nlohmann::ordered_json _localizeScanFolderListResponse(const nlohmann::ordered_json &body);
    static nlohmann::ordered_json _localizeScanFolderItem(const nlohmann::ordered_json &item);
    static bool _isChineseMode();
    // The progress record of one folder in a /scan/progress reply, or none.
    static std::optional<nlohmann::ordered_json> _pickScanProgress(const nlohmann::ordered_json &reply, const QString &scanPath);

    // Storage, network servers, file favourites and the CD.
    // None raises; the share password travels in the query key the device reads and is never logged.
    QCoro::Task<ServerListResponse> getServerList();
    QCoro::Task<FolderListResponse> getFolderList(std::optional<QString> folder = std::nullopt, std::optional<QString> serverIp = std::nullopt,
                                                  std::optional<QString> serverName = std::nullopt,
                                                  std::optional<QString> serverType = std::nullopt);
    QCoro::Task<ServerOperationResponse> loginServerFolder(QString serverAddress, bool anonymous, QString password, QString userName);
    QCoro::Task<ServerOperationResponse> addServerFolder(QString serverAddress, bool anonymous, QString password, QString userName);
    QCoro::Task<bool> checkCloudLogin();
    QCoro::Task<bool> playCloudMusic(QString cloudId, QStringList fileIds, QString songName);
    QCoro::Task<bool> playWebDavMusic(QString filePath, QStringList filePaths, QString songName);
    QCoro::Task<FileFavoritesResponse> getFileFavorites();
    QCoro::Task<FileFavoriteBrowseResponse> browseFileFavorite(std::optional<QString> cursor, qint64 favoriteId,
                                                               std::optional<QString> nodeRef);
    QCoro::Task<FileFavoritePlayResponse> playFileFavorite(qint64 favoriteId, QString nodeRef);
    QCoro::Task<CurrentCdTracksResponse> getCurrentCdTracks();
    QCoro::Task<CurrentCdPlayResponse> playCurrentCdTrack(QString discId, qint64 trackNumber);

    // Streaming apps installed on the player.
    // The four app groups in one fixed shape; the reply unchanged when its data is no object;
    // nullopt on any failure.
    QCoro::Task<std::optional<nlohmann::ordered_json>> getStreamingApps();
    // One group (an object keyed by app name or an array of app objects) as a list of
    // {app_name, install}; any other value gives an empty list.
    static nlohmann::ordered_json normalizeStreamingAppsPayload(const nlohmann::ordered_json &group);
    static QString _convertInstallValue(const nlohmann::ordered_json &value);
    QCoro::Task<bool> launchStreamingApp(QString appKind, std::optional<QString> packageName);

    // Generic requests through the base URL; failures raise HttpException.
    QCoro::Task<nlohmann::ordered_json> get(QString path, QList<std::pair<QString, QString>> queryParameters = {});
    QCoro::Task<nlohmann::ordered_json> post(QString path, nlohmann::ordered_json data);

    // The client every endpoint operation uses: runs the hooks, applies the status rule and
    // the timeouts; raises ApiClientError.
    QCoro::Task<ApiResponse> send(ApiRequest request);
    // The same request with its reply read as a stream; the hooks run when the stream ends.
    // Throws ApiClientError when nothing can be sent.
    std::unique_ptr<ApiStreamReply> openStream(ApiRequest request);
    // Opens a connection to the host and port of an http address, for the client's next request
    // there; nothing is sent on it until that request.
    void connectAhead(const QUrl &url);

    // One overall deadline over the head and the body: the time left, never below 1 ms.
    static std::chrono::milliseconds _remainingRequestTimeout(const QElapsedTimer &stopwatch, std::chrono::milliseconds total);
    // Reads the body to its end or to its declared length within the time left; fails with
    // HttpException(incompleteMessage + counts) when fewer bytes than declared arrived and with
    // TimeoutException(timeoutMessage) when the time runs out.
    static QCoro::Task<QByteArray> _readResponseBodyStream(ApiStreamReply &body, QString incompleteMessage,
                                                           std::function<void(qint64)> onProgress,
                                                           std::chrono::milliseconds timeLeft, QString timeoutMessage,
                                                           std::function<void(const QByteArray &body)> onBody = {});

    // Reply handling shared by the endpoint operations: the body of a 2xx reply, else HttpException.
    // A reply handed over whole gives its body up without a copy, as does a body to normalize.
    const nlohmann::ordered_json &_handleResponse(const ApiResponse &reply);
    nlohmann::ordered_json _handleResponse(ApiResponse &&reply);
    [[noreturn]] void _handleError(const ApiClientError &failure);
    static std::optional<nlohmann::ordered_json> _normalizeMapResponse(const nlohmann::ordered_json &value, const QString &tag);
    static std::optional<nlohmann::ordered_json> _normalizeMapResponse(nlohmann::ordered_json &&value, const QString &tag);

    // Success rules of the reply envelope.
    static bool isSuccessCode(const nlohmann::ordered_json &code);
    static bool isTruthyData(const nlohmann::ordered_json &data);
    static bool isCommandSuccess(const nlohmann::ordered_json &body);
    static bool _isValidDeviceBusinessPayload(const QString &path, const nlohmann::ordered_json &body);

    // Address rules.
    QCoro::Task<std::optional<QString>> _resolveTargetDeviceIp(std::optional<QString> deviceIp = std::nullopt);
    QCoro::Task<std::optional<QString>> _getLocalIP();
    // "a-b-c-d.local." becomes "a.b.c.d"; other addresses stay as they are.
    static QString convertDnsSdHost(const QString &address);
    // URL forms; a nullopt result means the operation has nothing to send to.
    std::optional<QString> absoluteFallbackUrl(const QString &path, const std::optional<QString> &resolvedIp) const;
    std::optional<QString> explicitIpUrl(const QString &path, const std::optional<QString> &callerIp,
                                         const std::optional<QString> &resolvedIp) const;
    static QString directUrl(const QString &address, const QString &path, qint64 port = ServiceInfo::kDefaultPort);

    // Tests point the throttle at a fake clock.
    void setMonotonicClock(MonotonicMicros clock);

Q_SIGNALS:
    void deviceHttpSuccessEvents(const DeviceHttpSuccessEvent &event);
    void apiCompatibilityEvents(const HttpApiCompatibilityEvent &event);

private:
    ApiService();
    void _emitApiCompatibilityEvent(const QString &method, const QString &path, std::optional<int> statusCode);
    void _notifyMissingApiIfNeeded(const std::optional<ApiResponse> &reply);
    void _tagCurrentDeviceRequest(const QUrl &url, RequestMetadata &metadata);
    void _finishCurrentDeviceRequest(const RequestMetadata &metadata);
    void _notifyDeviceHttpSuccessIfValid(const ApiResponse &reply);
    QUrl resolveRequestUrl(const ApiRequest &request) const;
    std::shared_ptr<QNetworkAccessManager> makeClient();
    void requestStarted();
    void requestEnded();

    bool _initialized = false;
    QString m_baseUrl;
    std::shared_ptr<QNetworkAccessManager> m_client;
    QTimer *m_idleTimer = nullptr;
    int m_inFlight = 0;
    QHash<QString, qint64> _lastApiCompatibilityEventAt;
    int _musicListLoadingCount = 0;
    int _deviceEndpointGeneration = 0;
    int _deviceRequestTokenCounter = 0;
    QMap<int, DeviceHttpRequestActivity> _activeDeviceHttpRequests;
    std::optional<ServiceInfo> _bonsoirDevice;
    std::optional<ServiceInfo> _mdnsDevice;
    MonotonicMicros m_clock;
    std::shared_ptr<AsyncOnce> _currentPlayingRequest;

    // State of: song list and library reads
    MonotonicMicros _musicListClock;

    // State of: now-playing snapshot

    // State of: settings

    // State of: sound, lyrics, encyclopedia and scan

    // State of: storage and streaming apps
};
