#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "data/services/api_errors.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <utility>

template <typename T>
class AsyncOnceValue;
class QNetworkAccessManager;

// The general error of the Apple Music web-API client. Its text form, which pages show after
// their own prefixes and the translation tables match, is "HttpException: " and the message.
class AppleMusicHttpError : public HttpException {
public:
    explicit AppleMusicHttpError(QString message);
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};

// A failed GET: the error with the answer's HTTP status (none when no answer came).
class AppleMusicHttpException : public AppleMusicHttpError {
public:
    AppleMusicHttpException(QString message, std::optional<int> statusCode);
    std::optional<int> statusCode() const { return m_statusCode; }

private:
    std::optional<int> m_statusCode;
};

struct AppleMusicSearchResult {
    QList<AppleMusicItem> bestMatch;
    QList<AppleMusicItem> songs;
    QList<AppleMusicItem> albums;
    QList<AppleMusicItem> artists;
    QList<AppleMusicItem> playlists;
    QList<AppleMusicItem> musicVideos;

    // The one empty result that operations return and callers compare with.
    static const AppleMusicSearchResult &empty();
    bool isEmpty() const;
    bool operator==(const AppleMusicSearchResult &) const = default;
};

struct AppleMusicArtistDetailData {
    AppleMusicItem artist;
    std::optional<AppleMusicItem> latestRelease;
    QList<AppleMusicItem> topSongs;
    QList<AppleMusicItem> albums;
    QList<AppleMusicItem> representativeWorks;
};


