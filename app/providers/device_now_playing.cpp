#include "providers/device_playback_commands.h"

#include "providers/mdns_device_provider.h"

#include "providers/mdns_device_provider_p.h"

#include "core/utils/async_once.h"
#include "core/utils/coro_copy.h"
#include "core/utils/error_text.h"
#include "core/utils/task_utils.h"

#include <nlohmann/json.hpp>

using namespace mdnsprovider;

namespace {

// How long a mixed-queue answer is reused and how long a command waits for one.
constexpr qint64 kMixedSkipCacheMs = 2000;
constexpr std::chrono::milliseconds kMixedSkipWait{2000};

// The address of the current device; with none, nothing is sent (no fallback to this machine).
std::optional<QString> currentAddress(const std::optional<ServiceInfo> &device)
{
    if (!device)
        return std::nullopt;
    const QString address = device->address.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

// What the mixed-queue state depends on in a snapshot.
struct TimelineMark {
    std::optional<QString> instance;
    std::optional<QString> timeline;
    std::optional<bool> active;
    std::optional<QString> package;
    bool operator==(const TimelineMark &) const = default;
};

TimelineMark markOf(const std::optional<QString> &instance, const std::optional<NowPlayingSnapshot> &snapshot)
{
    TimelineMark mark;
    mark.instance = instance;
    if (snapshot) {
        mark.timeline = snapshot->timelineId();
        mark.active = snapshot->hasActivePlayback;
        mark.package = snapshot->packageName;
    }
    return mark;
}

// The caller's source and every queue entry's source: more than one app means a mixed queue.
bool queueMixesSources(const QString &source, const QList<CurrentPlaylistItem> &items)
{
    QList<std::optional<QString>> sources{source};
    for (const CurrentPlaylistItem &item : items) {
        const QString platform = item.sourcePlatform();
        std::optional<QString> given;
        if (!platform.isEmpty())
            given = platform;
        sources.append(MixedPlaybackSkipControlPolicy::resolvePlaylistItemSource(item.musicPath(), given));
    }
    return MixedPlaybackSkipControlPolicy::hasMixedPlaylistSources(sources);
}

QCoro::Task<> runMixedQuery(QCoro::Task<bool> query, std::shared_ptr<SharedBool> shared)
{
    try {
        shared->result = co_await std::move(query);
    } catch (...) {
        shared->result = false;
    }
    shared->done.finish();
}

} // namespace

CurrentPlaylistResponse DevicePlaybackCommands::emptyQueueReply()
{
    CurrentPlaylistResponse reply;
    reply.code = 1;
    reply.total = 0;
    return reply;
}

void DevicePlaybackCommands::_resetNowPlayingV2State()
{
    m_lastNowPlayingSnapshot.reset();
    m_nowPlayingServiceInstanceId.reset();
    m_lastNowPlayingRevision = -1;
    m_mixedSkipQueueAddress.reset();
    m_mixedSkipQueueFlag = false;
}

QCoro::Task<std::optional<NowPlayingSnapshot>> DevicePlaybackCommands::getNowPlayingV2(bool skipIfCurrentPlaylistRequestActive)
{
    if (skipIfCurrentPlaylistRequestActive && isCurrentPlaylistRequestActive()) {
        logInfo(QStringLiteral("当前播放列表请求进行中，跳过now-playing v2同步"));
        co_return std::nullopt;
    }
    const std::optional<QString> address = currentAddress(m_provider.m_currentDevice);
    if (!address) {
        logWarn(QStringLiteral("无法获取有效的IP地址，无法获取now-playing v2"));
        co_return std::nullopt;
    }
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const TimelineMark before = markOf(m_nowPlayingServiceInstanceId, m_lastNowPlayingSnapshot);
    std::optional<NowPlayingSnapshot> snapshot;
    QString failure;
    try {
        snapshot = co_await m_provider.api().playback().getNowPlayingV2(*address);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return std::nullopt;
    if (!failure.isEmpty()) {
        logWarn(cat(QStringLiteral("获取now-playing v2异常: "), failure));
        co_return std::nullopt;
    }
    if (!snapshot)
        co_return std::nullopt;
    if (m_nowPlayingServiceInstanceId != snapshot->serviceInstanceId) {
        m_nowPlayingServiceInstanceId = snapshot->serviceInstanceId;
        m_lastNowPlayingRevision = -1;
        m_lastNowPlayingSnapshot.reset();
    }
    if (snapshot->snapshotRevision < m_lastNowPlayingRevision) {
        logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 丢弃乱序now-playing v2快照: revision="), QString::number(snapshot->snapshotRevision),
                    QStringLiteral(", last="), QString::number(m_lastNowPlayingRevision)));
        co_return copyOf(m_lastNowPlayingSnapshot);
    }
    m_lastNowPlayingRevision = snapshot->snapshotRevision;
    m_lastNowPlayingSnapshot = snapshot;
    if (!(markOf(snapshot->serviceInstanceId, snapshot) == before))
        _refreshMixedPlaybackSkipQueueState(*snapshot);
    co_return snapshot;
}

