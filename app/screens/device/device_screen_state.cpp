/*
 * Keeps the Device tab's list of saved devices and works out which are online. Saved records are
 * read from preferences, merged with the configured DACs and published; the list is then matched
 * against mDNS discovery, and entries other than the current device are probed over HTTP. The
 * connection state decides the status of the current device, while probe results decide it for the
 * others. The work runs in coroutines that share the managed list, a probe-in-progress flag and
 * the lease of one temporary scan. The object can be disposed or destroyed during a wait, so code
 * that resumes must check for that before it touches members.
 */
#include "screens/device/device_screen_state.h"

#include "core/utils/error_text.h"
#include "core/utils/log_redaction.h"
#include "core/utils/log_utils.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/network_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "kit/navigation/app_scope.h"
#include "screens/device/device_connecting_dialog.h"
#include "providers/dac_device_provider.h"
#include "providers/device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// One shared instance, built on first use. The constructor copies from it, so replacing the
// defaults affects only states created afterwards.
DeviceScreenState::Services &defaultServices()
{
    static DeviceScreenState::Services services;
    return services;
}

DeviceScreenState::Timings &defaultTimings()
{
    static DeviceScreenState::Timings timings;
    return timings;
}

// Log lines are put together here, outside the coroutine bodies (GCC 12 has miscompiled string
// builders inside them).
void logLoadCount(qsizetype count)
{
    LogUtils::d(QStringLiteral("[DeviceScreen] 加载已保存设备: ") + QString::number(count) + QStringLiteral("个"));
}

// The serial number goes through maskedLogValue, so the log line does not carry it as stored.
void logEntry(const ServiceInfo &device)
{
    LogUtils::d(QStringLiteral("   └─ 设备: ") + device.name + QStringLiteral(", IP: ") + device.address + QStringLiteral(", SN: ")
                + maskedLogValue(device.sn));
}

void logSkippedRecord(const QString &reason)
{
    LogUtils::w(QStringLiteral("[DeviceScreen] 跳过无效的已保存设备记录: ") + reason);
}

void logLine(const QString &line) { LogUtils::d(line); }


void logProbeResult(const ServiceInfo &device, bool online)
{
    LogUtils::d(QStringLiteral("[DeviceScreen] HTTP探测结果: ") + device.name + QStringLiteral(" (") + device.address + u':'
                + QString::number(device.port) + QStringLiteral(") - ") + (online ? QStringLiteral("在线") : QStringLiteral("离线")));
}

void logProbeSkipped(const ServiceInfo &device, const std::optional<QString> &local)
{
    LogUtils::d(QStringLiteral("[DeviceScreen] 无同网段地址，跳过HTTP探测: ") + device.name + QStringLiteral(" (本机=")
                + local.value_or(QStringLiteral("none")) + QStringLiteral(", 设备=") + device.address + u')');
}

void logProbeFailure(const ServiceInfo &device, const std::exception &error)
{
    LogUtils::w(QStringLiteral("[DeviceScreen] HTTP探测失败: ") + device.name + QStringLiteral(" - ") + errorText(error));
}

void logScanStartFailure(const std::exception &error)
{
    LogUtils::w(QStringLiteral("[DeviceScreen] 启动临时mDNS状态扫描失败: ") + errorText(error));
}

void logLocalAddressFailure(const std::exception &error)
{
    LogUtils::w(QStringLiteral("[DeviceScreen] 获取本机IP失败: ") + errorText(error));
}

// Returns the trimmed text, or nothing when it is absent or only whitespace.
// _updateManagedDevicesStatus uses it purely as a test and copies the untrimmed original.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// Only a real string counts: a number, or a missing key, gives empty text instead of being
// converted.
QString recordText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return QString();
}

// Accepts a port stored as a number or as text, so 8080 and " 8080 " both give 8080. Other types,
// a bool for example, and unreadable text give nothing. The range is not checked here; _probeOne
// replaces values below 1.
std::optional<qint64> recordPort(const QVariant &value)
{
    bool ok = false;
    qint64 port = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        port = value.toLongLong(&ok);
        break;
    case QMetaType::QString:
        port = value.toString().trimmed().toLongLong(&ok);
        break;
    default:
        break;
    }
    if (!ok)
        return std::nullopt;
    return port;
}

