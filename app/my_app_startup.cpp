/*
 * Takes the root from its first visible screen to a connected device. Once the consent step
 * passes, the UI counts as ready; that starts the providers, the auto-connect to the last device
 * and the update check as detached tasks. A failed auto-connect ends on the Device tab, at once in
 * the foreground or after the next resume through a pending flag. Flags on the root keep the steps
 * from running twice, and since the root can be destroyed or disposed during a wait, the
 * coroutines hold a QPointer to it and check again afterwards.
 */
#include "my_app.h"

#include "my_app_connectivity.h"
#include "my_app_p.h"

#include "kit/navigation/navigator.h"
#include "core/services/privacy_consent_service.h"
#include "core/utils/memory_release.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/version_service.h"
#include "generated/l10n/app_localizations.h"
#include "screens/device_add/connection_diagnostic_bottom_sheet.h"
#include "screens/privacy/privacy_consent_dialog.h"
#include "screens/settings/update_dialog.h"
#include "screens/shell/main_tab_view.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/dac_device_provider.h"
#include "providers/device_provider.h"
#include "providers/locale_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/quick_apps_provider.h"
#include "providers/theme_provider.h"
#include "core/services/update_download_provider.h"
#include "providers/volume_slider_settings_provider.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <exception>

// May be called repeatedly: calls are ignored while the consent step runs and after the UI is
// ready. The flag is set before the coroutine starts, so a call made from inside that step is
// ignored too.
void MyApp::markUiReady(bool isInitialDeviceSetup)
{
    if (m_uiReady || m_isContinuingStartup || m_disposed)
        return;
    m_isContinuingStartup = true;
    runDetached(_continueStartupAfterPrivacyConsent(isInitialDeviceSetup), QStringLiteral("startup consent step"));
}

