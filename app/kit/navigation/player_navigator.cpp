/*
 * Keeps one process-wide table from page to builder and opens the player pages from it. Screens
 * fill the table through setPageBuilder; the open functions then pick the chrome and motion, look
 * the builder up and hand both to AppNavigator. A page must be registered before it is opened,
 * otherwise the call only logs a warning.
 */
#include "kit/navigation/player_navigator.h"

#include "core/utils/log_utils.h"

#include <QtCore/QHash>

namespace {

QHash<int, AppPageRoute::Builder> &builders()
{
    // Built on first use, so registration works however early it comes.
    static QHash<int, AppPageRoute::Builder> table;
    return table;
}

const char *pageName(PlayerNavigator::Page page)
{
    switch (page) {
    case PlayerNavigator::Page::nowPlaying: return "nowPlaying";
    case PlayerNavigator::Page::fullscreenPlayer: return "fullscreenPlayer";
    case PlayerNavigator::Page::dacPlayer: return "dacPlayer";
    }
    return "unknown";
}

} // namespace

void PlayerNavigator::setPageBuilder(Page page, AppPageRoute::Builder builder)
{
    // An empty builder unregisters the page; a second builder for the same page replaces the
    // first.
    if (builder)
        builders().insert(int(page), std::move(builder));
    else
        builders().remove(int(page));
}

RouteFuture PlayerNavigator::open(QWidget *context, Page page, const AppPushOptions &options)
{
    const AppPageRoute::Builder builder = builders().value(int(page));
    if (!builder) {
        LogUtils::w(QStringLiteral("[PlayerNavigator] no page registered for %1").arg(QLatin1String(pageName(page))));
        // Already completed with null, so a caller awaiting the page carries on at once.
        return RouteFuture::completed();
    }
    return AppNavigator::push(context, builder, options);
}

RouteFuture PlayerNavigator::openNowPlaying(QWidget *context)
{
    return open(context, Page::nowPlaying,
                AppPushOptions().withChrome(AppRouteChrome::immersive).withMotion(AppRouteMotion::player));
}

RouteFuture PlayerNavigator::openFullscreenPlayer(QWidget *context)
{
    return open(context, Page::fullscreenPlayer,
                AppPushOptions().withChrome(AppRouteChrome::immersive).withMotion(AppRouteMotion::fullscreen));
}

RouteFuture PlayerNavigator::openDacPlayer(QWidget *context)
{
    return open(context, Page::dacPlayer, AppPushOptions().withChrome(AppRouteChrome::immersive));
}
