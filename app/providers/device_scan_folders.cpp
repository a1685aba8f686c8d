#include "providers/device_scan_folders.h"

#include "providers/mdns_device_provider.h"
#include "providers/mdns_device_provider_p.h"

#include "core/utils/async_once.h"
#include "core/utils/coro_copy.h"
#include "core/utils/error_text.h"
#include "core/utils/task_utils.h"

#include <QtCore/QDateTime>

#include <nlohmann/json.hpp>

#include <cmath>

using namespace mdnsprovider;
using Json = nlohmann::ordered_json;

// One folder-list snapshot read that every caller shares.
struct SharedScanList {
    AsyncOnce done;
    ScanFolderListResponse result;
};

namespace {

// A report of 100 % with no songs is held back this long: the real count often follows.
constexpr std::chrono::milliseconds kEmptyCompletionDelay{800};
// A completed folder keeps its numbers this long, and ignores lower percents meanwhile.
constexpr qint64 kCompletedHoldMs = 2000;
// A completion that arrives this soon after the app started a scan belongs to the previous one.
constexpr qint64 kStaleCompletionMs = 5000;

// An integer as it is, a real number rounded half away from zero, decimal text parsed; else none.
std::optional<qint64> toInteger(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return qint64(std::llround(value.get<double>()));
    if (value.is_string()) {
        bool ok = false;
        const qint64 parsed = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

std::optional<qint64> integerMember(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return toInteger(*it);
}

// Missing keys filled from the device's other spellings; what is added may be null.
Json normalizeScanProgressPayload(const Json &map)
{
    Json out = map;
    if (!out.contains("scanProgress"))
        out["scanProgress"] = map.contains("scan_progress") ? map["scan_progress"] : map.value("progress", Json());
    if (!out.contains("scanPath"))
        out["scanPath"] = map.value("path", Json());
    if (!out.contains("scanNumber"))
        out["scanNumber"] = map.value("musicCount", Json());
    return out;
}

QString epochMicrosText(qint64 counter)
{
    return QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + u'-' + QString::number(counter);
}

QString scanOperation(bool isNewFolder)
{
    return isNewFolder ? QStringLiteral("ADD") : QStringLiteral("RESCAN");
}

QString countText(std::optional<qint64> count)
{
    return count ? QString::number(*count) : QStringLiteral("null");
}

} // namespace

ScanCommandResult ScanCommandResult::fromResponse(const ScanFolderListResponse &response)
{
    return {response.isSuccess, response.code, response.message};
}

QString DeviceScanFolders::_normalizeScanPath(const QString &path) { return ScanFolderClient::_normalizeScanPath(path); }

bool DeviceScanFolders::supportsScanSyncV2() const
{
    return m_provider.serviceCapabilities() && m_provider.serviceCapabilities()->supportsScanSyncV2();
}

// ---- Queries.

int DeviceScanFolders::getScanProgress(const QString &path) const
{
    return int(m_scanProgressByPath.value(_normalizeScanPath(path), 0));
}

std::optional<qint64> DeviceScanFolders::getScanNumberOrNull(const QString &path) const
{
    const auto it = m_scanNumberByPath.constFind(_normalizeScanPath(path));
    if (it == m_scanNumberByPath.cend())
        return std::nullopt;
    return *it;
}

std::optional<ScanProgressSnapshot> DeviceScanFolders::getScanSnapshot(const QString &path) const
{
    const auto it = m_scanSnapshots.constFind(_normalizeScanPath(path));
    if (it == m_scanSnapshots.cend())
        return std::nullopt;
    return *it;
}

bool DeviceScanFolders::isScanCommandPending(const QString &path) const
{
    return m_pendingScanGenerations.contains(_normalizeScanPath(path));
}

bool DeviceScanFolders::isScanCompleted(const QString &path) const
{
    return m_completedScanPaths.contains(_normalizeScanPath(path));
}

bool DeviceScanFolders::isScanInProgress(const QString &path) const
{
    const QString key = _normalizeScanPath(path);
    if (m_pendingScanGenerations.contains(key))
        return true;
    if (const auto snapshot = m_scanSnapshots.constFind(key); snapshot != m_scanSnapshots.cend())
        return snapshot->isInProgress();
    const auto percent = m_scanProgressByPath.constFind(key);
    return percent != m_scanProgressByPath.cend() && *percent >= 0 && *percent < 100;
}

// ---- Sessions.

void DeviceScanFolders::beginScanProgressSession(const QString &path)
{
    const QString key = _normalizeScanPath(path);
    const std::optional<ScanProgressSnapshot> snapshot = getScanSnapshot(key);
    _cancelPendingScanCompletion(key);
    m_scanTombstones.remove(key);
    ++m_scanSessionCounter;
    PendingScanGeneration pending;
    pending.clientCommandId = epochMicrosText(m_scanSessionCounter);
    if (snapshot) {
        pending.sessionId = snapshot->sessionId;
        pending.revision = snapshot->revision;
        pending.syncEpoch = snapshot->syncEpoch;
        pending.generation = snapshot->generation;
    }
    m_pendingScanGenerations.insert(key, pending);
    m_completedScanPaths.remove(key);
    m_scanProgressByPath.insert(key, 0);
    m_scanStartTimes.insert(key, m_provider.monotonicNow());
    m_provider._notify();
}

void DeviceScanFolders::confirmScanProgressSession(const QString &path)
{
    const auto it = m_pendingScanGenerations.find(_normalizeScanPath(path));
    if (it != m_pendingScanGenerations.end())
        it->isConfirmed = true;
}

void DeviceScanFolders::cancelScanProgressSession(const QString &path)
{
    const QString key = _normalizeScanPath(path);
    m_pendingScanGenerations.remove(key);
    m_scanStartTimes.remove(key);
    m_provider._notify();
}

void DeviceScanFolders::_storeTombstone(const QString &key, std::optional<qint64> expectedGeneration)
{
    const std::optional<ScanProgressSnapshot> snapshot = getScanSnapshot(key);
    ScanGenerationTombstone tombstone;
    if (snapshot) {
        tombstone.sessionId = snapshot->sessionId;
        tombstone.revision = snapshot->revision;
        tombstone.syncEpoch = snapshot->syncEpoch ? snapshot->syncEpoch : m_scanSyncEpoch;
        tombstone.generation = snapshot->generation;
    } else {
        tombstone.syncEpoch = m_scanSyncEpoch;
        tombstone.generation = expectedGeneration.value_or(0);
    }
    tombstone.hasNoReference = !snapshot && !expectedGeneration;
    m_scanTombstones.insert(key, tombstone);
}

void DeviceScanFolders::clearScanProgress(const QString &path)
{
    const QString key = _normalizeScanPath(path);
    if (m_scanSnapshots.contains(key) || !m_scanTombstones.contains(key))
        _storeTombstone(key, std::nullopt);
    m_pendingScanGenerations.remove(key);
    _clearScanProgressInternal(key);
    m_scanStartTimes.remove(key);
    m_provider._notify();
}

void DeviceScanFolders::_clearScanProgressInternal(const QString &path)
{
    const QString key = _normalizeScanPath(path);
    _cancelPendingScanCompletion(key);
    m_scanProgressByPath.remove(key);
    m_completedScanPaths.remove(key);
    m_scanCompletionTimes.remove(key);
    m_scanNumberByPath.remove(key);
    m_scanSnapshots.remove(key);
}

void DeviceScanFolders::_clearAllScanProgressInternal()
{
    for (QTimer *timer : std::as_const(m_emptyScanCompletionTimers))
        delete timer;
    m_emptyScanCompletionTimers.clear();
    m_scanProgressByPath.clear();
    m_completedScanPaths.clear();
    m_scanNumberByPath.clear();
    m_scanSnapshots.clear();
    m_pendingScanGenerations.clear();
    m_scanTombstones.clear();
    m_scanStartTimes.clear();
    m_scanCompletionTimes.clear();
}

// ---- Commands (HTTP only, whatever their names say).

QCoro::Task<ScanCommandResult> DeviceScanFolders::scanFolderWithResult(bool isNewFolder, QString path)
{
    ScanCommandResult result;
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(cat(QStringLiteral("[HTTP主路径] 无当前设备，无法发送扫描文件夹指令: "), path));
        result.message = QStringLiteral("设备未连接");
        co_return result;
    }
    const QString key = _normalizeScanPath(path);
    std::optional<QString> commandId;
    if (const auto pending = m_pendingScanGenerations.constFind(key); pending != m_pendingScanGenerations.cend())
        commandId = pending->clientCommandId;
    std::optional<qint64> expected;
    if (const auto snapshot = m_scanSnapshots.constFind(key); snapshot != m_scanSnapshots.cend())
        expected = snapshot->generation;
    QString failure;
    try {
        if (supportsScanSyncV2()) {
            result = co_await _sendScanSyncV2Command(expected, scanOperation(isNewFolder), path, commandId);
        } else {
            result.success = co_await m_provider.api().scanFolders().scanFolder(path);
        }
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!failure.isEmpty()) {
        logWarn(cat(QStringLiteral("[HTTP主路径] 扫描文件夹指令异常: "), failure));
        ScanCommandResult failed;
        failed.message = failure;
        co_return failed;
    }
    if (result.success)
        logInfo(cat(QStringLiteral("[HTTP主路径] 扫描文件夹指令发送成功: "), path));
    else
        logWarn(cat(QStringLiteral("[HTTP主路径] 扫描文件夹指令发送失败: "), path));
    co_return result;
}

QCoro::Task<bool> DeviceScanFolders::scanFolderViaWebSocket(QString path, bool isNewFolder)
{
    const ScanCommandResult result = co_await scanFolderWithResult(isNewFolder, std::move(path));
    co_return result.success;
}

QCoro::Task<bool> DeviceScanFolders::scanDelFolderViaWebSocket(QString path)
{
    if (!m_provider.isHttpMainPathUsable()) {
        logWarn(cat(QStringLiteral("[HTTP主路径] 无当前设备，无法发送删除文件夹指令: "), path));
        co_return false;
    }
    std::optional<qint64> expected;
    if (const auto snapshot = m_scanSnapshots.constFind(_normalizeScanPath(path)); snapshot != m_scanSnapshots.cend())
        expected = snapshot->generation;
    QString failure;
    bool ok = false;
    try {
        if (supportsScanSyncV2()) {
            const ScanCommandResult result = co_await _sendScanSyncV2Command(expected, QStringLiteral("DELETE"), path, std::nullopt);
            ok = result.success;
        } else {
            ok = co_await m_provider.api().scanFolders().scanDelFolder(path);
        }
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!failure.isEmpty()) {
        logWarn(cat(QStringLiteral("[HTTP主路径] 删除扫描文件夹指令异常: "), failure));
        co_return false;
    }
    if (ok)
        logInfo(cat(QStringLiteral("[HTTP主路径] 删除扫描文件夹指令发送成功: "), path));
    else
        logWarn(cat(QStringLiteral("[HTTP主路径] 删除扫描文件夹指令发送失败: "), path));
    co_return ok;
}

QCoro::Task<ScanCommandResult> DeviceScanFolders::_sendScanSyncV2Command(std::optional<qint64> expectedGeneration, QString operation,
                                                                          QString path, std::optional<QString> clientCommandId)
{
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const ScanFolderListResponse reply = co_await m_provider.api().scanFolders().sendScanSyncV2Command(operation, path, clientCommandId, expectedGeneration);
    if (!self)
        co_return ScanCommandResult::fromResponse(reply);
    if (reply.isSuccess) {
        if (operation == QStringLiteral("DELETE"))
            _storeTombstone(_normalizeScanPath(path), expectedGeneration);
        _applyScanSyncV2Response(reply);
    } else {
        logWarn(cat(QStringLiteral("[HTTP主路径] 扫描同步命令失败: operation="), operation, QStringLiteral(", path="), path,
                    QStringLiteral(", message="), reply.message));
    }
    co_return ScanCommandResult::fromResponse(reply);
}

// ---- The folder-list snapshot.

QCoro::Task<ScanFolderListResponse> DeviceScanFolders::getScanFolderListV2()
{
    std::shared_ptr<SharedScanList> request = m_scanSnapshotRequest;
    if (!request) {
        request = std::make_shared<SharedScanList>();
        m_scanSnapshotRequest = request;
        QPointer<MdnsDeviceProvider> self(&m_provider);
        auto run = [](ScanFolderClient *client, QPointer<MdnsDeviceProvider> provider, std::shared_ptr<SharedScanList> shared) -> QCoro::Task<> {
            ScanFolderListResponse reply = ScanFolderListResponse::defaultValue();
            try {
                reply = co_await client->getScanFolderListV2();
            } catch (...) {
                reply = ScanFolderListResponse::defaultValue();
            }
            shared->result = reply;
            if (provider) {
                provider->m_scanFolders._applyScanSyncV2Response(reply);
                if (provider->m_scanFolders.m_scanSnapshotRequest == shared)
                    provider->m_scanFolders.m_scanSnapshotRequest.reset();
            }
            shared->done.finish();
        };
        run(&m_provider.api().scanFolders(), self, request);
    }
    if (!request->done.isDone()) {
        const std::shared_ptr<AsyncOnce> done(request, &request->done);
        co_await awaitCompletion(done);
    }
    co_return copyOf(request->result);
}

void DeviceScanFolders::_applyScanSyncV2Response(const ScanFolderListResponse &response)
{
    const QString epoch = response.syncEpoch ? response.syncEpoch->trimmed() : QString();
    if (!response.isSuccess || !response.complete || epoch.isEmpty() || response.listRevision <= 0)
        return;
    if (m_scanSyncEpoch == epoch && response.listRevision < m_scanListRevision)
        return;
    bool changed = false;
    if (m_scanSyncEpoch != epoch) {
        // A new epoch: the device rebuilt its scan state, so every earlier reading is void.
        _clearAllScanProgressInternal();
        m_scanSyncEpoch = epoch;
        m_scanListRevision = 0;
        changed = true;
    }
    QStringList listed;
    for (const ScanFolderModel &folder : response.data) {
        const ScanProgressSnapshot snapshot = folder.progressSnapshot();
        listed.append(snapshot.path.isEmpty() ? folder.folderPath : snapshot.path);
        if (_applyOrderedScanSnapshot(snapshot, false, false))
            changed = true;
    }
    const qsizetype before = m_scanSnapshots.size();
    if (_reconcileScanFolderPaths(listed) || m_scanSnapshots.size() != before)
        changed = true;
    m_scanListRevision = response.listRevision;
    if (changed)
        m_provider._notify();
}

// ---- Reconciliation with the device's list.

void DeviceScanFolders::reconcilePendingScanState(const QString &path, bool stillScanning)
{
    const QString key = _normalizeScanPath(path);
    const auto pending = m_pendingScanGenerations.find(key);
    if (pending == m_pendingScanGenerations.end() || !pending->isConfirmed)
        return;
    if (stillScanning) {
        if (!pending->hasDroppedStaleValues) {
            // Once per session: the new scan's numbers replace the previous scan's.
            pending->hasDroppedStaleValues = true;
            m_scanSnapshots.remove(key);
            m_scanNumberByPath.remove(key);
        }
        return;
    }
    m_pendingScanGenerations.erase(pending);
    _clearScanProgressInternal(key);
    m_scanStartTimes.remove(key);
}

void DeviceScanFolders::reconcileScanFolderPaths(const QStringList &paths)
{
    _reconcileScanFolderPaths(paths);
}

bool DeviceScanFolders::_reconcileScanFolderPaths(const QStringList &paths)
{
    QSet<QString> listed;
    for (const QString &path : paths)
        listed.insert(_normalizeScanPath(path));
    bool changed = false;
    const QStringList snapshotPaths = m_scanSnapshots.keys();
    for (const QString &key : snapshotPaths) {
        if (!listed.contains(key) && !m_pendingScanGenerations.contains(key)) {
            _clearScanProgressInternal(key);
            m_scanStartTimes.remove(key);
            changed = true;
        }
    }
    const QStringList pendingPaths = m_pendingScanGenerations.keys();
    for (const QString &key : pendingPaths) {
        if (m_pendingScanGenerations.value(key).isConfirmed && !listed.contains(key)) {
            m_pendingScanGenerations.remove(key);
            _clearScanProgressInternal(key);
            m_scanStartTimes.remove(key);
            changed = true;
        }
    }
    return changed;
}

// ---- The HTTP progress query.

QCoro::Task<bool> DeviceScanFolders::requestScanProgressViaHttp(QString path)
{
    if (!m_provider.isHttpMainPathUsable())
        co_return false;
    QPointer<MdnsDeviceProvider> self(&m_provider);
    if (supportsScanSyncV2()) {
        const ScanFolderListResponse reply = co_await getScanFolderListV2();
        co_return reply.isSuccess && reply.complete;
    }
    const std::optional<Json> reply = co_await m_provider.api().scanFolders().getScanProgress(path);
    if (!self || !reply || !reply->is_object())
        co_return false;
    Json payload = normalizeScanProgressPayload(*reply);
    payload["scanPath"] = path.toStdString();
    if (!payload.contains("scanProgress") || payload["scanProgress"].is_null())
        co_return false;
    _handleScanProgressUpdate(payload);
    co_return true;
}

// ---- A progress report.

void DeviceScanFolders::_emitScanProgress(const QString &path, qint64 percent, const std::optional<QString> &scanFile,
                                           std::optional<qint64> count)
{
    if (!m_provider.onScanProgress)
        return;
    std::optional<int> songs;
    if (count)
        songs = int(qMin<qint64>(*count, std::numeric_limits<int>::max()));
    m_provider.onScanProgress(path, int(percent), scanFile.value_or(QString()), songs);
}

void DeviceScanFolders::_handleScanProgressUpdate(const Json &message)
{
    try {
        const Json payload = normalizeScanProgressPayload(message);
        const ScanProgressSnapshot snapshot = ScanProgressSnapshot::fromMap(payload);
        if (snapshot.hasReliableOrdering() && !snapshot.path.isEmpty()) {
            _applyOrderedScanSnapshot(snapshot);
            return;
        }
        if (!snapshot.path.isEmpty()) {
            const auto stored = m_scanSnapshots.constFind(_normalizeScanPath(snapshot.path));
            // An unordered report never overrides an ordered one.
            if (stored != m_scanSnapshots.cend() && stored->hasReliableOrdering())
                return;
        }
        const std::optional<qint64> percent = integerMember(payload, "scanProgress");
        std::optional<qint64> count = integerMember(payload, "scanNumber");
        const std::optional<QString> scanFile = textMember(payload, "scanFile");
        const auto pathValue = payload.find("scanPath");
        if (pathValue == payload.end() || pathValue->is_null() || !percent)
            return;
        const QString path = _normalizeScanPath(pathValue->is_string() ? QString::fromStdString(pathValue->get<std::string>())
                                                                       : QString::fromStdString(pathValue->dump()));
        if (count && *count < 0)
            count.reset();
        const auto storedPercent = m_scanProgressByPath.constFind(path);
        if (*percent >= 100 && count == std::optional<qint64>(0)
            && (storedPercent == m_scanProgressByPath.cend() || *storedPercent <= 0)) {
            _scheduleEmptyScanCompletion(path, scanFile);
            return;
        }
        _cancelPendingScanCompletion(path);
        _applyScanProgressUpdate(path, *percent, scanFile, count);
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("处理扫描进度更新失败: "), errorText(error)));
    }
}