// The client of Apple's web API, with the two tokens the player hands over. There is no shared
// instance: every page and state object makes its own and drops it with itself, so the token
// refresh slots and the genre artwork cache are per instance. After one unauthorised answer the
// tokens are renewed from the player once and the request repeated once.
class AppleMusicService : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using Query = QList<std::pair<QString, QString>>;

    // The base address comes from the setting AppleMusicLocalConfig::kApiBaseUrlKey.
    explicit AppleMusicService(QObject *parent = nullptr);
    ~AppleMusicService() override;

    struct Timeouts {
        std::chrono::milliseconds connect{20000};
        std::chrono::milliseconds send{20000};
        std::chrono::milliseconds receive{20000};
    };
    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }
    QUrl baseUrl() const { return m_baseUrl; }
    QHash<QString, QString> &genreArtworkCache() { return m_genreArtworkCache; }

    // The request layer of the operations. A path is given as its segments; each is refused
    // when empty, "." or "..", or holding "/", "?" or "#", and percent-encoded otherwise.
    QCoro::Task<Json> _get(QStringList path, Query queryParameters = {}, bool retryOnUnauthorized = true, bool withUserToken = false);
    QCoro::Task<> _post(QStringList path, Json body, Query queryParameters = {}, bool retryOnUnauthorized = true);
    // "Authorization" always; "Music-User-Token" when asked, raising "缺少 Music-User-Token" without one.
    static QList<std::pair<QByteArray, QByteArray>> _buildHeaders(bool withUserToken);
    static void _ensureDeveloperToken();
    static void _ensureMusicUserToken();

    // Shared readers.
    static QString _normalizeStorefront(const QString &storefront);
    static Json _toMap(const Json &value);
    static Json _extractData(const Json &answer);
    static Json _extractSearchDataByType(const Json &answer, const QString &type);
    static QString _previewResponseData(const std::optional<QByteArray> &body);
    // The trimmed id, else type, title and subtitle joined by "_".
    static QString _identityKey(const AppleMusicItem &item);
    static QList<AppleMusicItem> _buildBestMatchItems(const QList<AppleMusicItem> &items, int limit);
    static QList<AppleMusicItem> _dedupeItemsById(const QList<AppleMusicItem> &items);
    // The encoded path, or the refusal (logged) when a segment could change what it names.
    static QString _encodePath(const QStringList &segments);

    // The storefront of every catalogue request that names none.
    static constexpr char kStorefront[] = "cn";

    // Home charts, recommendations and genres. A limit below 1 counts as 1; the offset is sent
    // only above 0. Failures are AppleMusicHttpError and pass on unless a line says otherwise.
    QCoro::Task<QList<AppleMusicItem>> getHomeNewReleases(int limit, int offset = 0);
    // The storefront trimmed (not lower-cased); blank gives "cn".
    QCoro::Task<QList<AppleMusicItem>> getHomeHotSongs(int limit, int offset = 0, QString storefront = QStringLiteral("cn"));
    // One synthetic artist per distinct artist name of the hot songs (at most 50 songs asked).
    QCoro::Task<QList<AppleMusicItem>> getHomeHotArtists(int limit, int offset = 0);
    // The hot songs of "cn" and the hot artists made from them, from one request of the songs
    // chart: what getHomeHotSongs(limit) and getHomeHotArtists(limit) answer, for a load that
    // shows both rows. The artists come from the first 50 songs, as getHomeHotArtists asks.
    struct HotSongsAndArtists {
        QList<AppleMusicItem> songs;
        QList<AppleMusicItem> artists;
    };
    QCoro::Task<HotSongsAndArtists> getHomeHotSongsAndArtists(int limit);
    // The synthetic artists of the songs, in the order of their first song, at most limit.
    static QList<AppleMusicItem> _hotArtistsFromSongs(const QList<AppleMusicItem> &songs, int limit);
    // The storefront chart's playlists; the charts' playlists only after an empty answer.
    QCoro::Task<QList<AppleMusicItem>> getHomeTopicRecommendations(int limit, int offset = 0);
    QCoro::Task<QList<AppleMusicItem>> getHomePersonalizedRecommendations(int limit = 12);
    QCoro::Task<QList<AppleMusicItem>> getHomeGenres();
    // The genres, each with artwork found by search when Apple gives none; six searches at once.
    QCoro::Task<QList<AppleMusicItem>> getGenresWithArtwork();
    // At most 15 items of the first chart type that has any, else of a search by the name.
    QCoro::Task<QList<AppleMusicItem>> getHomeGenrePreview(QString genreId, QString genreName);
    // Never fails after the token check: failed parts give nothing.
    QCoro::Task<QList<AppleMusicItem>> getGenreSectionContent(QString genreId, QString genreName, int limit, int offset = 0);

    static Json _extractChartDataByType(const Json &answer, const QString &type);
    static bool _isPrimaryDisplayType(const AppleMusicItem &item);
    static QList<AppleMusicItem> _interleaveDistinctItems(const QList<QList<AppleMusicItem>> &lists, int limit);
    static QString _buildGenreArtworkCacheKey(const AppleMusicItem &item);
    static AppleMusicItem _copyItemWithArtwork(const AppleMusicItem &item, const QString &artworkUrl);
    QCoro::Task<AppleMusicItem> _enrichGenreArtwork(AppleMusicItem item);
    // The empty text when nothing is found or the search fails.
    QCoro::Task<QString> _fetchGenreArtworkBySearch(QString title);

    // Weekly Top-100 and city charts.
    QCoro::Task<QList<AppleMusicItem>> getRankingWeekly(int limit);
    // Logged and empty on a failed request; the token check's error passes on.
    QCoro::Task<QList<AppleMusicItem>> fetchPlaylistsByIds(QStringList ids, QString storefront);
    QCoro::Task<QList<AppleMusicItem>> getRankingCityCharts(int limit);
    QCoro::Task<QList<AppleMusicItem>> _fetchCityChartPlaylists(int limit, QString storefront);
    QCoro::Task<QList<AppleMusicItem>> _fetchCityRankingFallbackPlaylists(int limit, QString storefront);
    static QStringList _buildCityChartProbeStorefronts(const QString &storefront);
    static QStringList _buildCityFallbackStorefrontCandidates(const QString &storefront);
    static QList<Json> _extractChartGroupsByType(const Json &reply);
    static bool _isCityChartGroup(const Json &group);
    static QString _normalizeCityToken(const QString &text);
    static bool _looksLikeCityTop25Title(const QString &title);

    // Songs of one storefront as another knows them, by requested id.
    struct EquivalentTrackLookup {
        QHash<QString, AppleMusicTrackItem> songs;
        bool complete = true;
    };
    // A weekly Top-100 playlist's tracks with the texts of its own region and the song ids of the
    // service storefront; any other playlist's tracks unchanged.
    QCoro::Task<QList<AppleMusicTrackItem>> _localizeWeeklyTop100Tracks(QString playlistId, QString sourceStorefront,
                                                                        QList<AppleMusicTrackItem> tracks);
    QCoro::Task<EquivalentTrackLookup> _fetchEquivalentTrackLookup(QString playlistId, QStringList ids, QString source, QString target);
    static EquivalentTrackLookup _parseEquivalentTrackMetadata(const Json &reply, const QStringList &requestedIds);

    // Catalogue search on the storefront "cn". A blank term sends nothing and gives the empty
    // result; failures pass on, except one retry with the core types after an HTTP error status
    // on the first page.
    QCoro::Task<AppleMusicSearchResult> searchCatalog(QString term, int limit);
    // At most ten distinct songs (by resolved song id).
    QCoro::Task<QList<AppleMusicTrackItem>> searchCatalogSongs(QString term);
    // At most ten completion texts, in the order the answer holds them.
    QCoro::Task<QStringList> getSearchHints(QString term);
    static QStringList searchPrimaryTypes();
    static QStringList searchCoreTypes();

    // Album, playlist and artist details. After the developer-token check these never fail:
    // each failed request is logged and gives its fallback, an empty list or nothing.
    QCoro::Task<QList<AppleMusicTrackItem>> getAlbumTracks(QString albumId);
    // The storefront goes into the path as passed.
    QCoro::Task<QList<AppleMusicTrackItem>> getPlaylistTracks(QString playlistId, QString storefront);
    QCoro::Task<std::optional<AppleMusicItem>> getPlaylistDetail(QString playlistId, QString storefront);
    // The reads run one after another; progress (when given) hears the detail as it grows, from
    // the artist and the latest release on, so a page can show each part as it arrives.
    using ArtistDetailProgress = std::function<void(const AppleMusicArtistDetailData &)>;
    QCoro::Task<AppleMusicArtistDetailData> getArtistDetail(QString artistId, QString artistName, QString artworkUrl,
                                                            ArtistDetailProgress progress = {});
    // Pages of tracks (1..300 in all) until a page comes back short; failures pass on. The path
    // is given as its segments.
    QCoro::Task<QList<AppleMusicTrackItem>> _getTrackCollection(int most, int pageSize, int offset, QStringList path, bool withUserToken = false);
    QCoro::Task<QList<AppleMusicItem>> _getArtistRelationItems(QString artistId, int limit, QString relation);
    static bool _isSyntheticArtistId(const QString &id);
    static QList<AppleMusicItem> _mergeDistinctItems(const QList<QList<AppleMusicItem>> &lists, int limit);
    static AppleMusicItem _buildArtistFallbackItem(const QString &id, const QString &name, const QString &artwork);

    // The user's library. Every operation needs both tokens (the missing one's error passes on
    // before anything is sent); a failed request is logged and gives the empty result or false.
    QCoro::Task<QList<AppleMusicTrackItem>> getLibrarySongs(int limit, int offset = 0);
    QCoro::Task<QList<AppleMusicItem>> getLibraryAlbums(int limit, int offset = 0);
    QCoro::Task<QList<AppleMusicItem>> getLibraryArtists(int limit, int offset = 0);
    QCoro::Task<QList<AppleMusicItem>> getLibraryPlaylists(int limit, int offset = 0);
    QCoro::Task<QList<AppleMusicItem>> getLibraryRecentlyAdded(int offset = 0);
    QCoro::Task<QString> getUserDisplayName();
    QCoro::Task<bool> addCatalogResourceToLibrary(QString id, QString type);
    QCoro::Task<bool> addSongToLibrary(QString id);
    QCoro::Task<bool> addAlbumToLibrary(QString id);
    QCoro::Task<bool> addArtistToLibrary(QString id);
    QCoro::Task<bool> addPlaylistToLibrary(QString id);
    QCoro::Task<bool> addSongsToLibraryPlaylist(QString playlistId, QStringList songIds);
    QCoro::Task<QList<AppleMusicItem>> _getLibraryItemCollection(int limit, int offset, QStringList path, QString label);
    QCoro::Task<bool> _postSongsToLibraryPlaylist(QString type, QString playlistId, QStringList songIds);
    static Json _extractRecentlyAddedData(const Json &reply);
    static std::optional<QString> _normalizeLibraryResourceType(const QString &type);
    static void _ensureLibraryTokens();

    // The same library reads for the favourites, but every failure reaches the caller (the
    // recently-added address falls back once on 404 or 405); library artists without artwork
    // get the catalogue's, looked up by name four at a time and remembered for the process.
    QCoro::Task<QList<AppleMusicTrackItem>> getLibrarySongsStrict(int limit, int offset = 0);
    QCoro::Task<QList<AppleMusicItem>> getLibraryAlbumsStrict(int limit, int offset = 0);
    QCoro::Task<QList<AppleMusicItem>> getLibraryPlaylistsStrict(int limit, int offset = 0);
    QCoro::Task<QList<AppleMusicItem>> getLibraryArtistsStrict(int limit, int offset = 0);
    QCoro::Task<QList<AppleMusicItem>> getLibraryRecentlyAddedStrict(int limit, int offset = 0);
    QCoro::Task<QList<AppleMusicItem>> _getLibraryItemCollectionStrict(int limit, int offset, QStringList path);
    QCoro::Task<QList<AppleMusicItem>> _enrichFavoriteLibraryArtistArtwork(QList<AppleMusicItem> artists);
    QCoro::Task<QString> _fetchFavoriteArtistArtworkBySearch(QString name);
    QCoro::Task<std::optional<AppleMusicItem>> _fetchFavoriteArtistCardBySearch(QString name, QString storefront);
    // The picture named by an artist page's Open Graph tag: only an address on the service's web
    // host (the setting) is read, with no token and no redirect to another host, 2 MiB at most.
    QCoro::Task<QString> _fetchFavoriteArtistArtworkFromPage(QString address);
    static bool _isFavoriteArtistPageAllowed(const QUrl &address);
    static QString _extractFavoriteOpenGraphImage(const QString &html);
    // The listed entities and "\u0026", each replaced once, in one pass.
    static QString _decodeFavoriteHtmlAttribute(const QString &text);
    static constexpr qint64 kFavoritePageLimit = 2 * 1024 * 1024;
    static QString _favoriteArtistIdentityKey(const AppleMusicItem &artist);
    static QString _normalizeFavoriteArtistArtworkUrl(const QString &address);
    // The process-wide memory of found artwork: at most 200 addresses, the oldest out first.
    static QString _favoriteArtworkCached(const QString &key);
    static void _favoriteArtworkRemember(const QString &key, const QString &address);
    static int _favoriteArtworkCacheSize();
    static void _favoriteArtworkCacheClear();

private:
    struct Outcome;
    QCoro::Task<Outcome> _send(QByteArray method, QString path, Query query, QList<std::pair<QByteArray, QByteArray>> headers,
                               std::optional<QByteArray> body);
    QCoro::Task<bool> _refreshTokensAfterUnauthorized(bool userKind);
    static QCoro::Task<bool> _executeTokenRefresh(bool userKind);

    // The streaming services' one web client.
    std::shared_ptr<QNetworkAccessManager> m_client;
    QUrl m_baseUrl;
    Timeouts m_timeouts;
    QHash<QString, QString> m_genreArtworkCache;
    std::shared_ptr<AsyncOnceValue<bool>> m_catalogRefresh;
    std::shared_ptr<AsyncOnceValue<bool>> m_userRefresh;
};