// Two lists that show the same entries in the same order with the same status.
bool sameOrderAndStatus(const QList<ServiceInfo> &a, const QList<ServiceInfo> &b)
{
    // Names and models are not compared here; _updateManagedDevicesStatus tracks those through its
    // own changed flag.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].address != b[i].address || a[i].sn != b[i].sn || a[i].isOnline != b[i].isOnline)
            return false;
    }
    return true;
}

ServiceInfo withOnline(ServiceInfo device, bool online)
{
    device.isOnline = online;
    return device;
}

// Starts every probe at once (tasks run eagerly up to their first suspension).
std::shared_ptr<std::vector<QCoro::Task<bool>>> startAll(const QList<ServiceInfo> &devices,
                                                          const std::function<QCoro::Task<bool>(const ServiceInfo &)> &probe)
{
    // Result i belongs to device i. The caller relies on that order when it pairs answers with
    // devices.
    auto tasks = std::make_shared<std::vector<QCoro::Task<bool>>>();
    tasks->reserve(size_t(devices.size()));
    for (const ServiceInfo &device : devices)
        tasks->push_back(probe(device));
    return tasks;
}

} // namespace

DeviceScreenState::DeviceScreenState(QWidget *screen)
    : DeviceScreenState(screen, Services())
{
}

// The screen is the QObject parent and so owns this object. Services the caller left empty are
// taken from the defaults, so a test can replace just one of them.
DeviceScreenState::DeviceScreenState(QWidget *screen, Services services)
    : QObject(screen)
    , m_screen(screen)
    , m_services(std::move(services))
    , m_timings(defaultTimings())
{
    const Services &fallback = defaultServices();
    // Takes a pointer to member, so one lambda serves services of different types. A service that
    // is already set is left alone.
    const auto fill = [&fallback, this](auto Services::*service) {
        if (!(m_services.*service))
            m_services.*service = fallback.*service;
    };
    fill(&Services::monotonicMs);
    fill(&Services::healthProbe);
    fill(&Services::localAddressFor);
    fill(&Services::wifiName);
    fill(&Services::preferences);
    fill(&Services::connectivityKinds);
    fill(&Services::startScanIfIdle);
    fill(&Services::stopScan);
    // Must come after the fill, so that the store works on the same preferences as the rest of
    // this object.
    m_dacStore = DacDeviceStateStore(m_services.preferences);
    m_connectingDialog = new DeviceConnectingDialog(screen);
}

// The owner may have called dispose() already; a second call returns at once.
DeviceScreenState::~DeviceScreenState()
{
    dispose();
}

void DeviceScreenState::setDefaultServices(Services services)
{
    defaultServices() = std::move(services);
}

void DeviceScreenState::setDefaultTimings(const Timings &timings)
{
    defaultTimings() = timings;
}

// A monotonic time, so that changes to the wall clock do not disturb the interval between probe
// batches.
qint64 DeviceScreenState::_now() const
{
    return m_services.monotonicMs ? m_services.monotonicMs() : MonotonicClock::elapsedMilliseconds();
}

// A current device alone is not enough: while a connection is being made, or when either the
// device or its main HTTP connection is down, the answer is false.
bool DeviceScreenState::isPlayerConnected() const
{
    return m_mdns && m_mdns->currentDevice() && !m_mdns->isConnecting() && m_mdns->isDeviceReachable()
           && m_mdns->isHttpMainConnected();
}

// ---- Identity rules.

bool DeviceScreenState::_isDacDevice(const ServiceInfo &device)
{
    return DacDeviceStateStore::isDacDevice(device);
}

std::optional<QString> DeviceScreenState::_normalizeDacIdentityName(const QString &name)
{
    return DacDeviceStateStore::normalizeDacIdentityName(name);
}

