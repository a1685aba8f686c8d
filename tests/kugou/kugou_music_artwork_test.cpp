/*
 * Pins the geometry, painted pixels and hover behaviour of the artwork views by building them
 * directly and reading back the results. Painting goes to an ARGB image in memory, where
 * transparent pixels show what was clipped and sampled colours show what was drawn. A slot ending
 * in _data supplies rows for the slot of the same name, which Qt Test runs once per row. The class
 * has no fields, so no slot relies on another having run. Only the card row test shows a window
 * and waits on the event loop; the rest never show a widget.
 */
#include "kugoumusic/presentation/widgets/kugou_card_row.h"
#include "kugoumusic/presentation/state/kugou_category_item.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_music_artwork.h"
#include "kugoumusic/presentation/widgets/kugou_music_category_card.h"
#include "kugoumusic/presentation/widgets/kugou_music_default_cover.h"
#include "kugoumusic/presentation/widgets/kugou_music_icons.h"
#include "kugoumusic/presentation/widgets/kugou_music_singer_avatar.h"
#include "kugoumusic/presentation/widgets/kugou_music_singer_default_avatar.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"

#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

#include <numbers>

namespace {

// The widget's own painting over a transparent image (no window background behind it).
QImage grabOf(QWidget &widget)
{
    // Rendering a widget that was never shown needs its style and font settled first.
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out DrawWindowBackground, which is on by default and would
    // fill the corners that the tests expect to have alpha 0.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The fractions must stay below 1, since 1.0 would give an index equal to the width or height, one
// past the last pixel. The product is cut, not rounded: 0.78 of 220 is 171.6 and reads column 171.
QColor at(const QImage &image, double fx, double fy) { return image.pixelColor(int(image.width() * fx), int(image.height() * fy)); }

} // namespace

// The shared Kugou artwork views (default cover, avatars, category card and its tiles), the fixed
// icon views, the card row's hover arrows and the Kugou section of the theme.
class KugouMusicArtworkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void categoryCardGeometry_data()
    {
        // A height of -1 stands for an unbounded one; the h column is the height the layout then
        // works with, and the later columns follow from it.
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("block");
        QTest::addColumn<double>("titleSize");
        // Unbounded height: h is half the width.
        QTest::newRow("unbounded") << 200.0 << -1.0 << 100.0 << 90.0 << 14.5;
        // The block is held to 0.48 w; the title size to 14..30.
        QTest::newRow("wide and short") << 400.0 << 60.0 << 60.0 << 54.0 << 14.0;
        // Here the cap on the block decides: the other rows have a block of 0.9 h, but 0.9 * 300 =
        // 270 is far over 0.48 * 100 = 48.
        QTest::newRow("narrow and tall") << 100.0 << 300.0 << 300.0 << 48.0 << 30.0;
    }
    void categoryCardGeometry()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, h);
        QFETCH(double, block);
        QFETCH(double, titleSize);
        const auto g = KugouMusicCategoryCard::geometryFor(width, height);
        QCOMPARE(g.h, h);
        QCOMPARE(g.block, block);
        QCOMPARE(g.titleSize, titleSize);
        // Back, middle and front tiles by their top and right offsets and angles.
        QCOMPARE(g.tiles[0].top, 0.4 * h + 0.11 * block);
        // For the 200 wide row, with h 100 and block 90, the tops come to 49.9, 44.5 and 40 and
        // the right offsets to 11, 15 and 20, so the front tile sits highest and furthest in from
        // the edge.
        QCOMPARE(g.tiles[1].top, 0.4 * h + 0.05 * block);
        QCOMPARE(g.tiles[2].top, 0.4 * h);
        QCOMPARE(g.tiles[0].right, 0.055 * width);
        QCOMPARE(g.tiles[1].right, 0.075 * width);
        QCOMPARE(g.tiles[2].right, 0.1 * width);
        // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing against 0.0, so
        // the back tile has to be exactly unturned. The other two lean by 5 and 10 degrees, given
        // in radians.
        QCOMPARE(g.tiles[0].angle, 0.0);
        QCOMPARE(g.tiles[1].angle, -std::numbers::pi / 36);
        QCOMPARE(g.tiles[2].angle, -std::numbers::pi / 18);
        QCOMPARE(g.title.left(), 0.14 * h);
        // The title keeps to the left 0.42 of the width. In the narrow row its left, 0.14 * 300,
        // and its right, 0.42 * 100, are both 42, so the title box has no width there.
        QCOMPARE(g.title.right(), width - 0.58 * width);
        QCOMPARE(g.title.bottom(), h - 0.17 * h);
    }

    void categoryCardPaints()
    {
        KugouCategoryItem category{QStringLiteral("701"), QStringLiteral("摇滚"), QString(), 0xFF5B3A12, 0xFF1F1A15};
        KugouMusicCategoryCard card(category);
        QVERIFY(card.hasHeightForWidth());
        QCOMPARE(card.heightForWidth(220), 110);
        // At this size the block is 0.9 * 110 = 99 and the front tile, before its turn, spans
        // columns 99 to 198 from row 44 down. The tile sample at (171, 66) is well inside it even
        // when turned, while the bare sample is at (6, 55).
        card.resize(220, 110);
        const QImage image = grabOf(card);
        // The front tile (blank picture: white at 10 % over the card) is lighter than the bare card
        // at the left edge's middle, where no tile reaches.
        const QColor tile = at(image, 0.78, 0.6);
        const QColor bare = at(image, 0.03, 0.5);
        QVERIFY2(tile.lightness() > bare.lightness(), qPrintable(QStringLiteral("%1 %2").arg(tile.name(), bare.name())));
        // The corners are clipped to the radius.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    void categoryCoverKinds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        // The spaces around the address check that it is trimmed before its scheme is looked at.
        QTest::newRow("https") << QStringLiteral(" https://img.example/a.jpg ") << int(KugouCategoryCoverImage::Kind::network);
        QTest::newRow("http") << QStringLiteral("http://127.0.0.1/a.png") << int(KugouCategoryCoverImage::Kind::network);
        QTest::newRow("blank") << QStringLiteral("  ") << int(KugouCategoryCoverImage::Kind::fallback);
        QTest::newRow("asset") << QStringLiteral("assets/images/x.png") << int(KugouCategoryCoverImage::Kind::asset);
    }
    void categoryCoverKinds()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        // Only the classification is tested, so no picture is loaded. Both sides are compared as
        // int because the data column holds the kind as an int.
        QCOMPARE(int(KugouCategoryCoverImage::kindOf(path)), kind);
    }

    // A picture that cannot be shown (an unknown or escaping asset name) gives the fallback box.
    void categoryCoverFallback()
    {
        for (const QString &path : {QStringLiteral("assets/images/missing.png"), QStringLiteral("../../etc/passwd"), QString()}) {
            QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
            // An opaque black ground makes the fallback measurable: white at 10 % over it gives
            // 25.5, rounded to 26, whereas a path that drew nothing would leave 0.
            image.fill(Qt::black);
            QPainter painter(&image);
            QWidget owner;
            // Locals are destroyed in reverse order, so the loader is gone before the owner it was
            // given.
            KugouCoverLoader loader(&owner);
            KugouCategoryCoverImage::paint(painter, QRectF(0, 0, 20, 20), path, loader, 1);
            // The painter is ended before the pixels are read, so that all drawing has reached the
            // image.
            painter.end();
            QCOMPARE(image.pixelColor(10, 10).red(), qRound(0.1 * 255));
        }
    }

    void tiltedBlockTurnsAboutItsCentre()
    {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        QWidget owner;
        KugouCoverLoader loader(&owner);
        KugouTiltedCoverBlock block{100, 100, Qt::white, std::numbers::pi / 4, QString()};
        // The point is the top right corner of the unturned box: 100 wide and 100 high from (150,
        // 50), it covers 50 to 150 both ways and has its centre at (100, 100).
        block.paint(painter, QPointF(150, 50), loader, 1);
        painter.end();
        // Centre (100, 100) filled; the unturned box's corner (52, 52) lies outside the turned one.
        QCOMPARE(image.pixelColor(100, 100), QColor(Qt::white));
        // Turned by 45 degrees, the square becomes a diamond reaching 50 * √2, about 70.7, from
        // its centre. This pixel is 47 + 47 = 94 away counted along both axes, so it is outside,
        // while (100, 45) is only 55 straight up and inside.
        QCOMPARE(image.pixelColor(53, 53), QColor(Qt::black));
        // The turned box reaches beyond the unturned one's edge at its middle.
        QCOMPARE(image.pixelColor(100, 45), QColor(Qt::white));
    }

    void avatars()
    {
        // Blank addresses and plain paths never ask the network: the default avatar shows.
        for (const QString &address : {QString(), QStringLiteral("  "), QStringLiteral("/tmp/singer.png"), QStringLiteral("assets/a.png")}) {
            KugouMusicSingerAvatar avatar(address);
            QVERIFY(!avatar.requestsPicture());
            avatar.resize(60, 60);
            const QImage image = grabOf(avatar);
            QCOMPARE(at(image, 0.2, 0.5), KugouStyle::color(KugouColors::avatarDisc));
        }
        // This avatar is only asked for its decision and is not painted. The padded address must
        // still count as a network one.
        KugouMusicSingerAvatar network(QStringLiteral(" https://img.example/s.jpg "));
        QVERIFY(network.requestsPicture());
        KugouMusicSingerDefaultAvatar fallback;
        fallback.resize(50, 50);
        const QImage image = grabOf(fallback);
        QCOMPARE(at(image, 0.2, 0.5), KugouStyle::color(KugouColors::avatarDisc));
        // In a 50 px box this pixel is about 33 px from the centre, beyond the disc's largest
        // possible radius of 25, so it must stay transparent.
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
    }

    void defaultCoverIsClipped()
    {
        KugouMusicDefaultCover cover(12);
        cover.resize(80, 80);
        const QImage image = grabOf(cover);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // Row 4 at the middle of the top edge is clear of the rounded corners, so the cover must
        // be fully opaque there.
        QCOMPARE(at(image, 0.5, 0.05).alpha(), 255);
    }

    void iconSizes_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("logo 18") << int(KugouIcon::logoWhite) << QSize(18, 18) << QSize(18, 18);
        QTest::newRow("play all 76") << int(KugouIcon::playAll) << QSize(76, 66) << QSize(76, 66);
        // A box of another shape keeps the icon's proportions, centred in it.
        QTest::newRow("play all in a square") << int(KugouIcon::playAll) << QSize(76, 76) << QSize(76, 66);
    }
    void iconSizes()
    {
        QFETCH(int, icon);
        QFETCH(QSize, box);
        QFETCH(QSize, drawn);
        QImage image(box, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block destroys the painter, and so finishes the drawing, before the pixels
            // are counted.
            QPainter painter(&image);
            paintKugouIcon(painter, QRectF(QPointF(0, 0), QSizeF(box)), KugouIcon(icon));
        }
        // Something is drawn, and only inside the fitted rectangle.
        const QRect fit((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2, drawn.width(), drawn.height());
        // Any alpha above 0 counts as ink, so even a faint antialiased edge beyond the fitted
        // rectangle fails. For the square box that rectangle starts at (76 - 66) / 2 = 5 and
        // covers rows 5 to 70.
        int inked = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 0)
                    ++(fit.contains(x, y) ? inked : outside);
        QVERIFY(inked > 0);
        QCOMPARE(outside, 0);
    }

    void rowArrowsFollowHoverAndEnds()
    {
        KugouCardRow row;
        auto *strip = new QWidget;
        // The layout is in place before setWidget, as QScrollArea needs it to size and show its
        // content. The row then owns the strip, so nothing here deletes it.
        auto *line = new QHBoxLayout(strip);
        for (int i = 0; i < 6; ++i) {
            auto *card = new QWidget;
            card->setFixedSize(150, 100);
            line->addWidget(card);
        }
        row.setWidget(strip);
        // A resizable content widget is still not squeezed below its minimum size. Six fixed cards
        // need at least 900 px against a row of 400, so there is always something to scroll.
        row.setWidgetResizable(true);
        row.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        row.resize(400, 110);
        // isVisible is false while a parent is hidden, so without showing the row first the
        // hidden-arrow checks would pass whatever the row did.
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // Whatever the window system said on showing, the pointer is outside.
        QEvent outside(QEvent::Leave);
        QApplication::sendEvent(&row, &outside);
        QVERIFY(!row.arrow(false)->isVisible());
        QVERIFY(!row.arrow(true)->isVisible());
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        // sendEvent delivers the event before it returns, so the arrows can be checked at once.
        // Scrolling is waited for with QTRY instead.
        QApplication::sendEvent(&row, &enter);
        // At the start only the arrow towards the end shows.
        QVERIFY(!row.arrow(false)->isVisible());
        QVERIFY(row.arrow(true)->isVisible());
        QTest::mouseClick(row.arrow(true), Qt::LeftButton);
        QTRY_VERIFY(row.horizontalScrollBar()->value() > 0);
        QTRY_VERIFY(row.arrow(false)->isVisible());
        // Kept to show further down that the value seen after a single click is short of the end.
        const int afterOne = row.horizontalScrollBar()->value();
        for (int i = 0; i < 6; ++i)
            row.step(1);
        // The six steps may ask for more than is left, and the scroll bar holds its value at the
        // maximum.
        QTRY_COMPARE(row.horizontalScrollBar()->value(), row.horizontalScrollBar()->maximum());
        QVERIFY(afterOne < row.horizontalScrollBar()->maximum());
        QTRY_VERIFY(!row.arrow(true)->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&row, &leave);
        // The end arrow was already hidden by reaching the end, so the start arrow is the one that
        // leaving has to hide.
        QVERIFY(!row.arrow(false)->isVisible());
    }

    // One sheet of the views on the Kugou background, both directions, written under the
    // temporary folder to be looked at.
    void sheetToLookAt()
    {
        QWidget sheet;
        sheet.resize(520, 360);
        sheet.setAutoFillBackground(true);
        QPalette p = sheet.palette();
        p.setColor(QPalette::Window, KugouStyle::current().background);
        sheet.setPalette(p);
        // The children belong to the sheet, which deletes them when it goes out of scope at the
        // end of the slot.
        auto *ltr = new KugouMusicCategoryCard(KugouCategoryItem{QStringLiteral("1"), QStringLiteral("Jazz Classics"), QString(), 0xFF123C57, 0xFF172026}, &sheet);
        ltr->setGeometry(10, 10, 240, 120);
        auto *rtl = new KugouMusicCategoryCard(KugouCategoryItem{QStringLiteral("2"), QStringLiteral("古典音乐精选集合"), QString(), 0xFF542659, 0xFF1D1A27}, &sheet);
        rtl->setLayoutDirection(Qt::RightToLeft);
        rtl->setGeometry(270, 10, 240, 120);
        (new KugouMusicDefaultCover(10, &sheet))->setGeometry(10, 150, 100, 100);
        (new KugouMusicSingerDefaultAvatar(&sheet))->setGeometry(130, 150, 100, 100);
        (new KugouMusicSingerAvatar(QString(), &sheet))->setGeometry(250, 170, 60, 60);
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-kugou-shots"));
        // mkpath creates missing parent folders and also succeeds when the folder is already
        // there, so repeated runs work.
        QDir().mkpath(dir);
        // The picture is for the eye; the slot itself fails only if saving does. grab renders the
        // sheet and its children without showing them.
        QVERIFY(vhtest::saveShot(sheet.grab(), QDir(dir).filePath(QStringLiteral("kugou_artwork_views.png"))));
    }

    void themeSectionIsTheSameInEveryTheme()
    {
        const KugouStyle &blue = KugouStyle::forTheme(AppTheme::blue);
        const KugouStyle &white = KugouStyle::forTheme(AppTheme::white);
        // Comparing addresses proves that both themes share one object, so the values below need
        // checking through one of them only.
        QCOMPARE(&blue, &white);
        QCOMPARE(blue.gold, QColor::fromRgba(0xFFFFD2A6));
        // QCOMPARE needs the same type on both sides, hence the std::size_t around each count.
        // Adding or removing a palette or gradient means changing its number here.
        QCOMPARE(blue.collectionPalettes.size(), std::size_t(10));
        QCOMPARE(blue.trackPalettes.size(), std::size_t(5));
        QCOMPARE(blue.categoryGradients.size(), std::size_t(12));
    }
};

// A class with Q_OBJECT in a source file needs its generated .moc included after the class,
// because that code uses the full definition.
VH_TEST_CLASS(KugouMusicArtworkTest)
#include "kugou_music_artwork_test.moc"
