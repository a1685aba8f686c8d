#include "applemusic/data/config/apple_music_top100_playlist_catalog.h"

#include "core/utils/json_utils.h"

#include <QtCore/QFile>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

struct Tables {
    QList<AppleMusicTop100PlaylistSpec> weekly;
    QList<AppleMusicCityPlaylistSpec> cities;
};

QString textOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

const Tables &tables()
{
    static const Tables loaded = [] {
        Tables t;
        QFile file(QStringLiteral(":/assets/applemusic/apple_music_top100_playlists.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("Apple Music playlist tables missing from the resources");
        const QByteArray raw = file.readAll();
        const Json root = parseJsonOrDiscarded(raw);
        if (!root.is_object())
            qFatal("Apple Music playlist tables unreadable");
        for (const Json &row : root.value("weekly", Json::array()))
            t.weekly.append({textOf(row, "regionLabel"), textOf(row, "storefront"), textOf(row, "playlistId")});
        for (const Json &row : root.value("cities", Json::array()))
            t.cities.append({textOf(row, "cityName"), textOf(row, "playlistId")});
        return t;
    }();
    return loaded;
}

} // namespace

const QList<AppleMusicTop100PlaylistSpec> &AppleMusicTop100PlaylistCatalog::playlists() { return tables().weekly; }

const QList<AppleMusicCityPlaylistSpec> &AppleMusicTop100PlaylistCatalog::cityPlaylists() { return tables().cities; }

QList<AppleMusicTop100PlaylistSpec> AppleMusicTop100PlaylistCatalog::page(int limit)
{
    return playlists().mid(0, qMax(1, limit));
}

QStringList AppleMusicTop100PlaylistCatalog::storefrontCandidates(const QString &storefront)
{
    QStringList candidates;
    for (const QString &entry : {storefront, QStringLiteral("us"), QStringLiteral("cn"), QStringLiteral("hk"), QStringLiteral("jp")}) {
        const QString normalized = entry.trimmed().toLower();
        if (!normalized.isEmpty() && !candidates.contains(normalized))
            candidates.append(normalized);
    }
    return candidates;
}

bool AppleMusicTop100PlaylistCatalog::matchesPlaylistId(const AppleMusicItem &item, const QString &wantedId)
{
    if (wantedId.isEmpty())
        return false;
    return item.id.trimmed().toLower() == wantedId.toLower() || item.url.contains(u'/' + wantedId);
}

QList<AppleMusicItem> AppleMusicTop100PlaylistCatalog::mapFetchedItems(const QList<AppleMusicItem> &fetched,
                                                                       const QList<AppleMusicTop100PlaylistSpec> &rows)
{
    QList<AppleMusicItem> mapped;
    for (const AppleMusicTop100PlaylistSpec &row : rows) {
        for (const AppleMusicItem &item : fetched) {
            if (!matchesPlaylistId(item, row.playlistId))
                continue;
            AppleMusicItem record;
            record.id = item.id;
            record.type = QStringLiteral("playlists");
            record.title = QStringLiteral("每周Top100");
            record.subtitle = row.regionLabel;
            record.artworkUrl = item.artworkUrl;
            record.url = item.url;
            record.typeLabel = item.typeLabel;
            record.releaseDate = item.releaseDate;
            record.sourceStorefront = item.sourceStorefront.trimmed().isEmpty() ? row.storefront : item.sourceStorefront;
            mapped.append(record);
            break;
        }
    }
    return mapped;
}

QString AppleMusicTop100PlaylistCatalog::metadataStorefrontFor(const QString &playlistId)
{
    const QString wanted = playlistId.trimmed().toLower();
    for (const AppleMusicTop100PlaylistSpec &row : playlists()) {
        if (row.playlistId.trimmed().toLower() == wanted)
            return row.storefront;
    }
    return QString();
}

QList<AppleMusicTrack> AppleMusicTop100PlaylistCatalog::mergeRegionalTrackData(const QHash<QString, AppleMusicTrack> &metadataById,
                                                                               const QList<AppleMusicTrack> &tracks,
                                                                               bool markMissingAsUnplayable,
                                                                               const QHash<QString, AppleMusicTrack> &playableById)
{
    if (tracks.isEmpty() || (metadataById.isEmpty() && playableById.isEmpty() && !markMissingAsUnplayable))
        return tracks;
    const auto pick = [](const QString &preferred, const QString &own) { return preferred.trimmed().isEmpty() ? own : preferred; };
    QList<AppleMusicTrack> merged;
    merged.reserve(tracks.size());
    for (const AppleMusicTrack &track : tracks) {
        const QString id = track.id.trimmed();
        AppleMusicTrack result = track;
        const auto metadata = metadataById.constFind(id);
        if (metadata != metadataById.constEnd()) {
            result.title = pick(metadata->title, track.title);
            result.subtitle = pick(metadata->subtitle, track.subtitle);
            result.artistName = pick(metadata->artistName, track.artistName);
            result.albumName = pick(metadata->albumName, track.albumName);
        }
        const auto playable = playableById.constFind(id);
        if (playable != playableById.constEnd()) {
            result.targetUrl = pick(playable->targetUrl, track.targetUrl);
            result.playableSongId = playable->resolvedSongId();
            result.playabilityKnown = playable->playabilityKnown;
            result.hasPlayParameters = playable->hasPlayParameters;
            result.isPlayable = playable->isPlayable;
        } else if (markMissingAsUnplayable) {
            result.playableSongId = QString();
            result.playabilityKnown = true;
            result.hasPlayParameters = false;
            result.isPlayable = false;
        }
        merged.append(result);
    }
    return merged;
}
