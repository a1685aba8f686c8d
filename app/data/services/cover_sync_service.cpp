/*
 * Downloads missing song covers and artist photos in limited batches, keeps them as files and
 * records their paths in the music database. startSync, shared by both services, refuses a second
 * run, resolves the folder, asks the database whether anything is missing, then sets _isSyncing
 * and launches the service's own coroutine without awaiting it. That coroutine requests a batch,
 * stores the result and pauses, until the list ends or stopSync clears the flag. It finishes by
 * calling stopSync and emitting idle, the signal waitForIdle waits for. Requests pass through
 * replaceable function objects, which by default reach the CoverClient given to handOver.
 */
#include "data/services/cover_sync_service.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/music_cover_url_builder.h"
#include "data/repositories/music_database.h"
#include "data/services/cover_client.h"
#include "data/services/handed_client.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

using Json = nlohmann::ordered_json;

namespace {

// The device's cover and photo requests, handed over by the app root.
HandedClient<CoverClient> deviceCovers;

// The folder `subdir` below `base`, made when missing; none when it cannot be had. `what` names what it keeps in the log.
std::optional<QString> syncDirectory(const QString &base, const QString &subdir, const QString &what)
{
    // Both failures below are thrown so that they share the handler's log line and its empty
    // result.
    try {
        if (base.isEmpty())
            throw std::runtime_error("no application data directory");
        LogUtils::d(QStringLiteral("使用内部存储目录: ") + base);
        const QString dir = base + QLatin1Char('/') + subdir;
        if (!QDir(dir).exists()) {
            if (!QDir().mkpath(dir))
                throw std::runtime_error("cannot create " + dir.toStdString());
            LogUtils::d(QStringLiteral("创建") + what + QStringLiteral("目录: ") + dir);
        }
        return dir;
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("获取") + what + QStringLiteral("目录路径失败: ") + errorText(error));
        return std::nullopt;
    }
}

} // namespace

// Qt returns an empty string when it cannot determine the location, so callers test for that
// before building a path on it.
QString mediaSyncBaseDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void MediaSyncDeviceApi::handOver(CoverClient &covers) { deviceCovers.handOver(covers); }

// Only binds the functions. The client is looked up when a request runs, so a service may be
// constructed before handOver is called, as long as no request comes first.
MediaSyncDeviceApi MediaSyncDeviceApi::deviceClient()
{
    return {&MediaSyncDeviceApi::requestCovers, &MediaSyncDeviceApi::requestSingerPhotos};
}

QCoro::Task<CoverResponse> MediaSyncDeviceApi::requestCovers(Items items)
{
    co_return co_await deviceCovers().getMusicCoversAlternative(items);
}

QCoro::Task<SingerPhotoResponse> MediaSyncDeviceApi::requestSingerPhotos(Items items)
{
    co_return co_await deviceCovers().getSingerPhotos(items);
}

// A null database selects the shared instance; one passed in is not owned and must outlive the
// service. The base directory is read once here, and a later setBaseDirectory takes effect with
// the next startSync, which is where the folder is resolved.
MediaSyncService::MediaSyncService(MusicDatabase *database, MediaSyncDeviceApi api, Texts texts)
    : m_database(database ? database : &MusicDatabase::instance())
    , m_api(std::move(api))
    , m_baseDirectory(mediaSyncBaseDirectory())
    , m_texts(std::move(texts))
{
}

// The returned task covers the checks and the launch, not the downloads; waitForIdle is the way to
// wait for those.
QCoro::Task<> MediaSyncService::startSync(QString deviceSn)
{
    // Checked before any member changes, so a second call, even for another device, leaves the
    // folder and serial number of the active run alone.
    if (_isSyncing) {
        LogUtils::d(m_texts.running);
        co_return;
    }
    // Without a folder this becomes nullopt, which the saving steps test before they build a file
    // path.
    _directoryPath = syncDirectory(m_baseDirectory, m_texts.subdirectory, m_texts.what);
    _deviceSn = deviceSn;
    bool needed = true;
    try {
        // A failing query is logged and treated as nothing to do, so its exception does not reach
        // the caller.
        needed = _anyMissing(deviceSn);
    } catch (const std::exception &error) {
        LogUtils::d(m_texts.listFailed + errorText(error));
        needed = false;
    }
    // This early return emits no idle, as no run was started.
    if (!needed) {
        LogUtils::d(m_texts.nothingMissing);
        co_return;
    }
    LogUtils::d(m_texts.starting);
    // Must be set before the launch: a QCoro task starts running at once, up to its first
    // suspension, and its loop stops when the flag is false. Dropping the returned task does not
    // cancel the coroutine.
    _isSyncing = true;
    (void)_startSyncProcess();
}

