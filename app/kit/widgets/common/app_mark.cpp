/*
 * Chooses and paints a gradient tile with a white symbol for an app without a picture. appMarkKey
 * reduces an app to a key, appMarkLook maps the key to a colour and a symbol index, and
 * paintAppMark draws the two. The choice keeps no state: it depends on the key, the list of known
 * icons and the sizes of the tables, so changing the order or length of any of these changes
 * existing marks.
 */
#include "kit/widgets/common/app_mark.h"

#include "core/utils/streaming_app_mapper.h"

#include <QtCore/QCryptographicHash>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <iterator>

namespace {

// Deep tile colours that white reads on (top and bottom of the gradient).
constexpr QRgb kTiles[][2] = {
    {0xFF3A6FD8, 0xFF2148A6}, {0xFFD8453A, 0xFFA32A22}, {0xFF2E9D6A, 0xFF1D6E49}, {0xFF8A4FD6, 0xFF5E2FA6},
    {0xFFE07A1F, 0xFFB05510}, {0xFF1F93B5, 0xFF136A85}, {0xFFC43C7E, 0xFF8F2459}, {0xFF4C5566, 0xFF2E3440},
    {0xFF5B5FD6, 0xFF3A3DA6}, {0xFF9C6B3F, 0xFF6E4A2A}, {0xFF6F9A2E, 0xFF4C6E1D}, {0xFFB8892A, 0xFF7F5E1A},
};

// AppMarkLook::symbol is cast straight to this enum, so the order here decides which symbol a key
// gets. The count must match the symbols constant in appMarkLook.
enum class Symbol { note, bars, disc, waves, play, headphones };

// Coordinates are fractions of the box's width measured from its centre, so a symbol scales with
// its tile. The box is expected to be square, as paintAppMark passes it. The outline pen set
// before the switch is the default; cases with solid shapes replace it.
void drawSymbol(QPainter &p, Symbol symbol, const QRectF &box)
{
    const QColor ink(255, 255, 255, 235);
    const double u = box.width();
    const QPointF c = box.center();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, u * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (symbol) {
    case Symbol::note: {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QRectF(c.x() - u * 0.34, c.y() + u * 0.10, u * 0.30, u * 0.24));
        p.drawRect(QRectF(c.x() - u * 0.08, c.y() - u * 0.38, u * 0.08, u * 0.62));
        QPainterPath flag;
        flag.moveTo(c.x() - u * 0.02, c.y() - u * 0.38);
        // The flag leaves the top of the stem, curves down to its tip and returns by a second
        // curve that joins the stem lower down, which gives it a tapering shape.
        flag.cubicTo(c.x() + u * 0.18, c.y() - u * 0.30, c.x() + u * 0.30, c.y() - u * 0.18, c.x() + u * 0.22, c.y() - u * 0.02);
        flag.cubicTo(c.x() + u * 0.20, c.y() - u * 0.14, c.x() + u * 0.08, c.y() - u * 0.20, c.x() - u * 0.02, c.y() - u * 0.20);
        flag.closeSubpath();
        p.drawPath(flag);
        break;
    }
    case Symbol::bars: {
        const double heights[] = {0.36, 0.7, 0.5, 0.85, 0.42};
        for (int i = 0; i < 5; ++i) {
            const double x = c.x() + (i - 2) * u * 0.18;
            // Halved because the line runs both ways from the centre: in a box 100 wide, 0.85
            // gives 42.5 up and 42.5 down, with the round caps on top of that.
            const double h = heights[i] * u * 0.5;
            p.drawLine(QPointF(x, c.y() - h), QPointF(x, c.y() + h));
        }
        break;
    }
    case Symbol::disc:
        p.drawEllipse(c, u * 0.40, u * 0.40);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(c, u * 0.11, u * 0.11);
        break;
    case Symbol::waves:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(c.x() - u * 0.22, c.y()), u * 0.09, u * 0.09);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, u * 0.09, Qt::SolidLine, Qt::RoundCap));
        for (int i = 1; i <= 2; ++i) {
            const double r = u * 0.24 * i;
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // Starting at -50 and sweeping 100 degrees leaves an arc opening evenly to the right
            // of the dot.
            p.drawArc(QRectF(c.x() - u * 0.22 - r, c.y() - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
        }
        break;
    case Symbol::play: {
        p.drawEllipse(c, u * 0.42, u * 0.42);
        QPainterPath tri;
        tri.moveTo(c.x() - u * 0.12, c.y() - u * 0.20);
        // The tip reaches further from the centre than the back edge does, 0.22 against 0.12,
        // which puts the triangle's centre of mass almost at the circle's centre.
        tri.lineTo(c.x() + u * 0.22, c.y());
        tri.lineTo(c.x() - u * 0.12, c.y() + u * 0.20);
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(tri);
        break;
    }
    case Symbol::headphones: {
        // The upper half of a circle whose centre lies 0.02 u above the box's centre, so the band
        // ends level with the tops of the ear cups.
        p.drawArc(QRectF(c.x() - u * 0.36, c.y() - u * 0.38, u * 0.72, u * 0.72), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(c.x() - u * 0.42, c.y() - u * 0.02, u * 0.20, u * 0.34), u * 0.06, u * 0.06);
        p.drawRoundedRect(QRectF(c.x() + u * 0.22, c.y() - u * 0.02, u * 0.20, u * 0.34), u * 0.06, u * 0.06);
        break;
    }
    }
}

} // namespace

QString appMarkKey(const QString &iconAsset, const QString &name)
{
    // Apps sharing the generic icon would all get one mark if it were the key, so the name is used
    // instead. Trimming and lower-casing make " Radio" and "radio" one key.
    if (iconAsset.isEmpty() || iconAsset == StreamingAppMapper::kDefaultIcon)
        return name.trimmed().toLower();
    return iconAsset;
}

AppMarkLook appMarkLook(const QString &key)
{
    constexpr int tiles = int(std::size(kTiles));
    constexpr int symbols = 6;
    // A known app takes the next colour, and after each round of colours the symbols move on by
    // one, so that no two of the first tiles x symbols apps look alike.
    const qsizetype known = StreamingAppMapper::knownAppIcons().indexOf(key);
    // Position 1 gives tile 1 and symbol 1; position 13 gives tile 1 again but symbol (1 + 1) % 6
    // = 2. With 12 tiles and 6 symbols this holds for 72 positions; later ones use the digest
    // below.
    if (known >= 0 && known < tiles * symbols)
        return {int(known % tiles), int((known / tiles + known % tiles) % symbols)};
    // A digest gives the same bytes on every run, which a seeded qHash need not do.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    // Bytes of 200 and 45 give tile 8 and symbol 3. The cast to quint8 matters: where char is
    // signed, a high byte would give a negative index.
    return {quint8(digest.at(0)) % tiles, quint8(digest.at(1)) % symbols};
}

void paintAppMark(QPainter &painter, const QRectF &rect, double radius, const QString &key)
{
    const AppMarkLook look = appMarkLook(key);
    const int tile = look.tile;
    const auto symbol = Symbol(look.symbol);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, QColor::fromRgba(kTiles[tile][0]));
    g.setColorAt(1, QColor::fromRgba(kTiles[tile][1]));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawRoundedRect(rect, radius, radius);
    // The symbol takes 56 % of the shorter side, so it stays square and centred in an oblong tile
    // too; a 48 px tile gives 26.88.
    const double side = std::min(rect.width(), rect.height()) * 0.56;
    drawSymbol(painter, symbol, QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side));
    painter.restore();
}
