#pragma once

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class DialogRoute;
class MdnsDeviceProvider;
class Navigator;
class QTimer;
class QWidget;

// The entry of the app's screen-mirroring buttons and quick-app tiles: with an app, the player
// first launches it behind a loading dialog (up to 10 s for its answer), then the remote screen
// opens; without one, the remote screen opens at once.
class ScreenMirroringManager {
public:
    static ScreenMirroringManager &instance();

    QCoro::Task<> startScreenMirroring(QWidget *context, QString appName = QString(),
                                       std::optional<QString> displayName = std::nullopt);

    bool isLoadingDialogShowing() const { return _isLoadingDialogShowing; }
    bool launchTimerRunning() const;
    // The launch answer's wait; tests shorten it.
    int launchTimeoutMs = 10000;
    // Sends the launch command: the connection manager's own unless a test wraps it.
    std::function<QCoro::Task<bool>(MdnsDeviceProvider &, QString appName)> sendLaunchCommand;

    void _showLoadingDialog(QWidget *context, const QString &text);
    QCoro::Task<> _closeLoadingDialog();
    QCoro::Task<> _startRemoteControl(QWidget *context);
    void _handleLaunchResult(QWidget *context, const QString &name, bool success);

private:
    void _setupCallbacks(QWidget *context, const QString &displayName);
    void cancelLaunchTimer();

    std::unique_ptr<QTimer> _launchTimeoutTimer;
    bool _launchResultReceived = false;
    QPointer<DialogRoute> _loadingDialogContext;
    QPointer<Navigator> _loadingNavigator;
    bool _isLoadingDialogShowing = false;
};