// Identity is decided by the strongest evidence both sides have. Two serial numbers settle it
// alone, so different serials at one address are different devices. If either lacks a serial, two
// DACs with the same normalized name match, and otherwise the address decides. The port plays no
// part, and an absent device matches nothing.
bool DeviceScreenState::_isSameDevice(const std::optional<ServiceInfo> &a, const std::optional<ServiceInfo> &b)
{
    if (!a || !b)
        return false;
    const std::optional<QString> snA = a->trimmedSn();
    const std::optional<QString> snB = b->trimmedSn();
    if (snA && snB)
        return *snA == *snB;
    if (_isDacDevice(*a) && _isDacDevice(*b)) {
        const auto nameA = _normalizeDacIdentityName(a->name);
        const auto nameB = _normalizeDacIdentityName(b->name);
        if (nameA && nameB && *nameA == *nameB)
            return true;
    }
    return a->address == b->address;
}

// Compares a device with a raw preferences record. Without a serial on the device, address and
// port must both agree. With one, a serial in the record decides alone, even at the same address
// and port.
bool DeviceScreenState::_matchesDeviceInfo(const ServiceInfo &device, const QVariantMap &record)
{
    const bool samePlace = recordText(record.value(QStringLiteral("address"))) == device.address
                           && recordPort(record.value(QStringLiteral("port"))) == device.port;
    if (!device.sn || device.sn->isEmpty())
        return samePlace;
    const QString recordSn = recordText(record.value(QStringLiteral("sn")));
    if (!recordSn.isEmpty())
        return recordSn == *device.sn;
    if (samePlace)
        return true;
    // Reached when the record has no serial and the place differs. Name and model together can
    // still identify a device whose address has changed, provided its model is known.
    if (device.model && !device.model->isEmpty() && recordText(record.value(QStringLiteral("name"))) == device.name)
        return recordText(record.value(QStringLiteral("model"))) == *device.model;
    return false;
}

