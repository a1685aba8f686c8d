/*
 * Finds a saved DAC on the network, opens a session with it and keeps the connection state.
 * Start-up loads the saved records, runs a discovery and connects to the first usable one.
 * Connecting resolves the address, creates the session, pins the certificate's fingerprint, then
 * starts the polling, the notifications and the first refreshes. A failed session and a disconnect
 * go through the same three resets. Coroutines that touch members after a wait check a QPointer
 * first, because the object may have been destroyed meanwhile.
 */
#include "providers/dac_device_provider.h"

#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/dac_netremote_settings_service.h"

#include <QtCore/QPointer>


#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

using namespace std::chrono_literals;

namespace {

void logLine(const QString &line) { LogUtils::i(QStringLiteral("[DacDeviceProvider] ") + line); }
void warnLine(const QString &line) { LogUtils::w(QStringLiteral("[DacDeviceProvider] ") + line); }

} // namespace

QString toString(DacValueSource source)
{
    // Indexed by the enum's number, so the names must stay in the order in which DacValueSource
    // declares its values.
    static const char *const names[] = {"notifyConfirmed", "getUnverified", "legacyFallback", "localPending", "cache"};
    return QStringLiteral("_DacValueSource.") + QString::fromLatin1(names[int(source)]);
}

// ---- The object

DacDeviceProvider::DacDeviceProvider(QObject *parent)
    : QObject(parent)
    , m_client(&DacNetRemoteClient::instance())
    , m_netRemoteQueue(new DacSerialChain(this))
    , m_tunnelQueue(new DacSerialChain(this))
    , m_sourceWriteQueue(new DacSerialChain(this))
{
    // Loaded here as well as in initialize, so a saved DAC is already recognised before the
    // start-up work has run.
    m_configuredDevices = m_store.getConfiguredDeviceInfos();
}

DacDeviceProvider::~DacDeviceProvider()
{
    m_disposed = true;
    ++m_notifyGeneration;
}

DacNetRemoteCallOptions DacDeviceProvider::callOptions(std::chrono::milliseconds timeout) const
{
    DacNetRemoteCallOptions options;
    options.timeout = timeout;
    // The session's key and scheme first: its record may not hold them yet.
    options.expectedFingerprint = m_sessionFingerprint;
    options.answeredHttps = m_sessionScheme && m_sessionScheme->compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (m_connectedDevice) {
        if (const auto record = _findConfiguredDeviceInfo(*m_connectedDevice)) {
            // The saved fingerprint only fills a gap and never replaces the session's. The HTTPS
            // flag works differently: either source can set it and neither clears it, so a session
            // on http whose record holds a fingerprint still counts as having answered over HTTPS.
            if (const auto sha = _readString(record->value(QStringLiteral("netRemoteCertSha256"))); sha && !options.expectedFingerprint)
                options.expectedFingerprint = sha->toLatin1();
            if (_recordSpokeHttps(*record))
                options.answeredHttps = true;
        }
    }
    return options;
}

std::optional<QString> DacDeviceProvider::_readString(const QVariant &value)
{
    return DacNetRemoteSettingsService::_readString(value);
}

std::optional<qint64> DacDeviceProvider::_readInt(const QVariant &value)
{
    return DacNetRemoteSettingsService::_readInt(value);
}

// A stored fingerprint is enough by itself, whatever scheme the record names, because it was taken
// from a certificate.
bool DacDeviceProvider::_recordSpokeHttps(const QVariantMap &record)
{
    if (_readString(record.value(QStringLiteral("netRemoteCertSha256"))))
        return true;
    const std::optional<QString> scheme = _readString(record.value(QStringLiteral("netRemoteScheme")));
    return scheme && scheme->compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// Makes names comparable: "Control Studio" and "studio" both give "studio". The prefix is matched
// with its capital C and is dropped only when something follows it, so a device named just
// "Control" keeps its name as "control". Blank text gives no value.
std::optional<QString> DacDeviceProvider::_normalizeMatchName(const QString &value)
{
    QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(QLatin1String("Control")) && text.size() > 7)
        text = text.mid(7).trimmed();
    return text.toLower();
}

