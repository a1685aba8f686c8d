#pragma once

#include "core/utils/log_utils.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/error_text.h"
#include "data/services/https_exchange.h"
#include "data/services/service_result.h"
#include "kugoumusic/data/constants/kugou_bi_constants.h"
#include "kugoumusic/data/models/kugou_album_detail_models.h"
#include "kugoumusic/data/models/kugou_category_models.h"
#include "kugoumusic/data/models/kugou_favorite_state.h"
#include "kugoumusic/data/models/kugou_featured_album_models.h"
#include "kugoumusic/data/models/kugou_home_recommend_models.h"
#include "kugoumusic/data/models/kugou_mine_counter_payload.h"
#include "kugoumusic/data/models/kugou_mine_favorite_models.h"
#include "kugoumusic/data/models/kugou_mine_models.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_mine_recent_song_models.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"
#include "kugoumusic/data/models/kugou_search_payloads.h"
#include "kugoumusic/data/models/kugou_search_result_models.h"
#include "kugoumusic/data/models/kugou_singer_models.h"
#include "kugoumusic/data/services/kugou_failure_text.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class AsyncOnce;

// The curated-album filter: group id → the selected tag ids, sent in this order.
using KugouFeaturedAlbumFilters = QList<std::pair<QString, QStringList>>;

// Tells the waiter of a guarded request that the request has ended.
class KugouRequestFinished : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

// The Kugou catalogue, search and account reads of one page. Every call first makes sure the
// player's credentials are loaded and then sends one signed POST; a reply that says the login
// is no longer valid clears the stored login and fails as signedOut, every other failure is a
// request error (HttpException). Each page creates its own instance, held in a
// shared_ptr: every request coroutine keeps the service alive until it ends, because a page can
// close while one of its requests is still waiting for the network.
class KugouMusicHomeService : public std::enable_shared_from_this<KugouMusicHomeService> {
public:
    using Json = nlohmann::ordered_json;
    // Given the interim overview of the Mine tab (see _fetchMineOverview).
    using MineBasicReady = std::function<void(const KugouMineOverviewPayload &)>;

    KugouMusicHomeService();
    virtual ~KugouMusicHomeService();
    KugouMusicHomeService(const KugouMusicHomeService &) = delete;
    KugouMusicHomeService &operator=(const KugouMusicHomeService &) = delete;

    // Connect, send and receive limits of every request (20 s each); tests shorten them.
    void setLimits(HttpsLimits limits) { m_limits = limits; }
    HttpsLimits limits() const { return m_limits; }
    // The account overview's limits for its primary and secondary requests.
    std::chrono::milliseconds primaryRequestTimeout() const { return m_primaryTimeout; }
    std::chrono::milliseconds secondaryRequestTimeout() const { return m_secondaryTimeout; }

