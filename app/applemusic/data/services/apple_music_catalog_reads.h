#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/data/models/apple_music_artist_detail.h"
#include "applemusic/data/models/apple_music_search_payload.h"
#include "applemusic/data/services/apple_music_ranking_catalog.h"

#include <functional>
#include <optional>

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

// Catalogue search and the album, playlist and artist details.
class AppleMusicCatalogReads : public virtual AppleMusicRankingCatalog {
public:
    // Catalogue search on the storefront "cn". A blank term sends nothing and gives the empty
    // result; failures pass on, except one retry with the core types after an HTTP error status
    // on the first page.
    QCoro::Task<AppleMusicSearchPayload> _searchCatalog(QString term, int limit);
    QCoro::Task<ServiceResult<AppleMusicSearchPayload>> searchCatalog(QString term, int limit)
    {
        return serviceResultOf(_searchCatalog(term, limit));
    }
    // At most ten distinct songs (by resolved song id).
    QCoro::Task<QList<AppleMusicTrack>> _searchCatalogSongs(QString term);
    // At most ten completion texts, in the order the answer holds them.
    QCoro::Task<QStringList> _getSearchHints(QString term);
    QCoro::Task<ServiceResult<QStringList>> getSearchHints(QString term) { return serviceResultOf(_getSearchHints(term)); }
    static QStringList searchPrimaryTypes();
    static QStringList searchCoreTypes();

    // Album, playlist and artist details. After the developer-token check these never fail:
    // each failed request is logged and gives its fallback, an empty list or nothing.
    QCoro::Task<QList<AppleMusicTrack>> _getAlbumTracks(QString albumId);
    QCoro::Task<ServiceResult<QList<AppleMusicTrack>>> getAlbumTracks(QString albumId)
    {
        return serviceResultOf(_getAlbumTracks(albumId));
    }
    // The storefront goes into the path as passed.
    QCoro::Task<QList<AppleMusicTrack>> _getPlaylistTracks(QString playlistId, QString storefront);
    QCoro::Task<ServiceResult<QList<AppleMusicTrack>>> getPlaylistTracks(QString playlistId, QString storefront)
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
    using ArtistDetailProgress = std::function<void(const AppleMusicArtistDetail &)>;
    QCoro::Task<AppleMusicArtistDetail> _getArtistDetail(QString artistId, QString artistName, QString artworkUrl,
                                                            ArtistDetailProgress progress = {});
    QCoro::Task<ServiceResult<AppleMusicArtistDetail>> getArtistDetail(QString artistId, QString artistName, QString artworkUrl,
                                                                          ArtistDetailProgress progress = {})
    {
        return serviceResultOf(_getArtistDetail(artistId, artistName, artworkUrl, progress));
    }
    QCoro::Task<QList<AppleMusicItem>> _getArtistRelationItems(QString artistId, int limit, QString relation);
    static bool _isSyntheticArtistId(const QString &id);
    static AppleMusicItem _buildArtistFallbackItem(const QString &id, const QString &name, const QString &artwork);
};
