// The DAC's playback refresh, its polls and the GET_NOTIFIES loop.
#include "providers/dac_device_provider.h"

#include "core/utils/log_utils.h"
#include "core/utils/peer_time.h"
#include "core/utils/task_utils.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <QCoro/QCoroTimer>


namespace {

void logLine(const QString &line) { LogUtils::i(QStringLiteral("[DacDeviceProvider] ") + line); }
void warnLine(const QString &line) { LogUtils::w(QStringLiteral("[DacDeviceProvider] ") + line); }

// The value's text, trimmed, or the empty mark.
QString formatDebugValue(const QVariant &value)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    return text.isEmpty() ? QStringLiteral("<空>") : text;
}

// The order is a contract: _refreshPlaybackBody reads the answers by index, 0 for volume up to 16
// for position, so a node added in the middle shifts the ones after it into wrong fields. Both
// spellings of the cover node are asked for, at 12 and 13.
const QStringList &playbackNodes()
{
    static const QStringList nodes{
        QStringLiteral("netRemote.sys.audio.volume"),        QStringLiteral("netRemote.sys.audio.mute"),
        QStringLiteral("netRemote.sys.mode"),                QStringLiteral("netRemote.play.status"),
        QStringLiteral("netRemote.play.caps"),               QStringLiteral("netRemote.sys.info.friendlyName"),
        QStringLiteral("netRemote.sys.info.version"),        QStringLiteral("netRemote.play.info.name"),
        QStringLiteral("netRemote.play.info.text"),          QStringLiteral("netRemote.play.info.duration"),
        QStringLiteral("netRemote.play.info.artist"),        QStringLiteral("netRemote.play.info.album"),
        QStringLiteral("netRemote.play.info.graphicUri"),    QStringLiteral("netRemote.play.info.graphicURI"),
        QStringLiteral("netRemote.play.info.description"),   QStringLiteral("netRemote.play.info.providerName"),
        QStringLiteral("netRemote.play.position"),
    };
    return nodes;
}

// Narrows by clamping, so a huge value stops at the int limit instead of wrapping to a negative
// number: 3000000000 becomes 2147483647. No value stays no value.
std::optional<int> toInt(std::optional<qint64> v)
{
    if (!v)
        return std::nullopt;
    return int(std::clamp<qint64>(*v, INT_MIN, INT_MAX));
}

// A time the DAC reports, in milliseconds; one out of range (PeerTime) reads as none.
std::optional<int> timeOf(std::optional<qint64> ms) { return toInt(PeerTime::ms(ms)); }

// What the seventeen nodes say.
struct NodeValues {
    // Kept in the scale of the old node; _legacyVolumeRawToProtocolRaw turns it into the scale the
    // tunnel messages use before the two are compared.
    std::optional<qint64> legacyVolume;
    // The one field that cannot say "unknown": only an answer of 1 sets it, so a missing or
    // unreadable answer counts as not muted.
    bool muted = false;
    std::optional<int> sourceId;
    std::optional<int> playStatus;
    std::optional<int> playCaps;
    std::optional<QString> friendlyName;
    std::optional<QString> version;
    std::optional<QString> title;
    std::optional<QString> text;
    std::optional<int> durationMs;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> cover;
    std::optional<QString> description;
    std::optional<QString> providerName;
    std::optional<int> positionMs;
};

} // namespace

// Tells seconds from milliseconds by size. From 1 to 19999 the value is taken as seconds, so 240
// gives 240000; from 20000 on it is taken as milliseconds, so 240000 stays as it is. Zero and
// negative values are left to timeOf.
std::optional<int> DacDeviceProvider::_decodeDuration(std::optional<qint64> value)
{
    if (!value)
        return std::nullopt;
    if (*value > 0 && *value < 20000)
        return int(*value * 1000);
    return timeOf(value);
}

// Negative values and 4294967295, the largest unsigned 32-bit number, mean no source. Zero is a
// valid source id, so callers must test the optional itself and not the number in it.
std::optional<int> DacDeviceProvider::_decodeSourceId(std::optional<qint64> value)
{
    if (!value || *value < 0 || *value == 4294967295LL)
        return std::nullopt;
    return toInt(value);
}

// The friendly name is required and the version is optional: without a name no identity is built,
// even when a version was read.
std::optional<DacDeviceIdentity> DacDeviceProvider::resolveIdentityFromPlayback(const std::optional<QString> &version,
                                                                                const std::optional<QString> &friendlyName)
{
    if (!friendlyName)
        return std::nullopt;
    return DacDeviceIdentity::parse(*friendlyName, version);
}

std::optional<QString> DacDeviceProvider::_resolveArtworkUrl(const std::optional<QString> &value, const QString &host, int port,
                                                             const std::optional<QString> &scheme)
{
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    const QString text = value->trimmed();
    if (text.startsWith(u'/') && !text.startsWith(QLatin1String("//"))) {
        QUrl origin;
        origin.setScheme(scheme && !scheme->isEmpty() ? scheme->toLower() : QStringLiteral("https"));
        origin.setHost(host);
        origin.setPort(port);
        origin.setPath(QStringLiteral("/"));
        const QUrl resolved = origin.resolved(QUrl(text));
        if (resolved.isValid())
            return resolved.toString();
    } else {
        const QUrl url(text, QUrl::StrictMode);
        const QString s = url.scheme().toLower();
        if (url.isValid() && (s == QLatin1String("http") || s == QLatin1String("https")) && !url.host().isEmpty())
            return text;
    }
    // Only web addresses reach the image loader: a local path or another scheme is no cover.
    if (!m_loggedArtwork.contains(text)) {
        // The whole text is remembered although only 120 characters are logged. Polls bring the
        // same cover again and again, and this keeps a refused one to a single warning.
        m_loggedArtwork.insert(text);
        warnLine(QStringLiteral("DAC cover address refused: ") + text.left(120));
    }
    return std::nullopt;
}

