#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/data/services/apple_music_library.h"

#include <QtCore/QUrl>

#include <optional>

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

// The library reads of the favourites, which pass every failure on, with the catalogue's artwork
// found for library artists that have none.
class AppleMusicFavoriteLibrary : public virtual AppleMusicLibrary {
public:
    // The same library reads for the favourites, but every failure reaches the caller (the
    // recently-added address falls back once on 404 or 405); library artists without artwork
    // get the catalogue's, looked up by name four at a time and remembered for the process.
    QCoro::Task<QList<AppleMusicTrack>> _getLibrarySongsStrict(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicTrack>>> getLibrarySongsStrict(int limit, int offset = 0)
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
};
