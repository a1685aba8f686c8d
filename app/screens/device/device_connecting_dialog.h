#pragma once

#include "kit/navigation/route.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The Device tab's own "connecting" dialog on the root navigator. The user cannot close it
// (back, Escape and taps outside are refused); the tab closes it when the attempt ends.
// A close asked before the dialog has drawn its first frame is carried out right after it,
// and a close that finds nothing to remove is retried every 16 ms until the dialog is gone,
// the request is withdrawn or the tab goes.
class DeviceConnectingDialog : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 16;

    explicit DeviceConnectingDialog(QWidget *screen);
    ~DeviceConnectingDialog() override;

    bool isVisible() const { return m_visible; }
    // The dialog has drawn its first frame: its route is known.
    bool isAttached() const { return m_attached; }
    Route *route() const { return m_route; }

    void show();
    void hide();
    // Hides, then waits for the dialog's route to end.
    QCoro::Task<> hideAndWait();
    // The screen is going: later retries stop.
    void dispose();

Q_SIGNALS:
    void closed();

private:
    void _attach();
    void _scheduleClose();
    void _retryClose();
    void _onRouteEnded();

    QPointer<QWidget> m_screen;
    QPointer<Route> m_route;
    std::optional<RouteFuture> m_closedFuture;
    bool m_visible = false;
    bool m_closeRequested = false;
    bool m_attached = false;
    bool m_disposed = false;
    int m_closeAttempts = 0;
};
