// The DAC's ordered requests, tunnel queries, target resolution, output port, volume and mute.
#include "providers/dac_device_provider.h"
#include "providers/dac_device_provider_p.h"

#include "core/utils/coro_copy.h"
#include "core/utils/log_utils.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <cmath>

using dacprovider::ChainSlot;
using dacprovider::errorText;
using dacprovider::logLine;
using dacprovider::warnLine;

namespace {

// Only the low byte is shown, always with two digits: 5 gives 0x05, 171 gives 0xAB and -1 gives
// 0xFF. Raising the digits to capitals also raises the x, so the prefix is put back afterwards.
QString hexByte(int b) { return QStringLiteral("0x%1").arg(b & 0xFF, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x")); }

QString hexList(const QList<int> &bytes)
{
    QStringList out;
    for (int b : bytes)
        out << hexByte(b);
    return out.join(u',');
}

// Unlike hexList this prints the values as they are, so a number outside the range of a byte shows
// up here though the hex form hides it.
QString decimalList(const QList<int> &bytes)
{
    QStringList out;
    for (int b : bytes)
        out << QString::number(b);
    return out.join(u',');
}

// The device key goes to the log under a label the redaction masks: it is often the serial number.
QString keyLabel(const std::optional<QString> &key) { return QStringLiteral("sn=") + key.value_or(QStringLiteral("<空>")); }

} // namespace

// ---- Context and targets

std::optional<QString> DacDeviceProvider::_currentDacDeviceKey() const
{
    if (!m_connectedDevice)
        return std::nullopt;
    const ServiceInfo &d = *m_connectedDevice;
    // The first candidate that is not blank becomes the key, trimmed and lowered so that spelling
    // differences don't look like another device. The network address comes last: when a better
    // identifier exists, a new address leaves the key unchanged.
    QList<QString> candidates{d.sn.value_or(QString()), d.attributes.value(QStringLiteral("udn")), d.attributes.value(QStringLiteral("uuid")),
                              d.attributes.value(QStringLiteral("mac")), d.attributes.value(QStringLiteral("macAddress")), d.hostName,
                              d.address};
    for (const QString &c : candidates) {
        const QString t = c.trimmed();
        if (!t.isEmpty())
            return t.toLower();
    }
    return std::nullopt;
}

// Taken before a wait and compared after it. The generation marks invalidations, the key marks the
// device and the session id marks the session, so a change in any of them shows.
DacDeviceProvider::ConnectionContext DacDeviceProvider::_captureDacConnectionContext() const
{
    return ConnectionContext{m_tunnelGeneration, _currentDacDeviceKey(), m_sessionId};
}

// All three parts must match while the provider is connected. A context without a key or a session
// id is not current even if both are still missing now, so work begun before a session existed
// can't be taken for part of it.
bool DacDeviceProvider::_isDacConnectionContextCurrent(const ConnectionContext &context) const
{
    return m_isConnected && context.generation == m_tunnelGeneration && context.deviceKey && context.deviceKey == _currentDacDeviceKey()
           && context.sessionId && context.sessionId == m_sessionId;
}

// Raising the generation makes every context captured earlier fail its check. The query now
// waiting is then ended by hand, so it need not run into its time limit.
void DacDeviceProvider::_invalidateDacTunnelTransactions(const QString &reason)
{
    ++m_tunnelGeneration;
    std::shared_ptr<PendingTunnelQuery> pending = std::move(m_pendingTunnelQuery);
    m_pendingTunnelQuery.reset();
    if (pending && !pending->fired) {
        // The coroutine waiting in _exchangeDacTunnelQuery shares this object. At its next look it
        // finds the query fired without a result and returns empty, although the member no longer
        // points to it.
        pending->fired = true;
        pending->result.reset();
        logLine(QStringLiteral("DAC协议 查询已取消 id=") + QString::number(pending->id) + QStringLiteral(" 原因=") + reason
                + QStringLiteral(" 代数=") + QString::number(m_tunnelGeneration));
    }
}

// Works out where to send requests for a device. The configured record fills in what the device
// lacks, and the values of the running session take precedence for the connected device. It throws
// when no host is found, so callers need to be ready for that.
DacDeviceProvider::NetRemoteTarget DacDeviceProvider::_resolveNetRemoteTarget(const ServiceInfo &device) const
{
    std::optional<QVariantMap> record = _findConfiguredDeviceInfo(device);
    if (!record)
        record = m_store.findConfiguredDeviceInfo(device);
    QString host = device.address.trimmed();
    if (host.isEmpty() && record)
        host = _readString(record->value(QStringLiteral("address"))).value_or(QString());
    if (host.isEmpty())
        throw DacNetRemoteError(DacNetRemoteError::Kind::state, QStringLiteral("Missing DAC NetRemote host"));
    const QString recordPath = record ? _readString(record->value(QStringLiteral("fsapiPath"))).value_or(QStringLiteral("/fsapi"))
                                      : QStringLiteral("/fsapi");
    NetRemoteTarget target;
    // The session values are used only if this is the connected device and both the scheme and the
    // port are known. A half-known session falls through to the values of the device and its
    // record.
    if (m_connectedDevice && _isSameDevice(*m_connectedDevice, device) && m_sessionScheme && m_sessionPort) {
        // The session's host comes first, then the connected device's own address, then the host
        // found above.
        target.host = m_sessionHost.value_or(m_connectedDevice->address.isEmpty() ? host : m_connectedDevice->address);
        target.port = *m_sessionPort;
        target.scheme = m_sessionScheme;
        target.fsapiPath = m_sessionFsapiPath && !m_sessionFsapiPath->isEmpty() ? *m_sessionFsapiPath : recordPath;
        return target;
    }
    target.host = host;
    // The device's port is preferred, then the recorded one, then 443. A device port of 0 with a
    // recorded 8080 gives 8080. The scheme stays unset on this path, since no session has settled
    // it yet.
    int port = device.port >= 1 ? int(device.port) : 0;
    if (port < 1 && record)
        port = int(_readInt(record->value(QStringLiteral("netRemotePort"))).value_or(0));
    target.port = port >= 1 ? port : 443;
    target.fsapiPath = recordPath;
    return target;
}

// ---- Writes

QCoro::Task<bool> DacDeviceProvider::_setNetRemoteByteArray(ServiceInfo device, QString node, QList<int> bytes,
                                                            std::optional<int> revision)
{
    // Resolved before the wait, so the write goes to the address known when it was asked for, even
    // if the session details change while it is queued.
    const NetRemoteTarget target = _resolveNetRemoteTarget(device);
    const DacNetRemoteCallOptions options = callOptions();
    QPointer<DacDeviceProvider> self(this);
    co_await m_netRemoteQueue->acquire();
    // A chain that went with its owner lets its waiters through: nothing of the owner is touched then.
    if (!self)
        co_return false;
    ChainSlot slot{m_netRemoteQueue};
    // The revision is compared once the turn has come, because several volume writes may have
    // lined up. If revision 7 gets its turn when 8 is the newest, it is skipped. False therefore
    // means "skipped"; a failed write throws.
    if (revision && *revision != m_volumeRequestGeneration)
        co_return false;
    co_await m_client->setByteArray(target.fsapiPath, target.host, node, target.port, target.scheme, bytes, options);
    co_return true;
}

// Sends bytes through the tunnel and logs the outcome. An outdated volume request ends normally
// and without an exception, so volume callers have to compare the revision themselves afterwards.
// A failed write is thrown on with a prefix that names the tunnel.
QCoro::Task<> DacDeviceProvider::_setDacTunnelBytes(ServiceInfo device, QString reason, QList<int> bytes,
                                                     std::optional<int> volumeRequestRevision)
{
    const QString node = DacTunnelMessage::kTunnelNodes.front();
    auto logSkip = [&] {
        logLine(QStringLiteral("DAC协议 跳过发送 原因=stale-volume-request 命令=") + (bytes.isEmpty() ? QStringLiteral("0x??") : hexByte(bytes.front())));
    };
    // This early test saves an outdated request from joining the queue. The one in
    // _setNetRemoteByteArray catches those that are overtaken while they wait there.
    if (volumeRequestRevision && *volumeRequestRevision != m_volumeRequestGeneration) {
        logSkip();
        co_return;
    }
    logLine(QStringLiteral("DAC协议 发送 原因=") + reason + QStringLiteral(" 节点=") + node + QStringLiteral(" 命令=")
            + (bytes.isEmpty() ? QStringLiteral("0x??") : hexByte(bytes.front())) + QStringLiteral(" 字节=") + hexList(bytes)
            + QStringLiteral(" (") + decimalList(bytes) + u')');
    try {
        // From here on only arguments and locals are used, so no owner check is needed after the
        // wait.
        if (co_await _setNetRemoteByteArray(device, node, bytes, volumeRequestRevision))
            logLine(QStringLiteral("DAC协议 已发送 原因=") + reason);
        else
            logSkip();
    } catch (const std::exception &error) {
        const QString text = errorText(error);
        warnLine(QStringLiteral("DAC协议 发送失败 原因=") + reason + QStringLiteral(" 错误=") + text);
        throw DacNetRemoteError(DacNetRemoteError::Kind::state, QStringLiteral("DAC tunnel SET failed: ") + text);
    }
}

// Takes no turn on the request queue itself, so a caller that depends on the order of its writes
// has to arrange that, as the source switch does with its own queue. Errors pass straight through
// to the caller.
QCoro::Task<> DacDeviceProvider::_setNetRemoteValue(ServiceInfo device, QString node, qint64 value)
{
    const NetRemoteTarget target = _resolveNetRemoteTarget(device);
    co_await m_client->set(target.fsapiPath, target.host, node, target.port, target.scheme, value, callOptions());
}

// ---- Tunnel queries

void DacDeviceProvider::_firePending(std::optional<std::pair<DacTunnelMessage, TunnelSnapshot>> result)
{
    // The first outcome stands: once a query has fired, a second reply can't replace its result.
    // An empty result is allowed and ends the wait without an answer.
    if (!m_pendingTunnelQuery || m_pendingTunnelQuery->fired)
        return;
    m_pendingTunnelQuery->fired = true;
    m_pendingTunnelQuery->result = std::move(result);
}

// The DAC does not answer a tunnel query in the reply to the write; the answer arrives as a
// separate notification. So the query is registered, its bytes are written, and the code waits
// until the notification side fires it. m_pendingTunnelQuery holds one query, which is why the
// tunnel queue lets one exchange run at a time.
QCoro::Task<std::optional<std::pair<DacTunnelMessage, DacDeviceProvider::TunnelSnapshot>>>
DacDeviceProvider::_exchangeDacTunnelQuery(NetRemoteTarget target, int command, QString reason, QList<int> bytes)
{
    using Result = std::optional<std::pair<DacTunnelMessage, TunnelSnapshot>>;
    const ConnectionContext context = _captureDacConnectionContext();
    QPointer<DacDeviceProvider> self(this);
    co_await m_tunnelQueue->acquire();
    // A chain that went with its owner lets its waiters through: nothing of the owner is touched then.
    if (!self)
        co_return Result();
    ChainSlot tunnelSlot{m_tunnelQueue};
    // The wait for the tunnel can be long, so the connection is checked again before a query is
    // registered for it.
    if (!self || !_isDacConnectionContextCurrent(context))
        co_return Result();
    auto query = std::make_shared<PendingTunnelQuery>();
    query->id = ++m_tunnelQueryCounter;
    query->command = command;
    query->generation = context.generation;
    query->deviceKey = context.deviceKey;
    query->sessionId = context.sessionId;
    // Only a notification with a higher sequence number may answer: with 12 stored here, number 13
    // is the first that can. A report that was already in hand before the query is thus not taken
    // for its answer.
    query->notifySequence = m_tunnelNotifySequence;
    // The source is stored with the query because an audio format is valid only for the source it
    // was measured on. A reply that comes after a switch can then be recognised.
    query->sourceRevision = m_sourceRevision;
    query->sourceId = m_playback.sourceId;
    // Registered before the write starts, since the notification may come in while the write is
    // still being awaited.
    m_pendingTunnelQuery = query;
    const QString node = DacTunnelMessage::kTunnelNodes.front();
    logLine(QStringLiteral("DAC协议 查询开始 id=") + QString::number(query->id) + QStringLiteral(" 原因=") + reason + QStringLiteral(" 节点=")
            + node + QStringLiteral(" 命令=") + hexByte(command) + QStringLiteral(" 字节=") + hexList(bytes) + u' '
            + keyLabel(context.deviceKey) + QStringLiteral(" 代数=") + QString::number(context.generation)
            + QStringLiteral(" 输入源版本=") + QString::number(m_sourceRevision) + QStringLiteral(" 输入源=")
            + (query->sourceId ? QString::number(*query->sourceId) : QStringLiteral("<空>")));
    query->sent = true;
    // Empties the slot only if it still holds this query, as it may have been emptied or filled
    // anew by the time this runs.
    auto clear = [this, query] {
        if (m_pendingTunnelQuery == query)
            m_pendingTunnelQuery.reset();
    };
    DacNetRemoteCallOptions options = callOptions(m_timings.tunnelWrite);
    bool written = false;
    QString failure;
    {
        // The request turn is held for the write alone, so other requests can go out while the
        // answer is awaited. The tunnel turn stays held until the function ends.
        co_await m_netRemoteQueue->acquire();
        // A chain that went with its owner lets its waiters through: nothing of the owner is touched then.
        if (!self)
            co_return Result();
        ChainSlot requestSlot{m_netRemoteQueue};
        try {
            co_await m_client->setByteArray(target.fsapiPath, target.host, node, target.port, target.scheme, bytes, options);
            written = true;
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
    }
    if (!self)
        co_return Result();
    // A failed write gives an empty result and not an exception, so to the caller it looks the
    // same as a DAC that did not answer.
    if (!written) {
        warnLine(QStringLiteral("DAC协议 查询写入失败 id=") + QString::number(query->id) + QStringLiteral(" 命令=") + hexByte(command)
                 + QStringLiteral(" 错误=") + failure);
        clear();
        co_return Result();
    }
    if (!_isDacConnectionContextCurrent(context)) {
        logLine(QStringLiteral("DAC协议 连接已变化，丢弃查询 id=") + QString::number(query->id));
        clear();
        co_return Result();
    }
    QElapsedTimer clock;
    clock.start();
    // Checked every few milliseconds rather than awaited as a signal with a time limit: a signal
    // wait whose time limit and signal meet could be woken after it had ended.
    const qint64 limit = m_timings.tunnelWait.count();
    // Each sleep is the time left, held between 1 and 5 ms: with 400 ms left it is 5, with 3 left
    // it is 3. If the answer came during the write, the loop is not entered. The owner is tested
    // first because the sleep may outlive it.
    while (self && !query->fired && clock.elapsed() < limit)
        co_await QCoro::sleepFor(std::chrono::milliseconds(std::clamp<qint64>(limit - clock.elapsed(), 1, 5)));
    if (!self)
        co_return Result();
    Result out;
    // There are three endings: answered, timed out, or fired without a result. The last is not
    // logged here, since the code that cancelled or discarded the query has already done so.
    if (query->fired && query->result) {
        logLine(QStringLiteral("DAC协议 查询已确认 id=") + QString::number(query->id) + QStringLiteral(" 回复=")
                + hexList(query->result->first.bytes()));
        out = query->result;
    } else if (!query->fired) {
        logLine(QStringLiteral("DAC协议 查询未收到通知，保留上次确认状态 id=") + QString::number(query->id) + QStringLiteral(" 命令=")
                + hexByte(command));
    }
    clear();
    co_return out;
}

// Decides whether a report may answer the waiting query: it must be valid, carry the same command,
// be newer than the query and belong to the same connection. The source is not compared here; the
// two callers do that for audio formats.
bool DacDeviceProvider::_matchesPendingDacTunnelResponse(const DacTunnelMessage &message, int sequence) const
{
    const PendingTunnelQuery *q = m_pendingTunnelQuery.get();
    return q && !q->fired && q->sent && message.isValidReport() && message.command() == q->command && sequence > q->notifySequence
           && q->generation == m_tunnelGeneration && q->deviceKey == _currentDacDeviceKey() && q->sessionId == m_sessionId;
}

// Ends a format query whose reply belongs to a source that has since been left. Firing it empty
// frees the waiting coroutine at once, and true tells the caller that the message has been dealt
// with.
bool DacDeviceProvider::_discardStaleDacTunnelResponse(const DacTunnelMessage &message, int sequence)
{
    if (message.type() != DacTunnelCommandType::audioFormat || !_matchesPendingDacTunnelResponse(message, sequence))
        return false;
    const PendingTunnelQuery &q = *m_pendingTunnelQuery;
    if (q.sourceRevision == m_sourceRevision && q.sourceId == m_playback.sourceId)
        return false;
    logLine(QStringLiteral("DAC协议 丢弃旧输入源的解码格式回复 id=") + QString::number(q.id) + QStringLiteral(" 查询版本=")
            + QString::number(q.sourceRevision) + QStringLiteral(" 当前版本=") + QString::number(m_sourceRevision));
    _firePending(std::nullopt);
    return true;
}

// Fills the one field that belongs to the message type. A known type whose content can't be
// decoded gives an empty result, so a snapshot returned from here does carry a value.
std::optional<DacDeviceProvider::TunnelSnapshot> DacDeviceProvider::_snapshotFromDacTunnelMessage(const DacTunnelMessage &message)
{
    TunnelSnapshot s;
    switch (message.type()) {
    case DacTunnelCommandType::audioFormat:
        s.audioInfo = message.audioInfo();
        if (!s.audioInfo)
            return std::nullopt;
        break;
    case DacTunnelCommandType::outputPort:
        s.outputPort = message.outputPort();
        if (!s.outputPort)
            return std::nullopt;
        break;
    case DacTunnelCommandType::identity:
        s.identity = message.identity();
        if (!s.identity)
            return std::nullopt;
        break;
    case DacTunnelCommandType::volume:
        s.protocolVolume = message.volumeProtocolValue();
        if (!s.protocolVolume)
            return std::nullopt;
        break;
    case DacTunnelCommandType::unknown:
        return std::nullopt;
    }
    return s;
}

// Hands a matching report to the waiting query. False covers no match, a format from an earlier
// source and content that can't be decoded. None of these fires the query, so a later report can
// still answer it before the time runs out.
bool DacDeviceProvider::_tryCompleteDacTunnelQuery(const DacTunnelMessage &message, int sequence)
{
    if (!_matchesPendingDacTunnelResponse(message, sequence))
        return false;
    const PendingTunnelQuery &q = *m_pendingTunnelQuery;
    if (message.type() == DacTunnelCommandType::audioFormat && (q.sourceRevision != m_sourceRevision || q.sourceId != m_playback.sourceId))
        return false;
    const std::optional<TunnelSnapshot> snapshot = _snapshotFromDacTunnelMessage(message);
    if (!snapshot)
        return false;
    _firePending(std::pair{message, *snapshot});
    return true;
}

void DacDeviceProvider::_logDacTunnelNotifyValue(const QVariant &raw, const DacTunnelMessage &message, const QString &decoded)
{
    const QString line = QStringLiteral("DAC协议 通知 节点=") + DacTunnelMessage::kTunnelNodes.front() + QStringLiteral(" 命令=")
                         + message.commandHex() + QStringLiteral(" 字节=") + message.byteLabel() + QStringLiteral(" 原始=")
                         + raw.toString().simplified() + QStringLiteral(" 解码=") + decoded;
    // A line equal to the last one is left out, so a DAC that repeats the same report doesn't fill
    // the log. A change in any part, the raw text included, is logged again.
    if (m_lastTunnelNotifyLog == line)
        return;
    m_lastTunnelNotifyLog = line;
    logLine(line);
}

// The expected port serves only for a log line. A different answer is returned as it is, and
// setOutputPort decides what to do about it.
QCoro::Task<std::optional<DacOutputPort>> DacDeviceProvider::_queryDacTunnelOutputPort(NetRemoteTarget target, QString reason,
                                                                                        std::optional<DacOutputPort> expected)
{
    const auto answer = co_await _exchangeDacTunnelQuery(target, 101, reason, DacTunnelMessage::buildOutputPortQuery().bytes());
    if (!answer || !answer->second.outputPort)
        co_return std::nullopt;
    if (expected && !(*expected == *answer->second.outputPort))
        logLine(QStringLiteral("DAC协议 输出端口与请求不一致 请求=") + expected->label() + QStringLiteral(" 设备=")
                + answer->second.outputPort->label());
    co_return answer->second.outputPort;
}

QCoro::Task<std::optional<DacDeviceIdentity>> DacDeviceProvider::_queryDacTunnelIdentity(NetRemoteTarget target)
{
    // Once a notification has confirmed the identity, the held value is returned without a query,
    // which spares a tunnel turn at each refresh.
    if (m_identitySource == DacValueSource::notifyConfirmed)
        co_return copyOf(m_playback.identity);
    const auto answer = co_await _exchangeDacTunnelQuery(target, 102, QStringLiteral("刷新播放状态"),
                                                         DacTunnelMessage::buildIdentityQuery().bytes());
    if (!answer)
        co_return std::nullopt;
    co_return answer->second.identity;
}

// Returns the whole snapshot rather than the bare format, so that _readDacTunnelSnapshots can use
// it as the start of its merge.
QCoro::Task<std::optional<DacDeviceProvider::TunnelSnapshot>> DacDeviceProvider::_queryDacTunnelAudioFormat(NetRemoteTarget target,
                                                                                                            QString reason)
{
    const auto answer = co_await _exchangeDacTunnelQuery(target, 100, reason, DacTunnelMessage::buildAudioFormatQuery().bytes());
    if (!answer)
        co_return std::nullopt;
    co_return answer->second;
}

QCoro::Task<std::optional<int>> DacDeviceProvider::_queryDacTunnelVolume(NetRemoteTarget target, QString reason,
                                                                         std::optional<int> expectedRaw)
{
    const auto answer = co_await _exchangeDacTunnelQuery(target, 103, reason, DacTunnelMessage::buildVolumeQuery().bytes());
    if (!answer || !answer->second.protocolVolume)
        co_return std::nullopt;
    // A difference is logged but not corrected: the value returned is what the DAC reported, and
    // _finishVolumeRequest compares it with the request.
    if (expectedRaw && *expectedRaw != *answer->second.protocolVolume)
        logLine(QStringLiteral("DAC协议 音量与请求不一致 请求=") + QString::number(*expectedRaw) + QStringLiteral(" 设备=")
                + QString::number(*answer->second.protocolVolume));
    co_return answer->second.protocolVolume;
}

// Works field by field, and the later snapshot wins where it has a value. A format and port A
// merged with a later port B give the same format with port B. If one side is missing, the other
// is returned whole.
std::optional<DacDeviceProvider::TunnelSnapshot> DacDeviceProvider::_mergeDacTunnelSnapshot(const std::optional<TunnelSnapshot> &earlier,
                                                                                           const std::optional<TunnelSnapshot> &later)
{
    if (!earlier)
        return later;
    if (!later)
        return earlier;
    TunnelSnapshot m;
    m.audioInfo = later->audioInfo ? later->audioInfo : earlier->audioInfo;
    m.outputPort = later->outputPort ? later->outputPort : earlier->outputPort;
    m.identity = later->identity ? later->identity : earlier->identity;
    m.protocolVolume = later->protocolVolume ? later->protocolVolume : earlier->protocolVolume;
    m.sourceKey = later->sourceKey ? later->sourceKey : earlier->sourceKey;
    m.sourceLabel = later->sourceLabel ? later->sourceLabel : earlier->sourceLabel;
    return m;
}

// Asks for format, port, identity and volume one after the other, as the tunnel takes one query at
// a time. A query without an answer just leaves its field unset, and the result is empty if none
// of them brought anything.
QCoro::Task<std::optional<DacDeviceProvider::TunnelSnapshot>> DacDeviceProvider::_readDacTunnelSnapshots(NetRemoteTarget target)
{
    const QString reason = QStringLiteral("刷新播放状态");
    // The format is asked for by default. It is skipped when the current source is the one being
    // tracked for audio notifications and a format is held that is not marked stale.
    bool askFormat = true;
    if (m_playback.sourceId && m_playback.sourceId == m_audioNotificationSourceId && m_playback.audioInfo)
        askFormat = m_playback.audioInfo->isStale;
    logLine(QStringLiteral("DAC协议 解码格式查询=") + (askFormat ? QStringLiteral("是") : QStringLiteral("否")) + QStringLiteral(" 输入源=")
            + (m_playback.sourceId ? QString::number(*m_playback.sourceId) : QStringLiteral("<空>")) + QStringLiteral(" 等待输入源=")
            + (m_audioNotificationSourceId ? QString::number(*m_audioNotificationSourceId) : QStringLiteral("<空>")));
    QPointer<DacDeviceProvider> self(this);
    std::optional<TunnelSnapshot> merged;
    if (askFormat)
        merged = co_await _queryDacTunnelAudioFormat(target, reason);
    if (!self)
        co_return std::nullopt;
    const auto port = co_await _queryDacTunnelOutputPort(target, reason, std::nullopt);
    if (!self)
        co_return std::nullopt;
    if (port) {
        TunnelSnapshot s;
        s.outputPort = port;
        merged = _mergeDacTunnelSnapshot(merged, s);
    }
    const auto identity = co_await _queryDacTunnelIdentity(target);
    if (!self)
        co_return std::nullopt;
    if (identity) {
        TunnelSnapshot s;
        s.identity = identity;
        merged = _mergeDacTunnelSnapshot(merged, s);
    }
    const auto volume = co_await _queryDacTunnelVolume(target, reason, std::nullopt);
    if (!self)
        co_return std::nullopt;
    if (volume) {
        TunnelSnapshot s;
        s.protocolVolume = volume;
        merged = _mergeDacTunnelSnapshot(merged, s);
    }
    co_return merged;
}

// ---- Output port

QCoro::Task<bool> DacDeviceProvider::setOutputPort(DacOutputPort port)
{
    if (!m_connectedDevice || !m_hasNetRemoteSession)
        co_return false;
    QPointer<DacDeviceProvider> self(this);
    // The old port is kept so that it can be put back if the DAC fails to confirm the new one.
    const std::optional<DacOutputPort> kept = m_playback.outputPort;
    const ServiceInfo device = *m_connectedDevice;
    logLine(QStringLiteral("DAC设置输出端口 开始 端口=") + port.label() + QStringLiteral(" 协议=") + port.protocolName()
            + QStringLiteral(" 值=") + port.tunnelValue());
    m_requestedOutputPort = port;
    // The choice is shown at once, marked as pending. If this mark has become notifyConfirmed by
    // the end of the query, a notification settled the port in the meantime.
    m_outputPortSource = DacValueSource::localPending;
    {
        DacPlaybackState::Changes c;
        c.outputPort = port;
        m_playback = m_playback.copyWith(c);
    }
    notify();
    // A port that is put back is marked as cached, because its earlier standing no longer holds
    // after a write of unknown effect. If there was no port before, both the value and its mark
    // are cleared.
    auto restore = [&] {
        DacPlaybackState::Changes c;
        if (kept)
            c.outputPort = kept;
        else
            c.clearOutputPort = true;
        m_playback = m_playback.copyWith(c);
        m_outputPortSource = kept ? std::optional(DacValueSource::cache) : std::nullopt;
    };
    std::optional<DacOutputPort> answer;
    // The write and the query share one handler, so an error in either puts the old port back. The
    // query reports its own failures as an empty answer, which is dealt with further down.
    try {
        co_await _setDacTunnelBytes(device, QStringLiteral("outputPort"), port.bytes());
        if (!self)
            co_return false;
        const NetRemoteTarget target = _resolveNetRemoteTarget(device);
        answer = co_await _queryDacTunnelOutputPort(target, QStringLiteral("设置输出端口确认"), port);
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        warnLine(QStringLiteral("DAC设置输出端口失败 ") + errorText(error));
        restore();
        m_requestedOutputPort.reset();
        m_errorMessage = errorText(error);
        notify();
        co_return false;
    }
    if (!self)
        co_return false;
    // The notification may have arrived without answering the query itself. If it has confirmed a
    // port, that port is used as the answer.
    if (!answer && m_outputPortSource == DacValueSource::notifyConfirmed)
        answer = m_playback.outputPort;
    // Shows what the DAC reported. A value already confirmed by a notification keeps that mark and
    // is not lowered to unverified.
    auto putAnswer = [&] {
        DacPlaybackState::Changes c;
        c.outputPort = answer;
        m_playback = m_playback.copyWith(c);
        if (m_outputPortSource != DacValueSource::notifyConfirmed)
            m_outputPortSource = DacValueSource::getUnverified;
    };
    m_requestedOutputPort.reset();
    if (answer && *answer == port) {
        putAnswer();
        m_errorMessage.reset();
        logLine(QStringLiteral("DAC设置输出端口成功 端口=") + port.label());
        notify();
        co_return true;
    }
    // Silence brings the old port back, but a differing answer is kept on display, since it is
    // what the DAC says it uses. Both count as failure for the caller, and neither sets an error
    // message.
    if (!answer)
        restore();
    else
        putAnswer();
    logLine(QStringLiteral("DAC设置输出端口未确认 请求=") + port.label() + QStringLiteral(" 设备=")
            + (answer ? answer->label() : QStringLiteral("<空>")));
    notify();
    co_return false;
}

// ---- Volume

int DacDeviceProvider::_volumePercentToRaw(double percent)
{
    // The callee takes a fraction from 0 to 1 in spite of its name, hence the division after
    // clamping to 0 to 100.
    return DacTunnelMessage::protocolVolumeFromPercent(std::clamp(percent, 0.0, 100.0) / 100.0);
}

// The raw scale runs backwards: 0 is full volume and 600 is silence. A raw value of 150 gives 75
// percent, and values outside the range are clamped first.
double DacDeviceProvider::_volumeRawToPercent(int raw)
{
    const int r = std::clamp(raw, 0, 600);
    return (1.0 - double(r) / 600.0) * 100.0;
}

// Stretches the 0 to 255 scale to 0 to 600 and rounds to steps of 5: 10 gives 23.5 and becomes 25,
// 128 gives 301.2 and becomes 300. An absent value stays absent.
std::optional<int> DacDeviceProvider::_legacyVolumeRawToProtocolRaw(std::optional<qint64> value)
{
    if (!value)
        return std::nullopt;
    const double v = double(std::clamp<qint64>(*value, 0, 255));
    return int(std::round(v / 255.0 * 600.0 / 5.0)) * 5;
}

// Collects values whose echoes should no longer move the volume. Each value is stored once, and
// beyond eight entries the oldest goes, so a long drag of the slider can't make the list grow
// without end.
void DacDeviceProvider::_rememberStaleVolumeRaw(std::optional<int> raw)
{
    if (!raw)
        return;
    const int v = std::clamp(*raw, 0, 600);
    if (!m_staleVolumeRaws.contains(v))
        m_staleVolumeRaws.append(v);
    while (m_staleVolumeRaws.size() > 8)
        m_staleVolumeRaws.removeFirst();
}

// Starts tracking a new target and returns the revision that the request must carry. The values
// asked for until now become stale: going from 200 to 150 puts 200 on the list, so its late echo
// won't pull the volume back.
int DacDeviceProvider::_beginVolumeRequest(int raw)
{
    const int v = std::clamp(raw, 0, 600);
    _rememberStaleVolumeRaw(m_pendingVolumeRaw);
    _rememberStaleVolumeRaw(m_latestVolumeRaw);
    // Has to follow the two calls above. When the same value is requested twice it would have just
    // been listed as stale, and its own confirmation would then look like an old echo.
    m_staleVolumeRaws.removeAll(v);
    m_pendingVolumeRaw = v;
    m_latestVolumeRaw = v;
    return ++m_volumeRequestGeneration;
}

// Keeps m_volumePercent and the raw value in the playback state in step. It neither sets the
// volume's source nor notifies, so the caller does both where needed.
void DacDeviceProvider::_applyVolumeRaw(std::optional<int> raw)
{
    if (!raw)
        return;
    const int v = std::clamp(*raw, 0, 600);
    m_volumePercent = _volumeRawToPercent(v);
    DacPlaybackState::Changes c;
    c.volumeRaw = v;
    m_playback = m_playback.copyWith(c);
}

// Puts back the volume from before a request and forgets all its tracking. It does not look at the
// revision, so callers must first make sure that no newer request is running, or they would wipe
// its pending value.
void DacDeviceProvider::_restoreVolumeBeforeRequest(const VolumeBefore &before)
{
    m_pendingVolumeRaw.reset();
    m_latestVolumeRaw.reset();
    m_staleVolumeRaws.clear();
    m_volumeSource = before.source;
    m_volumePercent = before.percent;
    DacPlaybackState::Changes c;
    if (before.raw)
        c.volumeRaw = before.raw;
    else
        c.clearVolumeRaw = true;
    m_playback = m_playback.copyWith(c);
}

// Settles a request with the DAC's answer. If a newer request has started, it changes nothing.
// Otherwise the tracking ends, and the volume becomes either what the DAC reported or what it was
// before.
bool DacDeviceProvider::_finishVolumeRequest(std::optional<int> answer, const VolumeBefore &before, int revision, int requestedRaw)
{
    if (revision != m_volumeRequestGeneration)
        return false;
    m_pendingVolumeRaw.reset();
    m_latestVolumeRaw.reset();
    m_staleVolumeRaws.clear();
    // The source was set to pending when the request began, so notifyConfirmed here means that a
    // notification settled the volume during the request. Its value then stands in for the missing
    // answer.
    if (!answer && m_volumeSource == DacValueSource::notifyConfirmed)
        answer = m_playback.volumeRaw;
    if (answer) {
        _applyVolumeRaw(answer);
        if (m_volumeSource != DacValueSource::notifyConfirmed)
            m_volumeSource = DacValueSource::getUnverified;
        logLine(QStringLiteral("DAC音量设置") + (*answer == requestedRaw ? QStringLiteral("已确认") : QStringLiteral("与请求不一致"))
                + QStringLiteral(" 请求=") + QString::number(requestedRaw) + QStringLiteral(" 设备=") + QString::number(*answer));
        m_errorMessage.reset();
        notify();
        // The DAC's value is shown in both cases, but only an exact match counts as success:
        // asking for 150 and getting 155 shows 155 and returns false.
        return *answer == requestedRaw;
    }
    _restoreVolumeBeforeRequest(before);
    logLine(QStringLiteral("DAC音量设置未确认 请求=") + QString::number(requestedRaw));
    notify();
    return false;
}

// Shows the volume at once, writes it and asks the DAC for the result. The raw value serves for
// display and tracking while the message is built from the fraction, so both must stand for the
// same volume.
QCoro::Task<bool> DacDeviceProvider::_setVolumeRaw(ServiceInfo device, int raw, double fraction)
{
    QPointer<DacDeviceProvider> self(this);
    // Must be taken before _beginVolumeRequest and _applyVolumeRaw, which overwrite the very
    // values that a restore needs.
    const VolumeBefore before{m_playback.volumeRaw, m_volumePercent, m_volumeSource};
    const int revision = _beginVolumeRequest(raw);
    m_volumeSource = DacValueSource::localPending;
    _applyVolumeRaw(raw);
    m_errorMessage.reset();
    notify();
    try {
        co_await _setDacTunnelBytes(device, QStringLiteral("volume"), DacTunnelMessage::buildVolumeFromPercent(fraction).bytes(), revision);
        if (!self)
            co_return false;
        const NetRemoteTarget target = _resolveNetRemoteTarget(device);
        // An outdated write is skipped without an error, so this is where an overtaken request
        // ends. It restores nothing, because the newer request now owns the displayed volume.
        if (revision != m_volumeRequestGeneration)
            co_return false;
        // A matching notification may already have cleared the pending value, in which case the
        // raw value of this request is used for the comparison.
        const std::optional<int> answer = co_await _queryDacTunnelVolume(target, QStringLiteral("设置音量确认"), m_pendingVolumeRaw.value_or(raw));
        if (!self)
            co_return false;
        co_return _finishVolumeRequest(answer, before, revision, std::clamp(raw, 0, 600));
    } catch (const std::exception &error) {
        // Only the newest request may undo its change and show its error. A failure of an older
        // one is dropped here, after _setDacTunnelBytes has logged any failed write.
        if (self && revision == m_volumeRequestGeneration) {
            _restoreVolumeBeforeRequest(before);
            m_errorMessage = errorText(error);
            notify();
        }
    }
    co_return false;
}

// Takes a percentage from 0 to 100 and connects to the device first if need be. The checks after
// that wait cover a destroyed owner and a connection without a session.
QCoro::Task<bool> DacDeviceProvider::setVolume(ServiceInfo device, double percent)
{
    percent = std::clamp(percent, 0.0, 100.0);
    QPointer<DacDeviceProvider> self(this);
    const bool connected = co_await connectToDevice(device);
    if (!self || !connected || !m_hasNetRemoteSession || !m_connectedDevice)
        co_return false;
    const double fraction = std::clamp(percent / 100.0, 0.0, 1.0);
    co_return co_await _setVolumeRaw(*m_connectedDevice, _volumePercentToRaw(percent), fraction);
}

// The argument is a fraction from 0 to 1 in spite of the name; 75 would be clamped to full volume.
// Unlike setVolume it does not connect, and without a session it returns false.
QCoro::Task<bool> DacDeviceProvider::setNetRemoteVolumePercent(double fraction)
{
    if (!m_connectedDevice || !m_hasNetRemoteSession)
        co_return false;
    fraction = std::clamp(fraction, 0.0, 1.0);
    co_return co_await _setVolumeRaw(*m_connectedDevice, DacTunnelMessage::protocolVolumeFromPercent(fraction), fraction);
}

// Decides whether a volume reported by the DAC may be shown. An answer to a query is accepted
// outright and ends the tracking; a plain notification is compared with the pending value and the
// stale ones, since it may be an echo of an earlier write.
bool DacDeviceProvider::_acceptRemoteVolumeRaw(int raw, bool confirmed)
{
    const int v = std::clamp(raw, 0, 600);
    if (confirmed) {
        logLine(QStringLiteral("DAC音量通知确认查询 值=") + QString::number(v)
                + (m_pendingVolumeRaw == v ? QStringLiteral(" 与请求一致") : QStringLiteral(" 与请求不一致")));
        m_pendingVolumeRaw.reset();
        m_latestVolumeRaw.reset();
        m_staleVolumeRaws.clear();
        return true;
    }
    // While 150 is pending, a report of 200 is taken for an echo of an earlier step. It is also
    // remembered, so that it is still ignored if it comes again after 150 has been confirmed.
    if (m_pendingVolumeRaw && *m_pendingVolumeRaw != v) {
        _rememberStaleVolumeRaw(v);
        logLine(QStringLiteral("DAC音量通知已忽略 值=") + QString::number(v) + QStringLiteral(" 等待=") + QString::number(*m_pendingVolumeRaw));
        return false;
    }
    // A value that is not on the stale list passes, and so does the latest request even if it is
    // listed. The pending value is cleared but the latest one and the list stay, as older echoes
    // may still follow.
    if (!m_staleVolumeRaws.contains(v) || m_latestVolumeRaw == v) {
        if (m_pendingVolumeRaw) {
            logLine(QStringLiteral("DAC音量通知确认请求 值=") + QString::number(v));
            m_pendingVolumeRaw.reset();
        }
        return true;
    }
    logLine(QStringLiteral("DAC音量旧回声已忽略 值=") + QString::number(v) + QStringLiteral(" 最新=")
            + (m_latestVolumeRaw ? QString::number(*m_latestVolumeRaw) : QStringLiteral("<空>")));
    return false;
}

// Picks the volume to show from several sources, best first: the pending request, the value just
// read from the tunnel, the last tunnel value, an unverified answer already on display, and lastly
// the old scale converted. While a request is pending, a refresh thus can't move the volume away
// from it.
std::optional<int> DacDeviceProvider::_effectiveRemoteVolumeRaw(std::optional<int> tunnelRaw, std::optional<int> legacyRaw) const
{
    if (m_pendingVolumeRaw)
        return m_pendingVolumeRaw;
    if (tunnelRaw)
        return std::clamp(*tunnelRaw, 0, 600);
    if (m_tunnelVolumeRaw)
        return std::clamp(*m_tunnelVolumeRaw, 0, 600);
    // An answer the DAC gave to an earlier query ranks above the old scale, which has been rounded
    // to steps of 5 and so is less exact.
    if (m_volumeSource == DacValueSource::getUnverified && m_playback.volumeRaw)
        return std::clamp(*m_playback.volumeRaw, 0, 600);
    return _legacyVolumeRawToProtocolRaw(legacyRaw ? std::optional<qint64>(*legacyRaw) : std::nullopt);
}

// ---- Mute

QCoro::Task<bool> DacDeviceProvider::setMuted(ServiceInfo device, bool muted)
{
    QPointer<DacDeviceProvider> self(this);
    const bool connected = co_await connectToDevice(device);
    // The owner comes first in this test, because the other conditions read its members.
    if (!self || !connected || !m_hasNetRemoteSession || !m_connectedDevice)
        co_return false;
    try {
        co_await _setNetRemoteValue(*m_connectedDevice, QStringLiteral("netRemote.sys.audio.mute"), muted ? 1 : 0);
    } catch (const std::exception &error) {
        if (self) {
            m_errorMessage = errorText(error);
            notify();
        }
        co_return false;
    }
    if (!self)
        co_return false;
    // Unlike volume and source, the mute state changes only after the DAC has accepted the write,
    // so a failure needs no restore. The member and the playback state both hold it and have to be
    // updated together.
    m_isMuted = muted;
    DacPlaybackState::Changes c;
    c.muted = muted;
    m_playback = m_playback.copyWith(c);
    m_errorMessage.reset();
    notify();
    co_return true;
}