    // The calls pages make. Each gives the reply's data or how the call failed: an expired login
    // as signedOut (its text "KugouAuthExpiredException: " and the message), a refused or unusable
    // reply with the message the service answered. Each runs the implementation of the same name
    // with a leading underscore, described below, which raises; what it raises becomes the failure
    // here and nowhere else.
    QCoro::Task<ServiceResult<KugouHomeRecommendPayload>> fetchHomeRecommend();
    QCoro::Task<ServiceResult<QList<KugouCategoryDto>>> fetchCategoryList();
    QCoro::Task<ServiceResult<QList<KugouCategorySongDto>>> fetchCategorySongs(QString categoryId, int page, int size);
    QCoro::Task<ServiceResult<QList<KugouCategoryAlbumDto>>> fetchCategoryAlbums(QString categoryId, int page, int size);
    QCoro::Task<ServiceResult<QList<KugouFeaturedAlbumTagGroupDto>>> fetchFeaturedAlbumTagGroups();
    QCoro::Task<ServiceResult<KugouFeaturedAlbumPayload>> fetchFeaturedAlbums(int page, KugouFeaturedAlbumFilters filters);
    QCoro::Task<ServiceResult<KugouAlbumDetailPayload>> fetchAlbumDetail(QString albumId, int page);
    QCoro::Task<ServiceResult<QList<KugouPlaylistSongDto>>> fetchPlaylistSongsPreview(QString playlistId, int size, int beginIdx = 0,
                                                                                      int sort = 0);
    QCoro::Task<ServiceResult<QList<KugouPlaylistSongDto>>> fetchPlaylistSongs(int beginIdx, QString playlistId, int sort);
    QCoro::Task<ServiceResult<KugouSingerInfoDto>> fetchSingerInfo(QString singerId);
    QCoro::Task<ServiceResult<KugouSingerSongsPayload>> fetchSingerHotSongsPayload(int page, QString singerId, int size, int sort = 1);
    QCoro::Task<ServiceResult<QList<KugouSingerAlbumDto>>> fetchSingerAlbums(int page, QString singerId, int size, int sort = 1);
    QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSearchSongDto>>> fetchSearchSongs(QString keyword, int size, int page = 1,
                                                                                            std::optional<QString> requestId = std::nullopt);
    QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSearchSingerDto>>> fetchSearchSingers(QString keyword, int size, int page = 1,
                                                                                                std::optional<QString> requestId = std::nullopt);
    QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSearchAlbumDto>>> fetchSearchAlbums(QString keyword, int size, int page = 1,
                                                                                              std::optional<QString> requestId = std::nullopt);
    QCoro::Task<ServiceResult<KugouSearchPagePayload<KugouSearchPlaylistDto>>> fetchSearchPlaylists(QString keyword, int page,
                                                                                                    std::optional<QString> requestId = std::nullopt);
    QCoro::Task<ServiceResult<KugouSearchCompositePayload>> fetchSearchComposite(QString keyword,
                                                                                 std::optional<QString> requestId = std::nullopt);
    QCoro::Task<ServiceResult<QStringList>> fetchSearchTips(QString keyword);
    QCoro::Task<ServiceResult<KugouMineRecentSongsPayload>> fetchMineRecentPlayedSongs(
        bool forceRefresh, std::optional<std::chrono::milliseconds> requestTimeout = std::nullopt);
    QCoro::Task<ServiceResult<KugouMineCounterPayload>> fetchMineRecentPlayed(bool forceRefresh);
    QCoro::Task<ServiceResult<KugouMineFavoriteAlbumPayload>> fetchMineFavoriteAlbumList(int page, int size);
    QCoro::Task<ServiceResult<KugouMineCounterPayload>> fetchMineFavoriteAlbums(int page = 1, int size = 50);
    QCoro::Task<ServiceResult<KugouMineFavoriteSingerPayload>> fetchMineFavoriteSingerList(int page, int size);
    QCoro::Task<ServiceResult<KugouMineCounterPayload>> fetchMineFavoriteSingers(int page = 1, int size = 20);
    QCoro::Task<ServiceResult<KugouMinePlaylistPayload>> fetchMineSelfPlaylists(int page = 1, int size = 50,
                                                                                bool includeFavoriteContainers = false);
    QCoro::Task<ServiceResult<KugouMinePlaylistPayload>> fetchMineFavoritePlaylists(int page = 1, int size = 12);
    QCoro::Task<ServiceResult<KugouMineOverviewPayload>> fetchMineOverview(bool forceRecentPlayed = false,
                                                                           MineBasicReady onBasicReady = {});
    QCoro::Task<ServiceResult<KugouMineUserDto>> fetchMineUserInfo();
    QCoro::Task<ServiceResult<QList<KugouPlaylistSongDto>>> fetchFavoritePlaylistSongs(int page, QString playlistId, QString type);
    QCoro::Task<ServiceResult<KugouMineFavoriteSongsPayload>> fetchMineFavoriteSongs(int page = 1, int size = 12);
    QCoro::Task<ServiceResult<KugouFavoriteState>> setSongFavorite(bool favorite, QString songExtraId, QString songId);
    QCoro::Task<ServiceResult<void>> addSongToMineFavorite(QString songExtraId, QString songId);
    QCoro::Task<ServiceResult<KugouFavoriteState>> setSingerFavorite(bool favorite, QString singerId);
    QCoro::Task<ServiceResult<void>> addSongToMinePlaylist(QString playlistId, QString songId);
    QCoro::Task<ServiceResult<void>> removeSongFromMinePlaylist(QString playlistId, QString songExtraId, QString songId);
    QCoro::Task<ServiceResult<void>> createMinePlaylist(QString name);
    QCoro::Task<ServiceResult<void>> renameMinePlaylist(QString newName, QString playlistId);
    QCoro::Task<ServiceResult<void>> deleteMinePlaylist(QString playlistExtraId);
    QCoro::Task<ServiceResult<KugouFavoriteState>> setAlbumFavorite(QString albumId, bool favorite, QString albumExtraId = QString(),
                                                                    QString biApi = QStringLiteral("/favorite/album"),
                                                                    QString biKeyword = QString(),
                                                                    KugouBiPage biPage = KugouBiPages::userFavorite,
                                                                    QString biRequestId = QString());
    QCoro::Task<ServiceResult<KugouFavoriteState>> setPlaylistFavorite(QString biApi, KugouBiPage biPage, bool favorite,
                                                                       QString playlistExtraId, QString playlistId,
                                                                       QString biKeyword = QString(), QString biRequestId = QString());
    QCoro::Task<ServiceResult<KugouFavoriteState>> fetchAlbumFavoriteState(QString albumId);
    QCoro::Task<ServiceResult<KugouFavoriteState>> fetchPlaylistFavoriteState(QString playlistId);
    QCoro::Task<ServiceResult<KugouFavoriteState>> fetchSingerFavoriteState(QString singerId);
    QCoro::Task<ServiceResult<KugouFavoriteState>> fetchSongFavoriteState(QString songId);
    QCoro::Task<ServiceResult<KugouMineUserDto>> updateMineUserAvatar(QByteArray imageBytes);
    QCoro::Task<ServiceResult<QString>> uploadMineUserAvatar(QByteArray imageBytes);
    QCoro::Task<ServiceResult<void>> updateMineUserName(QString name);

