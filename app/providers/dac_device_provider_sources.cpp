// The DAC's input sources: the list of valid modes, the labels, and switching the source with its
// optimistic change, read-back, background refresh and restore.
#include "providers/dac_device_provider_p.h"

#include "core/utils/log_redaction.h"
#include "core/utils/task_utils.h"

#include <QtCore/QPointer>

namespace {

using dacprovider::ChainSlot;
using dacprovider::errorText;
using dacprovider::logLine;
using dacprovider::warnLine;

QString orEmptyMark(const std::optional<int> &value) { return value ? QString::number(*value) : QStringLiteral("<空>"); }
// A label that is set but empty gets the same mark as one that is missing, so the log shows no
// blank where a name should be.
QString orEmptyMark(const std::optional<QString> &value) { return value && !value->isEmpty() ? *value : QStringLiteral("<空>"); }

} // namespace

// Turns one list item into a mode without rejecting it: a missing id or label becomes an empty
// string, and a missing flag reads as false because an empty optional does not equal 1. Entries
// that can't be selected are kept too, with the flag telling them apart.
DacSourceMode DacDeviceProvider::_sourceModeFromListItem(const DacNetRemoteListItem &item)
{
    DacSourceMode mode;
    // The item's key is 64 bits wide and the mode's is an int, so it is clamped rather than cut:
    // 3000000000 becomes 2147483647 instead of wrapping round to a negative key.
    mode.key = int(std::clamp<qint64>(item.key, INT_MIN, INT_MAX));
    mode.id = _readString(item.field(QStringLiteral("id"))).value_or(QString());
    mode.label = _readString(item.field(QStringLiteral("label"))).value_or(QString());
    mode.selectable = _readInt(item.field(QStringLiteral("selectable"))) == 1;
    mode.streamable = _readInt(item.field(QStringLiteral("streamable"))) == 1;
    // The type stays unset when the field is absent, which keeps "not given" apart from a type of
    // 0.
    if (const std::optional<qint64> type = _readInt(item.field(QStringLiteral("modetype"))))
        mode.modeType = int(std::clamp<qint64>(*type, INT_MIN, INT_MAX));
    return mode;
}

// The first mode with this key wins and is returned as a copy, so the result outlives a later
// replacement of the list. No key and a key that is not in the list give the same empty result.
std::optional<DacSourceMode> DacDeviceProvider::_sourceModeForKey(std::optional<int> key) const
{
    if (!key)
        return std::nullopt;
    for (const DacSourceMode &mode : m_sourceModes)
        if (mode.key == *key)
            return mode;
    return std::nullopt;
}

