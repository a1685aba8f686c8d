/*
 * Filters the events of the whole application and reroutes back requests that arrive outside the
 * topmost layer. eventFilter picks out the requests; redirect looks for a marked overlay first,
 * then for the page of the topmost route, and sends a synthetic press and release there. While
 * these travel, m_redirecting is set, so the same filter lets them through instead of rerouting
 * them again. Events of windows other than the root navigator's are left alone.
 */
#include "screens/shell/back_key_dispatcher.h"

#include "kit/navigation/navigator.h"
#include "kit/navigation/route.h"
#include "screens/shell/main_tab_view.h"

#include <QtCore/QScopedValueRollback>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace {

// Marking and lookup share this dynamic property name, so any widget can be an overlay without a
// special base class.
constexpr char kWindowOverlay[] = "backKeyWindowOverlay";

// The navigator shown inside page, directly below outer.
Navigator *shownNestedNavigator(QWidget *page, const Navigator *outer)
{
    if (auto *shell = qobject_cast<MainTabView *>(page))
        return shell->tabNavigator(shell->currentIndex());
    const QList<Navigator *> nested = page->findChildren<Navigator *>();
    for (Navigator *navigator : nested) {
        // findChildren also returns navigators nested deeper; asking which navigator encloses the
        // parent leaves only those directly below outer.
        if (navigator->isVisible() && navigator->parentWidget() && Navigator::of(navigator->parentWidget()) == outer)
            return navigator;
    }
    return nullptr;
}

// Where the redirected request goes inside page: its focus, else its first focusable widget
// (so a dialog card's own back handling sees it), else the page.
QWidget *keyTargetIn(QWidget *page)
{
    // A page remembers its focus widget even after that widget is hidden, so visibility is checked
    // too.
    if (QWidget *focus = page->focusWidget(); focus && (focus == page || page->isAncestorOf(focus)) && focus->isVisible())
        return focus;
    const QList<QWidget *> children = page->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisible() && child->isEnabled())
            return child;
    }
    return page;
}

// sendEvent delivers before it returns, so the events can live on the stack and the caller's
// redirect guard covers both.
void sendKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

bool BackKeyDispatcher::isBackKey(const QKeyEvent *event)
{
    // The modifiers must be exactly Alt: Ctrl+Alt+Left is not a back request.
    return event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back
           || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
}

BackKeyDispatcher::BackKeyDispatcher(Navigator *root)
    : QObject(root)
    , m_root(root)
{
    setObjectName(QStringLiteral("backKeyDispatcher"));
    // Installed on the application, the filter sees events before their receivers do; Qt drops it
    // when this object is destroyed along with root.
    qApp->installEventFilter(this);
}

BackKeyDispatcher *BackKeyDispatcher::install(Navigator *root)
{
    if (!root)
        return nullptr;
    // A repeated install returns the existing filter. Only direct children count, so one belonging
    // to a navigator further down is not mistaken for root's.
    if (auto *existing = root->findChild<BackKeyDispatcher *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new BackKeyDispatcher(root);
}

Route *BackKeyDispatcher::topmostRoute(Navigator *root)
{
    Navigator *navigator = root;
    Route *top = nullptr;
    // Goes down one navigator per turn, at most eight. With a shell page on root and a details
    // page in its current tab, the first turn yields the shell's route and the second the details
    // route. A nested navigator without a route leaves the last one found.
    for (int depth = 0; navigator && depth < 8; ++depth) {
        Route *route = navigator->currentRoute();
        if (!route)
            break;
        top = route;
        // A popup ends the descent, because it covers whatever its navigator shows beneath it.
        if (route->isPopup() || !route->page())
            break;
        navigator = shownNestedNavigator(route->page(), navigator);
    }
    return top;
}

void BackKeyDispatcher::markWindowOverlay(QWidget *overlay)
{
    if (overlay)
        overlay->setProperty(kWindowOverlay, true);
}

QWidget *BackKeyDispatcher::topmostOverlay(Navigator *root)
{
    if (!root)
        return nullptr;
    QWidget *window = root->window();
    if (window == root)
        return nullptr;
    // The window's children in stacking order, topmost last; those below the navigator's own
    // branch lie under every route.
    const QObjectList &children = window->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (!(*it)->isWidgetType())
            continue;
        auto *child = static_cast<QWidget *>(*it);
        if (child == root || child->isAncestorOf(root))
            break;
        // The mark stays on a hidden overlay, so visibility is tested at each request.
        if (child->isVisible() && child->property(kWindowOverlay).toBool())
            return child;
    }
    return nullptr;
}

bool BackKeyDispatcher::redirect(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers)
{
    if (m_redirecting || !m_root || !receiver || receiver->window() != m_root->window())
        return false;
    if (QWidget *overlay = topmostOverlay(m_root)) {
        // The receiver already lies inside the overlay; false lets the event take its normal
        // course.
        if (receiver == overlay || overlay->isAncestorOf(receiver))
            return false;
        const QScopedValueRollback<bool> guard(m_redirecting, true);
        sendKey(keyTargetIn(overlay), key, modifiers);
        return true;
    }
    Route *top = topmostRoute(m_root);
    QWidget *page = top ? top->page() : nullptr;
    if (!page || receiver == page || page->isAncestorOf(receiver))
        return false;
    QWidget *target = keyTargetIn(page);
    // Focus moves into a popup so that later keys land there directly; an ordinary page's focus is
    // left as it was.
    if (top->isPopup() && target != page)
        target->setFocus(Qt::PopupFocusReason);
    // The rollback restores the flag on leaving the scope, whichever way that happens.
    const QScopedValueRollback<bool> guard(m_redirecting, true);
    sendKey(target, key, modifiers);
    return true;
}

bool BackKeyDispatcher::eventFilter(QObject *watched, QEvent *event)
{
    // An application filter also sees objects that are not widgets, for which the cast below would
    // be invalid.
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isBackKey(key))
            return false;
        // True swallows the original press, so the receiver does not act on it as well.
        return redirect(widget, key->key(), key->modifiers());
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::BackButton || m_redirecting || !m_root || widget->window() != m_root->window())
            return false;
        // The mouse's back button is the back key, sent where the keys go; an overlay over the
        // window knows only the key, wherever the pointer is.
        if (QWidget *overlay = topmostOverlay(m_root)) {
            const QScopedValueRollback<bool> guard(m_redirecting, true);
            sendKey(keyTargetIn(overlay), Qt::Key_Back, Qt::NoModifier);
            return true;
        }
        if (redirect(widget, Qt::Key_Back, Qt::NoModifier))
            return true;
        // Nothing was rerouted, so the release goes on to the widget that received it.
        return false;
    }
    default:
        return false;
    }
}
