#include "applemusic/presentation/pages/apple_music_detail_routes.h"

#include "applemusic/presentation/pages/apple_music_album_detail_page.h"
#include "applemusic/presentation/pages/apple_music_artist_detail_page.h"
#include "applemusic/presentation/pages/apple_music_playlist_detail_page.h"
#include "kit/navigation/app_navigator.h"

namespace AppleMusicDetailRoutes {

void openAlbum(QWidget *context, const AppleMusicItem &album)
{
    AppNavigator::push(context, [album] { return new AppleMusicAlbumDetailPage(album); });
}

void openPlaylist(QWidget *context, const AppleMusicItem &playlist)
{
    AppNavigator::push(context, [playlist] { return new AppleMusicPlaylistDetailPage(playlist); });
}

void openArtist(QWidget *context, const AppleMusicItem &artist)
{
    AppNavigator::push(context, [artist] { return new AppleMusicArtistDetailPage(artist); });
}

} // namespace AppleMusicDetailRoutes
