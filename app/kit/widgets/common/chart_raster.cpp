#include "kit/widgets/common/chart_raster.h"

#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Each channel of a premultiplied pixel times a / 255, rounded.
inline uint byteMul(uint pixel, uint a)
{
    uint redBlue = (pixel & 0xff00ff) * a;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint alphaGreen = ((pixel >> 8) & 0xff00ff) * a;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return alphaGreen | redBlue;
}

// One byte of coverage a pixel over a device rectangle, each row with the stretch it touched.
class CoverageMask {
public:
    explicit CoverageMask(const QRect &area)
        : m_area(area)
        , m_coverage(size_t(area.width()) * size_t(area.height()), 0)
        , m_first(size_t(area.height()), INT_MAX)
        , m_last(size_t(area.height()), INT_MIN)
    {
    }

    const QRect &area() const { return m_area; }

    // The pixels of a round-capped segment from a to b (device pixels) within halfWidth of it fully
    // covered, with a ramp of one pixel outside that, kept where they cover more than what is
    // already there.
    void addSegment(const QPointF &a, const QPointF &b, double halfWidth)
    {
        const double reach = halfWidth + 0.5;
        const double left = std::min(a.x(), b.x()) - reach - m_area.left(), right = std::max(a.x(), b.x()) + reach - m_area.left();
        const double top = std::min(a.y(), b.y()) - reach - m_area.top(), bottom = std::max(a.y(), b.y()) + reach - m_area.top();
        if (right < 0 || left > m_area.width() || bottom < 0 || top > m_area.height())
            return;
        // In the area's own pixels from here.
        const double ax = a.x() - m_area.left(), ay = a.y() - m_area.top();
        const double vx = b.x() - a.x(), vy = b.y() - a.y();
        const double squared = vx * vx + vy * vy;
        const double length = std::sqrt(squared);
        const double ux = length > 0 ? vx / length : 0, uy = length > 0 ? vy / length : 0;
        const double inverseSquared = squared > 0 ? 1 / squared : 0;
        const int firstRow = std::max(0, int(std::ceil(top - 0.5)));
        const int lastRow = std::min(m_area.height() - 1, int(std::floor(bottom - 0.5)));
        for (int line = firstRow; line <= lastRow; ++line) {
            const double y = line + 0.5;
            // The row's stretch within reach: the hull of the discs at the ends and the band
            // between them (the shape is convex).
            double from = 1e300, to = -1e300;
            const auto disc = [&](double cx, double cy) {
                const double dy = y - cy;
                if (std::abs(dy) > reach)
                    return;
                const double dx = std::sqrt(reach * reach - dy * dy);
                from = std::min(from, cx - dx);
                to = std::max(to, cx + dx);
            };
            disc(ax, ay);
            disc(ax + vx, ay + vy);
            if (length > 0) {
                double lo = -1e300, hi = 1e300;
                // lower <= k + slope * x <= upper, x taken from the segment's start.
                const auto within = [&](double k, double slope, double lower, double upper) {
                    if (std::abs(slope) < 1e-12) {
                        if (k < lower || k > upper)
                            hi = -1e300;
                        return;
                    }
                    double p = (lower - k) / slope, q = (upper - k) / slope;
                    if (p > q)
                        std::swap(p, q);
                    lo = std::max(lo, p);
                    hi = std::min(hi, q);
                };
                within((y - ay) * uy, ux, 0, length);
                within((y - ay) * ux, -uy, -reach, reach);
                if (lo <= hi) {
                    from = std::min(from, ax + lo);
                    to = std::max(to, ax + hi);
                }
            }
            const int first = std::max(0, int(std::ceil(from - 0.5)));
            const int last = std::min(m_area.width() - 1, int(std::floor(to - 0.5)));
            if (first > last)
                continue;
            uchar *coverage = row(line);
            // Along the row the projection onto the segment grows by a fixed step a pixel.
            const float dy = float(y - ay), fvx = float(vx), fvy = float(vy), freach = float(reach);
            const float startX = float(first + 0.5 - ax);
            const float startAlong = float(((first + 0.5 - ax) * vx + (y - ay) * vy) * inverseSquared);
            const float step = float(vx * inverseSquared);
            for (int i = 0; i <= last - first; ++i) {
                const float dx = startX + float(i);
                const float t = std::clamp(startAlong + step * float(i), 0.0f, 1.0f);
                const float ex = dx - t * fvx, ey = dy - t * fvy;
                const float amount = std::clamp(freach - std::sqrt(ex * ex + ey * ey), 0.0f, 1.0f);
                const uchar value = uchar(amount * 255.0f + 0.5f);
                coverage[first + i] = std::max(coverage[first + i], value);
            }
            touch(line, first, last);
        }
    }

