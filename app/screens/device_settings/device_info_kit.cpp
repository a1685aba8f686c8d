/*
 * Turns asset names into pictures drawn with QPainter, and supplies the page frame, card
 * background, tap area and one-shot timer used by device information pages. A name goes through a
 * shared hash to an art value, and one switch draws that value with sizes taken from the target
 * rectangle. The page builds its header and scrolling column at construction, but looks up its
 * provider and its route when it is shown, because both searches start from the widget itself.
 * From then on provider changes arrive through onProviderChanged(), and the route's removal from
 * the navigator is reported once through onClosed(). Timers come from a factory that the hooks
 * object can replace.
 */
#include "screens/device_settings/device_info_kit.h"
#include "screens/device_settings/device_info_pages_hooks.h"
#include "screens/device_settings/info_card_frame.h"
#include "screens/device_settings/tap_area.h"
#include "kit/widgets/common/content_column.h"
#include "screens/shell/bottom_chrome_scope.h"

#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/route.h"
#include "kit/theme/pixel_font.h"
#include "screens/device_settings/device_settings_rows.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "providers/device_settings_provider.h"

#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace device_info_art {

namespace {

// One value per picture. A new value needs a name in table() and a case in paintArt(); the switch
// there has no default, so a value without a case would paint nothing while paint() still returned
// true.
enum class Art {
    editMark, modelBadge, globe, mainChip, audioChip, decoderChip, storage, memory, resolutionBadge, losslessBadge,
    wifi, ethernet, resetButton, clock, spectrum, vinyl, vuMeter, blackScreen, floatingLyric, spatialLyric
};

const QHash<QString, Art> &table()
{
    // Built on the first call and shared afterwards. The lookup is an exact string match,
    // extension included: the ethernet picture is keyed as .webp, and the globe has a bare word
    // with no path.
    static const QHash<QString, Art> t{
        {QStringLiteral("assets/images/icon_devices_update.png"), Art::editMark},
        {QStringLiteral("assets/images/icon_xinghao.png"), Art::modelBadge},
        {QStringLiteral("globe"), Art::globe},
        {QStringLiteral("assets/images/icon_devices_arm.png"), Art::mainChip},
        {QStringLiteral("assets/images/icon_devices_chip.png"), Art::audioChip},
        {QStringLiteral("assets/images/icon_device_decoding_chip.png"), Art::decoderChip},
        {QStringLiteral("assets/images/icon_cunchu.png"), Art::storage},
        {QStringLiteral("assets/images/icon_neicun.png"), Art::memory},
        {QStringLiteral("assets/images/icon_devices_res.png"), Art::resolutionBadge},
        {QStringLiteral("assets/images/icon_device_mqa.png"), Art::losslessBadge},
        {QStringLiteral("assets/images/wifi_network.png"), Art::wifi},
        {QStringLiteral("assets/images/ethernet_network.webp"), Art::ethernet},
        {QStringLiteral("assets/images/restore_factory.png"), Art::resetButton},
        {QStringLiteral("assets/images/icon_screensaver_time.png"), Art::clock},
        {QStringLiteral("assets/images/icon_screensaver_spectrum.png"), Art::spectrum},
        {QStringLiteral("assets/images/icon_screensaver_cd.png"), Art::vinyl},
        {QStringLiteral("assets/images/icon_screensaver_vu.png"), Art::vuMeter},
        {QStringLiteral("assets/images/icon_screensaver_off.png"), Art::blackScreen},
        {QStringLiteral("assets/images/icon_screensaver_floating_lyric.png"), Art::floatingLyric},
        {QStringLiteral("assets/images/icon_screensaver_spatial_lyric.png"), Art::spatialLyric},
    };
    return t;
}

QFont artFont(double px, QFont::Weight weight = QFont::Bold)
{
    // Rounds to whole pixels and keeps at least 1, because a font cannot have a pixel size of 0. A
    // request for 2.6 gives 3, and 0.4 would round to 0 but gives 1.
    return pixelFont(QFont(), std::max(1, int(std::lround(px))), weight);
}

// A chip body with pins on every side; label is drawn inside.
void chip(QPainter &p, const QRectF &r, const QColor &c, const QString &label, int pinsX, int pinsY)
{
    // The pins take 12% of the shorter side and the body is what remains. In a 40 by 40 rectangle
    // a pin is 4.8 long, the body is 30.4 square, and the pen is 40 / 20 = 2 wide.
    const double pin = std::min(r.width(), r.height()) * 0.12;
    const QRectF body = r.adjusted(pin, pin, -pin, -pin);
    QPen pen(c, std::max(1.2, r.height() / 20.0));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, body.height() * 0.12, body.height() * 0.12);
    for (int i = 0; i < pinsX; ++i) {
        // Dividing by the count plus one keeps pins off the corners: three pins sit at 1/4, 1/2
        // and 3/4 of the body's width.
        const double x = body.left() + body.width() * (i + 1) / (pinsX + 1);
        p.drawLine(QPointF(x, r.top()), QPointF(x, body.top()));
        p.drawLine(QPointF(x, body.bottom()), QPointF(x, r.bottom()));
    }
    for (int i = 0; i < pinsY; ++i) {
        const double y = body.top() + body.height() * (i + 1) / (pinsY + 1);
        p.drawLine(QPointF(r.left(), y), QPointF(body.left(), y));
        p.drawLine(QPointF(body.right(), y), QPointF(r.right(), y));
    }
    // The audio chip passes an empty label, which leaves the body free for the wave drawn over it.
    if (!label.isEmpty()) {
        p.setFont(artFont(body.height() * 0.36));
        p.drawText(body, Qt::AlignCenter, label);
    }
}

