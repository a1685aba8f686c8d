#include "applemusic/data/services/apple_music_catalog_reads.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "core/utils/error_text.h"
#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"

#include <QtCore/QSet>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using Query = AppleMusicCatalogReads::Query;

namespace {

const QString kDetailTag = QStringLiteral("[AppleMusicService] ");

QStringList cnPath(std::initializer_list<QString> rest)
{
    QStringList path{QStringLiteral("v1"), QStringLiteral("catalog"), QString::fromLatin1(AppleMusicCatalogReads::kStorefront)};
    for (const QString &segment : rest)
        path.append(segment);
    return path;
}

// A relation such as "view/top-songs" is two path segments.
QStringList relationSegments(const QString &relation) { return relation.split(u'/', Qt::SkipEmptyParts); }

// Lists and objects past the parser's depth hold no hints.
void collectHintTexts(const Json &value, QStringList &texts, QSet<QString> &seen, int depth = 0)
{
    if ((value.is_object() || value.is_array()) && depth >= kJsonNestingLimit)
        return;
    if (value.is_object()) {
        for (const auto &entry : value.items())
            collectHintTexts(entry.value(), texts, seen, depth + 1);
    } else if (value.is_array()) {
        for (const Json &element : value)
            collectHintTexts(element, texts, seen, depth + 1);
    } else if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>());
        if (!seen.contains(text)) {
            seen.insert(text);
            texts.append(text);
        }
    }
}

Query searchQuery(const QString &term, const QStringList &types, int pageSize, int offset)
{
    return Query{{QStringLiteral("term"), term},
                 {QStringLiteral("types"), types.join(u',')},
                 {QStringLiteral("limit"), QString::number(pageSize)},
                 {QStringLiteral("offset"), QString::number(offset)}};
}

void logSearchFallback(const QString &failure)
{
    LogUtils::d(kDetailTag + QStringLiteral("search primary types failed, fallback to core types storefront=")
                + QString::fromLatin1(AppleMusicCatalogReads::kStorefront) + QStringLiteral(" error=") + failure);
}

} // namespace

// Search

QStringList AppleMusicCatalogReads::searchPrimaryTypes()
{
    return {QStringLiteral("songs"), QStringLiteral("albums"), QStringLiteral("artists"), QStringLiteral("playlists"),
            QStringLiteral("music-videos"), QStringLiteral("stations")};
}

QStringList AppleMusicCatalogReads::searchCoreTypes()
{
    return {QStringLiteral("songs"), QStringLiteral("albums"), QStringLiteral("artists"), QStringLiteral("playlists")};
}

QCoro::Task<AppleMusicSearchPayload> AppleMusicCatalogReads::_searchCatalog(QString term, int limit)
{
    _ensureDeveloperToken();
    const QString trimmed = term.trimmed();
    if (trimmed.isEmpty())
        co_return AppleMusicSearchPayload::empty();
    const int wanted = qMax(1, limit);
    const QStringList primary = searchPrimaryTypes();
    QList<QList<AppleMusicItem>> lists(primary.size());
    QStringList types = primary;
    int offset = 0;
    const QStringList searchPath = cnPath({QStringLiteral("search")});
    while (offset < wanted) {
        const int pageSize = qMin(wanted - offset, 25);
        Query query = searchQuery(trimmed, types, pageSize, offset);
        Json answer;
        bool fallBack = false;
        QString failure;
        try {
            answer = co_await _get(searchPath, query);
        } catch (const ServiceError &error) {
            // Only a failed request of the very first page earns the retry with the core types.
            if (offset != 0 || types != primary || !_isRequestFailure(error.failure()))
                throw;
            fallBack = true;
            failure = errorText(error);
        }
        if (fallBack) {
            logSearchFallback(failure);
            types = searchCoreTypes();
            query = searchQuery(trimmed, types, pageSize, offset);
            answer = co_await _get(searchPath, query);
        }
        bool anything = false;
        for (qsizetype i = 0; i < primary.size(); ++i) {
            if (!types.contains(primary[i]))
                continue;
            const QList<AppleMusicItem> page = AppleMusicItem::fromApiList(_extractSearchDataByType(answer, primary[i]));
            anything = anything || !page.isEmpty();
            lists[i].append(page);
        }
        if (!anything)
            break;
        offset += pageSize;
    }
    AppleMusicSearchPayload result;
    QList<AppleMusicItem> all;
    for (QList<AppleMusicItem> &list : lists) {
        list = _buildBestMatchItems(list, wanted);
        all.append(list);
    }
    result.bestMatch = _buildBestMatchItems(all, wanted);
    result.songs = lists[0];
    result.albums = lists[1];
    result.artists = lists[2];
    result.playlists = lists[3];
    result.musicVideos = lists[4];
    co_return result;
}

