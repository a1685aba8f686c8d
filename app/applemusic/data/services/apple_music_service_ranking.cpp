#include "applemusic/data/services/apple_music_ranking_catalog.h"

#include "applemusic/data/config/apple_music_top100_playlist_catalog.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using Query = AppleMusicRankingCatalog::Query;
using Catalog = AppleMusicTop100PlaylistCatalog;

namespace {

const QString kRankingTag = QStringLiteral("[AppleMusicService] ");
constexpr qsizetype kEquivalentsBatch = 300;

const Json &rankingMember(const Json &object, const char *key) { return AppleMusicItem::_member(object, key); }

QStringList normalizedDistinct(const QStringList &entries)
{
    QStringList result;
    for (const QString &entry : entries) {
        const QString normalized = entry.trimmed().toLower();
        if (!normalized.isEmpty() && !result.contains(normalized))
            result.append(normalized);
    }
    return result;
}

QStringList trimmedDistinct(const QStringList &entries)
{
    QStringList result;
    for (const QString &entry : entries) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty() && !result.contains(trimmed))
            result.append(trimmed);
    }
    return result;
}

QStringList playlistsPath(const QString &storefront)
{
    return {QStringLiteral("v1"), QStringLiteral("catalog"), storefront, QStringLiteral("playlists")};
}

QStringList chartsPath(const QString &storefront) { return {QStringLiteral("v1"), QStringLiteral("catalog"), storefront, QStringLiteral("charts")}; }

QStringList songsPath(const QString &storefront) { return {QStringLiteral("v1"), QStringLiteral("catalog"), storefront, QStringLiteral("songs")}; }

Query idsQuery(const QStringList &ids) { return {{QStringLiteral("ids"), ids.join(u',')}}; }

Query cityChartsQuery(int limit)
{
    return {{QStringLiteral("types"), QStringLiteral("playlists")}, {QStringLiteral("with"), QStringLiteral("cityCharts")},
            {QStringLiteral("limit"), QString::number(limit)}};
}

Query equivalentsQuery(const QStringList &ids) { return {{QStringLiteral("filter[equivalents]"), ids.join(u',')}}; }

// Log lines are joined here, outside the coroutine bodies.
void logBatchFailure(const QString &storefront, qsizetype count, const std::exception &error)
{
    LogUtils::d(kRankingTag + QStringLiteral("batch playlist request failed storefront=") + storefront + QStringLiteral(" ids=")
                + QString::number(count) + QStringLiteral(" error=") + errorText(error));
}

void logProbeFailure(const QString &storefront, int limit, const std::exception &error)
{
    LogUtils::d(kRankingTag + QStringLiteral("city charts probe failed storefront=") + storefront + QStringLiteral(" offset=0 limit=")
                + QString::number(limit) + QStringLiteral(" error=") + errorText(error));
}

void logEquivalents(const QString &what, const QString &playlistId, const QString &source, const QString &target, const QString &rest)
{
    LogUtils::d(kRankingTag + what + QStringLiteral(" playlist=") + playlistId + QStringLiteral(" source=") + source + QStringLiteral(" target=")
                + target + rest);
}

bool isDeveloperTokenError(const ServiceError &error) { return error.failure().message == QStringLiteral("HttpException: 缺少 Developer Token"); }

AppleMusicItem withStorefront(AppleMusicItem item, const QString &storefront)
{
    item.sourceStorefront = storefront;
    return item;
}

} // namespace

QStringList AppleMusicRankingCatalog::_buildCityChartProbeStorefronts(const QString &storefront)
{
    const QString normalized = storefront.trimmed().toLower();
    if (normalized != QLatin1String("cn"))
        return normalizedDistinct({normalized});
    return normalizedDistinct({normalized, QStringLiteral("hk"), QStringLiteral("us"), QStringLiteral("jp")});
}

QStringList AppleMusicRankingCatalog::_buildCityFallbackStorefrontCandidates(const QString &storefront)
{
    return normalizedDistinct({storefront, QStringLiteral("cn"), QStringLiteral("us"), QStringLiteral("hk"), QStringLiteral("jp")});
}

QList<Json> AppleMusicRankingCatalog::_extractChartGroupsByType(const Json &reply)
{
    QList<Json> groups;
    const Json &list = rankingMember(rankingMember(reply, "results"), "playlists");
    if (!list.is_array())
        return groups;
    for (const Json &element : list) {
        Json group = _toMap(element);
        if (!group.empty())
            groups.append(std::move(group));
    }
    return groups;
}

