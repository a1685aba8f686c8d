#pragma once

#include <QtCore/QSizeF>

#include <optional>

class QWidget;

// The window's display mode for the remote screen. On the desktop the orientation, system-bar
// and soft-keyboard requests do nothing and the window keeps its shape, so the waits for a
// landscape or a portrait window end at once. A device whose window follows the requests
// (and the tests' fake) reports its window size, and the waits look at it.
class RemoteDisplayMode {
public:
    virtual ~RemoteDisplayMode() = default;
    virtual void requestLandscape() {}
    virtual void requestPortrait() {}
    virtual bool followsOrientationRequests() const { return false; }
    virtual std::optional<QSizeF> windowSize(const QWidget *context) const;

    // The one in use; the desktop's unless a test sets another.
    static RemoteDisplayMode &current();
    static void setCurrent(RemoteDisplayMode *mode); // nullptr: the desktop's
};
