#pragma once

#include "kugoumusic/data/constants/kugou_bi_constants.h"
#include "kugoumusic/data/models/kugou_favorite_state.h"
#include "kugoumusic/data/services/kugou_mine_collections.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

// Favourites and playlists changed by the user, and whether a song, album, playlist or singer is
// a favourite.
class KugouFavoriteActions : public virtual KugouMineCollections {
public:
    // The calls pages make. Each gives the reply's data or how the call failed: an expired login
    // as signedOut (its text "KugouAuthExpiredException: " and the message), a refused or unusable
    // reply with the message the service answered. Each runs the implementation of the same name
    // with a leading underscore, below, which raises; what it raises becomes the failure here and
    // nowhere else. The implementations raise ServiceError (signedOut for an expired login) or the
    // HTTP client's errors; a test's fake replaces them.
    QCoro::Task<ServiceResult<KugouFavoriteState>> setSongFavorite(bool favorite, QString songExtraId, QString songId);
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
    QCoro::Task<std::optional<KugouMineFavoriteAlbum>> _findFavoriteAlbumById(QString albumId);
    QCoro::Task<std::optional<KugouMinePlaylist>> _findFavoritePlaylistById(QString playlistId);
    QCoro::Task<std::optional<KugouMineFavoriteSinger>> _findFavoriteSingerById(QString singerId);
    QCoro::Task<Json> _operateAlbumFavorite(QString albumExtraId, QString albumId, int cmd, QString fallbackMessage);
    QCoro::Task<Json> _operatePlaylistFavorite(int cmd, QString fallbackMessage, QString playlistExtraId, QString playlistId);
    // The override of the song first, then the user's favourite pages; signed out: not favourite.
    virtual QCoro::Task<KugouFavoriteState> _fetchSongFavoriteState(QString songId);
    // At most 40 pages of 50.
    QCoro::Task<std::optional<KugouPlaylistSong>> _findFavoriteSongById(QString songId);
    QCoro::Task<> _operateMineSongFavorite(int cmd, QString fallbackMessage, QString playlistId, QString songExtraId, QString songId);
    QCoro::Task<> _operateSingerFavorite(int cmd, QString fallbackMessage, QString singerId);
    // One favourite operation on a kind of item ("Album" logs as [AlbumFavoriteOper]): cmd 1 adds,
    // 2 removes; the ids are sent and logged in their order.
    QCoro::Task<Json> _operateFavorite(QString kind, const char *path, int cmd, QString fallbackMessage,
                                       QList<std::pair<const char *, QString>> ids);
    // The signed request of the favourite operations: error_code (or code) 0 alone is success.
    QCoro::Task<Json> _postFavoriteOperationWithSignature(QString fallbackMessage, QString path, Json payload);
    static void _reportFavoriteBi(QString api, bool favorite, QString keyword, QString resourceId, QString resourceType,
                                  KugouBiPage page, QString requestId);
};
