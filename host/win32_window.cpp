/*
 * Backs a Win32-style window object with a hidden-until-shown Qt widget. Qt events enter through
 * the widget's event(), become HostMessage values and reach the virtual HandleMessage, so a
 * subclass can act before the defaults here. OpenWindow builds the widget, AttachContent gives it
 * a child to fill it, and ShowNormal maps it; content attached before OpenWindow is only
 * remembered, not parented. TearDown serves closing, reopening and destruction alike, and it cuts
 * the widget's link to its owner before letting Qt delete it later.
 */
#include "win32_window.h"

#include "platform/host_platform.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cmath>

namespace {
// Counts Win32Window objects, not open widgets: an object whose window was closed still counts
// until its destructor runs.
int g_liveWindows = 0;
bool g_classRegistered = false;
} // namespace

// The Qt window behind Win32Window: every event of interest is routed to the owner's
// message handler, as the window procedure would.
class HostTopLevelWidget final : public QWidget {
public:
    explicit HostTopLevelWidget(Win32Window *owner)
        : QWidget(nullptr)
        , m_owner(owner)
    {
        // Deletion is left to TearDown's deleteLater, and quitting to HandleMessage, so neither
        // may also be triggered by Qt when the window closes.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setAttribute(Qt::WA_QuitOnClose, false);
    }

    void detach() { m_owner = nullptr; }

    void watchScreen()
    {
        // Reached from both WinIdChange and OpenWindow; the flag keeps a second call from
        // connecting the signal twice. Before the platform window exists there is no QWindow to
        // watch.
        if (!windowHandle() || m_watchingScreen)
            return;
        m_watchingScreen = true;
        m_lastDpi = screenDpi();
        QObject::connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen *) {
            const qreal dpi = screenDpi();
            // A screen with the same DPI needs no resize, and 0 means that no screen was known.
            // Going from 96 to 144 gives a ratio of 1.5, so 800 by 600 is suggested as 1200 by 900
            // at the same position.
            if (!m_owner || dpi <= 0 || qFuzzyCompare(dpi, m_lastDpi))
                return;
            // The suggested rectangle keeps the window's place and scales its size by the DPI change.
            const qreal ratio = dpi / m_lastDpi;
            m_lastDpi = dpi;
            const QRect g = geometry();
            HostMessageArgs args;
            args.suggestedRect = QRect(g.x(), g.y(), int(g.width() * ratio), int(g.height() * ratio));
            m_owner->RouteWindowMessage(this, HostMessage::DpiChanged, args);
        });
    }

protected:
    bool event(QEvent *e) override
    {
        // After detach() the widget may still get events, from hide() or while it waits for
        // deletion; they get plain QWidget handling.
        if (!m_owner)
            return QWidget::event(e);
        HostMessageArgs args;
        args.event = e;
        switch (e->type()) {
        case QEvent::Close: {
            // Closing the window destroys it.
            Win32Window *owner = m_owner;
            e->accept();
            // This leads to TearDown, which detaches and hides the widget while its event handler
            // is still on the stack. That works because deletion is deferred.
            owner->RouteWindowMessage(this, HostMessage::Destroy, args);
            return true;
        }
        case QEvent::Resize: {
            const bool handled = QWidget::event(e);
            m_owner->RouteWindowMessage(this, HostMessage::Size, args);
            return handled;
        }
        case QEvent::WindowActivate: {
            const bool handled = QWidget::event(e);
            m_owner->RouteWindowMessage(this, HostMessage::Activate, args);
            return handled;
        }
        case QEvent::ThemeChange:
        case QEvent::ApplicationPaletteChange:
            m_owner->RouteWindowMessage(this, HostMessage::ColorizationChanged, args);
            return QWidget::event(e);
        case QEvent::ApplicationFontChange:
        case QEvent::FontChange:
            m_owner->RouteWindowMessage(this, HostMessage::FontChange, args);
            return QWidget::event(e);
        case QEvent::WinIdChange:
            watchScreen();
            return QWidget::event(e);
        default:
            return QWidget::event(e);
        }
    }

private:
    qreal screenDpi() const
    {
        QScreen *s = screen();
        // Logical DPI times pixel ratio: 96 at a ratio of 1.5 gives 144.
        return s ? s->logicalDotsPerInch() * s->devicePixelRatio() : 0;
    }

    Win32Window *m_owner;
    bool m_watchingScreen = false;
    qreal m_lastDpi = 0;
};

Win32Window::Win32Window(HostPlatform &platform)
    : m_platform(platform)
{
    ++g_liveWindows;
}

Win32Window::~Win32Window()
{
    // Must come before TearDown, which clears the class flag only when the count is already 0.
    // Virtual calls made from here reach this class's own OnWindowDestroyed, not a subclass's
    // override.
    --g_liveWindows;
    TearDown();
}

int Win32Window::liveWindowCount() { return g_liveWindows; }

bool Win32Window::isClassRegistered() { return g_classRegistered; }

QRect Win32Window::scaledGeometry(const Point &origin, const Size &size, int dpi)
{
    // At 144 DPI the scale is 1.5: a width of 1280 becomes 1920, and an origin of -5 becomes -7,
    // not -8.
    const double scale = dpi / 96.0;
    auto scaled = [scale](int v) { return static_cast<int>(std::trunc(v * scale)); };
    return QRect(scaled(origin.x), scaled(origin.y), scaled(size.width), scaled(size.height));
}

