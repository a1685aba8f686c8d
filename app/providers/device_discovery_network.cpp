/*
 * Reacts to connectivity events by numbering each one and letting delayed or suspended work go on
 * only while its number is still the newest. An event showing a usable local network starts a
 * check of the current device and, after a delay, a discovery refresh; an event without one starts
 * a timer, and the network is read again before anything is torn down. Confirmed loss drops the
 * HTTP transports first and then stops discovery. Work resumed after a wait looks at the
 * provider's lifetime, the number or both before it touches shared state.
 */
#include "providers/device_discovery.h"

#include "providers/mdns_device_provider.h"

#include "providers/mdns_device_provider_p.h"

#include "core/utils/device_connectivity_policy.h"
#include "core/utils/error_text.h"
#include "core/utils/network_utils.h"
#include "core/utils/task_utils.h"

using namespace mdnsprovider;

namespace {

// The return after the switch catches a value outside the enumerators; with no default label, a
// compiler can still warn when a new kind is not handled.
QString kindName(ConnectivityKind kind)
{
    switch (kind) {
    case ConnectivityKind::None: return QStringLiteral("none");
    case ConnectivityKind::Wifi: return QStringLiteral("wifi");
    case ConnectivityKind::Ethernet: return QStringLiteral("ethernet");
    case ConnectivityKind::Mobile: return QStringLiteral("mobile");
    case ConnectivityKind::Vpn: return QStringLiteral("vpn");
    case ConnectivityKind::Other: return QStringLiteral("other");
    }
    return QStringLiteral("other");
}

// Log text only: wifi and vpn give "[ConnectivityResult.wifi, ConnectivityResult.vpn]", and an
// empty list gives "[]".
QString kindsText(const QList<ConnectivityKind> &kinds)
{
    QStringList names;
    for (ConnectivityKind kind : kinds)
        names.append(QStringLiteral("ConnectivityResult.") + kindName(kind));
    return u'[' + names.join(QStringLiteral(", ")) + u']';
}

} // namespace

void DeviceDiscovery::_handleConnectivityChange(const QList<ConnectivityKind> &kinds)
{
    logInfo(cat(QStringLiteral("网络连接状态变化: "), kindsText(kinds)));
    // Raised for losses and recoveries alike, which retires work queued by earlier events. A
    // refresh queued under 4 finds 5 here after the next event and does nothing.
    const int generation = ++m_networkGeneration;
    if (DeviceConnectivityPolicy::actionFor(kinds) == DeviceConnectivityAction::confirmLocalNetworkUnavailable) {
        _scheduleLocalNetworkUnavailableConfirmation(generation);
        return;
    }
    // A local network is present again, so a pending loss confirmation is cancelled. Deleting null
    // is harmless, and clearing the pointer prevents a second delete later.
    delete m_localNetworkLossTimer;
    m_localNetworkLossTimer = nullptr;
    if (m_provider.m_currentDevice)
        runDetached(_validateCurrentDeviceAfterWifiChange(generation, *m_provider.m_currentDevice), QStringLiteral("wifi change validation"));
    logInfo(QStringLiteral("检测到局域网接口，后台验证连接并准备刷新mDNS扫描..."));
    // The provider is the timer's context object, so the callback is dropped if the provider is
    // destroyed during the delay. A burst of events queues several callbacks, but just the one
    // holding the newest number restarts discovery.
    QTimer::singleShot(m_provider.m_timings.discoveryRefreshDelay, &m_provider, [this, generation] {
        if (!m_provider.m_isDisposed && m_networkGeneration == generation)
            runDetached(_restartDiscoveryAfterNetworkChange(generation), QStringLiteral("discovery refresh"));
    });
}

