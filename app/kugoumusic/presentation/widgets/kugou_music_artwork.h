#pragma once

#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

class QPainter;

// The picture inside a category card's front tile: a network picture (http or https), a bundled
// one by name, or the fallback (white at 10 %) for a blank path or a picture that fails.
namespace KugouCategoryCoverImage {
enum class Kind { network, asset, fallback };
Kind kindOf(const QString &path);
void paint(QPainter &painter, const QRectF &rect, const QString &path, KugouCoverLoader &loader, qreal dpr);
} // namespace KugouCategoryCoverImage

// One tilted tile of a category card: a box with corner radius 8 in its colour, its content
// (the category picture, when given) clipped to the corners, turned by the angle about its centre.
struct KugouTiltedCoverBlock {
    double width = 0;
    double height = 0;
    QColor color;
    double angle = 0; // radians
    QString imagePath;
    // Paints the block with its top-right corner (before the turn) at the given point.
    void paint(QPainter &painter, const QPointF &topRight, KugouCoverLoader &loader, qreal dpr) const;
};