// Two known serial numbers settle the question alone: if they differ, the devices differ even at
// the same address. Only when one is missing does an equal address, and then an equal name, count.
// Blank addresses and names match nothing.
bool DacDeviceProvider::_isSameDevice(const ServiceInfo &a, const ServiceInfo &b)
{
    const QString snA = a.sn.value_or(QString()).trimmed();
    const QString snB = b.sn.value_or(QString()).trimmed();
    if (!snA.isEmpty() && !snB.isEmpty())
        return snA == snB;
    if (!a.address.isEmpty() && a.address == b.address)
        return true;
    const auto nameA = _normalizeMatchName(a.name);
    const auto nameB = _normalizeMatchName(b.name);
    return nameA && nameB && *nameA == *nameB;
}

// The keys are tried from strongest to weakest, and a key counts only when both sides have it. The
// Bluetooth id and the serial number decide either way, so differing serials end the search even
// if the addresses agree. The weaker keys can only confirm: different addresses still leave the
// name to be compared.
bool DacDeviceProvider::_matchesDeviceInfo(const QVariantMap &a, const QVariantMap &b)
{
    auto both = [&](const char *key) -> std::optional<std::pair<QString, QString>> {
        const auto x = _readString(a.value(QLatin1String(key)));
        const auto y = _readString(b.value(QLatin1String(key)));
        if (x && y)
            return std::pair{*x, *y};
        return std::nullopt;
    };
    if (const auto p = both("bleRemoteId"))
        return p->first == p->second;
    if (const auto p = both("sn"))
        return p->first == p->second;
    if (const auto p = both("bluetoothName"); p && _normalizeMatchName(p->first) == _normalizeMatchName(p->second))
        return true;
    if (const auto p = both("address"); p && p->first == p->second)
        return true;
    if (const auto p = both("name"); p && _normalizeMatchName(p->first) == _normalizeMatchName(p->second))
        return true;
    return false;
}

namespace {

// Puts a device under the key names of a saved record, so that _matchesDeviceInfo can compare the
// two. It carries no bleRemoteId or bluetoothName, so such a comparison starts at the serial
// number.
QVariantMap describe(const ServiceInfo &device)
{
    QVariantMap map;
    map.insert(QStringLiteral("name"), device.name);
    map.insert(QStringLiteral("address"), device.address);
    if (device.model)
        map.insert(QStringLiteral("model"), *device.model);
    if (device.sn)
        map.insert(QStringLiteral("sn"), *device.sn);
    return map;
}

} // namespace

std::optional<QVariantMap> DacDeviceProvider::_findConfiguredDeviceInfo(const ServiceInfo &device) const
{
    // Other kinds of device are turned away first, or a shared name or address could tie them to a
    // DAC's record.
    if (!DacDeviceStateStore::isDacDevice(device))
        return std::nullopt;
    const QVariantMap candidate = describe(device);
    for (const QVariantMap &record : m_configuredDevices)
        if (_matchesDeviceInfo(candidate, record))
            return record;
    return std::nullopt;
}

std::optional<ServiceInfo> DacDeviceProvider::_findUndokDeviceForInfo(const QVariantMap &record) const
{
    for (const ServiceInfo &entry : m_undokDevices) {
        if (_matchesDeviceInfo(describe(entry), record))
            return entry;
        const auto recordName = _readString(record.value(QStringLiteral("name")));
        const QString a = recordName ? recordName->toLower() : QString();
        const QString b = entry.name.toLower().trimmed();
        // Looser than the match above: one name inside the other is enough, as with "studio" and
        // "studio living room". Empty names are kept out because a string contains the empty
        // string, which would make them match everything.
        if (!a.isEmpty() && !b.isEmpty() && (a == b || a.contains(b) || b.contains(a)))
            return entry;
    }
    return std::nullopt;
}

// Where the DAC is comes from the discovery, which is fresh: address, host name and last seen
// time. What it is comes from the record first: name, model and serial number. The port is the
// exception, read from the record or set to 443, not taken from the discovered entry. The
// dacConfigured attribute lets isConfiguredDevice answer without a search.
ServiceInfo DacDeviceProvider::_mergeConfiguredInfoWithUndok(const QVariantMap &record, const ServiceInfo &entry)
{
    ServiceInfo out;
    out.name = _readString(record.value(QStringLiteral("name")))
                   .value_or(_readString(record.value(QStringLiteral("model"))).value_or(entry.name));
    out.attributes = entry.attributes;
    out.attributes.insert(QStringLiteral("dacConfigured"), QStringLiteral("true"));
    out.type = entry.type;
    out.hostName = entry.hostName;
    out.address = entry.address;
    out.lastSeen = entry.lastSeen;
    out.port = _readInt(record.value(QStringLiteral("netRemotePort"))).value_or(443);
    if (const auto model = _readString(record.value(QStringLiteral("model"))))
        out.model = model;
    else
        out.model = entry.model;
    if (const auto sn = _readString(record.value(QStringLiteral("sn"))))
        out.sn = sn;
    else
        out.sn = entry.sn;
    out.isOnline = true;
    return out;
}