// The caller's memory field holds the last line written, so a poll that finds nothing new stays
// silent. Only direct repeats are dropped: A, B, A gives three lines.
void DacDeviceProvider::_logValueLine(std::optional<QString> &memory, const QString &line)
{
    if (memory == line)
        return;
    memory = line;
    logLine(line);
}

// ---- Refresh

bool DacDeviceProvider::_isPlaybackRefreshSourceCurrent(std::optional<int> targetSource, std::optional<int> dacSource, int revision,
                                                        const QString &stage) const
{
    // The caller passes the revision it started with. A different number now means the source
    // changed during a wait, and the values read may belong to the former source.
    if (revision != m_sourceRevision) {
        logLine(QStringLiteral("DAC播放刷新丢弃 阶段=") + stage + QStringLiteral(" 原因=输入源版本已变化"));
        return false;
    }
    // While a switch is pending, the DAC must already report the wanted source. An empty dacSource
    // fails here too, since it differs from the target; without a target, whatever source the DAC
    // reports passes.
    if (targetSource && dacSource != targetSource) {
        logLine(QStringLiteral("DAC播放刷新丢弃 阶段=") + stage + QStringLiteral(" 原因=设备尚未切换到目标输入源"));
        return false;
    }
    return true;
}

// One refresh runs at a time. A call made meanwhile returns false at once and is not remembered;
// code that needs a later run goes through _requestImmediatePlaybackRefresh. The session must be
// open, otherwise the result is also false.
QCoro::Task<bool> DacDeviceProvider::refreshPlayback()
{
    if (!m_connectedDevice || !m_hasNetRemoteSession || m_isRefreshingPlayback)
        co_return false;
    // Connection, revision and target are taken before the first wait. Comparing them afterwards
    // is how an answer for an earlier connection or source is recognised.
    const ConnectionContext context = _captureDacConnectionContext();
    const int revision = m_sourceRevision;
    const std::optional<int> targetSource = m_pendingSourceId;
    m_isRefreshingPlayback = true;
    // The object can be destroyed while the coroutine waits, so this pointer is tested after each
    // co_await before a member is touched.
    QPointer<DacDeviceProvider> self(this);
    bool result = false;
    try {
        result = co_await _refreshPlaybackBody(context, revision, targetSource);
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        // A failure on a connection that has since been replaced is only logged; putting it in
        // m_errorMessage would show an error for a link no longer in use.
        if (!_isDacConnectionContextCurrent(context)) {
            logLine(QStringLiteral("DAC refresh playback dropped after the connection changed: ") + DacNetRemoteError::textOf(error));
        } else {
            warnLine(QStringLiteral("DAC refresh playback failed ") + DacNetRemoteError::textOf(error));
            m_errorMessage = DacNetRemoteError::textOf(error);
            notify();
        }
        result = false;
    }
    if (!self)
        co_return result;
    // _stopPlaybackPolling also clears the flag, so after a reconnect it may belong to a newer
    // refresh. Clearing it from an outdated run would let two refreshes overlap.
    if (_isDacConnectionContextCurrent(context)) {
        m_isRefreshingPlayback = false;
        // The flag must already be down here, or the queued run would be turned away by
        // refreshPlayback. The reason is taken out before the start so that it leads to one extra
        // run.
        if (m_queuedPlaybackRefreshReason) {
            const QString reason = *m_queuedPlaybackRefreshReason;
            m_queuedPlaybackRefreshReason.reset();
            runDetached(_runImmediatePlaybackRefresh(reason), QStringLiteral("DAC immediate refresh"));
        }
    }
    co_return result;
}

