/*
 * Decides when a device's covers and artist photos need syncing, and caches artist photos in
 * memory. startSmartSync lets a device through once per gate period, asks the database what is
 * lacking and starts only the services with work. preload requests photos not yet held, decodes
 * the Base64 replies into the cache that get reads, and remembers failures so that a name is not
 * requested again at once.
 */
#include "data/services/media_sync_manager.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "data/repositories/music_database.h"

namespace {
// The timer is static inside the lambda, so all default clocks share it; it starts at the first
// call and reads about 0 then.
MediaSyncManager::Clock monotonic()
{
    return [] {
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return timer.elapsed();
    };
}
constexpr qint64 kSyncGateMs = 60LL * 60 * 1000;
} // namespace

MediaSyncManager &MediaSyncManager::instance()
{
    static MediaSyncManager manager(&CoverSyncService::instance(), &SingerPhotoSyncService::instance(), &MusicDatabase::instance());
    return manager;
}

MediaSyncManager::MediaSyncManager(CoverSyncService *covers, SingerPhotoSyncService *photos, MusicDatabase *database, Clock clock)
    : m_covers(covers)
    , m_photos(photos)
    , m_database(database)
    , m_clock(clock ? std::move(clock) : monotonic())
{
}

QCoro::Task<> MediaSyncManager::startSmartSync(QString deviceSn)
{
    const qint64 now = m_clock();
    // The contains test matters: value() gives 0 for an unknown serial and the default clock
    // starts near 0, so at 5000 ms a first sync would look five seconds old and be refused.
    if (_lastSyncTimes.contains(deviceSn) && now - _lastSyncTimes.value(deviceSn) < kSyncGateMs)
        co_return;
    // Recorded before the checks, so a start that finds nothing to do also holds the gate.
    _lastSyncTimes.insert(deviceSn, now);
    bool covers = false;
    bool photos = false;
    // Each query has its own try, so a failing one counts as nothing to do and leaves the other
    // kind free to sync.
    try {
        covers = !m_database->songsNeedingCovers(deviceSn).isEmpty();
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("MediaSyncManager: 检查封面同步需求失败: ") + errorText(error));
    }
    try {
        photos = !m_database->artistsNeedingPhotos(deviceSn).isEmpty();
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("MediaSyncManager: 检查歌手头像同步需求失败: ") + errorText(error));
    }
    LogUtils::d(QStringLiteral("MediaSyncManager: 封面同步需求: ") + (covers ? QStringLiteral("true") : QStringLiteral("false"))
                + QStringLiteral(", 头像同步需求: ") + (photos ? QStringLiteral("true") : QStringLiteral("false")));
    // The returned tasks are dropped, not awaited, so the photo sync does not wait for the covers
    // to finish.
    if (covers) {
        LogUtils::d(QStringLiteral("MediaSyncManager: 启动封面同步服务"));
        (void)m_covers->startSync(deviceSn);
    }
    if (photos) {
        LogUtils::d(QStringLiteral("MediaSyncManager: 启动歌手头像同步服务"));
        (void)m_photos->startSync(deviceSn);
    }
    if (!covers && !photos)
        LogUtils::d(QStringLiteral("MediaSyncManager: 所有媒体文件已同步，无需启动同步服务"));
}

// Leaves _lastSyncTimes alone: a device stopped here stays gated for the rest of its hour.
void MediaSyncManager::stopAllSync()
{
    LogUtils::d(QStringLiteral("MediaSyncManager: 停止所有同步服务"));
    m_covers->stopSync();
    m_photos->stopSync();
}

SingerPhotoCacheService &SingerPhotoCacheService::instance()
{
    static SingerPhotoCacheService service;
    return service;
}

SingerPhotoCacheService::SingerPhotoCacheService(std::function<QCoro::Task<SingerPhotoResponse>(MediaSyncDeviceApi::Items)> fetch,
                                                 Clock clock)
    : m_fetch(std::move(fetch))
    , m_clock(clock ? std::move(clock) : monotonic())
{
}

std::optional<QByteArray> SingerPhotoCacheService::get(const QString &artistName) const
{
    const auto it = _photos.constFind(artistName.trimmed());
    return it == _photos.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
}

QCoro::Task<bool> SingerPhotoCacheService::preload(QList<ArtistItem> artists)
{
    const qint64 now = m_clock();
    MediaSyncDeviceApi::Items items;
    QStringList requested;
    for (const ArtistItem &a : artists) {
        const QString name = a.name.trimmed();
        const QString path = a.singerPhoto.value_or(QString()).trimmed();
        if (name.isEmpty() || path.isEmpty() || _photos.contains(name) || _inFlight.contains(name))
            continue;
        // A failure recorded at 10000 keeps the name out until 40000, when the difference is no
        // longer below kRetryGapMs.
        if (_failedAt.contains(name) && now - _failedAt.value(name) < kRetryGapMs)
            continue;
        items.append({{QStringLiteral("artistName"), name}, {QStringLiteral("artistPath"), path}});
        requested.append(name);
        // Marked before the co_await, so another preload that runs while this fetch is open skips
        // the name; a duplicate within the same list is skipped too.
        _inFlight.insert(name);
    }
    if (items.isEmpty())
        co_return false;
    bool stored = false;
    try {
        const SingerPhotoResponse reply = co_await m_fetch(items);
        if (reply.code == 1 && !reply.data.isEmpty()) {
            QSet<QString> resolved;
            for (const SingerPhotoItem &item : reply.data) {
                const QString name = item.artistName.trimmed();
                QString content = item.coverContent.value_or(QString()).trimmed();
                if (name.isEmpty() || content.isEmpty())
                    continue;
                // Data URLs carry the Base64 after the last comma.
                const qsizetype comma = content.lastIndexOf(QLatin1Char(','));
                // "data:image/png;base64,AAAA" becomes "AAAA"; text without a comma is used whole.
                if (comma >= 0)
                    content = content.mid(comma + 1);
                const auto decoded = QByteArray::fromBase64Encoding(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded) {
                    LogUtils::d(QStringLiteral("SingerPhotoCacheService: decode singer photo failed for ") + name
                                + QStringLiteral(": invalid Base64"));
                    _failedAt.insert(name, now);
                    continue;
                }
                _photos.insert(name, decoded.decoded);
                _failedAt.remove(name);
                resolved.insert(name);
                stored = true;
            }
            // Names the reply left out, or gave without usable content, count as failed. The time
            // is that of the request, so the wait for the reply is part of the retry gap.
            for (const QString &name : requested)
                if (!resolved.contains(name))
                    _failedAt.insert(name, now);
        } else {
            for (const QString &name : requested)
                _failedAt.insert(name, now);
        }
    } catch (const std::exception &error) {
        for (const QString &name : requested)
            _failedAt.insert(name, now);
        LogUtils::d(QStringLiteral("SingerPhotoCacheService: preload singer photos failed: ") + errorText(error));
    }
    // Reached after a reply and after a caught exception alike; a name left in _inFlight would be
    // skipped by later preloads.
    for (const QString &name : requested)
        _inFlight.remove(name);
    co_return stored;
}
