/*
 * Runs the provider's mDNS scan and decides which announced devices reach the published list.
 * Scanner callbacks put records into the registry as candidates, a probe over HTTP confirms them,
 * and the verified ones are copied to m_discoveredDevices and announced through the provider. The
 * lifecycle's generation tells whether a start or stop is still the current one, and the
 * registry's session does the same for probes. Coroutines can resume after the provider is gone,
 * so they test a QPointer to it before they touch members again.
 */
#include "providers/device_discovery.h"

#include "providers/device_provider.h"
#include "providers/mdns_device_provider.h"

#include "providers/mdns_device_provider_p.h"

#include "core/utils/error_text.h"
#include "core/utils/network_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/dual_mdns_scanner.h"

using namespace mdnsprovider;

namespace {

// Missing and blank text both become the word "null", so the result is fit for log lines and not
// for comparing.
QString trimmedOrNull(const std::optional<QString> &text)
{
    const QString t = text ? text->trimmed() : QString();
    return t.isEmpty() ? QStringLiteral("null") : t;
}

std::optional<QString> attribute(const ServiceInfo &device, const QString &key)
{
    const auto it = device.attributes.constFind(key);
    if (it == device.attributes.cend())
        return std::nullopt;
    return it.value();
}

QString trimmedSn(const ServiceInfo &device)
{
    return device.sn ? device.sn->trimmed() : QString();
}

QString scanLine(const QString &what, int generation, const QString &reason)
{
    return cat(QStringLiteral("[MdnsDeviceProvider] "), what, QStringLiteral(": operation="), QString::number(generation),
               QStringLiteral(", reason="), reason);
}

// Serial numbers decide when both records carry one, even if the addresses are equal. If either is
// missing or blank, the address decides.
bool isSameCurrentDevice(const ServiceInfo &current, const ServiceInfo &record)
{
    const QString a = trimmedSn(current);
    const QString b = trimmedSn(record);
    if (!a.isEmpty() && !b.isEmpty())
        return a == b;
    return current.address == record.address;
}

} // namespace

DeviceDiscovery::DeviceDiscovery(MdnsDeviceProvider &provider)
    : m_provider(provider)
{
}

// Out of line: the scanner's type is complete here.
DeviceDiscovery::~DeviceDiscovery() = default;

QString DeviceDiscovery::_formatDiscoveryDevice(const ServiceInfo &device)
{
    // The second spelling is tried only when the first key is absent: a blank "commonIp" still
    // wins and is logged as "null".
    std::optional<QString> commonIp = attribute(device, QStringLiteral("commonIp"));
    if (!commonIp)
        commonIp = attribute(device, QStringLiteral("common_ip"));
    return cat(device.name, QStringLiteral(" ("), device.address, QStringLiteral(":"), QString::number(device.port),
               QStringLiteral("), model="), trimmedOrNull(device.model), QStringLiteral(", txt_device_model="),
               trimmedOrNull(attribute(device, QStringLiteral("device_model"))), QStringLiteral(", sn="), trimmedOrNull(device.sn),
               QStringLiteral(", commonIp="), trimmedOrNull(commonIp));
}

// An active lifecycle counts as scanning while there is no initialized scanner to ask; after that
// the scanner's own state decides. The result can therefore be false while the lifecycle is still
// active, which is the state _reconcileScanLifecycleWithScanner clears up.
bool DeviceDiscovery::_isScanning() const
{
    if (!m_scanLifecycle.isActive())
        return false;
    if (!m_provider.m_isInitialized || !m_dualScanner)
        return true;
    return m_dualScanner->isScanning();
}

// Closes the lifecycle when the scanner has ended by itself. Callers run this before they look at
// the lifecycle; otherwise startOrClaimScanning could hand out the lease of a scan that no longer
// runs. Invalidating the session makes probes still under way drop their results.
void DeviceDiscovery::_reconcileScanLifecycleWithScanner(const QString &reason)
{
    if (!m_provider.m_isInitialized || !m_dualScanner || !m_scanLifecycle.isActive() || m_dualScanner->isScanning())
        return;
    m_scanLifecycle.beginStop();
    m_registry.invalidateSession();
    m_verificationsInFlight.clear();
    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 底层扫描已结束，修正Provider扫描状态: reason="), reason));
}

