// The DAC's controls: its input sources (the list of valid modes, the labels, and switching the
// source with its optimistic change, read-back, background refresh and restore), its Bluetooth
// link state, and its play controls and seeks.
#include "providers/dac_device_provider_p.h"

#include "core/utils/log_redaction.h"
#include "core/utils/task_utils.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTimer>

#include <cmath>

namespace {

using dacprovider::ChainSlot;
using dacprovider::errorText;
using dacprovider::logLine;
using dacprovider::warnLine;

QString orEmptyMark(const std::optional<int> &value) { return value ? QString::number(*value) : QStringLiteral("<空>"); }
// An empty text prints the same mark as a missing one, so a log line cannot tell the two apart.
QString orEmptyMark(const std::optional<QString> &value) { return value && !value->isEmpty() ? *value : QStringLiteral("<空>"); }

// Only the letters a to z and the digits survive.
QString compactOf(const QString &text)
{
    // The text has to be lower-cased first: "b.t." gives "bt", but "BT" would give an empty text
    // because capitals are dropped too.
    QString out;
    for (const QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    return out;
}

const QString kConnectedDevicesNode = QStringLiteral("netRemote.bluetooth.connectedDevices");

} // namespace

// Builds a mode from a list entry whose fields may be missing or unreadable: texts become empty,
// the two flags false, and the mode type stays unset.
DacSourceMode DacDeviceProvider::_sourceModeFromListItem(const DacNetRemoteListItem &item)
{
    DacSourceMode mode;
    // Clamping keeps a key beyond the int range from wrapping onto a real one: 4294967297 becomes
    // INT_MAX, where a plain cast would commonly give 1.
    mode.key = int(std::clamp<qint64>(item.key, INT_MIN, INT_MAX));
    mode.id = _readString(item.field(QStringLiteral("id"))).value_or(QString());
    mode.label = _readString(item.field(QStringLiteral("label"))).value_or(QString());
    // Comparing the optional itself covers a missing field, since an empty optional is not equal
    // to 1. A value such as 2 also reads as false.
    mode.selectable = _readInt(item.field(QStringLiteral("selectable"))) == 1;
    mode.streamable = _readInt(item.field(QStringLiteral("streamable"))) == 1;
    if (const std::optional<qint64> type = _readInt(item.field(QStringLiteral("modetype"))))
        mode.modeType = int(std::clamp<qint64>(*type, INT_MIN, INT_MAX));
    return mode;
}

std::optional<DacSourceMode> DacDeviceProvider::_sourceModeForKey(std::optional<int> key) const
{
    if (!key)
        return std::nullopt;
    // The list order decides on duplicate keys: the first entry wins.
    for (const DacSourceMode &mode : m_sourceModes)
        if (mode.key == *key)
            return mode;
    return std::nullopt;
}

bool DacDeviceProvider::_shouldProbeInputSource(const std::optional<QString> &label)
{
    // "Aux In" compacts to "auxin" and matches, "Bluetooth" does not. A label without Latin
    // letters or digits compacts to nothing and matches as well, which covers the placeholder "--"
    // and a purely Chinese label.
    QString compact;
    for (const QChar c : label.value_or(QString()).toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            compact.append(c);
    return compact.isEmpty() || compact.contains(QLatin1String("auxin"));
}

// ---- The list

QCoro::Task<bool> DacDeviceProvider::refreshSourceModes()
{
    if (!m_connectedDevice || !m_hasNetRemoteSession) {
        logLine(QStringLiteral("DAC validModes refresh skipped: no active NetRemote device"));
        co_return false;
    }
    // Captured before the target is resolved, so that target, request and answer are held to one
    // and the same connection.
    const ConnectionContext context = _captureDacConnectionContext();
    NetRemoteTarget target;
    try {
        target = _resolveNetRemoteTarget(*m_connectedDevice);
    } catch (const std::exception &error) {
        // An error reaches the views only while its connection is still the current one; otherwise
        // it would appear under another device.
        if (_isDacConnectionContextCurrent(context)) {
            warnLine(QStringLiteral("DAC validModes refresh target failed ") + errorText(error));
            m_errorMessage = errorText(error);
            notify();
        } else {
            logLine(QStringLiteral("DAC validModes target dropped after the connection changed"));
        }
        co_return false;
    }
    if (!_isDacConnectionContextCurrent(context))
        co_return false;
    const bool read = co_await _refreshSourceModesForTarget(target, context);
    co_return read;
}

// Reads the list of valid modes through the request chain, replaces m_sourceModes on success, and
// improves the label of the current source from it. The outcome is kept in locals until the object
// and the connection have been checked.
QCoro::Task<bool> DacDeviceProvider::_refreshSourceModesForTarget(NetRemoteTarget target, ConnectionContext context)
{
    if (m_isRefreshingSourceModes) {
        logLine(QStringLiteral("DAC validModes refresh skipped: already running"));
        // A running read is no failure for a caller that just needs some list, so the answer tells
        // whether an earlier one is there.
        co_return !m_sourceModes.isEmpty();
    }
    QPointer<DacDeviceProvider> self(this);
    // Set before the first co_await. Calls that arrive while this one is suspended find it and
    // turn back.
    m_isRefreshingSourceModes = true;
    notify();
    logLine(QStringLiteral("DAC validModes refresh start ") + target.scheme.value_or(QStringLiteral("auto")) + QStringLiteral("://")
            + target.host + u':' + QString::number(target.port) + target.fsapiPath);

    QList<DacNetRemoteListItem> items;
    std::optional<QString> failure;
    {
        const DacNetRemoteCallOptions options = callOptions();
        co_await m_netRemoteQueue->acquire();
        // A chain that went with its owner lets its waiters through: nothing of the owner is touched then.
        if (!self)
            co_return false;
        // The inner block ends the slot's life right after the request, so handling the answer
        // below does not keep the chain busy.
        ChainSlot slot{m_netRemoteQueue};
        try {
            items = co_await m_client->getList(target.fsapiPath, target.host, QStringLiteral("netRemote.sys.caps.validModes"), target.port,
                                               target.scheme, options);
        } catch (const std::exception &error) {
            // Kept as text and handled below, because neither the object nor the connection has
            // been checked at this point.
            failure = errorText(error);
        }
    }
    // Has to precede the context check, which reads members of the object.
    if (!self)
        co_return false;
    // Drops a list and an error alike: keys of a former DAC could name other sources on the
    // present one.
    if (!_isDacConnectionContextCurrent(context)) {
        logLine(failure ? QStringLiteral("DAC validModes error dropped after the connection changed: ") + *failure
                        : QStringLiteral("DAC validModes list dropped after the connection changed"));
        co_return false;
    }
    bool result = false;
    if (failure) {
        warnLine(QStringLiteral("DAC validModes refresh failed ") + *failure);
        m_errorMessage = failure;
        notify();
    } else {
        // Filled aside and assigned in one step, so m_sourceModes never shows a half-built list.
        QList<DacSourceMode> modes;
        modes.reserve(items.size());
        for (const DacNetRemoteListItem &item : std::as_const(items))
            modes.append(_sourceModeFromListItem(item));
        m_sourceModes = modes;
        // A current source still under the DAC's generic name takes the list's label.
        if (m_playback.sourceId && _shouldProbeInputSource(m_playback.sourceLabel)) {
            // A current source that has no label to offer keeps the one it has.
            if (const std::optional<QString> label = _sourceLabelFor(m_playback.sourceId)) {
                DacPlaybackState::Changes c;
                c.sourceLabel = label;
                m_playback = m_playback.copyWith(c);
            }
        }
        const qsizetype selectable = std::count_if(modes.cbegin(), modes.cend(), [](const DacSourceMode &m) { return m.selectable; });
        logLine(QStringLiteral("DAC validModes refresh success total=") + QString::number(modes.size()) + QStringLiteral(" selectable=")
                + QString::number(selectable));
        for (const DacSourceMode &m : std::as_const(modes))
            logLine(QStringLiteral("DAC validModes item key=") + QString::number(m.key) + QStringLiteral(" id=") + m.id
                    + QStringLiteral(" label=") + m.displayLabel() + QStringLiteral(" selectable=")
                    + (m.selectable ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" streamable=")
                    + (m.streamable ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" modeType=")
                    + orEmptyMark(m.modeType));
        // A good read also clears an error that some earlier command left behind.
        m_errorMessage.reset();
        notify();
        result = true;
    }
    // Reached after success and failure alike. The extra changed() lets views see that the flag
    // fell, as the signal above went out while it was still up.
    m_isRefreshingSourceModes = false;
    notify();
    co_return result;
}

// ---- Switching

bool DacDeviceProvider::_isSourceSetRequestCurrent(const SourceChange &change) const
{
    // Generation catches a newer setSource() call, revision a source change from elsewhere. An
    // empty pending key does not count against the request, since a confirmation may already have
    // cleared it.
    return change.generation == m_sourceRequestGeneration && change.revision == m_sourceRevision
           && (!m_pendingSourceId || *m_pendingSourceId == change.key);
}

bool DacDeviceProvider::_isInputSourceRevisionCurrent(int revision, int key) const
{
    // Both parts matter: the revision can still match after a snapshot from the DAC has put
    // another key into m_playback.
    return revision == m_sourceRevision && m_playback.sourceId == key;
}

// Shows the new source at once, then lets the body write it and read it back. What the state was
// before goes into a SourceChange record, from which a failed attempt is undone.
QCoro::Task<bool> DacDeviceProvider::setSource(int key)
{
    if (!m_connectedDevice || !m_hasNetRemoteSession)
        co_return false;
    SourceChange change;
    change.generation = ++m_sourceRequestGeneration;
    change.key = key;
    // The record must be filled before the lines below touch the state; saved later, it would
    // restore the very values it is meant to undo.
    change.playback = m_playback;
    change.audioNotificationSourceId = m_audioNotificationSourceId;
    change.audioNotificationApplied = m_audioNotificationApplied;
    change.notifyCount = m_modeNotifyCount;
    change.label = _sourceLabelFor(key).value_or(QStringLiteral("--"));
    // With no source known yet the optional is empty, which differs from any key, so a first
    // choice counts as a change.
    change.changed = m_playback.sourceId != key;
    if (change.changed)
        ++m_sourceRevision;
    // Taken after the increment, so the record carries the revision this request created: 7 before
    // the switch gives 8 both here and in the member.
    change.revision = m_sourceRevision;
    m_pendingSourceId = key;
    if (change.changed)
        _beginAudioNotificationForSource(key);

    DacPlaybackState::Changes c;
    c.sourceId = key;
    c.sourceLabel = change.label;
    if (m_playback.audioInfo)
        c.audioInfo = m_playback.audioInfo->copyWith();
    // Title, artwork and times belong to the old source and would look wrong under the new label.
    // Choosing the current source again keeps them.
    if (change.changed) {
        c.clearTitle = c.clearText = c.clearArtist = c.clearAlbum = c.clearDescription = true;
        c.clearArtworkUrl = c.clearProviderName = c.clearPositionMs = c.clearDurationMs = true;
    }
    m_playback = m_playback.copyWith(c);
    logLine(QStringLiteral("DAC设置输入源 开始 代数=") + QString::number(change.generation) + QStringLiteral(" 版本=")
            + QString::number(change.revision) + QStringLiteral(" 输入源=") + QString::number(key) + QStringLiteral(" 名称=") + change.label
            + QStringLiteral(" 原输入源=") + orEmptyMark(change.playback.sourceId) + QStringLiteral(" 原名称=")
            + orEmptyMark(change.playback.sourceLabel) + QStringLiteral(" 原格式=")
            + (change.playback.audioInfo ? change.playback.audioInfo->compactLabel() : QStringLiteral("<空>")));
    // The views show the new source from here on, before anything has been sent.
    notify();

    QPointer<DacDeviceProvider> self(this);
    bool result = false;
    try {
        result = co_await _setSourceBody(change);
    } catch (const std::exception &error) {
        // The object may have gone while the body was suspended; the error is still turned into
        // false, but without a log line.
        if (self)
            warnLine(QStringLiteral("DAC设置输入源异常 ") + errorText(error));
        result = false;
    }
    // Clears the key of this request alone. With setSource(3) followed by setSource(5), the first
    // one ends with an older generation and leaves the pending 5 standing.
    if (self && m_sourceRequestGeneration == change.generation && m_pendingSourceId == key)
        m_pendingSourceId.reset();
    co_return result;
}

// Writes the mode, reads it back and then confirms or undoes the change. Between the waits it asks
// whether the request still counts, so an overtaken one ends with false and leaves the state to
// its successor.
QCoro::Task<bool> DacDeviceProvider::_setSourceBody(SourceChange change)
{
    QPointer<DacDeviceProvider> self(this);
    const int key = change.key;
    // Copied while setSource()'s check still holds: a QCoro task runs at once up to its first
    // suspension, but m_connectedDevice may be reset during the waits below.
    const ServiceInfo device = *m_connectedDevice;
    // Undoes the change and publishes the error, but only if the restore was allowed. Otherwise a
    // newer request owns the state, and its display must not get this one's error.
    auto failed = [&](const QString &failure) {
        const bool restored = _restoreSourceAfterFailedSet(change);
        warnLine(QStringLiteral("DAC设置输入源失败 输入源=") + QString::number(key) + QStringLiteral(" 已恢复=")
                 + (restored ? QStringLiteral("是") : QStringLiteral("否")) + QStringLiteral(" 错误=") + failure);
        if (restored) {
            m_errorMessage = failure;
            notify();
        }
        return false;
    };
    // Reads members through the captured this, so call it only after the self check that follows a
    // wait.
    auto stale = [&](const char *what) {
        if (_isSourceSetRequestCurrent(change))
            return false;
        logLine(QStringLiteral("DAC设置输入源 ") + QString::fromUtf8(what) + QStringLiteral(" 输入源=") + QString::number(key));
        return true;
    };

    std::optional<QString> failure;
    {
        // Two writes in flight at once could reach the DAC in either order.
        co_await m_sourceWriteQueue->acquire();
        if (!self)
            co_return false;
        ChainSlot slot{m_sourceWriteQueue};
        try {
            // An overtaken request still sends its write. The newer one waits behind it in the
            // chain, so its source reaches the DAC last.
            co_await _setNetRemoteValue(device, QStringLiteral("netRemote.sys.mode"), key);
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
    }
    if (!self)
        co_return false;
    // Needs no separate staleness test, since the restore inside makes the same comparison.
    if (failure)
        co_return failed(*failure);
    if (stale("结果已丢弃 原因=已有更新的请求"))
        co_return false;
    logLine(QStringLiteral("DAC设置输入源 命令已发送 输入源=") + QString::number(key));
    NetRemoteTarget target;
    try {
        // Resolved after the write, by which time the session data may have changed; a throw here
        // undoes the change like a failed write.
        target = _resolveNetRemoteTarget(device);
    } catch (const std::exception &error) {
        co_return failed(errorText(error));
    }
    if (stale("跳过确认 原因=请求已过期"))
        co_return false;

    // An accepted write does not prove the switch, so the DAC is asked which mode it is in.
    std::optional<TunnelSnapshot> readBack = co_await _readDacInputSource(target);
    if (!self)
        co_return false;
    if (stale("确认结果已丢弃 原因=请求已过期"))
        co_return false;
    // A mode notification during the change stands in for a read-back that gave nothing.
    if (!readBack && m_modeNotifyCount > change.notifyCount && m_lastNotifiedMode) {
        TunnelSnapshot s;
        // The notified mode can be another one than the requested: asked for 5 and notified of 3,
        // the comparison below fails and the change is undone.
        s.sourceKey = m_lastNotifiedMode;
        s.sourceLabel = _sourceLabelFor(m_lastNotifiedMode).value_or(QString());
        readBack = s;
    }
    if (readBack && readBack->sourceKey == key) {
        // Cleared before changed() goes out, so views do not see a confirmed source that is still
        // pending.
        if (m_pendingSourceId == key)
            m_pendingSourceId.reset();
        const QString dacLabel = readBack->sourceLabel.value_or(QString());
        logLine(QStringLiteral("DAC设置输入源 已确认 输入源=") + QString::number(key) + QStringLiteral(" 名称=") + orEmptyMark(dacLabel));
        // Detached, so that the caller gets its true without waiting for the format query.
        runDetached(_refreshAfterSourceSwitch(key, dacLabel, change.revision, target), QStringLiteral("DAC refresh after source switch"));
        // The DAC's label decides; when the read-back brought none, the label found at the start
        // of the change stands in.
        if (_isBluetoothSourceLabel(dacLabel.isEmpty() ? change.label : dacLabel))
            runDetached(refreshBluetoothStatus(QStringLiteral("切换到蓝牙输入源")), QStringLiteral("DAC Bluetooth status"));
        m_errorMessage.reset();
        notify();
        co_return true;
    }
    logLine(QStringLiteral("DAC设置输入源 未确认 请求=") + QString::number(key) + QStringLiteral(" 设备=")
            + orEmptyMark(readBack ? readBack->sourceKey : std::nullopt));
    // The stale check above was passed and nothing has suspended since, so the restore applies
    // here. No error text is set: the DAC took the write but did not report the new source.
    _restoreSourceAfterFailedSet(change);
    notify();
    co_return false;
}

// Asks for the mode with its own shorter-lived options and turns every failure, a timeout
// included, into an empty result, so the caller can fall back on a notification.
QCoro::Task<std::optional<DacDeviceProvider::TunnelSnapshot>> DacDeviceProvider::_readDacInputSource(NetRemoteTarget target)
{
    using Result = std::optional<TunnelSnapshot>;
    const ConnectionContext context = _captureDacConnectionContext();
    if (!_isDacConnectionContextCurrent(context))
        co_return Result();
    const QString reason = QStringLiteral("设置输入源确认");
    logLine(QStringLiteral("DAC读取输入源 开始 原因=") + reason + QStringLiteral(" 节点=netRemote.sys.mode sn=")
            + maskedLogValue(context.deviceKey, QStringLiteral("<空>")) + QStringLiteral(" 代数=") + QString::number(context.generation));
    QPointer<DacDeviceProvider> self(this);
    QVariant value;
    std::optional<QString> failure;
    {
        // Made before the wait for the chain, together with the context, so both describe the same
        // session.
        const DacNetRemoteCallOptions options = callOptions(m_timings.sourceReadBack);
        co_await m_netRemoteQueue->acquire();
        // A chain that went with its owner lets its waiters through: nothing of the owner is touched then.
        if (!self)
            co_return Result();
        ChainSlot slot{m_netRemoteQueue};
        try {
            value = co_await m_client->get(target.fsapiPath, target.host, QStringLiteral("netRemote.sys.mode"), target.port, target.scheme,
                                           options);
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
    }
    if (!self)
        co_return Result();
    // Checked ahead of the failure, because an error of a former connection is of no more use than
    // its value.
    if (!_isDacConnectionContextCurrent(context)) {
        logLine(QStringLiteral("DAC读取输入源 已丢弃 原因=连接已变化"));
        co_return Result();
    }
    if (failure) {
        logLine(QStringLiteral("DAC读取输入源 失败 原因=") + reason + QStringLiteral(" 错误=") + *failure);
        co_return Result();
    }
    const std::optional<int> key = _decodeSourceId(_readInt(value));
    const std::optional<QString> label = _sourceLabelFor(key);
    logLine(QStringLiteral("DAC读取输入源 原始=") + (value.isNull() ? QStringLiteral("<空>") : value.toString()) + QStringLiteral(" 名称=")
            + orEmptyMark(label) + QStringLiteral(" 输入源=") + orEmptyMark(key));
    // A value that cannot be decoded counts as no answer and leaves m_playback as it was.
    if (!key)
        co_return Result();
    TunnelSnapshot snapshot;
    snapshot.sourceKey = key;
    // Stays empty when the source has no label; applying the snapshot then removes the old label
    // instead of keeping it under a new key.
    snapshot.sourceLabel = label.value_or(QString());
    // Applied whatever the key is. If it is not the requested one, the caller finds the mismatch
    // and puts the earlier playback back.
    _applyInputSourceSnapshot(snapshot);
    co_return snapshot;
}

void DacDeviceProvider::_applyInputSourceSnapshot(const TunnelSnapshot &snapshot)
{
    if (!snapshot.sourceKey)
        return;
    const int key = *snapshot.sourceKey;
    const bool changed = m_playback.sourceId != key;
    // The first source learned after an unknown one starts no new audio notification phase; a
    // switch between two known sources does.
    if (changed && m_playback.sourceId)
        _beginAudioNotificationForSource(key);
    DacPlaybackState::Changes c;
    c.sourceId = key;
    const QString label = snapshot.sourceLabel.value_or(QString());
    // Leaving the label unset in the changes would keep the previous source's name, so removing it
    // needs the explicit flag.
    if (label.isEmpty())
        c.clearSourceLabel = true;
    else
        c.sourceLabel = label;
    if (changed && m_playback.audioInfo)
        c.audioInfo = m_playback.audioInfo->copyWith();
    m_playback = m_playback.copyWith(c);
    notify();
}

// Queries the audio format for the new source and then asks for a playback refresh, dropping out
// once the connection or the source is no longer the one it was started for.
QCoro::Task<> DacDeviceProvider::_refreshAfterSourceSwitch(int key, QString label, int revision, NetRemoteTarget target)
{
    const ConnectionContext context = _captureDacConnectionContext();
    // Asked before the query to save a request, and again after it, because the source may change
    // while the answer is under way.
    if (!_isInputSourceRevisionCurrent(revision, key)) {
        logLine(QStringLiteral("DAC输入源切换后刷新 跳过 原因=输入源已变化 输入源=") + QString::number(key));
        co_return;
    }
    logLine(QStringLiteral("DAC输入源切换后刷新 开始 输入源=") + QString::number(key) + QStringLiteral(" 名称=") + orEmptyMark(label));
    QPointer<DacDeviceProvider> self(this);
    const std::optional<TunnelSnapshot> format = co_await _queryDacTunnelAudioFormat(target, QStringLiteral("切换输入源后主动刷新采样率"));
    if (!self)
        co_return;
    if (!_isDacConnectionContextCurrent(context)) {
        logLine(QStringLiteral("DAC输入源切换后刷新 已丢弃 原因=连接已变化"));
        co_return;
    }
    if (!_isInputSourceRevisionCurrent(revision, key)) {
        logLine(QStringLiteral("DAC输入源切换后刷新 已丢弃 原因=输入源已变化 版本=") + QString::number(m_sourceRevision)
                + QStringLiteral(" 输入源=") + orEmptyMark(m_playback.sourceId));
        co_return;
    }
    // The format is taken out for the log line alone here. A missing one does not stop the refresh
    // below.
    const std::optional<DacAudioFormatInfo> info = format ? format->audioInfo : std::nullopt;
    logLine(QStringLiteral("DAC输入源切换后刷新 格式=") + (info ? info->format : QStringLiteral("<空>")) + QStringLiteral(" 采样率=")
            + (info ? QString::number(info->sampleRate) : QStringLiteral("<空>")) + QStringLiteral(" 标签=")
            + (info ? info->compactLabel() : QStringLiteral("<空>")));
    // Comes last, so the refresh is asked for after the format query has ended.
    _requestImmediatePlaybackRefresh(QStringLiteral("输入源设置成功后刷新播放信息"));
}

bool DacDeviceProvider::_restoreSourceAfterFailedSet(const SourceChange &change)
{
    // The same test as for a current request. Restoring for an overtaken one would put an old
    // source over the newer choice.
    if (change.generation != m_sourceRequestGeneration || change.revision != m_sourceRevision
        || (m_pendingSourceId && *m_pendingSourceId != change.key))
        return false;
    m_pendingSourceId.reset();
    m_audioNotificationSourceId = change.audioNotificationSourceId;
    m_audioNotificationApplied = change.audioNotificationApplied;
    // Puts back the whole state from before the change, so the cleared title, artwork and position
    // return too.
    m_playback = change.playback;
    // Counts on instead of going back. With 7 before the switch and 8 during it, the restore gives
    // 9, and work that was started for 8 can no longer pass as current.
    if (change.changed)
        ++m_sourceRevision;
    logLine(QStringLiteral("DAC设置输入源 已恢复 代数=") + QString::number(change.generation) + QStringLiteral(" 失败输入源=")
            + QString::number(change.key) + QStringLiteral(" 恢复输入源=") + orEmptyMark(change.playback.sourceId)
            + QStringLiteral(" 版本=") + QString::number(m_sourceRevision));
    return true;
}

// ---- Bluetooth and the play controls.

bool DacDeviceProvider::_isBluetoothSourceLabel(const std::optional<QString> &label)
{
    // Trimmed and lower-cased once for both tests below; compactOf() depends on the lower case.
    const QString l = label.value_or(QString()).trimmed().toLower();
    if (l.isEmpty())
        return false;
    if (l.contains(QLatin1String("bluetooth")) || l.contains(QLatin1String("blue tooth")) || l.contains(QStringLiteral("蓝牙")))
        return true;
    // The short names must be the whole label: "B.T." compacts to "bt" and matches, while a
    // contains test would also take "subtitle" for Bluetooth.
    const QString compact = compactOf(l);
    return compact == QLatin1String("bt") || compact == QLatin1String("bmr");
}

// ---- Bluetooth status

QCoro::Task<bool> DacDeviceProvider::refreshBluetoothStatus(QString trigger)
{
    if (!m_connectedDevice || !m_hasNetRemoteSession) {
        logLine(QStringLiteral("DAC蓝牙状态刷新跳过 原因=没有已连接的设备 触发=") + trigger);
        co_return false;
    }
    if (m_isRefreshingBluetooth) {
        // A later trigger overwrites an earlier one. The false returned here means that the read
        // is still to come, not that it failed.
        m_queuedBluetoothRefreshReason = trigger;
        logLine(QStringLiteral("DAC蓝牙状态刷新排队 触发=") + trigger);
        co_return false;
    }
    const ConnectionContext context = _captureDacConnectionContext();
    m_isRefreshingBluetooth = true;
    QPointer<DacDeviceProvider> self(this);
    bool result = false;
    // The body resolves the target outside a try of its own; caught here, a throw cannot leave the
    // refresh flag up.
    try {
        result = co_await _refreshBluetoothStatusBody(trigger, context);
    } catch (const std::exception &error) {
        if (self)
            warnLine(QStringLiteral("DAC蓝牙状态刷新异常 触发=") + trigger + QStringLiteral(" 错误=") + errorText(error));
        result = false;
    }
    if (!self)
        co_return false;
    // After a connect or disconnect the reset owns the flag and the slot: a read of the new
    // connection may be running.
    if (_isDacConnectionContextCurrent(context)) {
        // Lowered before the queued refresh starts: that task runs at once up to its first
        // suspension and would otherwise find the flag and queue itself again.
        m_isRefreshingBluetooth = false;
        // The exchange empties the slot first, so a trigger arriving during the next read can use
        // it again.
        if (const std::optional<QString> queued = std::exchange(m_queuedBluetoothRefreshReason, std::nullopt))
            runDetached(refreshBluetoothStatus(*queued), QStringLiteral("DAC Bluetooth status"));
    }
    co_return result;
}

// Combines two optional readings into one link state. It returns false when neither gave anything
// and true once a state could be derived, linked or not.
QCoro::Task<bool> DacDeviceProvider::_refreshBluetoothStatusBody(QString trigger, ConnectionContext context)
{
    QPointer<DacDeviceProvider> self(this);
    const NetRemoteTarget target = _resolveNetRemoteTarget(*m_connectedDevice);
    logLine(QStringLiteral("DAC蓝牙状态刷新开始 触发=") + trigger + QStringLiteral(" 地址=") + target.host + u':' + QString::number(target.port));
    // Both reads start together; the request chain sends them one after the other.
    QCoro::Task<std::optional<QVariant>> statusRead = _getOptionalBluetoothValue(target);
    QCoro::Task<QList<DacNetRemoteListItem>> listRead = _getOptionalBluetoothDevices(target);
    const std::optional<QVariant> statusValue = co_await statusRead;
    // Awaited even when the status is already known, and before the self check, so both tasks have
    // ended when this one returns.
    const QList<DacNetRemoteListItem> items = co_await listRead;
    if (!self)
        co_return false;
    if (!_isDacConnectionContextCurrent(context)) {
        logLine(QStringLiteral("DAC蓝牙状态刷新已丢弃 原因=连接已变化 触发=") + trigger);
        co_return false;
    }
    const std::optional<qint64> status = statusValue ? _readInt(*statusValue) : std::nullopt;
    // One answer is enough. A DAC without the device list still yields a state from its status.
    if (!status && items.isEmpty()) {
        logLine(QStringLiteral("DAC蓝牙状态刷新失败 原因=设备未返回蓝牙节点 触发=") + trigger);
        co_return false;
    }
    std::optional<QString> firstName;
    std::optional<QString> connectedName;
    bool found = false;
    QStringList walked;
    // Stops at the first entry with state 1, so the device list in the log may end before the last
    // device.
    for (const DacNetRemoteListItem &item : items) {
        const std::optional<qint64> state = _readInt(item.field(QStringLiteral("devicestate")));
        const std::optional<QString> name = _readString(item.field(QStringLiteral("devicename")));
        walked << QStringLiteral("编号=") + QString::number(item.key) + QStringLiteral(",状态=")
                      + (state ? QString::number(*state) : QStringLiteral("<空>")) + QStringLiteral(",名称=")
                      + name.value_or(QStringLiteral("<空>"));
        if (name && !firstName)
            firstName = name;
        if (state == 1) {
            found = true;
            connectedName = name;
            break;
        }
    }
    // Either reading suffices: a device with state 1 makes it linked whatever the status says, and
    // a status of 2 does so with an empty list.
    const bool connected = found || status == 2;
    const std::optional<QString> name = connectedName ? connectedName : firstName;
    _logValueLine(m_lastBluetoothLog, QStringLiteral("DAC蓝牙状态 触发=") + trigger + QStringLiteral(" 状态=")
                                          + (status ? QString::number(*status) : QStringLiteral("<空>")) + QStringLiteral(" 已连接=")
                                          + (connected ? QStringLiteral("是") : QStringLiteral("否")) + QStringLiteral(" 名称=")
                                          + name.value_or(QStringLiteral("<空>")) + QStringLiteral(" 设备=") + walked.join(u';'));
    // The optional starts empty and differs from false too, so a first result of not linked is
    // stored and signalled as well.
    if (m_bluetoothConnected != connected) {
        m_bluetoothConnected = connected;
        notify();
    }
    co_return true;
}

// Failure, a null value and a vanished object all come back as an empty optional, which lets the
// caller go on with the device list alone.
QCoro::Task<std::optional<QVariant>> DacDeviceProvider::_getOptionalBluetoothValue(NetRemoteTarget target)
{
    QPointer<DacDeviceProvider> self(this);
    const DacNetRemoteCallOptions options = callOptions(m_timings.bluetoothRead);
    co_await m_netRemoteQueue->acquire();
    // A chain that went with its owner lets its waiters through: nothing of the owner is touched then.
    if (!self)
        co_return std::nullopt;
    ChainSlot slot{m_netRemoteQueue};
    QVariant value;
    try {
        value = co_await m_client->get(target.fsapiPath, target.host, QStringLiteral("netRemote.bluetooth.bmr.connectStatus"), target.port,
                                       target.scheme, options);
    } catch (const std::exception &error) {
        // The request may end in an exception after the object has gone, hence the check ahead of
        // the log line.
        if (self)
            logLine(QStringLiteral("DAC蓝牙连接状态读取失败 ") + errorText(error));
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    logLine(QStringLiteral("DAC蓝牙连接状态 原始=") + (value.isNull() ? QStringLiteral("<空>") : value.toString()));
    if (value.isNull())
        co_return std::nullopt;
    co_return value;
}

QCoro::Task<QList<DacNetRemoteListItem>> DacDeviceProvider::_getOptionalBluetoothDevices(NetRemoteTarget target)
{
    // Avoids a request that the DAC has already answered with a missing node; an empty list then
    // means unknown, not that no device is there.
    if (!m_bluetoothDeviceListSupported)
        co_return QList<DacNetRemoteListItem>();
    QPointer<DacDeviceProvider> self(this);
    const DacNetRemoteCallOptions options = callOptions(m_timings.bluetoothRead);
    co_await m_netRemoteQueue->acquire();
    // A chain that went with its owner lets its waiters through: nothing of the owner is touched then.
    if (!self)
        co_return QList<DacNetRemoteListItem>();
    ChainSlot slot{m_netRemoteQueue};
    QList<DacNetRemoteListItem> items;
    std::optional<QString> failure;
    try {
        items = co_await m_client->getList(target.fsapiPath, target.host, kConnectedDevicesNode, target.port, target.scheme, options);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return QList<DacNetRemoteListItem>();
    if (failure) {
        // Recognised by the status name inside the error text. Other failures, such as a timeout,
        // leave the list enabled for the next refresh.
        if (failure->contains(QLatin1String("FS_NODE_DOES_NOT_EXIST"))) {
            m_bluetoothDeviceListSupported = false;
            logLine(QStringLiteral("DAC蓝牙设备列表节点不受支持 后续仅读取蓝牙连接状态 节点=") + kConnectedDevicesNode);
        } else {
            logLine(QStringLiteral("DAC蓝牙设备列表读取失败 ") + *failure);
        }
        co_return QList<DacNetRemoteListItem>();
    }
    logLine(QStringLiteral("DAC蓝牙设备列表 数量=") + QString::number(items.size()));
    co_return items;
}

// ---- Play controls

QCoro::Task<bool> DacDeviceProvider::_setPlayNode(QString node, qint64 value)
{
    // Expects the caller to have checked m_connectedDevice, which is dereferenced below before any
    // wait.
    QPointer<DacDeviceProvider> self(this);
    std::optional<QString> failure;
    try {
        // The prefix is added here, so "play.control" goes out as "netRemote.play.control".
        co_await _setNetRemoteValue(*m_connectedDevice, QStringLiteral("netRemote.") + node, value);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return false;
    if (failure) {
        warnLine(QStringLiteral("DAC SET ") + node + QStringLiteral(" failed ") + QString::number(value) + u' ' + *failure);
        m_errorMessage = failure;
        notify();
        co_return false;
    }
    co_return true;
}

// Sends a control and, once the DAC has accepted it, adjusts the local play status, polling and
// error. A delayed refresh is then started, and true is returned without waiting for it.
QCoro::Task<bool> DacDeviceProvider::_setPlaybackControl(int control)
{
    if (!m_connectedDevice || !m_hasNetRemoteSession)
        co_return false;
    if (!co_await _setPlayNode(QStringLiteral("play.control"), control))
        co_return false;
    // Next and previous do not tell whether the DAC plays afterwards, so they leave the status
    // alone.
    if (control == 1 || control == 2) {
        DacPlaybackState::Changes c;
        // Control and status use different numbers: play is sent as 1 and stored as status 2,
        // pause is sent as 2 and stored as 3.
        c.playStatus = control == 1 ? 2 : 3;
        m_playback = m_playback.copyWith(c);
    }
    // Has to follow the new status, on which the need for a position poll depends.
    _syncPositionPolling();
    m_errorMessage.reset();
    notify();
    runDetached(_refreshPlaybackAfterDelay(), QStringLiteral("DAC delayed refresh"));
    co_return true;
}

void DacDeviceProvider::togglePlayPause()
{
    // Comes before the command, so receivers hear of the press even when the command is refused
    // for want of a session.
    Q_EMIT playPauseRequested();
    runDetached(sendPlayPause(), QStringLiteral("DAC play/pause"));
}

void DacDeviceProvider::nextTrack()
{
    Q_EMIT nextTrackRequested();
    runDetached(sendNextTrack(), QStringLiteral("DAC next"));
}

QCoro::Task<bool> DacDeviceProvider::sendPlayPause()
{
    // The choice follows the local status, which an accepted play or pause updates at once: a
    // second press after the answer sends the opposite control without waiting for a refresh.
    const bool sent = co_await _setPlaybackControl(m_playback.isPlaying() ? 2 : 1);
    co_return sent;
}

QCoro::Task<bool> DacDeviceProvider::sendNextTrack()
{
    const bool sent = co_await _setPlaybackControl(3);
    co_return sent;
}

std::optional<QString> DacDeviceProvider::_normalizeCompareText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    // Blank text counts as missing, which keeps two untitled items from being taken for the same
    // track.
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

bool DacDeviceProvider::_isSamePlaybackItem(const DacPlaybackState &a, const DacPlaybackState &b)
{
    // Uses the display texts after normalising, so " Song A" and "song a" are equal.
    const std::optional<QString> titleA = _normalizeCompareText(a.displayTitle());
    const std::optional<QString> titleB = _normalizeCompareText(b.displayTitle());
    if (!titleA || !titleB || *titleA != *titleB)
        return false;
    const std::optional<QString> artistA = _normalizeCompareText(a.displayArtist());
    const std::optional<QString> artistB = _normalizeCompareText(b.displayArtist());
    // With one artist unknown the equal titles decide.
    if (!artistA || !artistB)
        return true;
    return *artistA == *artistB;
}

// Sends previous, and after a longer position also waits and refreshes to find out whether the
// track really changed. The result is that of the last command sent.
QCoro::Task<bool> DacDeviceProvider::previousTrack()
{
    QPointer<DacDeviceProvider> self(this);
    // A copy, since the command and both refreshes replace m_playback and the comparison needs the
    // state of before.
    const DacPlaybackState before = m_playback;
    const bool sent = co_await _setPlaybackControl(4);
    if (!self || !sent)
        co_return false;
    // At 5000 ms or less, with an unknown position or without media, one command is enough; from
    // 5001 ms on the outcome is checked.
    if (before.positionMs.value_or(0) <= 5000 || !before.hasMedia())
        co_return true;
    // A DAC goes back to the start of the track first; a second previous then changes the track.
    co_await QCoro::sleepFor(m_timings.previousCheck);
    if (!self)
        co_return false;
    // Both refresh results are ignored. The comparison below works with whatever state is there
    // afterwards.
    co_await refreshPlayback();
    if (!self)
        co_return false;
    co_await refreshPosition();
    if (!self)
        co_return false;
    // An unknown new position falls back to the old one, which is above 5000 here, so missing data
    // never triggers a second command.
    const int position = m_playback.positionMs.value_or(before.positionMs.value_or(0));
    // From 60000 ms to 1200 ms with the same title, the DAC only restarted the track and previous
    // goes out again. A new title, or a position above 3000 ms, ends with the one command.
    if (_isSamePlaybackItem(before, m_playback) && position <= 3000) {
        logLine(QStringLiteral("DAC上一首 设备仅回到曲首 再次发送 位置=") + QString::number(position));
        const bool again = co_await _setPlaybackControl(4);
        co_return again;
    }
    co_return true;
}

// ---- Seeking

QCoro::Task<bool> DacDeviceProvider::seekToProgress(double fraction)
{
    const int duration = m_playback.durationMs.value_or(0);
    if (duration <= 0)
        co_return false;
    // Computed in double and rounded: 0.25 of 240000 ms gives 60000, and a fraction of 1.7 is held
    // to 1 and gives 240000.
    const int position = int(std::lround(double(duration) * std::clamp(fraction, 0.0, 1.0)));
    const bool sought = co_await seekToPositionMs(position);
    co_return sought;
}

QCoro::Task<bool> DacDeviceProvider::seekToPositionMs(int positionMs)
{
    const int duration = m_playback.durationMs.value_or(0);
    // The duration is read again here because this method is also called directly; it bounds the
    // clamp below, so it must be above zero.
    if (!m_connectedDevice || !m_hasNetRemoteSession || duration <= 0 || !(m_playback.playCaps.value_or(0) & 0x100))
        co_return false;
    // A target before the start or past the end becomes the nearest end instead of being refused:
    // 250000 in a 240000 ms track gives 240000.
    const int position = std::clamp(positionMs, 0, duration);
    if (!co_await _setPlayNode(QStringLiteral("play.position"), position))
        co_return false;
    // Moved only after the DAC took the write, so a refused seek leaves the shown position where
    // it was.
    DacPlaybackState::Changes c;
    c.positionMs = position;
    m_playback = m_playback.copyWith(c);
    m_errorMessage.reset();
    notify();
    // Reads the playback state again later, as the position set above is the requested one and not
    // one reported by the DAC.
    runDetached(_refreshPlaybackAfterDelay(), QStringLiteral("DAC delayed refresh"));
    co_return true;
}
