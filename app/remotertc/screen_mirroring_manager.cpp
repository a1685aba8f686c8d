#include "remotertc/screen_mirroring_manager.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/mdns_device_provider.h"
#include "remotertc/remote_control_manager.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace {

bool mounted(const QPointer<QWidget> &context)
{
    return context && context->window() && !context->window()->isHidden();
}

// The loading card: black at 87 %, the cyan loading figure and the text in white.
class LoadingCard final : public QWidget {
public:
    explicit LoadingCard(const QString &text)
    {
        setObjectName(QStringLiteral("screen-mirroring-loading-dialog"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(32, 28, 32, 24);
        column->setSpacing(20);
        column->addWidget(new GifLoadingWidget(45, QColor(0x00, 0xBC, 0xD4), 800, this), 0, Qt::AlignCenter);
        auto *label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("screen-mirroring-loading-text"));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        setTextColour(label, Qt::white);
        column->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, QColor(0, 0, 0, int(0.87 * 255)));
    }
};

} // namespace

ScreenMirroringManager &ScreenMirroringManager::instance()
{
    static ScreenMirroringManager manager;
    return manager;
}

bool ScreenMirroringManager::launchTimerRunning() const
{
    return _launchTimeoutTimer && _launchTimeoutTimer->isActive();
}

void ScreenMirroringManager::cancelLaunchTimer()
{
    if (_launchTimeoutTimer)
        _launchTimeoutTimer->stop();
    _launchTimeoutTimer.reset();
}

