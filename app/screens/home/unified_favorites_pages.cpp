#include "screens/home/unified_favorites_pages.h"

#include "applemusic/presentation/pages/apple_music_album_detail_page.h"
#include "applemusic/presentation/pages/apple_music_artist_detail_page.h"
#include "applemusic/presentation/pages/apple_music_page.h"
#include "applemusic/presentation/pages/apple_music_playlist_detail_page.h"
#include "applemusic/presentation/pages/apple_music_search_page.h"
#include "features/unified_favorites/application/favorite_navigation_coordinator.h"
#include "features/unified_favorites/presentation/favorite_artwork_hooks.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/presentation/pages/kugou_account_pages.h"
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "kugoumusic/presentation/pages/kugou_playlist_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_search_page.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_detail_openers.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kugoumusic/presentation/widgets/kugou_music_singer_avatar.h"
#include "kugoumusic/presentation/widgets/kugou_playing_cover_overlay.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_music_page.h"
#include "neteasemusic/presentation/pages/netease_search_page.h"
#include "neteasemusic/presentation/widgets/netease_playback_cover_overlay.h"
#include "kit/navigation/app_navigator.h"
#include "screens/library/album_songs_screen.h"
#include "screens/library/artist_detail_screen.h"
#include "screens/playlist/my_playlist_screen.h"
#include "screens/playlist/playlist_songs_screen.h"
#include "screens/search/search_screen.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>