    // The implementations. They raise ServiceError (signedOut for an expired login) or the HTTP
    // client's errors; a test's fake replaces them.

    // The home recommendation and the category library.
    virtual QCoro::Task<KugouHomeRecommendPayload> _fetchHomeRecommend();
    virtual QCoro::Task<QList<KugouCategoryDto>> _fetchCategoryList();
    virtual QCoro::Task<QList<KugouCategorySongDto>> _fetchCategorySongs(QString categoryId, int page, int size);
    virtual QCoro::Task<QList<KugouCategoryAlbumDto>> _fetchCategoryAlbums(QString categoryId, int page, int size);

    // Curated albums, 20 a page, and their filter groups (groups without tags left out).
    virtual QCoro::Task<QList<KugouFeaturedAlbumTagGroupDto>> _fetchFeaturedAlbumTagGroups();
    virtual QCoro::Task<KugouFeaturedAlbumPayload> _fetchFeaturedAlbums(int page, KugouFeaturedAlbumFilters filters);
    // "type_ids" and "type_ids_children" for the selection, or an empty object when either is empty.
    static Json _buildFeaturedTagFilterPayload(const KugouFeaturedAlbumFilters &filters);

    // An album with one page (20) of its songs; a blank id is a request error. Pages below 1 are 1.
    virtual QCoro::Task<KugouAlbumDetailPayload> _fetchAlbumDetail(QString albumId, int page);
    virtual QCoro::Task<QList<KugouPlaylistSongDto>> _fetchPlaylistSongsPreview(QString playlistId, int size, int beginIdx = 0,
                                                                               int sort = 0);
    // 40 songs from the begin index.
    QCoro::Task<QList<KugouPlaylistSongDto>> _fetchPlaylistSongs(int beginIdx, QString playlistId, int sort);

    // A singer's profile (a blank id is a request error), a page of songs with the total, a page of albums.
    virtual QCoro::Task<KugouSingerInfoDto> _fetchSingerInfo(QString singerId);
    virtual QCoro::Task<KugouSingerSongsPayload> _fetchSingerHotSongsPayload(int page, QString singerId, int size, int sort = 1);
    virtual QCoro::Task<QList<KugouSingerAlbumDto>> _fetchSingerAlbums(int page, QString singerId, int size, int sort = 1);