QCoro::Task<> ScreenMirroringManager::startScreenMirroring(QWidget *contextWidget, QString appName, std::optional<QString> displayName)
{
    QPointer<QWidget> context(contextWidget);
    if (!context)
        co_return;
    const S &s = S::of(context);
    if (appName.isEmpty()) {
        std::exception_ptr failure;
        try {
            co_await RemoteControlManager::instance().startRemoteControl(context);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const QString error = errorText(failure);
            LogUtils::e(QStringLiteral("ScreenMirroringManager: 启动同屏失败: ") + error);
            if (mounted(context))
                ToastUtils::show(context, S::of(context).toastScreenMirroringFailed(error), 2000);
        }
        co_return;
    }
    QPointer<MdnsDeviceProvider> devices = AppScope::find<MdnsDeviceProvider>(context);
    if (!devices) {
        ToastUtils::show(context, s.deviceNotConnectedPleaseTryAgain(), 2000);
        co_return;
    }
    const bool ready = co_await devices->realtime().ensureRealtimeSession(QStringLiteral("screen_mirroring_start"));
    if (!mounted(context)) {
        if (devices)
            co_await devices->realtime().releaseRealtimeSession(QStringLiteral("screen_mirroring_context_disposed"));
        co_return;
    }
    if (!ready) {
        ToastUtils::show(context, S::of(context).deviceNotConnectedPleaseTryAgain(), 2000);
        co_return;
    }
    const QString name = displayName.value_or(appName);
    _setupCallbacks(context, name);
    _showLoadingDialog(context, S::of(context).launchingApp(name));
    std::exception_ptr failure;
    try {
        _launchResultReceived = false;
        cancelLaunchTimer();
        bool sent = false;
        if (devices)
            sent = sendLaunchCommand ? co_await sendLaunchCommand(*devices, appName) : co_await devices->remoteCommands().sendStreamingAppLaunchCommand(appName);
        if (!mounted(context)) {
            if (devices)
                co_await devices->realtime().releaseRealtimeSession(QStringLiteral("screen_mirroring_context_disposed"));
            co_return;
        }
        if (sent) {
            if (!_launchResultReceived) {
                _launchTimeoutTimer = std::make_unique<QTimer>();
                _launchTimeoutTimer->setSingleShot(true);
                QObject::connect(_launchTimeoutTimer.get(), &QTimer::timeout, context, [this, context, devices, name] {
                    if (_launchResultReceived || !mounted(context))
                        return;
                    runDetached(_closeLoadingDialog(), QStringLiteral("ScreenMirroringManager close loading"));
                    if (devices)
                        runDetached(devices->realtime().releaseRealtimeSession(QStringLiteral("screen_mirroring_launch_timeout")),
                                    QStringLiteral("ScreenMirroringManager release"));
                    ToastUtils::show(context, S::of(context).appLaunchTimeout(name), 2000);
                });
                _launchTimeoutTimer->start(launchTimeoutMs);
            }
        } else {
            co_await _closeLoadingDialog();
            if (devices)
                co_await devices->realtime().releaseRealtimeSession(QStringLiteral("screen_mirroring_launch_failed"));
            if (mounted(context))
                ToastUtils::show(context, S::of(context).sendLaunchCommandFailed(), 2000);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const QString error = errorText(failure);
    LogUtils::e(QStringLiteral("ScreenMirroringManager: 启动设备应用失败: ") + error);
    if (!mounted(context)) {
        if (devices)
            co_await devices->realtime().releaseRealtimeSession(QStringLiteral("screen_mirroring_context_disposed"));
        co_return;
    }
    co_await _closeLoadingDialog();
    if (devices)
        co_await devices->realtime().releaseRealtimeSession(QStringLiteral("screen_mirroring_launch_exception"));
    if (mounted(context))
        ToastUtils::show(context, S::of(context).toastScreenMirroringFailed(error), 2000);
}

void ScreenMirroringManager::_setupCallbacks(QWidget *contextWidget, const QString &name)
{
    QPointer<QWidget> context(contextWidget);
    QPointer<MdnsDeviceProvider> devices = AppScope::find<MdnsDeviceProvider>(contextWidget);
    if (!devices)
        return;
    // The slots are shared with the Discover tab's own launches: the last one set wins. Each
    // holds its caller weakly, so a late answer for a page that is gone does nothing.
    devices->onStreamingAppLaunchResult = [this, context, devices, name](const QString &, bool success) {
        if (!mounted(context))
            return;
        if (!success && devices)
            runDetached(devices->realtime().releaseRealtimeSession(QStringLiteral("screen_mirroring_response_failed")),
                        QStringLiteral("ScreenMirroringManager release"));
        _handleLaunchResult(context, name, success);
    };
    devices->onStartRemoteControl = [this, context] {
        if (mounted(context))
            runDetached(_startRemoteControl(context), QStringLiteral("ScreenMirroringManager remote control"));
    };
}

void ScreenMirroringManager::_handleLaunchResult(QWidget *context, const QString &name, bool success)
{
    _launchResultReceived = true;
    cancelLaunchTimer();
    runDetached(_closeLoadingDialog(), QStringLiteral("ScreenMirroringManager close loading"));
    const S &s = S::of(context);
    const QString app = name.isEmpty() ? s.screenMirroring() : name;
    ToastUtils::show(context, success ? s.appLaunchSuccess(app) : s.appLaunchFailedRetry(app), 2000);
}

QCoro::Task<> ScreenMirroringManager::_startRemoteControl(QWidget *contextWidget)
{
    QPointer<QWidget> context(contextWidget);
    co_await _closeLoadingDialog();
    if (!mounted(context))
        co_return;
    std::exception_ptr failure;
    try {
        co_await RemoteControlManager::instance().startRemoteControl(context);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const QString error = errorText(failure);
    LogUtils::e(QStringLiteral("ScreenMirroringManager: 启动远程控制失败: ") + error);
    if (mounted(context))
        ToastUtils::show(context, S::of(context).startRemoteControlFailed(error), 2000);
}

void ScreenMirroringManager::_showLoadingDialog(QWidget *context, const QString &text)
{
    runDetached(_closeLoadingDialog(), QStringLiteral("ScreenMirroringManager close loading"));
    Navigator *navigator = Navigator::rootOf(context);
    if (!navigator)
        return;
    _isLoadingDialogShowing = true;
    auto *route = new DialogRoute([text]() -> QWidget * { return new LoadingCard(text); }, false,
                                  RouteSettings{QStringLiteral("screen_mirroring_loading_dialog"), {}});
    _loadingDialogContext = route;
    _loadingNavigator = navigator;
    QPointer<DialogRoute> guard(route);
    navigator->push(route).then(navigator, [this, guard](const QVariant &) {
        if (_loadingDialogContext == guard || !_loadingDialogContext) {
            _isLoadingDialogShowing = false;
            _loadingDialogContext = nullptr;
            _loadingNavigator = nullptr;
        }
    });
}

QCoro::Task<> ScreenMirroringManager::_closeLoadingDialog()
{
    if (!_isLoadingDialogShowing)
        co_return;
    _isLoadingDialogShowing = false;
    QPointer<DialogRoute> route = _loadingDialogContext;
    QPointer<Navigator> navigator = _loadingNavigator;
    _loadingDialogContext = nullptr;
    _loadingNavigator = nullptr;
    if (!route || !navigator || !navigator->contains(route)) {
        LogUtils::d(QStringLiteral("ScreenMirroringManager: 关闭加载弹窗失败或弹窗已关闭"));
        co_return;
    }
    // Only the loading dialog itself closes, never a page opened above it.
    if (route->isCurrent())
        navigator->pop();
    else
        navigator->removeRoute(route);
}