// If consent is not given or cannot be asked for yet, the UI stays not ready and the running flag
// is cleared, so a later markUiReady starts over.
QCoro::Task<> MyApp::_continueStartupAfterPrivacyConsent(bool isInitialDeviceSetup)
{
    QPointer<MyApp> self(this);
    std::exception_ptr failure;
    try {
        PrivacyConsentService consent;
        bool goOn = true;
        if (consent.shouldShowForInitialDeviceSetup(isInitialDeviceSetup)) {
            if (!m_rootNavigator || !m_rootNavigator->isVisible()) {
                // No overlay to ask on yet: a later hand-over asks again.
                goOn = false;
            } else {
                // Declining asks the app to close (the exit request ends the root).
                goOn = co_await runPrivacyConsentStep(m_rootNavigator, isInitialDeviceSetup, consent);
            }
        }
        if (goOn && self && !self->m_disposed && !self->m_uiReady) {
            // Set before the signal, so a slot that reads it sees the new state.
            m_uiReady = true;
            Q_EMIT uiReadyReached();
            _startDeferredStartupWork();
            runDetached(_checkForUpdateOnStartup(), QStringLiteral("startup update check"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Between them, these two tests clear the flag unless the root is gone, or was disposed before
    // the UI became ready.
    if (self && !self->m_disposed && !self->m_uiReady)
        m_isContinuingStartup = false;
    if (self && self->m_uiReady)
        m_isContinuingStartup = false;
    // Rethrown only after the flag is cleared; otherwise one failure would block each later
    // attempt.
    if (failure)
        std::rethrow_exception(failure);
}

// Runs once per root. The settings loads and listener calls come before the providers' initialize
// calls. The detached tasks are not awaited, so none may rely on another having finished.
void MyApp::_startDeferredStartupWork()
{
    if (m_hasStartedDeferredStartupWork)
        return;
    m_hasStartedDeferredStartupWork = true;
    log(QStringLiteral("[StartupTiming] Deferred startup work started after first frame"));
    m_themeProvider->loadTheme();
    m_localeProvider->_loadLocale();
    m_volumeSliderSettingsProvider->loadSettings();
    m_connectivity->_attachProviderListeners();
    m_connectivity->_listenToWebSocketStatus();
    runDetached(m_deviceProvider->initialize(), QStringLiteral("DeviceProvider initialize"));
    runDetached(m_mdnsDeviceProvider->initialize(), QStringLiteral("MdnsDeviceProvider initialize"));
    runDetached(m_updateDownloadProvider->initialize(), QStringLiteral("UpdateDownloadProvider initialize"));
    runDetached(m_dacDeviceProvider->initialize(), QStringLiteral("DacDeviceProvider initialize"));
    runDetached(m_connectivity->_initConnectivity(), QStringLiteral("connectivity monitoring"));
    runDetached(_autoConnectOnStartupWhenUiReady(), QStringLiteral("startup auto-connect"));
}

QCoro::Task<> MyApp::_autoConnectOnStartupWhenUiReady()
{
    QPointer<MyApp> self(this);
    co_await _waitForUiReady();
    // Members may be read only after self has been tested; the order of the two conditions matters
    // after each wait.
    if (!self || m_disposed)
        co_return;
    co_await _sleep(m_options.timings.autoConnectUiDelay);
    if (!self || m_disposed)
        co_return;
    co_await _autoConnectOnStartup();
    if (!self)
        co_return;
    // What start-up and the first screens' reads (lists, covers) allocated and let go of goes
    // back to the system once they are done.
    MemoryRelease::releaseWhenSettled(10000);
}

// Runs the start-up connection at most once: m_isFirstLaunch is cleared when the attempt is
// skipped as well as when it has run. Each stage first checks that the workflow is still current.
// If it is not, ended is set and the result step, with its possible redirect, is left out.
QCoro::Task<> MyApp::_autoConnectOnStartup()
{
    if (!m_isFirstLaunch)
        co_return;
    if (_isManualDeviceSelectionActive()) {
        m_isFirstLaunch = false;
        co_return;
    }
    // The reconnect under way owns m_isReconnectInProgress, so only the first-launch flag is
    // cleared here.
    if (m_isReconnectInProgress) {
        log(QStringLiteral("[DezarOdazeru] App startup: 已有重连进行中，跳过启动连接"));
        m_isFirstLaunch = false;
        co_return;
    }
    QPointer<MyApp> self(this);
    m_isReconnectInProgress = true;
    // Taken before the first wait, so that each later check compares against the workflow this
    // call started in.
    const int generation = m_httpAutoConnectWorkflowGeneration;
    log(QStringLiteral("[DezarOdazeru] First launch detected, checking device history"));
    bool attempted = false;
    bool succeeded = false;
    bool ended = false;       // the workflow gave up at a checkpoint
    std::exception_ptr failure;
    try {
        co_await _sleep(m_options.timings.autoConnectSettle);
        if (!self || !_isHttpAutoConnectWorkflowCurrent(generation) || _isDacSessionActive()) {
            ended = true;
        } else {
            const std::optional<QVariantMap> saved = co_await m_mdnsDeviceProvider->getLastConnectedDevice();
            if (!self || !_isHttpAutoConnectWorkflowCurrent(generation)) {
                ended = true;
            } else if (!saved) {
                // Neither attempted nor ended is set, so the result step still runs, with
                // succeeded and attempted both false.
                log(QStringLiteral("[DezarOdazeru] No device history found, will show device search on first screen"));
            } else {
                // Set before the waits, so an exception from here on is reported as an attempt
                // that failed.
                attempted = true;
                log(QStringLiteral("[DezarOdazeru] Device history found, attempting HTTP auto-connect"));
                co_await _waitForUiReady();
                if (!self || !_isHttpAutoConnectWorkflowCurrent(generation)) {
                    ended = true;
                } else {
                    showGlobalConnectingDialog();
                    succeeded = co_await m_mdnsDeviceProvider->connectToLastDevice(HttpMainConnectionOrigin::startupAuto);
                    if (!self) {
                        ended = true;
                    } else if (!_isHttpAutoConnectWorkflowCurrent(generation)) {
                        // The result step normally hides the dialog, but it is skipped once ended
                        // is set, so the dialog is hidden here.
                        co_await _ensureGlobalConnectingDialogHidden();
                        ended = true;
                    }
                }
            }
        }
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a catch handler, and the
        // result step has to wait.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // In a current workflow an exception counts as a failed connection and still goes through the
    // result step; in a superseded one it is only logged.
    if (failure) {
        log(rootlog::join(QStringLiteral("[DezarOdazeru] Auto-connect startup failed: "), errorText(failure)));
        if (!_isHttpAutoConnectWorkflowCurrent(generation))
            ended = true;
        else
            succeeded = false;
    }
    if (!ended) {
        co_await _handleStartupAutoConnectResult(succeeded, attempted);
        if (!self)
            co_return;
        if (!failure)
            log(QStringLiteral("[DezarOdazeru] Auto-connect startup completed"));
    }
    // Both flags are down before the signal goes out, so a slot can start a new reconnect straight
    // away.
    m_isFirstLaunch = false;
    m_isReconnectInProgress = false;
    Q_EMIT reconnectWorkflowFinished();
}

// Hides the connecting dialog whatever the result, then chooses between redirecting now,
// redirecting on resume and doing nothing. A manual device selection begun meanwhile wins over all
// three.
QCoro::Task<> MyApp::_handleStartupAutoConnectResult(bool succeeded, bool attempted)
{
    QPointer<MyApp> self(this);
    co_await _ensureGlobalConnectingDialogHidden();
    if (!self || m_disposed || _isManualDeviceSelectionActive())
        co_return;
    // Read after the wait, so a connection that recovered while the dialog was closing is taken
    // into account.
    const bool usable = isHttpMainPathUsable();
    if (StartupAutoConnectNavigationPolicy::shouldDeferDeviceTab(m_isAppInForeground, succeeded, attempted, usable)) {
        // Picked up by _consumePendingStartupAutoConnectFailureRedirect.
        m_pendingStartupAutoConnectFailureRedirect = true;
        log(QStringLiteral("[DezarOdazeru] Startup auto-connect failed in background; device-tab redirect deferred until resume"));
        co_return;
    }
    m_pendingStartupAutoConnectFailureRedirect = false;
    if (StartupAutoConnectNavigationPolicy::shouldOpenDeviceTab(m_isAppInForeground, succeeded, attempted, usable)) {
        m_isFirstLaunch = false;
        _redirectToDeviceTabAfterStartupAutoConnectFailure();
    }
}

void MyApp::_redirectToDeviceTabAfterStartupAutoConnectFailure()
{
    if (m_disposed || !m_isAppInForeground || _isManualDeviceSelectionActive())
        return;
    ConnectionDiagnosticBottomSheet::dismissIfVisible();
    if (!m_rootNavigator) {
        log(QStringLiteral("[DezarOdazeru] Startup auto-connect failed, but root navigator is unavailable"));
        return;
    }
    // The whole root stack becomes the shell on the Device tab.
    const QList<Route *> previous = m_rootNavigator->routes();
    // The old routes were listed before this push, so the new one is not among those removed, and
    // pushing first keeps the stack from running empty: [A, B] becomes [A, B, Device], then
    // [Device].
    m_rootNavigator->push(MainTabView::createRoute(MainTabView::device));
    for (Route *route : previous)
        m_rootNavigator->removeRoute(route);
    // Shown on a later pass of the event loop, after the route change. Conditions are tested again
    // because they may have changed, and with this as context the timer does not fire once the
    // root is destroyed.
    QTimer::singleShot(0, this, [this] {
        if (m_disposed || !m_isAppInForeground || !m_rootNavigator)
            return;
        ToastUtils::show(m_rootNavigator, S::of(m_rootNavigator).deviceAutoConnectFailedManual());
    });
}

// An early return leaves the flag as it is, so a redirect that cannot happen yet stays pending for
// the next call.
void MyApp::_consumePendingStartupAutoConnectFailureRedirect()
{
    if (!m_pendingStartupAutoConnectFailureRedirect || m_disposed || !m_isAppInForeground || _isManualDeviceSelectionActive())
        return;
    // Cleared before the decision, so one failure leads to at most one redirect, and none if the
    // connection has recovered.
    m_pendingStartupAutoConnectFailureRedirect = false;
    if (!isHttpMainPathUsable()) {
        log(QStringLiteral("[DezarOdazeru] App resumed; executing deferred device-tab redirect"));
        _redirectToDeviceTabAfterStartupAutoConnectFailure();
    } else {
        log(QStringLiteral("[DezarOdazeru] Deferred device-tab redirect cancelled; primary control recovered in background"));
    }
}

QCoro::Task<> MyApp::_checkForUpdateOnStartup()
{
    if (m_hasCheckedForUpdateOnStartup || m_isCheckingForUpdateOnStartup)
        co_return;
    // Set before the first wait and not reset here, so a second call returns at once even if this
    // check fails.
    m_hasCheckedForUpdateOnStartup = true;
    m_isCheckingForUpdateOnStartup = true;
    QPointer<MyApp> self(this);
    co_await _waitForUiReady();
    if (self && !m_disposed)
        co_await _sleep(m_options.timings.updateCheckDelay);
    if (!self)
        co_return;
    // Asked again after waits: the user may have left the app, or the root may have closed, while
    // the server was answering. The captured QPointer makes the call valid even after the root is
    // destroyed.
    auto stillShown = [self] { return self && !self->m_disposed && self->m_isAppInForeground && self->m_rootNavigator; };
    try {
        VersionService &service = VersionService::instance();
        // A build without an update server has nothing to ask at every start.
        const QString unusable = service.unusableServerReason();
        if (!unusable.isEmpty() && stillShown())
            log(QStringLiteral("[VersionCheck] Startup check skipped: ") + unusable);
        if (unusable.isEmpty() && stillShown()) {
            const AppVersionResponse response = co_await service.checkForUpdate();
            // response.data is dereferenced below only once isUsable has accepted the response.
            if (stillShown() && VersionService::isUsable(response)) {
                // Comes before needsUpdate, so an outdated download is dealt with even when no
                // update is offered.
                co_await m_updateDownloadProvider->discardTrackedDownloadIfOutdated();
                if (self && co_await service.needsUpdate(*response.data)) {
                    const bool force = co_await service.needsForceUpdate(*response.data);
                    // Two more waits have passed since the last test, and the dialog needs a live
                    // navigator.
                    if (stillShown())
                        UpdateDialog::show(m_rootNavigator, *response.data, force);
                }
            }
        }
    } catch (const std::exception &error) {
        if (self)
            log(QStringLiteral("[VersionCheck] Startup check failed: ") + QString::fromUtf8(error.what()));
    }
    if (self)
        m_isCheckingForUpdateOnStartup = false;
}

// Builds the device key from the trimmed serial field, or from the address if that is blank: sn "
// A1 " gives "sn:A1", a blank sn with address "host" gives "address:host". The prefixes keep a
// serial and an address with the same text apart.
void MyApp::_syncQuickAppsForCurrentDevice()
{
    std::optional<QString> key;
    const std::optional<ServiceInfo> &device = m_mdnsDeviceProvider->currentDevice();
    if (isHttpMainPathUsable() && device) {
        const QString sn = device->sn.value_or(QString()).trimmed();
        const QString address = device->address.trimmed();
        if (!sn.isEmpty())
            key = QStringLiteral("sn:") + sn;
        else if (!address.isEmpty())
            key = QStringLiteral("address:") + address;
    }
    // Also called with no key when the path is unusable, no device is set or both fields are
    // blank, so the provider is told that no device is active.
    m_quickAppsProvider->setActiveDevice(key);
}