    // Search. One request id is made per submitted search and given to all its pages and tabs.
    static QString createSearchRequestId();
    struct SearchPayloadOptions {
        bool includeHighlightTag = true;
        bool includeShortcuts = false;
        std::optional<int> page;
        std::optional<int> size;
    };
    static Json _buildSearchPayload(const QString &keyword, const std::optional<QString> &requestId, SearchPayloadOptions options);
    virtual QCoro::Task<KugouSearchPagePayload<KugouSearchSongDto>> _fetchSearchSongs(QString keyword, int size, int page = 1,
                                                                                     std::optional<QString> requestId = std::nullopt);
    virtual QCoro::Task<KugouSearchPagePayload<KugouSearchSingerDto>> _fetchSearchSingers(QString keyword, int size, int page = 1,
                                                                                         std::optional<QString> requestId = std::nullopt);
    virtual QCoro::Task<KugouSearchPagePayload<KugouSearchAlbumDto>> _fetchSearchAlbums(QString keyword, int size, int page = 1,
                                                                                       std::optional<QString> requestId = std::nullopt);
    // 20 a page.
    virtual QCoro::Task<KugouSearchPagePayload<KugouSearchPlaylistDto>> _fetchSearchPlaylists(QString keyword, int page,
                                                                                             std::optional<QString> requestId = std::nullopt);
    // Songs, albums and playlists of one reply; singers come from their own search.
    virtual QCoro::Task<KugouSearchCompositePayload> _fetchSearchComposite(QString keyword, std::optional<QString> requestId = std::nullopt);
    // At most 20 distinct hints for the text being typed.
    virtual QCoro::Task<QStringList> _fetchSearchTips(QString keyword);

    // The signed-in user's recent plays: at most 500, newest first, kept five minutes per
    // instance and key, one read in flight per key. Signed out: empty, nothing sent. A failed
    // read gives the key's earlier payload when there is one, except for an expired login.
    virtual QCoro::Task<KugouMineRecentSongsPayload> _fetchMineRecentPlayedSongs(
        bool forceRefresh, std::optional<std::chrono::milliseconds> requestTimeout = std::nullopt);
    // The account overview's counter: the same read, limited to 8 s.
    virtual QCoro::Task<KugouMineCounterPayload> _fetchMineRecentPlayed(bool forceRefresh);

    // The signed-in user's collected albums and followed singers, a page at a time; signed out
    // the pages are empty and nothing is sent. The counters read page 1 (50 albums, 20 singers).
    virtual QCoro::Task<KugouMineFavoriteAlbumPayload> _fetchMineFavoriteAlbumList(int page, int size);
    virtual QCoro::Task<KugouMineCounterPayload> _fetchMineFavoriteAlbums(int page = 1, int size = 50);
    virtual QCoro::Task<KugouMineFavoriteSingerPayload> _fetchMineFavoriteSingerList(int page, int size);
    virtual QCoro::Task<KugouMineCounterPayload> _fetchMineFavoriteSingers(int page = 1, int size = 20);
    static KugouMineFavoriteAlbumDto _parseMineFavoriteAlbum(const Json &element);
    static KugouMineFavoriteSingerDto _parseMineFavoriteSinger(const Json &element);

    // The user's self-made playlists (the favourite containers hidden unless asked for, each
    // cover taken from the playlist's first song) and collected playlists, a page at a time;
    // signed out the pages are empty and nothing is sent.
    virtual QCoro::Task<KugouMinePlaylistPayload> _fetchMineSelfPlaylists(int page = 1, int size = 50,
                                                                         bool includeFavoriteContainers = false);
    virtual QCoro::Task<KugouMinePlaylistPayload> _fetchMineFavoritePlaylists(int page = 1, int size = 12);

