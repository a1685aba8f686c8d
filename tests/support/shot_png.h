#pragma once

// Writing a screenshot test's pictures. They are for looking at and for comparing pixel by pixel,
// so they are written the fastest way a PNG can be: rows unfiltered, zlib at its fastest level.
// Qt's writer spends most of a picture's time choosing a filter for each row, which made saving
// a large part of a screenshot test's CPU time. The pixels read back are the ones Qt writes.

#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

namespace vhtest {

// Writes the picture to path as a PNG; false when it cannot be written. Pictures of a depth or
// kind other than 32-bit RGB or ARGB are left to Qt's writer.
bool saveShot(const QImage &image, const QString &path);
inline bool saveShot(const QPixmap &pixmap, const QString &path) { return saveShot(pixmap.toImage(), path); }

} // namespace vhtest
