/*
 * Shows and removes a modal loading route on the root navigator for one owner widget, and lets
 * other code close the route that holds a given widget. show() pushes the route, hide() only
 * records the wish and lets tryClose() repeat until the route goes, and the route's future resets
 * the state for the next show().
 */
#include "screens/lyrics/lyric_loading_overlay.h"

#include "kit/navigation/navigator.h"
#include "kit/navigation/route_dismissal.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/gif_loading_widget.h"

#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

namespace {
constexpr int kRetryMs = 30;

QWidget *buildOverlayBody()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("lyrics-loading-overlay"));
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GifLoadingWidget(45, QColor::fromRgba(0xFF00BCD4), 800, holder), 0, Qt::AlignCenter);
    return holder;
}
} // namespace

LyricLoadingOverlay::LyricLoadingOverlay(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{
}

LyricLoadingOverlay::~LyricLoadingOverlay()
{
    // The owner goes first: the overlay still leaves, from the navigator's own turn.
    if (!m_shown || !m_route || !m_navigator)
        return;
    // Only guarded copies go into the timer, and the navigator is its context, because this object
    // is gone by the time it fires.
    QPointer<Navigator> navigator = m_navigator;
    QPointer<Route> route = m_route;
    QTimer::singleShot(0, navigator.data(), [navigator, route] {
        if (navigator && route && route->isActive())
            dismissRouteExactly(navigator, route);
    });
}

void LyricLoadingOverlay::show()
{
    if (!m_owner || m_shown)
        return;
    Navigator *root = Navigator::rootOf(m_owner);
    if (!root)
        return;
    m_shown = true;
    m_closeRequested = false;
    auto *route = new DialogRoute(&buildOverlayBody, false, RouteSettings{QString::fromLatin1(kRouteName), {}});
    m_route = route;
    m_navigator = root;
    const RouteFuture closed = root->push(route);
    closed.then(this, [this, route](const QVariant &) {
        // A late close of an older route must not reset the state of a newer one; a null m_route
        // means the route is already deleted.
        if (m_route == route || !m_route) {
            m_shown = false;
            m_closeRequested = false;
            m_route = nullptr;
        }
    });
}

void LyricLoadingOverlay::hide()
{
    if (!m_owner || !m_shown)
        return;
    m_closeRequested = true;
    tryClose();
}

void LyricLoadingOverlay::tryClose()
{
    if (!m_closeRequested || !m_shown)
        return;
    // Success leaves m_shown set: the continuation in show() clears it.
    if (m_route && m_navigator && m_route->isActive() && dismissRouteExactly(m_navigator, m_route))
        return;
    // The route object is gone, so the retries end here and show() works again.
    if (!m_route) {
        m_shown = false;
        return;
    }
    // Still entering: try again on a later turn.
    QTimer::singleShot(kRetryMs, this, &LyricLoadingOverlay::tryClose);
}

namespace {
bool closeIn(Navigator *navigator, QWidget *widget, const QVariant &result)
{
    if (!navigator)
        return false;
    for (Route *route : navigator->routes()) {
        QWidget *page = route->page();
        if (page && (page == widget || page->isAncestorOf(widget)))
            return dismissRouteExactly(navigator, route, result);
    }
    return false;
}
} // namespace

bool closeRouteOf(QWidget *widget, const QVariant &result)
{
    if (!widget)
        return false;
    // The root navigator is tried first; the nearest one is asked only when nothing closed there.
    return closeIn(Navigator::rootOf(widget), widget, result) || closeIn(Navigator::of(widget), widget, result);
}
