/*
 * Shows, times out and removes the root's connecting dialog, and explains a failed reconnect once
 * the dialog is out of the way. Showing pushes one route and starts a timeout; hiding is a request
 * carried out on a later event-loop turn and retried while the route cannot be dismissed. The push
 * continuation is where the dialog's state is finally reset, whether the user or the code closed
 * it. Provider changes enter through _handleProviderStateChange, which turns them into hides, new
 * timeouts, poll starts or stops, and failure feedback. Coroutines hold a QPointer to the root and
 * test it after a wait, since the root may be gone by then.
 */
#include "my_app.h"

#include "my_app_p.h"

#include "kit/navigation/navigator.h"
#include "kit/navigation/route_dismissal.h"
#include "core/utils/task_utils.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "screens/device_add/connection_diagnostic_bottom_sheet.h"
#include "screens/root/connecting_dialog.h"
#include "kit/widgets/common/app_dialog.h"
#include "providers/connection_diagnostic_utils.h"
#include "providers/dac_device_provider.h"
#include "providers/device_provider.h"
#include "providers/device_status_message_extension.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

// Takes the pointer by reference so that the member itself becomes null, which other code reads as
// "no timer pending". deleteLater instead of delete matters because timeout handlers drop their
// own timer while its signal is still being delivered.
void dropTimer(QTimer *&timer)
{
    if (!timer)
        return;
    timer->stop();
    timer->deleteLater();
    timer = nullptr;
}

namespace {

// The card colour the root gives the connecting dialog.
constexpr QRgb kConnectingDialogBackground = 0xFF2A2A2A;

} // namespace

// The dialog sits inside a holder widget, so it is searched for below the page. Null while there
// is no route or the route has no page.
QWidget *MyApp::connectingDialogView() const
{
    if (!m_connectingDialogRoute || !m_connectingDialogRoute->page())
        return nullptr;
    return m_connectingDialogRoute->page()->findChild<ConnectingDialog *>();
}

void MyApp::showGlobalConnectingDialog()
{
    if (m_disposed)
        return;
    // A device being picked by hand takes precedence: the request to show turns into a request to
    // hide whatever is already up.
    if (_isManualDeviceSelectionActive()) {
        hideGlobalConnectingDialog();
        return;
    }
    if (m_isCheckingForUpdateOnStartup) {
        log(QStringLiteral("[ConnectingDialog] 更新检测进行中，跳过显示连接弹窗"));
        return;
    }
    // Runs before the visibility check, so the diagnostic sheet goes away even when the connecting
    // dialog is already showing.
    ConnectionDiagnosticBottomSheet::dismissIfVisible();
    // A repeated show keeps the running dialog and does not restart its timeout.
    if (m_isConnectingDialogVisible || !m_rootNavigator)
        return;
    // Set before the push, so a second call cannot push another route, and before the timeout is
    // scheduled, because the scheduler returns early while this is false.
    m_isConnectingDialogVisible = true;
    // Clears what an earlier dialog left behind. A successful dismissal leaves the scheduled flag
    // true, and with it still set no hide of the new dialog would ever be queued.
    m_connectingDialogHideRequested = false;
    m_connectingDialogHideScheduled = false;
    dropTimer(m_connectingDialogHideRetryTimer);
    m_connectingDialogHideRetryCount = 0;
    _scheduleConnectingDialogTimeout(_isRecoveryActive());

    // The page builder and the message callback can be called after the root has been destroyed,
    // so they go through this guard and fall back to an empty holder or an empty text.
    QPointer<MyApp> self(this);
    auto *route = new DialogRoute(
        [self]() -> QWidget * {
            auto *holder = new QWidget;
            if (!self)
                return holder;
            auto *dialog = new ConnectingDialog([self] { return self ? self->_resolveConnectingDialogMessage() : QString(); },
                                                QColor::fromRgba(kConnectingDialogBackground), holder);
            dialog->watch(self->m_deviceProvider);
            dialog->watch(self->m_mdnsDeviceProvider);
            auto *layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(dialog, 0, Qt::AlignCenter);
            return holder;
        },
        true, {QStringLiteral("/connecting"), {}});
    // Stored before the push so that a queued hide can find the route.
    m_connectingDialogRoute = route;
    QPointer<Route> routeGuard(route);
    m_rootNavigator->push(route).then(this, [this, routeGuard](const QVariant &result) {
        if (m_disposed)
            return;
        // The code's own dismissal passes true; any other result counts as closed by the user.
        // Raising the generation makes workflows holding the old number stale, and the running
        // automatic HTTP attempt is cancelled explicitly.
        if (result != QVariant(true)) {
            // The user closed it: every automatic workflow gives up.
            ++m_httpAutoConnectWorkflowGeneration;
            m_pendingStartupAutoConnectFailureRedirect = false;
            m_mdnsDeviceProvider->cancelActiveAutomaticHttpConnection(QStringLiteral("global_connecting_dialog_dismissed"));
            ConnectionDiagnosticBottomSheet::dismissIfVisible();
            log(QStringLiteral("[DezarOdazeru] 用户取消全局自动连接流程"));
        }
        // Resets the shared state unless a newer dialog has replaced this route; a late completion
        // of an old route must not mark the new dialog as hidden or stop its timers.
        if (m_connectingDialogRoute == routeGuard || !m_connectingDialogRoute) {
            m_isConnectingDialogVisible = false;
            m_connectingDialogHideRequested = false;
            m_connectingDialogHideScheduled = false;
            m_connectingDialogRoute = nullptr;
            dropTimer(m_connectingDialogTimeoutTimer);
            dropTimer(m_connectingDialogHideRetryTimer);
            m_connectingDialogHideRetryCount = 0;
        }
    });
}

