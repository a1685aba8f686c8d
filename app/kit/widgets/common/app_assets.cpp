/*
 * Turns an asset name into a picture from the first source that has one: a file under assetRoot(),
 * a vector resource in the program, or shapes drawn by code. render() walks that chain, pixmap()
 * puts a cache before it for small sizes, and paint() skips the pixmap where a vector can go
 * straight to the painter. exists(), paint() and render() each spell out the same order, so a
 * change to one has to be made in the others.
 */
#include "kit/widgets/common/app_assets.h"

#include "kit/widgets/common/default_cover_gradient.h"
#include "kit/widgets/common/device_artwork.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QImageReader>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmapCache>
#include <QtSvg/QSvgRenderer>

#include <array>

namespace {

// Colours of the six built-in default covers, one gradient each.
constexpr std::array<std::pair<QRgb, QRgb>, 6> kDefaultCoverGradients{{
    {0xFF3A6186, 0xFF89253E},
    {0xFF134E5E, 0xFF71B280},
    {0xFF614385, 0xFF516395},
    {0xFFB24592, 0xFFF15F79},
    {0xFF1D4350, 0xFFA43931},
    {0xFF2C3E50, 0xFF4CA1AF},
}};

// Gives the position of an exact name, or -1. The position is also the row in
// kDefaultCoverGradients, so the order of the names decides which cover gets which colours.
int defaultCoverIndex(const QString &name)
{
    static const QStringList names{
        QStringLiteral("assets/images/icon_single_one.png"),   QStringLiteral("assets/images/icon_single_twe.png"),
        QStringLiteral("assets/images/icon_single_three.png"), QStringLiteral("assets/images/icon_single_four.png"),
        QStringLiteral("assets/images/icon_single_five.png"),  QStringLiteral("assets/images/icon_single_sex.png"),
    };
    return int(names.indexOf(name));
}

bool drawBuiltIn(QPainter &p, const QString &name, const QRectF &r, const QColor &tint)
{
    const int cover = defaultCoverIndex(name);
    if (cover >= 0) {
        paintDefaultCoverGradient(p, r, cover);
        const double s = r.width() * 0.42;
        AppAssets::paintMusicNote(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s),
                                  QColor::fromRgba(0xD9FFFFFF));
        return true;
    }
    const QColor c = tint.isValid() ? tint : QColor(Qt::white);
    if (name == QLatin1String("assets/images/icon_music_no.png")) {
        p.fillRect(r, QColor::fromRgba(0xFF424242));
        const double s = r.width() * 0.5;
        AppAssets::paintMusicNote(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), c);
        return true;
    }
    if (name == QLatin1String("assets/images/icon_not_music.png")) {
        AppAssets::paintEmptyMusic(p, r, tint.isValid() ? tint : QColor::fromRgba(0x8AFFFFFF));
        return true;
    }
    if (name == QLatin1String("assets/images/home_v14/header_edit.svg")) {
        AppAssets::paintEdit(p, r, c);
        return true;
    }
    if (name == QLatin1String("assets/images/svg/icon_home_manual.svg")) {
        AppAssets::paintManual(p, r, c);
        return true;
    }
    return DeviceArtwork::paint(p, name, r, tint);
}

// A vector form of the named picture built into the program (":/assets/…"), under its own name or,
// for a raster name, the same name with the ".svg" extension; empty when there is none.
QString builtInSvgFor(const QString &name)
{
    const QString direct = QStringLiteral(":/") + name;
    if (name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return QFileInfo::exists(direct) ? direct : QString();
    // "assets/images/a.png" becomes ":/assets/images/a.svg"; a name without a dot just gets the
    // extension added.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString svg = QStringLiteral(":/") + (dot > 0 ? name.left(dot) : name) + QStringLiteral(".svg");
    return QFileInfo::exists(svg) ? svg : QString();
}

// A parsed vector picture, kept for the pages that paint it on every frame (UI thread only),
// until the application object goes.
QSvgRenderer *keptSvg(const QString &path)
{
    // The hash can outlive the application object that owns the renderers; QPointer then turns the
    // entries null instead of leaving them dangling. A renderer that failed to load is kept as
    // well, so callers have to test isValid(), and a file changed on disk is not read again.
    static QHash<QString, QPointer<QSvgRenderer>> kept;
    QPointer<QSvgRenderer> &renderer = kept[path];
    if (!renderer)
        renderer = new QSvgRenderer(path, QCoreApplication::instance());
    return renderer;
}

} // namespace

