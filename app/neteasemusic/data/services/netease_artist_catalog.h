#pragma once

#include "neteasemusic/data/models/netease_artist_detail.h"
#include "neteasemusic/data/services/netease_details_catalog.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// An artist's detail and songs, found by id or by the name's variants.
class NetEaseArtistCatalog : public virtual NetEaseDetailsCatalog {
public:
    // ---- Artists ----
    // The first 30 songs and up to 30 albums; a known id is tried before the name's variants.
    QCoro::Task<ServiceResult<NetEaseArtistDetail>> getArtistDetail(QString id, QString name, QString coverUrl)
    {
        return serviceResultOf(_getArtistDetail(id, name, coverUrl));
    }
    QCoro::Task<ServiceResult<QList<NetEasePlaylistSong>>> getArtistSongs(QString id, QString name, int offset)
    {
        return serviceResultOf(_getArtistSongs(id, name, offset));
    }
    QCoro::Task<QList<NetEasePlaylistSong>> _fetchArtistSongs(QString id, QString name, int offset, QString accessToken);
    QCoro::Task<QList<NetEaseCard>> _fetchArtistAlbums(QString id, QString name, QString accessToken);
    // The name, the text before the first "/" and before the first "、", blanks and repeats dropped.
    static QStringList _artistNameVariants(const QString &name);
    static QStringList _buildArtistQueryPayloads(const QString &id, const QString &name);
    static QStringList _buildArtistSongQueryPayloads(const QString &id, const QString &name, int limit, int offset);
    static QList<NetEaseCard> _parseArtistAlbumCardsFromResponse(const Json &answer, const QString &name);
    static QList<NetEasePlaylistSong> _extractArtistSongsFromResponse(const Json &answer);
    QCoro::Task<QString> _resolveArtistIdBySearch(QString name);
    static QString _buildArtistDescriptionFallback(int albumCount, const QString &name, int songCount);

    // The calls above, raising their failures; the public ones give them as results.
    QCoro::Task<NetEaseArtistDetail> _getArtistDetail(QString id, QString name, QString coverUrl);
    QCoro::Task<QList<NetEasePlaylistSong>> _getArtistSongs(QString id, QString name, int offset);
};
