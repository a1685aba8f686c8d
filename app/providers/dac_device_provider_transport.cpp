// The DAC's Bluetooth link state and its play controls and seeks.
#include "providers/dac_device_provider_p.h"

#include "core/utils/task_utils.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTimer>

#include <cmath>

namespace {

using dacprovider::ChainSlot;
using dacprovider::errorText;
using dacprovider::logLine;
using dacprovider::warnLine;

// Only the letters a to z and the digits survive.
QString compactOf(const QString &text)
{
    // Capitals are dropped rather than lowered, so the text has to be in lower case already: "b-t"
    // gives "bt", while "BT" would give an empty string.
    QString out;
    for (const QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c);
    return out;
}

const QString kConnectedDevicesNode = QStringLiteral("netRemote.bluetooth.connectedDevices");

} // namespace

// The long names may stand anywhere in the label, but the short ones must be all that is left
// after compacting, as two letters could turn up inside another word. "BT" and "b.t." match; "BT
// 2" becomes "bt2" and does not.
bool DacDeviceProvider::_isBluetoothSourceLabel(const std::optional<QString> &label)
{
    const QString l = label.value_or(QString()).trimmed().toLower();
    if (l.isEmpty())
        return false;
    if (l.contains(QLatin1String("bluetooth")) || l.contains(QLatin1String("blue tooth")) || l.contains(QStringLiteral("蓝牙")))
        return true;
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
    // A request during a running read is put off, not lost. There is one slot for it, so several
    // triggers lead to a single further read under the last reason. The caller gets false even
    // though that read will follow.
    if (m_isRefreshingBluetooth) {
        m_queuedBluetoothRefreshReason = trigger;
        logLine(QStringLiteral("DAC蓝牙状态刷新排队 触发=") + trigger);
        co_return false;
    }
    const ConnectionContext context = _captureDacConnectionContext();
    m_isRefreshingBluetooth = true;
    QPointer<DacDeviceProvider> self(this);
    bool result = false;
    // The body can throw, for example when no host is known. Catching it here lets the code below
    // still lower the flag; otherwise later refreshes would queue up behind a read that has ended.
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
        // The flag has to be lowered before the queued refresh starts, or that call would find a
        // read running and just queue itself again. The exchange empties the slot as it takes the
        // reason, so one queued trigger runs once.
        m_isRefreshingBluetooth = false;
        if (const std::optional<QString> queued = std::exchange(m_queuedBluetoothRefreshReason, std::nullopt))
            runDetached(refreshBluetoothStatus(*queued), QStringLiteral("DAC Bluetooth status"));
    }
    co_return result;
}

// Combines the status value with the device list. The result says whether the DAC answered
// usefully, not whether a Bluetooth link is up: "not connected" is a successful read too.
QCoro::Task<bool> DacDeviceProvider::_refreshBluetoothStatusBody(QString trigger, ConnectionContext context)
{
    QPointer<DacDeviceProvider> self(this);
    const NetRemoteTarget target = _resolveNetRemoteTarget(*m_connectedDevice);
    logLine(QStringLiteral("DAC蓝牙状态刷新开始 触发=") + trigger + QStringLiteral(" 地址=") + target.host + u':' + QString::number(target.port));
    // Both reads start together; the request chain sends them one after the other.
    QCoro::Task<std::optional<QVariant>> statusRead = _getOptionalBluetoothValue(target);
    QCoro::Task<QList<DacNetRemoteListItem>> listRead = _getOptionalBluetoothDevices(target);
    const std::optional<QVariant> statusValue = co_await statusRead;
    const QList<DacNetRemoteListItem> items = co_await listRead;
    if (!self)
        co_return false;
    if (!_isDacConnectionContextCurrent(context)) {
        logLine(QStringLiteral("DAC蓝牙状态刷新已丢弃 原因=连接已变化 触发=") + trigger);
        co_return false;
    }
    const std::optional<qint64> status = statusValue ? _readInt(*statusValue) : std::nullopt;
    // An empty list is acceptable as long as a status came with it. If both are missing nothing
    // was learned, and m_bluetoothConnected keeps its last value.
    if (!status && items.isEmpty()) {
        logLine(QStringLiteral("DAC蓝牙状态刷新失败 原因=设备未返回蓝牙节点 触发=") + trigger);
        co_return false;
    }
    std::optional<QString> firstName;
    std::optional<QString> connectedName;
    bool found = false;
    QStringList walked;
    for (const DacNetRemoteListItem &item : items) {
        const std::optional<qint64> state = _readInt(item.field(QStringLiteral("devicestate")));
        const std::optional<QString> name = _readString(item.field(QStringLiteral("devicename")));
        walked << QStringLiteral("编号=") + QString::number(item.key) + QStringLiteral(",状态=")
                      + (state ? QString::number(*state) : QStringLiteral("<空>")) + QStringLiteral(",名称=")
                      + name.value_or(QStringLiteral("<空>"));
        // Kept as a fallback for the log, for when no device is in state 1 or the one that is has
        // no name.
        if (name && !firstName)
            firstName = name;
        // A missing state does not equal 1, so such an entry is passed over. The search stops at
        // the first match, which means the logged device list may end there as well.
        if (state == 1) {
            found = true;
            connectedName = name;
            break;
        }
    }
    // Either sign is enough: status 2 with an empty list counts as connected, and so does status 1
    // with a device in state 1. Status 1 without such a device does not.
    const bool connected = found || status == 2;
    const std::optional<QString> name = connectedName ? connectedName : firstName;
    _logValueLine(m_lastBluetoothLog, QStringLiteral("DAC蓝牙状态 触发=") + trigger + QStringLiteral(" 状态=")
                                          + (status ? QString::number(*status) : QStringLiteral("<空>")) + QStringLiteral(" 已连接=")
                                          + (connected ? QStringLiteral("是") : QStringLiteral("否")) + QStringLiteral(" 名称=")
                                          + name.value_or(QStringLiteral("<空>")) + QStringLiteral(" 设备=") + walked.join(u';'));
    // Listeners are told only when the link state has changed, so repeated reads with the same
    // outcome stay quiet.
    if (m_bluetoothConnected != connected) {
        m_bluetoothConnected = connected;
        notify();
    }
    co_return true;
}

