#pragma once

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include <optional>

class QPainter;
class QRectF;

// One of the app's own bundled Kugou pictures by the name a reply or a record gives ("assets/…"),
// looked up in one fixed map. Nothing outside the map is ever opened: "..", absolute paths and
// unknown names give a null pixmap.
QPixmap kugouBundledImage(const QString &name, const QSize &logicalSize, qreal devicePixelRatio);
bool isKugouNetworkImage(const QString &address);
// The picture scaled to cover the rectangle, centred and cut to it.
void kugouDrawCovering(QPainter &painter, const QRectF &rect, const QImage &image);

// The four colours of a detail header's backdrop.
QList<QColor> kugouPaletteGradientColors(std::optional<QColor> base, const QList<QColor> &palette);
