/*
 * Keeps at most one diagnostic sheet open across the app and closes it by removing its own route,
 * even when the request comes before it has been drawn. Showing pushes a modal route and hands out
 * a chained future; the content widget records itself and its route after its first frame, which
 * is what dismissal works from. When the route's future completes, the shared state is cleared
 * first and the chained future completes second, so callbacks may open a new sheet. That state has
 * no locking, so all of this belongs on the GUI thread.
 */
#include "screens/device_add/connection_diagnostic_bottom_sheet.h"

#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/route_dismissal.h"
#include "screens/device_add/device_add_page.h"
#include "screens/device_add/device_add_picture.h"
#include "screens/device_add/device_add_scroll_area.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// Tells the open sheet's button that the action flag changed.
class SheetActionNotifier : public QObject {
    Q_OBJECT
public:
    static SheetActionNotifier &instance()
    {
        // Created on first use and never deleted, so sheets of any lifetime can connect to it.
        static SheetActionNotifier *notifier = new SheetActionNotifier;
        return *notifier;
    }
Q_SIGNALS:
    void changed();
};

// The sheet's app-wide state: one set for the whole app.
struct SheetState {
    bool isVisible = false;
    // A close was asked for but could not be carried out yet; the first-frame callback retries it.
    bool pendingDismiss = false;
    // Null until the first frame has run; the guarded pointers also turn null by themselves when
    // the widget or route is destroyed.
    QPointer<QWidget> sheetContext;
    QPointer<Route> sheetRoute;
    std::optional<RouteFuture> activeSheetFuture;
    // Set by Reconnect and left set after the sheet closes; the next show clears it.
    bool actionInProgress = false;
    // The route pushed by the current show, known before its first frame.
    QPointer<Route> pushedRoute;
};

SheetState &state()
{
    static SheetState s;
    return s;
}

void setActionInProgress(bool value)
{
    if (state().actionInProgress == value)
        return;
    state().actionInProgress = value;
    Q_EMIT SheetActionNotifier::instance().changed();
}

QObject *appContext()
{
    return QCoreApplication::instance();
}

} // namespace

RouteFuture ConnectionDiagnosticBottomSheet::show(QWidget *context, const QString &message, std::function<void()> onReconnect)
{
    SheetState &s = state();
    // The second caller's message and onReconnect are dropped; it only shares the wait for the
    // open sheet.
    if (s.isVisible)
        return s.activeSheetFuture ? *s.activeSheetFuture : RouteFuture::completed();
    Navigator *navigator = Navigator::rootOf(context);
    if (!navigator) {
        LogUtils::w(QStringLiteral("[ConnectionDiagnosticBottomSheet] 无可用导航器，无法显示诊断弹窗"));
        return RouteFuture::completed();
    }
    s.isVisible = true;
    s.pendingDismiss = false;
    s.sheetContext = nullptr;
    s.sheetRoute = nullptr;
    // Must come before the push, because the content reads this flag while it is being built.
    setActionInProgress(false);

    auto *route = new ModalBottomSheetRoute(
        [message, onReconnect = std::move(onReconnect)]() -> QWidget * {
            return new _ConnectionDiagnosticSheetContent(message, onReconnect);
        },
        true, RouteSettings{QStringLiteral("connection_diagnostic_sheet"), {}});
    // Set before the push so that the close callback can recognise its sheet.
    s.pushedRoute = route;
    const RouteFuture sheetClosed = navigator->push(route);
    RouteFuture chained;
    s.activeSheetFuture = chained;
    QPointer<Route> guard(route);
    // The application object is the receiver because this must still run after the sheet's widgets
    // are gone. If the route is already destroyed, both pointers are null and the state is still
    // reset; if another sheet's route is recorded, that sheet's state stays untouched.
    sheetClosed.then(appContext(), [chained, guard](const QVariant &result) {
        SheetState &st = state();
        // Only the sheet this chain belongs to resets the state.
        if (st.pushedRoute == guard || !st.pushedRoute) {
            st.isVisible = false;
            st.pendingDismiss = false;
            st.sheetContext = nullptr;
            st.sheetRoute = nullptr;
            st.activeSheetFuture.reset();
            st.pushedRoute = nullptr;
        }
        chained.complete(result);
    });
    return chained;
}

void ConnectionDiagnosticBottomSheet::dismissIfVisible()
{
    SheetState &s = state();
    if (!s.isVisible)
        return;
    // Raised before the attempt: with no recorded context yet, the attempt returns false and the
    // request stays pending for the first-frame callback.
    s.pendingDismiss = true;
    if (_dismissActiveSheetRoute())
        s.pendingDismiss = false;
}

bool ConnectionDiagnosticBottomSheet::isVisible()
{
    return state().isVisible;
}