// Publishes twice: first from the plain nodes, so the display need not wait for the tunnel, then
// with the tunnel's answers merged in. Connection and source are checked again after the waits,
// and true is returned only once the second publication is done. Exceptions are left to
// refreshPlayback.
QCoro::Task<bool> DacDeviceProvider::_refreshPlaybackBody(ConnectionContext context, int revision, std::optional<int> targetSource)
{
    QPointer<DacDeviceProvider> self(this);
    // Returns true when the caller must stop. The object is tested before the context because the
    // context check uses members; the log helper is a free function and works without the object.
    auto dropped = [&](const char *stage) {
        if (self && _isDacConnectionContextCurrent(context))
            return false;
        logLine(QStringLiteral("DAC播放刷新丢弃 阶段=") + QString::fromUtf8(stage) + QStringLiteral(" 原因=连接已变化"));
        return true;
    };
    const NetRemoteTarget target = _resolveNetRemoteTarget(*m_connectedDevice);
    if (dropped("解析地址"))
        co_return false;
    // Fetched only while the list is empty, so an ordinary poll is spared this request. It comes
    // before the nodes because the labels published below are looked up by source.
    if (m_sourceModes.isEmpty()) {
        co_await _refreshSourceModesForTarget(target, context);
        if (dropped("输入源列表"))
            co_return false;
    }

    QVariantList values;
    {
        const DacNetRemoteCallOptions options = callOptions();
        // Requests take turns on this chain. The pointer is guarded because the chain may be
        // deleted or closed while this step waits for its turn.
        QPointer<DacSerialChain> chain(m_netRemoteQueue);
        co_await chain->acquire();
        if (!self || !chain || chain->isClosed())
            co_return false;
        // A failed read must give its place back before the exception travels on, otherwise the
        // requests queued behind it would wait forever.
        try {
            values = co_await m_client->getMultiple(target.fsapiPath, target.host, playbackNodes(), target.port, target.scheme, options);
        } catch (...) {
            if (chain)
                chain->release();
            throw;
        }
        if (chain)
            chain->release();
    }
    if (dropped("旧节点读取"))
        co_return false;
    {
        QStringList pairs;
        for (int i = 0; i < playbackNodes().size(); ++i)
            pairs << playbackNodes()[i] + u'=' + formatDebugValue(values.value(i));
        _logValueLine(m_lastPlaybackLog, QStringLiteral("DAC播放数据: ") + pairs.join(u' '));
    }
    // QVariantList::value gives an invalid value past the end, so a short answer reads as missing
    // fields and not as an access out of range.
    auto at = [&](int i) { return values.value(i); };
    NodeValues n;
    n.legacyVolume = _readInt(at(0));
    n.muted = _readInt(at(1)) == 1;
    n.sourceId = _decodeSourceId(_readInt(at(2)));
    n.playStatus = toInt(_readInt(at(3)));
    n.playCaps = toInt(_readInt(at(4)));
    n.friendlyName = _readString(at(5));
    n.version = _readString(at(6));
    n.title = _readString(at(7));
    n.text = _readString(at(8));
    n.durationMs = _decodeDuration(_readInt(at(9)));
    n.artist = _readString(at(10));
    n.album = _readString(at(11));
    n.cover = _readString(at(12));
    // The second spelling is consulted only when the first gave no text.
    if (!n.cover)
        n.cover = _readString(at(13));
    n.description = _readString(at(14));
    n.providerName = _readString(at(15));
    n.positionMs = timeOf(_readInt(at(16)));

    // Nothing has been published yet, so values of two sources are never mixed on display. This
    // refresh still holds the flag, so the request is queued, and refreshPlayback starts it after
    // this body returns.
    if (!_isPlaybackRefreshSourceCurrent(targetSource, n.sourceId, revision, QStringLiteral("旧节点读取"))) {
        _requestImmediatePlaybackRefresh(QStringLiteral("输入源变化后重新读取播放信息"));
        co_return false;
    }

    const std::optional<DacDeviceIdentity> nodeIdentity = resolveIdentityFromPlayback(n.version, n.friendlyName);
    const std::optional<int> nodeVolumeRaw = _legacyVolumeRawToProtocolRaw(n.legacyVolume);
    // Builds a whole new state, so a node without a value empties its field instead of keeping the
    // old one. The volume is the exception: it is copied from m_playback at the moment of the
    // call, which is why _applyVolumeRaw runs before both calls.
    auto build = [&](std::optional<int> sourceId, std::optional<QString> label, std::optional<DacDeviceIdentity> identity,
                     std::optional<DacAudioFormatInfo> audio, std::optional<DacOutputPort> port) {
        DacPlaybackState p;
        p.title = n.title;
        p.text = n.text;
        p.artist = n.artist;
        p.album = n.album;
        p.description = n.description;
        p.artworkUrl = _resolveArtworkUrl(n.cover, target.host, target.port, target.scheme);
        p.providerName = n.providerName;
        p.playStatus = n.playStatus;
        p.playCaps = n.playCaps;
        p.positionMs = n.positionMs;
        p.durationMs = n.durationMs;
        p.volumeRaw = m_playback.volumeRaw;
        p.muted = n.muted;
        p.sourceId = sourceId;
        p.sourceLabel = label;
        p.identity = identity;
        p.audioInfo = audio;
        p.outputPort = port;
        return p;
    };

    // First publication: what the nodes say.
    int refreshRevision = revision;
    // The poll itself can be first to see a switch. Raising the revision outdates work begun for
    // the old source, and this refresh takes the new number so that it survives its own change:
    // started at 7, it raises the count to 8, and the check after the tunnel query compares 8 with
    // 8.
    if (m_playback.sourceId && n.sourceId && *n.sourceId != *m_playback.sourceId) {
        refreshRevision = ++m_sourceRevision;
        _beginAudioNotificationForSource(n.sourceId);
        logLine(QStringLiteral("DAC播放状态刷新发现输入源变化 新版本=") + QString::number(refreshRevision) + QStringLiteral(" 旧=")
                + QString::number(*m_playback.sourceId) + QStringLiteral(" 新=") + QString::number(*n.sourceId));
    }
    {
        // When the node gives no source, the one already shown is kept, so a single unreadable
        // answer does not blank the source.
        const std::optional<int> sourceId = n.sourceId ? n.sourceId : m_playback.sourceId;
        std::optional<QString> label = _sourceLabelFor(sourceId);
        if (!label)
            label = m_playback.sourceLabel;
        const std::optional<int> volume = _effectiveRemoteVolumeRaw(std::nullopt, n.legacyVolume ? toInt(n.legacyVolume) : std::nullopt);
        // An identity confirmed by notification keeps its rank; node values may only claim the
        // lower legacyFallback.
        if (m_identitySource != DacValueSource::notifyConfirmed && nodeIdentity)
            m_identitySource = DacValueSource::legacyFallback;
        // The old node may claim the volume only while nothing better has: the source is unset,
        // legacy or cached, and no volume set by the user side is pending.
        if ((!m_volumeSource || m_volumeSource == DacValueSource::legacyFallback || m_volumeSource == DacValueSource::cache)
            && !m_pendingVolumeRaw && nodeVolumeRaw)
            m_volumeSource = DacValueSource::legacyFallback;
        _applyVolumeRaw(volume);
        m_isMuted = n.muted;
        // A requested port comes first, so the display does not jump back to the old port while
        // the request is unconfirmed. The tunnel has not been asked yet, so only remembered values
        // are available.
        const std::optional<DacOutputPort> port = m_requestedOutputPort ? m_requestedOutputPort
                                                  : m_playback.outputPort ? m_playback.outputPort
                                                                          : m_confirmedOutputPort;
        m_playback = build(sourceId, label, m_playback.identity ? m_playback.identity : nodeIdentity, _audioInfoForSource(sourceId), port);
        notify();
    }

    const std::optional<TunnelSnapshot> snapshot = co_await _readDacTunnelSnapshots(target);
    if (dropped("新协议查询"))
        co_return false;
    // Uses refreshRevision and not the starting revision. A mode notification handled during the
    // tunnel query raises m_sourceRevision, and then the merge is given up and read anew.
    if (!_isPlaybackRefreshSourceCurrent(targetSource, n.sourceId, refreshRevision, QStringLiteral("新协议查询"))) {
        _requestImmediatePlaybackRefresh(QStringLiteral("输入源变化后重新合并播放信息"));
        co_return false;
    }

    // Second publication: the nodes merged with the tunnel's answers.
    std::optional<int> sourceId;
    // If the source shown is the one whose format notifications are being tracked, it wins over
    // the node value, which was read before the tunnel wait.
    if (m_playback.sourceId && m_playback.sourceId == m_audioNotificationSourceId)
        sourceId = m_playback.sourceId;
    else
        sourceId = n.sourceId ? n.sourceId : m_playback.sourceId;
    std::optional<QString> label = _sourceLabelFor(sourceId);
    // The old label is reused only for the same source id; for another id it would name the wrong
    // input.
    if (!label && sourceId == m_playback.sourceId)
        label = m_playback.sourceLabel;
    // Here the tunnel's answer ranks first, then the identity shown, then the one parsed from the
    // nodes. The first publication could only choose between the last two.
    std::optional<DacDeviceIdentity> identity = snapshot && snapshot->identity ? snapshot->identity
                                                : m_playback.identity              ? m_playback.identity
                                                                                   : nodeIdentity;
    if (identity)
        _logValueLine(m_lastIdentityLog, QStringLiteral("DAC设备信息: friendlyName=") + n.friendlyName.value_or(QStringLiteral("<空>"))
                                             + QStringLiteral(" version=") + n.version.value_or(QStringLiteral("<空>"))
                                             + QStringLiteral(" model=") + identity->modelName + QStringLiteral(" firmware=")
                                             + identity->firmwareVersion);
    const std::optional<int> tunnelRaw = snapshot ? snapshot->protocolVolume : std::nullopt;
    _logValueLine(m_lastLegacyVolumeLog, QStringLiteral("DAC volume old node read netRemote.sys.audio.volume=")
                                             + (n.legacyVolume ? QString::number(*n.legacyVolume) : QStringLiteral("<空>"))
                                             + QStringLiteral(" protocol=") + (nodeVolumeRaw ? QString::number(*nodeVolumeRaw) : QStringLiteral("<空>"))
                                             + QStringLiteral(" tunnel=") + (tunnelRaw ? QString::number(*tunnelRaw) : QStringLiteral("<空>")));
    const std::optional<int> volume = _effectiveRemoteVolumeRaw(tunnelRaw, n.legacyVolume ? toInt(n.legacyVolume) : std::nullopt);
    std::optional<DacAudioFormatInfo> audio;
    // For a tracked source the format comes from notifications, and the snapshot's format is
    // passed over so that a query answer cannot replace it. For other sources the snapshot is
    // preferred when it has a format.
    if (sourceId && sourceId == m_audioNotificationSourceId)
        audio = _audioInfoForSource(sourceId);
    else
        audio = snapshot && snapshot->audioInfo ? snapshot->audioInfo : _audioInfoForSource(sourceId);
    const std::optional<DacOutputPort> port = m_requestedOutputPort                   ? m_requestedOutputPort
                                              : snapshot && snapshot->outputPort ? snapshot->outputPort
                                              : m_playback.outputPort            ? m_playback.outputPort
                                                                                 : m_confirmedOutputPort;
    _applyVolumeRaw(volume);
    m_isMuted = n.muted;
    m_playback = build(sourceId, label, identity, audio, port);
    // Must follow the assignment, because the decision to poll is read from m_playback.
    _syncPositionPolling();
    m_errorMessage.reset();
    notify();
    if (_isBluetoothSourceLabel(label))
        runDetached(refreshBluetoothStatus(QStringLiteral("蓝牙输入源播放状态刷新")), QStringLiteral("DAC Bluetooth status"));
    co_return true;
}