// The part of a start that runs without suspending: it takes the generation and lease, opens a
// registry session and resets the list. When the lifecycle refuses the start, nothing here has
// been changed.
std::optional<DiscoveryScanStart> DeviceDiscovery::_beginScanStart()
{
    const std::optional<DiscoveryScanStart> start = m_scanLifecycle.beginStart(m_networkGeneration);
    if (!start)
        return std::nullopt;
    // The old list goes to the registry before it is emptied below.
    const int session = m_registry.beginSession(m_discoveredDevices);
    m_verificationsInFlight.clear();
    m_discoveredDevices = QList<ServiceInfo>();
    // The dereferences below rely on isHttpMainPathUsable being true only while there is a current
    // device.
    if (m_provider.isHttpMainPathUsable()) {
        // The connected device stays listed without a probe.
        m_registry.remember(*m_provider.m_currentDevice);
        m_registry.recordVerified(session, *m_provider.m_currentDevice);
        m_discoveredDevices = m_registry.verifiedDevices();
    }
    m_provider.m_errorMessage.reset();
    m_provider._notify();
    // Detached, so slow candidates do not delay the scanner's start; the session number lets these
    // probes notice that a later scan has replaced theirs.
    runDetached(_verifyKnownDiscoveryCandidates(session), QStringLiteral("verify carried-over candidates"));
    return start;
}

// Second half of a start: waits for the scanner, then checks that this start is still the current
// one. True means that the scan runs under the lease in start; on false the caller must not use
// that lease.
QCoro::Task<bool> DeviceDiscovery::_completeScanStart(DiscoveryScanStart start, QString reason)
{
    QPointer<MdnsDeviceProvider> self(&m_provider);
    QString failure;
    try {
        co_await m_dualScanner->startScanning();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return false;
    if (!failure.isEmpty()) {
        // Refused when another operation has taken over since. The session, the error message and
        // the in-flight set then belong to that operation and stay untouched; the failure is just
        // logged.
        if (m_scanLifecycle.markStartFailed(start.generation)) {
            m_registry.invalidateSession();
            m_verificationsInFlight.clear();
            m_provider.m_errorMessage = cat(QStringLiteral("启动双协议扫描失败: "), failure);
            m_provider._notify();
            // A computer without a joinable network fails every start the same way: one warning.
            const QString line = cat(QStringLiteral("[MdnsDeviceProvider] 启动扫描失败: "), failure);
            if (m_dualScanner->startFailureRepeated())
                logInfo(line);
            else
                logWarn(line);
        } else {
            logWarn(cat(scanLine(QStringLiteral("忽略已失效扫描的启动异常"), start.generation, reason), QStringLiteral(", error="),
                        failure));
        }
        co_return false;
    }
    // A stop or a newer start may have come in during the wait. If this start has generation 4 and
    // the lifecycle is at 5 by now, the result is false although the scanner may be running.
    if (!m_provider.m_isDisposed && start.generation == m_scanLifecycle.generation() && m_scanLifecycle.isActive() && m_dualScanner->isScanning()) {
        logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 双协议mDNS扫描已启动: operation="), QString::number(start.generation),
                    QStringLiteral(", lease="), QString::number(start.leaseId), QStringLiteral(", network="),
                    QString::number(start.networkGeneration), QStringLiteral(", reason="), reason));
        co_return true;
    }
    _reconcileScanLifecycleWithScanner(cat(QStringLiteral("start_not_active_"), reason));
    logInfo(scanLine(QStringLiteral("忽略已取消的扫描启动完成"), start.generation, reason));
    co_return false;
}

// A scan of its own: the lease it holds, or none when it did not start.
QCoro::Task<std::optional<int>> DeviceDiscovery::_startScan(QString reason)
{
    const std::optional<DiscoveryScanStart> start = _beginScanStart();
    if (!start)
        co_return std::nullopt;
    const bool started = co_await _completeScanStart(*start, reason);
    if (!started)
        co_return std::nullopt;
    co_return start->leaseId;
}

// Drops the lease. If a scan is already running, this leaves it alone and reports nothing.
QCoro::Task<> DeviceDiscovery::startScanning(QString reason)
{
    co_await startScanningIfIdle(reason);
}