QWidget *ConnectionDiagnosticBottomSheet::activeSheet()
{
    SheetState &s = state();
    if (!s.isVisible || !s.pushedRoute || !s.pushedRoute->page())
        return nullptr;
    return s.pushedRoute->page()->findChild<_ConnectionDiagnosticSheetContent *>();
}

bool ConnectionDiagnosticBottomSheet::_dismissActiveSheetRoute()
{
    SheetState &s = state();
    if (!s.sheetContext)
        return false;
    Navigator *navigator = Navigator::of(s.sheetContext);
    Route *route = s.sheetRoute.data();
    // Falls back to searching for the route whose page contains the sheet; if several match, the
    // last one in the list wins.
    if (!route && navigator) {
        for (Route *r : navigator->routes())
            if (r->page() && r->page()->isAncestorOf(s.sheetContext))
                route = r;
    }
    return dismissRouteExactly(navigator, route);
}

_ConnectionDiagnosticSheetContent::_ConnectionDiagnosticSheetContent(const QString &message, std::function<void()> onReconnect,
                                                                     QWidget *parent)
    : QWidget(parent)
    , m_onReconnect(std::move(onReconnect))
{
    setObjectName(QStringLiteral("connectionDiagnosticSheet"));
    const S &s = S::of(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 4, 24, 24);
    column->setSpacing(12);
    column->addWidget(centredLabel(s.deviceShutdownOrServiceDisconnected(), ThemedLabel::Role::title, content, "diagnosticTitle"));
    if (!message.isEmpty())
        column->addWidget(centredLabel(message, ThemedLabel::Role::primary, content, "diagnosticMessage"));
    const QString instruction = s.deviceRestartInstruction();
    if (!instruction.isEmpty())
        column->addWidget(centredLabel(instruction, ThemedLabel::Role::secondary, content, "diagnosticInstruction"));
    auto *picture = new DeviceAddPicture(QStringLiteral("assets/images/bg_server_error.png"), QSize(260, 153), QString(), content);
    picture->setObjectName(QStringLiteral("diagnosticPicture"));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    const QString hint = s.ensureDeviceSameNetwork();
    if (!hint.isEmpty())
        column->addWidget(centredLabel(hint, ThemedLabel::Role::caption, content, "diagnosticNetworkHint"));
    column->addSpacing(4);
    m_button = wideButton(s.reconnect(), AppButton::Kind::primary, content, QStringLiteral("diagnosticReconnect"));
    column->addWidget(m_button);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new DeviceAddScrollArea(content, this));
    connect(m_button, &QAbstractButton::clicked, this, &_ConnectionDiagnosticSheetContent::pressReconnect);
    connect(&SheetActionNotifier::instance(), &SheetActionNotifier::changed, this,
            &_ConnectionDiagnosticSheetContent::refreshButton);
    // The signal fires only on a change, so the starting state has to be applied here, after the
    // button exists.
    refreshButton();
}

void _ConnectionDiagnosticSheetContent::refreshButton()
{
    m_button->setEnabled(!state().actionInProgress);
}

void _ConnectionDiagnosticSheetContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown more than once; only the first show schedules the recording.
    if (m_recordScheduled)
        return;
    m_recordScheduled = true;
    // At the end of the first frame: the sheet's route becomes known, and a dismiss asked
    // before it is carried out now.
    QTimer::singleShot(0, this, [this] {
        SheetState &s = state();
        // The sheet may already have closed and reset the state before this callback runs.
        if (!s.isVisible)
            return;
        if (!s.sheetContext) {
            s.sheetContext = this;
            if (Navigator *navigator = Navigator::of(this))
                for (Route *r : navigator->routes())
                    if (r->page() && r->page()->isAncestorOf(this))
                        s.sheetRoute = r;
        }
        if (s.pendingDismiss && ConnectionDiagnosticBottomSheet::_dismissActiveSheetRoute())
            s.pendingDismiss = false;
    });
}

void _ConnectionDiagnosticSheetContent::pressReconnect()
{
    SheetState &s = state();
    // The flag is app-wide and set before anything else happens, so a second click is ignored
    // while the sheet is closing.
    if (s.actionInProgress)
        return;
    setActionInProgress(true);
    // The future and the action are copied first, because closing clears the stored future and can
    // destroy this widget along with its members. The callback below captures only the action, not
    // this widget.
    const std::optional<RouteFuture> closed = s.activeSheetFuture;
    std::function<void()> action = m_onReconnect;
    ConnectionDiagnosticBottomSheet::dismissIfVisible();
    // The action starts once the sheet has gone and its state is reset.
    if (closed) {
        closed->then(appContext(), [action](const QVariant &) {
            if (action)
                action();
        });
    } else if (action) {
        action();
    }
}

#include "connection_diagnostic_bottom_sheet.moc"
