#pragma once

#include "neteasemusic/data/services/netease_search_catalog.h"

#include <functional>

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

// The signed-in user's playlists and albums: created and collected ones read, songs added,
// collections changed and the collected state of a detail page.
class NetEaseLibrary : public virtual NetEaseSearchCatalog {
public:
    // ---- The user's library ----
    QCoro::Task<ServiceResult<QList<NetEaseCard>>> getMineCreatedPlaylists(int limit, int offset, bool excludeHeartPlaylist = false)
    {
        return serviceResultOf(_getMineCreatedPlaylists(limit, offset, excludeHeartPlaylist));
    }
    QCoro::Task<ServiceResult<QList<NetEaseCard>>> getMineCollectedPlaylists(int limit, int offset)
    {
        return serviceResultOf(_getMineCollectedPlaylists(limit, offset));
    }
    QCoro::Task<ServiceResult<QList<NetEaseCard>>> getMineCollectedAlbums(int limit, int offset)
    {
        return serviceResultOf(_getMineCollectedAlbums(limit, offset));
    }
    QCoro::Task<ServiceResult<void>> collectSongToPlaylist(QString playlistId, QString songId)
    {
        return serviceResultOf(_collectSongToPlaylist(playlistId, songId));
    }
    QCoro::Task<ServiceResult<void>> addSongToLikedMusic(QString songId) { return serviceResultOf(_addSongToLikedMusic(songId)); }
    QCoro::Task<ServiceResult<bool>> getDetailCollectedState(QString id, QString type, QString name)
    {
        return serviceResultOf(_getDetailCollectedState(id, type, name));
    }
    QCoro::Task<ServiceResult<bool>> toggleDetailCollectedState(QString id, QString type, QString name)
    {
        return serviceResultOf(_toggleDetailCollectedState(id, type, name));
    }
    QCoro::Task<> _collectPlaylistByOpenApi(QString id);
    QCoro::Task<> _uncollectPlaylistByOpenApi(QString id);
    QCoro::Task<> _collectAlbumByOpenApi(QString id);
    QCoro::Task<> _uncollectAlbumByOpenApi(QString id);
    QCoro::Task<QList<NetEaseCard>> _fetchMinePlaylists(int limit, int offset, QString path, QString accessToken);
    QCoro::Task<QList<NetEaseCard>> _fetchMineAlbums(int limit, int offset, QString accessToken);
    QCoro::Task<QString> _fetchStarPlaylistId(QString accessToken);
    QCoro::Task<QList<NetEaseCard>> _stripHeartPlaylistFromCreatedList(QList<NetEaseCard> cards, QString accessToken);
    static bool _looksLikeHeartPlaylistTitle(const QString &title);
    static std::optional<NetEaseCard> _mapMinePlaylistRecordToCard(const Json &record);
    static std::optional<NetEaseCard> _mapMineAlbumRecordToCard(const Json &record);
    static qint64 _firstNonNegativeInt(std::initializer_list<const Json *> values);
    static bool _isCollectedCardMatched(const NetEaseCard &card, const QString &id, const QString &name);
    using PageSource = std::function<QCoro::Task<QList<NetEaseCard>>(int limit, int offset)>;
    QCoro::Task<bool> _queryRemoteCollectedCards(PageSource fetchPage, QString id, QString label, QString name);
    // The calls above, raising their failures; the public ones give them as results.
    QCoro::Task<QList<NetEaseCard>> _getMineCreatedPlaylists(int limit, int offset, bool excludeHeartPlaylist);
    QCoro::Task<QList<NetEaseCard>> _getMineCollectedPlaylists(int limit, int offset);
    QCoro::Task<QList<NetEaseCard>> _getMineCollectedAlbums(int limit, int offset);
    QCoro::Task<> _collectSongToPlaylist(QString playlistId, QString songId);
    QCoro::Task<> _addSongToLikedMusic(QString songId);
    QCoro::Task<bool> _getDetailCollectedState(QString id, QString type, QString name);
    QCoro::Task<bool> _toggleDetailCollectedState(QString id, QString type, QString name);
};
