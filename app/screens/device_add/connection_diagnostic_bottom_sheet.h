#pragma once

#include "kit/navigation/route.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;

// The one sheet of the whole app that explains a failed connection: a fixed title, the caller's
// reason, the restart and same-network hints, a picture and Reconnect. A second request while a
// sheet is open gets the open sheet's future; any part of the app can close it.
class ConnectionDiagnosticBottomSheet {
public:
    // Opens the sheet on the root navigator of context; the future completes once the sheet has
    // closed (button, swipe, tap outside, dismissIfVisible) and the app-wide state is reset.
    // Reconnect closes the sheet first and then runs onReconnect, once per sheet.
    static RouteFuture show(QWidget *context, const QString &message, std::function<void()> onReconnect);
    // Closes the open sheet if there is one; a sheet not yet drawn closes right after its first frame.
    static void dismissIfVisible();
    static bool isVisible();

    // The open sheet's content, or null (tests and screenshots).
    static QWidget *activeSheet();

    // Removes exactly the sheet's route; true when it did.
    static bool _dismissActiveSheetRoute();
};

// The sheet's content; its reconnect button follows the app-wide action flag.
class _ConnectionDiagnosticSheetContent : public QWidget {
    Q_OBJECT
public:
    _ConnectionDiagnosticSheetContent(const QString &message, std::function<void()> onReconnect, QWidget *parent = nullptr);
    QAbstractButton *reconnectButton() const { return m_button; }
    void pressReconnect();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshButton();

    std::function<void()> m_onReconnect;
    QAbstractButton *m_button;
    bool m_recordScheduled = false;
};
