/*
 * Draws the icons from lines, curves and fills, so that they scale with the rectangle they are
 * given. The paint method fits a square into that rectangle, derives a line width from its side
 * and places each shape by fractions of the square; the music note alone is handed to AppAssets.
 * The origin badge draws its own plate and calls paint again for the note it shows when it has no
 * letter. Both methods save and restore the painter, so callers keep their own pen, brush and
 * font.
 */
#include "kit/widgets/music/music_icons.h"

#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace {

QPainterPath heartPath(const QRectF &r)
{
    // Two lobes and a point, inside the rectangle with a little air.
    const double w = r.width(), h = r.height();
    const double x = r.left(), y = r.top();
    QPainterPath path;
    // Runs from the bottom point up the left side to the notch at (0.5, 0.30), then over the right
    // side and back. The right half mirrors the left, each x becoming 1 - x (0.12 and 0.88, 0.16
    // and 0.84), so a change to one half needs its mirror in the other.
    path.moveTo(x + w * 0.5, y + h * 0.86);
    path.cubicTo(x + w * 0.12, y + h * 0.60, x + w * 0.04, y + h * 0.38, x + w * 0.16, y + h * 0.24);
    path.cubicTo(x + w * 0.28, y + h * 0.10, x + w * 0.46, y + h * 0.14, x + w * 0.5, y + h * 0.30);
    path.cubicTo(x + w * 0.54, y + h * 0.14, x + w * 0.72, y + h * 0.10, x + w * 0.84, y + h * 0.24);
    path.cubicTo(x + w * 0.96, y + h * 0.38, x + w * 0.88, y + h * 0.60, x + w * 0.5, y + h * 0.86);
    path.closeSubpath();
    return path;
}

