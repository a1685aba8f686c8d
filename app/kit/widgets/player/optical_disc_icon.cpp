/*
 * Draws a disc measured in units of the square's shorter side, so it scales with its size; the
 * static paint does all the drawing, and paintEvent hands it the widget's own rectangle.
 */
#include "kit/widgets/player/optical_disc_icon.h"

#include <QtGui/QConicalGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <numbers>

OpticalDiscIcon::OpticalDiscIcon(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void OpticalDiscIcon::paint(QPainter &p, const QRectF &square)
{
    // A side of 84 gives u = 2, an outer radius of 35 and a hole radius of 9.3.
    const double u = std::min(square.width(), square.height()) / 42.0;
    const QPointF c = square.center();
    const double outer = 17.5 * u;
    const double hole = 4.65 * u;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    // A point in the hole lies inside both ellipses, an even count, so it stays unfilled.
    disc.setFillRule(Qt::OddEvenFill);
    disc.addEllipse(c, outer, outer);
    disc.addEllipse(c, hole, hole);
    // A sweep from angle 0 clockwise; the conical gradient runs counter-clockwise, so the stops are mirrored.
    QConicalGradient sweep(c, 0);
    const std::pair<double, QRgb> stops[] = {{0.0, 0xFFB1B2B5}, {0.0993, 0xFFD4D4D4}, {0.3556, 0xFF82858B},
                                             {0.5949, 0xFFD4D4D4}, {0.8637, 0xFF82858B}, {1.0, 0xFFB1B2B5}};
    // The stop at 0.0993 moves to 0.9007. Both ends share one colour, so no seam shows at angle 0.
    for (const auto &[at, colour] : stops)
        sweep.setColorAt(1.0 - at, QColor::fromRgba(colour));
    p.setPen(Qt::NoPen);
    p.setBrush(sweep);
    p.drawPath(disc);
    p.setBrush(Qt::NoBrush);
    // The pen is centred on the edge, so the outer outline reaches 18 units from the centre,
    // within the 21 available.
    p.setPen(QPen(QColor::fromRgba(0xFFDEDEDE), u));
    p.drawEllipse(c, outer, outer);
    p.drawEllipse(c, hole, hole);
    p.restore();
}

void OpticalDiscIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()));
}
