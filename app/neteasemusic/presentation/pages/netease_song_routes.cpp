/*
 * Builds artist and album cards from the plain text a song carries and pushes their detail pages.
 * showSongSheet fills the sheet's arguments, has routeArtistAndAlbum add the tap callbacks, then
 * shows the sheet. A later tap runs openArtist or openAlbum, which depend on nothing but the
 * captured page and strings.
 */
#include "neteasemusic/presentation/pages/netease_song_routes.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "neteasemusic/presentation/pages/netease_album_detail_page.h"
#include "neteasemusic/presentation/pages/netease_artist_detail_page.h"
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"

#include <QtCore/QPointer>

void NetEaseSongRoutes::routeArtistAndAlbum(QWidget *page, NetEaseSongActionSheetArgs &args, const QString &artist, const QString &albumTitle,
                                            const QString &coverUrl, bool blankArtist)
{
    // Taps come after this call returns, so the callbacks copy the strings and hold the page
    // weakly: once it is destroyed, self is null and a tap does nothing.
    QPointer<QWidget> self(page);
    args.onViewAlbumTap = [self, albumTitle, artist, coverUrl] {
        if (self)
            openAlbum(self, albumTitle, artist, coverUrl);
    };
    // The album callback is set before this return, so a song with an empty artist still gets it,
    // while onViewArtistTap stays as the caller left it.
    if (artist.isEmpty() && !blankArtist)
        return;
    args.onViewArtistTap = [self, artist, coverUrl] {
        if (self)
            openArtist(self, artist, coverUrl);
    };
}

void NetEaseSongRoutes::showSongSheet(QWidget *page, const QString &title, const QString &artist, const QString &coverUrl, const QString &songId,
                                      bool liked, bool blankArtist)
{
    NetEaseSongActionSheetArgs args;
    args.title = title;
    args.subtitle = artist;
    args.coverUrl = coverUrl;
    args.songId = songId;
    args.isLiked = liked;
    routeArtistAndAlbum(page, args, artist, title, coverUrl, blankArtist);
    showNetEaseSongActionSheet(page, args);
}

void NetEaseSongRoutes::openArtist(QWidget *from, const QString &artist, const QString &coverUrl)
{
    NetEaseCard card;
    // No artist id is at hand here, so the name fills the id as well.
    card.id = artist;
    card.title = artist;
    card.artist = artist;
    card.subtitle = S::of(from).neteaseArtistLabel();
    card.coverUrl = coverUrl;
    card.resourceType = QStringLiteral("artist");
    AppNavigator::push(from, [card] { return new NetEaseArtistDetailPage(card); });
}

void NetEaseSongRoutes::openAlbum(QWidget *from, const QString &title, const QString &artist, const QString &coverUrl)
{
    NetEaseCard made;
    made.title = title;
    // An empty artist becomes nullopt rather than an empty string, and the next line carries that
    // into the artist field too.
    made.subtitle = artist.isEmpty() ? std::nullopt : std::optional<QString>(artist);
    made.artist = made.subtitle;
    made.coverUrl = coverUrl;
    made.resourceType = QStringLiteral("album");
    AppNavigator::push(from, [made] { return new NetEaseAlbumDetailPage(made, false); });
}
