/*
 * Works out the room a page leaves at its bottom: the shell's chrome overlap if one is found from
 * the page, otherwise a floating bar's height plus a margin. of() answers once, while follow()
 * creates a Follower that recomputes on page events, bar events and overlap signals and hands on
 * only changed values. One static announcer repeats the change signal of the other
 * BottomChromeOverlap objects, so a follower can react to chrome it has not found yet.
 */
#include "kit/widgets/common/scroll_end_inset.h"

#include "kit/navigation/app_scope.h"
#include "kit/navigation/relink.h"
#include "kit/widgets/player/floating_mini_player.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <algorithm>

BottomChromeOverlap::BottomChromeOverlap(QObject *parent)
    : QObject(parent)
{
}

BottomChromeOverlap &BottomChromeOverlap::anyChange()
{
    static BottomChromeOverlap announcer;
    return announcer;
}

void BottomChromeOverlap::setPageOverlap(int px)
{
    // Negative values count as 0, so -5 over a current 0 is no change and emits nothing.
    px = std::max(0, px);
    if (px == m_pageOverlap)
        return;
    // Stored before the signals go out, because slots read pageOverlap() back.
    m_pageOverlap = px;
    Q_EMIT pageOverlapChanged();
    // The announcer's own change was already signalled above; without this test it would be
    // signalled twice.
    if (this != &anyChange())
        Q_EMIT anyChange().pageOverlapChanged();
}

namespace ScrollEndInset {
namespace {

int floatingBarClearance(const QWidget *bar, int margin)
{
    if (!bar)
        return 0;
    // A bar with no height takes no margin either: a hint of 64 with margin 12 gives 76, a hint of
    // 0 gives 0.
    const int h = bar->sizeHint().height();
    return h > 0 ? h + margin : 0;
}

// Finds the shell's overlap once the page sits in the shell, then follows it and the bar.
class Follower final : public QObject {
public:
    Follower(QWidget *page, std::function<void(int)> apply, QWidget *bar, int margin)
        : QObject(page)
        , m_page(page)
        , m_bar(bar)
        , m_margin(margin)
        , m_fixedBar(bar != nullptr)
        , m_apply(std::move(apply))
    {
        page->installEventFilter(this);
        if (bar)
            bar->installEventFilter(this);
        // A page can be shown before the shell around it publishes its chrome (the tabs' first
        // pages are built before the chrome is mounted), or move to another shell: it looks
        // again whenever any chrome changes.
        connect(&BottomChromeOverlap::anyChange(), &BottomChromeOverlap::pageOverlapChanged, this, [this] { sync(); });
        sync();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_page && (type == QEvent::Show || type == QEvent::ParentChange))
            sync();
        else if (watched == m_bar && (type == QEvent::Show || type == QEvent::Resize || type == QEvent::LayoutRequest))
            apply();
        // The filter only observes; page and bar still handle their events.
        return false;
    }

private:
    void sync()
    {
        // The search repeats on each sync until a bar turns up. A bar named by the caller is never
        // replaced by a found one.
        if (!m_bar && !m_fixedBar) {
            m_bar = FloatingMiniPlayer::barAbove(m_page);
            if (m_bar)
                m_bar->installEventFilter(this);
        }
        BottomChromeOverlap *overlap = AppScope::find<BottomChromeOverlap>(m_page);
        relink(m_overlap, overlap, &BottomChromeOverlap::pageOverlapChanged, this, [this] { apply(); });
        apply();
    }
    void apply()
    {
        // A found overlap wins even at 0: there the shell already ends the page above its chrome,
        // and adding the bar's height would leave a gap.
        const int inset = m_overlap ? m_overlap->pageOverlap() : floatingBarClearance(m_bar, m_margin);
        if (inset == m_last)
            return;
        // Recorded before the call, so an apply() that comes back from inside the callback with
        // the same inset stops at the test above.
        m_last = inset;
        if (m_apply)
            m_apply(inset);
    }

    QWidget *m_page;
    QPointer<QWidget> m_bar;
    int m_margin;
    bool m_fixedBar;
    QPointer<BottomChromeOverlap> m_overlap;
    std::function<void(int)> m_apply;
    // Starts at a value that differs from 0, so the first apply() reports even an inset of 0.
    int m_last = -1;
};

} // namespace

int of(const QWidget *page, const QWidget *floatingBar, int floatingMargin)
{
    if (const BottomChromeOverlap *overlap = page ? AppScope::find<BottomChromeOverlap>(page) : nullptr)
        return overlap->pageOverlap();
    return floatingBarClearance(floatingBar ? floatingBar : FloatingMiniPlayer::barAbove(page), floatingMargin);
}

void follow(QWidget *page, std::function<void(int inset)> apply, QWidget *floatingBar, int floatingMargin)
{
    if (!page)
        return;
    // The page is the parent and deletes the follower. Each call adds another one.
    new Follower(page, std::move(apply), floatingBar, floatingMargin);
}

void followScrollArea(QWidget *page, QScrollArea *area)
{
    // The area may be destroyed before the page, hence the guarded pointer. Its content is looked
    // up on each call, since the area can be given another widget.
    follow(page, [area = QPointer<QScrollArea>(area)](int inset) {
        QWidget *content = area ? area->widget() : nullptr;
        if (QLayout *layout = content ? content->layout() : nullptr) {
            const QMargins m = layout->contentsMargins();
            if (m.bottom() != inset)
                layout->setContentsMargins(m.left(), m.top(), m.right(), inset);
        }
    });
}

} // namespace ScrollEndInset