QString AppAssets::assetRoot()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

bool AppAssets::exists(const QString &name)
{
    if (QFileInfo::exists(QDir(assetRoot()).filePath(name)) || !builtInSvgFor(name).isEmpty())
        return true;
    // drawBuiltIn() tells whether it knows a name only by drawing it, so a one-pixel pixmap takes
    // the drawing.
    QPixmap probe(1, 1);
    probe.fill(Qt::transparent);
    QPainter p(&probe);
    return drawBuiltIn(p, name, QRectF(0, 0, 1, 1), QColor());
}

// Pages and rows ask for the same pictures on every paint: an icon or another small picture is
// read or drawn once and then found in the pixmap cache, which keeps them within its byte
// budget. A page-sized picture is drawn each time rather than kept at rest.
QPixmap AppAssets::pixmap(const QString &name, const QSize &logicalSize, qreal dpr, const QColor &tint)
{
    // 24 x 24 at a ratio of 1.5 becomes 36 x 36 device pixels. The limit below counts these, so
    // 128 x 128 at 2 is still kept and 129 x 129 is not.
    const QSize device = (QSizeF(logicalSize) * dpr).toSize();
    if (device.isEmpty())
        return QPixmap();
    constexpr qint64 kLargestKeptPixels = 256 * 256;
    const QCoreApplication *app = QCoreApplication::instance();
    // QPixmapCache belongs to the application's main thread, so a call from another thread, or
    // without an application object, draws afresh. The 64-bit product keeps large sizes from
    // overflowing.
    if (qint64(device.width()) * device.height() > kLargestKeptPixels || !app || QThread::currentThread() != app->thread())
        return render(name, device, dpr, tint);
    // The key names what changes the result. The ratio is needed beside the device size: 24 at 1.5
    // and 36 at 1 are both 36 pixels, but the pixmaps report different logical sizes.
    const QString key = QStringLiteral("app-asset|") + assetRoot() + QLatin1Char('|') + name + QLatin1Char('|') + QString::number(device.width())
        + QLatin1Char('x') + QString::number(device.height()) + QLatin1Char('@') + QString::number(dpr, 'g', 6) + QLatin1Char('|')
        + (tint.isValid() ? QString::number(tint.rgba64(), 16) : QStringLiteral("-"));
    QPixmap kept;
    if (QPixmapCache::find(key, &kept))
        return kept;
    const QPixmap drawn = render(name, device, dpr, tint);
    if (!drawn.isNull())
        QPixmapCache::insert(key, drawn);
    return drawn;
}

void AppAssets::paint(QPainter &painter, const QString &name, const QRect &target, qreal dpr)
{
    if (target.isEmpty())
        return;
    // The same choice of source as render(): a file beside the program, then the built-in vector.
    QString svgPath;
    bool antialiased = false;
    const QString file = QDir(assetRoot()).filePath(name);
    const QCoreApplication *app = QCoreApplication::instance();
    const bool uiThread = app && QThread::currentThread() == app->thread();
    if (QFileInfo::exists(file)) {
        if (name.endsWith(QLatin1String(".svg")))
            svgPath = file;
    } else if (const QString builtIn = builtInSvgFor(name); !builtIn.isEmpty()) {
        svgPath = builtIn;
        antialiased = true;
    }
    // A name with no picture behind it draws nothing, with no picture of the target's size
    // made and thrown away first.
    if (svgPath.isEmpty() && !exists(name))
        return;
    // Without a usable vector the work goes to pixmap(): for raster files, for shapes drawn in
    // code, on other threads, which must not share the kept renderers, and for a vector that fails
    // to parse, where render() can try the next source.
    QSvgRenderer *svg = uiThread && !svgPath.isEmpty() ? keptSvg(svgPath) : nullptr;
    if (!svg || !svg->isValid()) {
        const QPixmap picture = pixmap(name, target.size(), dpr);
        if (!picture.isNull())
            painter.drawPixmap(target, picture);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    svg->render(&painter, QRectF(target));
    painter.restore();
}

void AppAssets::paintCovering(QPainter &painter, const QString &name, const QSize &size, qreal dpr)
{
    const QPixmap picture = pixmap(name, size, dpr);
    if (picture.isNull())
        return;
    const QSizeF logical = picture.deviceIndependentSize();
    // Rounding to whole device pixels can shift the proportions a little: 101 x 51 at 1.5 gives
    // 152 x 77 pixels, or 101.33 x 51.33 logical. The larger factor, 101 / 101.33, fills the width
    // and leaves the height a fraction over, split between both edges.
    const qreal scale = qMax(size.width() / logical.width(), size.height() / logical.height());
    const QSizeF drawn = logical * scale;
    painter.drawPixmap(QRectF(QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2), drawn), picture,
                       QRectF(picture.rect()));
}

