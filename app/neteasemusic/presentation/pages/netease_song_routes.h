#pragma once

#include "neteasemusic/presentation/widgets/netease_song_actions.h"

#include <QtCore/QString>

class QWidget;

// Where a song leads from a page with no routes of its own for its artist and album.
namespace NetEaseSongRoutes {
// The sheet's artist and album rows: the artist's page by name (none from a blank name, unless
// `blankArtist`) and the album page under `albumTitle`, each opened over the page while it stands.
void routeArtistAndAlbum(QWidget *page, NetEaseSongActionSheetArgs &args, const QString &artist, const QString &albumTitle,
                         const QString &coverUrl, bool blankArtist = false);
// The sheet of a song on such a page: its title, artist line and cover, with those rows leading to
// the artist and to the album under the song's title.
void showSongSheet(QWidget *page, const QString &title, const QString &artist, const QString &coverUrl, const QString &songId, bool liked = false,
                   bool blankArtist = false);
// The artist's page by name, over `from`.
void openArtist(QWidget *from, const QString &artist, const QString &coverUrl);
// The album's page by title, over `from`; a blank artist is left out of its card.
void openAlbum(QWidget *from, const QString &title, const QString &artist, const QString &coverUrl);
} // namespace NetEaseSongRoutes
