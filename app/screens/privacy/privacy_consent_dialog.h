#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QObject>

class PrivacyConsentService;
class QWidget;

// Asks for consent to the privacy policy in a modal dialog on the root navigator.
// True only when the user pressed "Agree & Continue"; false for "Decline & Exit", the back key or
// any other way the dialog ends. Resolves once the dialog's closing transition has ended.
QCoro::Task<bool> showPrivacyConsentDialog(QWidget *context);

// The start-up's consent step: asks only when the initial device set-up runs without a stored
// acceptance, records an agreement, and requests the app's exit on any other answer.
// Answers whether the start-up may go on.
QCoro::Task<bool> runPrivacyConsentStep(QWidget *context, bool isInitialDeviceSetup, PrivacyConsentService &service);

// Where a declined or withdrawn consent asks the app to close. The root connects and exits cleanly;
// with nobody connected the event loop is asked to quit.
class AppExitRequests : public QObject {
    Q_OBJECT
public:
    static AppExitRequests &instance();
    void request();

Q_SIGNALS:
    void exitRequested();

private:
    AppExitRequests() = default;
};