// Used when the discovery did not find the DAC, so the last saved address is all there is to try.
// A record without one gives no device. The online flag is assumed here; nothing has been
// contacted yet.
std::optional<ServiceInfo> DacDeviceProvider::_deviceFromInfo(const QVariantMap &record)
{
    const auto address = _readString(record.value(QStringLiteral("address")));
    if (!address)
        return std::nullopt;
    ServiceInfo out;
    out.address = *address;
    out.hostName = *address;
    out.name = _readString(record.value(QStringLiteral("name")))
                   .value_or(_readString(record.value(QStringLiteral("model"))).value_or(*address));
    out.port = _readInt(record.value(QStringLiteral("netRemotePort"))).value_or(443);
    out.type = ServiceInfo::kServiceType;
    out.model = _readString(record.value(QStringLiteral("model")));
    out.sn = _readString(record.value(QStringLiteral("sn")));
    out.isOnline = true;
    return out;
}

ServiceInfo DacDeviceProvider::_deviceWithPort(ServiceInfo device, int port)
{
    device.port = port;
    return device;
}

QString DacDeviceProvider::_buildConnectionErrorMessage(const DacNetRemoteError *error, const QString &text)
{
    // Checked before the socket tests, so a changed certificate is not reported as an unreachable
    // device even when the error is of the socket kind.
    if (text.contains(QLatin1String("DAC certificate changed")))
        return kCertificateChanged;
    // The texts are searched too, because a network failure can also arrive as another kind of
    // error with only its message to tell.
    if ((error && error->kind() == DacNetRemoteError::Kind::socket) || text.contains(QLatin1String("No route to host"))
        || text.contains(QLatin1String("timed out")) || text.contains(QLatin1String("Connection refused"))
        || text.contains(QLatin1String("SocketException")) || text.contains(QLatin1String("DAC endpoint unreachable")))
        return kUnreachable;
    return text;
}

// ---- Saved DACs

QCoro::Task<> DacDeviceProvider::initialize()
{
    QPointer<DacDeviceProvider> self(this);
    // The first caller does the work and later ones wait for it. The flag is set before the first
    // wait, so a call made during the loading cannot start a second reconnect.
    if (!m_initializeStarted) {
        m_initializeStarted = true;
        m_initialized = true;
        try {
            co_await _loadConfiguredDevicesAndReconnect();
        } catch (const std::exception &error) {
            if (self)
                warnLine(QStringLiteral("DAC start-up reconnect failed ") + DacNetRemoteError::textOf(error));
        }
        if (self) {
            // Reached after a failure too: an unsuccessful reconnect still ends the start-up, and
            // callers waiting below would otherwise stay suspended.
            m_initializeDone = true;
            Q_EMIT _initializeFinished();
        }
        co_return;
    }
    while (self && !m_initializeDone)
        co_await qCoro(this, &DacDeviceProvider::_initializeFinished);
}

QCoro::Task<> DacDeviceProvider::_loadConfiguredDevicesAndReconnect()
{
    QPointer<DacDeviceProvider> self(this);
    co_await loadConfiguredDevices();
    if (!self || m_configuredDevices.isEmpty())
        co_return;
    co_await _refreshUndokDevices();
    if (!self)
        co_return;
    std::optional<ServiceInfo> device;
    // Stops at the first record that yields a device, so one DAC at most is tried at start-up. A
    // record the discovery found takes the fresh address, another its saved one, and a record with
    // neither is passed over.
    for (const QVariantMap &record : m_configuredDevices) {
        if (const auto entry = _findUndokDeviceForInfo(record))
            device = _mergeConfiguredInfoWithUndok(record, *entry);
        else
            device = _deviceFromInfo(record);
        if (device)
            break;
    }
    // dispose may have run during the discovery. It leaves the object alive, so the pointer check
    // above does not notice it and the flag must be tested as well.
    if (device && !m_disposed)
        co_await connectToDevice(*device);
}

