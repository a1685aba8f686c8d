#include "kit/widgets/music/painted_rows.h"
#include "support/test_registry.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QtTest>

namespace {

// Three rows 40 high, 10 apart, each with its more box at the right end; what the rows were
// asked and which parts of the widget were repainted are kept.
class Rows : public PaintedRows {
public:
    explicit Rows(bool serviceTaps)
    {
        if (!serviceTaps) {
            m_taps.focus = true;
            m_taps.menuAtFocus = false;
            m_taps.handOnRows = true;
        }
        resize(200, 140);
    }
    QRect rowRect(int row) const override { return QRect(0, row * 50, width(), 40); }
    QRect moreRect(int row) const override { return QRect(width() - 30, row * 50, 30, 40); }
    int rowAt(const QPoint &pos) const override { return pos.y() >= 0 && pos.y() % 50 < 40 && pos.y() / 50 < 3 ? pos.y() / 50 : -1; }
    void setMore(bool more) { m_taps.more = more; }
    void setFocus(int row) { moveFocus(row); }

    QStringList asked;
    QRegion repainted;

protected:
    void tapRow(int row) override { asked.append(QStringLiteral("tap %1").arg(row)); }
    void askMenu(int row) override { asked.append(QStringLiteral("menu %1").arg(row)); }
    void paintEvent(QPaintEvent *event) override { repainted += event->region(); }
};

void release(QWidget *w, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, {}, {});
    QCoreApplication::sendEvent(w, &up);
}

void contextMenu(QWidget *w, QContextMenuEvent::Reason reason, const QPoint &at)
{
    QContextMenuEvent menu(reason, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &menu);
}

} // namespace

class PaintedRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A left release on a row taps it, on its more box asks for its menu; other buttons and the
    // gaps ask nothing. A list that moves its keyboard's row to a tapped row does so for a tap,
    // the more box and a right-click alike; a keyboard's menu is the keyboard row's in a service
    // list, the row at the menu's point in the other.
    void tapsAndMenusAskTheRowsAsTheListSays_data()
    {
        QTest::addColumn<bool>("serviceTaps");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("focused");
        QTest::newRow("service") << true << QStringList{"tap 0", "menu 1", "menu 2", "menu 0"} << 0;
        QTest::newRow("focus on tap") << false << QStringList{"tap 0", "menu 1", "menu 2", "menu 2"} << 2;
    }
    void tapsAndMenusAskTheRowsAsTheListSays()
    {
        QFETCH(bool, serviceTaps);
        Rows rows(serviceTaps);
        rows.setFocus(0);
        release(&rows, QPoint(20, 20));
        release(&rows, QPoint(20, 45));
        release(&rows, QPoint(20, 70), Qt::RightButton);
        release(&rows, QPoint(185, 70));
        QVERIFY(rows.focusedRow() == (serviceTaps ? 0 : 1));
        contextMenu(&rows, QContextMenuEvent::Mouse, QPoint(20, 120));
        if (!serviceTaps)
            rows.setFocus(0);
        contextMenu(&rows, QContextMenuEvent::Keyboard, QPoint(20, 120));
        contextMenu(&rows, QContextMenuEvent::Mouse, QPoint(20, 45));
        QTEST(rows.asked, "asked");
        QTEST(rows.focusedRow(), "focused");
    }

    // Rows without their more box tap there, and a right-click asks nothing.
    void rowsWithoutMoreOnlyTap()
    {
        Rows rows(false);
        rows.setMore(false);
        release(&rows, QPoint(185, 70));
        contextMenu(&rows, QContextMenuEvent::Mouse, QPoint(20, 20));
        QCOMPARE(rows.asked, QStringList{QStringLiteral("tap 1")});
        QCOMPARE(rows.focusedRow(), 1);
    }

    // Hover and the keyboard's row repaint the row they leave and the row they reach, nothing
    // else; the pointer of a list that shows it over rows only turns to an arrow in the gaps.
    void hoverAndFocusRepaintOnlyTheirRows()
    {
        Rows rows(false);
        rows.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rows));
        QTest::mouseMove(&rows, QPoint(20, 20));
        QTRY_COMPARE(rows.hoveredRow(), 0);
        QCOMPARE(rows.cursor().shape(), Qt::PointingHandCursor);
        QCoreApplication::processEvents();
        rows.repainted = QRegion();
        QTest::mouseMove(&rows, QPoint(20, 120));
        QTRY_COMPARE(rows.hoveredRow(), 2);
        QTRY_VERIFY(!rows.repainted.isEmpty());
        QCOMPARE(rows.repainted, QRegion(rows.rowRect(0)) + rows.rowRect(2));
        QTest::mouseMove(&rows, QPoint(20, 45));
        QTRY_COMPARE(rows.hoveredRow(), -1);
        QCOMPARE(rows.cursor().shape(), Qt::ArrowCursor);

        QCoreApplication::processEvents();
        rows.repainted = QRegion();
        rows.setFocus(1);
        QTRY_VERIFY(!rows.repainted.isEmpty());
        QCOMPARE(rows.repainted, QRegion(rows.rowRect(1)));
    }
};

VH_TEST_CLASS(PaintedRowsTest)
#include "painted_rows_test.moc"
