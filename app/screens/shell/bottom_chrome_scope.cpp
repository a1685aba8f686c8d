/*
 * Links pages to the scope published above them. The shell side feeds update(), which emits
 * changed(), and an InsetFollower owned by each following page turns that into callbacks with the
 * new inset. Without a scope above the widget, the static helpers fall back to 0, false or no
 * action.
 */
#include "screens/shell/bottom_chrome_scope.h"

#include "kit/navigation/app_scope.h"
#include "kit/navigation/relink.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace {

// Finds the scope once the page sits in the shell, then follows it.
class InsetFollower final : public QObject {
public:
    InsetFollower(QWidget *page, std::function<void(int)> apply)
        : QObject(page)
        , m_page(page)
        , m_apply(std::move(apply))
    {
        page->installEventFilter(this);
    }

protected:
    // Showing or reparenting can put the page under another scope, so both look it up again.
    // Returning false leaves the event for the page itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_page && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
            sync();
        return false;
    }

private:
    void sync()
    {
        BottomChromeScope *scope = BottomChromeScope::of(m_page);
        relink(m_scope, scope, &BottomChromeScope::changed, this, [this] { apply(); });
        // A newly found scope sends no changed() of its own, so its present inset is read here.
        apply();
    }
    void apply()
    {
        const int inset = m_scope ? m_scope->contentBottomInset() : 0;
        if (inset == m_last)
            return;
        m_last = inset;
        if (m_apply)
            m_apply(inset);
    }

    QWidget *m_page;
    QPointer<BottomChromeScope> m_scope;
    std::function<void(int)> m_apply;
    // -1 means nothing was reported yet, so the first sync passes on even an inset of 0.
    int m_last = -1;
};

} // namespace

BottomChromeScope::BottomChromeScope(QObject *parent)
    : QObject(parent)
{
}

void BottomChromeScope::update(bool showsBottomNavigation, int contentBottomInset)
{
    if (showsBottomNavigation == m_showsBottomNavigation && contentBottomInset == m_contentBottomInset)
        return;
    // Both fields are stored before the signal, so slots read a matching pair.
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

bool BottomChromeScope::suppressesInlineMiniPlayersOf(const QWidget *context)
{
    return of(context) != nullptr;
}

void BottomChromeScope::revealBottomChromeOf(const QWidget *context)
{
    if (const BottomChromeScope *scope = of(context))
        scope->reveal();
}

void BottomChromeScope::followContentBottomInset(QWidget *page, std::function<void(int inset)> apply)
{
    if (!page)
        return;
    if (apply)
        apply(0);
    new InsetFollower(page, std::move(apply));
}