// Approximates a sine with 40 straight segments across the rectangle, so two cycles get 20
// segments each. Many more cycles would look angular unless the step count grew too.
void wave(QPainter &p, const QRectF &r, const QColor &c, double amplitude, int cycles)
{
    QPainterPath path;
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        // The sine is subtracted because y grows downwards, so the curve rises first.
        const QPointF pt(r.left() + t * r.width(), r.center().y() - amplitude * std::sin(t * cycles * 2 * M_PI));
        i == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    p.setPen(QPen(c, std::max(1.2, r.height() / 10.0), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// The dark screen of a preview with its soft glow.
void screen(QPainter &p, const QRectF &r, QRgb top, QRgb bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor::fromRgba(top));
    g.setColorAt(1, QColor::fromRgba(bottom));
    p.fillRect(r, g);
}

// Changes the painter's pen, brush and font and does not put them back; paint() wraps the call in
// save() and restore() for that reason.
void paintArt(QPainter &p, Art art, const QRectF &r, const QColor &tint)
{
    // An invalid tint means white. Pictures with fixed colours of their own, such as the badges,
    // the reset button and the screen previews, do not use it.
    const QColor c = tint.isValid() ? tint : QColor(Qt::white);
    const double w = r.width();
    const double h = r.height();
    // The line width follows the shorter side but stops at 1.2: a 28 pixel icon gets 2, and
    // anything under 16.8 pixels gets the minimum.
    QPen thin(c, std::max(1.2, std::min(w, h) / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (art) {
    case Art::editMark:
        AppAssets::paintEdit(p, r, c);
        break;
    case Art::modelBadge: {
        // A price-tag shape with its hole.
        QPainterPath tag;
        tag.moveTo(r.left() + 0.12 * w, r.top() + 0.12 * h);
        tag.lineTo(r.left() + 0.52 * w, r.top() + 0.12 * h);
        tag.lineTo(r.left() + 0.9 * w, r.top() + 0.5 * h);
        tag.lineTo(r.left() + 0.52 * w, r.top() + 0.88 * h);
        tag.lineTo(r.left() + 0.12 * w, r.top() + 0.48 * h);
        tag.closeSubpath();
        p.setPen(thin);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tag);
        p.drawEllipse(QPointF(r.left() + 0.32 * w, r.top() + 0.32 * h), 0.07 * w, 0.07 * h);
        break;
    }
    case Art::globe: {
        const QRectF g = r.adjusted(0.1 * w, 0.1 * h, -0.1 * w, -0.1 * h);
        p.setPen(thin);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(g);
        // Cutting 28% from both sides leaves an ellipse 44% as wide as the globe, which reads as a
        // pair of meridians.
        p.drawEllipse(g.adjusted(0.28 * g.width(), 0, -0.28 * g.width(), 0));
        p.drawLine(QPointF(g.left(), g.center().y()), QPointF(g.right(), g.center().y()));
        p.drawLine(QPointF(g.center().x(), g.top()), QPointF(g.center().x(), g.bottom()));
        break;
    }
    case Art::mainChip:
        chip(p, r, c, QStringLiteral("CPU"), 6, 2);
        break;
    case Art::audioChip:
        chip(p, r, c, QString(), 3, 3);
        // The wave gets the middle 40% of the rectangle, inside the chip body. It swings 0.1 h
        // either way, so it fills half the height of that area.
        wave(p, r.adjusted(0.3 * w, 0.3 * h, -0.3 * w, -0.3 * h), c, 0.1 * h, 2);
        break;
    case Art::decoderChip:
        chip(p, r, c, QStringLiteral("D/A"), 3, 3);
        break;
    case Art::storage: {
        // A memory card with its notched corner and contacts.
        QPainterPath card;
        const QRectF b = r.adjusted(0.2 * w, 0.1 * h, -0.2 * w, -0.1 * h);
        // The outline starts 35% along the top edge and ends 30% down the left one, so closing the
        // path draws the slanted corner.
        card.moveTo(b.left() + 0.35 * b.width(), b.top());
        card.lineTo(b.right(), b.top());
        card.lineTo(b.right(), b.bottom());
        card.lineTo(b.left(), b.bottom());
        card.lineTo(b.left(), b.top() + 0.3 * b.height());
        card.closeSubpath();
        p.setPen(thin);
        p.setBrush(Qt::NoBrush);
        p.drawPath(card);
        for (int i = 0; i < 3; ++i) {
            // The contacts stand at 0.45, 0.62 and 0.79 of the width, all to the right of the cut
            // corner, which ends at 0.35.
            const double x = b.left() + b.width() * (0.45 + 0.17 * i);
            p.drawLine(QPointF(x, b.top() + 0.12 * b.height()), QPointF(x, b.top() + 0.32 * b.height()));
        }
        break;
    }
    case Art::memory: {
        const QRectF b = r.adjusted(0.06 * w, 0.3 * h, -0.06 * w, -0.3 * h);
        p.setPen(thin);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(b, 2, 2);
        // Four chips, each 0.14 of the board wide, start at 0.1, 0.31, 0.52 and 0.73. The last
        // ends at 0.87, which leaves nearly equal margins.
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(b.left() + b.width() * (0.1 + 0.21 * i), b.top() + 0.25 * b.height(), b.width() * 0.14,
                              b.height() * 0.4));
        for (int i = 0; i < 8; ++i) {
            // The half step centres each pin in its eighth of the board, so the row runs from
            // 0.0625 to 0.9375 and stays clear of the corners.
            const double x = b.left() + b.width() * (i + 0.5) / 8;
            p.drawLine(QPointF(x, b.bottom()), QPointF(x, b.bottom() + 0.12 * h));
        }
        break;
    }
    case Art::resolutionBadge: {
        // A gold frame with a stepped waveform over "HD AUDIO".
        const QRectF b = r.adjusted(1, 1, -1, -1);
        QLinearGradient g(b.topLeft(), b.bottomRight());
        g.setColorAt(0, QColor::fromRgba(0xFFE8C46A));
        g.setColorAt(1, QColor::fromRgba(0xFFB8892E));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(b, b.height() * 0.16, b.height() * 0.16);
        p.setPen(QPen(QColor::fromRgba(0xFF2A1E08), std::max(1.2, b.height() / 18.0)));
        QPainterPath steps;
        const QRectF top = QRectF(b.left() + 0.14 * b.width(), b.top() + 0.12 * b.height(), 0.72 * b.width(), 0.42 * b.height());
        // Nine points at steps of 45 degrees make one full cycle from edge to edge, joined by
        // straight lines. The cycle starts and ends on the middle line.
        for (int i = 0; i <= 8; ++i) {
            const double x = top.left() + top.width() * i / 8;
            const double y = top.center().y() - std::sin(i * M_PI / 4) * top.height() * 0.4;
            i == 0 ? steps.moveTo(x, y) : steps.lineTo(x, y);
        }
        p.setBrush(Qt::NoBrush);
        p.drawPath(steps);
        p.setFont(artFont(b.height() * 0.26));
        p.drawText(QRectF(b.left(), b.top() + 0.55 * b.height(), b.width(), 0.4 * b.height()), Qt::AlignCenter,
                   QStringLiteral("HD AUDIO"));
        break;
    }
    case Art::losslessBadge: {
        // A disc with its grooves over "LOSSLESS".
        const double d = std::min(w, h) * 0.92;
        const QRectF disc(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFF1F3A5F));
        p.drawEllipse(disc);
        p.setPen(QPen(QColor::fromRgba(0xFF7FB2E5), std::max(1.0, d / 40.0)));
        p.setBrush(Qt::NoBrush);
        // The factors are ring diameters relative to the disc, hence the division by 2 for the
        // radii that drawEllipse() takes.
        for (double k : {0.78, 0.6, 0.42})
            p.drawEllipse(disc.center(), d * k / 2, d * k / 2);
        p.setPen(Qt::white);
        p.setFont(artFont(d * 0.15));
        p.drawText(QRectF(disc.left(), disc.center().y() - d * 0.1, d, d * 0.2), Qt::AlignCenter, QStringLiteral("LOSSLESS"));
        break;
    }
    case Art::wifi: {
        p.setPen(QPen(c, std::max(1.5, h / 9.0), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QPointF base(r.center().x(), r.bottom() - 0.1 * h);
        for (int i = 1; i <= 3; ++i) {
            // The radii are 0.26, 0.52 and 0.78 of the height around a base at 0.9 h, so the
            // largest arc peaks at 0.12 h and its stroke stays inside the rectangle.
            const double rad = h * 0.26 * i;
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // Starting at 45 and spanning 90 centres the arc straight above the base.
            p.drawArc(QRectF(base.x() - rad, base.y() - rad, 2 * rad, 2 * rad), 45 * 16, 90 * 16);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(base, h * 0.08, h * 0.08);
        break;
    }
    case Art::ethernet: {
        // A network socket seen from the front.
        const QRectF b = r.adjusted(0.2 * w, 0.05 * h, -0.2 * w, -0.05 * h);
        QPainterPath socket;
        socket.moveTo(b.left(), b.top());
        socket.lineTo(b.right(), b.top());
        socket.lineTo(b.right(), b.top() + 0.72 * b.height());
        // The body stops at 72% of the height; below it a narrower tab runs from 0.32 to 0.68 of
        // the width, symmetric about the middle.
        socket.lineTo(b.left() + 0.68 * b.width(), b.top() + 0.72 * b.height());
        socket.lineTo(b.left() + 0.68 * b.width(), b.bottom());
        socket.lineTo(b.left() + 0.32 * b.width(), b.bottom());
        socket.lineTo(b.left() + 0.32 * b.width(), b.top() + 0.72 * b.height());
        socket.lineTo(b.left(), b.top() + 0.72 * b.height());
        socket.closeSubpath();
        p.setPen(QPen(c, std::max(1.3, h / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(socket);
        for (int i = 0; i < 4; ++i) {
            const double x = b.left() + b.width() * (0.2 + 0.2 * i);
            p.drawLine(QPointF(x, b.top() + 0.14 * b.height()), QPointF(x, b.top() + 0.36 * b.height()));
        }
        break;
    }
    case Art::resetButton: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor::fromRgba(0xFFFF6B6B));
        g.setColorAt(1, QColor::fromRgba(0xFFD93A3A));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // A radius of half the height turns the ends of a wide rectangle into half circles.
        p.drawRoundedRect(r, h / 2, h / 2);
        break;
    }
    case Art::clock: {
        screen(p, r, 0xFF10202E, 0xFF05080C);
        p.setPen(QColor::fromRgba(0xFFE8F1FF));
        p.setFont(artFont(h * 0.34, QFont::Light));
        // The text is a fixed sample, not the current time. Raising the top edge by 0.08 h lifts
        // the centred text by half of that and leaves room for the date line.
        p.drawText(r.adjusted(0, -h * 0.08, 0, 0), Qt::AlignCenter, QStringLiteral("12:30"));
        p.setFont(artFont(h * 0.1, QFont::Normal));
        p.setPen(QColor::fromRgba(0xFF8FA7C2));
        p.drawText(QRectF(r.left(), r.top() + 0.64 * h, w, 0.16 * h), Qt::AlignCenter, QStringLiteral("SAT 06.15"));
        break;
    }
    case Art::spectrum: {
        screen(p, r, 0xFF1A0F2E, 0xFF06040C);
        const int bars = 14;
        for (int i = 0; i < bars; ++i) {
            // A sine of the index gives uneven bars that are the same on every repaint. The last
            // factor fades them to the right: bar 0 keeps its full swing, and bar 13 keeps 1 - 13
            // / 22.4, about 0.42. The level stays between 0.25 and 0.85.
            const double level = 0.25 + 0.6 * std::abs(std::sin(i * 0.9 + 0.4)) * (1.0 - i / (bars * 1.6));
            const double bw = w * 0.7 / bars;
            const QRectF bar(r.left() + w * 0.15 + i * bw, r.bottom() - h * 0.15 - level * h * 0.7, bw * 0.7, level * h * 0.7);
            // The gradient spans this bar alone, so short and tall bars both run through the whole
            // colour range.
            QLinearGradient g(bar.bottomLeft(), bar.topLeft());
            g.setColorAt(0, QColor::fromRgba(0xFF3DD6F5));
            g.setColorAt(1, QColor::fromRgba(0xFFB05CFF));
            p.fillRect(bar, g);
        }
        break;
    }
    case Art::vinyl: {
        screen(p, r, 0xFF2B1A10, 0xFF0B0604);
        const double d = h * 0.8;
        const QPointF centre(r.center().x(), r.center().y());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFF111111));
        // The parts are stacked, so their order matters: disc, grooves, coloured label, then the
        // centre hole. The label's radius of 0.17 d stays inside the smallest groove at 0.3 d.
        p.drawEllipse(centre, d / 2, d / 2);
        p.setPen(QPen(QColor::fromRgba(0xFF3A3A3A), 1));
        p.setBrush(Qt::NoBrush);
        for (double k : {0.9, 0.75, 0.6})
            p.drawEllipse(centre, d * k / 2, d * k / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFE07A3F));
        p.drawEllipse(centre, d * 0.17, d * 0.17);
        p.setBrush(QColor::fromRgba(0xFF111111));
        p.drawEllipse(centre, d * 0.03, d * 0.03);
        break;
    }
    case Art::vuMeter: {
        screen(p, r, 0xFF2E2410, 0xFF0E0A04);
        for (int side = 0; side < 2; ++side) {
            // The left face covers 0.08 to 0.45 of the width and the right one 0.55 to 0.92, which
            // leaves equal margins.
            const QRectF face(r.left() + w * (0.08 + side * 0.47), r.top() + h * 0.2, w * 0.37, h * 0.6);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(0xFFF3E2B3));
            p.drawRoundedRect(face, 4, 4);
            const QPointF pivot(face.center().x(), face.bottom() - face.height() * 0.08);
            p.setPen(QPen(QColor::fromRgba(0xFF5A4520), 1));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(pivot.x() - face.width() * 0.4, pivot.y() - face.width() * 0.4, face.width() * 0.8, face.width() * 0.8),
                      35 * 16, 110 * 16);
            // Needle angles are measured from the right-hand horizontal, 72 degrees on the left
            // face and 62 on the right, so the two meters differ. The needle is 0.45 of the face
            // width long and crosses the scale arc, whose radius is 0.4.
            const double a = (side ? 62.0 : 72.0) * M_PI / 180.0;
            p.setPen(QPen(QColor::fromRgba(0xFFC0392B), 1.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(pivot, QPointF(pivot.x() + std::cos(a) * face.width() * 0.45, pivot.y() - std::sin(a) * face.width() * 0.45));
        }
        break;
    }
    case Art::blackScreen: {
        p.fillRect(r, QColor::fromRgba(0xFF000000));
        p.setPen(QPen(QColor::fromRgba(0xFF555555), std::max(1.2, h / 40.0), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // A crescent moon.
        const double d = h * 0.36;
        QPainterPath moon;
        moon.addEllipse(r.center(), d / 2, d / 2);
        QPainterPath bite;
        bite.addEllipse(r.center() + QPointF(d * 0.25, -d * 0.18), d / 2, d / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFF6F7F99));
        // Taking away an equal disc shifted right and up leaves the crescent on the lower left.
        p.drawPath(moon.subtracted(bite));
        break;
    }
    case Art::floatingLyric:
    case Art::spatialLyric: {
        const bool spatial = art == Art::spatialLyric;
        screen(p, r, spatial ? 0xFF0E2A2A : 0xFF1C1030, spatial ? 0xFF041010 : 0xFF08040F);
        const double lines[] = {0.3, 0.45, 0.62, 0.76};
        for (int i = 0; i < 4; ++i) {
            const bool current = i == 1;
            // The second line is the highlighted one, wider, taller and opaque. The others shrink
            // downwards to 0.44, 0.36 and 0.32 of the width.
            const double lw = w * (current ? 0.62 : 0.44 - 0.04 * i);
            const double lh = h * (current ? 0.07 : 0.045);
            QRectF line(r.center().x() - lw / 2, r.top() + lines[i] * h, lw, lh);
            // The spatial variant shifts its lines by -0.12, -0.04, 0.04 and 0.12 of the width,
            // which makes a slanted block; the floating one keeps them centred.
            if (spatial)
                line.translate(w * 0.08 * (i - 1.5), 0);
            p.setPen(Qt::NoPen);
            p.setBrush(current ? QColor::fromRgba(0xFFFFFFFF) : QColor::fromRgba(0x66FFFFFF));
            p.drawRoundedRect(line, lh / 2, lh / 2);
        }
        break;
    }
    }
}

} // namespace

// Gives the same answer as paint() would, without needing a painter, so a caller can choose
// another way to draw beforehand.
bool knows(const QString &asset)
{
    return table().contains(asset);
}

// Returns false for an unknown name and leaves the painter untouched, so the caller can still draw
// something else in the same place.
bool paint(QPainter &painter, const QString &asset, const QRectF &rect, const QColor &tint)
{
    const auto it = table().constFind(asset);
    if (it == table().constEnd())
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintArt(painter, *it, rect, tint);
    painter.restore();
    return true;
}

} // namespace device_info_art

namespace {

// A one-shot timer that holds its QTimer by value, so destroying the object also cancels a
// callback that is still pending.
class QtPageTimer final : public PageTimer {
public:
    QtPageTimer() { m_timer.setSingleShot(true); }
    void start(int ms, std::function<void()> fire) override
    {
        // Drops the callback of an earlier start(). Without this a restarted timer would run the
        // old callback as well as the new one.
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [fire = std::move(fire)] {
            if (fire)
                fire();
        });
        m_timer.start(ms);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

DeviceInfoPagesHooks &DeviceInfoPagesHooks::instance()
{
    static DeviceInfoPagesHooks hooks;
    return hooks;
}

void DeviceInfoPagesHooks::reset()
{
    // Assigns a fresh object over the shared one, so references obtained from instance() stay
    // valid and see the defaults.
    instance() = DeviceInfoPagesHooks();
}

std::unique_ptr<PageTimer> makePageTimer()
{
    // The hook is read at each call. Replacing it affects timers made later, not those already
    // handed out.
    if (const auto &make = DeviceInfoPagesHooks::instance().makeTimer)
        return make();
    return std::make_unique<QtPageTimer>();
}

QFont infoPageFont(const ThemePalette &p, int px, QFont::Weight weight)
{
    return pixelFont(p.bodyFont(), px, weight);
}

// ---- The page frame.

namespace {
constexpr int kMaxColumnWidth = ContentColumn::kMaxWidth;
}

// Builds an empty frame: a header above a scroll area whose content layout starts with no items.
// Nothing here needs the provider or the navigator, so a page can be constructed before it has a
// place in the widget tree.
_InfoPage::_InfoPage(const QString &objectName, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    // Lets the page itself hold keyboard focus, so that Esc reaches keyPressEvent() even when no
    // control inside is focused.
    setFocusPolicy(Qt::StrongFocus);
    m_column = new QWidget(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 14, 0, 0);
    column->setSpacing(0);
    m_header = new _Header([this] { back(); }, m_column);
    m_header->setTitle(title);
    column->addWidget(m_header);
    m_scroll = new QScrollArea(m_column);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    m_content = new QVBoxLayout(body);
    m_content->setContentsMargins(16, 16, 16, 16);
    m_content->setSpacing(16);
    // The layout has to be on the body before this call, as QScrollArea requires. The scroll area
    // then owns the body and turns its background fill on.
    m_scroll->setWidget(body);
    // The scroll area fills its widget by default; the page's background shows through instead.
    body->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    // The last control scrolls above the shell's bottom chrome.
    BottomChromeScope::followContentBottomInset(this, [content = m_content](int inset) {
        const QMargins m = content->contentsMargins();
        // The bottom margin is computed from the base of 16 and not from the current margin, so
        // repeated notifications do not add up: an inset of 64 gives 80, and a later 0 gives 16
        // again.
        content->setContentsMargins(m.left(), m.top(), m.right(), 16 + inset);
    });
}

QString _InfoPage::title() const
{
    return m_header->title();
}

void _InfoPage::setTitle(const QString &title)
{
    m_header->setTitle(title);
}

QAbstractButton *_InfoPage::backButton() const
{
    return m_header->backButton();
}

void _InfoPage::back()
{
    // Asks the navigator to pop and does nothing if there is none. The closing work is not done
    // here but follows from the stack change, so it also runs when the page is removed in some
    // other way.
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}

bool _InfoPage::isShown() const
{
    return isVisible() && window() && window()->isVisible();
}

void _InfoPage::followProvider(bool readAfterFirstFrame)
{
    // Records the wish only; showEvent() does the binding. Call it before the page is first shown,
    // or nothing happens until the next show event.
    m_follows = true;
    m_readAfterFirstFrame = readAfterFirstFrame;
}

void _InfoPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page can be hidden and shown many times, and the flag keeps it from connecting twice.
    if (m_follows && !m_bound) {
        m_bound = true;
        m_provider = AppScope::find<DeviceSettingsProvider>(this);
        if (m_provider)
            connect(m_provider, &DeviceSettingsProvider::changed, this, &_InfoPage::onProviderChanged);
        // Runs once even when no provider was found, so an override must cope with a null
        // m_provider.
        onProviderChanged();
        // After the first frame: the cached snapshot shows at once, the fresh one when it comes.
        if (m_readAfterFirstFrame && m_provider)
            QTimer::singleShot(0, this, [provider = m_provider] {
                if (provider)
                    provider->refreshSettings();
            });
    }
    // If no navigator or route is found this time, the search is repeated at the next show; once
    // it has succeeded, or the page has closed, it stops.
    if (m_route || m_closed)
        return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const QList<Route *> routes = navigator->routes();
    for (Route *route : routes)
        if (route->page() && (route->page() == this || route->page()->isAncestorOf(this)))
            m_route = route;
    if (!m_route)
        return;
    connect(navigator, &Navigator::stackChanged, this, [this, navigator = QPointer<Navigator>(navigator)] {
        // A page pushed on top leaves this route in the stack, so being covered does not count as
        // closing. A route pointer that has become null does.
        if (m_closed || (navigator && m_route && navigator->contains(m_route)))
            return;
        // Set before onClosed(), so a stack change caused by that handler cannot report the
        // closing a second time.
        m_closed = true;
        onClosed();
    });
}

void _InfoPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemePalette::of(this).pageBackground);
}