// The queue has one place: requests made during a refresh collapse into a single later run, logged
// under the last reason given.
void DacDeviceProvider::_requestImmediatePlaybackRefresh(const QString &reason)
{
    if (m_isRefreshingPlayback) {
        m_queuedPlaybackRefreshReason = reason;
        return;
    }
    runDetached(_runImmediatePlaybackRefresh(reason), QStringLiteral("DAC immediate refresh"));
}

// The reason is taken by value because the coroutine outlives the caller's string. It is needed
// after the wait, for the log or for queueing again.
QCoro::Task<> DacDeviceProvider::_runImmediatePlaybackRefresh(QString reason)
{
    QPointer<DacDeviceProvider> self(this);
    const bool ok = co_await refreshPlayback();
    if (!self)
        co_return;
    // False with the flag still up means another refresh was in the way, so the request is handed
    // to the queue that refresh empties at its end. False with the flag down means this run itself
    // ended without success; that is logged and not repeated here.
    if (!ok && m_isRefreshingPlayback) {
        m_queuedPlaybackRefreshReason = reason;
        co_return;
    }
    logLine(QStringLiteral("DAC立即刷新 原因=") + reason + QStringLiteral(" 结果=") + (ok ? QStringLiteral("成功") : QStringLiteral("失败"))
            + QStringLiteral(" 标题=") + m_playback.displayTitle() + QStringLiteral(" 艺术家=") + m_playback.displayArtist()
            + QStringLiteral(" 格式=") + (m_playback.audioInfo ? m_playback.audioInfo->compactLabel() : QStringLiteral("<空>"))
            + QStringLiteral(" 过期=") + (m_playback.audioInfo && m_playback.audioInfo->isStale ? QStringLiteral("是") : QStringLiteral("否")));
}

QCoro::Task<> DacDeviceProvider::_refreshPlaybackAfterDelay()
{
    // On a timer of the object's own, so that nothing waits past the object's life.
    QTimer::singleShot(m_timings.delayedRefresh, this, [this] {
        // The link may have been closed during the delay, so the state is tested when the timer
        // fires and not when it is set.
        if (!m_disposed && m_isConnected && m_connectedDevice)
            runDetached(refreshPlayback(), QStringLiteral("DAC delayed refresh"));
    });
    co_return;
}

