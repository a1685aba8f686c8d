/*
 * Holds the replaceable functions through which the Device tab reaches other screens, and supplies
 * simple defaults for them. Each function sits in a variable of its own and is handed out by
 * reference, so a caller can run it or assign another. The accessors install the defaults on first
 * use, guarded by one shared flag. Most defaults push a plain page or show a dialog on the
 * navigator, while screen mirroring starts the real manager.
 */
#include "screens/device/device_screen_hooks.h"

#include "core/utils/task_utils.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/route_dismissal.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "remotertc/screen_mirroring_manager.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// Ties the two diagnostic functions together: one gives its dialog this route name, the other
// finds the dialog by it.
const QString kDiagnosticRouteName = QStringLiteral("/device_connection_diagnostic");

// A page that says which screen will be here: a back button, its title and an empty state.
class StandInPage : public QWidget {
public:
    StandInPage(const QString &title, const QString &note)
    {
        setObjectName(QStringLiteral("deviceStandInPage"));
        // Lets the page take keyboard focus, which it needs to receive the Escape and Back keys
        // handled below.
        setFocusPolicy(Qt::StrongFocus);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 24);
        auto *bar = new QHBoxLayout;
        auto *back = new AppButton(S::of(this).cancel(), AppButton::Kind::text, this);
        back->setObjectName(QStringLiteral("standInBack"));
        connect(back, &QAbstractButton::clicked, this, [this] { close(); });
        bar->addWidget(back);
        bar->addStretch(1);
        column->addLayout(bar);
        auto *heading = new ThemedLabel(title, ThemedLabel::Role::headline, this);
        heading->setObjectName(QStringLiteral("standInTitle"));
        column->addWidget(heading);
        column->addWidget(CommonStateWidgets::buildEmptyState(this, title, note), 1);
    }

protected:
    // Escape and the platform's Back key act like the back button; other keys keep their default
    // handling.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    // Hides QWidget::close on purpose of navigation: the page leaves by popping its route, not by
    // closing the widget. Without a navigator above it, nothing happens.
    void close()
    {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    }
};

// The page is built by a factory that the navigator calls, so title and note are captured by
// value.
void pushStandIn(QWidget *context, const QString &title, const QString &note)
{
    AppNavigator::push(context, [title, note] { return new StandInPage(title, note); },
                       AppPushOptions().withRootNavigator(true).withSettings({QStringLiteral("/device_stand_in"), title}));
}

// Remembers where the diagnostic dialog was shown. The QPointer turns null when that navigator is
// destroyed, so a late dismissal finds nothing to do.
QPointer<Navigator> &diagnosticNavigator()
{
    static QPointer<Navigator> navigator;
    return navigator;
}

void standInDiagnostic(QWidget *context, const QString &description, std::function<void()> onReconnect)
{
    const S &s = S::of(context);
    AppDialogSpec spec;
    spec.message = description;
    // The second field is the value the dialog answers with: false for cancel, true for reconnect.
    spec.actions = {{s.cancel(), false, AppDialogAction::Kind::secondary}, {s.reconnect(), true, AppDialogAction::Kind::primary}};
    spec.settings = RouteSettings{kDiagnosticRouteName, {}};
    // Stored because the dismissal gets no context widget from which it could look up the
    // navigator.
    diagnosticNavigator() = Navigator::rootOf(context);
    showAppDialog(context, spec).then(context, [onReconnect](const QVariant &value) {
        // A dialog dismissed from outside does not answer true, so it does not start a reconnect.
        if (value == QVariant(true) && onReconnect)
            onReconnect();
    });
}

void standInDismissDiagnostic()
{
    Navigator *navigator = diagnosticNavigator();
    if (!navigator)
        return;
    // Works on a copy of the list, since dismissing a route changes the navigator's own list
    // during the loop.
    const QList<Route *> routes = navigator->routes();
    for (Route *route : routes)
        if (route->settings().name == kDiagnosticRouteName)
            dismissRouteExactly(navigator, route);
}

void standInNetworkDiagnostic(QWidget *context, const ServiceInfo &device)
{
    const S &s = S::of(context);
    AppDialogSpec spec;
    spec.title = s.buttonNetworkDetection();
    spec.message = device.name + QStringLiteral("\n") + device.address;
    spec.actions = {{s.confirm(), true, AppDialogAction::Kind::primary}};
    spec.settings = RouteSettings{QStringLiteral("/device_network_diagnostic"), {}};
    showAppDialog(context, spec);
}

// These start out empty and are reached through the accessors below, which fill them first.
DeviceScreenHooks::OpenAddIntroduction g_openAddIntroduction;
DeviceScreenHooks::OpenModelSelection g_openModelSelection;
DeviceScreenHooks::ShowConnectionDiagnostic g_showDiagnostic;
DeviceScreenHooks::DismissConnectionDiagnostic g_dismissDiagnostic;
DeviceScreenHooks::ShowNetworkDiagnostic g_showNetworkDiagnostic;
DeviceScreenHooks::OpenBleDeviceScan g_openBleScan;
DeviceScreenHooks::StartScreenMirroring g_startMirroring;
DeviceScreenHooks::OpenDeviceSettings g_openPlayerSettings;
DeviceScreenHooks::OpenDeviceSettings g_openDacSettings;