QCoro::Task<std::optional<CurrentPlaylistItem>> DevicePlaybackCommands::getCurrentPlayingMusic(bool skipIfCurrentPlaylistRequestActive)
{
    if (skipIfCurrentPlaylistRequestActive && isCurrentPlaylistRequestActive()) {
        logInfo(QStringLiteral("当前播放列表请求进行中，跳过当前播放歌曲同步"));
        co_return std::nullopt;
    }
    const std::optional<QString> address = currentAddress(m_provider.m_currentDevice);
    if (!address) {
        logWarn(QStringLiteral("无法获取有效的IP地址，无法获取当前播放歌曲"));
        co_return std::nullopt;
    }
    QString failure;
    try {
        co_return co_await m_provider.api().playback().getCurrentPlayingMusic(*address);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    logWarn(cat(QStringLiteral("获取当前播放歌曲异常: "), failure));
    co_return std::nullopt;
}

QCoro::Task<std::optional<nlohmann::ordered_json>> DevicePlaybackCommands::getMusicProgress()
{
    if (isCurrentPlaylistRequestActive()) {
        logInfo(QStringLiteral("当前播放列表请求进行中，跳过播放进度同步"));
        co_return std::nullopt;
    }
    const std::optional<QString> address = currentAddress(m_provider.m_currentDevice);
    if (!address) {
        logWarn(QStringLiteral("无法获取有效的IP地址，无法获取播放进度"));
        co_return std::nullopt;
    }
    QString failure;
    try {
        co_return co_await m_provider.api().playback().getMusicProgress(*address);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    logWarn(cat(QStringLiteral("获取播放进度异常: "), failure));
    co_return std::nullopt;
}

QCoro::Task<CurrentPlaylistResponse> DevicePlaybackCommands::getCurrentPlaylist(int page, QString typePlay)
{
    const std::optional<QString> address = currentAddress(m_provider.m_currentDevice);
    if (!address) {
        logWarn(QStringLiteral("无法获取有效的IP地址，无法获取播放列表"));
        co_return emptyQueueReply();
    }
    QPointer<MdnsDeviceProvider> self(&m_provider);
    // Counted as running until it ends, whatever way it ends; the reads that step aside look at it.
    ++m_currentPlaylistRequestCount;
    QString failure;
    std::optional<CurrentPlaylistResponse> reply;
    try {
        reply = co_await m_provider.api().playback().getCurrentPlaylist(*address, page, typePlay);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return emptyQueueReply();
    --m_currentPlaylistRequestCount;
    if (!reply) {
        logWarn(cat(QStringLiteral("获取当前播放列表异常: "), failure));
        co_return emptyQueueReply();
    }
    co_return *reply;
}

// ---- The mixed queue.

QString DevicePlaybackCommands::_buildMixedPlaybackSkipRouteKey(const QString &source) const
{
    const QString address = m_provider.m_currentDevice ? m_provider.m_currentDevice->address : QString();
    const QString timeline = m_lastNowPlayingSnapshot ? m_lastNowPlayingSnapshot->timelineId() : QString();
    return cat(address, QStringLiteral("|"), timeline, QStringLiteral("|"), source.trimmed().toLower());
}

std::optional<bool> DevicePlaybackCommands::_readMixedPlaybackSkipRouteCache(const QString &key) const
{
    if (m_mixedSkipRouteCacheKey != key || !m_mixedSkipRouteCachedAtMs)
        return std::nullopt;
    if (m_provider.monotonicNow() - *m_mixedSkipRouteCachedAtMs > kMixedSkipCacheMs)
        return std::nullopt;
    return m_mixedSkipRouteCacheValue;
}

QCoro::Task<bool> DevicePlaybackCommands::_queryCurrentPlaylistMixedState(QString source)
{
    const CurrentPlaylistResponse reply = co_await getCurrentPlaylist(0, QStringLiteral("default"));
    if ((reply.code != 1 && reply.code != 200) || reply.data.isEmpty())
        co_return false;
    co_return queueMixesSources(source, reply.data);
}

QCoro::Task<bool> DevicePlaybackCommands::_isCurrentPlaylistMixed(QString source)
{
    const QString key = _buildMixedPlaybackSkipRouteKey(source);
    if (const std::optional<bool> cached = _readMixedPlaybackSkipRouteCache(key))
        co_return *cached;
    std::shared_ptr<SharedBool> query;
    if (m_mixedSkipQuery && m_mixedSkipQueryKey == key) {
        query = m_mixedSkipQuery;
    } else {
        query = std::make_shared<SharedBool>();
        m_mixedSkipQuery = query;
        m_mixedSkipQueryKey = key;
        // Weak: the connection lives inside the query and must not keep it alive.
        std::weak_ptr<SharedBool> weak = query;
        QObject::connect(&query->done, &AsyncOnce::finished, &m_provider, [this, weak, key, source] {
            const std::shared_ptr<SharedBool> query = weak.lock();
            if (!query)
                return;
            // An answer for a device, timeline or source that moved on meanwhile is dropped.
            if (_buildMixedPlaybackSkipRouteKey(source) == key) {
                m_mixedSkipRouteCacheKey = key;
                m_mixedSkipRouteCachedAtMs = m_provider.monotonicNow();
                m_mixedSkipRouteCacheValue = query->result;
                _updateMixedPlaybackSkipQueueState(query->result);
            }
            if (m_mixedSkipQuery == query) {
                m_mixedSkipQuery.reset();
                m_mixedSkipQueryKey.reset();
            }
        });
        runMixedQuery(_queryCurrentPlaylistMixedState(source), query);
    }
    if (query->done.isDone())
        co_return copyOf(query->result);
    QPointer<MdnsDeviceProvider> self(&m_provider);
    std::shared_ptr<AsyncOnce> done(query, &query->done);
    const std::optional<bool> finished = co_await withTimeout<bool>(
        [](std::shared_ptr<AsyncOnce> d) -> QCoro::Task<bool> {
            co_await awaitCompletion(d);
            co_return true;
        }(done),
        kMixedSkipWait);
    if (!self || !finished)
        co_return false;
    co_return copyOf(query->result);
}

QCoro::Task<MixedPlaybackSkipCommandRoute> DevicePlaybackCommands::_resolveMixedPlaybackSkipRoute(QString source)
{
    bool mixed = false;
    if (MixedPlaybackSkipControlPolicy::isManagedSkipSource(source))
        mixed = co_await _isCurrentPlaylistMixed(source);
    co_return MixedPlaybackSkipControlPolicy::resolveCommandRoute(source, mixed);
}

MixedPlaybackSkipCommandRoute DevicePlaybackCommands::_resolveCachedMixedPlaybackSkipRoute(const QString &source) const
{
    bool mixed = false;
    if (MixedPlaybackSkipControlPolicy::isManagedSkipSource(source))
        mixed = _readMixedPlaybackSkipRouteCache(_buildMixedPlaybackSkipRouteKey(source)).value_or(false);
    return MixedPlaybackSkipControlPolicy::resolveCommandRoute(source, mixed);
}

void DevicePlaybackCommands::_refreshMixedPlaybackSkipQueueState(const NowPlayingSnapshot &snapshot)
{
    if (snapshot.hasActivePlayback && MixedPlaybackSkipControlPolicy::isManagedSkipSource(snapshot.packageName)) {
        runDetached(_isCurrentPlaylistMixed(snapshot.packageName), QStringLiteral("mixed queue refresh"));
        return;
    }
    _updateMixedPlaybackSkipQueueState(false);
}

void DevicePlaybackCommands::_updateMixedPlaybackSkipQueueState(bool flag)
{
    const std::optional<QString> address = m_provider.m_currentDevice ? std::optional<QString>(m_provider.m_currentDevice->address) : std::nullopt;
    if (m_mixedSkipQueueAddress == address && m_mixedSkipQueueFlag == flag)
        return;
    m_mixedSkipQueueAddress = address;
    m_mixedSkipQueueFlag = flag;
    m_provider._notify();
}

bool DevicePlaybackCommands::isMixedPlaybackSkipQueue() const
{
    if (!m_provider.m_currentDevice || m_mixedSkipQueueAddress != m_provider.m_currentDevice->address)
        return false;
    return m_mixedSkipQueueFlag;
}