QCoro::Task<QList<AppleMusicTrack>> AppleMusicCatalogReads::_searchCatalogSongs(QString term)
{
    _ensureDeveloperToken();
    const QString trimmed = term.trimmed();
    QList<AppleMusicTrack> kept;
    if (trimmed.isEmpty())
        co_return kept;
    constexpr int kLimit = 10;
    QSet<QString> seen;
    int offset = 0;
    while (offset < kLimit) {
        const int pageSize = qMin(kLimit - offset, 25);
        const QStringList path = cnPath({QStringLiteral("search")});
        const Query query = searchQuery(trimmed, QStringList(QStringLiteral("songs")), pageSize, offset);
        const Json answer = co_await _get(path, query);
        const QList<AppleMusicTrack> tracks = AppleMusicTrack::fromApiList(_extractSearchDataByType(answer, QStringLiteral("songs")));
        if (tracks.isEmpty())
            break;
        for (const AppleMusicTrack &track : tracks) {
            const QString id = track.resolvedSongId();
            if (id.isEmpty() || seen.contains(id))
                continue;
            seen.insert(id);
            kept.append(track);
        }
        offset += pageSize;
        if (tracks.size() < pageSize)
            break;
    }
    co_return kept.mid(0, kLimit);
}

QCoro::Task<QStringList> AppleMusicCatalogReads::_getSearchHints(QString term)
{
    _ensureDeveloperToken();
    const QString trimmed = term.trimmed();
    QStringList hints;
    if (trimmed.isEmpty())
        co_return hints;
    const QStringList path = cnPath({QStringLiteral("search"), QStringLiteral("hints")});
    const Query query{{QStringLiteral("term"), trimmed}, {QStringLiteral("limit"), QStringLiteral("10")}};
    const Json answer = co_await _get(path, query);
    const Json &results = AppleMusicItem::_member(answer, "results");
    if (results.is_null())
        co_return hints;
    QStringList distinct;
    QSet<QString> seen;
    collectHintTexts(results, distinct, seen);
    for (const QString &text : distinct) {
        const QString t = text.trimmed();
        if (!t.isEmpty())
            hints.append(t);
        if (hints.size() >= 10)
            break;
    }
    co_return hints;
}

// Details

QCoro::Task<QList<AppleMusicTrack>> AppleMusicApiClient::_getTrackCollection(int most, int pageSize, int offset, QStringList path,
                                                                               bool withUserToken)
{
    int wanted = qBound(1, most, 300);
    int running = qMax(0, offset);
    const int page = qMax(1, pageSize);
    QList<AppleMusicTrack> tracks;
    while (wanted > 0) {
        const int limit = qMin(wanted, page);
        Query query{{QStringLiteral("limit"), QString::number(limit)}};
        if (running > 0)
            query.append({QStringLiteral("offset"), QString::number(running)});
        const Json answer = co_await _get(path, query, true, withUserToken);
        const QList<AppleMusicTrack> got = AppleMusicTrack::fromApiList(_extractData(answer));
        tracks.append(got);
        running += limit;
        wanted -= limit;
        if (got.size() < limit)
            break;
    }
    co_return tracks;
}

QCoro::Task<QList<AppleMusicTrack>> AppleMusicCatalogReads::_getAlbumTracks(QString albumId)
{
    _ensureDeveloperToken();
    const QString id = albumId.trimmed();
    if (id.isEmpty())
        co_return QList<AppleMusicTrack>{};
    try {
        const QStringList path = cnPath({QStringLiteral("albums"), id, QStringLiteral("tracks")});
        QList<AppleMusicTrack> tracks = co_await _getTrackCollection(200, 300, 0, path);
        if (!tracks.isEmpty())
            co_return tracks;
    } catch (const std::exception &error) {
        LogUtils::d(kDetailTag + QStringLiteral("album tracks catalog fallback album=") + id + QStringLiteral(" error=") + errorText(error));
    }
    if (!AppleMusicLocalConfig::hasMusicUserToken())
        co_return QList<AppleMusicTrack>{};
    try {
        const QStringList path{QStringLiteral("v1"), QStringLiteral("me"), QStringLiteral("library"), QStringLiteral("albums"), id, QStringLiteral("tracks")};
        co_return co_await _getTrackCollection(200, 100, 0, path, true);
    } catch (const std::exception &error) {
        LogUtils::d(kDetailTag + QStringLiteral("album tracks library fallback failed album=") + id + QStringLiteral(" error=") + errorText(error));
    }
    co_return QList<AppleMusicTrack>{};
}