// ---- Polls

void DacDeviceProvider::_startPlaybackPolling()
{
    // Stopping first means a repeated start leaves one timer and not two.
    _stopPlaybackPolling();
    m_playbackPollTimer = new QTimer(this);
    m_playbackPollTimer->setTimerType(Qt::PreciseTimer);
    m_playbackPollTimer->setInterval(m_timings.playbackPoll);
    // If a refresh takes longer than the interval, the ticks in between return false at once, so
    // slow answers do not pile up requests.
    connect(m_playbackPollTimer, &QTimer::timeout, this, [this] { runDetached(refreshPlayback(), QStringLiteral("DAC playback poll")); });
    m_playbackPollTimer->start();
}

void DacDeviceProvider::_stopPlaybackPolling()
{
    if (m_playbackPollTimer) {
        m_playbackPollTimer->stop();
        // deleteLater allows a stop from within the timer's own timeout handler, where deleting it
        // directly would destroy the sender in mid-signal.
        m_playbackPollTimer->deleteLater();
        m_playbackPollTimer = nullptr;
    }
    // Lets the next connection refresh at once even if an old read is still waiting. That read
    // notices the changed context and leaves the flag alone.
    m_isRefreshingPlayback = false;
}

// Position reads go on while the status is 2 or 4, or while a duration or media is known. An empty
// status equals neither number. Called after each full publication, so both branches must cope
// with repeated calls.
void DacDeviceProvider::_syncPositionPolling()
{
    if (m_playback.playStatus == 2 || m_playback.playStatus == 4 || m_playback.durationMs || m_playback.hasMedia())
        _startPositionPolling();
    else
        _stopPositionPolling();
}

void DacDeviceProvider::_startPositionPolling()
{
    // A running timer is left as it is; restarting it at each publication would keep pushing the
    // next read back.
    if (m_positionPollTimer)
        return;
    m_positionPollTimer = new QTimer(this);
    m_positionPollTimer->setTimerType(Qt::PreciseTimer);
    m_positionPollTimer->setInterval(m_timings.positionPoll);
    connect(m_positionPollTimer, &QTimer::timeout, this, [this] { runDetached(refreshPosition(), QStringLiteral("DAC position poll")); });
    m_positionPollTimer->start();
    // The first read is made now, so the position does not stay empty for a whole interval.
    runDetached(refreshPosition(), QStringLiteral("DAC position read"));
}

void DacDeviceProvider::_stopPositionPolling()
{
    if (m_positionPollTimer) {
        m_positionPollTimer->stop();
        m_positionPollTimer->deleteLater();
        m_positionPollTimer = nullptr;
    }
    m_isRefreshingPosition = false;
}