// Unlike startScanningIfIdle, this takes over the lease of a scan that is already running, so the
// caller gets a lease to stop with in both cases. None means that the provider is not usable or
// the start failed.
QCoro::Task<std::optional<int>> DeviceDiscovery::startOrClaimScanning(QString reason)
{
    QPointer<MdnsDeviceProvider> self(&m_provider);
    co_await m_provider.initialize();
    if (!self || m_provider.m_isDisposed || !m_provider.m_isInitialized)
        co_return std::nullopt;
    _reconcileScanLifecycleWithScanner(reason);
    if (const std::optional<int> lease = m_scanLifecycle.claimActiveLease()) {
        logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 复用当前mDNS扫描并接管租约: lease="), QString::number(*lease),
                    QStringLiteral(", reason="), reason));
        co_return lease;
    }
    co_return co_await _startScan(reason);
}

// None covers a scan that already runs as well as a start that failed; the caller holds no lease
// in either case.
QCoro::Task<std::optional<int>> DeviceDiscovery::startScanningIfIdle(QString reason)
{
    QPointer<MdnsDeviceProvider> self(&m_provider);
    co_await m_provider.initialize();
    if (!self || m_provider.m_isDisposed || !m_provider.m_isInitialized)
        co_return std::nullopt;
    _reconcileScanLifecycleWithScanner(reason);
    if (_isScanning())
        co_return std::nullopt;
    co_return co_await _startScan(reason);
}

// With a lease given, the stop is meant for that scan alone; without one it applies to whichever
// scan is active. A caller that still holds lease 3 while lease 4 is active gets a log line and no
// stop.
QCoro::Task<> DeviceDiscovery::stopScanning(QString reason, std::optional<int> expectedLeaseId, bool notify)
{
    QPointer<MdnsDeviceProvider> self(&m_provider);
    std::optional<int> activeLease;
    // Read before beginStop, which changes the lifecycle, so that the log below can name the lease
    // that was active at the call.
    if (m_scanLifecycle.isActive())
        activeLease = m_scanLifecycle.leaseId();
    const std::optional<DiscoveryScanStop> stop = m_scanLifecycle.beginStop(expectedLeaseId);
    if (!stop) {
        if (expectedLeaseId && activeLease && *expectedLeaseId != *activeLease)
            logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 忽略过期扫描停止请求: expectedLease="), QString::number(*expectedLeaseId),
                        QStringLiteral(", activeLease="), QString::number(*activeLease), QStringLiteral(", reason="), reason));
        co_return;
    }
    // Done before the wait below, so that probes finishing while the scanner shuts down can no
    // longer publish.
    m_registry.invalidateSession();
    m_verificationsInFlight.clear();
    QString failure;
    if (m_dualScanner) {
        try {
            co_await m_dualScanner->stopScanning();
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
    }
    if (!self)
        co_return;
    if (!failure.isEmpty())
        logWarn(cat(QStringLiteral("[MdnsDeviceProvider] 停止双协议扫描失败: "), failure));
    // A new start may have begun during the wait. The lifecycle then shows a later generation, and
    // this stop must not announce a state that is no longer true.
    const bool current = stop->generation == m_scanLifecycle.generation();
    if (current)
        logInfo(scanLine(QStringLiteral("双协议mDNS扫描已停止"), stop->generation, reason));
    else
        logInfo(scanLine(QStringLiteral("旧扫描停止操作已完成，当前已有后续操作"), stop->generation, reason));
    if (notify && current)
        m_provider._notify();
}

// Moves the scan to a new network. The expected generation is compared before and after the stop:
// if the network changes again from 5 to 6 meanwhile, the restart for 5 gives up without clearing
// the list or starting a scan.
QCoro::Task<> DeviceDiscovery::restartScanning(int expectedNetworkGeneration)
{
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const QString reason = QStringLiteral("network_generation_changed");
    co_await m_provider.initialize();
    if (!self)
        co_return;
    _reconcileScanLifecycleWithScanner(reason);
    if (m_provider.m_isDisposed || m_networkGeneration != expectedNetworkGeneration)
        co_return;
    // Must come before the list is cleared below, so that the registry still knows these devices
    // as candidates in the new scan.
    m_registry.rememberAll(m_discoveredDevices);
    // No lease is given, so the scan stops whoever started it. The notification is left out
    // because one follows below, once the list is empty.
    if (_isScanning())
        co_await stopScanning(reason, std::nullopt, false);
    if (!self)
        co_return;
    if (!m_provider.m_isDisposed && m_networkGeneration == expectedNetworkGeneration) {
        m_discoveredDevices.clear();
        m_provider.m_errorMessage.reset();
        m_provider._notify();
        co_await startScanning(reason);
        co_return;
    }
    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 放弃已过期的扫描重启: expectedNetwork="), QString::number(expectedNetworkGeneration),
                QStringLiteral(", currentNetwork="), QString::number(m_networkGeneration), QStringLiteral(", reason="), reason));
}