QCoro::Task<QList<AppleMusicTrack>> AppleMusicCatalogReads::_getPlaylistTracks(QString playlistId, QString storefront)
{
    _ensureDeveloperToken();
    const QString id = playlistId.trimmed();
    if (id.isEmpty())
        co_return QList<AppleMusicTrack>{};
    QList<AppleMusicTrack> catalog;
    try {
        const QStringList path{QStringLiteral("v1"), QStringLiteral("catalog"), storefront, QStringLiteral("playlists"), id, QStringLiteral("tracks")};
        catalog = co_await _getTrackCollection(200, 300, 0, path);
    } catch (const std::exception &error) {
        LogUtils::d(kDetailTag + QStringLiteral("playlist tracks catalog fallback playlist=") + id + QStringLiteral(" error=") + errorText(error));
    }
    if (!catalog.isEmpty())
        co_return co_await _localizeWeeklyTop100Tracks(id, storefront, catalog);
    if (!AppleMusicLocalConfig::hasMusicUserToken())
        co_return QList<AppleMusicTrack>{};
    try {
        const QStringList path{QStringLiteral("v1"), QStringLiteral("me"), QStringLiteral("library"), QStringLiteral("playlists"), id, QStringLiteral("tracks")};
        co_return co_await _getTrackCollection(200, 100, 0, path, true);
    } catch (const std::exception &error) {
        LogUtils::d(kDetailTag + QStringLiteral("playlist tracks library fallback failed playlist=") + id + QStringLiteral(" error=") + errorText(error));
    }
    co_return QList<AppleMusicTrack>{};
}

QCoro::Task<std::optional<AppleMusicItem>> AppleMusicCatalogReads::_getPlaylistDetail(QString playlistId, QString storefront)
{
    _ensureDeveloperToken();
    const QString id = playlistId.trimmed();
    if (id.isEmpty())
        co_return std::nullopt;
    try {
        const QStringList path{QStringLiteral("v1"), QStringLiteral("catalog"), storefront, QStringLiteral("playlists"), id};
        const Json answer = co_await _get(path);
        const QList<AppleMusicItem> items = AppleMusicItem::fromApiList(_extractData(answer));
        if (!items.isEmpty()) {
            AppleMusicItem::Changes changes;
            changes.sourceStorefront = storefront;
            co_return items.first().copyWith(changes);
        }
    } catch (const std::exception &error) {
        LogUtils::d(kDetailTag + QStringLiteral("playlist detail catalog fallback playlist=") + id + QStringLiteral(" error=") + errorText(error));
    }
    if (!AppleMusicLocalConfig::hasMusicUserToken())
        co_return std::nullopt;
    try {
        const QStringList path{QStringLiteral("v1"), QStringLiteral("me"), QStringLiteral("library"), QStringLiteral("playlists"), id};
        const Json answer = co_await _get(path, Query(), true, true);
        const QList<AppleMusicItem> items = AppleMusicItem::fromApiList(_extractData(answer));
        if (!items.isEmpty())
            co_return items.first();
        co_return std::nullopt;
    } catch (const std::exception &error) {
        LogUtils::d(kDetailTag + QStringLiteral("playlist detail library fallback failed playlist=") + id + QStringLiteral(" error=") + errorText(error));
    }
    co_return std::nullopt;
}

bool AppleMusicCatalogReads::_isSyntheticArtistId(const QString &id) { return id.trimmed().toLower().startsWith(QLatin1String("artist_")); }

