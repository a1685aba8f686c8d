#include "screens/device/device_connecting_dialog.h"

#include "kit/navigation/navigator.h"
#include "kit/navigation/route_dismissal.h"
#include "screens/device/device_screen_hooks.h"
#include "screens/root/connecting_dialog.h"
#include "kit/widgets/common/app_dialog.h"

#include <QtCore/QTimer>

#include <QCoro/QCoroTimer>

namespace {

// The card colour of the connecting dialogs: the same dark card in every theme.
constexpr QRgb kConnectingBackground = 0xFF2A2A2A;

QWidget *buildBody()
{
    QWidget *holder = ConnectingDialog::centred({}, QColor::fromRgba(kConnectingBackground));
    holder->setObjectName(QStringLiteral("deviceConnectingDialog"));
    return holder;
}

} // namespace

DeviceConnectingDialog::DeviceConnectingDialog(QWidget *screen)
    : QObject(screen)
    , m_screen(screen)
{
}

DeviceConnectingDialog::~DeviceConnectingDialog()
{
    dispose();
}

void DeviceConnectingDialog::show()
{
    if (const auto &dismiss = DeviceScreenHooks::dismissConnectionDiagnostic())
        dismiss();
    if (!m_screen || m_disposed || m_visible)
        return;
    Navigator *root = Navigator::rootOf(m_screen);
    if (!root)
        return;
    m_visible = true;
    m_closeRequested = false;
    m_attached = false;
    m_closeAttempts = 0;
    // Not barrier-dismissible, and its willPop refuses: back keys and taps outside do nothing.
    auto *route = new DialogRoute(&buildBody, false, RouteSettings{QStringLiteral("/device_connecting"), {}});
    m_route = route;
    const RouteFuture closed = root->push(route);
    m_closedFuture = closed;
    closed.then(this, [this](const QVariant &) { _onRouteEnded(); });
    // The first frame of the dialog is drawn on the next turn of the event loop.
    QTimer::singleShot(0, this, [this] { _attach(); });
}

void DeviceConnectingDialog::_attach()
{
    if (!m_visible || m_attached)
        return;
    m_attached = true;
    if (m_closeRequested)
        _scheduleClose();
}

void DeviceConnectingDialog::hide()
{
    if (!m_visible)
        return;
    m_closeRequested = true;
    if (m_attached)
        _scheduleClose();
}

QCoro::Task<> DeviceConnectingDialog::hideAndWait()
{
    hide();
    if (!m_closedFuture)
        co_return;
    const RouteFuture closed = *m_closedFuture;
    co_await closed;
    // The future completes inside the navigator's pop: go on from a turn of the event loop of
    // our own, so whatever follows (even the page going) does not run under the navigator.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

void DeviceConnectingDialog::_scheduleClose()
{
    QTimer::singleShot(0, this, [this] {
        if (!m_closeRequested || !m_visible)
            return;
        ++m_closeAttempts;
        Route *route = m_route;
        if (!route || !route->isActive() || !dismissRouteExactly(route->navigator(), route))
            _retryClose();
    });
}

void DeviceConnectingDialog::_retryClose()
{
    QTimer::singleShot(kRetryMs, this, [this] {
        if (!m_disposed && m_closeRequested && m_visible)
            _scheduleClose();
    });
}

void DeviceConnectingDialog::_onRouteEnded()
{
    m_visible = false;
    m_closeRequested = false;
    m_attached = false;
    m_route = nullptr;
    m_closedFuture.reset();
    Q_EMIT closed();
}

void DeviceConnectingDialog::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (!m_visible)
        return;
    m_closeRequested = true;
    // The close still happens after the screen has gone: it is tied to the navigator, not to us.
    QPointer<Route> route = m_route;
    Navigator *navigator = route ? route->navigator() : nullptr;
    if (!navigator)
        return;
    QTimer::singleShot(0, navigator, [navigator, route] {
        if (route && route->isActive())
            dismissRouteExactly(navigator, route);
    });
}