QCoro::Task<> DeviceDiscovery::_verifyKnownDiscoveryCandidates(int session)
{
    const QList<ServiceInfo> candidates = m_registry.candidates();
    if (candidates.isEmpty())
        co_return;
    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 开始验证 "), QString::number(candidates.size()), QStringLiteral(" 个历史候选设备")));
    // All at once: one dead candidate must not hold up the others.
    std::vector<QCoro::Task<>> running;
    running.reserve(candidates.size());
    // A QCoro task starts running when it is called, so this loop sets all the probes going and
    // the next one merely waits for them.
    for (const ServiceInfo &candidate : candidates)
        running.push_back(_verifyAndPublishDiscoveredDevice(candidate, session));
    for (QCoro::Task<> &task : running)
        co_await std::move(task);
}

// Decides whether a record may be listed. The endpoint of the connected device passes without a
// probe, and a device outside the local /24 network is refused. One heard in this session needs a
// healthy HTTP service; one carried over must answer with the expected serial number. With force,
// an endpoint that is already verified is probed again.
QCoro::Task<> DeviceDiscovery::_verifyAndPublishDiscoveredDevice(ServiceInfo record, int session, bool force)
{
    if (m_provider.m_isDisposed || session != m_registry.sessionId())
        co_return;
    const QString identityKey = DiscoveryDeviceRegistry::identityKey(record);
    const QString endpointKey = DiscoveryDeviceRegistry::endpointKey(record);
    if (!force && m_registry.verifiedEndpoint(session, record) == std::optional<QString>(endpointKey))
        co_return;
    // Built from session, identity and endpoint. The found and changed callbacks may both report a
    // device, and the second call ends here; the same device at a new address has another key and
    // gets its own probe.
    const QString flightKey = cat(QString::number(session), QStringLiteral("|"), identityKey, QStringLiteral("|"), endpointKey);
    if (m_verificationsInFlight.contains(flightKey))
        co_return;
    m_verificationsInFlight.insert(flightKey);
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const int port = int(record.effectivePort());
    bool verified = false;
    bool wrongDevice = false;
    bool ended = false;
    // Kept instead of thrown at once, so that the flight key is removed first. A key left behind
    // would block further probes of this endpoint for the rest of the session.
    std::exception_ptr failure;
    try {
        if (m_provider.isHttpMainPathUsable() && MdnsDeviceProvider::_isSameIdentity(*m_provider.m_currentDevice, record)
            && DiscoveryDeviceRegistry::endpointKey(*m_provider.m_currentDevice) == endpointKey) {
            verified = true;
        } else {
            // An unknown local address is treated like a foreign network: verified stays false,
            // and the record goes on to the removal at the end.
            const std::optional<QString> local = co_await m_provider._localAddressFor(record.address);
            if (!self || session != m_registry.sessionId()) {
                ended = true;
            } else if (!local || !NetworkUtils::isSameSubnet24(*local, record.address)) {
                logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 跳过非当前网段候选: "), record.name, QStringLiteral(" (本机="),
                            orText(local, QStringLiteral("none")), QStringLiteral(", 设备="), record.address, QStringLiteral(")")));
            } else if (m_registry.wasDiscoveredInSession(session, record)) {
                // Two attempts with a pause between them, so that one missed answer does not keep
                // the device off the list. The session is checked after the pause and after the
                // probe, since either wait can outlast the scan.
                for (int attempt = 0; attempt < 2 && !verified && !ended; ++attempt) {
                    if (attempt > 0)
                        co_await sleepFor(m_provider.m_timings.discoveryProbePause);
                    if (!self || session != m_registry.sessionId()) {
                        ended = true;
                        break;
                    }
                    verified = co_await NetworkUtils::isDeviceHttpServiceHealthy(record.address, port, m_provider.m_timings.discoveryProbeTimeout);
                    if (!self || session != m_registry.sessionId())
                        ended = true;
                }
            } else {
                // A carried-over candidate has not been heard in this session, and its address may
                // belong to another device by now. A healthy service proves too little here, so
                // the serial number must match.
                const QString expected = trimmedSn(record);
                if (expected.isEmpty()) {
                    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 历史候选缺少SN，等待本轮mDNS重新确认: "), record.name,
                                QStringLiteral(" ("), record.address, QStringLiteral(":"), QString::number(record.port), QStringLiteral(")")));
                } else {
                    const std::optional<QString> read = co_await NetworkUtils::getDeviceHttpSerialNumber(record.address, port);
                    if (!self || session != m_registry.sessionId()) {
                        ended = true;
                    } else {
                        const QString actual = read ? read->trimmed() : QString();
                        verified = !actual.isEmpty() && actual.compare(expected, Qt::CaseInsensitive) == 0;
                        // Silence is not a wrong device. With "AB12" expected, "ab12" verifies,
                        // "CD34" marks the wrong device, and no answer sets neither flag.
                        wrongDevice = !actual.isEmpty() && !verified;
                        if (!verified)
                            logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 历史候选身份验证失败: "), record.name,
                                        QStringLiteral(" (期望SN="), expected, QStringLiteral(", 实际SN="),
                                        nonEmptyOr(actual, QStringLiteral("none")), QStringLiteral(")")));
                    }
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_verificationsInFlight.remove(flightKey);
    if (failure)
        std::rethrow_exception(failure);
    // A probe from an ended session says nothing about the current list, so it neither adds nor
    // removes a device.
    if (ended || m_provider.m_isDisposed || session != m_registry.sessionId())
        co_return;
    // A good probe is not enough: a newer record may have replaced this one during the wait, or
    // the device may be held offline by the power logic. Both cases go on to the removal below.
    if (verified && m_registry.isLatestCandidate(record) && !m_provider.m_power._isForcedOffline(record, m_provider.monotonicNow())) {
        // False when the registry already had this entry, which spares listeners a notification
        // for each repeated announcement.
        if (m_registry.recordVerified(session, record)) {
            _refreshPublishedDiscoveryDevices();
            logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 候选设备HTTP验证通过: "), _formatDiscoveryDevice(record)));
        }
        co_return;
    }
    record.isOnline = false;
    // A wrong device is dropped as a candidate altogether. One that merely failed its probe just
    // loses its verified entry, so a later pass can try it again.
    const bool changed = wrongDevice ? m_registry.discardCandidate(session, record) : m_registry.removeVerified(session, record);
    if (changed)
        _refreshPublishedDiscoveryDevices();
    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 候选设备HTTP验证失败，不发布到设备列表: "), record.name, QStringLiteral(" ("),
                record.address, QStringLiteral(":"), QString::number(record.port), QStringLiteral(")")));
}

