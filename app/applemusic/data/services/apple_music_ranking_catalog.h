#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/data/services/apple_music_api_client.h"

#include <QtCore/QHash>

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

// The weekly Top-100 and the city charts, and the weekly playlists' tracks in their own region's
// texts.
class AppleMusicRankingCatalog : public virtual AppleMusicApiClient {
public:
    // Weekly Top-100 and city charts.
    QCoro::Task<QList<AppleMusicItem>> _getRankingWeekly(int limit);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getRankingWeekly(int limit) { return serviceResultOf(_getRankingWeekly(limit)); }
    // Logged and empty on a failed request; the token check's error passes on.
    QCoro::Task<QList<AppleMusicItem>> _fetchPlaylistsByIds(QStringList ids, QString storefront);
    QCoro::Task<QList<AppleMusicItem>> _getRankingCityCharts(int limit);
    QCoro::Task<ServiceResult<QList<AppleMusicItem>>> getRankingCityCharts(int limit)
    {
        return serviceResultOf(_getRankingCityCharts(limit));
    }
    QCoro::Task<QList<AppleMusicItem>> _fetchCityChartPlaylists(int limit, QString storefront);
    QCoro::Task<QList<AppleMusicItem>> _fetchCityRankingFallbackPlaylists(int limit, QString storefront);
    static QStringList _buildCityChartProbeStorefronts(const QString &storefront);
    static QStringList _buildCityFallbackStorefrontCandidates(const QString &storefront);
    static QList<Json> _extractChartGroupsByType(const Json &reply);
    static bool _isCityChartGroup(const Json &group);
    static QString _normalizeCityToken(const QString &text);
    static bool _looksLikeCityTop25Title(const QString &title);

    // Songs of one storefront as another knows them, by requested id.
    struct EquivalentTrackLookup {
        QHash<QString, AppleMusicTrack> songs;
        bool complete = true;
    };
    // A weekly Top-100 playlist's tracks with the texts of its own region and the song ids of the
    // service storefront; any other playlist's tracks unchanged.
    QCoro::Task<QList<AppleMusicTrack>> _localizeWeeklyTop100Tracks(QString playlistId, QString sourceStorefront,
                                                                    QList<AppleMusicTrack> tracks);
    QCoro::Task<EquivalentTrackLookup> _fetchEquivalentTrackLookup(QString playlistId, QStringList ids, QString source, QString target);
    static EquivalentTrackLookup _parseEquivalentTrackMetadata(const Json &reply, const QStringList &requestedIds);
};
