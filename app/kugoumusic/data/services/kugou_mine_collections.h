#pragma once

#include "kugoumusic/data/models/kugou_mine_counter_payload.h"
#include "kugoumusic/data/models/kugou_mine_favorite_models.h"
#include "kugoumusic/data/models/kugou_mine_playlist_models.h"
#include "kugoumusic/data/models/kugou_playlist_song_models.h"
#include "kugoumusic/data/services/kugou_signed_client.h"

#include <QtCore/QSet>

#include <functional>

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

// The signed-in user's collections: collected albums, followed singers, self-made and collected
// playlists, and the favourite songs with the states set in the app laid over them.
class KugouMineCollections : public virtual KugouSignedClient {
public:
    // The calls pages make. Each gives the reply's data or how the call failed: an expired login
    // as signedOut (its text "KugouAuthExpiredException: " and the message), a refused or unusable
    // reply with the message the service answered. Each runs the implementation of the same name
    // with a leading underscore, below, which raises; what it raises becomes the failure here and
    // nowhere else. The implementations raise ServiceError (signedOut for an expired login) or the
    // HTTP client's errors; a test's fake replaces them.
    QCoro::Task<ServiceResult<KugouMineFavoriteAlbumPayload>> fetchMineFavoriteAlbumList(int page, int size);
    QCoro::Task<ServiceResult<KugouMineFavoriteSingerPayload>> fetchMineFavoriteSingerList(int page, int size);
    QCoro::Task<ServiceResult<KugouMinePlaylistPayload>> fetchMineSelfPlaylists(int page = 1, int size = 50,
                                                                                bool includeFavoriteContainers = false);
    QCoro::Task<ServiceResult<KugouMinePlaylistPayload>> fetchMineFavoritePlaylists(int page = 1, int size = 12);
    QCoro::Task<ServiceResult<QList<KugouPlaylistSong>>> fetchFavoritePlaylistSongs(int page, QString playlistId, QString type);
    QCoro::Task<ServiceResult<KugouMineFavoriteSongsPayload>> fetchMineFavoriteSongs(int page = 1, int size = 12);

    // The signed-in user's collected albums and followed singers, a page at a time; signed out
    // the pages are empty and nothing is sent. The counters read page 1 (50 albums, 20 singers).
    virtual QCoro::Task<KugouMineFavoriteAlbumPayload> _fetchMineFavoriteAlbumList(int page, int size);
    virtual QCoro::Task<KugouMineCounterPayload> _fetchMineFavoriteAlbums(int page = 1, int size = 50);
    virtual QCoro::Task<KugouMineFavoriteSingerPayload> _fetchMineFavoriteSingerList(int page, int size);
    virtual QCoro::Task<KugouMineCounterPayload> _fetchMineFavoriteSingers(int page = 1, int size = 20);
    static KugouMineFavoriteAlbum _parseMineFavoriteAlbum(const Json &element);
    static KugouMineFavoriteSinger _parseMineFavoriteSinger(const Json &element);

    // The user's self-made playlists (the favourite containers hidden unless asked for, each
    // cover taken from the playlist's first song) and collected playlists, a page at a time;
    // signed out the pages are empty and nothing is sent.
    virtual QCoro::Task<KugouMinePlaylistPayload> _fetchMineSelfPlaylists(int page = 1, int size = 50,
                                                                         bool includeFavoriteContainers = false);
    virtual QCoro::Task<KugouMinePlaylistPayload> _fetchMineFavoritePlaylists(int page = 1, int size = 12);
    QCoro::Task<KugouMinePlaylistPayload> _fetchMinePlaylists(QString fallbackMessage, int page, QString path, int size,
                                                              bool includeFavoriteContainers = false);
    static KugouMinePlaylist _parseMinePlaylist(const Json &element);
    static QList<KugouMinePlaylist> _filterHiddenSelfPlaylists(const QList<KugouMinePlaylist> &playlists);
    static bool _isHiddenSelfPlaylist(const KugouMinePlaylist &playlist);
    static bool _isLikedFavoriteSongsPlaylist(const KugouMinePlaylist &playlist);
    static bool _isDefaultFavoriteSongsPlaylist(const KugouMinePlaylist &playlist);
    static bool _isDefaultFavoritePlaylist(const QString &name, const QString &extraId, const QString &id);
    static bool _isFavoriteContainerPlaylistName(const QString &name);
    // Same length and order; at most kCoverFetchesInFlight first-song reads run at once.
    QCoro::Task<QList<KugouMinePlaylist>> _hydrateSelfPlaylistCovers(QList<KugouMinePlaylist> playlists);
    static constexpr int kCoverFetchesInFlight = 6;
    // The album picture of the playlist's first song, or "" (never fails).
    QCoro::Task<QString> _fetchFirstSelfPlaylistSongCover(QString playlistId);
    static void _logMineSelfPlaylists(const Json &data, const Json &body, const QList<KugouMinePlaylist> &visible,
                                      const QList<KugouMinePlaylist> &parsed, qint64 total);
    // 40 songs a page of a user playlist ("self" or "other", "" meaning "other"); sent signed out too.
    virtual QCoro::Task<QList<KugouPlaylistSong>> _fetchFavoritePlaylistSongs(int page, QString playlistId, QString type);

    // The user's favourite songs: the songs of the favourite container (found among the
    // self-made playlists on every read), with the favourites and unfavourites made in the app
    // during the last five minutes laid over them. Signed out or without a container: empty.
    virtual QCoro::Task<KugouMineFavoriteSongsPayload> _fetchMineFavoriteSongs(int page = 1, int size = 12);
    QCoro::Task<std::optional<KugouMinePlaylist>> _resolveFavoriteSongsPlaylist();
    static bool _shouldUseDefaultFavoriteSongsPlaylist();
    static std::optional<KugouMinePlaylist> _findFavoriteSongsPlaylist(const QList<KugouMinePlaylist> &playlists, bool preferDefault);
    static void _logFavoriteSongsPlaylistMissing(const QList<KugouMinePlaylist> &playlists);
    static KugouPlaylistSong _parseFavoriteSong(const Json &element);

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
        QList<KugouPlaylistSong> songs;
        qint64 total = 0;
    };
    static constexpr qint64 kFavoriteOverrideLifetimeMs = 300000;
    static void _recordFavoriteSongOverride(bool isFavorite, const QString &songExtraId, const QString &songId);
    static std::optional<_FavoriteSongOverride> _favoriteSongOverrideFor(const QString &songId);
    static void _pruneExpiredFavoriteSongOverrides();
    static _FavoriteSongsOverrideResult _applyFavoriteSongOverrides(int page, const QList<KugouPlaylistSong> &serverSongs, qint64 total);
    static void _reconcileFavoriteSongOverrides(bool serverListComplete, const QSet<QString> &serverSongIds);
    // The monotonic milliseconds the overrides age on (a steady clock unless a test sets one;
    // an empty function restores it), and emptying the store between tests.
    static void _setFavoriteOverrideClock(std::function<qint64()> monotonicMs);
    static void _clearFavoriteSongOverrides();
};