    // The Mine tab's overview: the profile and three lists, then three counters. The interim
    // overview (counters 0) goes to onBasicReady once the first four are in; signed out the
    // empty overview comes back at once and nothing is sent.
    virtual QCoro::Task<KugouMineOverviewPayload> _fetchMineOverview(bool forceRecentPlayed = false, MineBasicReady onBasicReady = {});
    virtual QCoro::Task<KugouMineUserDto> _fetchMineUserInfo();
    static KugouMineUserDto _parseMineUser(const Json &data);
    static KugouMineVipInfo _resolveMineVipInfo(const Json &profile);
    // Whether a membership end lies after now. A bare 10- or 13-digit text is an epoch in
    // seconds or milliseconds; other texts are read as a date, then by their digits.
    static bool _isVipEndTimeInFuture(const QString &text);
    static std::optional<QDateTime> _vipEndMoment(const QString &text);
    void setMineTimeoutsForTesting(std::chrono::milliseconds primary, std::chrono::milliseconds secondary)
    {
        m_primaryTimeout = primary;
        m_secondaryTimeout = secondary;
    }
    QCoro::Task<KugouMinePlaylistPayload> _fetchMinePlaylists(QString fallbackMessage, int page, QString path, int size,
                                                              bool includeFavoriteContainers = false);
    static KugouMinePlaylistDto _parseMinePlaylist(const Json &element);
    static QList<KugouMinePlaylistDto> _filterHiddenSelfPlaylists(const QList<KugouMinePlaylistDto> &playlists);
    static bool _isHiddenSelfPlaylist(const KugouMinePlaylistDto &playlist);
    static bool _isLikedFavoriteSongsPlaylist(const KugouMinePlaylistDto &playlist);
    static bool _isDefaultFavoriteSongsPlaylist(const KugouMinePlaylistDto &playlist);
    static bool _isDefaultFavoritePlaylist(const QString &name, const QString &extraId, const QString &id);
    static bool _isFavoriteContainerPlaylistName(const QString &name);
    static bool _isFavoriteSongsPlaylistId(const QString &id);
    static bool _isFavoriteSongsPlaylistExtraId(const QString &extraId);
    // Same length and order; at most kCoverFetchesInFlight first-song reads run at once.
    QCoro::Task<QList<KugouMinePlaylistDto>> _hydrateSelfPlaylistCovers(QList<KugouMinePlaylistDto> playlists);
    static constexpr int kCoverFetchesInFlight = 6;
    // The album picture of the playlist's first song, or "" (never fails).
    QCoro::Task<QString> _fetchFirstSelfPlaylistSongCover(QString playlistId);
    static void _logMineSelfPlaylists(const Json &data, const Json &body, const QList<KugouMinePlaylistDto> &visible,
                                      const QList<KugouMinePlaylistDto> &parsed, qint64 total);
    // 40 songs a page of a user playlist ("self" or "other", "" meaning "other"); sent signed out too.
    virtual QCoro::Task<QList<KugouPlaylistSongDto>> _fetchFavoritePlaylistSongs(int page, QString playlistId, QString type);

    // The user's favourite songs: the songs of the favourite container (found among the
    // self-made playlists on every read), with the favourites and unfavourites made in the app
    // during the last five minutes laid over them. Signed out or without a container: empty.
    virtual QCoro::Task<KugouMineFavoriteSongsPayload> _fetchMineFavoriteSongs(int page = 1, int size = 12);
    QCoro::Task<std::optional<KugouMinePlaylistDto>> _resolveFavoriteSongsPlaylist();
    static bool _shouldUseDefaultFavoriteSongsPlaylist();
    static std::optional<KugouMinePlaylistDto> _findFavoriteSongsPlaylist(const QList<KugouMinePlaylistDto> &playlists, bool preferDefault);
    static void _logFavoriteSongsPlaylistMissing(const QList<KugouMinePlaylistDto> &playlists);
    static KugouPlaylistSongDto _parseFavoriteSong(const Json &element);

    // A favourite state the user set in the app, kept process-wide until the service shows it
    // or five minutes pass on the monotonic clock.
    struct _FavoriteSongOverride {
        QString songId;
        bool isFavorite = false;
        QString songExtraId;
        qint64 sequence = 0;
        qint64 recordedAtMs = 0;
    };
    struct _FavoriteSongsOverrideResult {
        QList<KugouPlaylistSongDto> songs;
        qint64 total = 0;
    };
    static constexpr qint64 kFavoriteOverrideLifetimeMs = 300000;
    static void _recordFavoriteSongOverride(bool isFavorite, const QString &songExtraId, const QString &songId);
    static std::optional<_FavoriteSongOverride> _favoriteSongOverrideFor(const QString &songId);
    static void _pruneExpiredFavoriteSongOverrides();
    static _FavoriteSongsOverrideResult _applyFavoriteSongOverrides(int page, const QList<KugouPlaylistSongDto> &serverSongs, qint64 total);
    static void _reconcileFavoriteSongOverrides(bool serverListComplete, const QSet<QString> &serverSongIds);
    // The monotonic milliseconds the overrides age on (a steady clock unless a test sets one;
    // an empty function restores it), and emptying the store between tests.
    static void _setFavoriteOverrideClock(std::function<qint64()> monotonicMs);
    static void _clearFavoriteSongOverrides();

