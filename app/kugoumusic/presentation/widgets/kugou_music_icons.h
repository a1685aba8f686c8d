#pragma once

#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

// The fixed icons of the Kugou pages, drawn as vectors of our own (contain fit in their box).
enum class KugouIcon { logoWhite, playAll };

// Paints the icon into rect, fitted and centred; the colour is the icon's stroke or fill.
void paintKugouIcon(QPainter &painter, const QRectF &rect, KugouIcon icon, const QColor &color = Qt::white);
