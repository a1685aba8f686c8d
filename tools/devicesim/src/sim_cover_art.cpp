/*
 * Turns a reference or a number into a drawn square picture and its encoded bytes. coverKeyFor()
 * and artistKeyFor() reduce a reference to an int key, and the key alone picks the colours and
 * shapes, so equal keys draw equal pictures. cover() and artistPhoto() paint in layers, background
 * first and sheen last, with every measure a fraction of the side s so that the drawing scales
 * with the size. coverBytes() and artistPhotoBytes() encode on first demand and keep separate
 * caches, because album 4 and artist 4 share a key but not a picture.
 */
#include "sim_cover_art.h"

#include "sim_library.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtGui/QImageWriter>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cmath>

namespace devicesim::coverart {

namespace {

// Colours as 0xAARRGGBB. top and bottom are the ends of the background gradient, and top also
// paints the ground in some motifs; accent carries the main shapes and detail the contrasting
// ones.
struct Palette {
    QRgb top;
    QRgb bottom;
    QRgb accent;
    QRgb detail;
};

// Eight palettes far apart in hue and lightness.
const Palette kPalettes[] = {
    {0xFF0F4C5C, 0xFF1B998B, 0xFFF4D35E, 0xFFE8F1F2},  // teal, yellow sun
    {0xFF5F0F40, 0xFF9A031E, 0xFFFB8B24, 0xFFFFE5D9},  // burgundy, orange
    {0xFF1D3557, 0xFF457B9D, 0xFFF1FAEE, 0xFFE63946},  // navy, white and red
    {0xFF283618, 0xFF606C38, 0xFFFEFAE0, 0xFFDDA15E},  // forest, cream
    {0xFF3C096C, 0xFF7B2CBF, 0xFFFF9E00, 0xFFFFD6FF},  // violet, amber
    {0xFFE76F51, 0xFFF4A261, 0xFF264653, 0xFFFFF3E0},  // coral, deep green
    {0xFF22223B, 0xFF4A4E69, 0xFFC9ADA7, 0xFFF2E9E4},  // slate, rose
    {0xFF081C15, 0xFF2D6A4F, 0xFF95D5B2, 0xFFD8F3DC},  // pine, mint
};
constexpr int kPaletteCount = int(sizeof(kPalettes) / sizeof(kPalettes[0]));
constexpr int kMotifCount = 6;

// Folds negative keys onto 0 and up, so the remainders below are valid indexes: -1 becomes 0, -2
// becomes 1. Adding 1 before negating keeps the lowest int from overflowing.
int positive(int key) { return key < 0 ? -(key + 1) : key; }

const Palette &paletteOf(int key) { return kPalettes[positive(key) % kPaletteCount]; }

// Neighbouring keys never share a palette or a motif, and a palette comes back with another
// motif after eight keys (the pairs repeat after 24).
int motifOf(int key) { return positive(key) % kMotifCount; }

void fillBackground(QPainter &p, const Palette &c, qreal s)
{
    QLinearGradient g(0, 0, s * 0.3, s);
    g.setColorAt(0, QColor::fromRgba(c.top));
    g.setColorAt(1, QColor::fromRgba(c.bottom));
    p.fillRect(QRectF(0, 0, s, s), g);
}

void sunAndHorizon(QPainter &p, const Palette &c, qreal s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(c.accent));
    p.drawEllipse(QPointF(s * 0.5, s * 0.56), s * 0.28, s * 0.28);
    QColor band = QColor::fromRgba(c.top);
    // The bands start at 0.6 s and thicken downwards from 0.012 s to 0.044 s. The last, at 0.92 s,
    // merges into the ground strip of the same colour.
    for (int i = 0; i < 5; ++i) {
        const qreal y = s * (0.6 + i * 0.08);
        p.fillRect(QRectF(0, y, s, s * (0.012 + i * 0.008)), band);
    }
    p.fillRect(QRectF(0, s * 0.9, s, s * 0.1), band);
}

void rings(QPainter &p, const Palette &c, qreal s)
{
    p.setBrush(Qt::NoBrush);
    // Radii run from 0.42 s down to 0.07 s. The pen is half the 0.07 s step wide, so the gaps are
    // as wide as the rings and show the background.
    for (int i = 6; i >= 1; --i) {
        QPen pen(QColor::fromRgba(i % 2 ? c.accent : c.detail), s * 0.035);
        p.setPen(pen);
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.07 * i, s * 0.07 * i);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(c.accent));
    p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.04, s * 0.04);
}