    // Favourite changes: a song into or out of the favourite container (each success recorded
    // as an override and reported as an event, never awaited), a singer followed or unfollowed.
    virtual QCoro::Task<KugouFavoriteState> _setSongFavorite(bool favorite, QString songExtraId, QString songId);
    virtual QCoro::Task<> _addSongToMineFavorite(QString songExtraId, QString songId);
    virtual QCoro::Task<KugouFavoriteState> _setSingerFavorite(bool favorite, QString singerId);
    // Songs into and out of a self-made playlist; self-made playlists created, renamed and
    // deleted (rename and delete fail only with the failure of their code, kugouPlaylistMutationFailure).
    virtual QCoro::Task<> _addSongToMinePlaylist(QString playlistId, QString songId);
    virtual QCoro::Task<> _removeSongFromMinePlaylist(QString playlistId, QString songExtraId, QString songId);
    virtual QCoro::Task<> _createMinePlaylist(QString name);
    virtual QCoro::Task<> _renameMinePlaylist(QString newName, QString playlistId);
    virtual QCoro::Task<> _deleteMinePlaylist(QString playlistExtraId);
    // Albums and playlists collected and uncollected (uncollecting needs the item's extra id:
    // given, else found in the user's collection), and whether each is collected or followed.
    virtual QCoro::Task<KugouFavoriteState> _setAlbumFavorite(QString albumId, bool favorite, QString albumExtraId = QString(),
                                                             QString biApi = QStringLiteral("/favorite/album"), QString biKeyword = QString(),
                                                             KugouBiPage biPage = KugouBiPages::userFavorite, QString biRequestId = QString());
    virtual QCoro::Task<KugouFavoriteState> _setPlaylistFavorite(QString biApi, KugouBiPage biPage, bool favorite, QString playlistExtraId,
                                                                QString playlistId, QString biKeyword = QString(), QString biRequestId = QString());
    virtual QCoro::Task<KugouFavoriteState> _fetchAlbumFavoriteState(QString albumId);
    virtual QCoro::Task<KugouFavoriteState> _fetchPlaylistFavoriteState(QString playlistId);
    virtual QCoro::Task<KugouFavoriteState> _fetchSingerFavoriteState(QString singerId);
    // At most 5 pages (40 albums, 50 playlists or singers a page).
    QCoro::Task<std::optional<KugouMineFavoriteAlbumDto>> _findFavoriteAlbumById(QString albumId);
    QCoro::Task<std::optional<KugouMinePlaylistDto>> _findFavoritePlaylistById(QString playlistId);
    QCoro::Task<std::optional<KugouMineFavoriteSingerDto>> _findFavoriteSingerById(QString singerId);
    QCoro::Task<Json> _operateAlbumFavorite(QString albumExtraId, QString albumId, int cmd, QString fallbackMessage);
    QCoro::Task<Json> _operatePlaylistFavorite(int cmd, QString fallbackMessage, QString playlistExtraId, QString playlistId);
    // The override of the song first, then the user's favourite pages; signed out: not favourite.
    virtual QCoro::Task<KugouFavoriteState> _fetchSongFavoriteState(QString songId);
    // At most 40 pages of 50.
    QCoro::Task<std::optional<KugouPlaylistSongDto>> _findFavoriteSongById(QString songId);
    QCoro::Task<> _operateMineSongFavorite(int cmd, QString fallbackMessage, QString playlistId, QString songExtraId, QString songId);
    QCoro::Task<> _operateSingerFavorite(int cmd, QString fallbackMessage, QString singerId);
    // The signed request of the favourite operations: error_code (or code) 0 alone is success.
    QCoro::Task<Json> _postFavoriteOperationWithSignature(QString fallbackMessage, QString path, Json payload);
    static void _reportFavoriteBi(QString api, bool favorite, QString keyword, QString resourceId, QString resourceType,
                                  KugouBiPage page, QString requestId);
    // Profile edits of the signed-in user. The avatar's bytes are uploaded, the file name the
    // service answers is set as the avatar and the profile is read again; the nickname is sent
    // trimmed. Signed out, blank names and empty bytes fail before anything is sent.
    virtual QCoro::Task<KugouMineUserDto> _updateMineUserAvatar(QByteArray imageBytes);
    virtual QCoro::Task<QString> _uploadMineUserAvatar(QByteArray imageBytes);
    virtual QCoro::Task<> _updateMineUserName(QString name);
    // The signed request of the profile edits: error_code 0, then no non-zero code, status or
    // error_code inside data (a text data reads as {"value": text}).
    QCoro::Task<Json> _postUserProfileMutationWithSignature(QString fallbackMessage, QString path, Json payload);
    static QString _extractUploadedAvatarName(const Json &data);
    // user | device | 500 | the limit in ms (0 without one).
    static QString _recentPlayedCacheKey(std::optional<std::chrono::milliseconds> requestTimeout);
    // The monotonic milliseconds the cache's freshness is measured on; tests put their own here.
    void setClock(std::function<qint64()> monotonicMs);

