#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kit/widgets/common/cover_label_layout.h"

#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

namespace {

QString txt(const char *s) { return QString::fromUtf8(s); }

bool ideograph(QChar c) { return c.script() == QChar::Script_Han; }

const QStringList &titles()
{
    static const QStringList list{txt("Road Trip Anthems"), txt("Mira Holt"), txt("Song 4"), txt("Night Ferry at the Harbour Lights"),
                                  txt("Supercalifragilistic"), txt("每日推荐歌单"), txt("Lena 的私人歌单 2027"), txt("夜航船")};
    return list;
}

} // namespace

// A drawn cover's label: lines end only between words, the font shrinks for a wide word, and
// what does not fit is cut at its end.
class KugouCoverLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesNeverSplitAWord_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("inset");
        // A song row's 48 cover, a singer picker's avatar, an album card.
        QTest::newRow("row cover") << 48 << 5.0;
        QTest::newRow("avatar") << 52 << 10.0;
        QTest::newRow("card") << 120 << 10.0;
    }
    void linesNeverSplitAWord()
    {
        QFETCH(int, side);
        QFETCH(double, inset);
        const double width = side - 2 * inset;
        for (const QString &title : titles()) {
            KugouCoverSpec spec;
            spec.title = title;
            spec.labelInset = inset;
            const CoverLabelLayout layout = KugouMusicGeneratedCover::labelLayout(spec, QSize(side, side));
            QVERIFY2(!layout.lines.isEmpty() && layout.lines.size() <= 2, qPrintable(title));
            QVERIFY(layout.font.pixelSize() >= int(KugouMusicGeneratedCover::kSmallestLabelFontSize));
            QVERIFY(layout.font.pixelSize() <= qRound(KugouMusicGeneratedCover::labelFontSize(side)));
            const QFontMetricsF metrics(layout.font);
            for (qsizetype i = 0; i < layout.lines.size(); ++i) {
                const QString line = layout.lines.at(i);
                const qsizetype start = layout.starts.at(i);
                const QString context = title + QStringLiteral(" / ") + line;
                QVERIFY2(metrics.horizontalAdvance(line) <= width + 0.5, qPrintable(context));
                // A line begins after a space or between two ideographs, never inside a word.
                if (start > 0)
                    QVERIFY2(title.at(start - 1).isSpace() || (ideograph(title.at(start - 1)) && ideograph(title.at(start))),
                             qPrintable(context));
                // It shows the text from where it begins: whole, or cut at its end.
                QString shown = line;
                if (shown.endsWith(QChar(0x2026)))
                    shown.chop(1);
                QVERIFY2(title.mid(start).startsWith(shown), qPrintable(context));
                QVERIFY2(line != QString(QChar(0x2026)), qPrintable(context));
                // A line that is not the last ends where a word ends.
                if (i + 1 < layout.lines.size())
                    QVERIFY2(!line.endsWith(QChar(0x2026)), qPrintable(context));
            }
        }
    }

    void wideWordShrinksThenCuts()
    {
        QFont f;
        f.setPixelSize(18);
        f.setBold(true);
        // "Road" does not fit 38 px at 18 px: the font shrinks and the word stays whole.
        const double roadWidth = QFontMetricsF(f).horizontalAdvance(txt("Road"));
        const CoverLabelLayout road = CoverLabelLayout::lay(txt("Road Trip"), f, roadWidth - 4, 2, 10);
        QVERIFY(road.font.pixelSize() < 18);
        QCOMPARE(road.lines, (QStringList{txt("Road"), txt("Trip")}));
        // A word too wide at the smallest size: one line, cut at its end.
        const CoverLabelLayout word = CoverLabelLayout::lay(txt("Supercalifragilisticexpialidocious"), f, 30, 2, 10);
        QCOMPARE(word.font.pixelSize(), 10);
        QCOMPARE(word.lines.size(), 1);
        QVERIFY(word.lines.first().startsWith(txt("Su")) && word.lines.first().endsWith(QChar(0x2026)));
        // Text past the last line is cut at the end of that line.
        const CoverLabelLayout many = CoverLabelLayout::lay(txt("one two three four five six seven"), f, 60, 2, 18);
        QCOMPARE(many.lines.size(), 2);
        QVERIFY(many.lines.last().endsWith(QChar(0x2026)));
        QVERIFY(!many.lines.first().endsWith(QChar(0x2026)));
        // Blank text draws nothing.
        QVERIFY(CoverLabelLayout::lay(txt("   "), f, 60, 2, 10).lines.isEmpty());
    }

    // The covers as drawn, Latin and Chinese titles at the sizes the pages use, for a look.
    void coversShot()
    {
        const QList<int> sides{48, 52, 120};
        const QStringList &list = titles();
        const int cell = 130;
        QImage sheet(cell * int(list.size()), cell * int(sides.size()), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(0x20, 0x20, 0x20));
        QPainter painter(&sheet);
        KugouMusicGeneratedCover::clearArtworkCache();
        for (int row = 0; row < sides.size(); ++row) {
            for (int column = 0; column < list.size(); ++column) {
                KugouCoverSpec spec;
                spec.title = list.at(column);
                spec.labelInset = sides.at(row) == 48 ? 5 : 10;
                KugouMusicGeneratedCover::paint(painter, QRectF(column * cell + 5, row * cell + 5, sides.at(row), sides.at(row)), spec, QImage(), 1);
            }
        }
        painter.end();
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/velmora-kugou-cover-label-shots"));
        QDir().mkpath(dir);
        QVERIFY(vhtest::saveShot(sheet, QDir(dir).filePath(QStringLiteral("generated_covers.png"))));
    }
};

VH_TEST_CLASS(KugouCoverLabelTest)
#include "kugou_cover_label_test.moc"