QString AppleMusicRankingCatalog::_normalizeCityToken(const QString &text)
{
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    QString token = text.trimmed().toLower();
    token.remove(kSpace);
    token.replace(QStringLiteral("："), QStringLiteral(":"));
    return token;
}

bool AppleMusicRankingCatalog::_looksLikeCityTop25Title(const QString &title) { return _normalizeCityToken(title).contains(QLatin1String("top25")); }

bool AppleMusicRankingCatalog::_isCityChartGroup(const Json &group)
{
    const QString chart = _normalizeCityToken(AppleMusicItem::_safeString(rankingMember(group, "chart")));
    QString name = _normalizeCityToken(AppleMusicItem::_safeString(rankingMember(group, "name")));
    if (name.isEmpty())
        name = _normalizeCityToken(AppleMusicItem::_safeString(rankingMember(rankingMember(group, "attributes"), "name")));
    for (const QString &token : {chart, name}) {
        if (token.contains(QLatin1String("city")) || token.contains(QLatin1String("cities")) || token.contains(QStringLiteral("城市")))
            return true;
    }
    const Json &data = rankingMember(group, "data");
    if (!data.is_array())
        return false;
    int cityTitles = 0;
    for (const AppleMusicItem &item : AppleMusicItem::fromApiList(data)) {
        if (_looksLikeCityTop25Title(item.title) && ++cityTitles >= 2)
            return true;
    }
    return false;
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicRankingCatalog::_fetchPlaylistsByIds(QStringList ids, QString storefront)
{
    _ensureDeveloperToken();
    const QString normalized = _normalizeStorefront(storefront);
    const QStringList wanted = trimmedDistinct(ids);
    if (wanted.isEmpty())
        co_return QList<AppleMusicItem>();
    QList<AppleMusicItem> matched;
    try {
        auto request = _get(playlistsPath(normalized), idsQuery(wanted));
        const Json answer = co_await std::move(request);
        QList<AppleMusicItem> fetched;
        for (const AppleMusicItem &item : AppleMusicItem::fromApiList(_extractData(answer)))
            fetched.append(withStorefront(item, normalized));
        for (const QString &id : wanted) {
            for (const AppleMusicItem &item : fetched) {
                if (Catalog::matchesPlaylistId(item, id)) {
                    matched.append(item);
                    break;
                }
            }
        }
    } catch (const std::exception &error) {
        logBatchFailure(normalized, wanted.size(), error);
        co_return QList<AppleMusicItem>();
    }
    co_return _dedupeItemsById(matched);
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicRankingCatalog::_getRankingWeekly(int limit)
{
    _ensureDeveloperToken();
    const QList<AppleMusicTop100PlaylistSpec> rows = Catalog::page(limit);
    if (rows.isEmpty())
        co_return QList<AppleMusicItem>();
    QHash<QString, AppleMusicItem> found;
    const QStringList storefronts = Catalog::storefrontCandidates(QString::fromLatin1(kStorefront));
    QPointer<QObject> self(lifetimeOwner());
    for (const QString &storefront : storefronts) {
        _throwIfReleased(self);
        QList<AppleMusicTop100PlaylistSpec> missing;
        QStringList missingIds;
        for (const AppleMusicTop100PlaylistSpec &row : rows) {
            if (!found.contains(row.playlistId.toLower())) {
                missing.append(row);
                missingIds.append(row.playlistId);
            }
        }
        if (missing.isEmpty())
            break;
        // Only the missing token ends the whole row; any other failure leaves the rows to the next storefront.
        auto request = _fetchPlaylistsByIds(missingIds, storefront);
        QList<AppleMusicItem> fetched;
        try {
            fetched = co_await std::move(request);
        } catch (const ServiceError &error) {
            if (isDeveloperTokenError(error))
                throw;
        } catch (const std::exception &) {
        }
        for (const AppleMusicTop100PlaylistSpec &row : missing) {
            for (const AppleMusicItem &item : fetched) {
                if (Catalog::matchesPlaylistId(item, row.playlistId)) {
                    found.insert(row.playlistId.toLower(), item);
                    break;
                }
            }
        }
    }
    co_return Catalog::mapFetchedItems(found.values(), rows);
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicRankingCatalog::_fetchCityChartPlaylists(int limit, QString storefront)
{
    QList<AppleMusicItem> taken;
    try {
        auto request = _get(chartsPath(storefront), cityChartsQuery(limit));
        const Json reply = co_await std::move(request);
        QSet<QString> seen;
        for (const Json &group : _extractChartGroupsByType(reply)) {
            if (!_isCityChartGroup(group))
                continue;
            const Json &data = rankingMember(group, "data");
            if (!data.is_array())
                continue;
            for (const AppleMusicItem &item : AppleMusicItem::fromApiList(data)) {
                const QString id = item.id.trimmed();
                if (id.isEmpty() || seen.contains(id))
                    continue;
                seen.insert(id);
                taken.append(withStorefront(item, storefront));
                if (taken.size() >= limit)
                    co_return taken;
            }
        }
    } catch (const std::exception &error) {
        logProbeFailure(storefront, limit, error);
        co_return QList<AppleMusicItem>();
    }
    co_return taken;
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicRankingCatalog::_fetchCityRankingFallbackPlaylists(int limit, QString storefront)
{
    const QList<AppleMusicCityPlaylistSpec> rows = Catalog::cityPlaylists().mid(0, qMax(1, limit));
    QStringList ids;
    for (const AppleMusicCityPlaylistSpec &row : rows) {
        if (!row.playlistId.trimmed().isEmpty())
            ids.append(row.playlistId);
    }
    QList<AppleMusicItem> best;
    QString bestStorefront;
    const QStringList candidates = _buildCityFallbackStorefrontCandidates(storefront);
    QPointer<QObject> self(lifetimeOwner());
    for (const QString &candidate : candidates) {
        if (!self)
            co_return QList<AppleMusicItem>();
        auto request = _fetchPlaylistsByIds(ids, candidate);
        const QList<AppleMusicItem> fetched = co_await std::move(request);
        if (fetched.size() > best.size()) {
            best = fetched;
            bestStorefront = candidate;
        }
        if (fetched.size() >= ids.size())
            break;
    }
    QList<AppleMusicItem> result;
    if (best.isEmpty())
        co_return result;
    for (const AppleMusicCityPlaylistSpec &row : rows) {
        for (const AppleMusicItem &item : best) {
            if (!Catalog::matchesPlaylistId(item, row.playlistId))
                continue;
            AppleMusicItem record = item;
            record.type = QStringLiteral("playlists");
            record.title = QStringLiteral("Top 25: ") + row.cityName;
            record.subtitle = row.cityName;
            if (record.sourceStorefront.trimmed().isEmpty())
                record.sourceStorefront = bestStorefront.isEmpty() ? storefront : bestStorefront;
            result.append(record);
            break;
        }
    }
    co_return result;
}

QCoro::Task<QList<AppleMusicItem>> AppleMusicRankingCatalog::_getRankingCityCharts(int limit)
{
    _ensureDeveloperToken();
    const int wanted = qMax(1, limit);
    const QString service = QString::fromLatin1(kStorefront);
    const QStringList probes = _buildCityChartProbeStorefronts(service);
    QPointer<QObject> self(lifetimeOwner());
    for (const QString &probe : probes) {
        _throwIfReleased(self);
        auto request = _fetchCityChartPlaylists(wanted, probe);
        const QList<AppleMusicItem> found = co_await std::move(request);
        if (!found.isEmpty()) {
            LogUtils::d(kRankingTag + QStringLiteral("city charts probe hit storefront=") + service + QStringLiteral(" matched=") + probe
                        + QStringLiteral(" count=") + QString::number(found.size()));
            co_return found;
        }
    }
    _throwIfReleased(self);
    auto fallbackRequest = _fetchCityRankingFallbackPlaylists(wanted, service);
    const QList<AppleMusicItem> fallback = co_await std::move(fallbackRequest);
    if (!fallback.isEmpty())
        LogUtils::d(kRankingTag + QStringLiteral("city charts fallback hit storefront=") + service + QStringLiteral(" count=")
                    + QString::number(fallback.size()));
    else
        LogUtils::d(kRankingTag + QStringLiteral("city charts empty storefront=") + service + QStringLiteral(" offset=0 limit=")
                    + QString::number(wanted));
    co_return fallback;
}

AppleMusicRankingCatalog::EquivalentTrackLookup AppleMusicRankingCatalog::_parseEquivalentTrackMetadata(const Json &reply, const QStringList &requestedIds)
{
    EquivalentTrackLookup result;
    QHash<QString, AppleMusicTrack> songs;
    for (const AppleMusicTrack &song : AppleMusicTrack::fromApiList(_extractData(reply)))
        songs.insert(song.id.trimmed(), song);
    const Json equivalents = _toMap(rankingMember(rankingMember(rankingMember(reply, "meta"), "filters"), "equivalents"));
    if (!AppleMusicItem::_safeString(rankingMember(reply, "next")).trimmed().isEmpty())
        result.complete = false;
    for (const QString &id : requestedIds) {
        if (songs.contains(id)) {
            result.songs.insert(id, songs.value(id));
            continue;
        }
        const auto entry = equivalents.find(id.toStdString());
        if (entry == equivalents.end() || !entry->is_array()) {
            result.complete = false;
            continue;
        }
        bool mapped = false;
        for (const Json &element : *entry) {
            const QString equivalentId = AppleMusicItem::_safeString(rankingMember(_toMap(element), "id")).trimmed();
            if (!equivalentId.isEmpty() && songs.contains(equivalentId)) {
                result.songs.insert(id, songs.value(equivalentId));
                mapped = true;
                break;
            }
        }
        if (!mapped && !entry->empty())
            result.complete = false;
    }
    return result;
}

QCoro::Task<AppleMusicRankingCatalog::EquivalentTrackLookup> AppleMusicRankingCatalog::_fetchEquivalentTrackLookup(QString playlistId, QStringList ids,
                                                                                                     QString source, QString target)
{
    EquivalentTrackLookup lookup;
    QPointer<QObject> self(lifetimeOwner());
    for (qsizetype start = 0; start < ids.size(); start += kEquivalentsBatch) {
        if (!self) {
            lookup.complete = false;
            break;
        }
        const QStringList batch = ids.mid(start, kEquivalentsBatch);
        try {
            auto request = _get(songsPath(target), equivalentsQuery(batch));
            const Json reply = co_await std::move(request);
            const EquivalentTrackLookup parsed = _parseEquivalentTrackMetadata(reply, batch);
            for (auto it = parsed.songs.constBegin(); it != parsed.songs.constEnd(); ++it)
                lookup.songs.insert(it.key(), it.value());
            if (!parsed.complete) {
                logEquivalents(QStringLiteral("区域榜单等价歌曲响应不完整"), playlistId, source, target,
                               QStringLiteral(" requested=") + QString::number(batch.size()) + QStringLiteral(" mapped=")
                                   + QString::number(parsed.songs.size()));
                lookup.complete = false;
            }
        } catch (const std::exception &error) {
            logEquivalents(QStringLiteral("区域榜单等价歌曲查询失败"), playlistId, source, target, QStringLiteral(" error=") + errorText(error));
            lookup.complete = false;
        }
    }
    co_return lookup;
}

QCoro::Task<QList<AppleMusicTrack>> AppleMusicRankingCatalog::_localizeWeeklyTop100Tracks(QString playlistId, QString sourceStorefront,
                                                                                       QList<AppleMusicTrack> tracks)
{
    const QString metadata = Catalog::metadataStorefrontFor(playlistId).trimmed().toLower();
    if (metadata.isEmpty() || tracks.isEmpty())
        co_return tracks;
    const QString source = sourceStorefront.trimmed().toLower();
    const QString playback = QString::fromLatin1(kStorefront);
    QStringList ids;
    for (const AppleMusicTrack &track : tracks)
        ids.append(track.id);
    ids = trimmedDistinct(ids);
    if (ids.isEmpty())
        co_return tracks;
    QPointer<QObject> self(lifetimeOwner());
    std::optional<EquivalentTrackLookup> metadataLookup;
    if (metadata != source) {
        auto request = _fetchEquivalentTrackLookup(playlistId, ids, source, metadata);
        metadataLookup = co_await std::move(request);
    }
    std::optional<EquivalentTrackLookup> playbackLookup;
    if (playback != source && !self) {
        co_return tracks;
    } else if (playback != source) {
        if (playback == metadata && metadataLookup) {
            playbackLookup = metadataLookup;
        } else {
            auto request = _fetchEquivalentTrackLookup(playlistId, ids, source, playback);
            playbackLookup = co_await std::move(request);
        }
    }
    LogUtils::d(kRankingTag + QStringLiteral("区域榜单歌曲转换完成 playlist=") + playlistId + QStringLiteral(" metadata=") + metadata
                + QStringLiteral(" playback=") + playback + QStringLiteral(" metadataCount=")
                + QString::number(metadataLookup ? metadataLookup->songs.size() : 0) + QStringLiteral(" playbackCount=")
                + QString::number(playbackLookup ? playbackLookup->songs.size() : 0) + QStringLiteral(" playbackComplete=")
                + ((!playbackLookup || playbackLookup->complete) ? QStringLiteral("true") : QStringLiteral("false")));
    const QHash<QString, AppleMusicTrack> noSongs;
    co_return Catalog::mergeRegionalTrackData(metadataLookup ? metadataLookup->songs : noSongs, tracks,
                                              playbackLookup ? playbackLookup->complete : false,
                                              playbackLookup ? playbackLookup->songs : noSongs);
}