// Has its own flag and its own read time, so it can run beside a full refresh. A failure is only
// logged and leaves m_errorMessage as it was, since the next tick tries again.
QCoro::Task<bool> DacDeviceProvider::refreshPosition()
{
    if (!m_connectedDevice || !m_hasNetRemoteSession || m_isRefreshingPosition)
        co_return false;
    m_isRefreshingPosition = true;
    QPointer<DacDeviceProvider> self(this);
    const ConnectionContext context = _captureDacConnectionContext();
    try {
        const NetRemoteTarget target = _resolveNetRemoteTarget(*m_connectedDevice);
        const QVariant value = co_await m_client->get(target.fsapiPath, target.host, QStringLiteral("netRemote.play.position"), target.port,
                                                      target.scheme, callOptions(m_timings.positionRead));
        if (!self)
            co_return false;
        if (const auto position = _readInt(value); position && _isDacConnectionContextCurrent(context)) {
            DacPlaybackState::Changes c;
            c.positionMs = timeOf(position);
            // Copies the state as it is after the wait and changes the position alone, so whatever
            // a notification altered during the read is kept.
            m_playback = m_playback.copyWith(c);
            m_errorMessage.reset();
            notify();
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        logLine(QStringLiteral("DAC refresh position failed ") + DacNetRemoteError::textOf(error));
        if (_isDacConnectionContextCurrent(context))
            m_isRefreshingPosition = false;
        co_return false;
    }
    if (_isDacConnectionContextCurrent(context))
        m_isRefreshingPosition = false;
    // True says only that the read ended without an exception; the value may have been unreadable
    // or the connection replaced, and then nothing was published.
    co_return true;
}

// ---- Notifications

void DacDeviceProvider::_startNetRemoteNotifies()
{
    // A new session needs no second loop. The number outdates the request in flight, and the
    // running loop picks up the new session values on its next turn.
    ++m_notifyGeneration;
    if (m_notifyLoopRunning)
        return;
    m_notifyLoopRunning = true;
    runDetached(_listenNetRemoteNotifies(), QStringLiteral("DAC GET_NOTIFIES loop"));
}

QCoro::Task<> DacDeviceProvider::_listenNetRemoteNotifies()
{
    QPointer<DacDeviceProvider> self(this);
    while (self && !m_disposed && m_isConnected && m_hasNetRemoteSession) {
        // Session data is copied anew on each turn because a reconnect can replace it during the
        // long wait. The generation is taken together with it, to tell whether the answer still
        // fits.
        const int generation = m_notifyGeneration;
        const QString path = m_sessionFsapiPath && !m_sessionFsapiPath->isEmpty() ? *m_sessionFsapiPath : QStringLiteral("/fsapi");
        if (!m_sessionId || !m_sessionHost || !m_sessionPort)
            break;
        const QString host = *m_sessionHost;
        const int port = *m_sessionPort;
        const std::optional<QString> scheme = m_sessionScheme;
        const QString session = *m_sessionId;
        // C++ does not allow co_await inside a catch block, so the handler only notes that a pause
        // is due.
        bool pause = false;
        try {
            const QList<DacNetRemoteNotify> list = co_await m_client->getNotifies(path, host, port, scheme, session, callOptions());
            if (!self)
                co_return;
            if (generation == m_notifyGeneration)
                _applyNetRemoteNotifies(list);
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            // A failure of an outdated request is expected and is followed at once by one for the
            // new session. Only a failure of the current session waits for notifyRetry, so that a
            // dead link does not spin.
            if (generation == m_notifyGeneration) {
                warnLine(QStringLiteral("DAC GET_NOTIFIES failed ") + DacNetRemoteError::textOf(error));
                pause = true;
            }
        }
        if (pause)
            co_await QCoro::sleepFor(m_timings.notifyRetry);
    }
    // Cleared on leaving the loop, so that the next _startNetRemoteNotifies launches a new one
    // instead of only raising the generation.
    if (self)
        m_notifyLoopRunning = false;
}

// Opens room for one format notification from the new source. Calling it again for the same source
// changes nothing, so a source whose format has been taken is not opened a second time.
void DacDeviceProvider::_beginAudioNotificationForSource(std::optional<int> sourceId)
{
    if (!sourceId || m_audioNotificationSourceId == sourceId)
        return;
    m_audioNotificationSourceId = sourceId;
    m_audioNotificationApplied = false;
}

bool DacDeviceProvider::_shouldApplyAudioNotification(bool answered, std::optional<int> sourceId)
{
    // Only the tracked source is limited. After a switch from 1 to 3, the first format for 3 is
    // taken and later ones are ignored; with an unknown or untracked source each one is taken.
    // Whether it answered a query affects the log only.
    if (!sourceId || sourceId != m_audioNotificationSourceId)
        return true;
    if (!m_audioNotificationApplied) {
        m_audioNotificationApplied = true;
        return true;
    }
    logLine(QStringLiteral("DAC解码格式通知已忽略 输入源=") + QString::number(*sourceId) + QStringLiteral(" 查询回复=")
            + (answered ? QStringLiteral("是") : QStringLiteral("否")));
    return false;
}

// With no format in the state, the last notified one serves, whatever the source asked for. If
// both source ids are known and differ, the result goes through copyWith; if either is missing,
// the state's format is returned as it is.
std::optional<DacAudioFormatInfo> DacDeviceProvider::_audioInfoForSource(std::optional<int> sourceId) const
{
    if (!m_playback.audioInfo)
        return m_notifiedAudioFormat;
    if (m_playback.sourceId && sourceId && *m_playback.sourceId != *sourceId)
        return m_playback.audioInfo->copyWith();
    return m_playback.audioInfo;
}

std::optional<QString> DacDeviceProvider::_sourceLabelFor(std::optional<int> sourceId) const
{
    if (const std::optional<DacSourceMode> mode = _sourceModeForKey(sourceId))
        return mode->displayLabel();
    return std::nullopt;
}

void DacDeviceProvider::_applyNetRemoteNotifies(const QList<DacNetRemoteNotify> &list)
{
    if (list.isEmpty())
        return;
    {
        QStringList pairs;
        for (const DacNetRemoteNotify &n : list)
            pairs << n.node + u'=' + formatDebugValue(n.value.value_or(QVariant()));
        _logValueLine(m_lastNotifyLog, QStringLiteral("DAC通知数据: ") + pairs.join(u' '));
    }
    // The batch works on a copy that is published once at the end. Entries are handled in order
    // and see what earlier ones changed, so a mode entry affects the format entry after it.
    // Revision, volume source and similar members change at once.
    DacPlaybackState w = m_playback;
    const QString host = m_sessionHost.value_or(QString());
    const std::optional<int> port = m_sessionPort;
    const std::optional<QString> scheme = m_sessionScheme;
    bool changed = false;
    // Follow-up work is only noted in the loop and started once after publication, however many
    // entries ask for it.
    bool delayedRefresh = false;
    bool bluetooth = false;
    bool sourceChanged = false;
    std::optional<int> formatTakenFor;

    for (const DacNetRemoteNotify &n : list) {
        // Lower case lets both spellings of the cover node, and other differences in case, reach
        // the same branch.
        const QString node = n.node.trimmed().toLower();
        const QVariant value = n.value.value_or(QVariant());
        auto text = [&] { return _readString(value); };
        if (node == QLatin1String("netremote.sys.audio.volume")) {
            const std::optional<qint64> legacy = _readInt(value);
            const std::optional<int> raw = _legacyVolumeRawToProtocolRaw(legacy);
            _logValueLine(m_lastLegacyVolumeLog, QStringLiteral("DAC volume old node read netRemote.sys.audio.volume=")
                                                     + (legacy ? QString::number(*legacy) : QStringLiteral("<空>")) + QStringLiteral(" protocol=")
                                                     + (raw ? QString::number(*raw) : QStringLiteral("<空>")) + QStringLiteral(" tunnel=")
                                                     + (m_tunnelVolumeRaw ? QString::number(*m_tunnelVolumeRaw) : QStringLiteral("<空>")));
            // The same rule as in the refresh: once a tunnel volume is confirmed, or while a set
            // volume is pending, the old node is logged but not applied.
            if ((!m_volumeSource || m_volumeSource == DacValueSource::legacyFallback || m_volumeSource == DacValueSource::cache)
                && !m_pendingVolumeRaw && raw) {
                m_volumeSource = DacValueSource::legacyFallback;
                _applyVolumeRaw(raw);
                w.volumeRaw = std::clamp(*raw, 0, 600);
                changed = true;
            }
        } else if (node == QLatin1String("netremote.sys.audio.mute")) {
            w.muted = _readInt(value) == 1;
            changed = true;
        } else if (node == QLatin1String("netremote.sys.mode")) {
            ++m_modeNotifyCount;
            const std::optional<int> mode = _decodeSourceId(_readInt(value));
            // While a switch to 3 is pending, a late notice for 1 is dropped, as it would throw
            // the display back to the old input. An unreadable mode also differs from the target
            // and is dropped.
            if (m_pendingSourceId && mode != m_pendingSourceId) {
                logLine(QStringLiteral("DAC输入源通知已忽略 原因=与当前设置请求不一致"));
                continue;
            }
            m_lastNotifiedMode = mode;
            const std::optional<QString> label = _sourceLabelFor(mode);
            const std::optional<int> oldSource = w.sourceId;
            const std::optional<QString> oldLabel = w.sourceLabel;
            if (mode != w.sourceId) {
                // Makes a refresh now in flight fail its next source check, so it cannot write the
                // old source's data over this change.
                ++m_sourceRevision;
                m_pendingSourceId.reset();
                // The first source learned has no predecessor, so it is not treated as a switch
                // and its format notifications stay unlimited.
                if (w.sourceId)
                    _beginAudioNotificationForSource(mode);
                const bool taken = formatTakenFor && formatTakenFor == mode;
                if (!taken && w.audioInfo)
                    w.audioInfo = w.audioInfo->copyWith();
                logLine(QStringLiteral("DAC输入源变化 版本=") + QString::number(m_sourceRevision) + QStringLiteral(" 旧=")
                        + (w.sourceId ? QString::number(*w.sourceId) : QStringLiteral("<空>")) + QStringLiteral(" 新=")
                        + (mode ? QString::number(*mode) : QStringLiteral("<空>")) + QStringLiteral(" 名称=")
                        + label.value_or(QStringLiteral("<空>")) + QStringLiteral(" 格式过期=") + (taken ? QStringLiteral("否") : QStringLiteral("是")));
                if (_isBluetoothSourceLabel(label))
                    bluetooth = true;
                sourceChanged = true;
                // These texts, times and the cover belong to the former source. They are emptied
                // now and filled again by the refresh requested at the end; play status, caps and
                // mute are kept.
                w.title.reset();
                w.text.reset();
                w.artist.reset();
                w.album.reset();
                w.description.reset();
                w.artworkUrl.reset();
                w.providerName.reset();
                w.durationMs.reset();
                w.positionMs.reset();
            }
            w.sourceId = mode;
            w.sourceLabel = label;
            // A repeated notice with the same id and label causes no publication. A changed label
            // alone does.
            if (!(oldSource == mode && oldLabel == label))
                changed = true;
        } else if (node == QLatin1String("netremote.play.status")) {
            w.playStatus = toInt(_readInt(value));
            changed = true;
            delayedRefresh = true;
        } else if (node == QLatin1String("netremote.play.caps")) {
            w.playCaps = toInt(_readInt(value));
            changed = true;
        } else if (node == QLatin1String("netremote.play.position")) {
            w.positionMs = timeOf(_readInt(value));
            changed = true;
        } else if (node == QLatin1String("netremote.play.info.duration")) {
            w.durationMs = _decodeDuration(_readInt(value));
            changed = true;
        } else if (node == QLatin1String("netremote.play.info.name")) {
            // An entry without readable text keeps the title already held. The delayed refresh
            // then reads the full set of nodes.
            if (const auto t = text())
                w.title = t;
            changed = true;
            delayedRefresh = true;
        } else if (node == QLatin1String("netremote.play.info.text")) {
            if (const auto t = text())
                w.text = t;
            changed = true;
        } else if (node == QLatin1String("netremote.play.info.artist")) {
            if (const auto t = text())
                w.artist = t;
            changed = true;
        } else if (node == QLatin1String("netremote.play.info.album")) {
            if (const auto t = text())
                w.album = t;
            changed = true;
        } else if (node == QLatin1String("netremote.play.info.description")) {
            if (const auto t = text())
                w.description = t;
            changed = true;
        } else if (node == QLatin1String("netremote.play.info.providername")) {
            if (const auto t = text())
                w.providerName = t;
            changed = true;
        } else if (node == QLatin1String("netremote.play.info.graphicuri")) {
            // A relative cover path needs the session's host and port, so without them the entry
            // is passed over. An address that is refused empties the cover.
            if (const auto t = text(); t && !host.isEmpty() && port) {
                w.artworkUrl = _resolveArtworkUrl(t, host, *port, scheme);
                changed = true;
            }
        } else if (node == QLatin1String("netremote.bluetooth.connecteddeviceslistversion")
                   || node == QLatin1String("netremote.bluetooth.bmr.connectstatus")
                   || node == QLatin1String("netremote.bluetooth.discoverablestate")) {
            logLine(QStringLiteral("DAC蓝牙通知 节点=") + n.node + QStringLiteral(" 值=") + formatDebugValue(value));
            // The values are not interpreted here; each of these nodes just leads to one fresh
            // status read after the batch.
            bluetooth = true;
        } else if (DacTunnelMessage::matchesNode(n.node)) {
            // Counted before decoding, so an unreadable message uses up a number too and the
            // sequence follows the order of arrival.
            const int sequence = ++m_tunnelNotifySequence;
            const std::optional<QList<int>> bytes = DacTunnelMessage::bytesFromRaw(value);
            if (!bytes) {
                logLine(QStringLiteral("DAC协议 通知无法识别 值=") + formatDebugValue(value));
                continue;
            }
            const DacTunnelMessage message(*bytes);
            // Stale answers must go before the query is completed, otherwise an old reply could
            // settle a newer question. A message that does complete a query is still applied below
            // like a plain notification.
            if (_discardStaleDacTunnelResponse(message, sequence))
                continue;
            const bool answered = _tryCompleteDacTunnelQuery(message, sequence);
            switch (message.type()) {
            case DacTunnelCommandType::volume: {
                const std::optional<int> raw = message.volumeProtocolValue();
                _logDacTunnelNotifyValue(value, message, raw ? QString::number(*raw) : QStringLiteral("<空>"));
                if (!raw)
                    break;
                if (_acceptRemoteVolumeRaw(*raw, answered)) {
                    // Held to 0 to 600, so 640 is stored as 600. The confirmed value and its
                    // source are recorded even when the shown volume is already the same; only the
                    // publication is skipped.
                    const int v = std::clamp(*raw, 0, 600);
                    m_tunnelVolumeRaw = v;
                    m_volumeSource = DacValueSource::notifyConfirmed;
                    if (w.volumeRaw != v) {
                        _applyVolumeRaw(v);
                        w.volumeRaw = v;
                        changed = true;
                    }
                }
                break;
            }
            case DacTunnelCommandType::identity: {
                const std::optional<DacDeviceIdentity> identity = message.identity();
                _logDacTunnelNotifyValue(value, message, identity ? identity->toString() : QStringLiteral("<空>"));
                if (!identity)
                    break;
                m_identitySource = DacValueSource::notifyConfirmed;
                // The save runs on its own, so the device key and generation are taken now. If the
                // device changes before it runs, the mismatch stops it from writing this identity
                // to another DAC.
                runDetached(_persistIdentity(*identity, _currentDacDeviceKey(), m_tunnelGeneration), QStringLiteral("DAC identity save"));
                w.identity = identity;
                changed = true;
                break;
            }
            case DacTunnelCommandType::outputPort: {
                const std::optional<DacOutputPort> portValue = message.outputPort();
                _logDacTunnelNotifyValue(value, message, portValue ? portValue->label() : QStringLiteral("<空>"));
                if (!portValue)
                    break;
                // A request is settled by an answer to a query, whatever port it names, or by a
                // notification naming the same port. With A requested, an unasked notice of B
                // leaves the request open, though B is still recorded as confirmed.
                if (m_requestedOutputPort && (answered || *m_requestedOutputPort == *portValue)) {
                    if (!(*m_requestedOutputPort == *portValue))
                        logLine(QStringLiteral("DAC协议 输出端口确认不一致 请求=") + m_requestedOutputPort->label() + QStringLiteral(" 设备=")
                                + portValue->label());
                    m_requestedOutputPort.reset();
                }
                m_confirmedOutputPort = portValue;
                m_outputPortSource = DacValueSource::notifyConfirmed;
                w.outputPort = portValue;
                changed = true;
                break;
            }
            case DacTunnelCommandType::audioFormat: {
                const std::optional<DacAudioFormatInfo> format = message.audioInfo();
                _logDacTunnelNotifyValue(value, message, format ? format->compactLabel() : QStringLiteral("<空>"));
                if (!format)
                    break;
                // The source is taken from the working copy, so a mode entry earlier in the same
                // list already counts.
                if (_shouldApplyAudioNotification(answered, w.sourceId)) {
                    m_notifiedAudioFormat = format;
                    w.audioInfo = format;
                    formatTakenFor = w.sourceId;
                    changed = true;
                }
                break;
            }
            case DacTunnelCommandType::unknown:
                _logDacTunnelNotifyValue(value, message, QStringLiteral("未识别的命令"));
                break;
            }
        }
    }
    // The state is stored before position polling is decided and listeners are told, since both
    // look at m_playback.
    if (changed) {
        m_isMuted = w.muted;
        m_playback = w;
        _syncPositionPolling();
        m_errorMessage.reset();
        notify();
    }
    if (delayedRefresh)
        runDetached(_refreshPlaybackAfterDelay(), QStringLiteral("DAC delayed refresh"));
    if (bluetooth)
        runDetached(refreshBluetoothStatus(QStringLiteral("收到蓝牙状态通知")), QStringLiteral("DAC Bluetooth status"));
    // Comes after the publication, so the emptied fields show first. If a refresh is running, this
    // one is queued behind it.
    if (sourceChanged)
        _requestImmediatePlaybackRefresh(QStringLiteral("收到输入源切换通知"));
}

QCoro::Task<> DacDeviceProvider::_persistIdentity(DacDeviceIdentity identity, std::optional<QString> deviceKey, int generation)
{
    if (!deviceKey)
        deviceKey = _currentDacDeviceKey();
    // Saves only a reliable model, and only while generation and key still match the device the
    // message came from.
    if (!m_connectedDevice || !identity.hasReliableModel() || generation != m_tunnelGeneration || deviceKey != _currentDacDeviceKey())
        co_return;
    // Changes are made on a copy that replaces the connected device in one step, so it is never
    // seen half updated.
    ServiceInfo copy = *m_connectedDevice;
    copy.attributes.insert(QStringLiteral("dacModelName"), identity.modelName);
    copy.attributes.insert(QStringLiteral("dacFirmwareVersion"), identity.firmwareVersion);
    // Without a family the device keeps the model it already has.
    if (identity.modelFamily) {
        copy.attributes.insert(QStringLiteral("dacModelFamily"), *identity.modelFamily);
        copy.model = identity.modelFamily;
    }
    if (generation != m_tunnelGeneration || deviceKey != _currentDacDeviceKey())
        co_return;
    m_connectedDevice = copy;
    DacSaveOptions options;
    options.fsapiPath = m_sessionFsapiPath && !m_sessionFsapiPath->isEmpty() ? *m_sessionFsapiPath : QStringLiteral("/fsapi");
    options.netRemoteScheme = m_sessionScheme;
    options.modelName = identity.modelName;
    options.modelFamily = identity.modelFamily.value_or(QString());
    options.firmwareVersion = identity.firmwareVersion;
    m_store.saveConfiguredDevice(copy, options);
    // A DAC first saved here keeps the key its HTTPS session was opened with.
    if (m_sessionFingerprint) {
        const std::optional<QVariantMap> saved = m_store.findConfiguredDeviceInfo(copy);
        // A fingerprint already in the record is left untouched; one is written only where the
        // record exists and has none.
        if (saved && !_readString(saved->value(QStringLiteral("netRemoteCertSha256"))))
            m_store.saveCertificateFingerprint(copy, QString::fromLatin1(*m_sessionFingerprint));
    }
    // The saved record has changed, so the list is loaded again, unless the connection moved on in
    // the meantime.
    if (generation == m_tunnelGeneration && deviceKey == _currentDacDeviceKey())
        co_await loadConfiguredDevices();
}
