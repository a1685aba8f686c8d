/*
 * Builds the connection manager, wires it to the shared services, publishes its state and takes it
 * all down again. initialize() runs _initialize() through m_initialization; this creates the
 * scanner and subscribes to device HTTP successes, WebSocket events and network changes, which are
 * passed on to the parts that handle them. dispose() undoes this in a set order and is also run by
 * the destructor if nobody called it. m_isInitialized and m_isDisposed link the two: the first
 * tells dispose() whether shared services need resetting, the second silences _notify().
 */
#include "providers/mdns_device_provider.h"

#include "providers/mdns_device_provider_p.h"

#include "core/platform/platform_plugins.h"
#include "core/utils/async_once.h"
#include "core/utils/error_text.h"
#include "core/utils/monotonic_clock.h"
#include "core/utils/network_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/dual_mdns_scanner.h"
#include "data/services/handed_client.h"
#include "providers/device_provider.h"

#include <QtCore/QDateTime>

using namespace mdnsprovider;

namespace {

// The device clients the connection manager works through, handed over by the app root.
HandedClient<DeviceClients> deviceClients;

} // namespace

MdnsDeviceProvider::MdnsDeviceProvider(QObject *parent)
    : MdnsDeviceProvider(Services{}, parent)
{
}

MdnsDeviceProvider::MdnsDeviceProvider(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_initialization(new AsyncOnce(this))
{
    // The clock must be in place before the heartbeat policy below is built, because the policy is
    // given it at construction.
    if (!m_services.monotonicMs)
        m_services.monotonicMs = [] { return MonotonicClock::elapsedMilliseconds(); };
    m_heartbeatFailurePolicy = HttpHeartbeatFailurePolicy(3, m_timings.softFailureWindow, m_services.monotonicMs, m_timings.recentBusinessSuccess,
                                                         m_timings.businessRequestWindow);
}

MdnsDeviceProvider::~MdnsDeviceProvider()
{
    if (!m_isDisposed)
        dispose();
}

// The policy and the realtime backoff were built from the old delays, so both are replaced and
// start afresh. Timers already running are not touched here.
void MdnsDeviceProvider::setTimings(const Timings &timings)
{
    m_timings = timings;
    m_heartbeatFailurePolicy = HttpHeartbeatFailurePolicy(3, m_timings.softFailureWindow, m_services.monotonicMs, m_timings.recentBusinessSuccess,
                                                         m_timings.businessRequestWindow);
    m_realtime.m_realtimeReconnectBackoff = CappedReconnectBackoff(m_timings.realtimeBackoff);
}

WebSocketService &MdnsDeviceProvider::ws() const
{
    return m_services.webSocket ? *m_services.webSocket : WebSocketService::instance();
}

void MdnsDeviceProvider::handOver(DeviceClients &clients) { deviceClients.handOver(clients); }

DeviceClients &MdnsDeviceProvider::api() const
{
    return deviceClients();
}

qint64 MdnsDeviceProvider::monotonicNow() const
{
    return m_services.monotonicMs();
}

// Not a coroutine itself: it hands the caller the task of whichever source applies.
QCoro::Task<std::optional<QString>> MdnsDeviceProvider::_localAddressFor(QString target)
{
    if (m_services.localAddressFor)
        return m_services.localAddressFor(std::move(target));
    return NetworkUtils::getLocalIPAddress(std::move(target));
}

void MdnsDeviceProvider::_notify()
{
    if (!m_isDisposed)
        Q_EMIT changed();
}

// The epoch clock of request ids and pending-request keys.
qint64 MdnsDeviceProvider::_epochUs() const
{
    // The default clock has only millisecond resolution, so its microsecond values end in 000.
    return m_epochUs ? m_epochUs() : QDateTime::currentMSecsSinceEpoch() * 1000;
}

qint64 MdnsDeviceProvider::_epochMs() const
{
    const qint64 us = _epochUs();
    // Rounds down for negative values as well, where plain division would round toward zero: -1
    // gives -1 and -1001 gives -2.
    return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
}

// The time prefix separates repeated requests for one name: at 1500000 microseconds, "x" gives
// "1500_x".
QString MdnsDeviceProvider::_pendingKey(const QString &name) const
{
    return QString::number(_epochMs()) + u'_' + name;
}

void MdnsDeviceProvider::setState(std::optional<ServiceInfo> current, bool connecting, bool reachable, bool httpConnected)
{
    m_currentDevice = std::move(current);
    m_isConnecting = connecting;
    m_isDeviceReachable = reachable;
    m_isHttpMainConnected = httpConnected;
    Q_EMIT changed();
}

QString MdnsDeviceProvider::connectionStatusText() const
{
    // Tested first, so a running connect shows as connecting even while a previous device is still
    // set.
    if (m_isConnecting)
        return QStringLiteral("连接中...");
    if (m_currentDevice && m_isDeviceReachable && m_isHttpMainConnected)
        return QStringLiteral("已连接到 ") + m_currentDevice->name;
    return QStringLiteral("未连接");
}

bool MdnsDeviceProvider::isAutomaticHttpConnectionActive() const
{
    // Once committed, an automatic connect no longer counts as active, although its operation may
    // still be held.
    return m_activeHttpMainConnection && isAutomaticOrigin(m_activeHttpMainConnection->origin) && !m_activeHttpMainConnection->committed;
}

bool MdnsDeviceProvider::_isSameIdentity(const ServiceInfo &a, const ServiceInfo &b)
{
    return DeviceProvider::_isSameIdentity(a, b);
}

// Prefers the serial number, which does not change with the network address. Blank text counts as
// missing, and a device with neither gives no key.
std::optional<QString> MdnsDeviceProvider::_deviceKey(const ServiceInfo &device)
{
    const QString sn = device.sn ? device.sn->trimmed() : QString();
    if (!sn.isEmpty())
        return sn;
    const QString address = device.address.trimmed();
    if (!address.isEmpty())
        return address;
    return std::nullopt;
}

// Failures do not reach the caller as exceptions, so check isInitialized() afterwards.
QCoro::Task<> MdnsDeviceProvider::initialize()
{
    QPointer<MdnsDeviceProvider> self(this);
    AsyncOnce *once = m_initialization;
    try {
        co_await once->run([this]() { return _initialize(); });
    } catch (...) {
        // _initialize reports its own failure through errorMessage; nothing is retried.
    }
    (void)self;
}

QCoro::Task<> MdnsDeviceProvider::_initialize()
{
    if (m_isInitialized || m_isDisposed)
        co_return;
    QPointer<MdnsDeviceProvider> self(this);
    try {
        // These callbacks hold a bare this, which relies on m_discovery owning the scanner.
        m_discovery.m_dualScanner = std::make_unique<DualMdnsScanner>(
            [this](const ServiceInfo &r) { m_discovery._onDualDeviceFound(r); }, [this](const ServiceInfo &r) { m_discovery._onDualDeviceLost(r); },
            [this](const QList<ServiceInfo> &l) { m_discovery._onDualDevicesChanged(l); }, [](const QString &) {});
        logInfo(QStringLiteral("[MdnsDeviceProvider] 双协议mDNS扫描器初始化完成"));
        api().http().init();
        // Connections are collected because dispose() must cut them while this object may still
        // live on.
        m_subscriptions.append(
            connect(&api().connection().http(), &DeviceHttpClient::deviceHttpSuccessEvents, this, &MdnsDeviceProvider::_handleDeviceHttpSuccess));
        m_preferences = m_services.preferences ? m_services.preferences : &PreferencesUtils::instance();
        m_preferences->init();
        m_subscriptions.append(connect(&ws(), &WebSocketService::statusChanged, this, &MdnsDeviceProvider::_handleWebSocketStatus));
        m_subscriptions.append(connect(&ws(), &WebSocketService::messageReceived, this,
                                       [this](const QString &text) { m_messageRouter._handleWebSocketMessage(text); }));
        ConnectivityPlugin *connectivity = m_services.connectivity ? m_services.connectivity : &PlatformPlugins::connectivity();
        // Written back so that dispose() removes the listener from the same plugin it was set on.
        m_services.connectivity = connectivity;
        // The listener is a plain function, not a Qt connection, so it does not vanish with this
        // object; the guard turns a late call into a no-op.
        QPointer<MdnsDeviceProvider> guard(this);
        connectivity->setListener([guard](const QList<ConnectivityKind> &kinds) {
            if (guard)
                guard->m_discovery._handleConnectivityChange(kinds);
        });
        // Set last, so a failure in an earlier step leaves it false and dispose() then leaves the
        // WebSocket and HTTP clients alone.
        m_isInitialized = true;
    } catch (const std::exception &error) {
        m_errorMessage = cat(QStringLiteral("初始化失败: "), errorText(error));
    }
    _notify();
    co_return;
}

void MdnsDeviceProvider::_handleWebSocketStatus(WebSocketConnectionStatus status)
{
    // Stored before the handler runs, so code reached from there already reads the new status.
    m_realtime.m_lastWebSocketStatus = status;
    m_realtime._handleWebSocketStatusChange(status);
    // Only an explicit false counts as unreachable; an unset result does not equal false. This
    // branch merely logs.
    if (status == WebSocketConnectionStatus::failed
        && (ws().lastProbeReachable() == std::optional<bool>(false) || m_connectionDiagnosticReachable == std::optional<bool>(false)))
        logInfo(QStringLiteral("[MdnsDeviceProvider] TCP不可达恢复已委托给DeviceProvider"));
    _notify();
}

void MdnsDeviceProvider::markAppDetached()
{
    // Set first, so whatever the move to the background triggers already sees that the app is
    // closing.
    m_isAppDetached = true;
    setAppForeground(false);
}

void MdnsDeviceProvider::setAppForeground(bool foreground)
{
    // Cleared before the early return, so coming to the foreground always ends the detached state.
    if (foreground)
        m_isAppDetached = false;
    if (foreground == m_isAppForeground)
        return;
    // Recorded even without a device, so later connects see the right state.
    m_isAppForeground = foreground;
    if (!m_currentDevice || m_isDisposed)
        return;
    // Returning to the foreground checks at once instead of waiting for a slow background beat, by
    // default up to 30 seconds away.
    if (foreground)
        runDetached(checkHttpMainConnectionNow(QStringLiteral("app_foreground")), QStringLiteral("app_foreground check"));
    else
        _scheduleHttpHeartbeat(m_timings.heartbeatBackground);
}

void MdnsDeviceProvider::dispose()
{
    if (m_isDisposed)
        return;
    // Raised before the teardown, so _notify() stays silent while the parts are stopped.
    m_isDisposed = true;
    delete m_automaticResumeTimer;
    m_automaticResumeTimer = nullptr;
    m_manualDeviceSelectionLeases.clear();
    // The local copy keeps the operation alive while it is halted and the member is reset; the new
    // generation lets late results be recognised as stale.
    if (auto operation = m_activeHttpMainConnection) {
        operation->halt(QStringLiteral("provider_disposed"));
        m_activeHttpMainConnection.reset();
        ++m_httpConnectionGeneration;
    }
    m_discovery.m_scanLifecycle.invalidate();
    m_discovery.m_registry.invalidateSession();
    m_discovery.m_verificationsInFlight.clear();
    _stopHttpHeartbeat();
    NetworkUtils::resetDeviceHttpHealthClients();
    m_realtime._cancelRealtimeSessionRecovery(QStringLiteral("dispose"), true);
    delete m_power.m_restartReconnectTimer;
    m_power.m_restartReconnectTimer = nullptr;
    // Must precede ws().disconnect() below, or the resulting status change would come back into
    // _handleWebSocketStatus.
    for (const QMetaObject::Connection &c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
    if (m_isInitialized && m_services.connectivity)
        m_services.connectivity->setListener(nullptr);
    delete m_discovery.m_localNetworkLossTimer;
    m_discovery.m_localNetworkLossTimer = nullptr;
    // The socket and HTTP clients are shared, so they are reset only if this provider got as far
    // as using them.
    if (m_isInitialized) {
        ws().clearSessionTargetHost();
        ws().disconnect();
        if (m_discovery.m_dualScanner)
            m_discovery.m_dualScanner->dispose();
        api().http().clearBonsoirDevice();
        api().http().clearMdnsDevice();
    }
    m_messageRouter._cancelCurrentMusicInfoRefreshTimers();
    // The pending replies never expire on their own; nothing can answer them after this.
    m_messageRouter._clearPendingRequests();
    // Emptying a callback also releases whatever it captured.
    onFavoritesChanged = nullptr;
    onSongFavoriteConfirmed = nullptr;
    onSongFavoriteFailed = nullptr;
    onLibraryDataChanged = nullptr;
    onPlayProgress = nullptr;
    onStreamingAppLaunchResult = nullptr;
    onStartRemoteControl = nullptr;
    onScanProgress = nullptr;
    onSeekProgress = nullptr;
}
