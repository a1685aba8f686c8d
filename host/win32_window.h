#pragma once

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <cstdint>

class HostPlatform;
class QEvent;
class QWidget;
class HostTopLevelWidget;

// The messages of the top-level window that the host reacts to; the Qt-backed window
// maps its events onto them so the handlers read as the window's own message table.
enum class HostMessage {
    Destroy,
    DpiChanged,
    Size,
    Activate,
    ColorizationChanged,
    FontChange,
    Other,
};

struct HostMessageArgs {
    QRect suggestedRect; // DpiChanged: the rectangle to move to, in physical pixels
    QEvent *event = nullptr;
};

// Base class of the host's one top-level window: DPI-scaled creation, one child content
// that fills the client area, the title bar following the user's theme, quit on close.
class Win32Window {
public:
    struct Point {
        int x = 0;
        int y = 0;
    };
    struct Size {
        int width = 0;
        int height = 0;
    };

    explicit Win32Window(HostPlatform &platform);
    virtual ~Win32Window();

    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    bool OpenWindow(const QString &title, const Point &origin, const Size &size);
    void TearDown();
    void AttachContent(QWidget *child);
    QRect ClientRect() const;
    // Shows the window in its normal state; the result says whether it was visible before.
    bool ShowNormal();
    void SetQuitWhenClosed(bool quitWhenClosed);
    void ApplyWindowTheme(QWidget *window);

    QWidget *windowHandle() const;
    QWidget *childContent() const;
    HostPlatform &platform() const { return m_platform; }

    // Origin and size in logical units scaled by dpi / 96, each truncated toward zero.
    static QRect scaledGeometry(const Point &origin, const Size &size, int dpi);
    static int liveWindowCount();
    static bool isClassRegistered();

protected:
    virtual intptr_t HandleMessage(QWidget *window, HostMessage message, const HostMessageArgs &args);
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();

private:
    friend class HostTopLevelWidget;
    intptr_t RouteWindowMessage(QWidget *window, HostMessage message, const HostMessageArgs &args);
    void fillClientArea();
    void showPendingContent();

    HostPlatform &m_platform;
    bool m_quitWhenClosed = false;
    QPointer<HostTopLevelWidget> m_window;
    QPointer<QWidget> m_childContent;
    bool m_contentPending = false;
};