void DeviceDiscovery::_scheduleLocalNetworkUnavailableConfirmation(int generation)
{
    // Replaces a timer still running, so repeated loss events leave one timer and the wait counts
    // from the latest of them.
    delete m_localNetworkLossTimer;
    logInfo(QStringLiteral("未检测到局域网接口，延迟确认网络状态..."));
    m_localNetworkLossTimer = new QTimer(&m_provider);
    m_localNetworkLossTimer->setSingleShot(true);
    QObject::connect(m_localNetworkLossTimer, &QTimer::timeout, &m_provider, [this, generation] {
        runDetached(_confirmLocalNetworkUnavailable(generation), QStringLiteral("network loss confirmation"));
    });
    m_localNetworkLossTimer->start(m_provider.m_timings.networkLossConfirmation);
}

QCoro::Task<> DeviceDiscovery::_confirmLocalNetworkUnavailable(int generation)
{
    // This runs from the timer's own timeout signal, so the timer is released with deleteLater
    // instead of being deleted while it is still emitting.
    if (m_localNetworkLossTimer) {
        m_localNetworkLossTimer->deleteLater();
        m_localNetworkLossTimer = nullptr;
    }
    if (m_provider.m_isDisposed || m_networkGeneration != generation)
        co_return;
    QList<ConnectivityKind> kinds;
    try {
        ConnectivityPlugin *connectivity = m_provider.m_services.connectivity;
        if (!connectivity)
            throw StateError(QStringLiteral("no connectivity monitor"));
        // Asks for the state as it is now, because the kinds that started the timer may be out of
        // date. If it can't be read, the connection is kept and nothing is stopped.
        kinds = connectivity->current();
    } catch (const std::exception &error) {
        logWarn(cat(QStringLiteral("复核局域网状态失败，保留当前设备连接等待心跳确认: "), errorText(error)));
        co_return;
    }
    if (m_provider.m_isDisposed || m_networkGeneration != generation)
        co_return;
    // The network came back during the wait. Handling it as a fresh event raises the number again,
    // say from 5 to 6, and queues the usual check and refresh.
    if (DeviceConnectivityPolicy::actionFor(kinds) == DeviceConnectivityAction::validateWithoutSuspendingConnection) {
        logInfo(cat(QStringLiteral("局域网接口已恢复，忽略瞬时网络不可用事件: "), kindsText(kinds)));
        _handleConnectivityChange(kinds);
        co_return;
    }
    // Done before discovery is stopped, and also when the provider is not initialised, in which
    // case the next call returns at once.
    _invalidateTransportsForConfirmedNetworkChange();
    logWarn(QStringLiteral("局域网不可用已确认，停止mDNS扫描"));
    co_await _stopDiscoveryAfterNetworkChange();
}

QCoro::Task<> DeviceDiscovery::_validateCurrentDeviceAfterWifiChange(int generation, ServiceInfo device)
{
    QPointer<MdnsDeviceProvider> self(&m_provider);
    const bool onSubnet = co_await m_provider._isDeviceOnCurrentSubnet(device, QStringLiteral("wifi_changed"));
    // The subnet check suspends, so its answer counts only if the provider lives, no newer event
    // came and the current device is still the one asked about. The self test must stand first,
    // since the others read through the provider.
    if (!self || m_provider.m_isDisposed || m_networkGeneration != generation || !m_provider.m_currentDevice || !MdnsDeviceProvider::_isSameIdentity(*m_provider.m_currentDevice, device))
        co_return;
    if (onSubnet) {
        // Being on the same subnet marks the device reachable at once; the detached HTTP check
        // then tests the connection itself.
        m_provider.m_isDeviceReachable = true;
        runDetached(m_provider.checkHttpMainConnectionNow(QStringLiteral("wifi_changed_same_subnet")), QStringLiteral("check after wifi change"));
        co_return;
    }
    _invalidateTransportsForConfirmedNetworkChange();
    m_provider._markCurrentDeviceSubnetMismatch(device);
}

