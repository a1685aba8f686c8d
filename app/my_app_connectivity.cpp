/*
 * Turns connectivity, WebSocket and provider signals into reconnect runs, dialog changes and
 * notices on the app object. The longer reactions run as detached coroutines that check their
 * guards, wait, and then make sure the app is still alive before they touch it again. The
 * network-restore and delegated runs share m_isReconnectInProgress with the app's resume run, so
 * one of them at a time works on the connection. _initConnectivity deals with the present state
 * first and listens for changes after that. A delegated reconnect that fails or finds the app busy
 * comes back through a timer until it succeeds or its attempts run out.
 */
#include "my_app_connectivity.h"

#include "my_app.h"
#include "my_app_p.h"

#include "kit/navigation/navigator.h"
#include "core/utils/task_utils.h"
#include "data/services/device_http_client.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "screens/device_add/connection_diagnostic_bottom_sheet.h"
#include "kit/widgets/common/snack_bar.h"
#include "providers/dac_device_provider.h"
#include "providers/device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <exception>

namespace {

QString kindName(ConnectivityKind kind)
{
    switch (kind) {
    case ConnectivityKind::None:
        return QStringLiteral("ConnectivityResult.none");
    case ConnectivityKind::Wifi:
        return QStringLiteral("ConnectivityResult.wifi");
    case ConnectivityKind::Ethernet:
        return QStringLiteral("ConnectivityResult.ethernet");
    case ConnectivityKind::Mobile:
        return QStringLiteral("ConnectivityResult.mobile");
    case ConnectivityKind::Vpn:
        return QStringLiteral("ConnectivityResult.vpn");
    case ConnectivityKind::Other:
        return QStringLiteral("ConnectivityResult.other");
    }
    // Reached only by a value outside the named kinds; it is reported as other.
    return QStringLiteral("ConnectivityResult.other");
}

QString kindsText(const QList<ConnectivityKind> &kinds)
{
    // The result reads as one bracketed list, such as [ConnectivityResult.wifi,
    // ConnectivityResult.vpn]; an empty report gives [].
    QStringList names;
    for (ConnectivityKind kind : kinds)
        names << kindName(kind);
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// An empty report means no link at all.
bool hasNone(const QList<ConnectivityKind> &kinds)
{
    return kinds.isEmpty() || kinds.contains(ConnectivityKind::None);
}

QString compatibilityLine(const QString &head, const HttpApiCompatibilityEvent &event)
{
    // A call that got no status code ends in "status=-", which keeps it apart from a real code in
    // the log.
    return head + event.method + QLatin1Char(' ') + event.path + QStringLiteral(" status=")
           + (event.statusCode ? QString::number(*event.statusCode) : QStringLiteral("-"));
}

} // namespace

namespace rootlog {

// Unlike the helpers above, these overloads are visible outside this unit, and the resume and poll
// workflows build their log lines with them.
QString join(const QString &a, const QString &b)
{
    return a + b;
}

QString join(const QString &a, const QString &b, const QString &c)
{
    return a + b + c;
}

QString join(const QString &a, const QString &b, const QString &c, const QString &d)
{
    return a + b + c + d;
}

} // namespace rootlog

// The app is held by reference, so this object must not be used once the app is gone. That is why
// the coroutines take a QPointer to the app before they wait and test it before any member.
MyAppConnectivity::MyAppConnectivity(MyApp &app)
    : m_app(app)
{
}

MyAppConnectivity::~MyAppConnectivity() = default;

QCoro::Task<> MyAppConnectivity::_initConnectivity()
{
    m_app.log(QStringLiteral("[DezarOdazeru] Initializing connectivity monitoring"));
    // A failed query counts as no link, so the first later report with a link is seen as the
    // network coming back.
    QList<ConnectivityKind> result{ConnectivityKind::None};
    try {
        result = m_app.m_connectivityFanOut->current();
        m_app.log(rootlog::join(QStringLiteral("[DezarOdazeru] Initial connectivity: "), kindsText(result)));
    } catch (const std::exception &error) {
        m_app.log(rootlog::join(QStringLiteral("[DezarOdazeru] Failed to get connectivity: "), QString::fromUtf8(error.what())));
        result = {ConnectivityKind::None};
    }
    QPointer<MyApp> self(&m_app);
    if (m_app.m_disposed)
        co_return;
    // The first state is handled to its end, along with any restore run it starts, before the
    // listener is set.
    co_await _updateConnectionStatus(result);
    if (!self || m_app.m_disposed)
        co_return;
    m_connectivitySubscribed = true;
    // Shared because the listener keeps it from call to call. It starts with the state just
    // handled, so a first report that merely repeats that state is dropped.
    auto lastReported = std::make_shared<QList<ConnectivityKind>>(result);
    static_cast<ConnectivityFanOut *>(m_app.m_connectivityFanOut.get())->setRootListener([self, lastReported](const QList<ConnectivityKind> &kinds) {
        // Equal reports in a row are passed on once.
        if (!self || !self->m_connectivity->m_connectivitySubscribed || kinds == *lastReported)
            return;
        *lastReported = kinds;
        runDetached(self->m_connectivity->_updateConnectionStatus(kinds), QStringLiteral("connectivity change"));
    });
}

QCoro::Task<> MyAppConnectivity::_updateConnectionStatus(QList<ConnectivityKind> results)
{
    // The stored state starts as None, so at startup a first result of Wifi already counts as
    // restored and, unless this is the first launch, starts a reconnect. Wifi to Ethernet does
    // not, as the earlier report had a link.
    const QList<ConnectivityKind> previous = m_connectivityResult;
    m_app.log(rootlog::join(QStringLiteral("[DezarOdazeru] Connectivity changed: "), kindsText(previous), QStringLiteral(" -> "),
                      kindsText(results)));
    // Stored before the wait below, so a report that arrives during the restore run is compared
    // with this one and not with the state before it.
    m_connectivityResult = results;
    if (hasNone(previous) && !hasNone(results) && !m_app.m_isFirstLaunch) {
        m_app.log(QStringLiteral("[DezarOdazeru] Network restored, attempting to reconnect"));
        co_await _handleNetworkRestored();
    }
}

QCoro::Task<> MyAppConnectivity::_handleNetworkRestored()
{
    // A device being picked by hand, a reconnect already under way or an active DAC session each
    // take precedence over the automatic reconnect.
    if (m_app._isManualDeviceSelectionActive())
        co_return;
    if (m_app.m_isReconnectInProgress) {
        m_app.log(QStringLiteral("[DezarOdazeru] Network restored: 已有重连进行中，跳过"));
        co_return;
    }
    if (m_app._isDacSessionActive())
        co_return;
    QPointer<MyApp> self(&m_app);
    m_app.m_isReconnectInProgress = true;
    // The generation is compared again after each wait; once it is no longer current, the
    // remaining steps are skipped.
    const int generation = m_app.m_httpAutoConnectWorkflowGeneration;
    std::exception_ptr failure;
    try {
        // A single pass, used so that each break lands on the shared cleanup below, where the flag
        // is lowered.
        do {
            co_await m_app._sleep(m_app.m_options.timings.networkRestoredWait);
            if (!self || !m_app._isHttpAutoConnectWorkflowCurrent(generation))
                break;
            m_app.log(QStringLiteral("[DezarOdazeru] Network restored, checking HTTP main connection"));
            co_await m_app.m_mdnsDeviceProvider->checkAndReconnectMainConnectionIfNeeded(HttpMainConnectionOrigin::recoveryAuto);
            if (!self || !m_app._isHttpAutoConnectWorkflowCurrent(generation))
                break;
            co_await m_app.m_deviceSettingsProvider->refreshIfIdle(QStringLiteral("网络恢复"));
        } while (false);
    } catch (...) {
        // Kept until the app is known to be alive, since logging the failure needs the app.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        m_app.log(rootlog::join(QStringLiteral("[DezarOdazeru] Network restore reconnect failed: "), errorText(failure)));
    // Lowered after failure and early break alike, because the resume and delegated runs hold back
    // while it is set. The signal follows, so a slot it calls directly finds the flag already
    // down.
    m_app.m_isReconnectInProgress = false;
    Q_EMIT m_app.reconnectWorkflowFinished();
}

void MyAppConnectivity::_listenToWebSocketStatus()
{
    // Filed with the app's own subscriptions and not with the provider listeners, so
    // _detachProviderListeners leaves it connected.
    m_app.m_subscriptions.append(QObject::connect(&WebSocketService::instance(), &WebSocketService::statusChanged, &m_app,
                                   [this](WebSocketConnectionStatus status) {
                                       runDetached(_handleWebSocketStatus(status), QStringLiteral("WebSocket status"));
                                   }));
}

QCoro::Task<> MyAppConnectivity::_handleWebSocketStatus(WebSocketConnectionStatus status)
{
    if (m_app.m_disposed || m_lastWebSocketStatus == std::optional<WebSocketConnectionStatus>(status))
        co_return;
    // Recorded before the foreground test, so a status seen in the background also counts as the
    // last one and its repeat is ignored.
    m_lastWebSocketStatus = status;
    if (!m_app.m_isAppInForeground)
        co_return;
    QPointer<MyApp> self(&m_app);
    co_await m_app._waitForUiReady();
    WebSocketService &ws = WebSocketService::instance();
    // The status may have moved on during the wait. If connecting came in and the socket is
    // connected by now, the old event is dropped and no dialog is raised for it.
    if (!self || m_app.m_disposed || ws.status() != status)
        co_return;
    using St = WebSocketConnectionStatus;
    // With no realtime session requested, the socket's state may take the connecting dialog down
    // but never puts it up.
    if (!m_app.m_mdnsDeviceProvider->realtime().isRealtimeSessionRequested()) {
        if (status == St::disconnected || status == St::failed)
            m_app.hideGlobalConnectingDialog();
        co_return;
    }
    if (status == St::connected)
        ConnectionDiagnosticBottomSheet::dismissIfVisible();
    // The diagnostic sheet stays in front; a new connecting phase does not lay the dialog over it.
    if (ConnectionDiagnosticBottomSheet::isVisible() && (status == St::connecting || status == St::reconnecting))
        co_return;
    // While the dialog is suppressed it can still be hidden, just not shown. Failure feedback then
    // needs a probe that definitely answered false, as an absent probe result does not count, and
    // a recovery in progress.
    if (m_app._shouldSuppressGlobalConnectingDialog()) {
        if (status == St::connected || status == St::disconnected || status == St::failed)
            m_app.hideGlobalConnectingDialog();
        if (status == St::failed && ws.lastProbeReachable() == std::optional<bool>(false) && m_app.m_deviceProvider->isRecovering())
            co_await m_app._showReconnectFailureFeedback();
        co_return;
    }
    switch (status) {
    case St::connected:
        m_app.hideGlobalConnectingDialog();
        break;
    case St::disconnected:
        // During recovery a drop is expected to be followed by another try, so the dialog stays
        // up.
        if (!m_app.m_deviceProvider->isRecovering())
            m_app.hideGlobalConnectingDialog();
        break;
    case St::failed:
        if (!m_app.m_deviceProvider->isRecovering())
            m_app.hideGlobalConnectingDialog();
        co_await m_app._showReconnectFailureFeedback();
        break;
    case St::connecting:
    case St::reconnecting:
        // A reconnect run in progress looks after the dialog itself, so the socket does not open
        // one beside it.
        if (!m_app.m_isReconnectInProgress && !m_app.m_isConnectingDialogVisible)
            m_app.showGlobalConnectingDialog();
        break;
    }
}

void MyAppConnectivity::_attachProviderListeners()
{
    // Detaching first makes a repeated attach harmless; otherwise each provider change would reach
    // the handler twice.
    _detachProviderListeners();
    m_providerListeners.append(QObject::connect(m_app.m_deviceProvider, &DeviceProvider::changed, &m_app, &MyApp::_handleProviderStateChange));
    m_providerListeners.append(QObject::connect(m_app.m_mdnsDeviceProvider, &MdnsDeviceProvider::changed, &m_app, &MyApp::_handleProviderStateChange));
    m_providerListeners.append(QObject::connect(m_app.m_dacDeviceProvider, &DacDeviceProvider::changed, &m_app, &MyApp::_handleProviderStateChange));
    // The two flags are set from the state at attach time, so later changes are measured from here
    // and not from an older value.
    m_app.m_wasRecoveryActive = m_app._isRecoveryActive();
    m_app.m_wasManualDeviceSelectionActive = m_app._isManualDeviceSelectionActive();
    m_app._syncQuickAppsForCurrentDevice();
}

void MyAppConnectivity::_detachProviderListeners()
{
    // The handles are dropped after disconnecting, so a second detach finds an empty list and does
    // nothing.
    for (const QMetaObject::Connection &c : std::as_const(m_providerListeners))
        QObject::disconnect(c);
    m_providerListeners.clear();
}

// ---- delegated reconnect ----

bool MyAppConnectivity::_isSameDelegatedTarget(const ServiceInfo &a, const ServiceInfo &b)
{
    // Serial numbers decide when both sides have one, so "A1 " and "A1" match even at different
    // addresses. If either is missing or blank, the addresses are compared.
    const QString snA = a.sn.value_or(QString()).trimmed();
    const QString snB = b.sn.value_or(QString()).trimmed();
    if (!snA.isEmpty() && !snB.isEmpty())
        return snA == snB;
    return a.address == b.address;
}

void MyAppConnectivity::_scheduleDelegatedReconnect(const ServiceInfo &device)
{
    // Another device, or none pending, starts the count afresh. The same device keeps its count,
    // yet its stored details are replaced, so the next attempt uses the latest address.
    if (!m_delegatedReconnectTarget || !_isSameDelegatedTarget(*m_delegatedReconnectTarget, device))
        m_delegatedReconnectAttempts = 0;
    m_delegatedReconnectTarget = device;
    runDetached(_runDelegatedReconnectIfPossible(), QStringLiteral("delegated reconnect"));
}

QCoro::Task<> MyAppConnectivity::_runDelegatedReconnectIfPossible()
{
    if (m_app.m_disposed || m_isDelegatedReconnectRunning || !m_delegatedReconnectTarget)
        co_return;
    // The goal is met or no longer applies, so the pending target is forgotten.
    if (m_app._isDacSessionActive() || m_app.isHttpMainPathUsable()) {
        m_delegatedReconnectTarget.reset();
        m_delegatedReconnectAttempts = 0;
        co_return;
    }
    if (m_app.m_isReconnectInProgress || m_app._isManualDeviceSelectionActive() || m_app.m_deviceProvider->isConnecting()
        || m_app.m_mdnsDeviceProvider->isConnecting() || m_app.m_deviceProvider->isRecovering()) {
        m_app.log(QStringLiteral("[DezarOdazeru] Delegate reconnect deferred: app/provider busy"));
        // A deferral does not use up an attempt, because the counter moves only when a connection
        // is tried.
        _retryDelegatedReconnectLater();
        co_return;
    }
    QPointer<MyApp> self(&m_app);
    m_isDelegatedReconnectRunning = true;
    m_app.m_isReconnectInProgress = true;
    bool retry = false;
    // With a limit of 5, the fifth failure still arms the timer; the run after it finds 5 >= 5 and
    // drops the target. The count may stay at 5, since the next scheduled target finds none
    // pending and resets it.
    if (m_delegatedReconnectAttempts >= m_app.m_options.timings.delegatedReconnectAttempts) {
        m_app.log(QStringLiteral("[DezarOdazeru] Delegate reconnect stopped after 5 attempts"));
        m_delegatedReconnectTarget.reset();
    } else {
        ++m_delegatedReconnectAttempts;
        m_app.log(QStringLiteral("[DezarOdazeru] Delegate reconnect started by MdnsDeviceProvider"));
        // A copy, because _scheduleDelegatedReconnect can replace the stored target while the
        // connection is awaited.
        const ServiceInfo tried = *m_delegatedReconnectTarget;
        MdnsDeviceProvider::ConnectOptions options;
        options.origin = HttpMainConnectionOrigin::recoveryAuto;
        bool ok = false;
        try {
            ok = co_await m_app.m_mdnsDeviceProvider->connectToDevice(tried, options);
        } catch (...) {
            // An exception is treated as an ordinary failed attempt and leads to a retry.
            ok = false;
        }
        if (!self)
            co_return;
        // The path may have become usable by other means during the wait, which counts as success
        // too.
        if (ok || m_app.isHttpMainPathUsable()) {
            // A newer target reported meanwhile stays for its own attempt.
            if (!m_delegatedReconnectTarget || _isSameDelegatedTarget(*m_delegatedReconnectTarget, tried)) {
                m_delegatedReconnectTarget.reset();
                m_delegatedReconnectAttempts = 0;
            }
        } else {
            retry = true;
        }
    }
    // Both flags go down before the signal and the retry, so what follows finds no run in
    // progress.
    m_isDelegatedReconnectRunning = false;
    m_app.m_isReconnectInProgress = false;
    Q_EMIT m_app.reconnectWorkflowFinished();
    if (retry)
        _retryDelegatedReconnectLater();
}

void MyAppConnectivity::_retryDelegatedReconnectLater()
{
    // Any earlier timer is dropped first, so there is one pending retry at most and the delay
    // starts over.
    dropTimer(m_delegatedReconnectRetryTimer);
    m_delegatedReconnectRetryTimer = new QTimer(&m_app);
    m_delegatedReconnectRetryTimer->setSingleShot(true);
    m_delegatedReconnectRetryTimer->setInterval(m_app.m_options.timings.delegatedReconnectRetry);
    QObject::connect(m_delegatedReconnectRetryTimer, &QTimer::timeout, &m_app, [this] {
        // Deleted later because its own signal is still running. The pointer is cleared before the
        // run starts, as that run may arm a new timer through the same member.
        m_delegatedReconnectRetryTimer->deleteLater();
        m_delegatedReconnectRetryTimer = nullptr;
        if (!m_app.m_disposed)
            runDetached(_runDelegatedReconnectIfPossible(), QStringLiteral("delegated reconnect"));
    });
    m_delegatedReconnectRetryTimer->start();
}

// ---- the firmware-too-old notice ----

void MyAppConnectivity::_handleApiCompatibilityEvent(const HttpApiCompatibilityEvent &event)
{
    // The snack bar is shown on the root navigator, so without a visible one the event is only
    // logged and not kept for later.
    if (m_app.m_disposed || !m_app.m_rootNavigator || !m_app.m_rootNavigator->isVisible()) {
        m_app.log(compatibilityLine(QStringLiteral("[ApiCompatibility] snack bar skipped: messenger is not ready "), event));
        return;
    }
    m_app.log(compatibilityLine(QStringLiteral("[ApiCompatibility] show firmware snack bar: "), event));
    // Snack bars already in the window are dismissed first, so repeated events do not pile up
    // notices.
    for (SnackBar *shown : m_app.m_rootNavigator->window()->findChildren<SnackBar *>())
        shown->dismiss();
    SnackBar::show(m_app.m_rootNavigator, S::of(m_app.m_rootNavigator).deviceFirmwareTooOldForFeature(), QString(), {},
                   int(m_app.m_options.timings.firmwareNotice.count()));
}
