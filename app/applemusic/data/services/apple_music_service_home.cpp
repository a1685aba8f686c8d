#include "applemusic/data/services/apple_music_home_catalog.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using Query = AppleMusicHomeCatalog::Query;

namespace {

const QString kTag = QStringLiteral("[AppleMusicService] ");

const Json &member(const Json &object, const char *key) { return AppleMusicItem::_member(object, key); }

QStringList catalogPath(const QString &storefront, const QString &resource)
{
    return {QStringLiteral("v1"), QStringLiteral("catalog"), storefront, resource};
}

// limit (at least 1) and offset (only above 0).
Query pageQuery(int limit, int offset)
{
    Query query{{QStringLiteral("limit"), QString::number(qMax(1, limit))}};
    if (offset > 0)
        query.append({QStringLiteral("offset"), QString::number(offset)});
    return query;
}

Query chartQuery(const QString &type, int limit, int offset)
{
    Query query{{QStringLiteral("types"), type}};
    query.append(pageQuery(limit, offset));
    return query;
}

QList<AppleMusicItem> primaryOnly(const QList<AppleMusicItem> &items)
{
    QList<AppleMusicItem> kept;
    for (const AppleMusicItem &item : items) {
        if (AppleMusicHomeCatalog::_isPrimaryDisplayType(item))
            kept.append(item);
    }
    return kept;
}

// The search results of the four browsable kinds, joined in this order.
QList<AppleMusicItem> joinedSearchResults(const Json &answer)
{
    QList<AppleMusicItem> joined;
    for (const char *type : {"playlists", "albums", "songs", "artists"})
        joined.append(AppleMusicItem::fromApiList(AppleMusicHomeCatalog::_extractSearchDataByType(answer, QString::fromLatin1(type))));
    return joined;
}

} // namespace

Json AppleMusicHomeCatalog::_extractChartDataByType(const Json &answer, const QString &type)
{
    const Json &charts = member(member(answer, "results"), type.toStdString().c_str());
    if (!charts.is_array() || charts.empty())
        return Json::array();
    return _extractData(_toMap(charts.front()));
}

bool AppleMusicHomeCatalog::_isPrimaryDisplayType(const AppleMusicItem &item)
{
    const QString type = item.type.toLower();
    return type.contains(QLatin1String("song")) || type.contains(QLatin1String("artist")) || type.contains(QLatin1String("album"))
        || type.contains(QLatin1String("playlist"));
}

