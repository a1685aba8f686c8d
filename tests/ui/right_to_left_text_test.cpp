/*
 * Measures where text really lands on right-to-left and left-to-right lines instead of trusting
 * string contents. The first two tests lay strings out through Placed and compare the left edges
 * of chosen characters, so they hold for whatever default font is installed. The third paints a
 * card through its delegate into an image and scans the pixels for the cover and the title. The
 * expected side comes from the text's own direction for names, and from the page's direction for
 * card titles.
 */
#include "core/utils/volume_display_utils.h"
#include "neteasemusic/presentation/widgets/netease_card_strip.h"
#include "kit/widgets/common/ui_text.h"

#include "support/test_registry.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtTest/QtTest>
#include <QtWidgets/QStyleOptionViewItem>

#include <memory>

namespace {

QString txt(const char *s) { return QString::fromUtf8(s); }

// Where each character of the text lands on a line laid out in the direction given.
struct Placed {
    // The line refers into the layout's data, so the two are kept together and the line must not
    // be used once its Placed is gone.
    QTextLayout layout;
    QTextLine line;
    Placed(const QString &text, Qt::LayoutDirection direction)
        : layout(text, QFont())
    {
        QTextOption option;
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        // Just one line is created, so the width must hold the whole text; whatever wrapped past
        // 1000 would have no glyphs here. Tests compare positions with each other, never with
        // fixed numbers.
        line.setLineWidth(1000);
        layout.endLayout();
    }
    // The left edge of the glyph drawn for the character at index i.
    double leftOf(qsizetype i) const
    {
        const QList<QGlyphRun> runs = line.glyphRuns(int(i), 1);
        // A character may be drawn by several glyphs, hence the minimum. One without a glyph
        // leaves 1e9, which reads as far right of everything.
        double left = 1e9;
        for (const QGlyphRun &run : runs)
            for (const QPointF &at : run.positions())
                left = std::min(left, at.x());
        return left;
    }
};

} // namespace

// Texts in a right-to-left page: a volume level keeps reading "-24 dB", a name cut with an
// ellipsis is cut at its own end, and the cards' titles stand at the right.
class RightToLeftTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void volumeLevelReadsLeftToRight()
    {
        const QString level = VolumeDisplayUtils::formatDisplayValue(false, -24.0);
        QCOMPARE(level, txt("-24 dB"));
        // As written, a right-to-left line shows it "dB 24-"; the run shown keeps its order.
        const Placed bare(level, Qt::RightToLeft);
        // The control case: 'd' at index 4 lands left of the minus at index 0. Without it the
        // checks below could pass on a layout that never reorders.
        QVERIFY(bare.leftOf(level.indexOf(QLatin1Char('d'))) < bare.leftOf(0));
        const QString shown = leftToRightRun(level);
        const Placed run(shown, Qt::RightToLeft);
        // Offsets are looked up again in the returned string, since it need not start at the same
        // character as level.
        const qsizetype minus = shown.indexOf(QLatin1Char('-'));
        QVERIFY(run.leftOf(minus) < run.leftOf(shown.indexOf(QLatin1Char('2'))));
        QVERIFY(run.leftOf(shown.indexOf(QLatin1Char('4'))) < run.leftOf(shown.indexOf(QLatin1Char('d'))));
        QCOMPARE(leftToRightRun(QString()), QString());
    }

    void namesAreCutAtTheirOwnEnd_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("ellipsisRight");
        QTest::newRow("Latin name, Arabic page") << txt("Living Room Speaker Left") << int(Qt::RightToLeft) << true;
        QTest::newRow("Latin name, English page") << txt("Living Room Speaker Left") << int(Qt::LeftToRight) << true;
        QTest::newRow("Arabic name, English page") << txt("غرفة المعيشة الكبيرة في الطابق") << int(Qt::LeftToRight) << false;
        QTest::newRow("Arabic name, Arabic page") << txt("غرفة المعيشة الكبيرة في الطابق") << int(Qt::RightToLeft) << false;
        // Digits carry no strong direction, so the 'n' of "2nd" is the first character that
        // settles how this name reads.
        QTest::newRow("digits first, Arabic page") << txt("2nd Floor Study Room Speaker") << int(Qt::RightToLeft) << true;
    }
    void namesAreCutAtTheirOwnEnd()
    {
        QFETCH(QString, name);
        QFETCH(int, layout);
        QFETCH(bool, ellipsisRight);
        const QFontMetrics metrics{QFont()};
        // Half of the name's own width forces a cut in any font.
        const QString shown = elidedInOwnDirection(metrics, name, metrics.horizontalAdvance(name) / 2);
        const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
        // Rejects both a missing ellipsis (-1) and a string that starts with one.
        QVERIFY(ellipsis > 0);
        const Placed placed(shown, Qt::LayoutDirection(layout));
        // The ellipsis lies beyond the name's first letter, on the side the name reads towards.
        const double first = placed.leftOf(1);
        // Index 1 is the first letter because the returned string has one extra character at
        // either end, which the last check strips with mid(1) and chopped(1).
        QCOMPARE(placed.leftOf(ellipsis) > first, ellipsisRight);
        // A name that fits is shown whole.
        QCOMPARE(elidedInOwnDirection(metrics, name, 10000).mid(1).chopped(1), name);
    }

    void cardTitlesStandAtTheReadingSide()
    {
        NetEaseCardModel model;
        NetEaseCard card;
        card.id = txt("1");
        card.title = txt("Harbour");
        card.subtitle = txt("Mira");
        model.setCards({card});
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            std::unique_ptr<CardDelegate> cards(NetEaseCardStrip::makeDelegate(NetEaseCardStrip::Kind::album));
            CardDelegate &delegate = *cards;
            QStyleOptionViewItem option;
            const QSize size = delegate.sizeHint(option, model.index(0));
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // The direction goes to the painter and to the option, so the result does not hang on
            // which of them the delegate reads.
            painter.setLayoutDirection(direction);
            option.rect = image.rect();
            option.direction = direction;
            delegate.paint(&painter, option, model.index(0));
            painter.end();
            const int side = NetEaseCardStrip::cardSide(NetEaseCardStrip::Kind::album);
            // With no ink the pair stays {width, -1}, which the right > left check then catches.
            // The alpha threshold skips faint antialiased edges.
            auto inkRange = [&image](int top, int bottom) {
                int left = image.width(), right = -1;
                for (int y = top; y < bottom && y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (qAlpha(image.pixel(x, y)) > 60) {
                            left = std::min(left, x);
                            right = std::max(right, x);
                        }
                return std::pair{left, right};
            };
            const auto [coverLeft, coverRight] = inkRange(side / 2, side / 2 + 1);
            const auto [titleLeft, titleRight] = inkRange(side + 8, side + 26);
            QVERIFY(titleRight > titleLeft && coverRight > coverLeft);
            // A short title keeps to the cover's reading edge and leaves the other side free.
            if (direction == Qt::RightToLeft) {
                QVERIFY2(coverRight - titleRight <= 4, qPrintable(QString::number(coverRight - titleRight)));
                QVERIFY(titleLeft - coverLeft > 20);
            } else {
                QVERIFY2(titleLeft - coverLeft <= 4, qPrintable(QString::number(titleLeft - coverLeft)));
                QVERIFY(coverRight - titleRight > 20);
            }
        }
    }
};

VH_TEST_CLASS(RightToLeftTextTest)
#include "right_to_left_text_test.moc"