// Copies the verified devices first, because the sync below works on the new list. The sync may
// send a notification of its own, so listeners can be told twice for one refresh.
void DeviceDiscovery::_refreshPublishedDiscoveryDevices()
{
    if (m_provider.m_isDisposed)
        return;
    m_discoveredDevices = m_registry.verifiedDevices();
    _syncCurrentDeviceWithDiscoveredDevices();
    m_provider._notify();
}

// Brings the current device in line with what the scan found. New details at the same address are
// applied at once; a new address waits for a serial number check, and changed details then wait
// with it.
void DeviceDiscovery::_syncCurrentDeviceWithDiscoveredDevices()
{
    if (!m_provider.m_currentDevice || m_discoveredDevices.isEmpty())
        return;
    const std::optional<ServiceInfo> found = m_provider._findDeviceForReconnect(*m_provider.m_currentDevice);
    if (!found)
        return;
    const ServiceInfo merged = DeviceProvider::_mergeDeviceForReconnect(*m_provider.m_currentDevice, *found);
    const bool addressChanged = merged.address != m_provider.m_currentDevice->address;
    const bool detailsChanged = merged.name != m_provider.m_currentDevice->name || merged.model != m_provider.m_currentDevice->model
        || merged.sn != m_provider.m_currentDevice->sn || merged.hostName != m_provider.m_currentDevice->hostName;
    if (addressChanged) {
        // Another player may have taken over the announced name: follow only the same serial number.
        runDetached(_followCurrentDeviceToNewAddress(merged, m_provider.m_currentDevice->address), QStringLiteral("follow device to new address"));
        return;
    }
    // Passing the current address as the old one makes _applyCurrentDeviceUpdate see no move, so
    // no reconnect is requested.
    if (detailsChanged)
        _applyCurrentDeviceUpdate(merged, m_provider.m_currentDevice->address);
}

