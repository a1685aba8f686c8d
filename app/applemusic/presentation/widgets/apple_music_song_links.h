#pragma once

#include "applemusic/data/models/apple_music_item.h"

#include <QtCore/QString>

// How a song leads to its artist and its album when all the list knows is the song: the artist
// by a name id that the service resolves through a search, the album by the song's web address.
namespace AppleMusicSongLinks {

// Whether the text is one or more of the digits 0 to 9 (the ids in the catalogue's addresses).
bool allDigits(const QString &text);

// "artist_" + the name lower-cased with each run of white space as one "_" + "_" + the song id.
QString syntheticArtistId(const QString &artistName, const QString &songId);

// The artist record a song opens, or none when the name is blank.
std::optional<AppleMusicItem> artistItemFor(const QString &artistName, const QString &songId, const QString &artworkUrl, const QString &url);

// The album number of an address such as …/album/{slug}/{number}?i={song}: the last all-digit
// segment after the first "album" segment; empty when there is none or the address is unusable.
QString _extractAlbumIdFromDeeplink(const QString &address);

// The segment after "album", percent-decoded with "-" read as a blank; else the fallback, else "专辑".
QString _extractAlbumTitleFromDeeplink(const QString &address, const QString &fallback);

// The album record a song opens, or none when its address names no album.
std::optional<AppleMusicItem> albumItemFor(const QString &address, const QString &titleFallback, const QString &subtitle, const QString &artworkUrl);

} // namespace AppleMusicSongLinks