bool Win32Window::OpenWindow(const QString &title, const Point &origin, const Size &size)
{
    // Reopening replaces the current window. OnWindowDestroyed runs here even on the first open,
    // so overrides must cope with there being no window.
    TearDown();
    g_classRegistered = true;

    const int dpi = m_platform.dpiForPoint(QPoint(origin.x, origin.y));
    const QRect physical = scaledGeometry(origin, size, dpi);

    auto *window = new HostTopLevelWidget(this);
    window->setWindowTitle(title);
    window->setObjectName(QStringLiteral("velmorahome"));
    // Qt places widgets in device-independent pixels: divide out the screen's own pixel ratio.
    QScreen *screen = QGuiApplication::screenAt(QPoint(origin.x, origin.y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // With a pixel ratio of 1.5, the 1920 physical pixels from above go back to 1280 for Qt.
    window->setGeometry(QRect(int(physical.x() / ratio), int(physical.y() / ratio),
                              int(physical.width() / ratio), int(physical.height() / ratio)));
    window->winId(); // creates the platform window, still hidden
    window->watchScreen();
    m_window = window;
    m_platform.enableNonClientDpiScaling(window);

    ApplyWindowTheme(window);
    // The hook runs last, when windowHandle() is already valid, so it can attach content. Its
    // false is passed to the caller with the window left in place.
    return OnWindowCreated();
}

void Win32Window::TearDown()
{
    OnWindowDestroyed();
    if (m_window) {
        HostTopLevelWidget *window = m_window;
        // Cleared before hide(), so code reached from there already sees no window. Content
        // parented to the widget is deleted with it, and its QPointer then turns null.
        m_window = nullptr;
        window->detach();
        window->hide();
        window->deleteLater();
    }
    if (g_liveWindows == 0)
        g_classRegistered = false;
}

void Win32Window::AttachContent(QWidget *child)
{
    m_childContent = child;
    if (!child || !m_window)
        return;
    // The window now owns the child and deletes it along with itself.
    child->setParent(m_window);
    fillClientArea();
    // Before the window's first show the content stays hidden: ShowNormal maps the window
    // first and shows the content right after, before anything is painted. Each widget that is
    // shown is announced to the accessibility bridge, whose first use connects to the session
    // bus (launching one where none runs); done the other way round, the map waits for that.
    m_contentPending = true;
    if (m_window->isVisible())
        showPendingContent();
    else
        child->hide();
}

void Win32Window::showPendingContent()
{
    // Shows the content once per attach; a child deleted in the meantime reads as null and is
    // skipped.
    if (!m_contentPending || !m_childContent)
        return;
    m_contentPending = false;
    m_childContent->show();
    m_childContent->setFocus(Qt::OtherFocusReason);
}

QRect Win32Window::ClientRect() const
{
    if (!m_window)
        return QRect();
    // The result is in physical pixels: a widget 800 wide at a ratio of 1.5 reports 1200. Without
    // a window the rectangle is null.
    const qreal ratio = m_window->devicePixelRatioF();
    return QRect(0, 0, int(m_window->width() * ratio), int(m_window->height() * ratio));
}

bool Win32Window::ShowNormal()
{
    if (!m_window)
        return false;
    // Read before showNormal(), which would make the answer true.
    const bool wasVisible = m_window->isVisible();
    m_window->showNormal();
    showPendingContent();
    return wasVisible;
}

void Win32Window::SetQuitWhenClosed(bool quitWhenClosed) { m_quitWhenClosed = quitWhenClosed; }

void Win32Window::ApplyWindowTheme(QWidget *window)
{
    const std::optional<quint32> light = m_platform.appsUseLightTheme();
    if (!light)
        return;
    // 0 selects the dark title bar, any other value the light one; with no setting available the
    // title bar stays as it is.
    m_platform.setImmersiveDarkMode(window, *light == 0);
}

QWidget *Win32Window::windowHandle() const { return m_window; }

QWidget *Win32Window::childContent() const { return m_childContent; }

void Win32Window::fillClientArea()
{
    if (m_childContent && m_window) {
        // Both rectangles are in Qt's device-independent pixels, so no ratio is applied.
        m_childContent->setGeometry(m_window->rect());
        m_childContent->update();
    }
}

intptr_t Win32Window::RouteWindowMessage(QWidget *window, HostMessage message, const HostMessageArgs &args)
{
    return HandleMessage(window, message, args);
}

intptr_t Win32Window::HandleMessage(QWidget *window, HostMessage message, const HostMessageArgs &args)
{
    switch (message) {
    case HostMessage::Destroy:
        TearDown();
        // The exit is queued so that the close event can unwind first. The member is read after
        // TearDown, so OnWindowDestroyed must not delete this object.
        if (m_quitWhenClosed)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        return 0;
    case HostMessage::DpiChanged:
        if (window) {
            const qreal ratio = window->devicePixelRatioF();
            const QRect r = args.suggestedRect;
            // The suggestion is divided by the window's current pixel ratio: 1200 by 900 at 1.5 is
            // set as 800 by 600.
            window->setGeometry(QRect(r.x(), r.y(), int(r.width() / ratio), int(r.height() / ratio)));
        }
        return 0;
    case HostMessage::Size:
        fillClientArea();
        return 0;
    case HostMessage::Activate:
        if (m_childContent)
            m_childContent->setFocus(Qt::ActiveWindowFocusReason);
        return 0;
    case HostMessage::ColorizationChanged:
        ApplyWindowTheme(window);
        return 0;
    case HostMessage::FontChange:
    case HostMessage::Other:
        return 0;
    }
    return 0;
}

bool Win32Window::OnWindowCreated() { return true; }

void Win32Window::OnWindowDestroyed() {}
