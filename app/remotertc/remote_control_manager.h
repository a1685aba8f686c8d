#pragma once

#include <QCoro/QCoroTask>


#include <functional>
#include <memory>

class QWidget;

// Opens the remote screen of the connected player, one page at a time: the player's realtime
// session is made sure of before and released after, and the next start waits until the window
// is back in its usual shape.
class RemoteControlManager {
public:
    static RemoteControlManager &instance();

    // Completes when the page has closed (or the start was refused). Failures are shown to the
    // user; an exception while the page was being opened is passed on.
    QCoro::Task<> startRemoteControl(QWidget *context);

    bool isRemoteControlRouteActive() const { return _isRemoteControlRouteActive; }
    // The page to push; the remote screen's own unless a test sets another.
    std::function<QWidget *()> pageBuilder;

    QCoro::Task<> _waitForDisplayRestore(QWidget *context);
    void _prepareRemoteDisplayMode();
    void _showDeviceNotConnectedDialog(QWidget *context);
    void _showProviderMissingDialog(QWidget *context);

private:
    struct RestoreWait {
        bool done = false;
    };
    static QCoro::Task<> waitFor(std::shared_ptr<RestoreWait> wait);

    bool _isRemoteControlRouteActive = false;
    std::shared_ptr<RestoreWait> _displayRestoreFuture;
};