void stripes(QPainter &p, const Palette &c, qreal s)
{
    p.setPen(Qt::NoPen);
    // The rotation must be undone before returning, since the sheen is painted with the same
    // painter in plain image coordinates.
    p.save();
    p.translate(s * 0.5, s * 0.5);
    p.rotate(-35);
    // Stripes reach 0.78 s to either side and s along their length, more than the half diagonal of
    // about 0.71 s, so the turned pattern still fills the corners.
    for (int i = -6; i <= 6; ++i) {
        p.setBrush(QColor::fromRgba(i % 3 == 0 ? c.detail : c.accent));
        p.drawRect(QRectF(i * s * 0.13, -s, s * 0.055, s * 2));
    }
    p.restore();
}

void mountains(QPainter &p, const Palette &c, qreal s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(c.detail));
    p.drawEllipse(QPointF(s * 0.75, s * 0.25), s * 0.09, s * 0.09);
    QPainterPath back;
    back.moveTo(0, s * 0.85);
    back.lineTo(s * 0.32, s * 0.38);
    back.lineTo(s * 0.62, s * 0.85);
    back.closeSubpath();
    QColor far = QColor::fromRgba(c.accent);
    // Partly transparent, so the background tints the rear peak and it looks further away than the
    // opaque front one.
    far.setAlpha(170);
    p.setBrush(far);
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(s * 0.25, s);
    front.lineTo(s * 0.62, s * 0.46);
    front.lineTo(s * 1.0, s);
    front.closeSubpath();
    p.setBrush(QColor::fromRgba(c.accent));
    p.drawPath(front);
    p.fillRect(QRectF(0, s * 0.85, s, s * 0.15), QColor::fromRgba(c.top));
}

void dots(QPainter &p, const Palette &c, qreal s)
{
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 5; ++col) {
            // Dots on the same diagonal share a radius, from 0.02 s to 0.068 s. The widest is
            // 0.136 s across, less than the 0.18 s spacing, so neighbours never touch.
            const qreal r = s * (0.02 + 0.012 * ((row + col) % 5));
            p.setBrush(QColor::fromRgba((row * 5 + col) % 7 == 3 ? c.detail : c.accent));
            p.drawEllipse(QPointF(s * (0.14 + col * 0.18), s * (0.14 + row * 0.18)), r, r);
        }
    }
}

void waves(QPainter &p, const Palette &c, qreal s)
{
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        QPainterPath path;
        const qreal base = s * (0.22 + i * 0.12);
        path.moveTo(0, base + s * 0.05 * std::sin(i * 0.7));
        // Sixty short segments approximate one and a half sine periods. The phase i * 0.7 shifts
        // each line against the one above, and the starting point uses the same formula at x = 0.
        for (int x = 1; x <= 60; ++x) {
            const qreal px = s * x / 60.0;
            path.lineTo(px, base + s * 0.05 * std::sin(x / 60.0 * 2 * M_PI * 1.5 + i * 0.7));
        }
        QPen pen(QColor::fromRgba(i % 2 ? c.detail : c.accent), s * 0.03);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawPath(path);
    }
}

// A soft light from the upper left, so the pictures read as printed sleeves.
void sheen(QPainter &p, qreal s)
{
    QRadialGradient light(QPointF(s * 0.2, s * 0.15), s * 0.9);
    light.setColorAt(0, QColor(255, 255, 255, 46));
    light.setColorAt(1, QColor(0, 0, 0, 40));
    p.fillRect(QRectF(0, 0, s, s), light);
}

QImage blank(int size)
{
    // A new QImage holds uninitialised pixels, hence the fill. RGB32 has no alpha channel, which
    // JPEG could not store.
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

Encoded encode(const QImage &image)
{
    Encoded out;
    QBuffer buffer(&out.bytes);
    buffer.open(QIODevice::WriteOnly);
    static const bool jpeg = QImageWriter::supportedImageFormats().contains("jpeg");
    if (jpeg && image.save(&buffer, "JPEG", 88)) {
        out.contentType = "image/jpeg";
        return out;
    }
    // A failed JPEG attempt may have left partial data, so the PNG must start from an empty array
    // at position 0.
    out.bytes.clear();
    buffer.seek(0);
    image.save(&buffer, "PNG");
    out.contentType = "image/png";
    return out;
}

// Text references (unknown covers, names) become a stable number of their own.
int keyOfText(const QString &text)
{
    // Computed here rather than with qHash, whose seed can differ between runs. Unsigned
    // arithmetic wraps on overflow, and the result lies in 1000 to 1996, apart from lower album
    // and artist numbers.
    uint h = 2166136261u;
    for (const QChar ch : text) {
        h ^= ch.unicode();
        h *= 16777619u;
    }
    return int(h % 997u) + 1000;
}

} // namespace