// Tells whether a label is too vague to trust. It is lowered and cut down to a-z and digits, then
// tested for being empty or holding "auxin": "AUX In 1" becomes "auxin1" and counts, "Optical"
// does not. A label written wholly in Chinese characters compacts to nothing and so counts as
// well.
bool DacDeviceProvider::_shouldProbeInputSource(const std::optional<QString> &label)
{
    QString compact;
    for (const QChar c : label.value_or(QString()).toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            compact.append(c);
    return compact.isEmpty() || compact.contains(QLatin1String("auxin"));
}

// ---- The list

QCoro::Task<bool> DacDeviceProvider::refreshSourceModes()
{
    // Asking without a session is not treated as an error: it is logged, and m_errorMessage keeps
    // whatever it held.
    if (!m_connectedDevice || !m_hasNetRemoteSession) {
        logLine(QStringLiteral("DAC validModes refresh skipped: no active NetRemote device"));
        co_return false;
    }
    // Captured before the first wait, so that later checks compare against the connection this
    // call began on and not one made in the meantime.
    const ConnectionContext context = _captureDacConnectionContext();
    NetRemoteTarget target;
    try {
        // This throws when neither the device nor its configured record gives a host. The error is
        // shown only if the connection is still the one it belongs to.
        target = _resolveNetRemoteTarget(*m_connectedDevice);
    } catch (const std::exception &error) {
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

// Reads the valid modes in its turn on the request queue and swaps in the new list as a whole. A
// failed read leaves the old list in place and sets the error message; a read that outlived its
// connection changes neither.
QCoro::Task<bool> DacDeviceProvider::_refreshSourceModesForTarget(NetRemoteTarget target, ConnectionContext context)
{
    // One refresh runs at a time. A second caller does not wait for it, so true here means that
    // some list is held, not that it is fresh.
    if (m_isRefreshingSourceModes) {
        logLine(QStringLiteral("DAC validModes refresh skipped: already running"));
        co_return !m_sourceModes.isEmpty();
    }
    QPointer<DacDeviceProvider> self(this);
    m_isRefreshingSourceModes = true;
    notify();
    logLine(QStringLiteral("DAC validModes refresh start ") + target.scheme.value_or(QStringLiteral("auto")) + QStringLiteral("://")
            + target.host + u':' + QString::number(target.port) + target.fsapiPath);

    QList<DacNetRemoteListItem> items;
    // The error text is carried out of the block below, so the queue slot has ended before the
    // state is changed and listeners are notified.
    std::optional<QString> failure;
    {
        const DacNetRemoteCallOptions options = callOptions();
        co_await m_netRemoteQueue->acquire();
        // A chain that went with its owner lets its waiters through: nothing of the owner is touched then.
        if (!self)
            co_return false;
        ChainSlot slot{m_netRemoteQueue};
        if (!self)
            co_return false;
        try {
            items = co_await m_client->getList(target.fsapiPath, target.host, QStringLiteral("netRemote.sys.caps.validModes"), target.port,
                                               target.scheme, options);
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
    }
    // The owner may have been destroyed during the wait. The QPointer is then null, and this test
    // has to come before any member is read.
    if (!self)
        co_return false;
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
        QList<DacSourceMode> modes;
        modes.reserve(items.size());
        for (const DacNetRemoteListItem &item : std::as_const(items))
            modes.append(_sourceModeFromListItem(item));
        // Assigned before the label lookup below, so that the current source can take its name
        // from the new list.
        m_sourceModes = modes;
        // A current source still under the DAC's generic name takes the list's label.
        if (m_playback.sourceId && _shouldProbeInputSource(m_playback.sourceLabel)) {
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
        m_errorMessage.reset();
        notify();
        result = true;
    }
    // Listeners notified above still saw the refresh as running, so lowering the flag needs a
    // notification of its own.
    m_isRefreshingSourceModes = false;
    notify();
    co_return result;
}

// ---- Switching

bool DacDeviceProvider::_isSourceSetRequestCurrent(const SourceChange &change) const
{
    // The generation rises with each setSource call, the revision when the source changes or is
    // put back. If one request holds generation 5 and the next takes 6, the first is no longer
    // current. An empty pending key is accepted, because the choice may already have been settled
    // and cleared.
    return change.generation == m_sourceRequestGeneration && change.revision == m_sourceRevision
           && (!m_pendingSourceId || *m_pendingSourceId == change.key);
}

// Used by the refresh that goes on after a confirmed switch, when the pending key is gone. It
// leaves the generation out: asking again for the same source raises that counter but not the
// revision, so a refresh already under way stays valid.
bool DacDeviceProvider::_isInputSourceRevisionCurrent(int revision, int key) const
{
    return revision == m_sourceRevision && m_playback.sourceId == key;
}

// Shows the new source at once, then lets _setSourceBody write it and read it back. The result is
// true only when the DAC has reported the requested key; in the other cases the saved state
// returns, unless a newer request has taken over.
QCoro::Task<bool> DacDeviceProvider::setSource(int key)
{
    if (!m_connectedDevice || !m_hasNetRemoteSession)
        co_return false;
    SourceChange change;
    // Raising the counter first makes any earlier request still in flight stale, so it can neither
    // confirm nor restore over this one.
    change.generation = ++m_sourceRequestGeneration;
    change.key = key;
    // The playback and notification state must be saved before the changes below, since
    // _restoreSourceAfterFailedSet puts back exactly this copy.
    change.playback = m_playback;
    change.audioNotificationSourceId = m_audioNotificationSourceId;
    change.audioNotificationApplied = m_audioNotificationApplied;
    change.notifyCount = m_modeNotifyCount;
    change.label = _sourceLabelFor(key).value_or(QStringLiteral("--"));
    // With no source known yet, the comparison with an empty optional also counts as a change.
    change.changed = m_playback.sourceId != key;
    if (change.changed)
        ++m_sourceRevision;
    change.revision = m_sourceRevision;
    m_pendingSourceId = key;
    if (change.changed)
        _beginAudioNotificationForSource(key);

    DacPlaybackState::Changes c;
    c.sourceId = key;
    c.sourceLabel = change.label;
    if (m_playback.audioInfo)
        c.audioInfo = m_playback.audioInfo->copyWith();
    // Title, artwork and times belong to the old source's track, so they go when the source
    // changes. Choosing the current source again leaves them on display.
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
    notify();

    QPointer<DacDeviceProvider> self(this);
    bool result = false;
    try {
        result = co_await _setSourceBody(change);
    } catch (const std::exception &error) {
        if (self)
            warnLine(QStringLiteral("DAC设置输入源异常 ") + errorText(error));
        result = false;
    }
    // The generation test keeps a slow older request from clearing the pending key of a newer one,
    // even when both asked for the same source.
    if (self && m_sourceRequestGeneration == change.generation && m_pendingSourceId == key)
        m_pendingSourceId.reset();
    co_return result;
}

// Runs in stages: write, resolve the target, read back, then confirm or restore. After a wait the
// owner is checked first and the request second. An overtaken request leaves without restoring
// anything, because the state on display now belongs to the newer one.
QCoro::Task<bool> DacDeviceProvider::_setSourceBody(SourceChange change)
{
    QPointer<DacDeviceProvider> self(this);
    const int key = change.key;
    // Copied because m_connectedDevice can change or go empty while the write waits for its turn.
    // setSource has already checked that it holds a device.
    const ServiceInfo device = *m_connectedDevice;
    // The error reaches the user only if the state was really restored. A failure of an overtaken
    // request is just logged, so it doesn't appear beside the newer choice. This lambda and the
    // next one use members, so they may be called only once self has been checked.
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
        // The slot covers the write alone. The read-back below takes its turn on the request queue
        // instead, so a newer source write need not wait for it.
        ChainSlot slot{m_sourceWriteQueue};
        try {
            co_await _setNetRemoteValue(device, QStringLiteral("netRemote.sys.mode"), key);
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
    }
    if (!self)
        co_return false;
    if (failure)
        co_return failed(*failure);
    if (stale("结果已丢弃 原因=已有更新的请求"))
        co_return false;
    logLine(QStringLiteral("DAC设置输入源 命令已发送 输入源=") + QString::number(key));
    NetRemoteTarget target;
    try {
        target = _resolveNetRemoteTarget(device);
    } catch (const std::exception &error) {
        co_return failed(errorText(error));
    }
    if (stale("跳过确认 原因=请求已过期"))
        co_return false;

    std::optional<TunnelSnapshot> readBack = co_await _readDacInputSource(target);
    if (!self)
        co_return false;
    if (stale("确认结果已丢弃 原因=请求已过期"))
        co_return false;
    // A mode notification during the change stands in for a read-back that gave nothing.
    if (!readBack && m_modeNotifyCount > change.notifyCount && m_lastNotifiedMode) {
        // The notification count was saved when the request began, so an older notification can't
        // confirm it: with 7 saved, at least an eighth must have come in. The notified key still
        // has to equal the requested one below.
        TunnelSnapshot s;
        s.sourceKey = m_lastNotifiedMode;
        s.sourceLabel = _sourceLabelFor(m_lastNotifiedMode).value_or(QString());
        readBack = s;
    }
    if (readBack && readBack->sourceKey == key) {
        if (m_pendingSourceId == key)
            m_pendingSourceId.reset();
        const QString dacLabel = readBack->sourceLabel.value_or(QString());
        logLine(QStringLiteral("DAC设置输入源 已确认 输入源=") + QString::number(key) + QStringLiteral(" 名称=") + orEmptyMark(dacLabel));
        // Detached, so the caller gets its answer without waiting for the format query. The
        // revision goes along so that the refresh can drop itself if the source moves on.
        runDetached(_refreshAfterSourceSwitch(key, dacLabel, change.revision, target), QStringLiteral("DAC refresh after source switch"));
        // When the DAC gave no label, the label found at the time of the request decides instead.
        if (_isBluetoothSourceLabel(dacLabel.isEmpty() ? change.label : dacLabel))
            runDetached(refreshBluetoothStatus(QStringLiteral("切换到蓝牙输入源")), QStringLiteral("DAC Bluetooth status"));
        m_errorMessage.reset();
        notify();
        co_return true;
    }
    logLine(QStringLiteral("DAC设置输入源 未确认 请求=") + QString::number(key) + QStringLiteral(" 设备=")
            + orEmptyMark(readBack ? readBack->sourceKey : std::nullopt));
    // Both a different key and no answer at all end here. The saved state comes back, but unlike a
    // failed write this sets no error message.
    _restoreSourceAfterFailedSet(change);
    notify();
    co_return false;
}

// Reads the current mode and, when it decodes to a key, applies it to m_playback before returning.
// A changed connection, a failed read and an unusable value all give an empty result, and none of
// them sets the error message.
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
        const DacNetRemoteCallOptions options = callOptions(m_timings.sourceReadBack);
        co_await m_netRemoteQueue->acquire();
        // A chain that went with its owner lets its waiters through: nothing of the owner is touched then.
        if (!self)
            co_return Result();
        ChainSlot slot{m_netRemoteQueue};
        if (!self)
            co_return Result();
        try {
            value = co_await m_client->get(target.fsapiPath, target.host, QStringLiteral("netRemote.sys.mode"), target.port, target.scheme,
                                           options);
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
    }
    if (!self)
        co_return Result();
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
    if (!key)
        co_return Result();
    TunnelSnapshot snapshot;
    snapshot.sourceKey = key;
    // An unknown label is passed on as an empty string, which _applyInputSourceSnapshot takes as
    // an order to clear the old one.
    snapshot.sourceLabel = label.value_or(QString());
    _applyInputSourceSnapshot(snapshot);
    co_return snapshot;
}

// Adopts the source the DAC reports. A snapshot without a key does nothing. The revision is left
// alone, but a changed sourceId is enough to make _isInputSourceRevisionCurrent fail for work tied
// to the earlier source.
void DacDeviceProvider::_applyInputSourceSnapshot(const TunnelSnapshot &snapshot)
{
    if (!snapshot.sourceKey)
        return;
    const int key = *snapshot.sourceKey;
    const bool changed = m_playback.sourceId != key;
    // Only a move from one known source to another starts a new wait for its audio notification.
    // Learning the first source after none was known does not.
    if (changed && m_playback.sourceId)
        _beginAudioNotificationForSource(key);
    DacPlaybackState::Changes c;
    c.sourceId = key;
    const QString label = snapshot.sourceLabel.value_or(QString());
    // Without a label the old one must be cleared explicitly, or the new source would keep the
    // name of the previous one.
    if (label.isEmpty())
        c.clearSourceLabel = true;
    else
        c.sourceLabel = label;
    if (changed && m_playback.audioInfo)
        c.audioInfo = m_playback.audioInfo->copyWith();
    m_playback = m_playback.copyWith(c);
    notify();
}

// Asks for the new source's audio format and then for a playback refresh. It runs detached after
// its caller has finished, so its arguments are taken by value. The source is checked before the
// query and again after it, as it may change during the wait.
QCoro::Task<> DacDeviceProvider::_refreshAfterSourceSwitch(int key, QString label, int revision, NetRemoteTarget target)
{
    const ConnectionContext context = _captureDacConnectionContext();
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
    // The answer is used here for the log alone, and the playback refresh below is requested even
    // when no format came back.
    const std::optional<DacAudioFormatInfo> info = format ? format->audioInfo : std::nullopt;
    logLine(QStringLiteral("DAC输入源切换后刷新 格式=") + (info ? info->format : QStringLiteral("<空>")) + QStringLiteral(" 采样率=")
            + (info ? QString::number(info->sampleRate) : QStringLiteral("<空>")) + QStringLiteral(" 标签=")
            + (info ? info->compactLabel() : QStringLiteral("<空>")));
    _requestImmediatePlaybackRefresh(QStringLiteral("输入源设置成功后刷新播放信息"));
}

// Puts back what setSource saved, provided no newer request or source change has come in between;
// otherwise it returns false and touches nothing. It does not notify, so the callers do that after
// a restore.
bool DacDeviceProvider::_restoreSourceAfterFailedSet(const SourceChange &change)
{
    if (change.generation != m_sourceRequestGeneration || change.revision != m_sourceRevision
        || (m_pendingSourceId && *m_pendingSourceId != change.key))
        return false;
    m_pendingSourceId.reset();
    m_audioNotificationSourceId = change.audioNotificationSourceId;
    m_audioNotificationApplied = change.audioNotificationApplied;
    m_playback = change.playback;
    // Going back is a source change too. If the switch raised the revision from 4 to 5, the
    // restore makes it 6, and a format query sent under 5 no longer counts for the source now
    // shown.
    if (change.changed)
        ++m_sourceRevision;
    logLine(QStringLiteral("DAC设置输入源 已恢复 代数=") + QString::number(change.generation) + QStringLiteral(" 失败输入源=")
            + QString::number(change.key) + QStringLiteral(" 恢复输入源=") + orEmptyMark(change.playback.sourceId)
            + QStringLiteral(" 版本=") + QString::number(m_sourceRevision));
    return true;
}