QCoro::Task<> DacDeviceProvider::_refreshUndokDevices()
{
    QPointer<DacDeviceProvider> self(this);
    QList<ServiceInfo> found;
    try {
        found = co_await m_discovery.discover(m_timings.discovery);
    } catch (const std::exception &error) {
        warnLine(QStringLiteral("DAC undok discovery failed ") + DacNetRemoteError::textOf(error));
        found.clear();
    }
    // A failed discovery empties the list instead of keeping old entries, and an empty list makes
    // the next _resolveDeviceFromUndok search again.
    if (self)
        m_undokDevices = found;
}

QCoro::Task<> DacDeviceProvider::loadConfiguredDevices()
{
    m_configuredDevices = m_store.getConfiguredDeviceInfos();
    notify();
    co_return;
}

bool DacDeviceProvider::isConfiguredDevice(const ServiceInfo &device) const
{
    if (device.attributes.value(QStringLiteral("dacConfigured")) == QLatin1String("true"))
        return true;
    return _findConfiguredDeviceInfo(device).has_value();
}

QCoro::Task<> DacDeviceProvider::removeConfiguredDevice(ServiceInfo device)
{
    m_store.removeConfiguredDevice(device);
    co_await loadConfiguredDevices();
}

// ---- Connection

bool DacDeviceProvider::isConnectedTo(const ServiceInfo &device) const
{
    return m_isConnected && m_sessionId && m_connectedDevice && _isSameDevice(*m_connectedDevice, device);
}

// Swaps a saved DAC's details for those the discovery found. The search runs only while the list
// is empty, so later connects reuse its result. The store is asked when the records in memory have
// no match. A device that is not saved, or not found, comes back unchanged.
QCoro::Task<ServiceInfo> DacDeviceProvider::_resolveDeviceFromUndok(ServiceInfo device)
{
    QPointer<DacDeviceProvider> self(this);
    if (m_undokDevices.isEmpty())
        co_await _refreshUndokDevices();
    if (!self)
        co_return device;
    std::optional<QVariantMap> record = _findConfiguredDeviceInfo(device);
    if (!record)
        record = m_store.findConfiguredDeviceInfo(device);
    if (record) {
        if (const auto entry = _findUndokDeviceForInfo(*record))
            co_return _mergeConfiguredInfoWithUndok(*record, *entry);
    }
    co_return device;
}

// Forgets the device and its session. A successful connect runs the other two resets but not this
// one, since it has just filled these fields.
void DacDeviceProvider::_sessionReset()
{
    m_isConnected = false;
    m_connectedDevice.reset();
    m_sessionId.reset();
    m_sessionHost.reset();
    m_sessionScheme.reset();
    m_sessionPort.reset();
    m_sessionFsapiPath.reset();
    m_sessionFingerprint.reset();
    m_hasNetRemoteSession = false;
    m_playback = DacPlaybackState();
}

void DacDeviceProvider::_readingReset()
{
    m_notifiedAudioFormat.reset();
    m_confirmedOutputPort.reset();
    m_tunnelVolumeRaw.reset();
    m_requestedOutputPort.reset();
    m_outputPortSource.reset();
    m_identitySource.reset();
    m_volumeSource.reset();
    m_lastNotifiedMode.reset();
    m_audioNotificationSourceId.reset();
    m_bluetoothConnected.reset();
    m_lastBluetoothLog.reset();
    m_queuedPlaybackRefreshReason.reset();
    m_queuedBluetoothRefreshReason.reset();
    m_pendingSourceId.reset();
    m_audioNotificationApplied = false;
    m_isRefreshingBluetooth = false;
    // Counted up, not set back to zero, so a revision noted before the reset cannot equal the
    // current one.
    ++m_sourceRevision;
    // What one DAC showed about its Bluetooth list need not hold for the next, so support is
    // assumed again.
    m_bluetoothDeviceListSupported = true;
}

// Ends what was under way for the last connection: the generations move on, so numbers held by
// earlier requests are out of date, pending volumes are dropped, and polling and notifications
// stop.
void DacDeviceProvider::_requestReset()
{
    ++m_sourceRequestGeneration;
    m_lastIdentityLog.reset();
    m_lastTunnelNotifyLog.reset();
    m_lastLegacyVolumeLog.reset();
    m_isRefreshingSourceModes = false;
    m_sourceModes.clear();
    ++m_volumeRequestGeneration;
    m_pendingVolumeRaw.reset();
    m_latestVolumeRaw.reset();
    m_staleVolumeRaws.clear();
    _stopPlaybackPolling();
    _stopPositionPolling();
    _stopNetRemoteNotifies();
}

