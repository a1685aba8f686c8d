#pragma once

#include <QtCore/QString>

class QPainter;
class QRectF;

// The kind of icon a row of a file browser shows.
enum class StorageFileIcon { folder, music, photo, text, other };

// The places of the storage hub and the server list.
enum class StoragePlaceIcon { favorites, internalStorage, drive, server, cdDrive, noServer };

// The rules every file browser of the player's storage, servers, cloud drives and favourites
// shares: which names are music the player can play, and which icon a row gets.
namespace StorageFileRules {

// True when the lower-cased name ends with a full stop and one of the 31 music extensions
// (disc images and cue sheets included). "flac" or "song_flac" alone are not music.
bool isMusicFile(const QString &name);

// The icon of a row of the volume, cloud and favourite browsers: a "folder" type first, then
// music, photos (jpg jpeg png gif bmp webp), texts (txt lrc log md json xml), else other.
// An empty type counts as "file".
StorageFileIcon iconFor(const QString &name, const QString &type);

// The icon of a row of the server browser: a folder when isFolder, else by the extension
// after the last full stop: music, then the wider photo and document groups; names without a
// full stop (and lyrics files) are other.
StorageFileIcon serverIconFor(const QString &name, bool isFolder = false);

// The asset name that stands for the icon ("assets/images/icon_file_music.png", …).
QString iconAssetPath(StorageFileIcon icon);

// Paints our own vector icon of the kind into the rectangle, in the icon's own colours.
void paintIcon(QPainter &painter, StorageFileIcon icon, const QRectF &rect);

// Paints the line icon of a place (not cdDrive, which is the painted disc); on the white theme
// in black, elsewhere in white, each with an accent detail.
void paintPlaceIcon(QPainter &painter, StoragePlaceIcon icon, const QRectF &rect, bool whiteTheme);

// Compares two device paths after turning every backslash into a slash; nothing else is normalised.
bool pathsMatch(const QString &a, const QString &b);

} // namespace StorageFileRules
