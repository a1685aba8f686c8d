#pragma once

#include "applemusic/data/services/apple_music_api_client.h"

#include <QtCore/QHash>

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

// The home page's charts, recommendations and genres, with the genre artwork found by search
// remembered per instance.
class AppleMusicHomeCatalog : public virtual AppleMusicApiClient {
public:
    QHash<QString, QString> &genreArtworkCache() { return m_genreArtworkCache; }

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
    // The item's catalogue fields with another artwork; its playability is a new record's.
    static AppleMusicItem _copyItemWithArtwork(const AppleMusicItem &item, const QString &artworkUrl);
    QCoro::Task<AppleMusicItem> _enrichGenreArtwork(AppleMusicItem item);
    // The empty text when nothing is found or the search fails.
    QCoro::Task<QString> _fetchGenreArtworkBySearch(QString title);

private:
    QHash<QString, QString> m_genreArtworkCache;
};
