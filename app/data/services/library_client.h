#pragma once

#include "data/models/album_item.h"
#include "data/models/album_summary_list_response.h"
#include "data/models/artist_list_response.h"
#include "data/models/collect_albums_response.h"
#include "data/models/music_home_summary.h"
#include "data/models/music_library_overview_response.h"
#include "data/models/music_model.h"
#include "data/models/music_response.h"
#include "data/models/playlist_response.h"
#include "data/models/recent_played_page.h"
#include "data/models/recently_collected_artists_response.h"
#include "data/services/device_http_client.h"

// The log record of one song-list request.
struct MusicListCall;
struct MusicListPage;
class PlaybackClient;

// Reads of the player's library: the home summary, recent plays and collections, the list
// reads, the whole-library summaries, the song-list download and the library search. The
// song-list download waits for a now-playing read that is running.
class LibraryClient : public QObject {
public:
    using MonotonicMicros = DeviceHttpClient::MonotonicMicros;

    LibraryClient(DeviceHttpClient &http, PlaybackClient &playback);
    DeviceHttpClient &http() const { return m_http; }
    PlaybackClient &playback() const { return m_playback; }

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
    // The body of one search page, as the device sent it.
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

private:
    DeviceHttpClient &m_http;
    PlaybackClient &m_playback;
    MonotonicMicros _musicListClock;
};