void DeviceScanFolders::_scheduleEmptyScanCompletion(const QString &path, const std::optional<QString> &scanFile)
{
    _cancelPendingScanCompletion(path);
    logInfo(cat(QStringLiteral("扫描完成(0首)延迟确认: "), path));
    auto *timer = new QTimer(&m_provider);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &m_provider, [this, timer, path, scanFile] {
        if (m_emptyScanCompletionTimers.value(path) == timer)
            m_emptyScanCompletionTimers.remove(path);
        timer->deleteLater();
        if (!m_provider.isDisposed())
            _applyScanProgressUpdate(path, 100, scanFile, 0);
    });
    m_emptyScanCompletionTimers.insert(path, timer);
    timer->start(kEmptyCompletionDelay);
}

void DeviceScanFolders::_cancelPendingScanCompletion(const QString &path)
{
    QString key = _normalizeScanPath(path);
    if (!m_emptyScanCompletionTimers.contains(key))
        key = path;
    if (QTimer *timer = m_emptyScanCompletionTimers.take(key))
        delete timer;
}

void DeviceScanFolders::_applyScanProgressUpdate(const QString &rawPath, qint64 percent, const std::optional<QString> &scanFile,
                                                  std::optional<qint64> count)
{
    const QString path = _normalizeScanPath(rawPath);
    const qint64 now = m_provider.monotonicNow();
    const auto stored = m_scanProgressByPath.constFind(path);
    const bool hasStored = stored != m_scanProgressByPath.cend();
    if (percent >= 100 && m_scanStartTimes.contains(path)) {
        const bool storedRunning = hasStored && *stored >= 0 && *stored <= 99;
        if (!storedRunning && now - m_scanStartTimes.value(path) <= kStaleCompletionMs) {
            logInfo(cat(QStringLiteral("忽略刚发起扫描后的旧完成进度: "), path, QStringLiteral(" -> "), QString::number(percent), QStringLiteral("%")));
            return;
        }
        m_scanStartTimes.remove(path);
    }
    if (percent >= 0 && percent <= 99) {
        m_scanStartTimes.remove(path);
        if (m_completedScanPaths.contains(path) && now - m_scanCompletionTimes.value(path, now) <= kCompletedHoldMs) {
            logInfo(cat(QStringLiteral("忽略已完成路径的进度回退: "), path, QStringLiteral(" -> "), QString::number(percent), QStringLiteral("%")));
            return;
        }
        m_completedScanPaths.remove(path);
        m_scanCompletionTimes.remove(path);
    }
    if (hasStored && percent >= 0 && percent < *stored) {
        logInfo(cat(QStringLiteral("忽略扫描进度回退: "), path, QStringLiteral(" "), QString::number(*stored), QStringLiteral("% -> "),
                    QString::number(percent), QStringLiteral("%")));
        return;
    }
    m_scanProgressByPath.insert(path, percent);
    if (count)
        m_scanNumberByPath.insert(path, *count);
    else if (!m_scanNumberByPath.contains(path))
        m_scanNumberByPath.insert(path, 0);
    logInfo(cat(QStringLiteral("扫描进度更新: 路径="), path, QStringLiteral(", 进度="), QString::number(percent), QStringLiteral("%, 歌曲数="),
                countText(getScanNumberOrNull(path)), QStringLiteral(", 文件="), scanFile.value_or(QStringLiteral("null"))));
    _emitScanProgress(path, percent, scanFile, count);
    if (percent >= 100) {
        m_completedScanPaths.insert(path);
        m_scanCompletionTimes.insert(path, now);
        m_scanStartTimes.remove(path);
        QTimer::singleShot(std::chrono::milliseconds(kCompletedHoldMs), &m_provider, [this, path] {
            if (m_provider.isDisposed() || !m_completedScanPaths.contains(path))
                return;
            m_scanProgressByPath.remove(path);
            m_scanNumberByPath.remove(path);
            m_provider._notify();
        });
    } else if (percent < 0) {
        m_completedScanPaths.remove(path);
        m_scanStartTimes.remove(path);
        m_scanCompletionTimes.remove(path);
    }
    m_provider._notify();
}

