#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/data/services/apple_music_api_client.h"

#include <optional>

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

// The user's library as the pages show it: songs, albums, artists, playlists and the recently
// added, the display name, and catalogue items added to the library or to a library playlist.
class AppleMusicLibrary : public virtual AppleMusicApiClient {
public:
    // "limit", and "offset" when past the first item: the paging of every library and favourites list.
    static Query _pageQuery(int limit, int offset);

    // The user's library. Every operation needs both tokens (the missing one's error passes on
    // before anything is sent); a failed request is logged and gives the empty result or false.
    QCoro::Task<QList<AppleMusicTrack>> _getLibrarySongs(int limit, int offset = 0);
    QCoro::Task<ServiceResult<QList<AppleMusicTrack>>> getLibrarySongs(int limit, int offset = 0)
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
    // One kind of the library ("albums", "artists", "playlists"), a page of it.
    QCoro::Task<QList<AppleMusicItem>> _getLibraryItemCollection(int limit, int offset, QString kind);
    QCoro::Task<bool> _postSongsToLibraryPlaylist(QString type, QString playlistId, QStringList songIds);
    static Json _extractRecentlyAddedData(const Json &reply);
    static std::optional<QString> _normalizeLibraryResourceType(const QString &type);
    static void _ensureLibraryTokens();
};
