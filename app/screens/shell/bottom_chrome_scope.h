#pragma once

#include <QtCore/QObject>

#include <functional>

class QWidget;

// What the shell tells the pages inside its tabs about its bottom chrome.
// The shell publishes one scope on its tab stack; pages find it by walking up their parents.
// changed() fires only when showsBottomNavigation or contentBottomInset changes.
class BottomChromeScope : public QObject {
    Q_OBJECT
public:
    explicit BottomChromeScope(QObject *parent = nullptr);

    bool showsBottomNavigation() const { return m_showsBottomNavigation; }
    int contentBottomInset() const { return m_contentBottomInset; }

    void update(bool showsBottomNavigation, int contentBottomInset);
    void setRevealAction(std::function<void()> action) { m_reveal = std::move(action); }
    void reveal() const;

    // The scope above a widget, or null outside the shell.
    static BottomChromeScope *of(const QWidget *context);
    static int contentBottomInsetOf(const QWidget *context);
    // True inside the shell: pages there draw no mini player of their own.
    static bool suppressesInlineMiniPlayersOf(const QWidget *context);
    static void revealBottomChromeOf(const QWidget *context);
    // Hands apply the chrome's content inset each time page is shown and whenever the inset
    // changes, so the page's last control can scroll above the chrome (0 outside the shell).
    static void followContentBottomInset(QWidget *page, std::function<void(int inset)> apply);

Q_SIGNALS:
    void changed();

private:
    bool m_showsBottomNavigation = false;
    int m_contentBottomInset = 0;
    std::function<void()> m_reveal;
};