bool DeviceScanFolders::_applyOrderedScanSnapshot(const ScanProgressSnapshot &incoming, bool emitCallback, bool notify)
{
    const QString key = _normalizeScanPath(incoming.path);
    const ScanProgressSnapshot snapshot = incoming.copyWith(key);
    const bool v2 = snapshot.hasV2Ordering();
    if (v2 && snapshot.syncEpoch != m_scanSyncEpoch) {
        // Another epoch: the device's list is read afresh and decides.
        runDetached(getScanFolderListV2(), QStringLiteral("scan snapshot after a new sync epoch"));
        return false;
    }
    if (const auto tombstone = m_scanTombstones.constFind(key); tombstone != m_scanTombstones.cend()) {
        const bool rejected = v2 ? (tombstone->syncEpoch == snapshot.syncEpoch && tombstone->generation >= snapshot.generation)
                                 : (tombstone->hasNoReference || (tombstone->sessionId && tombstone->sessionId == snapshot.sessionId)
                                    || tombstone->revision >= snapshot.revision);
        if (rejected)
            return false;
        m_scanTombstones.remove(key);
    }
    if (const auto pending = m_pendingScanGenerations.constFind(key); pending != m_pendingScanGenerations.cend()) {
        const bool rejected = v2 ? (pending->syncEpoch == snapshot.syncEpoch && pending->generation >= snapshot.generation)
                                 : ((pending->sessionId && pending->sessionId == snapshot.sessionId) || pending->revision >= snapshot.revision);
        if (rejected)
            return false;
        // The device has begun the new scan.
        m_pendingScanGenerations.remove(key);
    }
    const std::optional<ScanProgressSnapshot> merged = ScanProgressSnapshot::reduce(getScanSnapshot(key), snapshot);
    if (!merged)
        return false;
    _cancelPendingScanCompletion(key);
    m_scanSnapshots.insert(key, *merged);
    m_scanProgressByPath.insert(key, merged->progress);
    m_scanNumberByPath.insert(key, merged->scanNumber);
    m_scanStartTimes.remove(key);
    m_scanCompletionTimes.remove(key);
    const bool completed = merged->state ? *merged->state == 1 : (merged->terminal && merged->progress >= 100);
    if (completed)
        m_completedScanPaths.insert(key);
    else
        m_completedScanPaths.remove(key);
    if (emitCallback)
        _emitScanProgress(key, merged->progress, merged->scanFile, merged->scanNumber);
    if (notify)
        m_provider._notify();
    return true;
}