// A settings page stand-in keyed by the device, so another device gets a fresh page.
void pushSettingsStandIn(QWidget *context, const QString &routeName, const ServiceInfo &device, std::function<void()> onClosed)
{
    const S &s = S::of(context);
    // Address, port and serial joined by colons; without a serial the key simply ends in a colon.
    // Two devices at one address still differ by port or serial.
    const QString key = device.address + u':' + QString::number(device.port) + u':' + device.trimmedSn().value_or(QString());
    const QString title = s.deviceSettings();
    const QString note = device.name;
    const RouteFuture closed = AppNavigator::push(context, [title, note] { return new StandInPage(title, note); },
                                                  AppPushOptions()
                                                      .withRootNavigator(true)
                                                      .withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                                                      .withSettings({routeName, key}));
    // Runs when the page's route has closed, whatever value it returned. Callers may pass an empty
    // function.
    if (onClosed)
        closed.then(context, [onClosed](const QVariant &) { onClosed(); });
}

bool &installed()
{
    static bool done = false;
    return done;
}

// Fills the hooks once, on the first access. Later calls see the flag and leave assigned hooks
// alone.
void ensureInstalled()
{
    if (!installed())
        DeviceScreenHooks::resetToStandIns();
}

} // namespace

// Puts all nine hooks back to their defaults, including those replaced since the first access.
// Raising the flag here keeps a later accessor from doing it again.
void DeviceScreenHooks::resetToStandIns()
{
    installed() = true;
    g_openAddIntroduction = [](QWidget *context) {
        pushStandIn(context, S::of(context).addDevice(), S::of(context).pleaseSelectDeviceType());
    };
    g_openModelSelection = [](QWidget *context) {
        pushStandIn(context, S::of(context).pleaseSelectDeviceType(), QString());
    };
    g_showDiagnostic = &standInDiagnostic;
    g_dismissDiagnostic = &standInDismissDiagnostic;
    g_showNetworkDiagnostic = &standInNetworkDiagnostic;
    g_openBleScan = [](QWidget *context, const QString &model) { pushStandIn(context, S::of(context).dacSeries(), model); };
    g_startMirroring = [](QWidget *context) -> std::optional<QString> {
        // Starts the work detached and returns at once. An empty result therefore means "started";
        // a failure further on does not come back through this return value.
        runDetached(ScreenMirroringManager::instance().startScreenMirroring(context), QStringLiteral("screen mirroring"));
        return std::nullopt;
    };
    g_openPlayerSettings = [](QWidget *context, const ServiceInfo &device, std::function<void()> onClosed) {
        pushSettingsStandIn(context, QStringLiteral("/corvi_device_settings"), device, std::move(onClosed));
    };
    g_openDacSettings = [](QWidget *context, const ServiceInfo &device, std::function<void()> onClosed) {
        pushSettingsStandIn(context, QStringLiteral("/dac_settings"), device, std::move(onClosed));
    };
}

// Like the accessors after it, installs the defaults before returning the reference. A hook
// assigned through it is thus not overwritten by the next first-time access to another hook.
DeviceScreenHooks::OpenDeviceSettings &DeviceScreenHooks::openPlayerSettings()
{
    ensureInstalled();
    return g_openPlayerSettings;
}

DeviceScreenHooks::OpenDeviceSettings &DeviceScreenHooks::openDacSettings()
{
    ensureInstalled();
    return g_openDacSettings;
}

DeviceScreenHooks::OpenAddIntroduction &DeviceScreenHooks::openAddIntroduction()
{
    ensureInstalled();
    return g_openAddIntroduction;
}

DeviceScreenHooks::OpenModelSelection &DeviceScreenHooks::openModelSelection()
{
    ensureInstalled();
    return g_openModelSelection;
}

DeviceScreenHooks::ShowConnectionDiagnostic &DeviceScreenHooks::showConnectionDiagnostic()
{
    ensureInstalled();
    return g_showDiagnostic;
}

DeviceScreenHooks::DismissConnectionDiagnostic &DeviceScreenHooks::dismissConnectionDiagnostic()
{
    ensureInstalled();
    return g_dismissDiagnostic;
}

DeviceScreenHooks::ShowNetworkDiagnostic &DeviceScreenHooks::showNetworkDiagnostic()
{
    ensureInstalled();
    return g_showNetworkDiagnostic;
}

DeviceScreenHooks::OpenBleDeviceScan &DeviceScreenHooks::openBleDeviceScan()
{
    ensureInstalled();
    return g_openBleScan;
}

DeviceScreenHooks::StartScreenMirroring &DeviceScreenHooks::startScreenMirroring()
{
    ensureInstalled();
    return g_startMirroring;
}