// A failed read and a null value both come back as empty and leave m_errorMessage alone, so a DAC
// without this node shows no error to the user.
QCoro::Task<std::optional<QVariant>> DacDeviceProvider::_getOptionalBluetoothValue(NetRemoteTarget target)
{
    QPointer<DacDeviceProvider> self(this);
    const DacNetRemoteCallOptions options = callOptions(m_timings.bluetoothRead);
    co_await m_netRemoteQueue->acquire();
    // A chain that went with its owner lets its waiters through: nothing of the owner is touched then.
    if (!self)
        co_return std::nullopt;
    ChainSlot slot{m_netRemoteQueue};
    if (!self)
        co_return std::nullopt;
    QVariant value;
    try {
        value = co_await m_client->get(target.fsapiPath, target.host, QStringLiteral("netRemote.bluetooth.bmr.connectStatus"), target.port,
                                       target.scheme, options);
    } catch (const std::exception &error) {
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
    // Once the DAC has said that it lacks the list node, later calls end here without taking a
    // turn on the request queue.
    if (!m_bluetoothDeviceListSupported)
        co_return QList<DacNetRemoteListItem>();
    QPointer<DacDeviceProvider> self(this);
    const DacNetRemoteCallOptions options = callOptions(m_timings.bluetoothRead);
    co_await m_netRemoteQueue->acquire();
    // A chain that went with its owner lets its waiters through: nothing of the owner is touched then.
    if (!self)
        co_return QList<DacNetRemoteListItem>();
    ChainSlot slot{m_netRemoteQueue};
    if (!self)
        co_return QList<DacNetRemoteListItem>();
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
        // The missing node is recognised by its status name in the error text, so errorText has to
        // keep that name. Other failures leave the flag as it is, and the next refresh tries the
        // list again.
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

QCoro::Task<bool> DacDeviceProvider::_setPlaybackControl(int control)
{
    // The four controls sent from this code are 1 and 2 from sendPlayPause, 3 for the next track
    // and 4 for the previous one. Without a session the result is false and no error message is
    // set.
    if (!m_connectedDevice || !m_hasNetRemoteSession)
        co_return false;
    QPointer<DacDeviceProvider> self(this);
    std::optional<QString> failure;
    try {
        co_await _setNetRemoteValue(*m_connectedDevice, QStringLiteral("netRemote.play.control"), control);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return false;
    if (failure) {
        warnLine(QStringLiteral("DAC SET play.control failed ") + QString::number(control) + u' ' + *failure);
        m_errorMessage = failure;
        notify();
        co_return false;
    }
    // The expected status is shown before the DAC reports it: control 1 sets play status 2, and
    // control 2 sets 3. Changing tracks leaves the status as it was.
    if (control == 1 || control == 2) {
        DacPlaybackState::Changes c;
        c.playStatus = control == 1 ? 2 : 3;
        m_playback = m_playback.copyWith(c);
    }
    _syncPositionPolling();
    m_errorMessage.reset();
    notify();
    // The later refresh replaces the assumed status with what the DAC reports. It is not awaited,
    // so true means that the command was accepted, not that its effect has been seen.
    runDetached(_refreshPlaybackAfterDelay(), QStringLiteral("DAC delayed refresh"));
    co_return true;
}

// The signal goes out first and does not depend on the command: listeners get it even when there
// is no session and nothing is sent. The result of the send is not handed back.
void DacDeviceProvider::togglePlayPause()
{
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
    // The choice between 2 and 1 rests on the state held here, which may come from the last
    // command and not from a fresh read.
    const bool sent = co_await _setPlaybackControl(m_playback.isPlaying() ? 2 : 1);
    co_return sent;
}

QCoro::Task<bool> DacDeviceProvider::sendNextTrack()
{
    const bool sent = co_await _setPlaybackControl(3);
    co_return sent;
}

// Blank text gives an empty result instead of an empty string, so that callers can tell "no text"
// from text that matches.
std::optional<QString> DacDeviceProvider::_normalizeCompareText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// The titles must both exist and match, ignoring case and outer spaces. The artist decides only
// when both sides have one, since it may be missing from one of the reads: "Song" by nobody and
// "song " by someone count as the same item.
bool DacDeviceProvider::_isSamePlaybackItem(const DacPlaybackState &a, const DacPlaybackState &b)
{
    const std::optional<QString> titleA = _normalizeCompareText(a.displayTitle());
    const std::optional<QString> titleB = _normalizeCompareText(b.displayTitle());
    if (!titleA || !titleB || *titleA != *titleB)
        return false;
    const std::optional<QString> artistA = _normalizeCompareText(a.displayArtist());
    const std::optional<QString> artistB = _normalizeCompareText(b.displayArtist());
    if (!artistA || !artistB)
        return true;
    return *artistA == *artistB;
}

// Sends "previous" and, if the track was well under way, looks whether the DAC merely rewound it.
// In that case the command is sent a second time, and the result is then that of the second send.
QCoro::Task<bool> DacDeviceProvider::previousTrack()
{
    QPointer<DacDeviceProvider> self(this);
    // A copy from before the command is needed, because the refreshes below overwrite m_playback.
    const DacPlaybackState before = m_playback;
    const bool sent = co_await _setPlaybackControl(4);
    if (!self || !sent)
        co_return false;
    // At 4200 ms one command is enough and the check is skipped; at 65000 ms it goes on. An
    // unknown position counts as 0, so it also ends here.
    if (before.positionMs.value_or(0) <= 5000 || !before.hasMedia())
        co_return true;
    // A DAC goes back to the start of the track first; a second previous then changes the track.
    co_await QCoro::sleepFor(m_timings.previousCheck);
    if (!self)
        co_return false;
    co_await refreshPlayback();
    if (!self)
        co_return false;
    co_await refreshPosition();
    if (!self)
        co_return false;
    // If no position is known after the refreshes, the old one is used. That one was above 5000,
    // so it fails the limit below, and no second command goes out on a guess.
    const int position = m_playback.positionMs.value_or(before.positionMs.value_or(0));
    // Coming from 65000 ms, the same title now at 800 ms means the track was just rewound, so the
    // command is repeated. A different title or a position above 3000 ms ends without another
    // send.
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
    // A fraction outside 0 to 1 is pulled to the nearer end. With a duration of 240000 ms, 0.25
    // gives 60000 and 1.3 gives 240000.
    const int position = int(std::lround(double(duration) * std::clamp(fraction, 0.0, 1.0)));
    const bool sought = co_await seekToPositionMs(position);
    co_return sought;
}

QCoro::Task<bool> DacDeviceProvider::seekToPositionMs(int positionMs)
{
    const int duration = m_playback.durationMs.value_or(0);
    // Seeking needs a session, a known duration and bit 0x100 in playCaps. Missing caps count as
    // 0, so nothing is sent before they have been read. The duration test also keeps the clamp
    // below in order, as its upper bound must not be under 0.
    if (!m_connectedDevice || !m_hasNetRemoteSession || duration <= 0 || !(m_playback.playCaps.value_or(0) & 0x100))
        co_return false;
    const int position = std::clamp(positionMs, 0, duration);
    QPointer<DacDeviceProvider> self(this);
    std::optional<QString> failure;
    try {
        co_await _setNetRemoteValue(*m_connectedDevice, QStringLiteral("netRemote.play.position"), position);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return false;
    if (failure) {
        warnLine(QStringLiteral("DAC SET play.position failed ") + QString::number(position) + u' ' + *failure);
        m_errorMessage = failure;
        notify();
        co_return false;
    }
    // The new position is shown once the DAC has accepted the write, and the delayed refresh then
    // corrects it from the device. A failed seek returns earlier and leaves the old position on
    // display.
    DacPlaybackState::Changes c;
    c.positionMs = position;
    m_playback = m_playback.copyWith(c);
    m_errorMessage.reset();
    notify();
    runDetached(_refreshPlaybackAfterDelay(), QStringLiteral("DAC delayed refresh"));
    co_return true;
}