    // The colour (premultiplied) laid over the pixels of bits, whose first pixel is device pixel
    // origin, as each pixel's coverage of it.
    void composite(uchar *bits, qsizetype bytesPerLine, const QPoint &origin, QRgb color) const
    {
        for (int line = 0; line < m_area.height(); ++line) {
            int column = m_first[size_t(line)];
            const int last = m_last[size_t(line)];
            if (column > last)
                continue;
            const int deviceRow = m_area.top() + line;
            auto *pixels = reinterpret_cast<uint *>(bits + qsizetype(deviceRow - origin.y()) * bytesPerLine) + (m_area.left() - origin.x());
            const uchar *coverage = m_coverage.data() + size_t(line) * size_t(m_area.width());
            const uint inverse = 255 - qAlpha(color);
            while (column <= last) {
                const uint amount = coverage[column];
                if (amount == 0) {
                    // Runs of nothing, eight pixels at a time.
                    quint64 eight = 0;
                    if (column + 8 <= last + 1)
                        std::memcpy(&eight, coverage + column, sizeof eight);
                    column += eight == 0 && column + 8 <= last + 1 ? 8 : 1;
                    continue;
                }
                if (amount == 255) {
                    // A run wholly covered: the colour over each pixel.
                    int end = column;
                    while (end <= last && coverage[end] == 255)
                        ++end;
                    if (inverse == 0) {
                        std::fill(pixels + column, pixels + end, color);
                    } else {
                        for (int i = column; i < end; ++i)
                            pixels[i] = color + byteMul(pixels[i], inverse);
                    }
                    column = end;
                    continue;
                }
                const uint source = byteMul(color, amount);
                pixels[column] = source + byteMul(pixels[column], 255 - (source >> 24));
                ++column;
            }
        }
    }

private:
    uchar *row(int line) { return m_coverage.data() + size_t(line) * size_t(m_area.width()); }

    // Columns from and to (of the area, from 0) of a line were written.
    void touch(int line, int from, int to)
    {
        m_first[size_t(line)] = std::min(m_first[size_t(line)], from);
        m_last[size_t(line)] = std::max(m_last[size_t(line)], to);
    }

    QRect m_area;
    std::vector<uchar> m_coverage;
    std::vector<int> m_first, m_last;
};

// The painter's device as these routines write to it.
struct Target {
    QTransform toDevice;     // the painter's coordinates onto device pixels
    QTransform base;         // the device's own coordinates onto its pixels
    QImage *image = nullptr; // written in place, or through a picture when null
    QRectF clip;             // device pixels that may be painted

    static std::optional<Target> of(QPainter &p)
    {
        QPaintEngine *engine = p.paintEngine();
        QPaintDevice *device = p.device();
        if (!engine || !device || engine->type() != QPaintEngine::Raster || !p.testRenderHint(QPainter::Antialiasing)
            || p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0)
            return std::nullopt;
        Target t;
        t.toDevice = p.deviceTransform();
        if (t.toDevice.type() > QTransform::TxScale || t.toDevice.m11() <= 0 || std::abs(t.toDevice.m11() - t.toDevice.m22()) > 1e-9)
            return std::nullopt;
        // Without the painter's world transform: the device's ratio and, painting a widget, its
        // place in the window.
        bool invertible = false;
        t.base = p.worldTransform().inverted(&invertible) * t.toDevice;
        if (!invertible || t.base.type() > QTransform::TxScale || t.base.m11() <= 0 || std::abs(t.base.m11() - t.base.m22()) > 1e-9)
            return std::nullopt;
        // An image shared with a copy would be copied by writing to it, away from the painter.
        auto *image = device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
        if (image && image->format() == QImage::Format_ARGB32_Premultiplied && image->isDetached()) {
            t.image = image;
            t.clip = QRectF(0, 0, t.image->width(), t.image->height());
        } else {
            t.clip = t.base.mapRect(QRectF(0, 0, device->width(), device->height()));
        }
        if (p.hasClipping()) {
            if (p.clipRegion().rectCount() > 1)
                return std::nullopt;
            // The engine clips a rectangle at the pixel edges nearest to its own.
            const QRectF mapped = t.toDevice.mapRect(p.clipBoundingRect());
            t.clip &= QRectF(
                QPointF(std::round(mapped.left()), std::round(mapped.top())), QPointF(std::round(mapped.right()), std::round(mapped.bottom())));
        }
        return t;
    }