QCoro::Task<> DeviceDiscovery::_followCurrentDeviceToNewAddress(ServiceInfo merged, QString oldAddress)
{
    // The list can be refreshed several times while the serial number is being read; this key
    // keeps that to one read for each move.
    const QString key = cat(oldAddress, QStringLiteral("->"), merged.address);
    if (m_addressFollowsInFlight.contains(key))
        co_return;
    m_addressFollowsInFlight.insert(key);
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const QString expected = trimmedSn(merged);
    std::optional<QString> read;
    // Without a serial number nothing is read, and the check below then keeps the current target.
    if (!expected.isEmpty())
        read = co_await NetworkUtils::getDeviceHttpSerialNumber(merged.address, int(merged.effectivePort()));
    if (!self)
        co_return;
    m_addressFollowsInFlight.remove(key);
    const QString actual = read ? read->trimmed() : QString();
    if (expected.isEmpty() || actual.compare(expected, Qt::CaseInsensitive) != 0) {
        logWarn(cat(QStringLiteral("[MdnsDeviceProvider] 新地址设备身份未确认，保留当前目标: "), oldAddress, QStringLiteral(" -> "),
                    merged.address));
        co_return;
    }
    // The user may have chosen another device during the read, or the address may have been
    // updated already. The move applies only if the current device is still the one it started
    // from.
    if (m_provider.m_isDisposed || !m_provider.m_currentDevice || m_provider.m_currentDevice->address != oldAddress || !MdnsDeviceProvider::_isSameIdentity(*m_provider.m_currentDevice, merged))
        co_return;
    _applyCurrentDeviceUpdate(merged, oldAddress);
}

void DeviceDiscovery::_applyCurrentDeviceUpdate(const ServiceInfo &merged, const QString &oldAddress)
{
    // Worked out before the assignment below: oldAddress can refer to the address inside
    // m_currentDevice, which the assignment overwrites. Past the early return for an unchanged
    // address, the caller passed a string of its own, so the log line there still shows the old
    // value.
    const bool addressChanged = merged.address != oldAddress;
    m_provider.m_currentDevice = merged;
    m_provider.api().http().setMdnsDevice(merged);
    if (m_provider.m_preferences)
        m_provider.m_preferences->saveLastConnectedDevice(merged.name, merged.address, int(merged.port), merged.model.value_or(QString()),
                                               merged.sn.value_or(QString()));
    m_provider._notify();
    if (!addressChanged)
        return;
    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 发现同一设备新IP，已更新当前目标: "), oldAddress, QStringLiteral(" -> "), merged.address));
    // A live session or a connection attempt is left alone; otherwise the reconnect is handed to
    // the callback, if one is set.
    if (m_provider.m_realtime.isWebSocketConnected() || m_provider.m_isConnecting)
        return;
    if (!m_provider.onReconnectRequested) {
        logInfo(QStringLiteral("[MdnsDeviceProvider] 当前未连接，但未配置重连委托回调"));
        return;
    }
    logInfo(QStringLiteral("[MdnsDeviceProvider] 当前未连接，委托外部重连处理"));
    m_provider.onReconnectRequested(merged);
}

