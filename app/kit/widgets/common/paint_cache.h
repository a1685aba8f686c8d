#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>

class QPainter;

// Pictures that rows and bars paint again on every frame, drawn once and then copied.
//
// The raster engine fills an antialiased shape, or a translucent area of more than about 96
// rows, by handing pieces of it to the global thread pool and waiting for them; a scrolling
// list of rounded cards waited for the pool some fifty times a frame, and on a busy machine each
// wait may last a scheduler slice. Copying a picture of the same pixels is done in place.
//
// A picture is drawn at the rectangle's device size and at its offset within a device pixel,
// so the copy lands on the same pixels as painting directly (blending in two steps may differ
// by a unit of 255). When the painter rotates, shears or scales unevenly it paints directly.
// Only the GUI thread uses the cache; it keeps at most two megabytes, least recently used
// first out.
namespace PaintCache {

using PaintFunction = std::function<void(QPainter &painter, const QRectF &rect)>;

// Draws what paint draws into rect, from the picture kept under key. The key names everything
// the picture depends on besides the rectangle's size and offset and the device pixel ratio,
// which the cache adds; paint receives a painter with the caller's render hints and font.
void draw(QPainter &painter, const QRectF &rect, const QString &key, const PaintFunction &paint);

// A rounded rectangle filled with color, without outline: QPainter::drawRoundedRect with no pen
// and color as the brush, antialiased when the painter is.
void fillRoundedRect(QPainter &painter, const QRectF &rect, qreal xRadius, qreal yRadius, const QColor &color);

// The pictures kept and their bytes (for tests).
int pictureCount();
qint64 keptBytes();
void clear();

} // namespace PaintCache
