/*
 * Checks that pictures drawn through a cache match the same drawing made directly, and that the
 * cache is really used. Cards and keyed pictures go through PaintCache, where a paint counter and
 * the number of kept pictures tell a hit from a miss. Asset pictures go through AppAssets, where
 * equal pixmap cache keys show that the same picture came back. The drawing is done on in-memory
 * images, so results can be compared byte by byte without a window.
 */
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/paint_cache.h"
#include "support/test_support.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// The largest difference of one channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    // Works on bytes: in the 32-bit format used here a pixel is four bytes and lines have no
    // padding, so each byte is one channel. Channels of 20 and 23 give 3. Both images must share
    // size and format, as only the first one's measures are used.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        for (int x = 0; x < a.bytesPerLine(); ++x)
            worst = std::max(worst, std::abs(int(p[x]) - int(q[x])));
    }
    return worst;
}

// The size is 120 by 90 in logical units, so ratio 1.5 gives 180 by 135 pixels. The fill is needed
// because a new QImage has undefined contents.
QImage canvas(qreal ratio)
{
    QImage image(QSize(120, 90) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(30, 40, 60));
    return image;
}

} // namespace

// Rows that paint a kept picture land on the pixels that painting directly gives.
class PaintCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The cache is shared by the whole process; the exact picture counts below hold only if it
    // starts empty.
    void init() { PaintCache::clear(); }

    void keptCardMatchesDirectPainting_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QTransform>("transform");
        QTest::newRow("whole pixels") << 1.0 << QPointF(10, 12) << QTransform();
        QTest::newRow("half pixels") << 1.0 << QPointF(10.5, 12.5) << QTransform();
        // The painter's shift adds to the card's: 3.25 + 7 = 10.25 and 4.75 + 9 = 13.75, so the
        // fraction of a pixel comes from the sum.
        QTest::newRow("translated painter") << 1.0 << QPointF(3.25, 4.75) << QTransform::fromTranslate(7, 9);
        QTest::newRow("ratio 2") << 2.0 << QPointF(10.5, 12.5) << QTransform();
        // In device pixels the card starts at 10.5 * 1.5 = 15.75 and 12.25 * 1.5 = 18.375, with a
        // different fraction on each axis.
        QTest::newRow("ratio 1.5") << 1.5 << QPointF(10.5, 12.25) << QTransform();
        QTest::newRow("rotated: painted directly") << 1.0 << QPointF(30, 10) << QTransform().rotate(20);
    }

    void keptCardMatchesDirectPainting()
    {
        QFETCH(qreal, ratio);
        QFETCH(QPointF, offset);
        QFETCH(QTransform, transform);
        const QRectF card(offset, QSizeF(80, 40));
        // Barely opaque, so a wrong blend shows: over the canvas's red of 30 it gives about 30 +
        // 225 * 20 / 255 = 48, and painting it twice would give more.
        const QColor fill(255, 255, 255, 20);
        QImage direct = canvas(ratio);
        {
            // The block ends the painter before the image's pixels are read.
            QPainter p(&direct);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(transform);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(card, 8, 8);
        }
        // Twice: the first paint keeps the picture, the second draws it from the cache.
        for (int pass = 0; pass < 2; ++pass) {
            QImage kept = canvas(ratio);
            QPainter p(&kept);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(transform);
            // A pen unlike the one used for the direct card: it must neither outline the card nor
            // be changed by the call.
            p.setPen(QPen(Qt::red));
            PaintCache::fillRoundedRect(p, card, 8, 8, fill);
            QCOMPARE(p.pen().color(), QColor(Qt::red)); // the caller's painter is left as it was
            p.end();
            // Blending a kept translucent picture may round differently from painting directly, so
            // a channel may be off by up to 2.
            QVERIFY2(largestDifference(direct, kept) <= 2, qPrintable(QString::number(largestDifference(direct, kept))));
        }
        // Both passes share one kept picture, while a rotated card is painted directly and leaves
        // none.
        QCOMPARE(PaintCache::pictureCount(), transform.isRotating() ? 0 : 1);
    }

    void picturesAreKeptByKeySizeAndOffset()
    {
        // Goes up only when the cache has to paint, so an unchanged count means that a kept
        // picture was used.
        int paints = 0;
        const auto paint = [&paints](QPainter &p, const QRectF &r) {
            ++paints;
            p.fillRect(r, Qt::green);
        };
        QImage image = canvas(1);
        QPainter p(&image);
        PaintCache::draw(p, QRectF(10, 10, 20, 20), QStringLiteral("a"), paint);
        PaintCache::draw(p, QRectF(40, 30, 20, 20), QStringLiteral("a"), paint); // another place, same picture
        QCOMPARE(paints, 1);
        PaintCache::draw(p, QRectF(40.5, 30, 20, 20), QStringLiteral("a"), paint); // another offset within a pixel
        PaintCache::draw(p, QRectF(40, 30, 21, 20), QStringLiteral("a"), paint);   // another size
        PaintCache::draw(p, QRectF(40, 30, 20, 20), QStringLiteral("b"), paint);   // another key
        // One paint for the first two draws and one for each of the three that differ in offset,
        // size or key: 1 + 3 = 4.
        QCOMPARE(paints, 4);
        QCOMPARE(PaintCache::pictureCount(), 4);
        // A picture too large for the cache is painted each time and not kept.
        QImage large(1200, 1200, QImage::Format_ARGB32_Premultiplied);
        QPainter q(&large);
        // At four bytes a pixel this would take 1100 * 1100 * 4 = 4,840,000 bytes, over the
        // 2,097,152 checked below. Both draws paint, taking the count from 4 to 6.
        PaintCache::draw(q, QRectF(0, 0, 1100, 1100), QStringLiteral("a"), paint);
        PaintCache::draw(q, QRectF(0, 0, 1100, 1100), QStringLiteral("a"), paint);
        QCOMPARE(paints, 6);
        QCOMPARE(PaintCache::pictureCount(), 4);
        QVERIFY(PaintCache::keptBytes() <= 2 * 1024 * 1024);
    }

    void assetPicturesAreDrawnOnce()
    {
        const QString name = QStringLiteral("assets/images/icon_music_no.png");
        const QPixmap first = AppAssets::pixmap(name, QSize(40, 40), 2);
        const QPixmap again = AppAssets::pixmap(name, QSize(40, 40), 2);
        QVERIFY(!first.isNull());
        // Equal cache keys mean that both pixmaps share the same data, so the second call did not
        // draw the picture anew.
        QCOMPARE(again.cacheKey(), first.cacheKey());
        QCOMPARE(first.devicePixelRatio(), 2.0);
        // Another size or tint is another picture.
        QVERIFY(AppAssets::pixmap(name, QSize(41, 40), 2).cacheKey() != first.cacheKey());
        const QPixmap tinted = AppAssets::pixmap(name, QSize(40, 40), 2, Qt::red);
        QVERIFY(tinted.cacheKey() != first.cacheKey());
        // A name without a picture gives a null pixmap, which callers can test for.
        QVERIFY(AppAssets::pixmap(QStringLiteral("assets/images/no_such_picture.png"), QSize(40, 40), 1).isNull());
        // A page-sized picture is drawn again rather than kept at rest.
        const QPixmap page = AppAssets::pixmap(name, QSize(402, 874), 1);
        QVERIFY(!page.isNull());
        QVERIFY(AppAssets::pixmap(name, QSize(402, 874), 1).cacheKey() != page.cacheKey());
    }

    // A page's background painted straight into the page lands on the pixels that its picture
    // at the page's size gives, in the whole page and where a paint reaches only a part of it.
    void pagePicturePaintedStraightMatchesItsPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRect>("clip");
        const QRect whole(0, 0, 402, 720);
        QTest::newRow("dark") << QStringLiteral("assets/images/bg_home_dark.png") << 1.0 << whole;
        QTest::newRow("blue, a part") << QStringLiteral("assets/images/bg_home.png") << 1.0 << QRect(13, 400, 200, 37);
        // The strip from 650 to 720 reaches the page's bottom edge, where an error in scaling or
        // placing would show.
        QTest::newRow("white, ratio 2") << QStringLiteral("assets/images/bg_home_white.png") << 2.0 << QRect(0, 650, 402, 70);
        QTest::newRow("drawn in code") << QStringLiteral("assets/images/icon_music_no.png") << 1.0 << QRect(50, 60, 100, 100);
        // With a null pixmap the kept side draws nothing, so painting straight must leave the
        // plain fill untouched too.
        QTest::newRow("no such picture") << QStringLiteral("assets/images/bg_splash.png") << 1.0 << whole;
    }

    void pagePicturePaintedStraightMatchesItsPicture()
    {
        QFETCH(QString, name);
        QFETCH(qreal, ratio);
        QFETCH(QRect, clip);
        const QRect page(0, 0, 402, 720);
        // Gives both ways of painting the same size, fill and clip, so a difference can come only
        // from the drawing passed in. At ratio 2 the image has 804 by 1440 pixels.
        auto paintWith = [&](const std::function<void(QPainter &)> &draw) {
            QImage image(page.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(QColor(12, 13, 15));
            QPainter p(&image);
            p.setClipRect(clip);
            draw(p);
            return image;
        };
        const QImage kept = paintWith([&](QPainter &p) {
            const QPixmap picture = AppAssets::pixmap(name, page.size(), ratio);
            if (!picture.isNull())
                p.drawPixmap(page, picture);
        });
        const QImage straight = paintWith([&](QPainter &p) { AppAssets::paint(p, name, page, ratio); });
        // No tolerance here, unlike the cards: both ways must agree in every byte, including the
        // fill outside the clip.
        QCOMPARE(largestDifference(straight, kept), 0);
    }
};

VH_TEST_CLASS(PaintCacheTest)
#include "paint_cache_test.moc"