// A source that is there but can't be decoded falls through to the next one. A failed attempt
// leaves the pixmap untouched, so the next one starts on a clear ground.
QPixmap AppAssets::render(const QString &name, const QSize &device, qreal dpr, const QColor &tint)
{
    QPixmap out(device);
    out.fill(Qt::transparent);
    // The picture drawn over the whole pixmap, then tinted when a tint is given.
    auto renderSvg = [&](QSvgRenderer &svg, bool antialiased) {
        QPainter p(&out);
        if (antialiased)
            p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(device)));
        if (tint.isValid()) {
            // SourceIn replaces the colours with the tint but keeps the transparency of what was
            // drawn, so the shape and its soft edges stay.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(out.rect(), tint);
        }
        p.end();
        // Set after drawing, since a painter on a pixmap with a ratio works in logical units,
        // while the rectangles here are in device pixels.
        out.setDevicePixelRatio(dpr);
        return out;
    };
    const QString file = QDir(assetRoot()).filePath(name);
    if (QFileInfo::exists(file)) {
        if (name.endsWith(QLatin1String(".svg"))) {
            QSvgRenderer svg(file);
            if (svg.isValid())
                return renderSvg(svg, false);
        } else {
            QImageReader reader(file);
            const QSize source = reader.size();
            // The reader delivers the size that covers the target. A 600 x 300 picture for 100 x
            // 100 is read as 200 x 100 and drawn from x = -50, which cuts 50 pixels off each side.
            // The tint plays no part for raster files.
            if (source.isValid())
                reader.setScaledSize(source.scaled(device, Qt::KeepAspectRatioByExpanding));
            const QImage image = reader.read();
            if (!image.isNull()) {
                QPainter p(&out);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                const QSize scaled = image.size();
                p.drawImage(QPointF((device.width() - scaled.width()) / 2.0, (device.height() - scaled.height()) / 2.0),
                            image);
                p.end();
                out.setDevicePixelRatio(dpr);
                return out;
            }
        }
    }
    if (const QString builtIn = builtInSvgFor(name); !builtIn.isEmpty()) {
        QSvgRenderer svg(builtIn);
        if (svg.isValid())
            return renderSvg(svg, true);
    }
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // Null is how pixmap() and its callers learn that no source knows the name.
    if (!drawBuiltIn(p, name, QRectF(QPointF(0, 0), QSizeF(device)), tint))
        return QPixmap();
    p.end();
    out.setDevicePixelRatio(dpr);
    return out;
}

// The index picks a row of the table directly and has to be 0 to 5; drawBuiltIn() calls this only
// after a name has matched.
void paintDefaultCoverGradient(QPainter &p, const QRectF &r, int index)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor::fromRgba(kDefaultCoverGradients[size_t(index)].first));
    g.setColorAt(1, QColor::fromRgba(kDefaultCoverGradients[size_t(index)].second));
    p.fillRect(r, g);
}

void AppAssets::paintMusicNote(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double w = r.width();
    const double h = r.height();
    // A beamed pair of eighth notes.
    p.drawEllipse(QRectF(r.left() + 0.08 * w, r.top() + 0.66 * h, 0.30 * w, 0.24 * h));
    p.drawEllipse(QRectF(r.left() + 0.58 * w, r.top() + 0.56 * h, 0.30 * w, 0.24 * h));
    // Each stem ends at the middle of its note head and shares its right edge: for the left one
    // 0.18 + 0.60 = 0.66 + 0.12 and 0.30 + 0.08 = 0.08 + 0.30. Moving a head means moving its stem
    // and the beam.
    p.drawRect(QRectF(r.left() + 0.30 * w, r.top() + 0.18 * h, 0.08 * w, 0.60 * h));
    p.drawRect(QRectF(r.left() + 0.80 * w, r.top() + 0.08 * h, 0.08 * w, 0.60 * h));
    QPainterPath beam;
    beam.moveTo(r.left() + 0.30 * w, r.top() + 0.18 * h);
    beam.lineTo(r.left() + 0.88 * w, r.top() + 0.08 * h);
    beam.lineTo(r.left() + 0.88 * w, r.top() + 0.22 * h);
    beam.lineTo(r.left() + 0.30 * w, r.top() + 0.32 * h);
    beam.closeSubpath();
    p.drawPath(beam);
    p.restore();
}

