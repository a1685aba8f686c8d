#pragma once

#include <QtCore/QLineF>
#include <QtCore/QPointF>

class QPainter;

// The charts' and curves' antialiased strokes with round caps and round joins, drawn without the
// raster engine's path stroker.
//
// The engine strokes a wide pen by outlining it, turning every round cap and join into curves and
// the curves into straight pieces, and then filling the outline: for a chart of a few curves of a
// few hundred points that was most of its paint. A round-capped segment is the set of points within
// half the pen's width of it, so here each pixel's coverage is read off its distance to the nearest
// segment, with a ramp of one pixel at the edge; a line of many segments is their union, the same
// shape as the engine's round caps and joins, without seams where segments meet.
//
// The strokes are drawn straight into an image in the premultiplied 32-bit format when the painter
// paints with a solid pen over what is there (source over, full opacity), antialiased, scaling
// evenly, clipped to a rectangle or not at all; onto another raster device they are drawn through a
// picture of their bounds. Anything else (another pen, transform, clip or engine) is left to the
// painter.
namespace ChartRaster {

// The line through count points, as QPainter::drawPolyline with a round-capped, round-joined pen.
void drawPolyline(QPainter &painter, const QPointF *points, int count);

// Each of count lines on its own, as QPainter::drawLines with a round-capped pen; where lines meet
// or overlap they are one shape.
void drawLines(QPainter &painter, const QLineF *lines, int count);

} // namespace ChartRaster