// The batch loops read the flag before each batch, so a request or pause already under way is not
// interrupted. Finished runs call this too, to reset the state for the next start.
void MediaSyncService::stopSync()
{
    _isSyncing = false;
    _deviceSn.reset();
    LogUtils::d(m_texts.stopped);
}

QCoro::Task<> MediaSyncService::waitForIdle()
{
    // Without this test a caller would wait for the end of some later run, because idle is emitted
    // only when a run finishes.
    if (_isSyncing)
        co_await qCoro(this, &MediaSyncService::idle);
}

// Built on the first call with the default database and device functions, and kept until the
// program ends.
CoverSyncService &CoverSyncService::instance()
{
    static CoverSyncService service;
    return service;
}

// The texts are matched to the fields of Texts by position, so their order matters. The
// subdirectory has to stay equal to the one in CoverClient::_coverDirectory, since both classes
// store and look for the same cover files.
CoverSyncService::CoverSyncService(MusicDatabase *database, MediaSyncDeviceApi api)
    : MediaSyncService(database, std::move(api),
                       {QStringLiteral("封面同步服务已在运行中"), QStringLiteral("covers"), QStringLiteral("封面"),
                        QStringLiteral("获取需要同步的音乐列表失败: "), QStringLiteral("封面同步服务: 所有封面已存在，无需同步"),
                        QStringLiteral("封面同步服务: 发现缺失封面，启动同步"), QStringLiteral("封面同步服务已停止")})
{
}

bool CoverSyncService::_anyMissing(const QString &deviceSn)
{
    return !m_database->songsNeedingCovers(deviceSn).isEmpty();
}

QCoro::Task<> CoverSyncService::_startSyncProcess()
{
    // The service can be destroyed while this coroutine is suspended. The guarded pointer then
    // turns null, and it is tested after each co_await before a member is touched.
    QPointer<CoverSyncService> self(this);
    try {
        const QString sn = _deviceSn.value_or(QString());
        LogUtils::d(QStringLiteral("开始处理表 ") + m_database->tableFor(sn) + QStringLiteral(" 的封面同步"));
        QList<MusicModel> songs;
        // A failed query leaves the list empty, so the run takes the nothing-to-do path and still
        // reaches the cleanup at the end.
        try {
            songs = m_database->songsNeedingCovers(sn);
        } catch (const std::exception &error) {
            LogUtils::d(QStringLiteral("获取需要同步的音乐列表失败: ") + errorText(error));
        }
        if (songs.isEmpty()) {
            LogUtils::d(QStringLiteral("没有需要同步的封面"));
        } else {
            // With 230 songs missing, the first 200 are handled and 30 are left for a later
            // startSync.
            if (songs.size() > kMaxSongsPerRun) {
                LogUtils::d(QStringLiteral("封面同步: 限制处理 ") + QString::number(kMaxSongsPerRun) + QLatin1Char('/')
                            + QString::number(songs.size()) + QStringLiteral(" 条（防止 OOM）"));
                songs = songs.mid(0, kMaxSongsPerRun);
            }
            // Twelve songs give the ranges 0 to 5, 5 to 10 and 10 to 12, end excluded; the log
            // counts from one and shows 1 to 5, 6 to 10 and 11 to 12.
            for (qsizetype start = 0; start < songs.size(); start += kSongsPerRequest) {
                if (!self || !_isSyncing)
                    break;
                const qsizetype end = qMin(start + kSongsPerRequest, songs.size());
                LogUtils::d(QStringLiteral("处理第 ") + QString::number(start + 1) + QStringLiteral(" 到 ") + QString::number(end)
                            + QStringLiteral(" 条数据"));
                co_await _processBatch(songs.mid(start, end - start));
                if (!self)
                    co_return;
                // Follows every batch, failed ones and the last included, and hands control back
                // to the event loop meanwhile.
                co_await QCoro::sleepFor(m_pause);
                if (!self)
                    co_return;
            }
            LogUtils::d(QStringLiteral("封面同步完成"));
            // Runs after the last batch and also after a stop, but not when the list was empty.
            // Calling an unset std::function would throw, hence the test.
            if (onSyncComplete)
                onSyncComplete();
        }
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("封面同步过程出错: ") + errorText(error));
    }
    // Tested again because the callback may have deleted the service. The flag is cleared before
    // idle is emitted, so a receiver can call startSync straight away.
    if (self) {
        stopSync();
        Q_EMIT idle();
    }
}