QList<AppleMusicItem> AppleMusicHomeCatalog::_interleaveDistinctItems(const QList<QList<AppleMusicItem>> &lists, int limit)
{
    QList<AppleMusicItem> result;
    if (lists.isEmpty() || limit < 1)
        return result;
    QList<qsizetype> positions(lists.size(), 0);
    QSet<QString> seen;
    while (result.size() < limit) {
        bool took = false;
        for (qsizetype i = 0; i < lists.size(); ++i) {
            if (positions[i] >= lists[i].size())
                continue;
            const AppleMusicItem &item = lists[i][positions[i]++];
            took = true;
            const QString key = _identityKey(item);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            result.append(item);
            if (result.size() >= limit)
                return result;
        }
        if (!took)
            break;
    }
    return result;
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicHomeCatalog::_getHomeNewReleases(int limit, int offset)
{
    _ensureDeveloperToken();
    auto pending1 = _get(catalogPath(QString::fromLatin1(kStorefront), QStringLiteral("charts")),
                                      chartQuery(QStringLiteral("albums"), limit, offset));
    const Json answer = co_await std::move(pending1);
    co_return AppleMusicItem::fromApiList(_extractChartDataByType(answer, QStringLiteral("albums")));
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicHomeCatalog::_getHomeHotSongs(int limit, int offset, QString storefront)
{
    _ensureDeveloperToken();
    QString chosen = storefront.trimmed();
    if (chosen.isEmpty())
        chosen = QString::fromLatin1(kStorefront);
    auto pending2 = _get(catalogPath(chosen, QStringLiteral("charts")), chartQuery(QStringLiteral("songs"), limit, offset));
    const Json answer = co_await std::move(pending2);
    co_return AppleMusicItem::fromApiList(_extractChartDataByType(answer, QStringLiteral("songs")));
}

QList<AppleMusicItem> AppleMusicHomeCatalog::_hotArtistsFromSongs(const QList<AppleMusicItem> &songs, int limit)
{
    const int wanted = qMax(1, limit);
    QList<AppleMusicItem> artists;
    QSet<QString> seen;
    for (const AppleMusicItem &song : songs) {
        const QString name = song.subtitle.trimmed();
        if (name.isEmpty())
            continue;
        const QString key = name.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        AppleMusicItem artist;
        artist.id = QStringLiteral("artist_") + key + u'_' + song.id;
        artist.type = QStringLiteral("artists");
        artist.title = name;
        artist.subtitle = QStringLiteral("热门艺人");
        artist.artworkUrl = song.artworkUrl;
        artist.url = song.url;
        artist.typeLabel = QStringLiteral("艺人");
        artists.append(artist);
        if (artists.size() >= wanted)
            break;
    }
    return artists;
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicHomeCatalog::_getHomeHotArtists(int limit, int offset)
{
    _ensureDeveloperToken();
    const int wanted = qMax(1, limit);
    LogUtils::d(kTag + QStringLiteral("hot artists skip charts artists for storefront=cn, fallback to songs dedupe"));
    auto pending3 = _getHomeHotSongs(qMin(wanted, 50), offset, QString::fromLatin1(kStorefront));
    const QList<AppleMusicItem> songs = co_await std::move(pending3);
    co_return _hotArtistsFromSongs(songs, wanted);
}

QCoro::Task<AppleMusicHomeCatalog::HotSongsAndArtists> AppleMusicHomeCatalog::_getHomeHotSongsAndArtists(int limit)
{
    _ensureDeveloperToken();
    const int wanted = qMax(1, limit);
    LogUtils::d(kTag + QStringLiteral("hot artists skip charts artists for storefront=cn, fallback to songs dedupe"));
    auto pending = _getHomeHotSongs(wanted, 0, QString::fromLatin1(kStorefront));
    HotSongsAndArtists rows;
    rows.songs = co_await std::move(pending);
    rows.artists = _hotArtistsFromSongs(rows.songs.mid(0, 50), wanted);
    co_return rows;
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicHomeCatalog::_getHomeTopicRecommendations(int limit, int offset)
{
    _ensureDeveloperToken();
    const QString storefront = QString::fromLatin1(kStorefront);
    Query query{{QStringLiteral("filter[storefront-chart]"), storefront}};
    query.append(pageQuery(limit, offset));
    auto pending4 = _get(catalogPath(storefront, QStringLiteral("playlists")), query);
    QPointer<QObject> self(lifetimeOwner());
    const Json answer = co_await std::move(pending4);
    _throwIfReleased(self);
    QList<AppleMusicItem> items = AppleMusicItem::fromApiList(_extractData(answer));
    if (!items.isEmpty())
        co_return items;
    LogUtils::d(kTag + QStringLiteral("topic playlists empty, fallback to charts playlists"));
    auto pending5 = _get(catalogPath(storefront, QStringLiteral("charts")), chartQuery(QStringLiteral("playlists"), limit, offset));
    const Json charts = co_await std::move(pending5);
    co_return AppleMusicItem::fromApiList(_extractChartDataByType(charts, QStringLiteral("playlists")));
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicHomeCatalog::_getHomePersonalizedRecommendations(int limit)
{
    _ensureDeveloperToken();
    _ensureMusicUserToken();
    try {
        LogUtils::d(kTag + QStringLiteral("personalized request start path=/v1/me/recommendations limit=") + QString::number(limit)
                    + QStringLiteral(" hasUserToken=") + (AppleMusicLocalConfig::hasMusicUserToken() ? QStringLiteral("true") : QStringLiteral("false")));
        auto pending6 = _get({QStringLiteral("v1"), QStringLiteral("me"), QStringLiteral("recommendations")},
                                          {{QStringLiteral("limit"), QString::number(limit)}}, true, true);
        const Json answer = co_await std::move(pending6);
        const QByteArray raw = QByteArray::fromStdString(answer.dump(-1, ' ', false, Json::error_handler_t::replace));
        LogUtils::d(kTag + QStringLiteral("personalized response raw=") + _previewResponseData(raw));
        Json contents = Json::array();
        const Json &groups = member(answer, "data");
        if (groups.is_array()) {
            for (const Json &group : groups) {
                // Each part is read with the object rule; the copies keep what the reference points into.
                const Json relationships = _toMap(member(group, "relationships"));
                const Json contentsGroup = _toMap(member(relationships, "contents"));
                const Json &data = member(contentsGroup, "data");
                if (data.is_array() && !data.empty()) {
                    contents = data;
                    break;
                }
            }
        }
        const QList<AppleMusicItem> built = AppleMusicItem::fromApiList(contents);
        const QList<AppleMusicItem> visible = primaryOnly(built);
        const QList<AppleMusicItem> deduped = _dedupeItemsById(visible);
        LogUtils::d(kTag + QStringLiteral("personalized parsed rawCount=") + QString::number(built.size()) + QStringLiteral(" visibleCount=")
                    + QString::number(visible.size()) + QStringLiteral(" dedupedCount=") + QString::number(deduped.size()));
        co_return deduped;
    } catch (const std::exception &error) {
        LogUtils::d(kTag + QStringLiteral("personalized request failed error=") + errorText(error));
        LogUtils::d(kTag + QStringLiteral("personalized request failed stack=") + QString::fromLatin1(typeid(error).name()));
        throw;
    }
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicHomeCatalog::_getHomeGenres()
{
    _ensureDeveloperToken();
    auto pending7 = _get(catalogPath(QString::fromLatin1(kStorefront), QStringLiteral("genres")),
                                      {{QStringLiteral("limit"), QStringLiteral("40")}});
    const Json answer = co_await std::move(pending7);
    co_return AppleMusicItem::fromApiList(_extractData(answer));
}

QString AppleMusicHomeCatalog::_buildGenreArtworkCacheKey(const AppleMusicItem &item)
{
    const QString id = item.id.trimmed();
    return (QString::fromLatin1(kStorefront) + u':' + (id.isEmpty() ? item.title.trimmed() : id)).toLower();
}

AppleMusicItem AppleMusicHomeCatalog::_copyItemWithArtwork(const AppleMusicItem &item, const QString &artworkUrl)
{
    AppleMusicItem copy;
    copy.id = item.id;
    copy.type = item.type;
    copy.title = item.title;
    copy.subtitle = item.subtitle;
    copy.artworkUrl = artworkUrl;
    copy.url = item.url;
    copy.typeLabel = item.typeLabel;
    copy.releaseDate = item.releaseDate;
    return copy;
}

QCoro::Task<QString> AppleMusicHomeCatalog::_fetchGenreArtworkBySearch(QString title)
{
    try {
        auto pending8 = _get(catalogPath(QString::fromLatin1(kStorefront), QStringLiteral("search")),
                                          {{QStringLiteral("term"), title.trimmed()},
                                           {QStringLiteral("types"), QStringLiteral("playlists,albums,songs")},
                                           {QStringLiteral("limit"), QStringLiteral("3")}});
        const Json answer = co_await std::move(pending8);
        for (const char *type : {"playlists", "albums", "songs", "music-videos", "stations"}) {
            const Json data = _extractSearchDataByType(answer, QString::fromLatin1(type));
            for (const Json &element : data) {
                const QString url = AppleMusicItem::_safeString(member(member(member(element, "attributes"), "artwork"), "url"));
                if (!url.isEmpty())
                    co_return AppleMusicItem::_fillArtworkUrl(url, 360);
            }
        }
    } catch (...) {
    }
    co_return QString();
}

QCoro::Task<AppleMusicItem> AppleMusicHomeCatalog::_enrichGenreArtwork(AppleMusicItem item)
{
    if (!item.artworkUrl.isEmpty() || item.title.trimmed().isEmpty())
        co_return item;
    const QString key = _buildGenreArtworkCacheKey(item);
    QString artwork = m_genreArtworkCache.value(key);
    if (artwork.isEmpty()) {
        QPointer<QObject> self(lifetimeOwner());
        auto pending9 = _fetchGenreArtworkBySearch(item.title);
        artwork = co_await std::move(pending9);
        if (artwork.isEmpty() || !self)
            co_return item;
        m_genreArtworkCache.insert(key, artwork);
    }
    co_return _copyItemWithArtwork(item, artwork);
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicHomeCatalog::_getGenresWithArtwork()
{
    auto pending10 = _getHomeGenres();
    QPointer<QObject> self(lifetimeOwner());
    const QList<AppleMusicItem> genres = co_await std::move(pending10);
    QList<AppleMusicItem> result;
    constexpr qsizetype kBatch = 6;
    for (qsizetype start = 0; start < genres.size(); start += kBatch) {
        _throwIfReleased(self);
        std::vector<QCoro::Task<AppleMusicItem>> running;
        for (qsizetype i = start; i < qMin(start + kBatch, genres.size()); ++i)
            running.push_back(_enrichGenreArtwork(genres[i]));
        for (auto &task : running) {
            AppleMusicItem enriched = co_await std::move(task);
            result.append(enriched);
        }
    }
    co_return result;
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicHomeCatalog::_getHomeGenrePreview(QString genreId, QString genreName)
{
    _ensureDeveloperToken();
    const QString id = genreId.trimmed();
    if (id.isEmpty())
        co_return QList<AppleMusicItem>();
    const QString storefront = QString::fromLatin1(kStorefront);
    QPointer<QObject> self(lifetimeOwner());
    for (const char *typeName : {"playlists", "albums", "songs"}) {
        _throwIfReleased(self);
        const QString type = QString::fromLatin1(typeName);
        try {
            auto pending11 = _get(catalogPath(storefront, QStringLiteral("charts")),
                                              {{QStringLiteral("types"), type}, {QStringLiteral("genre"), id}, {QStringLiteral("limit"), QStringLiteral("15")}});
            const Json answer = co_await std::move(pending11);
            const QList<AppleMusicItem> items =
                _buildBestMatchItems(primaryOnly(AppleMusicItem::fromApiList(_extractChartDataByType(answer, type))), 15);
            if (!items.isEmpty())
                co_return items;
        } catch (const std::exception &error) {
            LogUtils::d(kTag + QStringLiteral("genre preview fallback type=") + type + QStringLiteral(" genre=") + id + QStringLiteral(" error=")
                        + errorText(error));
        }
    }
    const QString name = genreName.trimmed();
    if (name.isEmpty())
        co_return QList<AppleMusicItem>();
    _throwIfReleased(self);
    auto pending12 = _get(catalogPath(storefront, QStringLiteral("search")),
                                      {{QStringLiteral("term"), name},
                                       {QStringLiteral("types"), QStringLiteral("playlists,albums,songs,artists")},
                                       {QStringLiteral("limit"), QStringLiteral("15")}});
    const Json answer = co_await std::move(pending12);
    co_return _buildBestMatchItems(primaryOnly(joinedSearchResults(answer)), 15);
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicHomeCatalog::_getGenreSectionContent(QString genreId, QString genreName, int limit, int offset)
{
    _ensureDeveloperToken();
    const QString id = genreId.trimmed();
    if (id.isEmpty())
        co_return QList<AppleMusicItem>();
    const int wanted = qMax(1, limit);
    const int from = qMax(0, offset);
    const QString storefront = QString::fromLatin1(kStorefront);
    QList<QList<AppleMusicItem>> lists;
    QPointer<QObject> self(lifetimeOwner());
    for (const char *typeName : {"playlists", "albums", "songs", "artists"}) {
        if (!self)
            co_return QList<AppleMusicItem>();
        const QString type = QString::fromLatin1(typeName);
        Query query{{QStringLiteral("types"), type}, {QStringLiteral("genre"), id}};
        query.append(pageQuery(wanted, from));
        try {
            auto pending13 = _get(catalogPath(storefront, QStringLiteral("charts")), query);
            const Json answer = co_await std::move(pending13);
            lists.append(primaryOnly(AppleMusicItem::fromApiList(_extractChartDataByType(answer, type))));
        } catch (const std::exception &error) {
            LogUtils::d(kTag + QStringLiteral("genre section charts failed type=") + type + QStringLiteral(" genre=") + id + QStringLiteral(" error=")
                        + errorText(error));
            lists.append(QList<AppleMusicItem>());
        }
    }
    QList<AppleMusicItem> interleaved = _interleaveDistinctItems(lists, wanted);
    if (!interleaved.isEmpty())
        co_return interleaved;
    const QString name = genreName.trimmed();
    if (from != 0 || name.isEmpty() || !self)
        co_return QList<AppleMusicItem>();
    try {
        auto pending14 = _get(catalogPath(storefront, QStringLiteral("search")),
                                          {{QStringLiteral("term"), name},
                                           {QStringLiteral("types"), QStringLiteral("playlists,albums,songs,artists")},
                                           {QStringLiteral("limit"), QString::number(wanted)}});
        const Json answer = co_await std::move(pending14);
        co_return _buildBestMatchItems(primaryOnly(joinedSearchResults(answer)), wanted);
    } catch (const std::exception &error) {
        LogUtils::d(kTag + QStringLiteral("genre section search fallback failed genre=") + id + QStringLiteral(" error=") + errorText(error));
    }
    co_return QList<AppleMusicItem>();
}
