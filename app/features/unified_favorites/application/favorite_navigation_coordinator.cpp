/*
 * Turns a tap on the favourites screen into a page request and hands it to one process-wide hook.
 * Each public open call first works out its request without waiting, from the entry or the source,
 * then passes it to _open, which awaits the installed hook. An empty request means there is
 * nothing to open, and a missing hook is only logged, so in both cases the task simply completes.
 * The hook has to be installed before the first tap for a page to appear.
 */
#include "features/unified_favorites/application/favorite_navigation_coordinator.h"

#include "core/utils/log_utils.h"

namespace {

// The static is built on the first call, so install() works even when it runs during the start-up
// of other static objects. Until then the hook is an empty function, which _open tests for.
FavoriteNavigationHook &installedHook()
{
    static FavoriteNavigationHook hook;
    return hook;
}

using Page = FavoritePageRequest::Page;

FavoritePageRequest request(Page page, BottomBarBehavior bar)
{
    FavoritePageRequest out;
    out.page = page;
    out.bottomBar = bar;
    return out;
}

// The local library and the recently played list have no home page of their own; for them the
// result is empty and _open does nothing.
std::optional<FavoritePageRequest> homeOf(FavoriteSource source)
{
    switch (source) {
    case FavoriteSource::appleMusic: return request(Page::appleHome, BottomBarBehavior::hidden);
    case FavoriteSource::netease: return request(Page::neteaseHome, BottomBarBehavior::hidden);
    case FavoriteSource::kugou: return request(Page::kugouHome, BottomBarBehavior::hidden);
    case FavoriteSource::local:
    case FavoriteSource::recent: break;
    }
    return std::nullopt;
}

} // namespace

// Replaces the hook held before. Installing an empty function takes the hook away again, after
// which _open logs and opens nothing.
void FavoriteNavigationHooks::install(FavoriteNavigationHook hook)
{
    installedHook() = std::move(hook);
}

const FavoriteNavigationHook &FavoriteNavigationHooks::current()
{
    return installedHook();
}

// The kind of ref picks the page family and the resource type picks the page within it. A type
// that is neither artist nor album falls to the playlist page. A ref that matches none of the four
// collection kinds leaves the request empty.
std::optional<FavoritePageRequest> FavoriteNavigationCoordinator::pageFor(const FavoriteItem &item)
{
    const FavoriteResourceType type = item.resourceType;
    if (type == FavoriteResourceType::song)
        return std::nullopt;
    const bool streaming = item.source == FavoriteSource::appleMusic || item.source == FavoriteSource::netease
                           || item.source == FavoriteSource::kugou;
    // For example, a NetEase playlist gets a hidden bar, a local playlist one that hides on
    // scroll, and a local album the fixed one.
    BottomBarBehavior bar = BottomBarBehavior::fixed;
    if (streaming)
        bar = BottomBarBehavior::hidden;
    else if (item.source == FavoriteSource::local && type == FavoriteResourceType::playlist)
        bar = BottomBarBehavior::hideOnScroll;

    std::optional<FavoritePageRequest> out;
    if (const auto *local = std::get_if<LocalCollectionFavoriteRef>(&item.ref)) {
        if (type == FavoriteResourceType::artist) {
            // A local artist is passed by name alone, without an id.
            out = request(Page::libraryArtist, bar);
            out->name = item.title;
        } else if (type == FavoriteResourceType::album) {
            out = request(Page::libraryAlbum, bar);
            out->name = item.title;
            // The lookup name travels beside the shown title, as the two are separate values of
            // the entry.
            out->lookupName = local->lookupName;
            out->artist = local->artist;
            out->coverUrl = local->coverUrl;
            out->songCount = local->songCount;
        } else {
            out = request(Page::libraryPlaylist, bar);
            out->id = local->id;
            out->name = item.title;
            out->songCount = local->songCount;
            out->placeholderCover = QStringLiteral("assets/images/icon_music_cover.webp");
            out->coverUrls = local->coverUrls;
        }
    } else if (std::holds_alternative<AppleItemFavoriteRef>(item.ref)) {
        // No fields are copied here: the page gets the Apple Music record through the item
        // attached at the end.
        out = request(type == FavoriteResourceType::artist  ? Page::appleArtist
                      : type == FavoriteResourceType::album ? Page::appleAlbum
                                                            : Page::applePlaylist,
                      bar);
    } else if (std::holds_alternative<NetEaseCardFavoriteRef>(item.ref)) {
        if (type == FavoriteResourceType::artist) {
            out = request(Page::neteaseArtist, bar);
        } else if (type == FavoriteResourceType::album) {
            out = request(Page::neteaseAlbum, bar);
            out->dailyRecommend = false;
        } else {
            out = request(Page::neteasePlaylist, bar);
            // Three outcomes: saved gives true, owned gives false, and another role, such as
            // liked, leaves the value unset rather than claiming either.
            if (item.role == FavoriteMembershipRole::saved)
                out->collected = true;
            else if (item.role == FavoriteMembershipRole::owned)
                out->collected = false;
            out->ownPlaylist = item.role == FavoriteMembershipRole::owned;
        }
    } else if (const auto *kugou = std::get_if<KugouCollectionFavoriteRef>(&item.ref)) {
        if (type == FavoriteResourceType::artist) {
            out = request(Page::kugouSinger, bar);
            // A singer saved without its singer id opens by the entry's id.
            out->id = kugou->singerId.isEmpty() ? kugou->id : kugou->singerId;
            out->name = item.title;
            out->coverUrl = kugou->coverUrl;
            out->intro = kugou->intro;
        } else if (type == FavoriteResourceType::album) {
            out = request(Page::kugouAlbum, bar);
            out->id = kugou->id;
            out->name = item.title;
            out->coverUrl = kugou->coverUrl;
            out->artist = kugou->singerName;
            out->publishTime = kugou->publishTime;
            out->qualityLabel = kugou->qualityLabel;
            out->intro = kugou->intro;
            out->extraId = kugou->extraId;
        } else {
            out = request(Page::kugouPlaylist, bar);
            out->id = kugou->id;
            out->extraId = kugou->extraId;
            out->name = item.title;
            out->coverUrl = kugou->coverUrl;
            out->intro = kugou->intro;
            out->selfBuilt = kugou->isSelfBuilt;
            out->songCount = kugou->songCount;
        }
    }
    // Attached in one place for every page kind; an empty request stays empty.
    if (out)
        out->item = item;
    return out;
}

