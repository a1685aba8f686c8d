#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// One region's weekly Top-100 playlist of the catalogue.
struct AppleMusicTop100PlaylistSpec {
    QString regionLabel;
    QString storefront;
    QString playlistId;
    bool operator==(const AppleMusicTop100PlaylistSpec &) const = default;
};

// A city's Top-25 playlist, the city row's fallback when no storefront lists city charts.
struct AppleMusicCityPlaylistSpec {
    QString cityName;
    QString playlistId;
    bool operator==(const AppleMusicCityPlaylistSpec &) const = default;
};

// The built-in tables of weekly Top-100 and city playlists (a data file among the resources),
// and the rules that turn what the storefronts return into the ranking rows.
class AppleMusicTop100PlaylistCatalog {
public:
    static const QList<AppleMusicTop100PlaylistSpec> &playlists();
    static const QList<AppleMusicCityPlaylistSpec> &cityPlaylists();

    // The first limit rows, at least one.
    static QList<AppleMusicTop100PlaylistSpec> page(int limit);
    // The storefront (trimmed, lower case), then "us", "cn", "hk", "jp"; blanks and repeats dropped.
    static QStringList storefrontCandidates(const QString &storefront);
    // One "每周Top100" record per row with a matching fetched playlist, in row order.
    static QList<AppleMusicItem> mapFetchedItems(const QList<AppleMusicItem> &fetched, const QList<AppleMusicTop100PlaylistSpec> &rows);
    // The storefront of the row with that playlist id, else the empty text.
    static QString metadataStorefrontFor(const QString &playlistId);
    // The tracks with the metadata songs' texts and the playable songs' ids and playability;
    // without a playable song a track becomes unplayable only when markMissingAsUnplayable.
    static QList<AppleMusicTrack> mergeRegionalTrackData(const QHash<QString, AppleMusicTrack> &metadataById,
                                                         const QList<AppleMusicTrack> &tracks, bool markMissingAsUnplayable,
                                                         const QHash<QString, AppleMusicTrack> &playableById);
    // The item is the wanted playlist: its id ignoring case, or "/" + id in its web address.
    static bool matchesPlaylistId(const AppleMusicItem &item, const QString &wantedId);
};
