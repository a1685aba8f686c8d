#pragma once

class QPainter;
class QRectF;

// The gradient of built-in default cover `index` (0..5), corner to corner over the rectangle.
void paintDefaultCoverGradient(QPainter &painter, const QRectF &rect, int index);