    // The whole pixels that bounds (device pixels) touches within the clip; empty when none.
    QRect pixels(const QRectF &bounds) const
    {
        const QRectF r = bounds & clip;
        if (r.isEmpty())
            return QRect();
        return QRect(
            QPoint(int(std::floor(r.left())), int(std::floor(r.top()))), QPoint(int(std::ceil(r.right())) - 1, int(std::ceil(r.bottom())) - 1));
    }

    // The mask's coverage of the colour laid on the device.
    void composite(QPainter &p, const CoverageMask &mask, QRgb color) const
    {
        if (image) {
            mask.composite(image->bits(), image->bytesPerLine(), QPoint(0, 0), color);
            return;
        }
        QImage picture(mask.area().size(), QImage::Format_ARGB32_Premultiplied);
        if (picture.isNull())
            return;
        picture.fill(Qt::transparent);
        mask.composite(picture.bits(), picture.bytesPerLine(), mask.area().topLeft(), color);
        // Laid on the device's pixels one to one.
        picture.setDevicePixelRatio(base.m11());
        p.save();
        p.resetTransform();
        p.drawImage(base.inverted().map(QPointF(mask.area().topLeft())), picture);
        p.restore();
    }
};

QRectF boundsOf(const QPointF *points, size_t count)
{
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (size_t i = 0; i < count; ++i) {
        left = std::min(left, points[i].x());
        right = std::max(right, points[i].x());
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Strokes segments (pairs of points, the painter's coordinates) with the painter's pen when it can;
// false leaves them to the painter.
bool stroke(QPainter &p, std::vector<QPointF> &ends)
{
    const QPen pen = p.pen();
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern)
        return false;
    const std::optional<Target> target = Target::of(p);
    if (!target)
        return false;
    const double width = pen.isCosmetic() ? std::max(1.0, pen.widthF()) : pen.widthF() * target->toDevice.m11();
    if (width <= 0 || ends.empty())
        return true;
    for (QPointF &point : ends)
        point = target->toDevice.map(point);
    const double reach = width / 2 + 1;
    const QRect area = target->pixels(boundsOf(ends.data(), ends.size()).adjusted(-reach, -reach, reach, reach));
    if (area.isEmpty())
        return true;
    CoverageMask mask(area);
    for (size_t i = 0; i + 1 < ends.size(); i += 2)
        mask.addSegment(ends[i], ends[i + 1], width / 2);
    const QRgb color = pen.color().rgba64().premultiplied().toArgb32();
    if (qAlpha(color) != 0)
        target->composite(p, mask, color);
    return true;
}

} // namespace

namespace ChartRaster {

void drawPolyline(QPainter &painter, const QPointF *points, int count)
{
    const bool joins = count < 3 || painter.pen().joinStyle() == Qt::RoundJoin;
    if (count >= 2 && joins && painter.pen().capStyle() == Qt::RoundCap) {
        std::vector<QPointF> ends;
        ends.reserve(size_t(count - 1) * 2);
        for (int i = 1; i < count; ++i) {
            ends.push_back(points[i - 1]);
            ends.push_back(points[i]);
        }
        if (stroke(painter, ends))
            return;
    }
    painter.drawPolyline(points, count);
}

void drawLines(QPainter &painter, const QLineF *lines, int count)
{
    if (count >= 1 && painter.pen().capStyle() == Qt::RoundCap) {
        std::vector<QPointF> ends;
        ends.reserve(size_t(count) * 2);
        for (int i = 0; i < count; ++i) {
            ends.push_back(lines[i].p1());
            ends.push_back(lines[i].p2());
        }
        if (stroke(painter, ends))
            return;
    }
    painter.drawLines(lines, count);
}

} // namespace ChartRaster
