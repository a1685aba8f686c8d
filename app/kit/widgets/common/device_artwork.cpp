/*
 * Draws device pictures, icons and small illustrations with vector calls, chosen by the asset name
 * the caller asks for. DeviceArtwork::paint drops the folder from the name, looks it up in the
 * table of product styles, then in a chain of icon and illustration names, and reports whether
 * something matched. The helpers size their shapes as fractions of the rectangle they get, so one
 * drawing serves different sizes. They share only the painter, and most leave their pen and brush
 * behind, so a helper sets its own before it draws and the entry point saves and restores the
 * state around them.
 */
#include "kit/widgets/common/device_artwork.h"

#include <QtCore/QHash>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cmath>

namespace {

// Selects the layout of the front in paintProduct: streamer has its display at the left and knobs
// at the right, allInOne centres the display between two knobs, dac adds a round socket. A new
// value needs its own case in that switch, or only the bare body is drawn.
enum class Body { streamer, allInOne, dac };

// One product picture: the body it is drawn on and what its front carries.
struct ProductStyle {
    // These defaults matter beyond the table: QHash::value returns a style made from them when a
    // name is not found, which paints a dark streamer with one knob.
    Body body = Body::streamer;
    // Width over height of the whole picture (body and shadow).
    double aspect = 2.6;
    // Share of the front taken by the display; 0 for none (indicator lights instead).
    double screen = 0.36;
    // Read for the streamer and dac bodies, where knobs are counted from the right edge leftwards;
    // the allInOne body draws two whatever is set here.
    int knobs = 1;
    // Picks the silver gradient over the dark one, and on the allInOne body also turns the keys
    // dark so that they stand out from it.
    bool lightFinish = false;
};

// Picture names without their folder, so that the 2.0x and 3.0x forms share one vector.
const QHash<QString, ProductStyle> &productStyles()
{
    // Built on the first call and kept from then on. Returning a reference to this one object lets
    // paint compare an iterator from constFind with the constEnd of a later call. The values of a
    // row follow the field order of ProductStyle.
    static const QHash<QString, ProductStyle> styles{
        {QStringLiteral("icon_corvi.png"), {Body::streamer, 2.6, 0.34, 1, false}},
        {QStringLiteral("icon_corvi_r2pro.png"), {Body::streamer, 2.9, 0.0, 1, false}},
        {QStringLiteral("icon_corvi_r3.png"), {Body::streamer, 2.8, 0.26, 1, false}},
        {QStringLiteral("icon_corvi_r4.png"), {Body::streamer, 2.6, 0.36, 1, false}},
        {QStringLiteral("icon_corvi_r5pro.png"), {Body::streamer, 2.6, 0.34, 2, false}},
        {QStringLiteral("icon_corvi_r6plus.png"), {Body::streamer, 2.3, 0.46, 1, true}},
        {QStringLiteral("icon_corvi-R6pro.png"), {Body::streamer, 2.4, 0.44, 1, false}},
        {QStringLiteral("icon_ulva40.png"), {Body::allInOne, 2.5, 0.30, 2, true}},
        {QStringLiteral("icon_ulva120.png"), {Body::allInOne, 2.5, 0.34, 2, false}},
        {QStringLiteral("icon_ulva180.png"), {Body::allInOne, 2.4, 0.38, 2, false}},
        {QStringLiteral("icon_dac_r4.png"), {Body::dac, 2.2, 0.30, 1, false}},
        {QStringLiteral("icon_dac_r6.png"), {Body::dac, 2.2, 0.36, 2, true}},
    };
    return styles;
}

QString baseName(const QString &name)
{
    // Both assets/images/icon_more.png and the same file in a 2.0x subfolder give icon_more.png. A
    // name without a slash comes back whole.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : name.mid(slash + 1);
}

// The largest rectangle of the given aspect centred in r.
QRectF fitted(const QRectF &r, double aspect)
{
    // Starts from the full width and falls back to the full height when the result is too tall. A
    // 100 by 20 area with aspect 2.5 first gives a height of 40, more than 20, so it becomes 50 by
    // 20. The aspect is a divisor and must be above zero.
    double w = r.width();
    double h = w / aspect;
    if (h > r.height()) {
        h = r.height();
        w = h * aspect;
    }
    return QRectF(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
}

void paintKnob(QPainter &p, const QPointF &centre, double radius)
{
    // The highlight sits up and to the left of the centre, so the light seems to fall from there.
    QRadialGradient g(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.4);
    g.setColorAt(0, QColor::fromRgb(0xF2, 0xF2, 0xF2));
    g.setColorAt(0.6, QColor::fromRgb(0xA8, 0xAA, 0xAE));
    g.setColorAt(1, QColor::fromRgb(0x5A, 0x5C, 0x60));
    p.setPen(QPen(QColor::fromRgba(0x66000000), radius * 0.08));
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
    // The pointer runs from a quarter to three quarters of the radius, straight up because y grows
    // downwards.
    p.setPen(QPen(QColor::fromRgb(0x3A, 0x3C, 0x40), radius * 0.14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(0, -radius * 0.25), centre + QPointF(0, -radius * 0.75));
}

void paintScreen(QPainter &p, const QRectF &screen)
{
    const double rr = screen.height() * 0.12;
    QLinearGradient g(screen.topLeft(), screen.bottomRight());
    g.setColorAt(0, QColor::fromRgb(0x0E, 0x2A, 0x4A));
    g.setColorAt(1, QColor::fromRgb(0x05, 0x10, 0x22));
    p.setPen(QPen(QColor::fromRgba(0x80000000), screen.height() * 0.04));
    p.setBrush(g);
    p.drawRoundedRect(screen, rr, rr);
    // What a player shows while it plays: a cover block and a level trace.
    const QRectF inner = screen.adjusted(screen.height() * 0.16, screen.height() * 0.16, -screen.height() * 0.16,
                                         -screen.height() * 0.16);
    // The cover is a square as high as the inner area, 0.68 of the display height after two insets
    // of 0.16.
    const double cover = inner.height();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(0x2E, 0x8C, 0xC8));
    p.drawRoundedRect(QRectF(inner.left(), inner.top(), cover, cover), cover * 0.12, cover * 0.12);
    QPainterPath trace;
    // The trace gets what the cover leaves, after a gap of a quarter of the cover. On a display 24
    // wide and 20 high the inner area is 17.6 wide and the trace would start at 17, so the span is
    // 0.6 and the trace is left out.
    const double x0 = inner.left() + cover * 1.25;
    const double span = inner.right() - x0;
    if (span > 2) {
        trace.moveTo(x0, inner.center().y());
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const double x = x0 + span * i / steps;
            // The sign flips at each step, so the line zigzags about the middle, and the sine
            // varies the height of the peaks. The amplitude stays between 0.18 and 0.40 of the
            // inner height, so the peaks keep inside the area, whose edge is at 0.5. Nothing is
            // random, so a repaint gives the same trace.
            const double amp = (i % 2 ? -1.0 : 1.0) * inner.height() * (0.18 + 0.22 * std::abs(std::sin(i * 1.7)));
            trace.lineTo(x, inner.center().y() + amp);
        }
        // The floor of 0.8 keeps the trace from thinning away when the picture is drawn small.
        p.setPen(QPen(QColor::fromRgb(0x6F, 0xE3, 0xFF), std::max(0.8, inner.height() * 0.08), Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(trace);
    }
}

void paintProduct(QPainter &p, const ProductStyle &style, const QRectF &area)
{
    // Saved here as well as in paint, because the illustrations call this in the middle of their
    // own drawing.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = fitted(area, style.aspect);
    // The height of the fitted box is the unit for margins, borders and corners, so they do not
    // stretch on a wider product. The body spans 0.06 to 0.84 of it, which leaves room below for
    // the feet and the shadow.
    const double unit = box.height();
    // Shadow, feet, then the body above them.
    const QRectF body(box.left() + unit * 0.04, box.top() + unit * 0.06, box.width() - unit * 0.08, unit * 0.78);
    QRadialGradient shadow(QPointF(box.center().x(), body.bottom() + unit * 0.1), box.width() * 0.5);
    shadow.setColorAt(0, QColor::fromRgba(0x55000000));
    shadow.setColorAt(1, QColor::fromRgba(0x00000000));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QRectF(box.left(), body.bottom() - unit * 0.02, box.width(), unit * 0.2));
    p.setBrush(QColor::fromRgb(0x22, 0x22, 0x24));
    // The feet start 0.02 units above the bottom of the body, and the body is painted after them,
    // so no gap shows at the joint.
    const double footW = body.width() * 0.08;
    p.drawRoundedRect(QRectF(body.left() + body.width() * 0.08, body.bottom() - unit * 0.02, footW, unit * 0.1), 1, 1);
    p.drawRoundedRect(QRectF(body.right() - body.width() * 0.08 - footW, body.bottom() - unit * 0.02, footW, unit * 0.1), 1, 1);

    const double radius = unit * (style.body == Body::dac ? 0.1 : 0.07);
    QLinearGradient finish(body.topLeft(), body.bottomLeft());
    if (style.lightFinish) {
        finish.setColorAt(0, QColor::fromRgb(0xE6, 0xE7, 0xEA));
        finish.setColorAt(0.5, QColor::fromRgb(0xC4, 0xC6, 0xCB));
        finish.setColorAt(1, QColor::fromRgb(0x8E, 0x91, 0x97));
    } else {
        finish.setColorAt(0, QColor::fromRgb(0x5C, 0x5F, 0x66));
        finish.setColorAt(0.5, QColor::fromRgb(0x34, 0x36, 0x3B));
        finish.setColorAt(1, QColor::fromRgb(0x1C, 0x1D, 0x20));
    }
    p.setBrush(finish);
    p.setPen(QPen(QColor::fromRgba(0x99000000), unit * 0.02));
    p.drawRoundedRect(body, radius, radius);
    // The top edge catches the light.
    p.setPen(QPen(QColor::fromRgba(0x66FFFFFF), unit * 0.025));
    p.drawLine(QPointF(body.left() + radius, body.top() + unit * 0.02), QPointF(body.right() - radius, body.top() + unit * 0.02));

    // The front is 0.54 units high: 0.78 for the body less 0.12 at the top and at the bottom.
    // Knobs, lights and keys take their heights from it.
    const QRectF front = body.adjusted(unit * 0.08, unit * 0.12, -unit * 0.08, -unit * 0.12);
    const double knobRadius = front.height() * (style.body == Body::dac ? 0.28 : 0.34);
    switch (style.body) {
    case Body::streamer: {
        // A share of 0 is handled for this body only; the other two cases call paintScreen
        // regardless, so their rows in the table need a share above zero.
        if (style.screen > 0) {
            const QRectF screen(front.left(), front.top() + front.height() * 0.08, front.width() * style.screen,
                                front.height() * 0.84);
            paintScreen(p, screen);
        } else {
            // No display: a row of indicator lights.
            p.setPen(Qt::NoPen);
            for (int i = 0; i < 4; ++i) {
                p.setBrush(i == 0 ? QColor::fromRgb(0x4C, 0xD9, 0x64) : QColor::fromRgba(0x55FFFFFF));
                p.drawEllipse(QPointF(front.left() + front.height() * (0.25 + 0.35 * i), front.center().y()), front.height() * 0.08,
                              front.height() * 0.08);
            }
        }
        // Centres are 2.6 radii apart, which leaves 0.6 of a radius between neighbouring knobs.
        for (int k = 0; k < style.knobs; ++k)
            paintKnob(p, QPointF(front.right() - knobRadius - k * knobRadius * 2.6, front.center().y()), knobRadius);
        break;
    }
    case Body::allInOne: {
        const double screenW = front.width() * style.screen;
        const QRectF screen(front.center().x() - screenW / 2, front.top() + front.height() * 0.04, screenW,
                            front.height() * 0.62);
        paintScreen(p, screen);
        // A row of keys under the display.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(style.lightFinish ? 0x66000000 : 0x55FFFFFF));
        for (int i = 0; i < 5; ++i) {
            // The display width is split into seven parts for five keys. With a display 70 wide, w
            // is 10: keys 8 wide begin at 5, 17.5, 30, 42.5 and 55, and the last ends at 63.
            const double w = screenW / 7;
            p.drawRoundedRect(QRectF(screen.left() + w * (0.5 + i * 1.25), screen.bottom() + front.height() * 0.12, w * 0.8,
                                     front.height() * 0.1),
                              1, 1);
        }
        paintKnob(p, QPointF(front.left() + knobRadius, front.center().y()), knobRadius);
        paintKnob(p, QPointF(front.right() - knobRadius, front.center().y()), knobRadius);
        break;
    }
    case Body::dac: {
        const QRectF screen(front.left() + front.width() * 0.06, front.top() + front.height() * 0.12, front.width() * style.screen,
                            front.height() * 0.76);
        paintScreen(p, screen);
        // A headphone socket beside the volume knob.
        const QPointF socket(front.right() - knobRadius * 3.2, front.center().y());
        p.setPen(QPen(QColor::fromRgb(0xB0, 0xB3, 0xB8), front.height() * 0.05));
        p.setBrush(QColor::fromRgb(0x10, 0x10, 0x12));
        p.drawEllipse(socket, front.height() * 0.13, front.height() * 0.13);
        // The step of 4.6 radii leaves room for the socket. Measured from the right edge in knob
        // radii, the first knob covers 0 to 2, the socket about 2.7 to 3.7 and a second knob 4.6
        // to 6.6, so a change to one of these factors affects the others.
        for (int k = 0; k < style.knobs; ++k)
            paintKnob(p, QPointF(front.right() - knobRadius - k * knobRadius * 4.6, front.center().y()), knobRadius);
        break;
    }
    }
    p.restore();
}

// An invalid colour, such as a default-constructed QColor, stands for no tint. A valid one is used
// as it is, even when fully transparent.
QColor tintOr(const QColor &tint, QRgb fallback)
{
    return tint.isValid() ? tint : QColor::fromRgba(fallback);
}

void paintWifi(QPainter &p, const QRectF &r, const QColor &c)
{
    const QRectF s = fitted(r, 1.0);
    const double w = s.width();
    p.setPen(QPen(c, w * 0.09, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QPointF base(s.center().x(), s.top() + w * 0.80);
    for (int i = 1; i <= 3; ++i) {
        const double radius = w * 0.2 * i;
        // drawArc takes sixteenths of a degree, anticlockwise from three o'clock. Starting at 45
        // and spanning 90 degrees centres each arc over the dot. The largest radius is 0.6 of the
        // side and the base lies at 0.80, so the top arc peaks at 0.20.
        p.drawArc(QRectF(base.x() - radius, base.y() - radius, radius * 2, radius * 2), 45 * 16, 90 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(base, w * 0.07, w * 0.07);
}

void paintBluetooth(QPainter &p, const QRectF &r, const QColor &c)
{
    const QRectF s = fitted(r, 1.0);
    const double w = s.width();
    QPainterPath rune;
    const double x = s.center().x();
    // One unbroken path: upper left to lower right, in to the foot of the stem, up the stem, out
    // to the right and back to the lower left. The two diagonals cross on the stem at half height,
    // so the order of the points makes the sign.
    rune.moveTo(x - w * 0.22, s.top() + w * 0.30);
    rune.lineTo(x + w * 0.20, s.top() + w * 0.68);
    rune.lineTo(x, s.top() + w * 0.86);
    rune.lineTo(x, s.top() + w * 0.14);
    rune.lineTo(x + w * 0.20, s.top() + w * 0.32);
    rune.lineTo(x - w * 0.22, s.top() + w * 0.70);
    p.setPen(QPen(c, w * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rune);
}

void paintSelectionMark(QPainter &p, const QRectF &r, const QColor &c, bool selected)
{
    const QRectF s = fitted(r, 1.0);
    const double w = s.width();
    // The pen is 0.08 wide and centred on an outline inset by 0.08, so the outer edge of the ring
    // lies at 0.04. The filled disc is inset by the same 0.04, and the mark keeps its size when
    // the selection changes.
    const QRectF ring = s.adjusted(w * 0.08, w * 0.08, -w * 0.08, -w * 0.08);
    if (!selected) {
        QColor faint = c;
        // Scales the alpha the colour already has: an opaque tint ends at 0.55, a half transparent
        // one at about 0.28.
        faint.setAlphaF(faint.alphaF() * 0.55);
        p.setPen(QPen(faint, w * 0.08));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(s.adjusted(w * 0.04, w * 0.04, -w * 0.04, -w * 0.04));
    // The tick must contrast with the disc. The default blue 0xFF29B6F6 has a lightness of about
    // 0.56 and gets a white tick; a white tint has 1.0 and gets the dark one.
    const QColor tick = c.lightnessF() > 0.6 ? QColor::fromRgb(0x10, 0x1A, 0x22) : QColor(Qt::white);
    QPainterPath mark;
    mark.moveTo(s.left() + w * 0.28, s.top() + w * 0.52);
    mark.lineTo(s.left() + w * 0.44, s.top() + w * 0.67);
    mark.lineTo(s.left() + w * 0.73, s.top() + w * 0.36);
    p.setPen(QPen(tick, w * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
}

void paintMore(QPainter &p, const QRectF &r, const QColor &c)
{
    const QRectF s = fitted(r, 1.0);
    const double w = s.width();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(s.center().x() + i * w * 0.28, s.center().y()), w * 0.09, w * 0.09);
}

void paintServerAdd(QPainter &p, const QRectF &r, const QColor &c)
{
    const QRectF s = fitted(r, 1.0);
    const double w = s.width();
    p.setPen(QPen(c, w * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(s.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12), w * 0.16, w * 0.16);
    p.drawLine(QPointF(s.center().x(), s.top() + w * 0.32), QPointF(s.center().x(), s.top() + w * 0.68));
    p.drawLine(QPointF(s.left() + w * 0.32, s.center().y()), QPointF(s.left() + w * 0.68, s.center().y()));
}

void paintScanCode(QPainter &p, const QRectF &r, const QColor &c)
{
    const QRectF s = fitted(r, 1.0);
    const double w = s.width();
    p.setPen(QPen(c, w * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double a = w * 0.14;
    const double b = w * 0.86;
    const double l = w * 0.26;
    const QPointF o = s.topLeft();
    for (const auto &corner : {std::pair{a, a}, std::pair{b, a}, std::pair{a, b}, std::pair{b, b}}) {
        // The arms point inwards from each corner. Comparing with == is exact here because the
        // values are copies of a and b. For the top right corner (b, a) the path goes from height
        // 0.40 up to 0.14, then left from 0.86 to 0.60.
        const double dx = corner.first == a ? l : -l;
        const double dy = corner.second == a ? l : -l;
        QPainterPath path;
        path.moveTo(o + QPointF(corner.first, corner.second + dy));
        path.lineTo(o + QPointF(corner.first, corner.second));
        path.lineTo(o + QPointF(corner.first + dx, corner.second));
        p.drawPath(path);
    }
    p.drawLine(o + QPointF(w * 0.28, w * 0.5), o + QPointF(w * 0.72, w * 0.5));
}

void paintNetworkCheck(QPainter &p, const QRectF &r, const QColor &c)
{
    const QRectF s = fitted(r, 1.0);
    const double w = s.width();
    p.setPen(QPen(c, w * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(s.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1));
    // A pulse across the circle: the connection being measured.
    QPainterPath pulse;
    const QPointF o = s.topLeft();
    pulse.moveTo(o + QPointF(w * 0.18, w * 0.52));
    pulse.lineTo(o + QPointF(w * 0.36, w * 0.52));
    pulse.lineTo(o + QPointF(w * 0.45, w * 0.30));
    pulse.lineTo(o + QPointF(w * 0.56, w * 0.72));
    pulse.lineTo(o + QPointF(w * 0.64, w * 0.52));
    pulse.lineTo(o + QPointF(w * 0.82, w * 0.52));
    p.drawPath(pulse);
}

// A phone outline with its screen; the caller draws on the screen.
QRectF paintPhone(QPainter &p, const QRectF &phone, const QColor &frame)
{
    const double w = phone.width();
    p.setPen(QPen(frame, w * 0.06));
    p.setBrush(QColor::fromRgb(0x16, 0x1B, 0x24));
    p.drawRoundedRect(phone, w * 0.16, w * 0.16);
    // Both margins come from the width, so the bands above and below the screen keep their
    // proportion to the sides whatever the height of the phone.
    const QRectF screen = phone.adjusted(w * 0.1, w * 0.16, -w * 0.1, -w * 0.16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(0x24, 0x3B, 0x5A));
    p.drawRoundedRect(screen, w * 0.06, w * 0.06);
    return screen;
}

// The introduction's picture: the phone and the player on one Wi-Fi network.
void paintConnectIllustration(QPainter &p, const QRectF &r)
{
    const QRectF s = fitted(r, 1.6);
    const double u = s.height();
    QRadialGradient glow(s.center(), s.width() * 0.55);
    glow.setColorAt(0, QColor::fromRgba(0x4029B6F6));
    glow.setColorAt(1, QColor::fromRgba(0x0029B6F6));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(s);
    const QRectF phone(s.left() + s.width() * 0.08, s.top() + u * 0.2, u * 0.34, u * 0.62);
    const QRectF screen = paintPhone(p, phone, QColor::fromRgb(0xC9, 0xD6, 0xE3));
    paintWifi(p, screen.adjusted(screen.width() * 0.15, screen.height() * 0.25, -screen.width() * 0.15, -screen.height() * 0.25),
              QColor::fromRgb(0x6F, 0xE3, 0xFF));
    // The network between them.
    const QRectF waves(s.center().x() - u * 0.2, s.top() + u * 0.12, u * 0.4, u * 0.4);
    paintWifi(p, waves, QColor::fromRgb(0x29, 0xB6, 0xF6));
    QPen dash(QColor::fromRgb(0x29, 0xB6, 0xF6), u * 0.025, Qt::DashLine, Qt::RoundCap);
    p.setPen(dash);
    // In units of u the line runs from about 0.53 to 0.93, while the player's area begins at about
    // 0.90. The player is painted afterwards and covers the end of the line; in the other order
    // the dashes would show on its body.
    p.drawLine(QPointF(phone.right() + u * 0.06, s.top() + u * 0.62), QPointF(s.right() - s.width() * 0.42, s.top() + u * 0.62));
    paintProduct(p, productStyles().value(QStringLiteral("icon_corvi_r4.png")),
                 QRectF(s.right() - s.width() * 0.44, s.top() + u * 0.46, s.width() * 0.4, u * 0.36));
}

// The diagnostic sheet's picture: the player with its link broken.
void paintServerErrorIllustration(QPainter &p, const QRectF &r)
{
    const QRectF s = fitted(r, 1.7);
    const double u = s.height();
    QRadialGradient glow(s.center(), s.width() * 0.5);
    glow.setColorAt(0, QColor::fromRgba(0x40FF8A65));
    glow.setColorAt(1, QColor::fromRgba(0x00FF8A65));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(s);
    // The style is fetched by its table key. If that key were renamed in the table, value would
    // return the default style and the player would turn dark without an error.
    paintProduct(p, productStyles().value(QStringLiteral("icon_corvi_r6plus.png")),
                 QRectF(s.left() + s.width() * 0.12, s.top() + u * 0.34, s.width() * 0.76, u * 0.5));
    // The cut cable above the player.
    const QColor cable = QColor::fromRgb(0x9A, 0xA5, 0xB1);
    p.setPen(QPen(cable, u * 0.035, Qt::SolidLine, Qt::RoundCap));
    const double y = s.top() + u * 0.2;
    // The two cable ends stop 0.1 u from the centre, which opens a gap of 0.2 u for the amber
    // stroke.
    p.drawLine(QPointF(s.left() + s.width() * 0.18, y), QPointF(s.center().x() - u * 0.1, y));
    p.drawLine(QPointF(s.center().x() + u * 0.1, y), QPointF(s.right() - s.width() * 0.18, y));
    p.setPen(QPen(QColor::fromRgb(0xFF, 0xB3, 0x00), u * 0.025, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s.center().x() - u * 0.03, y - u * 0.07), QPointF(s.center().x() + u * 0.03, y + u * 0.07));
    // The warning badge.
    const QPointF badge(s.right() - s.width() * 0.2, s.top() + u * 0.36);
    const double br = u * 0.11;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(0xFF, 0x5A, 0x5F));
    // The badge overlaps the upper right corner of the player, so it has to come after
    // paintProduct.
    p.drawEllipse(badge, br, br);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(badge.x() - br * 0.12, badge.y() - br * 0.6, br * 0.24, br * 0.75), br * 0.1, br * 0.1);
    p.drawEllipse(QPointF(badge.x(), badge.y() + br * 0.45), br * 0.14, br * 0.14);
}

void paintCodeBlock(QPainter &p, const QRectF &square, const QColor &ink)
{
    // A code-like pattern: three finder squares and a fixed scatter of modules.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(square);
    // The square is a grid of nine modules a side, so a side of 90 gives modules of 10. Positions
    // below are in modules until they are multiplied by m.
    const double m = square.width() / 9;
    const QPointF o = square.topLeft();
    p.setBrush(ink);
    for (const QPointF &f : {QPointF(0, 0), QPointF(6, 0), QPointF(0, 6)}) {
        // Each finder is three squares on one centre: 3 modules of ink, 1.8 of white and 1 of ink.
        // The brush ends on ink, which the next finder and the cells after the loop rely on.
        p.drawRect(QRectF(o + f * m, QSizeF(m * 3, m * 3)));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(o + (f + QPointF(0.6, 0.6)) * m, QSizeF(m * 1.8, m * 1.8)));
        p.setBrush(ink);
        p.drawRect(QRectF(o + (f + QPointF(1, 1)) * m, QSizeF(m, m)));
    }
    // Column and row of each filled module, 0 to 8. The cells keep out of the three corners of 3
    // by 3 modules, where they would spoil the finder squares.
    static const int cells[][2] = {{4, 1}, {4, 3}, {3, 4}, {5, 4}, {4, 5}, {6, 4}, {7, 6}, {6, 7}, {8, 8}, {4, 7}, {7, 4}, {5, 6}};
    for (const auto &cell : cells)
        p.drawRect(QRectF(o + QPointF(cell[0], cell[1]) * m, QSizeF(m, m)));
}

// The no-devices view's picture: the player showing its pairing code and the phone reading it.
void paintScanGuideIllustration(QPainter &p, const QRectF &r)
{
    const QRectF s = fitted(r, 2.2);
    const double u = s.height();
    const QRectF panel(s.left() + s.width() * 0.06, s.top() + u * 0.1, s.width() * 0.56, u * 0.8);
    p.setPen(QPen(QColor::fromRgb(0x5C, 0x5F, 0x66), u * 0.02));
    p.setBrush(QColor::fromRgb(0x1C, 0x1D, 0x20));
    p.drawRoundedRect(panel, u * 0.06, u * 0.06);
    const QRectF display = panel.adjusted(u * 0.05, u * 0.05, -u * 0.05, -u * 0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(0x0E, 0x2A, 0x4A));
    p.drawRoundedRect(display, u * 0.03, u * 0.03);
    const double code = display.height() * 0.78;
    paintCodeBlock(p, QRectF(display.center().x() - code / 2, display.center().y() - code / 2, code, code),
                   QColor::fromRgb(0x0E, 0x2A, 0x4A));
    // In units of u the phone covers 1.54 to 1.96 across and the panel ends at about 1.36, so the
    // two stay apart.
    const QRectF phone(s.right() - s.width() * 0.3, s.top() + u * 0.18, u * 0.42, u * 0.76);
    const QRectF screen = paintPhone(p, phone, QColor::fromRgb(0xC9, 0xD6, 0xE3));
    paintScanCode(p, screen.adjusted(screen.width() * 0.12, screen.height() * 0.22, -screen.width() * 0.12, -screen.height() * 0.22),
                  QColor::fromRgb(0x6F, 0xE3, 0xFF));
}

} // namespace

// Returns false when no drawing matches, and then nothing has been painted. The file name is
// compared whole and with its case. The tint reaches the icons only; products and illustrations
// keep their own colours.
bool DeviceArtwork::paint(QPainter &p, const QString &name, const QRectF &r, const QColor &tint)
{
    if (!name.startsWith(QLatin1String("assets/images/")))
        return false;
    const QString base = baseName(name);
    const auto product = productStyles().constFind(base);
    // The early return above comes before this save, so it needs no restore. From here each
    // branch, the unmatched one included, runs down to the restore; a return added in between
    // would leave the painter's saved states unbalanced.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    bool drawn = true;
    if (product != productStyles().constEnd())
        paintProduct(p, *product, r);
    else if (base == QLatin1String("icon__corvi_wifi.svg"))
        paintWifi(p, r, tintOr(tint, 0xFFFFFFFF));
    else if (base == QLatin1String("icon_dac_bluetooth.svg"))
        paintBluetooth(p, r, tintOr(tint, 0xFFFFFFFF));
    else if (base == QLatin1String("icon_corvi_selected.svg") || base == QLatin1String("icon_choice.png"))
        paintSelectionMark(p, r, tintOr(tint, 0xFF29B6F6), true);
    else if (base == QLatin1String("icon_corvi_selected_no.svg") || base == QLatin1String("icon_choice_no.png"))
        paintSelectionMark(p, r, tintOr(tint, 0xFFFFFFFF), false);
    else if (base == QLatin1String("icon_more.png"))
        paintMore(p, r, tintOr(tint, 0xFFFFFFFF));
    else if (base == QLatin1String("icon_server_add.png"))
        paintServerAdd(p, r, tintOr(tint, 0xFFFFFFFF));
    else if (base == QLatin1String("icon_server_code.png"))
        paintScanCode(p, r, tintOr(tint, 0xFFFFFFFF));
    else if (base == QLatin1String("icon_network.png"))
        paintNetworkCheck(p, r, tintOr(tint, 0xFFFFFFFF));
    else if (base == QLatin1String("icon_connect.png"))
        paintConnectIllustration(p, r);
    else if (base == QLatin1String("bg_server_error.png"))
        paintServerErrorIllustration(p, r);
    else if (base == QLatin1String("icon_music_qcode.png"))
        paintScanGuideIllustration(p, r);
    else
        drawn = false;
    p.restore();
    return drawn;
}