    // One signed request: the reply's data as a map ({"list": ...} for a list).
    QCoro::Task<Json> _postWithSignature(QString path, Json payload, QString fallbackMessage);
    // The same with the client and limits given, for reads that may outlive their service.
    static QCoro::Task<Json> _post(std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits, QString path, Json payload,
                                   QString fallbackMessage);
    // Sends the payload signed (with the pid set) and returns the exchange once it went through;
    // a transport failure is handed to onTransportFailure with its message, then raised (an
    // expired login as the signedOut ServiceError, no message as fallbackMessage).
    static QCoro::Task<HttpsExchange> _sendSigned(std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits, QString path,
                                                  Json payload, QString fallbackMessage,
                                                  std::function<void(const HttpsExchange &, const QString &)> onTransportFailure = {});
    // The same request with the reply's data handed to read (which may take it) instead of
    // returned. A long reply is decoded and read on a worker thread: read may use only what it
    // captured by value and the record readers.
    static QCoro::Task<> _postReading(std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits, QString path, Json payload,
                                      QString fallbackMessage, std::function<void(Json &data)> read);
    static Json _buildCommonPayload();
    static QString _buildNonce(int length = 16);
    // Completes when the answer does not say the login is invalid; otherwise clears the stored
    // login and raises the signedOut ServiceError.
    static QCoro::Task<> _throwIfAuthInvalid(qint64 code, QString message);
    static bool _isAuthInvalidResponse(qint64 code, const QString &message);

    // The request's result, or the fallback on a time-out or an ordinary failure; an expired
    // login passes through. A request abandoned at its limit keeps running; its result is dropped.
    template <class T>
    static QCoro::Task<T> _safeRequest(QString label, std::function<QCoro::Task<T>()> request, std::chrono::milliseconds timeout,
                                       T fallback);
    // The request's result; a time-out becomes TimeoutException, every other failure passes through.
    template <class T>
    static QCoro::Task<T> _requiredRequest(QString label, std::function<QCoro::Task<T>()> request, std::chrono::milliseconds timeout);

private:
    // What one successful reply of a candidate body gave, and whether it ends the operation.
    template <class T>
    struct CandidateStep {
        T result;
        bool accept = true;
    };
    // The candidate-body rule: the bodies go one after another; the first accepted reply ends the
    // call, a declined one is kept as the result when no later body is accepted, a failure moves
    // on. After the last body the last expected failure is raised, any other as the fallback text.
    template <class T>
    static QCoro::Task<T> _postCandidates(std::shared_ptr<QNetworkAccessManager> client, HttpsLimits limits, QString path,
                                          std::vector<Json> bodies, QString fallbackMessage,
                                          std::function<CandidateStep<T>(const Json &data, std::size_t index)> read);
    template <class T>
    QCoro::Task<KugouSearchPagePayload<T>> _fetchSearchPageData(QString path, QString fallbackMessage, QString keyword, int page, int size,
                                                               std::optional<QString> requestId,
                                                               Json (*findList)(const Json &), T (*parse)(const Json &),
                                                               QString T::*name);