void _InfoPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A wide window caps the column and splits the spare width equally on both sides; a narrow one
    // gives it the full width at offset 0.
    const int width = std::min(kMaxColumnWidth, this->width());
    m_column->setGeometry((this->width() - width) / 2, 0, width, height());
}

void _InfoPage::keyPressEvent(QKeyEvent *event)
{
    // Key_Back covers the Android back key. Accepting the event keeps a parent widget from
    // handling the same press again.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

_InfoCardFrame::_InfoCardFrame(QWidget *parent)
    : QWidget(parent)
{
}

void _InfoCardFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemePalette::of(this).card);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

_TapArea::_TapArea(QWidget *parent)
    : QAbstractButton(parent)
{
    // Makes Qt repaint the widget when the pointer enters or leaves, which paintWash() relies on
    // to show and clear the hover colour.
    setAttribute(Qt::WA_Hover);
    setTappable(true);
}

// A non-tappable area stays enabled, so it does not take on a disabled look; it loses focus and
// the hand cursor, and the event handlers below pass its input on.
void _TapArea::setTappable(bool tappable)
{
    m_tappable = tappable;
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void _TapArea::setWashRadius(double top, double bottom)
{
    m_topRadius = top;
    m_bottomRadius = bottom;
}

void _TapArea::paintWash(QPainter &painter) const
{
    // Keyboard focus counts like hover, so the focused row can be seen without a mouse.
    if (!m_tappable || !(underMouse() || hasFocus() || isDown()))
        return;
    const ThemePalette p = ThemePalette::of(this);
    const QRectF r(rect());
    QPainterPath path;
    path.moveTo(r.left(), r.top() + m_topRadius);
    // The outline runs clockwise from the left edge, so each arc sweeps -90 degrees. Radii of 12
    // and 0 give rounded upper corners and square lower ones, as a first row in a card would need.
    path.arcTo(QRectF(r.left(), r.top(), 2 * m_topRadius, 2 * m_topRadius), 180, -90);
    path.lineTo(r.right() - m_topRadius, r.top());
    path.arcTo(QRectF(r.right() - 2 * m_topRadius, r.top(), 2 * m_topRadius, 2 * m_topRadius), 90, -90);
    path.lineTo(r.right(), r.bottom() - m_bottomRadius);
    path.arcTo(QRectF(r.right() - 2 * m_bottomRadius, r.bottom() - 2 * m_bottomRadius, 2 * m_bottomRadius, 2 * m_bottomRadius), 0, -90);
    path.lineTo(r.left() + m_bottomRadius, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * m_bottomRadius, 2 * m_bottomRadius, 2 * m_bottomRadius), 270, -90);
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The area can be pressed and hovered at once; the pressed colour wins.
    painter.setBrush(isDown() ? p.rowPressed : p.rowHover);
    painter.drawPath(path);
    painter.restore();
}

void _TapArea::keyPressEvent(QKeyEvent *event)
{
    // Activates on the key press itself, and adds Return and Enter to the Space key that buttons
    // usually answer to.
    if (m_tappable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        event->accept();
        click();
        return;
    }
    // Esc and the rest go to the page.
    event->ignore();
}

void _TapArea::mousePressEvent(QMouseEvent *event)
{
    if (!m_tappable) {
        // An ignored mouse event goes on to the parent widget, so a plain row does not swallow
        // presses meant for what lies behind it.
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void _TapArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tappable) {
        event->ignore();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}
