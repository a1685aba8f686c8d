/*
 * Keeps whether the bottom navigation shows and how much bottom inset content needs, and announces
 * a change with one signal. Widgets read both through static lookups that search for the scope
 * from a context widget; with no widget or no scope found, they answer 0 or false and a reveal
 * does nothing.
 */
#include "presentation/screens/shell/bottom_chrome_scope.h"

#include "presentation/navigation/app_scope.h"

BottomChromeScope::BottomChromeScope(QObject *parent)
    : QObject(parent)
{
}

void BottomChromeScope::update(bool showsBottomNavigation, int contentBottomInset)
{
    if (showsBottomNavigation == m_showsBottomNavigation && contentBottomInset == m_contentBottomInset)
        return;
    // Both fields are written before changed() goes out, so a slot never reads a new flag beside
    // an old inset.
    m_showsBottomNavigation = showsBottomNavigation;
    m_contentBottomInset = contentBottomInset;
    Q_EMIT changed();
}

void BottomChromeScope::reveal() const
{
    if (m_reveal)
        m_reveal();
}

BottomChromeScope *BottomChromeScope::of(const QWidget *context)
{
    return context ? AppScope::find<BottomChromeScope>(context) : nullptr;
}

int BottomChromeScope::contentBottomInsetOf(const QWidget *context)
{
    const BottomChromeScope *scope = of(context);
    return scope ? scope->contentBottomInset() : 0;
}

bool BottomChromeScope::showsBottomNavigationOf(const QWidget *context)
{
    const BottomChromeScope *scope = of(context);
    return scope && scope->showsBottomNavigation();
}

bool BottomChromeScope::suppressesInlineMiniPlayersOf(const QWidget *context)
{
    const BottomChromeScope *scope = of(context);
    return scope && scope->suppressesInlineMiniPlayers();
}

void BottomChromeScope::revealBottomChromeOf(const QWidget *context)
{
    if (const BottomChromeScope *scope = of(context))
        scope->reveal();
}
