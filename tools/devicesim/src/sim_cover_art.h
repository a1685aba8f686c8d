#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace devicesim {

class SimLibrary;

// Cover pictures the player makes for itself: a handful of palettes and motifs (sun and horizon,
// rings, stripes, mountains, dots, waves) picked by a number, so the same album always shows the
// same picture and neighbouring albums differ in colour and shape. Artist photos are a portrait
// silhouette on the same palettes. Drawn with QPainter on a QImage; no GUI session is needed.
namespace coverart {

constexpr int kSize = 300;

struct Encoded {
    QByteArray bytes;
    QByteArray contentType;
};

QImage cover(int key, int size = kSize);
QImage artistPhoto(int key, int size = kSize);
// Encoded once per key and kept: JPEG as a player sends it, PNG when no JPEG writer is present.
Encoded coverBytes(int key);
Encoded artistPhotoBytes(int key);

// Which picture a reference names: "/cover/<n>.jpg" is album n; a song's path (with or without
// its "#track<N>" suffix) is its album's cover; anything else gets a picture of its own text.
int coverKeyFor(const SimLibrary &library, const QString &reference);
bool isArtistPhotoReference(const QString &reference);
// "/singer/<n>.jpg" or an artist's name.
int artistKeyFor(const SimLibrary &library, const QString &reference);

} // namespace coverart

} // namespace devicesim