// Round caps and joins soften the open ends and corners of the strokes; the dots of the list icon
// also depend on the caps.
QPen pen(const QColor &color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

void MusicIcons::paint(QPainter &p, Icon icon, const QRectF &r, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(r.width(), r.height());
    // The largest square that fits, centred, so an icon is not stretched: in a 40 by 24 rectangle
    // the side is 24, with 8 left free at either side.
    const QRectF b(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    // A twelfth of the side, but at least 1.4 so that small icons stay visible: a side of 24 gives
    // 2, while a side of 12 would give 1 and is raised to 1.4.
    const double lw = std::max(1.4, s / 12.0);
    // Maps fractions of the square to painter coordinates, (0, 0) being the top left and (1, 1)
    // the bottom right. Values are not clamped.
    auto at = [&b](double fx, double fy) { return QPointF(b.left() + b.width() * fx, b.top() + b.height() * fy); };
    switch (icon) {
    // The colour argument has no effect here; the filled heart is painted in heartRed().
    case Icon::heartOn:
        p.setPen(Qt::NoPen);
        p.setBrush(heartRed());
        p.drawPath(heartPath(b));
        break;
    case Icon::heartOff:
        p.setPen(pen(color, lw));
        p.setBrush(Qt::NoBrush);
        // Pulled in by half the line width at each side, since a stroke extends that far beyond
        // its path. A side of 24 with a line of 2 gives a heart laid out in a square of 22.
        p.drawPath(heartPath(b.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2)));
        break;
    case Icon::more: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const double d = s * 0.15;
        // This drawEllipse overload takes a centre and radii, hence half of d: a side of 24 gives
        // dots 3.6 across.
        for (const double fy : {0.22, 0.5, 0.78})
            p.drawEllipse(at(0.5, fy), d / 2, d / 2);
        break;
    }
    case Icon::playNext: {
        p.setPen(pen(color, lw));
        p.drawLine(at(0.14, 0.24), at(0.62, 0.24));
        p.drawLine(at(0.14, 0.5), at(0.50, 0.5));
        p.drawLine(at(0.14, 0.76), at(0.50, 0.76));
        QPainterPath tri;
        tri.moveTo(at(0.64, 0.46));
        tri.lineTo(at(0.90, 0.63));
        tri.lineTo(at(0.64, 0.80));
        tri.closeSubpath();
        // Set after the lines, for the triangle alone. The pen is still on, so its round joins
        // soften the triangle's corners.
        p.setBrush(color);
        p.drawPath(tri);
        break;
    }
    case Icon::queueAdd:
        p.setPen(pen(color, lw));
        p.drawLine(at(0.12, 0.26), at(0.66, 0.26));
        p.drawLine(at(0.12, 0.5), at(0.66, 0.5));
        // Shorter than the two lines above, to leave room for the plus centred on (0.74, 0.75).
        p.drawLine(at(0.12, 0.74), at(0.46, 0.74));
        p.drawLine(at(0.74, 0.60), at(0.74, 0.90));
        p.drawLine(at(0.59, 0.75), at(0.89, 0.75));
        break;
    case Icon::playlist:
        p.setPen(pen(color, lw));
        p.drawLine(at(0.12, 0.26), at(0.58, 0.26));
        p.drawLine(at(0.12, 0.5), at(0.58, 0.5));
        p.drawLine(at(0.12, 0.74), at(0.42, 0.74));
        p.drawLine(at(0.76, 0.22), at(0.76, 0.72));
        p.drawLine(at(0.76, 0.22), at(0.90, 0.30));
        p.setBrush(color);
        // The note head reaches from 0.59 to 0.77 across, so its right edge meets the stem at
        // 0.76.
        p.drawEllipse(at(0.68, 0.74), s * 0.09, s * 0.08);
        break;
    case Icon::info:
        p.setPen(pen(color, lw));
        p.drawEllipse(b.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1));
        p.drawLine(at(0.5, 0.46), at(0.5, 0.70));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(at(0.5, 0.32), lw * 0.7, lw * 0.7);
        break;
    case Icon::remove:
        p.setPen(pen(color, lw));
        p.drawLine(at(0.18, 0.26), at(0.82, 0.26));
        p.drawLine(at(0.40, 0.16), at(0.60, 0.16));
        p.drawRoundedRect(QRectF(at(0.26, 0.26), at(0.74, 0.86)), s * 0.05, s * 0.05);
        p.drawLine(at(0.42, 0.40), at(0.42, 0.72));
        p.drawLine(at(0.58, 0.40), at(0.58, 0.72));
        break;
    case Icon::play: {
        QPainterPath tri;
        tri.moveTo(at(0.30, 0.18));
        tri.lineTo(at(0.82, 0.5));
        tri.lineTo(at(0.30, 0.82));
        tri.closeSubpath();
        // A thin outline in the fill's colour rounds the corners of the triangle.
        p.setPen(pen(color, lw * 0.6));
        p.setBrush(color);
        p.drawPath(tri);
        break;
    }
    case Icon::viewGrid:
        p.setPen(pen(color, lw));
        // Squares of 0.30 starting at 0.14 and 0.56 end at 0.44 and 0.86, which leaves equal
        // margins of 0.14 and a gap of 0.12.
        for (const double fx : {0.14, 0.56})
            for (const double fy : {0.14, 0.56})
                p.drawRoundedRect(QRectF(at(fx, fy), at(fx + 0.30, fy + 0.30)), s * 0.05, s * 0.05);
        break;
    case Icon::viewList:
        p.setPen(pen(color, lw));
        for (const double fy : {0.24, 0.5, 0.76}) {
            // With the round cap of the pen a point becomes a dot as wide as the line.
            p.drawPoint(at(0.16, fy));
            p.drawLine(at(0.32, fy), at(0.86, fy));
        }
        break;
    case Icon::sort:
        p.setPen(pen(color, lw));
        p.drawLine(at(0.32, 0.16), at(0.32, 0.84));
        p.drawLine(at(0.32, 0.16), at(0.16, 0.34));
        p.drawLine(at(0.68, 0.16), at(0.68, 0.84));
        p.drawLine(at(0.68, 0.84), at(0.84, 0.66));
        break;
    case Icon::search:
        p.setPen(pen(color, lw));
        p.drawEllipse(QRectF(at(0.14, 0.14), at(0.66, 0.66)));
        // Starts just outside the circle, whose edge on the diagonal lies near 0.58; the width of
        // the strokes closes the gap.
        p.drawLine(at(0.60, 0.60), at(0.86, 0.86));
        break;
    case Icon::addSource:
        p.setPen(pen(color, lw));
        p.drawRoundedRect(QRectF(at(0.10, 0.22), at(0.90, 0.80)), s * 0.08, s * 0.08);
        p.drawLine(at(0.5, 0.36), at(0.5, 0.66));
        p.drawLine(at(0.35, 0.51), at(0.65, 0.51));
        break;
    // Drawn pointing left whatever the layout direction; a caller that needs it turned flips the
    // painter, as ListBackButton does.
    case Icon::back:
        p.setPen(pen(color, lw * 1.1));
        p.drawLine(at(0.62, 0.18), at(0.30, 0.5));
        p.drawLine(at(0.30, 0.5), at(0.62, 0.82));
        break;
    case Icon::chevron:
        p.setPen(pen(color, lw));
        p.drawLine(at(0.38, 0.22), at(0.66, 0.5));
        p.drawLine(at(0.66, 0.5), at(0.38, 0.78));
        break;
    case Icon::person:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(at(0.34, 0.14), at(0.66, 0.46)));
        // Angles count in sixteenths of a degree, so this is the upper half of the ellipse. Its
        // rectangle reaches below the square, to 1.16, but the drawn half ends at the middle,
        // 0.84.
        p.drawChord(QRectF(at(0.16, 0.52), at(0.84, 1.16)), 0, 180 * 16);
        break;
    case Icon::album:
        p.setPen(pen(color, lw));
        p.drawEllipse(b.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1));
        p.setBrush(color);
        p.drawEllipse(b.center(), s * 0.08, s * 0.08);
        break;
    case Icon::check:
        p.setPen(pen(color, lw * 1.2));
        p.drawLine(at(0.18, 0.52), at(0.42, 0.74));
        p.drawLine(at(0.42, 0.74), at(0.84, 0.28));
        break;
    case Icon::close:
        p.setPen(pen(color, lw));
        p.drawLine(at(0.22, 0.22), at(0.78, 0.78));
        p.drawLine(at(0.78, 0.22), at(0.22, 0.78));
        break;
    case Icon::musicNote:
        AppAssets::paintMusicNote(p, b, color);
        break;
    }
    p.restore();
}

void MusicIcons::paintOriginBadge(QPainter &painter, const QRectF &cover, const QColor &fill, const QString &letter, const ThemePalette &p)
{
    // A fixed 16 by 16 whatever the cover's size, 1 in from the left and bottom edges: on a 48 by
    // 48 cover at the origin it spans 1 to 17 across and 31 to 47 down.
    const QRectF badge(cover.left() + 1, cover.bottom() - 17, 16, 16);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(p.originBadgeRing, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(badge, 5, 5);
    if (letter.isEmpty()) {
        MusicIcons::paint(painter, MusicIcons::Icon::musicNote, badge.adjusted(3, 3, -3, -3), p.originBadgeMark);
    } else {
        QFont f = pixelFont(painter.font(), 10, QFont::Bold);
        painter.setFont(f);
        painter.setPen(p.originBadgeMark);
        painter.drawText(badge, Qt::AlignCenter, letter);
    }
    painter.restore();
}