// Requests one batch, stores its covers and records the paths. Standard exceptions are logged
// here, so a failed batch does not end the run.
QCoro::Task<> CoverSyncService::_processBatch(QList<MusicModel> songs)
{
    QPointer<CoverSyncService> self(this);
    try {
        MediaSyncDeviceApi::Items items;
        // An empty or missing title falls back to the name. _updateLocalPaths applies the same
        // rule, and the two must agree because the title is part of the file name.
        for (const MusicModel &m : songs)
            items.append({{QStringLiteral("title"), m.title().value_or(QString()).isEmpty() ? m.name() : *m.title()},
                          {QStringLiteral("path"), m.coverArt().value_or(QString())}});
        const CoverResponse reply = co_await m_api.getMusicCovers(items);
        if (!self)
            co_return;
        // With another code nothing is written here and no path is recorded.
        if (reply.code != 1) {
            LogUtils::d(QStringLiteral("获取封面失败: ") + reply.message);
            co_return;
        }
        if (_directoryPath) {
            // Each cover is kept under its song's name and a digest of the path it was asked for,
            // so two songs of one name keep their own covers.
            QList<bool> used(items.size(), false);
            for (const CoverItem &cover : reply.data) {
                if (cover.songName.isEmpty() || cover.coverContent.isEmpty())
                    continue;
                // Each cover takes the first unused item with its title. Two songs named A receive
                // the first and second A of the reply in turn, and a third A is ignored. This
                // relies on covers of one name arriving in request order.
                for (qsizetype i = 0; i < items.size(); ++i) {
                    if (used[i] || items[i].value(QStringLiteral("title")) != cover.songName)
                        continue;
                    used[i] = true;
                    const QString file = *_directoryPath + QLatin1Char('/')
                                         + MusicCoverUrlBuilder::coverFileName(cover.songName, items[i].value(QStringLiteral("path")));
                    QSaveFile out(file);
                    const QByteArray bytes = QByteArray::fromBase64(cover.coverContent.toLatin1());
                    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                        LogUtils::d(QStringLiteral("保存封面图片失败 - ") + cover.songName + QStringLiteral(": ") + out.errorString());
                    break;
                }
            }
        }
        // Called even if a single save failed, because it goes by the files on disk and not by the
        // reply.
        _updateLocalPaths(songs);
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("处理批次数据失败: ") + errorText(error));
    }
}

// Records each song of the batch whose cover file exists, whether it was written just now, by
// CoverClient or in an earlier run.
void CoverSyncService::_updateLocalPaths(const QList<MusicModel> &songs)
{
    if (!_directoryPath) {
        LogUtils::d(QStringLiteral("封面目录路径未初始化"));
        return;
    }
    const QString sn = _deviceSn.value_or(QString());
    bool changed = false;
    for (const MusicModel &m : songs) {
        const QString title = m.title().value_or(QString()).isEmpty() ? m.name() : *m.title();
        const QString cover = m.coverArt().value_or(QString());
        // Rebuilds the name from the same title and cover path that were requested; a difference
        // in either would miss the file.
        const QString file = *_directoryPath + QLatin1Char('/') + MusicCoverUrlBuilder::coverFileName(title, cover);
        if (QFile::exists(file)) {
            m_database->setLocalCoverPathForCover(sn, m.path(), cover, file);
            changed = true;
        }
    }
    // Notifies once per batch at most, and only after at least one path was recorded.
    if (changed && onCoversUpdated)
        onCoversUpdated();
}

SingerPhotoSyncService &SingerPhotoSyncService::instance()
{
    static SingerPhotoSyncService service;
    return service;
}

SingerPhotoSyncService::SingerPhotoSyncService(MusicDatabase *database, MediaSyncDeviceApi api)
    : MediaSyncService(database, std::move(api),
                       {QStringLiteral("歌手头像同步服务已在运行中"), QStringLiteral("singer_photos"), QStringLiteral("歌手头像"),
                        QStringLiteral("获取需要同步的歌手列表失败: "), QStringLiteral("歌手头像同步服务: 所有头像已存在，无需同步"),
                        QStringLiteral("歌手头像同步服务: 发现缺失头像，启动同步"), QStringLiteral("歌手头像同步服务已停止")})
{
}

// May throw; startSync catches it. The run repeats the query to get the actual list.
bool SingerPhotoSyncService::_anyMissing(const QString &deviceSn)
{
    return !m_database->artistsNeedingPhotos(deviceSn).isEmpty();
}

