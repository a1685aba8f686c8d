/*
 * Draws the icons as vectors, so they scale to a box of whatever size. The entry point fits the
 * icon's proportions into the box, leaves when nothing is left to draw, and hands the fitted box
 * to one painter per icon between save and restore.
 */
#include "kugoumusic/presentation/widgets/kugou_music_icons.h"

#include "kugoumusic/presentation/widgets/kugou_style.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

// The icon's own proportions (width to height); the drawing fits into the box with them.
double aspectOf(KugouIcon icon) { return icon == KugouIcon::playAll ? 76.0 / 66.0 : 1.0; }

QRectF fitted(const QRectF &rect, double aspect)
{
    // Full width is tried first and full height is the fallback: a 40 × 40 box at 76:66 gives 40 ×
    // 34.7, while 100 × 20 gives 23 × 20.
    QSizeF size(rect.width(), rect.width() / aspect);
    if (size.height() > rect.height())
        size = QSizeF(rect.height() * aspect, rect.height());
    return QRectF(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(), size.height());
}

// Our word-mark disc: a ring with a K made of three strokes.
void paintLogo(QPainter &p, const QRectF &r, const QColor &color)
{
    const double u = r.width();
    p.setPen(QPen(color, qMax(1.0, u / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(u * 0.06, u * 0.06, -u * 0.06, -u * 0.06));
    const QPointF top(r.left() + u * 0.38, r.top() + u * 0.28);
    const QPointF bottom(r.left() + u * 0.38, r.top() + u * 0.72);
    const QPointF joint(r.left() + u * 0.40, r.top() + u * 0.52);
    p.drawLine(top, bottom);
    p.drawLine(joint, QPointF(r.left() + u * 0.66, r.top() + u * 0.28));
    // The leg starts on the upper arm, which passes x 0.47 at a height of about 0.455, so the two
    // strokes meet.
    p.drawLine(QPointF(r.left() + u * 0.47, r.top() + u * 0.46), QPointF(r.left() + u * 0.68, r.top() + u * 0.72));
}

// The play-all button: a gold lozenge with a dark play triangle.
void paintPlayAll(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, KugouStyle::color(KugouColors::goldLight));
    fill.setColorAt(1, KugouStyle::color(KugouColors::gold));
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // The 3 % shift balances the triangle: at 40 × 34.7 it moves 1.2 right, while the centroid
    // lies 1.16 left of c.
    const QPointF c = r.center() + QPointF(r.width() * 0.03, 0);
    const double s = r.height() * 0.2;
    QPainterPath triangle;
    triangle.moveTo(c.x() - s * 0.75, c.y() - s);
    triangle.lineTo(c.x() + s, c.y());
    triangle.lineTo(c.x() - s * 0.75, c.y() + s);
    triangle.closeSubpath();
    p.setBrush(KugouStyle::color(KugouColors::onGold));
    p.drawPath(triangle);
}

} // namespace

void paintKugouIcon(QPainter &painter, const QRectF &rect, KugouIcon icon, const QColor &color)
{
    const QRectF r = fitted(rect, aspectOf(icon));
    if (r.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The play-all painter keeps its own gold colours and takes no notice of color.
    switch (icon) {
    case KugouIcon::logoWhite: paintLogo(painter, r, color); break;
    case KugouIcon::playAll: paintPlayAll(painter, r); break;
    }
    painter.restore();
}