AppleMusicItem AppleMusicCatalogReads::_buildArtistFallbackItem(const QString &id, const QString &name, const QString &artwork)
{
    AppleMusicItem item;
    item.title = name.trimmed().isEmpty() ? QStringLiteral("未知艺人") : name.trimmed();
    item.id = id.trimmed();
    if (item.id.isEmpty()) {
        QString slug = item.title.toLower();
        for (QChar &c : slug) {
            if (c.isSpace())
                c = u'_';
        }
        item.id = QStringLiteral("artist_") + slug;
    }
    item.type = QStringLiteral("artists");
    item.artworkUrl = artwork.trimmed();
    item.typeLabel = QStringLiteral("艺人");
    return item;
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicCatalogReads::_getArtistRelationItems(QString artistId, int limit, QString relation)
{
    const QString id = artistId.trimmed();
    if (id.isEmpty())
        co_return QList<AppleMusicItem>{};
    int clamped = qBound(1, limit, 100);
    if (relation.toLower().endsWith(QLatin1String("playlists")))
        clamped = qMin(clamped, 10);
    try {
        QStringList path = cnPath({QStringLiteral("artists"), id});
        path.append(relationSegments(relation));
        const Query query{{QStringLiteral("limit"), QString::number(clamped)}};
        const Json answer = co_await _get(path, query);
        co_return AppleMusicItem::fromApiList(_extractData(answer));
    } catch (const std::exception &error) {
        LogUtils::d(kDetailTag + QStringLiteral("artist relation request failed artist=") + id + QStringLiteral(" relation=") + relation
                    + QStringLiteral(" error=") + errorText(error));
    }
    co_return QList<AppleMusicItem>{};
}

QCoro::Task<AppleMusicArtistDetail> AppleMusicCatalogReads::_getArtistDetail(QString artistId, QString artistName, QString artworkUrl,
                                                                           ArtistDetailProgress progress)
{
    _ensureDeveloperToken();
    const QString argumentId = artistId.trimmed();
    QString name = artistName.trimmed();
    const QString artwork = artworkUrl.trimmed();
    const bool catalogId = !argumentId.isEmpty() && !_isSyntheticArtistId(argumentId);

    std::optional<AppleMusicItem> catalogArtist;
    if (catalogId) {
        try {
            const QStringList path = cnPath({QStringLiteral("artists"), argumentId});
            const Json answer = co_await _get(path);
            const QList<AppleMusicItem> items = AppleMusicItem::fromApiList(_extractData(answer));
            if (!items.isEmpty())
                catalogArtist = items.first();
        } catch (const std::exception &error) {
            LogUtils::d(kDetailTag + QStringLiteral("artist detail primary artist request failed artist=") + argumentId + QStringLiteral(" error=")
                        + errorText(error));
        }
    }
    if (catalogArtist && !catalogArtist->title.trimmed().isEmpty())
        name = catalogArtist->title.trimmed();

    // The name search runs at most once and remembers what it found.
    std::optional<AppleMusicSearchPayload> search;
    const auto ensureSearchFallback = [this, &search, &name]() -> QCoro::Task<> {
        if (search)
            co_return;
        if (name.isEmpty()) {
            search = AppleMusicSearchPayload::empty();
            co_return;
        }
        try {
            search = co_await _searchCatalog(name, 20);
        } catch (const std::exception &error) {
            LogUtils::d(kDetailTag + QStringLiteral("artist detail search fallback failed artistName=") + name + QStringLiteral(" error=")
                        + errorText(error));
            search = AppleMusicSearchPayload::empty();
        }
    };

    QString relationId;
    if (catalogArtist && !catalogArtist->id.trimmed().isEmpty())
        relationId = catalogArtist->id.trimmed();
    else if (catalogId)
        relationId = argumentId;
    if (relationId.isEmpty()) {
        auto searching = ensureSearchFallback();
        co_await std::move(searching);
        if (!search->artists.isEmpty())
            relationId = search->artists.first().id.trimmed();
    }

    const QList<AppleMusicItem> latest = co_await _getArtistRelationItems(relationId, 1, QStringLiteral("view/latest-release"));
    const QList<AppleMusicItem> oneAlbum = co_await _getArtistRelationItems(relationId, 1, QStringLiteral("albums"));
    {
        auto searching = ensureSearchFallback();
        co_await std::move(searching);
    }
    AppleMusicArtistDetail data;
    // Nothing read later changes who the artist is.
    if (catalogArtist)
        data.artist = *catalogArtist;
    else if (!search->artists.isEmpty())
        data.artist = search->artists.first();
    else
        data.artist = _buildArtistFallbackItem(relationId.isEmpty() ? argumentId : relationId, name, artwork);
    if (!latest.isEmpty())
        data.latestRelease = latest.first();
    else if (!oneAlbum.isEmpty())
        data.latestRelease = oneAlbum.first();
    else if (!search->albums.isEmpty())
        data.latestRelease = search->albums.first();

    if (progress)
        progress(data);
    const QList<AppleMusicItem> topSongs = co_await _getArtistRelationItems(relationId, 20, QStringLiteral("view/top-songs"));
    const QList<AppleMusicItem> songs = co_await _getArtistRelationItems(relationId, 20, QStringLiteral("songs"));
    QList<AppleMusicItem> bestSongs;
    for (const AppleMusicItem &item : search->bestMatch) {
        if (item.type.toLower().contains(QLatin1String("song")))
            bestSongs.append(item);
    }
    data.topSongs = _buildBestMatchItems({topSongs, songs, search->songs, bestSongs}, 20);
    if (progress)
        progress(data);

    const QList<AppleMusicItem> albums = co_await _getArtistRelationItems(relationId, 20, QStringLiteral("albums"));
    data.albums = _buildBestMatchItems({albums, search->albums}, 20);
    if (progress)
        progress(data);

    const QList<AppleMusicItem> appearsOn = co_await _getArtistRelationItems(relationId, 20, QStringLiteral("view/appears-on-albums"));
    const QList<AppleMusicItem> playlists = co_await _getArtistRelationItems(relationId, 20, QStringLiteral("playlists"));
    data.representativeWorks = _buildBestMatchItems({appearsOn, playlists, search->playlists}, 20);
    co_return data;
}