namespace {

using Page = FavoritePageRequest::Page;

QCoro::Task<> pushed(QWidget *context, AppPageRoute::Builder page, BottomBarBehavior bar)
{
    co_await AppNavigator::push(context, std::move(page), AppPushOptions().withBottomBarBehavior(bar));
}

template <typename Ref>
const Ref *refOf(const FavoritePageRequest &request)
{
    return request.item ? std::get_if<Ref>(&request.item->ref) : nullptr;
}

// What a request opens: a page to push, the Kugou sign-in, or nothing.
struct Opening {
    AppPageRoute::Builder page;
    bool kugouLogin = false;
};

Opening openingFor(const FavoritePageRequest &request)
{
    Opening out;
    switch (request.page) {
    case Page::libraryArtist: {
        ArtistDetailScreen::Params params;
        params.artistName = request.name;
        params.dataSource = ArtistDataSource::collectApi;
        out.page = [params] { return new ArtistDetailScreen(params); };
        break;
    }
    case Page::libraryAlbum: {
        AlbumSongsScreen::Params params;
        params.album = request.name;
        if (!request.lookupName.isEmpty())
            params.albumKey = request.lookupName;
        params.artist = request.artist;
        if (!request.coverUrl.isEmpty())
            params.coverArt = request.coverUrl;
        params.dataSource = AlbumDataSource::collectApi;
        params.songCount = request.songCount;
        out.page = [params] { return new AlbumSongsScreen(params); };
        break;
    }
    case Page::libraryPlaylist: {
        PlaylistSongsScreen::Params params;
        params.playlistId = request.id;
        params.playlistName = request.name;
        params.songCount = request.songCount;
        params.coverUrl = request.placeholderCover;
        params.coverUrls = request.coverUrls;
        out.page = [params] { return new PlaylistSongsScreen(params); };
        break;
    }
    case Page::localPlaylists: out.page = [] { return new MyPlaylistScreen; }; break;
    case Page::unifiedSearch: out.page = [] { return new SearchScreen; }; break;
    case Page::appleAlbum:
        if (const auto *ref = refOf<AppleItemFavoriteRef>(request)) {
            const AppleMusicItem item = ref->item;
            out.page = [item] { return new AppleMusicAlbumDetailPage(item); };
        }
        break;
    case Page::appleArtist:
        if (const auto *ref = refOf<AppleItemFavoriteRef>(request)) {
            const AppleMusicItem item = ref->item;
            out.page = [item] { return new AppleMusicArtistDetailPage(item); };
        }
        break;
    case Page::applePlaylist:
        if (const auto *ref = refOf<AppleItemFavoriteRef>(request)) {
            const AppleMusicItem item = ref->item;
            out.page = [item] { return new AppleMusicPlaylistDetailPage(item); };
        }
        break;
    case Page::appleHome: out.page = [] { return new AppleMusicPage; }; break;
    case Page::appleSearch: out.page = [] { return new AppleMusicSearchPage; }; break;
    case Page::neteaseArtist:
        if (const auto *ref = refOf<NetEaseCardFavoriteRef>(request)) {
            const NetEaseCard card = ref->card;
            out.page = [card] { return new NetEaseArtistDetailPage(card); };
        }
        break;
    case Page::neteaseAlbum:
        if (const auto *ref = refOf<NetEaseCardFavoriteRef>(request)) {
            const NetEaseCard card = ref->card;
            const bool daily = request.dailyRecommend;
            out.page = [card, daily] { return new NetEaseAlbumDetailPage(card, daily); };
        }
        break;
    case Page::neteasePlaylist:
        if (const auto *ref = refOf<NetEaseCardFavoriteRef>(request)) {
            const NetEaseCard card = ref->card;
            const std::optional<bool> collected = request.collected;
            const bool own = request.ownPlaylist;
            out.page = [card, collected, own] { return new NetEasePlaylistDetailPage(card, collected, own); };
        }
        break;
    case Page::neteaseHome: out.page = [] { return new NetEaseMusicPage; }; break;
    case Page::neteaseSearch: out.page = [] { return new NetEaseSearchPage; }; break;
    case Page::kugouSinger: {
        const KugouSingerPageInputs inputs{.singerId = request.id, .singerName = request.name, .avatarUrl = request.coverUrl,
                                           .intro = request.intro};
        out.page = [inputs] { return new KugouSingerDetailPage(inputs); };
        break;
    }
    case Page::kugouAlbum: {
        const KugouAlbumPageInputs inputs{.albumId = request.id, .title = request.name, .coverUrl = request.coverUrl,
                                          .artistName = request.artist, .publishTime = request.publishTime,
                                          .qualityLabel = request.qualityLabel, .intro = request.intro,
                                          .albumExtraId = request.extraId};
        out.page = [inputs] { return new KugouAlbumDetailPage(inputs); };
        break;
    }
    case Page::kugouPlaylist: {
        const KugouPlaylistPageInputs inputs{.playlistId = request.id, .playlistExtraId = request.extraId, .title = request.name,
                                             .coverUrl = request.coverUrl, .intro = request.intro,
                                             .source = request.selfBuilt ? KugouPlaylistSongSource::selfBuilt
                                                                         : KugouPlaylistSongSource::favorite,
                                             .songCount = request.songCount};
        out.page = [inputs] { return new KugouPlaylistDetailPage(inputs); };
        break;
    }
    case Page::kugouHome: out.page = [] { return new KugouMusicPage; }; break;
    case Page::kugouSearch: out.page = [] { return new KugouSearchPage; }; break;
    case Page::kugouLogin: out.kugouLogin = true; break;
    }
    return out;
}

QCoro::Task<> openPage(QWidget *context, FavoritePageRequest request)
{
    const BottomBarBehavior bar = request.bottomBar;
    Opening opening = openingFor(request);
    if (opening.kugouLogin) {
        co_await KugouLoginPage::open(context);
    } else if (opening.page) {
        co_await pushed(context, std::move(opening.page), bar);
    }
}

// The services' own artwork views in the hub's painted rows.
void installArtwork()
{
    using Kind = FavoriteArtworkRoad::Kind;
    FavoriteArtworkHooks::installCover(Kind::kugouAvatar, [](QPainter &painter, const QRectF &frame, const FavoriteItem &, const QString &url,
                                                             qreal, QWidget *target) {
        if (!target)
            return false;
        KugouCoverLoader covers(target);
        KugouMusicSingerAvatar::paint(painter, frame, url, covers);
        return true;
    });
    // A Kugou playlist: the drawn cover with its title (a diagonal blue, the title at the bottom
    // left, 8 % inside), over its picture when it has one.
    FavoriteArtworkHooks::installCover(Kind::kugouGeneratedCover, [](QPainter &painter, const QRectF &frame, const FavoriteItem &item,
                                                                     const QString &url, qreal dpr, QWidget *target) {
        KugouCoverSpec spec;
        spec.title = item.title;
        spec.imageSource = url;
        spec.startColor = 0xFF3669E8;
        spec.endColor = 0xFF172C5D;
        spec.labelColor = 0xFFF7F2EB;
        spec.radius = 0;
        spec.labelInset = frame.width() * 0.08;
        spec.disc = true;
        spec.glow = true;
        QImage picture;
        if (target) {
            KugouCoverLoader covers(target);
            picture = covers.image(url, frame.size().toSize());
        }
        KugouMusicGeneratedCover::paint(painter, frame, spec, picture, dpr);
        return true;
    });
    FavoriteArtworkHooks::installPlayingMark(FavoriteSource::kugou, &KugouPlayingCoverOverlay::paintMark);
    FavoriteArtworkHooks::installPlayingMark(FavoriteSource::netease, &NetEasePlaybackCoverOverlay::paintPlaying);
}

} // namespace

void UnifiedFavoritesPages::install()
{
    installArtwork();
    FavoriteNavigationHooks::install([](QWidget *context, FavoritePageRequest request) -> QCoro::Task<> {
        QPointer<QWidget> where(context);
        if (where)
            co_await openPage(where, std::move(request));
    });
}
