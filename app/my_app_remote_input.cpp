/*
 * Carries the device's text-input requests from poll to answer. One poll at a time asks for the
 * next event with a stored client id and a cursor; a request event is claimed and then pushed as a
 * dialog on the root navigator, while a close event takes that dialog down. The active event and
 * the dialog route are the shared state, and an answer that comes back late clears the event only
 * if the request id still matches. The root may go during a wait, so it is checked again before
 * its state is touched.
 */
#include "my_app_remote_input.h"

#include "my_app.h"
#include "my_app_p.h"

#include "kit/navigation/navigator.h"
#include "kit/navigation/route_dismissal.h"
#include "core/utils/coro_copy.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/models/karaoke_state.h"
#include "data/services/remote_control_client.h"
#include "screens/root/remote_input_dialog.h"
#include "kit/widgets/common/app_dialog.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace {

const QString kRemoteInputClientIdKey = QStringLiteral("remote_input_client_id");

// "<microseconds since the epoch>-<secure random below 0x7FFFFFFF>", both in lower-case hex.
QString makeRemoteInputClientId()
{
    // The clock is read in milliseconds, so the first part is a multiple of 1000: 1 ms with a
    // random 255 gives "3e8-ff".
    const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
    const quint32 random = QRandomGenerator::system()->bounded(0x7FFFFFFFu);
    return QString::number(micros, 16) + QLatin1Char('-') + QString::number(random, 16);
}

} // namespace

MyAppRemoteInput::MyAppRemoteInput(MyApp &app, RemoteControlClient &remote)
    : m_app(app)
    , m_remote(remote)
{
}

MyAppRemoteInput::~MyAppRemoteInput() = default;

// Static and given copies, so it can finish after the dialog or the root has gone; only the client
// is a reference and must outlive the wait. A refused submit leaves the event active.
QCoro::Task<bool> MyAppRemoteInput::submitRemoteInputFor(RemoteControlClient &remote, QPointer<MyApp> self, QString clientId, RemoteInputEvent event,
                                                         QString text)
{
    const bool accepted = co_await remote.submitRemoteInput(clientId, event, text);
    // Another request may have become active during the wait: an accepted answer to A must not
    // clear B.
    if (accepted && self && self->m_remoteInput->m_activeRemoteInputEvent && self->m_remoteInput->m_activeRemoteInputEvent->requestId == event.requestId)
        self->m_remoteInput->m_activeRemoteInputEvent.reset();
    co_return accepted;
}

// Unlike a submit, this does not look at an outcome: once the call returns, the matching event is
// cleared. If the call throws, the event stays.
QCoro::Task<> MyAppRemoteInput::cancelRemoteInputFor(RemoteControlClient &remote, QPointer<MyApp> self, QString clientId, QString requestId)
{
    co_await remote.cancelRemoteInput(clientId, requestId);
    if (self && self->m_remoteInput->m_activeRemoteInputEvent && self->m_remoteInput->m_activeRemoteInputEvent->requestId == requestId)
        self->m_remoteInput->m_activeRemoteInputEvent.reset();
}

QWidget *MyAppRemoteInput::remoteInputDialogView() const
{
    if (!m_remoteInputDialogRoute || !m_remoteInputDialogRoute->page())
        return nullptr;
    // The route's page is a holder widget around the dialog, so the dialog has to be searched for
    // below it.
    return m_remoteInputDialogRoute->page()->findChild<RemoteInputDialog *>();
}

std::optional<QString> MyAppRemoteInput::activeRemoteInputRequestId() const
{
    if (!m_activeRemoteInputEvent)
        return std::nullopt;
    return m_activeRemoteInputEvent->requestId;
}

// Looks in memory, then in the preferences, and makes a new id only if neither holds a non-empty
// one. The new id is stored at once, so later runs present the same one.
QCoro::Task<QString> MyAppRemoteInput::_ensureRemoteInputClientId()
{
    if (m_remoteInputClientId && !m_remoteInputClientId->isEmpty())
        co_return copyOf(*m_remoteInputClientId);
    PreferencesUtils &prefs = PreferencesUtils::instance();
    std::optional<QString> stored = prefs.getString(kRemoteInputClientIdKey);
    if (!stored || stored->isEmpty()) {
        stored = makeRemoteInputClientId();
        prefs.setString(kRemoteInputClientIdKey, *stored);
    }
    m_remoteInputClientId = stored;
    co_return *stored;
}

