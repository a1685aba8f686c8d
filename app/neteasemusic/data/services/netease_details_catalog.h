#pragma once

#include "neteasemusic/data/models/netease_playlist_detail.h"
#include "neteasemusic/data/services/netease_home_catalogue.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// Playlist, chart and album details, the playlist categories, playlist search, the hot keywords
// and the roaming and heart-mode songs.
class NetEaseDetailsCatalog : public virtual NetEaseHomeCatalogue {
public:
    // ---- Playlists, albums and charts ----
    QCoro::Task<ServiceResult<NetEasePlaylistDetail>> getPlaylistSongsPage(QString playlistId, int offset, std::optional<CancelToken> cancelToken,
                                                                           QString fallbackCoverUrl, std::optional<QString> fallbackSubtitle,
                                                                           QString title)
    {
        return serviceResultOf(_getPlaylistSongsPage(playlistId, offset, cancelToken, fallbackCoverUrl, fallbackSubtitle, title));
    }
    QCoro::Task<ServiceResult<NetEasePlaylistDetail>> getPlaylistMetadata(QString playlistId, std::optional<CancelToken> cancelToken,
                                                                          QString fallbackCoverUrl, std::optional<QString> fallbackSubtitle,
                                                                          QString fallbackTitle)
    {
        return serviceResultOf(_getPlaylistMetadata(playlistId, cancelToken, fallbackCoverUrl, fallbackSubtitle, fallbackTitle));
    }
    QCoro::Task<ServiceResult<NetEasePlaylistDetail>> getAlbumDetail(QString albumId, QString title, QString artist, QString coverUrl, int offset)
    {
        return serviceResultOf(_getAlbumDetail(albumId, title, artist, coverUrl, offset));
    }
    // The whole playlist or chart, up to 500 songs. A blank id fails before any request.
    QCoro::Task<ServiceResult<NetEasePlaylistDetail>> getPlaylistDetail(QString playlistId, QString title, QString subtitle, QString coverUrl)
    {
        return serviceResultOf(_getPlaylistDetail(playlistId, title, subtitle, coverUrl));
    }
    static std::optional<NetEasePlaylistSong> _mapPlaylistSongRecord(const Json &record, const QString &fallbackCoverUrl);
    static QList<NetEasePlaylistSong> _deduplicatePlaylistSongs(const QList<NetEasePlaylistSong> &songs);
    static QString _resolveSongArtistName(const Json &record);
    static QString _resolveAlbumArtistNameFromDetail(const Json &album);
    static std::optional<QString> _formatDateFromMillis(qint64 milliseconds);
    // The row key of a song without an id: "song_" and a fixed 32-bit FNV-1a hash of the name.
    static QString _syntheticSongId(const QString &name);
    QCoro::Task<std::optional<NetEasePlaylistDetail>> _buildAlbumDetailFromStyleSongs(QString title, QString artist, QString coverUrl);
    static NetEasePlaylistDetail _buildFallbackAlbumDetail(const QString &id, const QString &title, const QString &artist,
                                                           const QString &coverUrl);
    static NetEasePlaylistDetail _buildFallbackPlaylistDetail(const QString &coverUrl, const QString &subtitle, const QString &id,
                                                              const QString &title);

    // ---- Categories, search and keywords ----
    QCoro::Task<ServiceResult<QStringList>> getPlaylistSquareCategories() { return serviceResultOf(_getPlaylistSquareCategories()); }
    static QStringList _orderPlaylistSquareCategoriesForDisplay(const QStringList &names);
    QCoro::Task<ServiceResult<Cards>> getPlaylistsByTag(int offset, QString tag)
    {
        return serviceResultOf(_getPlaylistsByTag(offset, tag));
    }
    QCoro::Task<ServiceResult<Cards>> searchPlaylists(QString keyword, int limit)
    {
        return serviceResultOf(_searchPlaylists(keyword, limit));
    }
    static std::optional<Card> _mapSearchPlaylistToCard(const Json &record);
    // Never fails: an empty list instead.
    QCoro::Task<ServiceResult<QStringList>> getHotSearchKeywords() { return serviceResultOf(_getHotSearchKeywords()); }
    QCoro::Task<ServiceResult<Cards>> getRecommendPlaylistGridCards() { return serviceResultOf(_getRecommendPlaylistGridCards()); }
    QCoro::Task<Cards> _fetchRecommendPlaylistGridCards(QString accessToken);
    QCoro::Task<ServiceResult<Cards>> getPrivateRoamSongs() { return serviceResultOf(_getPrivateRoamSongs()); }
    QCoro::Task<ServiceResult<Cards>> getQuickHeartModeSongs() { return serviceResultOf(_getQuickHeartModeSongs()); }

    // The calls above, raising their failures; the public ones give them as results.
    QCoro::Task<NetEasePlaylistDetail> _getPlaylistSongsPage(QString playlistId, int offset, std::optional<CancelToken> cancelToken,
                                                             QString fallbackCoverUrl, std::optional<QString> fallbackSubtitle, QString title);
    QCoro::Task<NetEasePlaylistDetail> _getPlaylistMetadata(QString playlistId, std::optional<CancelToken> cancelToken, QString fallbackCoverUrl,
                                                            std::optional<QString> fallbackSubtitle, QString fallbackTitle);
    QCoro::Task<NetEasePlaylistDetail> _getAlbumDetail(QString albumId, QString title, QString artist, QString coverUrl, int offset);
    QCoro::Task<NetEasePlaylistDetail> _getPlaylistDetail(QString playlistId, QString title, QString subtitle, QString coverUrl);
    QCoro::Task<QStringList> _getPlaylistSquareCategories();
    QCoro::Task<Cards> _getPlaylistsByTag(int offset, QString tag);
    QCoro::Task<Cards> _searchPlaylists(QString keyword, int limit);
    QCoro::Task<QStringList> _getHotSearchKeywords();
    QCoro::Task<Cards> _getRecommendPlaylistGridCards();
    QCoro::Task<Cards> _getPrivateRoamSongs();
    QCoro::Task<Cards> _getQuickHeartModeSongs();
};
