#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class MyApp;
class QWidget;
class RemoteControlClient;
class Route;
struct RemoteInputEvent;

// Text input the player asks for: the foreground poll reads the device's requests, a claimed
// request is shown as the root's dialog, and its text or its cancellation goes back to the
// device. The root owns it and it follows the root's state.
class MyAppRemoteInput {
public:
    MyAppRemoteInput(MyApp &app, RemoteControlClient &remote);
    ~MyAppRemoteInput();
    MyAppRemoteInput(const MyAppRemoteInput &) = delete;
    MyAppRemoteInput &operator=(const MyAppRemoteInput &) = delete;

    QWidget *remoteInputDialogView() const;
    std::optional<QString> activeRemoteInputRequestId() const;

    QCoro::Task<> _pollRemoteInputViaHttp(QString reason);
    void _dismissRemoteInputDialog();

private:
    friend class MyApp;

    QCoro::Task<QString> _ensureRemoteInputClientId();
    QCoro::Task<> _showRemoteInputRequest(RemoteInputEvent event, QString clientId);
    static QCoro::Task<bool> submitRemoteInputFor(RemoteControlClient &remote, QPointer<MyApp> self, QString clientId, RemoteInputEvent event,
                                                  QString text);
    static QCoro::Task<> cancelRemoteInputFor(RemoteControlClient &remote, QPointer<MyApp> self, QString clientId, QString requestId);

    MyApp &m_app;
    RemoteControlClient &m_remote;
    bool m_isRemoteInputPollInFlight = false;
    qint64 m_remoteInputCursor = 0;
    std::optional<QString> m_remoteInputDeviceKey;
    std::optional<QString> m_remoteInputClientId;
    std::shared_ptr<RemoteInputEvent> m_activeRemoteInputEvent;
    QPointer<Route> m_remoteInputDialogRoute;
};
