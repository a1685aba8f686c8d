#include "remotertc/remote_control_manager.h"

#include "core/utils/log_utils.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/app_dialog.h"
#include "providers/mdns_device_provider.h"
#include "remotertc/providers/remote_control_provider.h"
#include "remotertc/remote_display_mode.h"
#include "remotertc/screens/remote_control_screen.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTimer>

#include <exception>

namespace {

bool mounted(const QPointer<QWidget> &context)
{
    return context && context->window() && !context->window()->isHidden();
}

} // namespace

RemoteControlManager &RemoteControlManager::instance()
{
    static RemoteControlManager manager;
    return manager;
}

QCoro::Task<> RemoteControlManager::waitFor(std::shared_ptr<RestoreWait> wait)
{
    while (!wait->done)
        co_await QCoro::sleepFor(std::chrono::milliseconds(16));
}

QCoro::Task<> RemoteControlManager::startRemoteControl(QWidget *contextWidget)
{
    QPointer<QWidget> context(contextWidget);
    if (_isRemoteControlRouteActive) {
        LogUtils::d(QStringLiteral("RemoteControlManager: remote control already active, duplicate start ignored"));
        co_return;
    }
    if (_displayRestoreFuture) {
        co_await waitFor(_displayRestoreFuture);
        if (!mounted(context) || _isRemoteControlRouteActive)
            co_return;
    }
    if (!context)
        co_return;
    auto *provider = AppScope::find<RemoteControlProvider>(context);
    if (!provider) {
        _showProviderMissingDialog(context);
        co_return;
    }
    QPointer<MdnsDeviceProvider> devices = AppScope::find<MdnsDeviceProvider>(context);
    if (devices) {
        const bool ok = co_await devices->realtime().ensureRealtimeSession(QStringLiteral("remote_control_start"));
        if (!ok) {
            if (mounted(context))
                _showDeviceNotConnectedDialog(context);
            co_return;
        }
        if (!mounted(context)) {
            if (devices)
                co_await devices->realtime().releaseRealtimeSession(QStringLiteral("remote_control_context_disposed"));
            co_return;
        }
    }
    if (WebSocketService::instance().status() != WebSocketConnectionStatus::connected) {
        if (devices)
            co_await devices->realtime().releaseRealtimeSession(QStringLiteral("remote_control_websocket_unavailable"));
        if (mounted(context))
            _showDeviceNotConnectedDialog(context);
        co_return;
    }
    if (!mounted(context)) {
        if (devices)
            co_await devices->realtime().releaseRealtimeSession(QStringLiteral("remote_control_context_disposed"));
        co_return;
    }

    _isRemoteControlRouteActive = true;
    std::exception_ptr failure;
    try {
        _prepareRemoteDisplayMode();
        if (mounted(context)) {
            const auto builder = pageBuilder ? pageBuilder : [] { return static_cast<QWidget *>(new RemoteControlScreen); };
            const RouteFuture closed = AppNavigator::push(context, builder,
                                                          AppPushOptions()
                                                              .withChrome(AppRouteChrome::immersive)
                                                              .withRootNavigator(true)
                                                              .withSettings({QStringLiteral("remote_control"), {}}));
            co_await closed;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (devices)
        co_await devices->realtime().releaseRealtimeSession(QStringLiteral("remote_control_exit"));
    auto restore = std::make_shared<RestoreWait>();
    if (mounted(context)) {
        QCoro::Task<> wait = _waitForDisplayRestore(context);
        _displayRestoreFuture = restore;
        _isRemoteControlRouteActive = false;
        co_await std::move(wait);
    } else {
        _displayRestoreFuture = restore;
        _isRemoteControlRouteActive = false;
    }
    restore->done = true;
    if (_displayRestoreFuture == restore)
        _displayRestoreFuture.reset();
    if (failure)
        std::rethrow_exception(failure);
}

void RemoteControlManager::_prepareRemoteDisplayMode()
{
    RemoteDisplayMode::current().requestLandscape();
}

QCoro::Task<> RemoteControlManager::_waitForDisplayRestore(QWidget *contextWidget)
{
    QPointer<QWidget> context(contextWidget);
    RemoteDisplayMode &mode = RemoteDisplayMode::current();
    if (!mode.followsOrientationRequests())
        co_return; // the desktop window never turned
    QElapsedTimer watch;
    watch.start();
    int portrait = 0;
    std::optional<QSizeF> last;
    for (;;) {
        if (watch.elapsed() >= 2500) {
            LogUtils::d(QStringLiteral("RemoteControlManager: display restore wait timed out after %1ms, size=%2x%3")
                            .arg(watch.elapsed())
                            .arg(last ? last->width() : 0)
                            .arg(last ? last->height() : 0));
            co_return;
        }
        if (!mounted(context))
            co_return;
        last = mode.windowSize(context);
        if (last && last->height() >= last->width()) {
            if (++portrait >= 2 && watch.elapsed() >= 250)
                co_return;
        } else {
            portrait = 0;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(16));
    }
}

void RemoteControlManager::_showDeviceNotConnectedDialog(QWidget *context)
{
    const S &s = S::of(context);
    AppDialogSpec spec;
    spec.title = QStringLiteral("⚠ ") + s.remoteControlDeviceNotConnected();
    spec.message = s.remoteControlPleaseConnectFirst();
    spec.actions = {{s.confirm(), true, AppDialogAction::Kind::primary}};
    spec.settings = RouteSettings{QStringLiteral("remote_control_device_not_connected"), {}};
    showAppDialog(context, spec);
}

void RemoteControlManager::_showProviderMissingDialog(QWidget *context)
{
    const S &s = S::of(context);
    AppDialogSpec spec;
    spec.title = s.remoteControlConfigError();
    spec.message = s.remoteControlProviderNotRegistered();
    spec.actions = {{s.confirm(), true, AppDialogAction::Kind::primary}};
    spec.settings = RouteSettings{QStringLiteral("remote_control_provider_missing"), {}};
    showAppDialog(context, spec);
}
