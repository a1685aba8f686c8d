/*
 * Keeps drawn pictures in one process-wide QCache and copies them to the painter in place of
 * drawing them again. draw() finds where the rectangle falls in device pixels, extends the
 * caller's key with size, scale, offset and render hints, and on a miss paints into a transparent
 * image that the cache then owns. What does not suit the cache, such as a rotated painter, another
 * thread or a large picture, is painted straight onto the caller's painter. fillRoundedRect() goes
 * through draw() with a key made of radii and colour.
 */
#include "kit/widgets/common/paint_cache.h"

#include <QtCore/QCache>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>

namespace {

constexpr qsizetype kBudgetBytes = 2 * 1024 * 1024;
// A picture larger than this is painted directly: the cache is for rows, chips and bars.
constexpr qsizetype kLargestBytes = kBudgetBytes / 4;
// Offsets within a device pixel are kept to 1/64 of a pixel.
constexpr double kSteps = 64;

QCache<QString, QImage> &pictures()
{
    // The limit is in bytes because draw() inserts each picture with its byte size as the cost.
    static QCache<QString, QImage> cache(kBudgetBytes);
    return cache;
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void paintDirectly(QPainter &painter, const QRectF &rect, const PaintCache::PaintFunction &paint)
{
    painter.save();
    paint(painter, rect);
    painter.restore();
}

} // namespace

void PaintCache::draw(QPainter &painter, const QRectF &rect, const QString &key, const PaintFunction &paint)
{
    if (rect.isEmpty())
        return;
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    // TxScale and the types below it cover moving and scaling, so an even, positive scale is
    // enough to describe the picture. The thread check matters because the cache has no lock.
    if (device.type() > QTransform::TxScale || scale <= 0 || !qFuzzyCompare(scale, device.m22()) || !onGuiThread()) {
        paintDirectly(painter, rect, paint);
        return;
    }
    const QPointF origin = device.map(rect.topLeft());
    QPointF whole(std::floor(origin.x()), std::floor(origin.y()));
    // An origin of 10.3 gives whole 10 and step 19. An origin of 10.995 rounds to step 64, which
    // is carried below into whole 11 and step 0.
    double fx = std::round((origin.x() - whole.x()) * kSteps);
    double fy = std::round((origin.y() - whole.y()) * kSteps);
    if (fx >= kSteps) {
        whole.rx() += 1;
        fx = 0;
    }
    if (fy >= kSteps) {
        whole.ry() += 1;
        fy = 0;
    }
    const QPointF fraction(fx / kSteps, fy / kSteps);
    const QSizeF deviceSize = rect.size() * scale;
    // The offset counts towards the size: 40 device pixels starting at 0.5 need 41. The 1e-6 keeps
    // rounding noise from adding an empty column or row.
    const QSize imageSize(int(std::ceil(fraction.x() + deviceSize.width() - 1e-6)), int(std::ceil(fraction.y() + deviceSize.height() - 1e-6)));
    const qsizetype bytes = qsizetype(imageSize.width()) * imageSize.height() * 4;
    if (imageSize.isEmpty() || bytes > kLargestBytes) {
        paintDirectly(painter, rect, paint);
        return;
    }
    // The font is not part of this, so the key of a picture with text has to name it.
    const QString full = key + QLatin1Char('|') + QString::number(deviceSize.width(), 'f', 3) + QLatin1Char('x')
        + QString::number(deviceSize.height(), 'f', 3) + QLatin1Char('@') + QString::number(scale, 'g', 6) + QLatin1Char('+')
        + QString::number(int(fx)) + QLatin1Char(',') + QString::number(int(fy)) + QLatin1Char('h') + QString::number(int(painter.renderHints()));
    QCache<QString, QImage> &cache = pictures();
    const QImage *picture = cache.object(full);
    if (!picture) {
        auto *image = new QImage(imageSize, QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        image->setDevicePixelRatio(scale);
        {
            // The block ends this painter before the image is handed over. The caller's opacity is
            // not copied here; it applies when the image is drawn.
            QPainter p(image);
            p.setRenderHints(painter.renderHints());
            p.setFont(painter.font());
            paint(p, QRectF(fraction / scale, rect.size()));
        }
        // The cache takes ownership of the image and deletes it even when it refuses it, so it is
        // not touched after this call.
        if (!cache.insert(full, image, bytes)) {
            paintDirectly(painter, rect, paint);
            return;
        }
        picture = cache.object(full);
    }
    // The picture's first pixel lands on the whole device pixel left of the rectangle.
    bool invertible = false;
    // drawImage() takes logical coordinates, so the device position is mapped back through the
    // painter's transform.
    const QPointF at = device.inverted(&invertible).map(whole);
    if (!invertible || !picture) {
        paintDirectly(painter, rect, paint);
        return;
    }
    painter.drawImage(at, *picture);
}

void PaintCache::fillRoundedRect(QPainter &painter, const QRectF &rect, qreal xRadius, qreal yRadius, const QColor &color)
{
    const QString key = QStringLiteral("round:") + QString::number(xRadius, 'g', 6) + QLatin1Char(',') + QString::number(yRadius, 'g', 6)
        + QLatin1Char(':') + QString::number(color.rgba64(), 16);
    draw(painter, rect, key, [xRadius, yRadius, color](QPainter &p, const QRectF &r) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(r, xRadius, yRadius);
    });
}

int PaintCache::pictureCount()
{
    return int(pictures().count());
}

qint64 PaintCache::keptBytes()
{
    return pictures().totalCost();
}

void PaintCache::clear()
{
    pictures().clear();
}
