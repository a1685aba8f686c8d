#pragma once

#include "neteasemusic/data/services/netease_open_api_client.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

// Song, artist and album search, and the card readers the other parts share.
class NetEaseSearchCatalog : public virtual NetEaseOpenApiClient {
public:
    // ---- Search and cards ----
    QCoro::Task<ServiceResult<QList<NetEaseCard>>> searchSongs(QString keyword, int limit)
    {
        return serviceResultOf(_searchSongs(keyword, limit));
    }
    QCoro::Task<ServiceResult<QList<NetEaseCard>>> searchArtists(QString keyword, int limit)
    {
        return serviceResultOf(_searchArtists(keyword, limit));
    }
    QCoro::Task<ServiceResult<QList<NetEaseCard>>> searchAlbums(QString keyword, int limit, int offset = 0)
    {
        return serviceResultOf(_searchAlbums(keyword, limit, offset));
    }
    static std::optional<NetEaseCard> _mapSongRecordToCard(const Json &record, const QString &resourceType);
    // A card with the record's id and name as its title; none when either is empty.
    static std::optional<Card> _namedCard(const Json &record);
    static std::optional<NetEaseCard> _mapSearchArtistToCard(const Json &record);
    static std::optional<NetEaseCard> _mapSearchAlbumToCard(const Json &record);
    static QString _resolveOpenApiSongId(const Json &record, const Json &extData);
    static QString _resolveImageUrl(const Json &record, const QList<const Json *> &extraCandidates = {});
    static QString _extractUrlText(const Json *value);
    static QString _normalizeImageUrl(const QString &text);
    static QString _resolveAlbumArtistName(const Json &record);
    static QList<NetEaseCard> _deduplicateCards(const QList<NetEaseCard> &cards, int limit);
    static QString _normalizeForMatch(const QString &text);
    QCoro::Task<QString> _resolveAlbumIdBySearch(QString albumName, QString artistName);
    // The calls above, raising their failures; the public ones give them as results.
    QCoro::Task<QList<NetEaseCard>> _searchSongs(QString keyword, int limit);
    QCoro::Task<QList<NetEaseCard>> _searchArtists(QString keyword, int limit);
    QCoro::Task<QList<NetEaseCard>> _searchAlbums(QString keyword, int limit, int offset);

private:
    QCoro::Task<QList<NetEaseCard>> _search(QString what, QString path, QString keyword, int limit, int offset);
};