QCoro::Task<> FavoriteNavigationCoordinator::_open(QWidget *context, std::optional<FavoritePageRequest> page)
{
    if (!page)
        co_return;
    // The hook is copied before the await, so an install() while the page is open cannot destroy
    // the function whose task is still running.
    const FavoriteNavigationHook hook = FavoriteNavigationHooks::current();
    if (!hook) {
        LogUtils::w(QStringLiteral("[FavoriteNavigation] 页面入口未安装"));
        co_return;
    }
    co_await hook(context, std::move(*page));
}

QCoro::Task<> FavoriteNavigationCoordinator::openItem(QWidget *context, FavoriteItem item)
{
    // Not a coroutine itself: the request is complete before _open starts and is taken by value,
    // so nothing in it refers back to this call's item.
    return _open(context, pageFor(item));
}

QCoro::Task<> FavoriteNavigationCoordinator::openSource(QWidget *context, FavoriteSource source)
{
    return _open(context, homeOf(source));
}

QCoro::Task<> FavoriteNavigationCoordinator::openAuthentication(QWidget *context, FavoriteSource source)
{
    // Kugou has a login page of its own. The other streaming sources go to their home page, and
    // local or recent entries open nothing.
    if (source == FavoriteSource::kugou)
        return _open(context, request(Page::kugouLogin, BottomBarBehavior::hidden));
    return _open(context, homeOf(source));
}

QCoro::Task<> FavoriteNavigationCoordinator::openSearch(QWidget *context, FavoriteSource source)
{
    switch (source) {
    case FavoriteSource::appleMusic: return _open(context, request(Page::appleSearch, BottomBarBehavior::hidden));
    case FavoriteSource::netease: return _open(context, request(Page::neteaseSearch, BottomBarBehavior::hidden));
    case FavoriteSource::kugou: return _open(context, request(Page::kugouSearch, BottomBarBehavior::hidden));
    case FavoriteSource::local:
    case FavoriteSource::recent: break;
    }
    // Sources without a search page of their own share the unified search, so unlike openSource
    // this call has a page for every source.
    return _open(context, request(Page::unifiedSearch, BottomBarBehavior::fixed));
}

QCoro::Task<> FavoriteNavigationCoordinator::openLocalPlaylists(QWidget *context)
{
    return _open(context, request(Page::localPlaylists, BottomBarBehavior::hideOnScroll));
}