void DeviceDiscovery::_invalidateTransportsForConfirmedNetworkChange()
{
    // Stops the running connection attempt before its handle is dropped below.
    if (auto operation = m_provider.m_activeHttpMainConnection)
        operation->halt(QStringLiteral("network_changed"));
    m_provider.m_activeHttpMainConnection.reset();
    // Moves the connection number on, so a number noted before the network change no longer
    // matches.
    ++m_provider.m_httpConnectionGeneration;
    m_provider.m_isConnecting = false;
    m_provider._stopHttpHeartbeat();
    NetworkUtils::resetDeviceHttpHealthClients();
    m_provider.api().http().resetHttpClient();
}

QCoro::Task<> DeviceDiscovery::_stopDiscoveryAfterNetworkChange()
{
    if (!m_provider.m_isInitialized)
        co_return;
    QPointer<MdnsDeviceProvider> self(&m_provider);
    logInfo(QStringLiteral("网络断开，停止mDNS设备发现"));
    QString failure;
    try {
        // Cleared before the wait below, so the old network's devices are not listed while the
        // scan is stopping.
        m_discoveredDevices.clear();
        if (m_provider.m_currentDevice) {
            m_provider.m_isDeviceReachable = false;
            m_provider._setDeviceFullyOffline(*m_provider.m_currentDevice, QStringLiteral("wifi_disconnected"));
        }
        // Names no lease and asks for no notification, as the single notify below covers the
        // cleared list, the offline device and the stopped scan together.
        co_await stopScanning(QStringLiteral("network_unavailable"), std::nullopt, false);
        if (self)
            m_provider._notify();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (self && !failure.isEmpty())
        logWarn(cat(QStringLiteral("停止mDNS设备发现失败: "), failure));
}

QCoro::Task<> DeviceDiscovery::_restartDiscoveryAfterNetworkChange(int generation)
{
    if (!m_provider.m_isInitialized || m_networkGeneration != generation)
        co_return;
    QPointer<MdnsDeviceProvider> self(&m_provider);
    // Comes first because the choices below rely on the scan lifecycle agreeing with the scanner.
    _reconcileScanLifecycleWithScanner(QStringLiteral("network_change"));
    // With the main path still usable, a recheck of it is enough and scanning is left as it is.
    if (m_provider.isHttpMainPathUsable()) {
        logInfo(QStringLiteral("设备主连接仍在线，网络恢复后立即执行HTTP复检"));
        runDetached(m_provider.checkHttpMainConnectionNow(QStringLiteral("network_restored")), QStringLiteral("check after network restored"));
        co_return;
    }
    // A scan begun under this same number already runs on the new network. With number 7, an
    // active scan of 7 is kept, while one of 6 goes on to the restart below.
    if (m_scanLifecycle.isActive() && m_scanLifecycle.networkGeneration() == generation) {
        logInfo(cat(QStringLiteral("[MdnsDeviceProvider] 当前扫描已在网络代际#"), QString::number(generation),
                    QStringLiteral("启动，复用扫描会话，不重复重建socket")));
        co_return;
    }
    logInfo(QStringLiteral("网络重新连接，准备恢复mDNS设备发现..."));
    QString failure;
    try {
        if (_isScanning())
            co_await restartScanning(generation);
        else
            co_await startScanning(QStringLiteral("network_restored"));
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self || m_provider.m_isDisposed)
        co_return;
    // A failure is shown even if another event arrived meanwhile, because the number is compared
    // only after this block.
    if (!failure.isEmpty()) {
        logWarn(cat(QStringLiteral("重启mDNS设备发现失败: "), failure));
        m_provider.m_errorMessage = cat(QStringLiteral("网络变化后重启扫描失败: "), failure);
        m_provider._notify();
        co_return;
    }
    if (m_networkGeneration != generation)
        co_return;
    if (m_provider.m_currentDevice)
        runDetached(m_provider.checkHttpMainConnectionNow(QStringLiteral("network_restored")), QStringLiteral("check after network restored"));
    logInfo(QStringLiteral("mDNS设备发现已恢复"));
}