// The device is taken by value because it is used again after a wait, when a reference to the
// caller's object might no longer be valid.
QCoro::Task<bool> DacDeviceProvider::connectToDevice(ServiceInfo device)
{
    if (isConnectedTo(device))
        co_return true;
    QPointer<DacDeviceProvider> self(this);
    _invalidateDacTunnelTransactions(QStringLiteral("开始连接设备"));
    m_isConnecting = true;
    m_errorMessage.reset();
    notify();
    // A handler, when set, replaces the whole session path: no endpoint is created and no polling
    // or notifications are started here.
    if (m_connectHandler) {
        const bool ok = co_await m_connectHandler(device);
        if (!self)
            co_return ok;
        m_isConnecting = false;
        if (ok) {
            m_isConnected = true;
            m_connectedDevice = device;
            // An empty id is enough, because isConnectedTo only asks whether there is one.
            m_sessionId = QString();
        } else if (!m_errorMessage) {
            // The general text is used only if no message was set while the handler ran.
            m_errorMessage = QStringLiteral("DAC control is not available");
        }
        notify();
        co_return ok;
    }
    co_return co_await _connectThroughSession(std::move(device));
}

QCoro::Task<bool> DacDeviceProvider::_connectThroughSession(ServiceInfo device)
{
    QPointer<DacDeviceProvider> self(this);
    QString failureText;
    bool socketFailure = false;
    try {
        const ServiceInfo resolved = co_await _resolveDeviceFromUndok(device);
        if (!self)
            co_return false;
        std::optional<QVariantMap> record = _findConfiguredDeviceInfo(resolved);
        if (!record)
            record = m_store.findConfiguredDeviceInfo(resolved);
        QString address = resolved.address.trimmed();
        if (address.isEmpty() && record)
            address = _readString(record->value(QStringLiteral("address"))).value_or(QString());
        // The port is the device's, else the record's, else 443: a device with port 0 and a record
        // with 8443 connects to 8443.
        int port = resolved.port >= 1 ? int(resolved.port) : 0;
        if (port < 1 && record)
            port = int(_readInt(record->value(QStringLiteral("netRemotePort"))).value_or(0));
        if (port < 1)
            port = 443;
        // Thrown, not returned, so that a missing address takes the same path through the resets
        // and the error message as a failed connection.
        if (address.isEmpty())
            throw DacNetRemoteError(DacNetRemoteError::Kind::state, kMissingAddress);
        const QString path = record ? _readString(record->value(QStringLiteral("fsapiPath"))).value_or(QStringLiteral("/fsapi"))
                                    : QStringLiteral("/fsapi");
        DacNetRemoteCallOptions options;
        const std::optional<QString> storedSha = record ? _readString(record->value(QStringLiteral("netRemoteCertSha256"))) : std::nullopt;
        if (storedSha)
            options.expectedFingerprint = storedSha->toLatin1();
        // A DAC that answered over HTTPS once is never asked over plain HTTP again.
        options.answeredHttps = record && _recordSpokeHttps(*record);
        const DacNetRemoteSession session = co_await m_client->createSessionEndpoint(path, address, port, options);
        if (!self)
            co_return false;
        // Trust on first use, at the first contact: the first HTTPS session pins its key's
        // fingerprint for itself and in the record; a DAC that answered on plain HTTP has that
        // written in its record.
        if (record && !storedSha) {
            const bool https = session.scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
            // An HTTPS answer is saved even over a recorded scheme, since its fingerprint is still
            // to be stored. A plain HTTP answer is saved only when no scheme is recorded, so it
            // cannot overwrite one.
            if (https || !_readString(record->value(QStringLiteral("netRemoteScheme"))))
                m_store.saveNetRemoteEndpoint(resolved, session.scheme, session.port,
                                              QString::fromLatin1(session.certificateFingerprint.value_or(QByteArray())));
        }
        m_sessionFingerprint = session.certificateFingerprint;

        m_sessionId = session.sessionId;
        m_sessionHost = session.host;
        m_sessionScheme = session.scheme;
        m_sessionPort = session.port;
        m_sessionFsapiPath = session.fsapiPath;
        m_hasNetRemoteSession = true;
        // The device keeps the port the session reports, which need not be the one asked for.
        m_connectedDevice = _deviceWithPort(resolved, session.port);
        m_isConnected = true;
        m_errorMessage.reset();
        m_playback = DacPlaybackState();
        // The resets must come before the two starts below, because _requestReset stops polling
        // and notifications and would undo them.
        _readingReset();
        _requestReset();
        _startPlaybackPolling();
        _startNetRemoteNotifies();
        // These three reads run detached, so a slow answer to one of them does not hold up the
        // connect.
        runDetached(refreshSourceModes(), QStringLiteral("DAC source list"));
        runDetached(refreshPlayback(), QStringLiteral("DAC playback refresh"));
        runDetached(refreshBluetoothStatus(QStringLiteral("设备连接成功")), QStringLiteral("DAC Bluetooth status"));
        // Brings an endpoint saved above into the records in memory, where callOptions looks for
        // the fingerprint and the scheme.
        co_await loadConfiguredDevices();
        // The session was opened even though the object has gone since, so the answer is still
        // true.
        if (!self)
            co_return true;
        m_isConnecting = false;
        logLine(QStringLiteral("DAC connected: ") + session.scheme + QStringLiteral("://") + session.host + u':'
                + QString::number(session.port));
        notify();
        co_return true;
    } catch (const DacNetRemoteError &error) {
        failureText = error.message();
        socketFailure = error.kind() == DacNetRemoteError::Kind::socket;
    } catch (const std::exception &error) {
        failureText = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return false;
    // The caught error ends with its handler, so only its text and kind were kept. An error of
    // that kind without text is built again for the message lookup.
    const DacNetRemoteError socketError(DacNetRemoteError::Kind::socket, QString());
    const QString message = _buildConnectionErrorMessage(socketFailure ? &socketError : nullptr, failureText);
    warnLine(QStringLiteral("DAC连接失败: ") + device.name + QStringLiteral(" (") + device.address + QStringLiteral(") - ") + failureText);
    _sessionReset();
    _readingReset();
    _requestReset();
    m_errorMessage = message;
    m_isConnecting = false;
    notify();
    co_return false;
}

QCoro::Task<> DacDeviceProvider::disconnectDevice(std::optional<ServiceInfo> device)
{
    // Without a device the current connection is dropped, whichever it is. A request naming
    // another DAC is ignored, so it cannot end the session that is open now.
    if (device && !isConnectedTo(*device))
        co_return;
    _invalidateDacTunnelTransactions(QStringLiteral("断开设备连接"));
    _sessionReset();
    _readingReset();
    _requestReset();
    notify();
}

// Stops the background work but leaves the session's fields as they are. A second call does
// nothing.
void DacDeviceProvider::dispose()
{
    if (m_disposed)
        return;
    _invalidateDacTunnelTransactions(QStringLiteral("释放DAC设备状态"));
    _stopPlaybackPolling();
    _stopPositionPolling();
    _stopNetRemoteNotifies();
    m_disposed = true;
}

// ---- Seams

void DacDeviceProvider::setPlayback(DacPlaybackState playback)
{
    m_playback = std::move(playback);
    notify();
}

void DacDeviceProvider::setConnecting(bool connecting)
{
    m_isConnecting = connecting;
    notify();
}

void DacDeviceProvider::setState(bool connected, std::optional<ServiceInfo> device, bool hasConfigured)
{
    m_isConnected = connected;
    m_connectedDevice = std::move(device);
    // A real session id is kept. Without one an empty id is set, since isConnectedTo needs an id
    // to be present.
    if (connected)
        m_sessionId = m_sessionId.value_or(QString());
    else
        m_sessionId.reset();
    // Makes the saved list agree with hasConfigured: one record with just a name is added if the
    // list is empty, and existing records stay. This changes the list in memory only, so the next
    // loadConfiguredDevices replaces it with the store's.
    if (hasConfigured && m_configuredDevices.isEmpty())
        m_configuredDevices = {QVariantMap{{QStringLiteral("name"), m_connectedDevice ? m_connectedDevice->name : QString()}}};
    else if (!hasConfigured)
        m_configuredDevices.clear();
    notify();
}
