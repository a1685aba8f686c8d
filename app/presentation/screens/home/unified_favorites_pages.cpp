#include "presentation/screens/home/unified_favorites_pages.h"

#include "applemusic/presentation/pages/apple_music_album_detail_page.h"
#include "applemusic/presentation/pages/apple_music_page.h"
#include "features/unified_favorites/application/favorite_navigation_coordinator.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_music_page.h"
#include "presentation/navigation/app_navigator.h"
#include "presentation/screens/library/album_songs_screen.h"
#include "presentation/screens/library/artist_detail_screen.h"
#include "presentation/screens/playlist/my_playlist_screen.h"
#include "presentation/screens/playlist/playlist_songs_screen.h"
#include "presentation/screens/search/search_screen.h"
#include "presentation/widgets/common/placeholder_page.h"

#include <QtCore/QPointer>

namespace {

using Page = FavoritePageRequest::Page;

// The builder is taken by value so that it lives in the coroutine frame; a reference to the
// caller's temporary could dangle once the coroutine is suspended.
QCoro::Task<> pushed(QWidget *context, AppPageRoute::Builder page, BottomBarBehavior bar)
{
    co_await AppNavigator::push(context, std::move(page), AppPushOptions().withBottomBarBehavior(bar));
}

// A service page that is not in the app yet: a stand-in with its own name.
QCoro::Task<> standIn(QWidget *context, const QString &objectName, const QString &title, BottomBarBehavior bar)
{
    co_await PlaceholderPage::open(context, objectName, title, bar);
}

// Gives null both when the request has no item and when the item holds another service's
// reference, so callers need one test. The pointer leads into the request's item and must not
// outlive it.
template <typename Ref>
const Ref *refOf(const FavoritePageRequest &request)
{
    return request.item ? std::get_if<Ref>(&request.item->ref) : nullptr;
}

// The request is taken by value, so it stays alive across the awaits. Each case awaits a single
// call and then returns, which means the context is not touched after a suspension; a step added
// after an await would first have to check that the widget still exists.
QCoro::Task<> openPage(QWidget *context, FavoritePageRequest request)
{
    const BottomBarBehavior bar = request.bottomBar;
    const QString title = request.item ? request.item->title : request.name;
    switch (request.page) {
    case Page::libraryArtist: {
        ArtistDetailScreen::Params params;
        params.artistName = request.name;
        params.dataSource = ArtistDataSource::collectApi;
        co_await pushed(context, [params] { return new ArtistDetailScreen(params); }, bar);
        co_return;
    }
    case Page::libraryAlbum: {
        AlbumSongsScreen::Params params;
        params.album = request.name;
        // Key and cover are set only when the request has them, so an empty string is not passed
        // on as if it were a real value.
        if (!request.lookupName.isEmpty())
            params.albumKey = request.lookupName;
        params.artist = request.artist;
        if (!request.coverUrl.isEmpty())
            params.coverArt = request.coverUrl;
        params.dataSource = AlbumDataSource::collectApi;
        params.songCount = request.songCount;
        co_await pushed(context, [params] { return new AlbumSongsScreen(params); }, bar);
        co_return;
    }
    case Page::libraryPlaylist: {
        PlaylistSongsScreen::Params params;
        params.playlistId = request.id;
        params.playlistName = request.name;
        params.songCount = request.songCount;
        params.coverUrl = request.placeholderCover;
        params.coverUrls = request.coverUrls;
        co_await pushed(context, [params] { return new PlaylistSongsScreen(params); }, bar);
        co_return;
    }
    case Page::localPlaylists: co_await pushed(context, [] { return new MyPlaylistScreen; }, bar); co_return;
    case Page::unifiedSearch: co_await pushed(context, [] { return new SearchScreen; }, bar); co_return;
    case Page::appleAlbum:
        if (const auto *ref = refOf<AppleItemFavoriteRef>(request)) {
            // The item is copied out of the request so that the builder owns what it needs and
            // does not depend on the pointer into the request. When the reference is missing or of
            // another type, no page opens and the task simply ends.
            const AppleMusicItem item = ref->item;
            co_await pushed(context, [item] { return new AppleMusicAlbumDetailPage(item); }, bar);
        }
        co_return;
    case Page::appleArtist: co_await standIn(context, QStringLiteral("appleMusicArtistDetailPage"), title, bar); co_return;
    case Page::applePlaylist: co_await standIn(context, QStringLiteral("appleMusicPlaylistDetailPage"), title, bar); co_return;
    case Page::appleHome: co_await pushed(context, [] { return new AppleMusicPage; }, bar); co_return;
    case Page::appleSearch: co_await standIn(context, QStringLiteral("appleMusicSearchPage"), QStringLiteral("Apple Music"), bar); co_return;
    case Page::neteaseArtist:
        if (const auto *ref = refOf<NetEaseCardFavoriteRef>(request)) {
            const NetEaseOpenApiCard card = ref->card;
            co_await pushed(context, [card] { return new NetEaseArtistDetailPage(card); }, bar);
        }
        co_return;
    case Page::neteaseAlbum:
        if (const auto *ref = refOf<NetEaseCardFavoriteRef>(request)) {
            const NetEaseOpenApiCard card = ref->card;
            const bool daily = request.dailyRecommend;
            co_await pushed(context, [card, daily] { return new NetEaseAlbumDetailPage(card, daily); }, bar);
        }
        co_return;
    case Page::neteasePlaylist:
        if (const auto *ref = refOf<NetEaseCardFavoriteRef>(request)) {
            const NetEaseOpenApiCard card = ref->card;
            // Stays optional on its way to the page, so an unknown state is kept apart from a
            // known false.
            const std::optional<bool> collected = request.collected;
            const bool own = request.ownPlaylist;
            co_await pushed(context, [card, collected, own] { return new NetEasePlaylistDetailPage(card, collected, own); }, bar);
        }
        co_return;
    case Page::neteaseHome: co_await pushed(context, [] { return new NetEaseMusicPage; }, bar); co_return;
    case Page::neteaseSearch: co_await pushed(context, [] { return new NetEaseSearchPage; }, bar); co_return;
    case Page::kugouSinger: co_await standIn(context, QStringLiteral("kugouSingerDetailPage"), title, bar); co_return;
    case Page::kugouAlbum: co_await standIn(context, QStringLiteral("kugouAlbumDetailPage"), title, bar); co_return;
    case Page::kugouPlaylist: co_await standIn(context, QStringLiteral("kugouPlaylistDetailPage"), title, bar); co_return;
    case Page::kugouHome: co_await pushed(context, [] { return new KugouMusicPage; }, bar); co_return;
    case Page::kugouSearch: co_await standIn(context, QStringLiteral("kugouSearchPage"), QStringLiteral("KUGOU HiFi"), bar); co_return;
    // The login page opens itself and is the one case that ignores the requested bottom-bar
    // behaviour.
    case Page::kugouLogin: co_await KugouLoginPage::open(context); co_return;
    }
}

} // namespace

void UnifiedFavoritesPages::install()
{
    FavoriteNavigationHooks::install([](QWidget *context, FavoritePageRequest request) -> QCoro::Task<> {
        // A request with a null context is dropped without opening a page.
        QPointer<QWidget> where(context);
        if (where)
            co_await openPage(where, std::move(request));
    });
}
