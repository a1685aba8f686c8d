#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "data/models/artist_list_response.h"
#include "data/services/cover_sync_service.h"

class MusicDatabase;

// Starts the cover and photo sync of a device at most once an hour.
class MediaSyncManager
{
public:
    using Clock = std::function<qint64()>; // monotonic milliseconds

    static MediaSyncManager &instance();
    MediaSyncManager(CoverSyncService *covers, SingerPhotoSyncService *photos, MusicDatabase *database, Clock clock = {});

    QCoro::Task<> startSmartSync(QString deviceSn);
    void stopAllSync();

private:
    CoverSyncService *m_covers;
    SingerPhotoSyncService *m_photos;
    MusicDatabase *m_database;
    Clock m_clock;
    QHash<QString, qint64> _lastSyncTimes;
};

// Artist photos kept in memory for the search-history screen.
class SingerPhotoCacheService
{
public:
    using Clock = std::function<qint64()>; // monotonic milliseconds
    static constexpr qint64 kRetryGapMs = 30000;

    static SingerPhotoCacheService &instance();
    explicit SingerPhotoCacheService(
        std::function<QCoro::Task<SingerPhotoResponse>(MediaSyncDeviceApi::Items)> fetch = &MediaSyncDeviceApi::requestSingerPhotos,
        Clock clock = {});

    // True when at least one photo was added to the cache.
    QCoro::Task<bool> preload(QList<ArtistItem> artists);
    std::optional<QByteArray> get(const QString &artistName) const;

private:
    std::function<QCoro::Task<SingerPhotoResponse>(MediaSyncDeviceApi::Items)> m_fetch;
    Clock m_clock;
    QHash<QString, QByteArray> _photos;
    QSet<QString> _inFlight;
    QHash<QString, qint64> _failedAt;
};