// Adds an artist to saved only after the file is committed, so the caller never records a path for
// a failed photo. The file name depends on the artist's name alone, so a second item for the same
// artist replaces the file and the entry.
void SingerPhotoSyncService::_saveSingerPhotos(const QList<SingerPhotoItem> &items, QMap<QString, QString> *saved)
{
    if (!_directoryPath) {
        LogUtils::d(QStringLiteral("歌手头像目录路径未初始化"));
        return;
    }
    for (const SingerPhotoItem &item : items) {
        const QString content = item.coverContent.value_or(QString());
        if (item.artistName.isEmpty() || content.isEmpty())
            continue;
        // Strict decoding rejects malformed text as a whole, so the item is skipped before a file
        // is opened.
        const auto decoded = QByteArray::fromBase64Encoding(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        const QString file = *_directoryPath + QLatin1Char('/') + MusicCoverUrlBuilder::singerPhotoFileName(item.artistName);
        if (!decoded) {
            LogUtils::d(QStringLiteral("保存歌手头像失败 - ") + item.artistName + QStringLiteral(": invalid Base64"));
            continue;
        }
        // The target is replaced only on commit, so a failed write leaves an earlier photo in
        // place.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(decoded.decoded) != decoded.decoded.size() || !out.commit()) {
            LogUtils::d(QStringLiteral("保存歌手头像失败 - ") + item.artistName + QStringLiteral(": ") + out.errorString());
            continue;
        }
        LogUtils::d(QStringLiteral("保存歌手头像成功: ") + item.artistName + QStringLiteral(" -> ") + file);
        saved->insert(item.artistName, file);
    }
}

// Follows the same course as the cover run, with the batch handled inside the loop and no
// callbacks, so idle is the only notice of its end.
QCoro::Task<> SingerPhotoSyncService::_startSyncProcess()
{
    QPointer<SingerPhotoSyncService> self(this);
    try {
        const QString sn = _deviceSn.value_or(QString());
        LogUtils::d(QStringLiteral("开始处理表 ") + m_database->tableFor(sn) + QStringLiteral(" 的歌手头像同步"));
        QList<QMap<QString, QString>> artists;
        try {
            artists = m_database->artistsNeedingPhotos(sn);
        } catch (const std::exception &error) {
            LogUtils::d(QStringLiteral("获取需要同步的歌手列表失败: ") + errorText(error));
        }
        if (artists.isEmpty()) {
            LogUtils::d(QStringLiteral("没有需要同步的歌手头像"));
        } else {
            LogUtils::d(QStringLiteral("找到 ") + QString::number(artists.size()) + QStringLiteral(" 位歌手需要同步头像"));
            // Of 130 artists the first 100 are handled and 30 wait for a later run.
            if (artists.size() > kMaxArtistsPerRun) {
                LogUtils::d(QStringLiteral("歌手头像同步: 限制处理 ") + QString::number(kMaxArtistsPerRun) + QLatin1Char('/')
                            + QString::number(artists.size()) + QStringLiteral(" 位（防止 OOM）"));
                artists = artists.mid(0, kMaxArtistsPerRun);
            }
            // Twenty-five artists are sent as 1 to 10, 11 to 20 and 21 to 25.
            for (qsizetype start = 0; start < artists.size(); start += kArtistsPerRequest) {
                if (!self || !_isSyncing)
                    break;
                const qsizetype end = qMin(start + kArtistsPerRequest, artists.size());
                LogUtils::d(QStringLiteral("处理第 ") + QString::number(start + 1) + QStringLiteral(" 到 ") + QString::number(end)
                            + QStringLiteral(" 位歌手"));
                // A handler per batch: an exception is logged and the next batch still follows,
                // where the outer handler would end the run.
                try {
                    const SingerPhotoResponse reply = co_await m_api.getSingerPhotos(artists.mid(start, end - start));
                    // The database writes below use members, so a service destroyed during the
                    // request must be noticed first.
                    if (!self)
                        co_return;
                    if (reply.code != 1) {
                        LogUtils::d(QStringLiteral("获取歌手头像失败: ") + reply.message);
                    } else {
                        QMap<QString, QString> saved;
                        _saveSingerPhotos(reply.data, &saved);
                        // Only artists whose photo reached the disk are in the map; the others get
                        // no path.
                        for (auto it = saved.begin(); it != saved.end(); ++it)
                            m_database->setSingerPhotoPath(sn, it.key(), it.value());
                    }
                } catch (const std::exception &error) {
                    LogUtils::d(QStringLiteral("处理批次歌手数据失败: ") + errorText(error));
                }
                // Placed outside the inner try, so a failed batch is followed by the same pause as
                // a successful one.
                co_await QCoro::sleepFor(m_pause);
                if (!self)
                    co_return;
            }
            LogUtils::d(QStringLiteral("歌手头像同步完成"));
        }
    } catch (const std::exception &error) {
        LogUtils::d(QStringLiteral("歌手头像同步过程出错: ") + errorText(error));
    }
    // Skipped when the service is gone, as stopSync and the signal both need the object.
    if (self) {
        stopSync();
        Q_EMIT idle();
    }
}