QCoro::Task<> MyAppRemoteInput::_pollRemoteInputViaHttp(QString reason)
{
    // Overlapping calls are dropped, not queued: two polls would send the same cursor and could
    // both act on one event.
    if (m_isRemoteInputPollInFlight || !m_app._shouldPollForegroundDeviceState())
        co_return;
    const std::optional<ServiceCapabilities> &caps = m_app.m_mdnsDeviceProvider->serviceCapabilities();
    if (!caps || !caps->supportsHttpRemoteInput())
        co_return;
    const std::optional<QString> currentKey = m_app.currentDeviceKey();
    if (!currentKey)
        co_return;
    const QString key = *currentKey;
    // The cursor belongs to one device's events, so a change of device starts again at 0 and drops
    // the old device's dialog. The first poll gets here too, since no key is stored yet.
    if (m_remoteInputDeviceKey != currentKey) {
        m_remoteInputDeviceKey = key;
        m_remoteInputCursor = 0;
        _dismissRemoteInputDialog();
    }
    QPointer<MyApp> self(&m_app);
    // From here the flag has to be cleared on the way out, so the steps below leave with break: a
    // co_return while the root lives would block later polls.
    m_isRemoteInputPollInFlight = true;
    std::exception_ptr failure;
    std::optional<RemoteInputEvent> toShow;
    QString clientId;
    try {
        do {
            clientId = co_await _ensureRemoteInputClientId();
            if (!self || !m_app._shouldPollForegroundDeviceState())
                break;
            std::optional<RemoteInputPollResult> reply = co_await m_remote.pollRemoteInput(clientId, m_remoteInputCursor);
            // A reply that arrives after a switch from device A to B is A's, so it is dropped
            // before its cursor or event is used.
            if (!self || !reply || m_app.currentDeviceKey() != std::optional<QString>(key))
                break;
            if (reply->needsConnectionRegistration()) {
                const bool registered =
                    co_await m_app.m_mdnsDeviceProvider->ensureHttpMainConnectionRegistration(QStringLiteral("remote_input_poll"), true);
                if (!self || !registered || !m_app._shouldPollForegroundDeviceState() || m_app.currentDeviceKey() != std::optional<QString>(key))
                    break;
                m_app.log(QStringLiteral("[RemoteInput] HTTP逻辑连接已恢复，立即重试轮询"));
                // Retried once, with the cursor unchanged because the first reply has not been
                // taken over.
                reply = co_await m_remote.pollRemoteInput(clientId, m_remoteInputCursor);
                if (!self || !reply)
                    break;
            }
            if (!(reply->code == 1 || reply->code == 200) || m_app.currentDeviceKey() != std::optional<QString>(key))
                break;
            // Moved before the event is examined, so it stays moved even if the claim fails later.
            m_remoteInputCursor = reply->cursor;
            if (!reply->event || reply->event->requestId.isEmpty())
                break;
            if (reply->event->isClose()) {
                // A close for some other request leaves the dialog on screen alone.
                if (m_activeRemoteInputEvent && m_activeRemoteInputEvent->requestId == reply->event->requestId)
                    _dismissRemoteInputDialog();
                break;
            }
            if (reply->event->isRequest())
                toShow = reply->event;
        } while (false);
        // Returns once the dialog is pushed, not when it is answered, so polling goes on and can
        // pick up a close for it.
        if (self && toShow)
            co_await _showRemoteInputRequest(*toShow, clientId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The root owns this object, so with the root gone not even the in-flight flag may be written.
    if (!self)
        co_return;
    if (failure)
        m_app.log(rootlog::join(QStringLiteral("[RemoteInput] foreground poll failed("), reason, QStringLiteral("): "), errorText(failure)));
    m_isRemoteInputPollInFlight = false;
}

QCoro::Task<> MyAppRemoteInput::_showRemoteInputRequest(RemoteInputEvent event, QString clientId)
{
    if (m_app.m_disposed || !m_app.m_isAppInForeground)
        co_return;
    // The same request is already on screen; going on would replace its dialog and lose what was
    // typed.
    if (m_activeRemoteInputEvent && m_activeRemoteInputEvent->requestId == event.requestId && m_remoteInputDialogRoute)
        co_return;
    QPointer<MyApp> self(&m_app);
    // Claimed before the old dialog is dropped: if the claim is refused, the one on screen stays.
    const bool claimed = co_await m_remote.claimRemoteInput(clientId, event.requestId);
    if (!self || !claimed || m_app.m_disposed || !m_app.m_isAppInForeground)
        co_return;
    _dismissRemoteInputDialog();
    if (!m_app.m_rootNavigator)
        co_return;
    auto active = std::make_shared<RemoteInputEvent>(event);
    // Set after the dismissal above, which clears the active event.
    m_activeRemoteInputEvent = active;
    const QString requestId = event.requestId;
    // The actions run as free coroutines with their own copies: the dialog may go while they wait.
    RemoteControlClient *remote = &m_remote;
    RemoteInputDialog::Submit submit = [remote, self, clientId, event](QString text) {
        return submitRemoteInputFor(*remote, self, clientId, event, std::move(text));
    };
    RemoteInputDialog::Cancel cancel = [remote, self, clientId, requestId]() { return cancelRemoteInputFor(*remote, self, clientId, requestId); };
    auto *route = new DialogRoute(
        [event, submit, cancel]() -> QWidget * {
            auto *holder = new QWidget;
            auto *layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new RemoteInputDialog(event, submit, cancel), 0, Qt::AlignCenter);
            return holder;
        },
        false, {QStringLiteral("/remote-input"), {}});
    m_remoteInputDialogRoute = route;
    QPointer<Route> guard(route);
    // By the time this route ends a newer request may have taken over, so the route and the event
    // are each cleared only if they are still this one's.
    m_app.m_rootNavigator->push(route).then(&m_app, [this, guard, requestId](const QVariant &) {
        if (m_remoteInputDialogRoute == guard)
            m_remoteInputDialogRoute = nullptr;
        if (m_activeRemoteInputEvent && m_activeRemoteInputEvent->requestId == requestId)
            m_activeRemoteInputEvent.reset();
    });
}

void MyAppRemoteInput::_dismissRemoteInputDialog()
{
    // The members are cleared before the route is removed, so the handler attached to the push
    // finds nothing of this request left to clear.
    QPointer<Route> route = m_remoteInputDialogRoute;
    m_remoteInputDialogRoute = nullptr;
    m_activeRemoteInputEvent.reset();
    // Removed without a result: nothing goes to the device.
    if (route && route->isActive() && m_app.m_rootNavigator)
        dismissRouteExactly(m_app.m_rootNavigator, route);
}
