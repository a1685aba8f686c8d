#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "data/services/service_result.h"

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
// tokens are renewed from the player once and the request repeated once. Each call gives its data
// or how it failed as a ServiceResult; its raising form, the same name with a leading underscore,
// is for the service's own code and for adapters that read the failure as they need it. A failure's
// text is "HttpException: " and the message, the form pages show after their own prefixes and the
// translation tables match.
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
    // Raises the failure of the given kind, its text "HttpException: " and the message.
    [[noreturn]] static void _raise(ServiceFailureKind kind, const QString &message, std::optional<int> httpStatus = std::nullopt);
    // A failure of the request itself (transport, status, cancellation or a refused base address),
    // as opposed to the client's own checks before sending and the reading of the answer.
    static bool _isRequestFailure(const ServiceFailure &failure);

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
    // only above 0. Failures pass on unless a line says otherwise.
    QCoro::Task<QList<AppleMusicItem>> _getHomeNewReleases(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getHomeNewReleases(int limit, int offset = 0)
    {
        return serviceResultOf(_getHomeNewReleases(limit, offset));
    }
    // The storefront trimmed (not lower-cased); blank gives "cn".
    QCoro::Task<QList<AppleMusicItem>> _getHomeHotSongs(int limit, int offset = 0, QString storefront = QStringLiteral("cn"));
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getHomeHotSongs(int limit, int offset = 0, QString storefront = QStringLiteral("cn"))
    {
        return serviceResultOf(_getHomeHotSongs(limit, offset, storefront));
    }
    // One synthetic artist per distinct artist name of the hot songs (at most 50 songs asked).
    QCoro::Task<QList<AppleMusicItem>> _getHomeHotArtists(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getHomeHotArtists(int limit, int offset = 0)
    {
        return serviceResultOf(_getHomeHotArtists(limit, offset));
    }
    // The hot songs of "cn" and the hot artists made from them, from one request of the songs
    // chart: what getHomeHotSongs(limit) and getHomeHotArtists(limit) answer, for a load that
    // shows both rows. The artists come from the first 50 songs, as getHomeHotArtists asks.
    struct HotSongsAndArtists {
        QList<AppleMusicItem> songs;
        QList<AppleMusicItem> artists;
    };
    QCoro::Task<HotSongsAndArtists> _getHomeHotSongsAndArtists(int limit);
    QCoro::Task<ServiceResult<HotSongsAndArtists>> getHomeHotSongsAndArtists(int limit)
    {
        return serviceResultOf(_getHomeHotSongsAndArtists(limit));
    }
    // The synthetic artists of the songs, in the order of their first song, at most limit.
    static QList<AppleMusicItem> _hotArtistsFromSongs(const QList<AppleMusicItem> &songs, int limit);
    // The storefront chart's playlists; the charts' playlists only after an empty answer.
    QCoro::Task<QList<AppleMusicItem>> _getHomeTopicRecommendations(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getHomeTopicRecommendations(int limit, int offset = 0)
    {
        return serviceResultOf(_getHomeTopicRecommendations(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> _getHomePersonalizedRecommendations(int limit = 12);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getHomePersonalizedRecommendations(int limit = 12)
    {
        return serviceResultOf(_getHomePersonalizedRecommendations(limit));
    }
    QCoro::Task<QList<AppleMusicItem>> _getHomeGenres();
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getHomeGenres() { return serviceResultOf(_getHomeGenres()); }
    // The genres, each with artwork found by search when Apple gives none; six searches at once.
    QCoro::Task<QList<AppleMusicItem>> _getGenresWithArtwork();
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getGenresWithArtwork() { return serviceResultOf(_getGenresWithArtwork()); }
    // At most 15 items of the first chart type that has any, else of a search by the name.
    QCoro::Task<QList<AppleMusicItem>> _getHomeGenrePreview(QString genreId, QString genreName);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getHomeGenrePreview(QString genreId, QString genreName)
    {
        return serviceResultOf(_getHomeGenrePreview(genreId, genreName));
    }
    // Never fails after the token check: failed parts give nothing.
    QCoro::Task<QList<AppleMusicItem>> _getGenreSectionContent(QString genreId, QString genreName, int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getGenreSectionContent(QString genreId, QString genreName, int limit, int offset = 0)
    {
        return serviceResultOf(_getGenreSectionContent(genreId, genreName, limit, offset));
    }

    static Json _extractChartDataByType(const Json &answer, const QString &type);
    static bool _isPrimaryDisplayType(const AppleMusicItem &item);
    static QList<AppleMusicItem> _interleaveDistinctItems(const QList<QList<AppleMusicItem>> &lists, int limit);
    static QString _buildGenreArtworkCacheKey(const AppleMusicItem &item);
    static AppleMusicItem _copyItemWithArtwork(const AppleMusicItem &item, const QString &artworkUrl);
    QCoro::Task<AppleMusicItem> _enrichGenreArtwork(AppleMusicItem item);
    // The empty text when nothing is found or the search fails.
    QCoro::Task<QString> _fetchGenreArtworkBySearch(QString title);

    // Weekly Top-100 and city charts.
    QCoro::Task<QList<AppleMusicItem>> _getRankingWeekly(int limit);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getRankingWeekly(int limit) { return serviceResultOf(_getRankingWeekly(limit)); }
    // Logged and empty on a failed request; the token check's error passes on.
    QCoro::Task<QList<AppleMusicItem>> _fetchPlaylistsByIds(QStringList ids, QString storefront);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> fetchPlaylistsByIds(QStringList ids, QString storefront)
    {
        return serviceResultOf(_fetchPlaylistsByIds(ids, storefront));
    }
    QCoro::Task<QList<AppleMusicItem>> _getRankingCityCharts(int limit);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getRankingCityCharts(int limit)
    {
        return serviceResultOf(_getRankingCityCharts(limit));
    }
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
    QCoro::Task<AppleMusicSearchResult> _searchCatalog(QString term, int limit);
    QCoro::Task<ServiceResult<AppleMusicSearchResult>> searchCatalog(QString term, int limit)
    {
        return serviceResultOf(_searchCatalog(term, limit));
    }
    // At most ten distinct songs (by resolved song id).
    QCoro::Task<QList<AppleMusicTrackItem>> _searchCatalogSongs(QString term);
    QCoro::Task<ServiceResult<QList<AppleMusicTrackItem>>> searchCatalogSongs(QString term)
    {
        return serviceResultOf(_searchCatalogSongs(term));
    }
    // At most ten completion texts, in the order the answer holds them.
    QCoro::Task<QStringList> _getSearchHints(QString term);
    QCoro::Task<ServiceResult<QStringList>> getSearchHints(QString term) { return serviceResultOf(_getSearchHints(term)); }
    static QStringList searchPrimaryTypes();
    static QStringList searchCoreTypes();

    // Album, playlist and artist details. After the developer-token check these never fail:
    // each failed request is logged and gives its fallback, an empty list or nothing.
    QCoro::Task<QList<AppleMusicTrackItem>> _getAlbumTracks(QString albumId);
    QCoro::Task<ServiceResult<QList<AppleMusicTrackItem>>> getAlbumTracks(QString albumId)
    {
        return serviceResultOf(_getAlbumTracks(albumId));
    }
    // The storefront goes into the path as passed.
    QCoro::Task<QList<AppleMusicTrackItem>> _getPlaylistTracks(QString playlistId, QString storefront);
    QCoro::Task<ServiceResult<QList<AppleMusicTrackItem>>> getPlaylistTracks(QString playlistId, QString storefront)
    {
        return serviceResultOf(_getPlaylistTracks(playlistId, storefront));
    }
    QCoro::Task<std::optional<AppleMusicItem>> _getPlaylistDetail(QString playlistId, QString storefront);
    QCoro::Task<ServiceResult<std::optional<AppleMusicItem>>> getPlaylistDetail(QString playlistId, QString storefront)
    {
        return serviceResultOf(_getPlaylistDetail(playlistId, storefront));
    }
    // The reads run one after another; progress (when given) hears the detail as it grows, from
    // the artist and the latest release on, so a page can show each part as it arrives.
    using ArtistDetailProgress = std::function<void(const AppleMusicArtistDetailData &)>;
    QCoro::Task<AppleMusicArtistDetailData> _getArtistDetail(QString artistId, QString artistName, QString artworkUrl,
                                                            ArtistDetailProgress progress = {});
    QCoro::Task<ServiceResult<AppleMusicArtistDetailData>> getArtistDetail(QString artistId, QString artistName, QString artworkUrl,
                                                                          ArtistDetailProgress progress = {})
    {
        return serviceResultOf(_getArtistDetail(artistId, artistName, artworkUrl, progress));
    }
    // Pages of tracks (1..300 in all) until a page comes back short; failures pass on. The path
    // is given as its segments.
    QCoro::Task<QList<AppleMusicTrackItem>> _getTrackCollection(int most, int pageSize, int offset, QStringList path, bool withUserToken = false);
    QCoro::Task<QList<AppleMusicItem>> _getArtistRelationItems(QString artistId, int limit, QString relation);
    static bool _isSyntheticArtistId(const QString &id);
    static QList<AppleMusicItem> _mergeDistinctItems(const QList<QList<AppleMusicItem>> &lists, int limit);
    static AppleMusicItem _buildArtistFallbackItem(const QString &id, const QString &name, const QString &artwork);

    // The user's library. Every operation needs both tokens (the missing one's error passes on
    // before anything is sent); a failed request is logged and gives the empty result or false.
    QCoro::Task<QList<AppleMusicTrackItem>> _getLibrarySongs(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicTrackItem>>> getLibrarySongs(int limit, int offset = 0)
    {
        return serviceResultOf(_getLibrarySongs(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> _getLibraryAlbums(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getLibraryAlbums(int limit, int offset = 0)
    {
        return serviceResultOf(_getLibraryAlbums(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> _getLibraryArtists(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getLibraryArtists(int limit, int offset = 0)
    {
        return serviceResultOf(_getLibraryArtists(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> _getLibraryPlaylists(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getLibraryPlaylists(int limit, int offset = 0)
    {
        return serviceResultOf(_getLibraryPlaylists(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> _getLibraryRecentlyAdded(int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getLibraryRecentlyAdded(int offset = 0)
    {
        return serviceResultOf(_getLibraryRecentlyAdded(offset));
    }
    QCoro::Task<QString> _getUserDisplayName();
    QCoro::Task<ServiceResult<QString>> getUserDisplayName() { return serviceResultOf(_getUserDisplayName()); }
    QCoro::Task<bool> _addCatalogResourceToLibrary(QString id, QString type);
    QCoro::Task<ServiceResult<bool>> addCatalogResourceToLibrary(QString id, QString type)
    {
        return serviceResultOf(_addCatalogResourceToLibrary(id, type));
    }
    QCoro::Task<bool> _addSongToLibrary(QString id);
    QCoro::Task<ServiceResult<bool>> addSongToLibrary(QString id) { return serviceResultOf(_addSongToLibrary(id)); }
    QCoro::Task<bool> _addAlbumToLibrary(QString id);
    QCoro::Task<ServiceResult<bool>> addAlbumToLibrary(QString id) { return serviceResultOf(_addAlbumToLibrary(id)); }
    QCoro::Task<bool> _addArtistToLibrary(QString id);
    QCoro::Task<ServiceResult<bool>> addArtistToLibrary(QString id) { return serviceResultOf(_addArtistToLibrary(id)); }
    QCoro::Task<bool> _addPlaylistToLibrary(QString id);
    QCoro::Task<ServiceResult<bool>> addPlaylistToLibrary(QString id) { return serviceResultOf(_addPlaylistToLibrary(id)); }
    QCoro::Task<bool> _addSongsToLibraryPlaylist(QString playlistId, QStringList songIds);
    QCoro::Task<ServiceResult<bool>> addSongsToLibraryPlaylist(QString playlistId, QStringList songIds)
    {
        return serviceResultOf(_addSongsToLibraryPlaylist(playlistId, songIds));
    }
    QCoro::Task<QList<AppleMusicItem>> _getLibraryItemCollection(int limit, int offset, QStringList path, QString label);
    QCoro::Task<bool> _postSongsToLibraryPlaylist(QString type, QString playlistId, QStringList songIds);
    static Json _extractRecentlyAddedData(const Json &reply);
    static std::optional<QString> _normalizeLibraryResourceType(const QString &type);
    static void _ensureLibraryTokens();

    // The same library reads for the favourites, but every failure reaches the caller (the
    // recently-added address falls back once on 404 or 405); library artists without artwork
    // get the catalogue's, looked up by name four at a time and remembered for the process.
    QCoro::Task<QList<AppleMusicTrackItem>> _getLibrarySongsStrict(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicTrackItem>>> getLibrarySongsStrict(int limit, int offset = 0)
    {
        return serviceResultOf(_getLibrarySongsStrict(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> _getLibraryAlbumsStrict(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getLibraryAlbumsStrict(int limit, int offset = 0)
    {
        return serviceResultOf(_getLibraryAlbumsStrict(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> _getLibraryPlaylistsStrict(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getLibraryPlaylistsStrict(int limit, int offset = 0)
    {
        return serviceResultOf(_getLibraryPlaylistsStrict(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> _getLibraryArtistsStrict(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getLibraryArtistsStrict(int limit, int offset = 0)
    {
        return serviceResultOf(_getLibraryArtistsStrict(limit, offset));
    }
    QCoro::Task<QList<AppleMusicItem>> _getLibraryRecentlyAddedStrict(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getLibraryRecentlyAddedStrict(int limit, int offset = 0)
    {
        return serviceResultOf(_getLibraryRecentlyAddedStrict(limit, offset));
    }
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
