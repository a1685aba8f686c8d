#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class Navigator;
class QKeyEvent;
class QWidget;
class Route;

// One rule for Escape, the back key, Alt+Left and the mouse's back button in the whole window:
// they close the topmost sheet or dialog first, then the page, wherever the keyboard focus
// happens to be. A request whose focus lies outside the topmost route (a sheet opened over the
// shell while the shell kept the focus) is handed to that route, so the route's own back
// handling runs and nothing underneath moves.
class BackKeyDispatcher : public QObject {
    Q_OBJECT
public:
    // Watches every key and mouse event of root's window; lives as long as root.
    static BackKeyDispatcher *install(Navigator *root);

    // The route a back request is for: the top route of root, or of the navigator shown inside
    // its top page (the shell's current tab), whichever lies on top.
    static Route *topmostRoute(Navigator *root);

    // A widget laid over the whole window beside the root navigator rather than pushed on it (a
    // sheet that paints its own backdrop) lies above every route while it is shown: back
    // requests go to it, and its own back handling closes it.
    static void markWindowOverlay(QWidget *overlay);
    // The topmost shown overlay above root, or none.
    static QWidget *topmostOverlay(Navigator *root);
    // Escape, the back key or Alt+Left: the keys that ask to go back.
    static bool isBackKey(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit BackKeyDispatcher(Navigator *root);
    bool redirect(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers);

    QPointer<Navigator> m_root;
    bool m_redirecting = false;
};