QImage cover(int key, int size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette &c = paletteOf(key);
    const qreal s = size;
    fillBackground(p, c, s);
    // Key 13, for example, gives palette 13 % 8 = 5 (coral) and motif 13 % 6 = 1 (rings).
    switch (motifOf(key)) {
    case 0: sunAndHorizon(p, c, s); break;
    case 1: rings(p, c, s); break;
    case 2: stripes(p, c, s); break;
    case 3: mountains(p, c, s); break;
    case 4: dots(p, c, s); break;
    default: waves(p, c, s); break;
    }
    sheen(p, s);
    return image;
}

QImage artistPhoto(int key, int size)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Other palettes than the album of the same number, so an artist's photo is not their cover.
    const Palette &c = paletteOf(key + 3);
    const qreal s = size;
    fillBackground(p, c, s);
    p.setPen(Qt::NoPen);
    // Hair behind the head, then the head and the shoulders.
    p.setBrush(QColor::fromRgba(c.accent));
    p.drawEllipse(QPointF(s * 0.5, s * 0.37), s * 0.2, s * 0.22);
    p.setBrush(QColor::fromRgba(c.detail));
    p.drawEllipse(QPointF(s * 0.5, s * 0.43), s * 0.155, s * 0.18);
    // The shoulders are centred below the lower edge, so just their upper part shows, starting at
    // 0.62 s, right under the chin at 0.61 s.
    p.drawEllipse(QPointF(s * 0.5, s * 1.02), s * 0.36, s * 0.4);
    sheen(p, s);
    return image;
}

Encoded coverBytes(int key)
{
    // The cache has no lock, so calls must not overlap between threads. Entries stay until the
    // process ends, one per distinct key.
    static QHash<int, Encoded> cache;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, encode(cover(key)));
    return it.value();
}

Encoded artistPhotoBytes(int key)
{
    static QHash<int, Encoded> cache;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, encode(artistPhoto(key)));
    return it.value();
}

int coverKeyFor(const SimLibrary &library, const QString &reference)
{
    static const QRegularExpression albumCover(QStringLiteral("^/cover/(\\d+)\\.[A-Za-z]+$"));
    // Digits too large for an int make toInt() return 0, so such a reference shows the picture of
    // key 0.
    if (const auto m = albumCover.match(reference); m.hasMatch())
        return m.captured(1).toInt();
    // Cuts "/a/disc.flac#track3" to "/a/disc.flac"; a path without the suffix stays whole. The
    // first song in library order that matches either form decides.
    const QString image = reference.section(QStringLiteral("#track"), 0, 0);
    for (const SimSong &song : library.songs()) {
        if (song.path == reference || song.path == image) {
            const auto m = albumCover.match(song.cover);
            // Without a numbered cover the album name is hashed, not the path, so all songs of
            // that album still share one picture.
            return m.hasMatch() ? m.captured(1).toInt() : keyOfText(song.album);
        }
    }
    return keyOfText(reference);
}

// Tests the prefix alone; a bare artist name is not recognised here, although artistKeyFor()
// accepts one.
bool isArtistPhotoReference(const QString &reference) { return reference.startsWith(QLatin1String("/singer/")); }

int artistKeyFor(const SimLibrary &library, const QString &reference)
{
    static const QRegularExpression photo(QStringLiteral("^/singer/(\\d+)\\.[A-Za-z]+$"));
    if (const auto m = photo.match(reference); m.hasMatch())
        return m.captured(1).toInt();
    const qsizetype index = library.artists().indexOf(reference);
    // Keys count from 1, so the fourth artist's name and "/singer/4.jpg" both give 4. A name the
    // library lacks gets a hashed key.
    return index >= 0 ? int(index) + 1 : keyOfText(reference);
}

} // namespace devicesim::coverart