    struct RecentPlayedCacheEntry {
        KugouMineRecentSongsPayload payload;
        qint64 fetchedAt = 0;
        bool isFreshAt(qint64 now) const { return now - fetchedAt >= 0 && now - fetchedAt < 300000; }
    };
    struct RecentPlayedRead;
    struct RecentPlayedState {
        QHash<QString, RecentPlayedCacheEntry> cache;
        QHash<QString, std::shared_ptr<RecentPlayedRead>> inFlight;
        std::function<qint64()> clock;
        qint64 now() const;
    };
    static QCoro::Task<KugouMineRecentSongsPayload> _fetchMineRecentPlayedSongsByCursor(std::shared_ptr<QNetworkAccessManager> client,
                                                                                       HttpsLimits limits, int limit,
                                                                                       std::optional<std::chrono::milliseconds> timeLimit);

    template <class T>
    static QCoro::Task<T> _bounded(QString label, std::function<QCoro::Task<T>()> request, std::chrono::milliseconds timeout);
    static QString _seconds(std::chrono::milliseconds timeout) { return QString::number(timeout.count() / 1000); }

    std::shared_ptr<QNetworkAccessManager> m_client;
    HttpsLimits m_limits{std::chrono::seconds(20), std::chrono::seconds(20), std::chrono::seconds(20)};
    std::chrono::milliseconds m_primaryTimeout{std::chrono::seconds(12)};
    std::chrono::milliseconds m_secondaryTimeout{std::chrono::seconds(8)};
    std::shared_ptr<RecentPlayedState> m_recentPlayed;
};

template <class T>
QCoro::Task<T> KugouMusicHomeService::_bounded(QString label, std::function<QCoro::Task<T>()> request, std::chrono::milliseconds timeout)
{
    struct Flight {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        KugouRequestFinished signal;
    };
    auto flight = std::make_shared<Flight>();
    [](std::shared_ptr<Flight> f, std::function<QCoro::Task<T>()> run) -> QCoro::Task<> {
        try {
            f->value.emplace(co_await run());
        } catch (...) {
            f->error = std::current_exception();
        }
        f->done = true;
        Q_EMIT f->signal.finished();
    }(flight, std::move(request));
    if (!flight->done)
        co_await qCoro(&flight->signal, &KugouRequestFinished::finished, timeout);
    if (!flight->done)
        throw TimeoutException(label + QStringLiteral(" request timed out"), timeout);
    if (flight->error)
        std::rethrow_exception(flight->error);
    T result = std::move(*flight->value);
    co_return result;
}

template <class T>
QCoro::Task<T> KugouMusicHomeService::_safeRequest(QString label, std::function<QCoro::Task<T>()> request,
                                                   std::chrono::milliseconds timeout, T fallback)
{
    QElapsedTimer watch;
    watch.start();
    LogUtils::i(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" request started timeout=") + _seconds(timeout) + QStringLiteral("s"));
    std::exception_ptr error;
    try {
        T result = co_await _bounded<T>(label, std::move(request), timeout);
        LogUtils::i(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" request completed elapsedMs=") + QString::number(watch.elapsed()));
        co_return result;
    } catch (const ServiceError &) {
        throw;
    } catch (...) {
        error = std::current_exception();
    }
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException &timedOut) {
        LogUtils::w(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" request timed out elapsedMs=") + QString::number(watch.elapsed())
                    + QStringLiteral(": ") + timedOut.toString());
    } catch (...) {
        LogUtils::w(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" failed: ") + errorText(std::current_exception()));
    }
    co_return fallback;
}

template <class T>
QCoro::Task<T> KugouMusicHomeService::_requiredRequest(QString label, std::function<QCoro::Task<T>()> request,
                                                       std::chrono::milliseconds timeout)
{
    QElapsedTimer watch;
    watch.start();
    LogUtils::i(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" request started timeout=") + _seconds(timeout) + QStringLiteral("s"));
    std::optional<TimeoutException> timedOut;
    try {
        T result = co_await _bounded<T>(label, std::move(request), timeout);
        LogUtils::i(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" request completed elapsedMs=") + QString::number(watch.elapsed()));
        co_return result;
    } catch (const TimeoutException &e) {
        timedOut.emplace(e);
    }
    LogUtils::w(QStringLiteral("[KugouMine] ") + label + QStringLiteral(" request timed out elapsedMs=") + QString::number(watch.elapsed())
                + QStringLiteral(": ") + timedOut->toString());
    throw *timedOut;
}