std::optional<QString> DeviceScreenState::_normalizeWifiSsid(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    QString text = value.toString().trimmed();
    // Strips one pair of surrounding quotes, so "Home" in quotes becomes Home. The size check
    // matters because a lone quote character both starts and ends with a quote. Spaces inside the
    // quotes are kept.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Turns one saved record into a list entry, or returns nothing and, if the caller passed a
// pointer, the reason. The loader skips just the refused record, so one bad record does not cost
// the user the whole list.
std::optional<ServiceInfo> DeviceScreenState::_entryFromRecentRecord(const QVariantMap &record, QString *reason)
{
    auto refuse = [reason](const QString &why) -> std::optional<ServiceInfo> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const QVariant name = record.value(QStringLiteral("name"));
    const QVariant address = record.value(QStringLiteral("address"));
    if (name.typeId() != QMetaType::QString)
        return refuse(QStringLiteral("name missing"));
    // An empty address is refused because matching and probing depend on it, whereas an empty name
    // is accepted and can be filled in from discovery later.
    if (address.typeId() != QMetaType::QString || address.toString().isEmpty())
        return refuse(QStringLiteral("address missing"));
    const std::optional<qint64> port = recordPort(record.value(QStringLiteral("port")));
    if (!port)
        return refuse(QStringLiteral("port missing (") + address.toString() + u')');
    const QString time = recordText(record.value(QStringLiteral("lastConnectedTime")));
    QDateTime lastSeen = QDateTime::fromString(time, Qt::ISODateWithMs);
    // The record is refused only if both ISO forms fail. A missing time reads as empty text and is
    // therefore refused as well.
    if (!lastSeen.isValid())
        lastSeen = QDateTime::fromString(time, Qt::ISODate);
    if (!lastSeen.isValid())
        return refuse(QStringLiteral("lastConnectedTime unreadable (") + address.toString() + u')');
    // Keeps an absent value apart from an empty one: a missing key gives nothing, while a stored
    // empty string stays an empty string.
    auto optionalText = [&record](const char *key) -> std::optional<QString> {
        const QVariant v = record.value(QString::fromLatin1(key));
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        return v.toString();
    };
    // The record supplies no host name, so the address stands in for it. Being saved says nothing
    // about being reachable, so the entry starts offline.
    return ServiceInfo{
        .attributes = {},
        .name = name.toString(),
        .type = ServiceInfo::kServiceType,
        .hostName = address.toString(),
        .address = address.toString(),
        .port = *port,
        .model = optionalText("model"),
        .sn = optionalText("sn"),
        .lastSeen = lastSeen,
        .isOnline = false,
    };
}

// A saved DAC overwrites the first matching entry in place, which keeps its position, and is
// appended if there is none. Recent devices P, D1 with saved DACs D1', D2 give P, D1', D2.
QList<ServiceInfo> DeviceScreenState::_mergeSavedDacs(const QList<ServiceInfo> &recent, const QList<ServiceInfo> &savedDacs)
{
    QList<ServiceInfo> merged = recent;
    for (const ServiceInfo &dac : savedDacs) {
        bool replaced = false;
        for (ServiceInfo &entry : merged) {
            if (_isSameDevice(entry, dac)) {
                entry = dac;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            merged.append(dac);
    }
    return merged;
}

// ---- The managed list.

void DeviceScreenState::_replaceManagedDevices(QList<ServiceInfo> devices)
{
    // The list is assigned before the signal goes out, so slots that read it back see the new
    // entries.
    m_managedDevices = std::move(devices);
    Q_EMIT managedDevicesChanged();
}

// May be called repeatedly. The other providers are looked up again each time, but an unchanged
// mDNS provider ends the call early, which keeps a single listener connected.
void DeviceScreenState::_initializeMdnsProvider()
{
    if (!m_screen || m_disposed)
        return;
    m_dac = AppScope::find<DacDeviceProvider>(m_screen);
    m_deviceProvider = AppScope::find<DeviceProvider>(m_screen);
    m_settings = AppScope::find<DeviceSettingsProvider>(m_screen);
    MdnsDeviceProvider *mdns = AppScope::find<MdnsDeviceProvider>(m_screen);
    if (mdns == m_mdns)
        return;
    // Without this, the previous provider would go on triggering updates after being replaced.
    if (m_mdnsListener)
        disconnect(m_mdnsListener);
    m_mdns = mdns;
    if (m_mdns)
        m_mdnsListener = connect(m_mdns, &MdnsDeviceProvider::changed, this, &DeviceScreenState::_handleMdnsDevicesChanged);
    // Covers a list that was loaded before the provider could be found. The refresh made by the
    // loader returned early then, so the first status check happens here.
    if (m_mdns && !m_managedDevices.isEmpty())
        runDetached(_refreshDeviceStatuses(!m_statusRefreshedOnce), QStringLiteral("DeviceScreen status refresh"));
}

QCoro::Task<> DeviceScreenState::_loadManagedDevices()
{
    QPointer<DeviceScreenState> self(this);
    PreferencesUtils &prefs = m_services.preferences ? *m_services.preferences : PreferencesUtils::instance();
    prefs.init();
    const QList<QVariantMap> records = prefs.getRecentDevices();
    logLoadCount(records.size());
    QList<ServiceInfo> recent;
    for (const QVariantMap &record : records) {
        QString reason;
        if (const std::optional<ServiceInfo> entry = _entryFromRecentRecord(record, &reason))
            recent.append(*entry);
        else
            logSkippedRecord(reason);
    }
    const QList<ServiceInfo> marked = m_dacStore.applyConfiguredStates(recent);
    const QList<ServiceInfo> merged = _mergeSavedDacs(marked, m_dacStore.getConfiguredDevices());
    for (const ServiceInfo &entry : marked)
        logEntry(entry);
    if (!self || m_disposed)
        co_return;
    // Published before the refresh, which needs a filled list to match against:
    // _updateManagedDevicesStatus does nothing when the list is empty.
    _replaceManagedDevices(merged);
    co_await _refreshDeviceStatuses(!m_statusRefreshedOnce);
}

// Applies what discovery already knows, then starts a temporary scan if one is asked for and none
// is running. Does nothing without an mDNS provider.
QCoro::Task<> DeviceScreenState::_refreshDeviceStatuses(bool scan)
{
    if (!m_mdns || m_disposed)
        co_return;
    _handleMdnsDevicesChanged();
    // The provider is tested again because the update above can emit managedDevicesChanged, and
    // slots connected to it run in between.
    if (scan && m_mdns && !m_mdns->discovery().isScanning() && !m_ephemeralScanActive) {
        // Set before the coroutine starts, so a second refresh that arrives while the scan is
        // still starting does not request another.
        m_ephemeralScanActive = true;
        if (m_ephemeralScanTimer) {
            m_ephemeralScanTimer->stop();
            m_ephemeralScanTimer->deleteLater();
            m_ephemeralScanTimer = nullptr;
        }
        runDetached(_startEphemeralStatusScan(), QStringLiteral("DeviceScreen ephemeral scan"));
    }
    // Loading and provider set-up request a scan only while this is false. Later scans come from
    // handleAppResumed, which passes true regardless.
    m_statusRefreshedOnce = true;
}

// Requests a scan and holds its lease until a timer or dispose() ends it. The active flag is
// cleared on each path that ends without a running timer, or later refreshes could not start a
// scan.
QCoro::Task<> DeviceScreenState::_startEphemeralStatusScan()
{
    QPointer<DeviceScreenState> self(this);
    // Held apart from this object, so that a lease granted after the screen is gone can still be
    // given back.
    QPointer<MdnsDeviceProvider> mdns = m_mdns;
    if (!m_mdns && !m_services.startScanIfIdle) {
        m_ephemeralScanActive = false;
        co_return;
    }
    std::optional<int> lease;
    try {
        lease = co_await _startScanIfIdle();
    } catch (const std::exception &error) {
        if (self) {
            m_ephemeralScanActive = false;
            m_ephemeralScanLeaseId.reset();
            logScanStartFailure(error);
        }
        co_return;
    }
    // No lease means there is nothing for this screen to stop, so no timer is set and a later
    // refresh may try again.
    if (!lease) {
        if (self)
            m_ephemeralScanActive = false;
        co_return;
    }
    if (!self || m_disposed || !m_ephemeralScanActive) {
        // Started for a screen that went (or gave up) meanwhile: only this lease is stopped.
        if (self)
            _stopScan(QStringLiteral("stale_managed_device_status_refresh"), *lease);
        else if (mdns)
            runDetached(mdns->discovery().stopScanning(QStringLiteral("stale_managed_device_status_refresh"), lease, false),
                        QStringLiteral("DeviceScreen stale scan stop"));
        co_return;
    }
    // From here the lease has an owner: whichever comes first, the timeout or dispose(), takes it
    // out of the member and stops that scan.
    m_ephemeralScanLeaseId = lease;
    m_ephemeralScanTimer = new QTimer(this);
    m_ephemeralScanTimer->setSingleShot(true);
    connect(m_ephemeralScanTimer, &QTimer::timeout, this, [this] {
        if (m_ephemeralScanTimer) {
            // The timer is emitting the signal being handled, so it must not be deleted directly
            // here.
            m_ephemeralScanTimer->deleteLater();
            m_ephemeralScanTimer = nullptr;
        }
        m_ephemeralScanActive = false;
        const std::optional<int> held = m_ephemeralScanLeaseId;
        m_ephemeralScanLeaseId.reset();
        if (held)
            _stopScan(QStringLiteral("managed_device_status_timeout"), *held);
    });
    m_ephemeralScanTimer->start(m_timings.ephemeralScan);
}

// Adds the current device to the discovery results, with its status taken from the connection. A
// player that mDNS has not reported is therefore still matched against the saved list.
void DeviceScreenState::_handleMdnsDevicesChanged()
{
    if (!m_screen || m_disposed || !m_mdns)
        return;
    QList<ServiceInfo> discovered = m_mdns->discovery().discoveredDevices();
    if (const std::optional<ServiceInfo> &current = m_mdns->currentDevice()) {
        const ServiceInfo copy = withOnline(*current, isPlayerConnected());
        bool replaced = false;
        for (ServiceInfo &entry : discovered) {
            if (_isSameDevice(entry, copy)) {
                entry = copy;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            discovered.prepend(copy);
    }
    _updateManagedDevicesStatus(discovered);
}

// Merges discovery results into the saved list, publishes it if something visible changed, and
// queues a probe for entries whose status discovery cannot settle.
void DeviceScreenState::_updateManagedDevicesStatus(const QList<ServiceInfo> &discovered)
{
    if (m_managedDevices.isEmpty())
        return;
    // Both indexes hold positions in the discovered list. If two results share a key, the later
    // one wins.
    QHash<QString, qsizetype> bySn;
    QHash<QString, qsizetype> byAddress;
    for (qsizetype i = 0; i < discovered.size(); ++i) {
        if (const auto sn = discovered[i].trimmedSn())
            bySn.insert(*sn, i);
        byAddress.insert(discovered[i].address, i);
    }
    const std::optional<ServiceInfo> current = m_mdns ? m_mdns->currentDevice() : std::nullopt;
    const bool connected = isPlayerConnected();
    bool changed = false;
    QList<ServiceInfo> merged;
    QList<ServiceInfo> probeQueue;
    for (const ServiceInfo &managed : std::as_const(m_managedDevices)) {
        std::optional<qsizetype> hit;
        // The serial is tried before the address, so a device that has moved is still found: saved
        // serial A1 at an old address takes the new address from the result with serial A1.
        if (const auto sn = managed.trimmedSn(); sn && bySn.contains(*sn))
            hit = bySn.value(*sn);
        if (!hit && byAddress.contains(managed.address))
            hit = byAddress.value(managed.address);
        if (!hit) {
            // Missing from discovery does not mean offline. The entry keeps its status, and a
            // probe decides unless it is a DAC.
            merged.append(managed);
            if (!_isDacDevice(managed))
                probeQueue.append(managed);
            continue;
        }
        const ServiceInfo &found = discovered[*hit];
        // Starts from the discovered entry to pick up its current address and port, then puts back
        // the saved name, model and serial where they are not blank.
        ServiceInfo entry = found;
        entry.name = managed.name.isEmpty() ? found.name : managed.name;
        // The mark belongs to the saved entry and would be lost by taking over the discovered
        // attributes.
        if (managed.attributes.value(QStringLiteral("dacConfigured")) == QLatin1String("true"))
            entry.attributes.insert(QStringLiteral("dacConfigured"), QStringLiteral("true"));
        entry.model = nonBlank(managed.model) ? managed.model : found.model;
        entry.sn = nonBlank(managed.sn) ? managed.sn : found.sn;
        const bool isCurrent = _isSameDevice(found, current);
        // Discovery alone never changes the online flag; the probe does.
        entry.isOnline = isCurrent ? connected : managed.isOnline;
        if (entry.isOnline != managed.isOnline || entry.address != managed.address || entry.name != managed.name
            || entry.model != managed.model || entry.sn != managed.sn)
            changed = true;
        if (!isCurrent && !_isDacDevice(entry))
            probeQueue.append(entry);
        merged.append(entry);
    }
    const QList<ServiceInfo> sorted = _sortManagedDevices(merged);
    // Discovery may notify repeatedly with the same content; comparing first avoids a signal each
    // time.
    if (changed || !sameOrderAndStatus(sorted, m_managedDevices))
        _replaceManagedDevices(sorted);
    // Started after publishing, because probe results are applied to whatever list is stored when
    // they arrive.
    if (!probeQueue.isEmpty())
        runDetached(_probeDevicesWithHttp(probeQueue), QStringLiteral("DeviceScreen probe"));
}

// The target is taken by value because a reference could dangle while the coroutine is suspended.
QCoro::Task<std::optional<QString>> DeviceScreenState::_localAddressFor(QString target)
{
    if (m_services.localAddressFor)
        co_return co_await m_services.localAddressFor(target);
    co_return co_await NetworkUtils::getLocalIPAddress(target);
}

QCoro::Task<std::optional<int>> DeviceScreenState::_startScanIfIdle()
{
    if (m_services.startScanIfIdle)
        co_return co_await m_services.startScanIfIdle();
    if (!m_mdns)
        co_return std::nullopt;
    co_return co_await m_mdns->discovery().startScanningIfIdle();
}

void DeviceScreenState::_stopScan(const QString &reason, int lease)
{
    // Every stop names this screen's lease: a scan someone else started is never stopped here.
    if (m_services.stopScan)
        runDetached(m_services.stopScan(reason, lease), QStringLiteral("[DeviceScreen] 停止mDNS扫描失败"));
    else if (m_mdns)
        runDetached(m_mdns->discovery().stopScanning(reason, lease, false), QStringLiteral("[DeviceScreen] 停止mDNS扫描失败"));
}

// Answers whether one device is reachable. The current device takes its answer from the
// connection, with no network request. Failures become false, so one bad device cannot break off
// the batch and leave its in-progress flag set.
QCoro::Task<bool> DeviceScreenState::_probeOne(ServiceInfo device, std::optional<ServiceInfo> current, bool currentConnected)
{
    if (_isSameDevice(device, current))
        co_return currentConnected;
    QPointer<DeviceScreenState> self(this);
    try {
        std::optional<QString> local;
        // Caught separately so that a failed lookup is logged as such. The address then stays
        // empty, and the device is treated as not being on the same subnet.
        try {
            local = co_await _localAddressFor(device.address);
        } catch (const std::exception &error) {
            logLocalAddressFailure(error);
        }
        if (!self)
            co_return false;
        // A device outside the local /24 network is reported offline without sending a request.
        if (!local || !NetworkUtils::isSameSubnet24(*local, device.address)) {
            logProbeSkipped(device, local);
            co_return false;
        }
        // A saved DAC is not probed over HTTP: it keeps what it shows.
        if (_isDacDevice(device) && m_dacStore.isConfiguredDevice(device))
            co_return device.isOnline;
        // A stored port of 0 or less cannot be contacted, so the default is used; 8080 would pass
        // unchanged.
        const int port = device.port < 1 ? int(ServiceInfo::kDefaultPort) : int(device.port);
        // The callback and timeout are copied into the coroutine, so the wait below does not
        // depend on members that may be destroyed meanwhile.
        const auto probe = m_services.healthProbe;
        const std::chrono::milliseconds timeout = m_timings.probeTimeout;
        const bool online = probe ? co_await probe(device.address, port, timeout)
                                  : co_await NetworkUtils::isDeviceHttpServiceHealthy(device.address, port, timeout);
        logProbeResult(device, online);
        co_return online;
    } catch (const std::exception &error) {
        logProbeFailure(device, error);
        co_return false;
    }
}

// Probes a batch of devices together and applies the answers to the list. Only one batch runs at a
// time: force skips the minimum interval, but a call made during a running batch still returns at
// once.
QCoro::Task<> DeviceScreenState::_probeDevicesWithHttp(QList<ServiceInfo> devices, bool force)
{
    if (m_probeInProgress || m_disposed)
        co_return;
    const qint64 now = _now();
    // Discovery can notify many times a second; batches start at most once per interval.
    if (!force && m_lastProbeBatchStart && now - *m_lastProbeBatchStart < m_timings.probeBatchInterval.count())
        co_return;
    m_probeInProgress = true;
    m_lastProbeBatchStart = now;
    ++m_probeBatches;
    QPointer<DeviceScreenState> self(this);
    const std::optional<ServiceInfo> current = m_mdns ? m_mdns->currentDevice() : std::nullopt;
    const bool connected = isPlayerConnected();
    auto tasks = startAll(devices, [this, current, connected](const ServiceInfo &device) {
        return _probeOne(device, current, connected);
    });
    QList<bool> reachable;
    // The probes are already running, so awaiting them in turn takes about as long as the slowest
    // one, not the sum of them all.
    for (QCoro::Task<bool> &task : *tasks)
        reachable.append(co_await std::move(task));
    // The in-progress flag is a member, so it must not be reset once the object is gone.
    if (!self)
        co_return;
    if (m_disposed) {
        m_probeInProgress = false;
        co_return;
    }
    // Read again because the user may have connected or disconnected while the probes ran.
    const std::optional<ServiceInfo> currentNow = m_mdns ? m_mdns->currentDevice() : std::nullopt;
    const bool connectedNow = isPlayerConnected();
    bool changed = false;
    QList<ServiceInfo> next;
    // Walks the list as it is now, not the one that was probed, and pairs results by identity.
    // Entries added or reordered during the wait are thus handled correctly.
    for (const ServiceInfo &entry : std::as_const(m_managedDevices)) {
        std::optional<bool> result;
        for (qsizetype i = 0; i < devices.size(); ++i) {
            if (_isSameDevice(devices[i], entry)) {
                result = reachable.value(i);
                break;
            }
        }
        const bool isCurrent = _isSameDevice(entry, currentNow);
        if (!isCurrent && !result) {
            next.append(entry);
            continue;
        }
        // The connection state outranks a probe result, which may be older.
        const bool online = isCurrent ? connectedNow : *result;
        if (online == entry.isOnline) {
            next.append(entry);
            continue;
        }
        ServiceInfo updated = entry;
        updated.isOnline = online;
        // The last-seen time moves only when an entry goes from offline to online, not on each
        // successful probe.
        if (online)
            updated.lastSeen = QDateTime::currentDateTime();
        next.append(updated);
        changed = true;
    }
    if (changed)
        _replaceManagedDevices(_sortManagedDevices(next));
    // Cleared after publishing, so a probe requested by a slot of managedDevicesChanged is dropped
    // instead of starting a nested batch.
    m_probeInProgress = false;
}

// Puts the connected device first, then online ones, then the rest, keeping the order within each
// group. A offline, B online, C connected, D online becomes C, B, D, A.
QList<ServiceInfo> DeviceScreenState::_sortManagedDevices(const QList<ServiceInfo> &devices) const
{
    const bool connected = isPlayerConnected();
    const std::optional<ServiceInfo> current = m_mdns ? m_mdns->currentDevice() : std::nullopt;
    QList<ServiceInfo> first;
    QList<ServiceInfo> online;
    QList<ServiceInfo> rest;
    for (const ServiceInfo &device : devices) {
        const bool dac = _isDacDevice(device);
        // A DAC counts as connected only while no network player is, so the two kinds do not share
        // the top group.
        const bool isConnected = dac ? (!connected && m_dac && m_dac->isConnectedTo(device))
                                     : (connected && _isSameDevice(device, current));
        if (isConnected)
            first.append(device);
        else if (device.isOnline)
            online.append(device);
        else
            rest.append(device);
    }
    return first + online + rest;
}

QCoro::Task<> DeviceScreenState::_handleRefresh()
{
    logLine(QStringLiteral("[DeviceScreen] 用户触发下拉刷新 - 使用HTTP探测"));
    if (m_managedDevices.isEmpty()) {
        logLine(QStringLiteral("[DeviceScreen] 没有设备需要刷新"));
        co_return;
    }
    QPointer<DeviceScreenState> self(this);
    // Passes the whole list, DACs included, and forces the batch because the user asked for it. No
    // mDNS scan is started here.
    co_await _probeDevicesWithHttp(m_managedDevices, true);
    if (!self)
        co_return;
    logLine(QStringLiteral("[DeviceScreen] 下拉刷新完成"));
}

// Reads the list from preferences again, so changes saved while the tab was hidden appear.
void DeviceScreenState::handleTabBecameVisible()
{
    if (m_disposed)
        return;
    runDetached(_loadManagedDevices(), QStringLiteral("DeviceScreen load"));
    if (isPlayerConnected() && m_settings)
        runDetached(m_settings->refreshCurrentVolumeAboutInfo(), QStringLiteral("DeviceScreen volume refresh"));
}

// Keeps the list in memory but always asks for a scan, since what discovery knew before the pause
// may be out of date.
void DeviceScreenState::handleAppResumed()
{
    if (m_disposed)
        return;
    runDetached(_refreshDeviceStatuses(true), QStringLiteral("DeviceScreen resume refresh"));
    if (isPlayerConnected() && m_settings)
        runDetached(m_settings->refreshCurrentVolumeAboutInfo(), QStringLiteral("DeviceScreen volume refresh"));
}

void DeviceScreenState::dispose()
{
    if (m_disposed)
        return;
    // Set before anything is torn down, so coroutines that resume later see it and stop.
    m_disposed = true;
    if (m_ephemeralScanTimer) {
        m_ephemeralScanTimer->stop();
        delete m_ephemeralScanTimer;
        m_ephemeralScanTimer = nullptr;
    }
    const std::optional<int> lease = m_ephemeralScanLeaseId;
    m_ephemeralScanLeaseId.reset();
    // If the scan is still starting there is no lease to stop yet. Clearing the active flag below
    // makes _startEphemeralStatusScan give the lease back when it arrives.
    if (m_ephemeralScanActive && lease)
        _stopScan(QStringLiteral("managed_device_screen_dispose"), *lease);
    m_ephemeralScanActive = false;
    if (m_connectingDialog)
        m_connectingDialog->dispose();
    if (m_mdnsListener)
        disconnect(m_mdnsListener);
}