// Picks the text by precedence: recovery, WebSocket reconnecting, HTTP connecting, scanning, then
// WebSocket connecting. When none of these applies, the generic connecting text is used, as right
// after a show before any provider has reported progress.
QString MyApp::_resolveConnectingDialogMessage() const
{
    const S &s = S::of(this);
    if (m_deviceProvider->isRecovering()) {
        if (const std::optional<DeviceStatusMessageData> status = m_deviceProvider->recoveryStatusMessage())
            return DeviceStatusMessageExtension::toLocalizedString(*status, this);
        return s.deviceRestoringConnection();
    }
    const WebSocketConnectionStatus wsStatus = m_deviceProvider->webSocketStatus();
    if (wsStatus == WebSocketConnectionStatus::reconnecting)
        return m_deviceProvider->webSocketStatusText();
    if (m_mdnsDeviceProvider->isConnecting())
        return m_mdnsDeviceProvider->connectionStatusText();
    if (m_deviceProvider->isScanning())
        return s.deviceScanningDevices();
    if (wsStatus != WebSocketConnectionStatus::connecting)
        return s.deviceConnecting();
    return m_deviceProvider->webSocketStatusText();
}

// Replaces any running timeout, so the limit counts from the latest call. With the default timings
// that is 45 s during recovery and 15 s otherwise. The force flag lets a caller ask for the long
// limit without relying on the recovery check here.
void MyApp::_scheduleConnectingDialogTimeout(bool forceRecoveryTimeout)
{
    // Dropped before the visibility check, so a call while no dialog is up simply cancels the old
    // timeout.
    dropTimer(m_connectingDialogTimeoutTimer);
    if (!m_isConnectingDialogVisible || m_disposed)
        return;
    const bool recovery = forceRecoveryTimeout || _isRecoveryActive();
    const std::chrono::milliseconds limit =
        recovery ? m_options.timings.connectingDialogRecoveryTimeout : m_options.timings.connectingDialogTimeout;
    const QString label = recovery ? QStringLiteral("恢复态") : QStringLiteral("常规");
    m_connectingDialogTimeoutTimer = new QTimer(this);
    m_connectingDialogTimeoutTimer->setSingleShot(true);
    m_connectingDialogTimeoutTimer->setInterval(limit);
    // Label and limit are captured by value, so the log names the limit this timer was started
    // with even if recovery has begun or ended since. The cast truncates to whole seconds: 15000
    // ms is logged as 15, and a shortened 200 ms as 0.
    connect(m_connectingDialogTimeoutTimer, &QTimer::timeout, this, [this, label, limit] {
        dropTimer(m_connectingDialogTimeoutTimer);
        if (!m_isConnectingDialogVisible || m_disposed)
            return;
        log(QStringLiteral("[ConnectingDialog] ") + label + QStringLiteral(" 超时")
            + QString::number(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + QStringLiteral("秒自动关闭"));
        hideGlobalConnectingDialog();
        // Goes straight to the immediate feedback, not the deferring variant, so the user gets an
        // explanation at the timeout even if recovery is still running.
        if (WebSocketService::instance().status() != WebSocketConnectionStatus::connected && !ConnectionDiagnosticBottomSheet::isVisible())
            runDetached(_showReconnectFailureFeedbackNow(), QStringLiteral("reconnect failure feedback"));
    });
    m_connectingDialogTimeoutTimer->start();
}

// Returns before the dialog is gone. Several calls in one turn collapse into a single queued
// attempt; code that needs the dialog gone must wait through _ensureGlobalConnectingDialogHidden.
void MyApp::hideGlobalConnectingDialog()
{
    if (!m_isConnectingDialogVisible)
        return;
    m_connectingDialogHideRequested = true;
    if (m_connectingDialogHideScheduled)
        return;
    m_connectingDialogHideScheduled = true;
    // After the next frame, so that a hide asked in the same frame as the show finds the route pushed.
    QTimer::singleShot(0, this, [this] {
        m_connectingDialogHideScheduled = false;
        if (!m_isConnectingDialogVisible)
            return;
        bool closed = false;
        if (!m_rootNavigator || !m_connectingDialogRoute || m_disposed) {
            log(QStringLiteral("[ConnectingDialog] Dismiss deferred: navigator/dialog route not ready"));
        } else if (!m_connectingDialogRoute->isActive()) {
            log(QStringLiteral("[ConnectingDialog] Dismiss deferred: dialog route not active"));
        } else {
            // Read before the dismissal, which changes the answer.
            const bool wasCurrent = m_connectingDialogRoute->isCurrent();
            closed = dismissRouteExactly(m_rootNavigator, m_connectingDialogRoute, true);
            if (closed) {
                // Set again on purpose: the dialog still counts as visible until the push
                // continuation runs, and this keeps further hide calls from dismissing the same
                // route twice. The continuation or the next show clears it.
                m_connectingDialogHideScheduled = true;
                dropTimer(m_connectingDialogTimeoutTimer);
                dropTimer(m_connectingDialogHideRetryTimer);
                m_connectingDialogHideRetryCount = 0;
                log(QStringLiteral("[ConnectingDialog] Dismissed exact route (wasCurrent=")
                    + (wasCurrent ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"));
            } else {
                log(QStringLiteral("[ConnectingDialog] Dismiss deferred: dialog route unavailable"));
            }
        }
        // The request flag is checked again because a completed route clears it, and then there is
        // nothing left to retry.
        if (!closed && m_connectingDialogHideRequested && m_isConnectingDialogVisible)
            _retryHideGlobalConnectingDialog();
    });
}

// Allows one pending retry at a time and a limited number per dialog. With the defaults, the first
// attempt is followed by up to 10 retries at 16 ms intervals, so roughly 160 ms in total. After
// that the dialog stays until its timeout, a later hide call or the route's own completion.
void MyApp::_retryHideGlobalConnectingDialog()
{
    if (m_connectingDialogHideRetryTimer)
        return;
    if (m_connectingDialogHideRetryCount >= m_options.timings.hideRetryLimit) {
        log(QStringLiteral("[ConnectingDialog] Dismiss retry limit reached; waiting for timeout or route completion"));
        return;
    }
    ++m_connectingDialogHideRetryCount;
    m_connectingDialogHideRetryTimer = new QTimer(this);
    m_connectingDialogHideRetryTimer->setSingleShot(true);
    m_connectingDialogHideRetryTimer->setInterval(m_options.timings.hideRetry);
    connect(m_connectingDialogHideRetryTimer, &QTimer::timeout, this, [this] {
        dropTimer(m_connectingDialogHideRetryTimer);
        if (!m_disposed && m_connectingDialogHideRequested && m_isConnectingDialogVisible)
            hideGlobalConnectingDialog();
    });
    m_connectingDialogHideRetryTimer->start();
}

// Asks for the hide and then polls the visible flag, by default 10 times 50 ms, so at most about
// 500 ms. It returns after that even if the dialog is still up; callers get no result and must not
// assume success.
QCoro::Task<> MyApp::_ensureGlobalConnectingDialogHidden()
{
    if (!m_isConnectingDialogVisible)
        co_return;
    QPointer<MyApp> self(this);
    hideGlobalConnectingDialog();
    const int steps = m_options.timings.hideSettleSteps;
    const std::chrono::milliseconds step = m_options.timings.hideSettleStep;
    for (int i = 0; i < steps; ++i) {
        // The guard comes first: after the sleep the members may no longer exist.
        if (!self || !m_isConnectingDialogVisible)
            co_return;
        co_await _sleep(step);
    }
}

// Leaves the dialog up while a recovery or an HTTP connect is still running, unless manual
// selection has taken over.
void MyApp::_maybeHideGlobalConnectingDialog()
{
    if (_isManualDeviceSelectionActive() || (!m_deviceProvider->isRecovering() && !m_mdnsDeviceProvider->isConnecting()))
        hideGlobalConnectingDialog();
}

bool MyApp::_shouldSuppressGlobalConnectingDialog() const
{
    if (_isManualDeviceSelectionActive())
        return true;
    // Recovery is tested before the connecting states, so a recovery that is also connecting still
    // gets the dialog, while an ordinary connect in progress suppresses it.
    if (m_deviceProvider->isRecovering())
        return false;
    return m_deviceProvider->isConnecting() || m_mdnsDeviceProvider->isConnecting();
}

// ---- reconnect-failure feedback ----

QCoro::Task<> MyApp::_showReconnectFailureFeedback()
{
    if (_isManualDeviceSelectionActive()) {
        ConnectionDiagnosticBottomSheet::dismissIfVisible();
        co_return;
    }
    // An explicit false is required; a probe that has not produced a result yet compares unequal
    // and does not defer the feedback.
    if (m_deviceProvider->isRecovering() || WebSocketService::instance().lastProbeReachable() == std::optional<bool>(false)) {
        _deferReconnectFailureFeedback();
        co_return;
    }
    co_await _showReconnectFailureFeedbackNow();
}

void MyApp::_deferReconnectFailureFeedback()
{
    if (m_isReconnectFailureFeedbackDeferred)
        return;
    // Set before the coroutine starts, so further failures during the wait join this one and do
    // not start a second poll loop.
    m_isReconnectFailureFeedbackDeferred = true;
    runDetached(_waitForRecoveryAndShowReconnectFailure(), QStringLiteral("deferred reconnect feedback"));
}

// Sleeps first and then looks, by default every 200 ms, and goes on while the socket is failed and
// recovery is running. If the deferral came from an unreachable probe without recovery, the loop
// ends after the first sleep and the feedback follows.
QCoro::Task<> MyApp::_waitForRecoveryAndShowReconnectFailure()
{
    QPointer<MyApp> self(this);
    WebSocketService &ws = WebSocketService::instance();
    while (true) {
        co_await _sleep(m_options.timings.recoveryFeedbackPoll);
        if (!self || m_disposed || !m_isAppInForeground)
            break;
        if (!(ws.status() == WebSocketConnectionStatus::failed && m_deviceProvider->isRecovering()))
            break;
    }
    if (!self)
        co_return;
    // Cleared on every way out where the root still exists, including going to the background;
    // otherwise no later failure could be deferred again.
    m_isReconnectFailureFeedbackDeferred = false;
    if (!m_disposed && m_isAppInForeground && ws.status() == WebSocketConnectionStatus::failed && !m_deviceProvider->isRecovering()) {
        hideGlobalConnectingDialog();
        co_await _showReconnectFailureFeedbackNow();
    }
}

QCoro::Task<> MyApp::_showReconnectFailureFeedbackNow()
{
    if (!m_rootNavigator || ConnectionDiagnosticBottomSheet::isVisible())
        co_return;
    QPointer<MyApp> self(this);
    co_await _ensureGlobalConnectingDialogHidden();
    // Everything is checked again because hiding may have taken up to half a second, in which the
    // app can leave the foreground, another sheet can open or the connection can come back.
    if (!self || m_disposed || !m_isAppInForeground || ConnectionDiagnosticBottomSheet::isVisible()
        || WebSocketService::instance().status() == WebSocketConnectionStatus::connected)
        co_return;
    // The failure explained, with a reconnect action.
    ConnectionDiagnosticBottomSheet::show(m_rootNavigator,
                                          ConnectionDiagnosticUtils::buildDescription(m_rootNavigator, WebSocketService::instance()),
                                          [self] {
                                              if (self && !self->m_disposed)
                                                  self->handleReconnectAction();
                                          });
}

void MyApp::handleReconnectAction()
{
    runDetached(_performReconnect(), QStringLiteral("manual reconnect"));
}

// Tries the current device, or the last known one when there is none. The UI-ready wait comes
// before the checks, so they see the state at the moment the work really starts.
QCoro::Task<> MyApp::_performReconnect()
{
    QPointer<MyApp> self(this);
    co_await _waitForUiReady();
    if (!self || m_disposed || !m_isAppInForeground || _isManualDeviceSelectionActive())
        co_return;
    if (m_isReconnectInProgress) {
        log(QStringLiteral("[DezarOdazeru] Manual reconnect skipped: reconnect in progress"));
        co_return;
    }
    // Set before the dialog and the first connect await, so a second tap during the connect is
    // skipped by the check above.
    m_isReconnectInProgress = true;
    showGlobalConnectingDialog();
    std::exception_ptr failure;
    try {
        if (!m_mdnsDeviceProvider->currentDevice()) {
            co_await m_mdnsDeviceProvider->connectToLastDevice(HttpMainConnectionOrigin::manualReconnect);
        } else {
            log(QStringLiteral("[DezarOdazeru] Manual reconnect via HTTP main connection"));
            MdnsDeviceProvider::ConnectOptions options;
            options.origin = HttpMainConnectionOrigin::manualReconnect;
            // Lets the user's request take over from an automatic connection that may be under
            // way.
            options.preemptAutomaticConnection = true;
            co_await m_mdnsDeviceProvider->connectToDevice(*m_mdnsDeviceProvider->currentDevice(), options);
        }
    } catch (...) {
        // Kept instead of passed on at once, so the dialog is hidden, the flag cleared and the
        // finished signal sent on failure too; the exception is rethrown afterwards.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    hideGlobalConnectingDialog();
    m_isReconnectInProgress = false;
    Q_EMIT reconnectWorkflowFinished();
    if (failure)
        std::rethrow_exception(failure);
}

// Called when recovery ends. The dialog is hidden in each foreground case, but only a failed
// socket leads to feedback; connected, disconnected and still-connecting states stay silent.
void MyApp::_handleRecoveryCompleted()
{
    if (!m_isAppInForeground)
        return;
    const WebSocketConnectionStatus status = WebSocketService::instance().status();
    hideGlobalConnectingDialog();
    if (status == WebSocketConnectionStatus::connected || status == WebSocketConnectionStatus::disconnected)
        return;
    if (!ConnectionDiagnosticBottomSheet::isVisible() && status == WebSocketConnectionStatus::failed)
        runDetached(_showReconnectFailureFeedbackNow(), QStringLiteral("reconnect failure feedback"));
}

// Compares the new state with remembered values, so that manual takeover and the start and end of
// recovery are acted on once per change, however often the providers notify.
void MyApp::_handleProviderStateChange()
{
    if (m_disposed)
        return;
    const bool manual = _isManualDeviceSelectionActive();
    if (manual != m_wasManualDeviceSelectionActive) {
        m_wasManualDeviceSelectionActive = manual;
        // Raised both when manual selection begins and when it ends, so an automatic workflow
        // started on either side of the change is recognised as outdated.
        ++m_httpAutoConnectWorkflowGeneration;
        if (manual) {
            m_pendingStartupAutoConnectFailureRedirect = false;
            hideGlobalConnectingDialog();
            ConnectionDiagnosticBottomSheet::dismissIfVisible();
            log(QStringLiteral("[DezarOdazeru] 手动设备选择已接管HTTP连接流程"));
        }
    }
    _syncQuickAppsForCurrentDevice();
    const bool usable = isHttpMainPathUsable();
    // A connected DAC is enough to close the dialog, even without a usable HTTP path to the
    // player.
    if (m_isConnectingDialogVisible && m_isAppInForeground && (usable || m_dacDeviceProvider->isConnected()))
        hideGlobalConnectingDialog();
    if (usable)
        _startCurrentPlayingHttpPolling(QStringLiteral("provider_state_connected"));
    else
        _stopCurrentPlayingHttpPolling(QStringLiteral("provider_state_disconnected"));
    // The start of recovery switches to the long timeout once. Outside recovery, each notification
    // restarts the normal one while the dialog is up: with 15 s, a change at second 10 moves the
    // timeout to second 25.
    const bool recovery = _isRecoveryActive();
    if (recovery && !m_wasRecoveryActive)
        _scheduleConnectingDialogTimeout(true);
    if (!recovery && m_wasRecoveryActive)
        _handleRecoveryCompleted();
    else if (!recovery && !m_wasRecoveryActive && m_isConnectingDialogVisible)
        _scheduleConnectingDialogTimeout();
    // Updated last, since the branches above need the previous value to detect the change.
    m_wasRecoveryActive = recovery;
}