void AppAssets::paintErrorOutline(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = r.width();
    QPen pen(color, w * 0.08);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The pen is centred on the ellipse, so an inset of 0.10 less half a stroke of 0.04 keeps the
    // ring 0.06 of the width inside a square rectangle. The mark's vertical measures come from the
    // width too.
    p.drawEllipse(r.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(r.center().x() - w * 0.045, r.top() + w * 0.28, w * 0.09, w * 0.30), w * 0.04, w * 0.04);
    p.drawEllipse(QRectF(r.center().x() - w * 0.055, r.top() + w * 0.64, w * 0.11, w * 0.11));
    p.restore();
}

void AppAssets::paintEdit(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = r.width();
    QPen pen(color, w * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath pencil;
    pencil.moveTo(r.left() + 0.20 * w, r.top() + 0.80 * w);
    pencil.lineTo(r.left() + 0.22 * w, r.top() + 0.62 * w);
    pencil.lineTo(r.left() + 0.66 * w, r.top() + 0.18 * w);
    pencil.lineTo(r.left() + 0.82 * w, r.top() + 0.34 * w);
    pencil.lineTo(r.left() + 0.38 * w, r.top() + 0.78 * w);
    pencil.closeSubpath();
    p.drawPath(pencil);
    // The ends lie on the pencil's two long edges, where x + y is 0.84 and 1.16, so the line
    // crosses the body squarely.
    p.drawLine(QPointF(r.left() + 0.56 * w, r.top() + 0.28 * w), QPointF(r.left() + 0.72 * w, r.top() + 0.44 * w));
    p.restore();
}

void AppAssets::paintManual(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = r.width();
    QPen pen(color, w * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // An open book.
    QPainterPath book;
    // One stroke runs from the top of the spine round the left page to its foot, round the right
    // page and down the spine. The right side mirrors the left about 0.50 (0.38 and 0.62, 0.12 and
    // 0.88), so both change together.
    book.moveTo(r.left() + 0.50 * w, r.top() + 0.28 * w);
    book.cubicTo(r.left() + 0.38 * w, r.top() + 0.20 * w, r.left() + 0.24 * w, r.top() + 0.20 * w,
                 r.left() + 0.12 * w, r.top() + 0.24 * w);
    book.lineTo(r.left() + 0.12 * w, r.top() + 0.78 * w);
    book.cubicTo(r.left() + 0.24 * w, r.top() + 0.74 * w, r.left() + 0.38 * w, r.top() + 0.74 * w,
                 r.left() + 0.50 * w, r.top() + 0.82 * w);
    book.cubicTo(r.left() + 0.62 * w, r.top() + 0.74 * w, r.left() + 0.76 * w, r.top() + 0.74 * w,
                 r.left() + 0.88 * w, r.top() + 0.78 * w);
    book.lineTo(r.left() + 0.88 * w, r.top() + 0.24 * w);
    book.cubicTo(r.left() + 0.76 * w, r.top() + 0.20 * w, r.left() + 0.62 * w, r.top() + 0.20 * w,
                 r.left() + 0.50 * w, r.top() + 0.28 * w);
    book.lineTo(r.left() + 0.50 * w, r.top() + 0.82 * w);
    p.drawPath(book);
    p.restore();
}

void AppAssets::paintEmptyMusic(QPainter &p, const QRectF &r, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = r.width();
    QColor disc = color;
    // Scales the alpha rather than setting it, so a translucent tint stays in proportion: the
    // default 0x8A is about 0.54, which gives a disc of 0.19.
    disc.setAlphaF(disc.alphaF() * 0.35);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(r.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06));
    paintMusicNote(p, r.adjusted(w * 0.28, w * 0.26, -w * 0.28, -w * 0.30), color);
    p.restore();
}