// Keeps the saved device reachable after its address changed, even if it is not the current
// device. It goes on only if the saved serial number equals the announced one and the saved
// address differs. Errors end in a log line, so they do not reach the detached caller.
QCoro::Task<> DeviceDiscovery::_autoUpdateHistoryIfNeeded(ServiceInfo record)
{
    const QString sn = trimmedSn(record);
    if (sn.isEmpty() || !m_provider.m_preferences)
        co_return;
    QPointer<MdnsDeviceProvider> self(&m_provider);
    QString failure;
    try {
        const std::optional<QVariantMap> saved = m_provider.m_preferences->getLastConnectedDevice();
        if (!saved)
            co_return;
        const QString savedSn = saved->value(QStringLiteral("sn")).toString();
        const QString savedAddress = saved->value(QStringLiteral("address")).toString();
        if (savedSn != sn || savedAddress == record.address)
            co_return;
        // The announcement alone does not move the saved address: the device there must say the same SN.
        const std::optional<QString> read = co_await NetworkUtils::getDeviceHttpSerialNumber(record.address, int(record.effectivePort()));
        if (!self)
            co_return;
        if (!read || read->trimmed().compare(sn, Qt::CaseInsensitive) != 0)
            co_return;
        logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 检测到设备IP变化: "), savedAddress, QStringLiteral(" -> "), record.address,
                    QStringLiteral(" (SN: "), sn, QStringLiteral(")")));
        m_provider.m_preferences->saveLastConnectedDevice(record.name, record.address, int(record.port), record.model.value_or(QString()), sn);
        logInfo(QStringLiteral("[MdnsDeviceProvider] 已自动更新历史记录中的IP地址"));
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (self && !failure.isEmpty())
        logWarn(cat(QStringLiteral("[MdnsDeviceProvider] 自动更新历史记录失败: "), failure));
}

// The record is remembered before its probe starts, because the probe asks the registry whether
// the device was heard in this session to choose between the health check and the serial number
// check.
void DeviceDiscovery::_onDualDeviceFound(const ServiceInfo &record)
{
    if (m_provider.m_isDisposed || !_isScanning())
        return;
    const int session = m_registry.sessionId();
    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 发现新设备: "), _formatDiscoveryDevice(record)));
    if (m_registry.rememberDiscovered(session, record))
        _refreshPublishedDiscoveryDevices();
    runDetached(_verifyAndPublishDiscoveredDevice(record, session), QStringLiteral("verify discovered device"));
    runDetached(_autoUpdateHistoryIfNeeded(record), QStringLiteral("history address update"));
}

// A lost announcement does not remove the device by itself: it stays listed if it still answers.
// The probe is forced, since an endpoint already verified in this session would otherwise be
// skipped.
void DeviceDiscovery::_onDualDeviceLost(const ServiceInfo &record)
{
    if (m_provider.m_isDisposed || !_isScanning())
        return;
    const int session = m_registry.sessionId();
    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 设备丢失: "), record.name));
    runDetached(_verifyAndPublishDiscoveredDevice(record, session, true), QStringLiteral("verify lost device"));
    // The list entry and the connection are separate matters, so the current device also gets a
    // check of its HTTP connection.
    if (m_provider.m_currentDevice && isSameCurrentDevice(*m_provider.m_currentDevice, record))
        runDetached(m_provider.checkHttpMainConnectionNow(QStringLiteral("mdns_lost")), QStringLiteral("check after mdns lost"));
}

// Handles the scanner's whole list. Changes are collected in one flag, so that the loop itself
// leads to one refresh instead of one for each record.
void DeviceDiscovery::_onDualDevicesChanged(const QList<ServiceInfo> &records)
{
    if (m_provider.m_isDisposed || !_isScanning())
        return;
    const int session = m_registry.sessionId();
    const qint64 now = m_provider.monotonicNow();
    // Pruned with the same time that the loop uses, so that expired entries no longer hold a
    // device back in this pass.
    m_provider.m_power._pruneForcedOffline(now);
    bool changed = false;
    for (ServiceInfo record : records) {
        if (m_registry.rememberDiscovered(session, record))
            changed = true;
        // A device held offline may still be announced. It stays known to the registry but is
        // taken off the verified list and not probed, since a good answer must not bring it back
        // yet.
        if (m_provider.m_power._isForcedOffline(record, now)) {
            record.isOnline = false;
            if (m_registry.removeVerified(session, record))
                changed = true;
            continue;
        }
        runDetached(_verifyAndPublishDiscoveredDevice(record, session), QStringLiteral("verify listed device"));
    }
    if (changed)
        _refreshPublishedDiscoveryDevices();
    logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 双协议扫描器发现 "), QString::number(records.size()), QStringLiteral(" 个候选设备")));
    for (const ServiceInfo &record : records)
        logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 候选设备: "), _formatDiscoveryDevice(record)));
}
