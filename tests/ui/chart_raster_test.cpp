/*
 * Draws the same strokes twice, once through ChartRaster and once through QPainter's own calls,
 * and compares the two pictures pixel by pixel. Pictures start as a plain background from
 * canvas(), paint() picks which side draws, and compare() reduces a pair to its worst channel
 * difference and a ratio of ink. The table-driven test allows a tolerance per row, the image and
 * pixmap test allows almost none, and the last test demands identical pixels. Canvases that are
 * compared must share size and background, because the ink is measured against that one colour.
 */
#include "kit/widgets/common/chart_raster.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtTest/QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

const QColor kBackground(30, 40, 60);

// The picture is 160 by 100 in painter units whatever the ratio: at 1.5 it holds 240 by 150
// pixels, and the device pixel ratio makes the painter scale by 1.5. Test coordinates can
// therefore stay the same for each ratio.
QImage canvas(qreal ratio, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(QSize(160, 100) * ratio, format);
    image.setDevicePixelRatio(ratio);
    image.fill(kBackground);
    return image;
}

struct Difference {
    int largest = 0;
    // The summed difference from the background of b against a's (the ink laid down).
    double inkRatio = 1;
};

// Loops over a's size and reads b at the same places, so both must have the same dimensions.
// Converting both to ARGB32 first lets premultiplied images and pixmap copies be compared on the
// same footing.
Difference compare(const QImage &a, const QImage &b)
{
    Difference d;
    double inkA = 0, inkB = 0;
    const QImage ca = a.convertToFormat(QImage::Format_ARGB32);
    const QImage cb = b.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < ca.height(); ++y) {
        for (int x = 0; x < ca.width(); ++x) {
            const QRgb p = ca.pixel(x, y), q = cb.pixel(x, y);
            // Keeps the worst single channel of the whole picture, so one misplaced pixel is
            // enough to raise it. Alpha is not compared.
            d.largest = std::max({d.largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            // Ink is the distance from the background in red and blue only. A pixel fully covered
            // by (67, 165, 255) over (30, 40, 60) adds 37 + 195 = 232.
            inkA += std::abs(qRed(p) - kBackground.red()) + std::abs(qBlue(p) - kBackground.blue());
            inkB += std::abs(qRed(q) - kBackground.red()) + std::abs(qBlue(q) - kBackground.blue());
        }
    }
    // With no ink in a, the division is avoided: two blank pictures count as equal (1), while ink
    // in b alone gives 99, far outside the bounds the test accepts.
    d.inkRatio = inkA > 0 ? inkB / inkA : (inkB > 0 ? 99 : 1);
    return d;
}

enum class Shape { polyline, lines };

void paint(QPainter &p, Shape shape, const QList<QPointF> &points, bool ours)
{
    if (shape == Shape::polyline) {
        ours ? ChartRaster::drawPolyline(p, points.constData(), int(points.size())) : p.drawPolyline(points.constData(), int(points.size()));
        return;
    }
    QList<QLineF> lines;
    // Points are taken in pairs, 0-1, 2-3 and so on, so the ten points of the dashes become five
    // separate lines. An odd last point would be dropped.
    for (qsizetype i = 1; i < points.size(); i += 2)
        lines.append(QLineF(points.at(i - 1), points.at(i)));
    ours ? ChartRaster::drawLines(p, lines.constData(), int(lines.size())) : p.drawLines(lines.constData(), int(lines.size()));
}

QPen roundPen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

// The charts' strokes drawn from each pixel's distance to the line cover what the engine's
// round-capped, round-joined strokes cover.
class ChartRasterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coversWhatTheEngineCovers_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("shape");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QColor>("color");
        // A default QRectF stands for no clip; the test checks isNull() before it sets one.
        QTest::addColumn<QRectF>("clip");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<int>("tolerance");
        const QColor blue(67, 165, 255), grey(154, 163, 178), faint(77, 152, 255, 120);
        // A measured curve as the charts draw one: many short segments turning gently.
        QList<QPointF> curve;
        // Gives 41 points with x from 10 to 150 and y between 20 and 80, so the untranslated curve
        // stays inside the canvas even with the pen's width.
        for (int i = 0; i <= 40; ++i)
            curve.append(QPointF(10 + i * 3.5, 50 + 30 * std::sin(i / 4.0)));
        const QList<QPointF> zigzag{{10, 80}, {30, 20}, {50, 75}, {52, 30}, {90, 31}, {120, 90}, {150, 10}};
        // Read in pairs by paint(). The last pair is only half a unit long, shorter than the pen
        // is wide, so nearly all of its mark comes from the round caps.
        const QList<QPointF> dashes{{10, 10}, {17, 12}, {21, 13}, {28, 15}, {40, 50}, {44, 57}, {100, 60}, {100, 80}, {130, 40}, {130, 40.5}};
        // The edge is a one-pixel ramp where the engine measures each pixel's covered area: a
        // pixel differs by a small part of the colour, never by a pixel's place or the width. At
        // a join the engine's outline covers up to about a third of a pixel more than the two
        // segments' union, at a sharp turn more on the inner side.
        const int edge = 48, join = 96;
        QTest::newRow("level line") << 1.0 << int(Shape::polyline) << 3.0 << QList<QPointF>{{10, 50.5}, {150, 50.5}} << blue << QRectF() << QPointF()
                                    << edge;
        QTest::newRow("steep line, half pixels") << 1.0 << int(Shape::polyline) << 2.4 << QList<QPointF>{{20.3, 5.7}, {41.1, 93.2}} << blue
                                                 << QRectF() << QPointF() << edge;
        QTest::newRow("curve") << 1.0 << int(Shape::polyline) << 1.8 << curve << grey << QRectF() << QPointF() << join;
        QTest::newRow("curve, ratio 2") << 2.0 << int(Shape::polyline) << 1.8 << curve << grey << QRectF() << QPointF() << join;
        QTest::newRow("curve, ratio 1.5, translated")
            << 1.5 << int(Shape::polyline) << 2.3 << curve << blue << QRectF() << QPointF(3.25, -4.5) << join;
        QTest::newRow("curve clipped, ratio 2") << 2.0 << int(Shape::polyline) << 3.0 << curve << blue << QRectF(31, 8, 100, 60) << QPointF() << join;
        // The turn at (52, 30) nearly doubles back on the segment before it, so this row gets 112,
        // more than the other joined strokes.
        QTest::newRow("sharp turns, ratio 1.5") << 1.5 << int(Shape::polyline) << 2.3 << zigzag << blue << QRectF() << QPointF(3.25, -4.5) << 112;
        QTest::newRow("dashes, ratio 2") << 2.0 << int(Shape::lines) << 2.4 << dashes << blue << QRectF() << QPointF() << edge;
        QTest::newRow("translucent dashes") << 1.0 << int(Shape::lines) << 4.0 << dashes << faint << QRectF() << QPointF() << edge;
        // Starts at x = -40 and ends at x = 240 on a canvas 160 wide, so both ends must be cut off
        // without disturbing the part that crosses the middle.
        QTest::newRow("off the picture") << 1.0 << int(Shape::polyline) << 3.0 << QList<QPointF>{{-40, -10}, {80, 50}, {240, 130}} << blue << QRectF()
                                         << QPointF() << join;
    }

    void coversWhatTheEngineCovers()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, shape);
        QFETCH(qreal, width);
        QFETCH(QList<QPointF>, points);
        QFETCH(QColor, color);
        QFETCH(QRectF, clip);
        QFETCH(QPointF, offset);
        QFETCH(int, tolerance);
        QImage engine = canvas(ratio), ours = canvas(ratio);
        for (QImage *image : {&engine, &ours}) {
            // Declared inside the loop so that painting has ended on each image before compare()
            // reads it. Both images get the same hint, offset, clip and pen; only the drawing call
            // differs.
            QPainter p(image);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(offset);
            if (!clip.isNull())
                p.setClipRect(clip);
            p.setPen(roundPen(color, width));
            paint(p, Shape(shape), points, image == &ours);
        }
        const Difference d = compare(engine, ours);
        QVERIFY2(d.largest <= tolerance, qPrintable(QString::number(d.largest)));
        // Complements the per-pixel limit: a stroke slightly too wide or too thin could stay
        // within tolerance at each pixel, yet its total ink would drift by more than 3 percent.
        QVERIFY2(d.inkRatio > 0.97 && d.inkRatio < 1.03, qPrintable(QString::number(d.inkRatio)));
    }

    void samePixelsOnAnImageAndThroughAPicture()
    {
        // Onto a pixmap or an image of another format the strokes go through a picture of their
        // bounds; they land where drawing into a premultiplied image puts them.
        QList<QPointF> curve;
        for (int i = 0; i <= 40; ++i)
            curve.append(QPointF(10 + i * 3.5, 50 + 30 * std::sin(i / 4.0)));
        for (const qreal ratio : {1.0, 2.0}) {
            QImage image = canvas(ratio);
            QImage plain = canvas(ratio, QImage::Format_ARGB32);
            QPixmap pixmap(QSize(160, 100) * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(kBackground);
            for (QPaintDevice *device :
                {static_cast<QPaintDevice *>(&image), static_cast<QPaintDevice *>(&plain), static_cast<QPaintDevice *>(&pixmap)}) {
                QPainter p(device);
                p.setRenderHint(QPainter::Antialiasing);
                // Set before the clip, so the clip moves too: its corner lands at (20.5, 6.25),
                // and at ratio 1 neither it nor the curve is aligned to whole pixels.
                p.translate(0.5, 1.25);
                p.setClipRect(QRectF(20, 5, 110, 80));
                p.setPen(roundPen(QColor(67, 165, 255), 2.3));
                ChartRaster::drawPolyline(p, curve.constData(), int(curve.size()));
            }
            // The premultiplied image is the reference for the other two. The pixmap is read back
            // only after its painter has gone out of scope.
            for (const QImage &other : {plain, pixmap.toImage()}) {
                const Difference d = compare(image, other);
                QVERIFY2(d.largest <= 2, qPrintable(QString::number(d.largest)));
            }
        }
    }

    void leavesOtherPensAndTransformsToTheEngine()
    {
        // A square cap, a rotation, no antialiasing or a pen in a pattern: the engine's own
        // pixels, exactly.
        const QList<QPointF> points{{10, 80}, {30, 20}, {50, 75}, {120, 40}};
        // Each variant changes one thing from the plain round pen: 0 the cap, 1 the rotation, 2
        // the antialiasing, 3 the dash pattern.
        const auto drawn = [&](bool ours, int variant) {
            QImage image = canvas(1);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, variant != 2);
            QPen pen = roundPen(QColor(67, 165, 255), 3);
            if (variant == 0)
                pen.setCapStyle(Qt::SquareCap);
            if (variant == 1)
                p.rotate(12);
            if (variant == 3)
                pen.setStyle(Qt::DashLine);
            p.setPen(pen);
            paint(p, Shape::polyline, points, ours);
            // Ends painting before the image is returned, since the painter would otherwise still
            // be active on it at the return.
            p.end();
            return image;
        };
        for (int variant = 0; variant < 4; ++variant)
            QVERIFY2(drawn(true, variant) == drawn(false, variant), qPrintable(QString::number(variant)));
    }
};

VH_TEST_CLASS(ChartRasterTest)

#include "chart_raster_test.moc"
