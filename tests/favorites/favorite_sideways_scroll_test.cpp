#include "features/unified_favorites/presentation/favorite_sideways_scroll.h"
#include "support/test_registry.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// A row of 30 cells of 100 px in a 300 px view, as a section's strip.
struct Row {
    QWidget window;
    QListView *list = new QListView(&window);
    QStandardItemModel model;
    FavoriteSidewaysScroll *scroll = nullptr;

    explicit Row(Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        window.setLayoutDirection(direction);
        for (int i = 0; i < 30; ++i) {
            auto *cell = new QStandardItem(QString::number(i));
            cell->setSizeHint(QSize(100, 80));
            model.appendRow(cell);
        }
        list->setModel(&model);
        list->setFlow(QListView::LeftToRight);
        list->setWrapping(false);
        list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setGeometry(0, 0, 300, 90);
        scroll = new FavoriteSidewaysScroll(list);
        window.resize(300, 90);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    QScrollBar *bar() const { return list->horizontalScrollBar(); }
    void wheel(int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(QPointF(150, 40), list->viewport()->mapToGlobal(QPointF(150, 40)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &event);
    }
};

// Presses, moves sideways by dx in four steps and lets go.
void drag(QWidget *on, const QPoint &from, int dx)
{
    // The pointer's place on the screen; the widget under it may move as the strip does.
    const QPointF origin = on->mapToGlobal(QPointF(from));
    QTest::mousePress(on, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        const QPointF global = origin + QPointF(dx * step / 4, 0);
        QMouseEvent move(QEvent::MouseMove, on->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &move);
    }
    const QPointF global = origin + QPointF(dx, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, on->mapFromGlobal(global), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(on, &release);
}

} // namespace

// The desktop controls of the hub's sideways strips: Shift and the wheel, dragging, and the
// arrows under the pointer, in both reading directions.
class FavoriteSidewaysScrollTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wheelMovesOnlyWithShift()
    {
        Row row;
        // A plain wheel goes to the page around the row, which scrolls down.
        QScrollArea page(&row.window);
        auto *column = new QWidget;
        column->setFixedSize(300, 900);
        row.list->setParent(column);
        page.setWidget(column);
        page.setGeometry(0, 0, 300, 90);
        page.show();
        row.list->show();
        row.wheel(-120, Qt::NoModifier);
        QCOMPARE(row.bar()->value(), 0);
        QVERIFY(page.verticalScrollBar()->value() > 0);
        // Shift and the wheel move the row one cell.
        row.wheel(-120, Qt::ShiftModifier);
        QCOMPARE(row.bar()->value(), 100);
        // The tab strip leaves the plain wheel to the page too.
        QScrollArea tabs;
        auto *strip = new QWidget;
        strip->setFixedSize(900, 40);
        tabs.setWidget(strip);
        tabs.resize(300, 60);
        FavoriteSidewaysScroll tabScroll(&tabs);
        tabs.show();
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tabs.viewport(), &event);
        QCOMPARE(tabs.horizontalScrollBar()->value(), 0);
    }

    void dragMovesAndClicksNothing_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void dragMovesAndClicksNothing()
    {
        QFETCH(bool, rtl);
        Row row(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QSignalSpy clicked(row.list, &QAbstractItemView::clicked);
        // Dragging the cards against the reading direction moves the row towards its end.
        drag(row.list->viewport(), QPoint(150, 40), rtl ? 120 : -120);
        QCOMPARE(row.bar()->value(), 120);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!row.scroll->isDragging());
        // A click without a move still clicks.
        QTest::mouseClick(row.list->viewport(), Qt::LeftButton, {}, QPoint(150, 40));
        QCOMPARE(clicked.count(), 1);
    }

    void dragOverATabDoesNotPressIt()
    {
        QScrollArea tabs;
        auto *strip = new QWidget;
        auto *layout = new QHBoxLayout(strip);
        auto *tab = new QPushButton(QStringLiteral("Tab"));
        tab->setFixedSize(300, 40);
        layout->addWidget(tab);
        strip->setFixedSize(900, 50);
        tabs.setWidget(strip);
        tabs.resize(300, 60);
        FavoriteSidewaysScroll scroll(&tabs);
        scroll.watch(tab);
        tabs.show();
        QSignalSpy clicked(tab, &QAbstractButton::clicked);
        drag(tab, QPoint(150, 20), -90);
        QCOMPARE(tabs.horizontalScrollBar()->value(), 90);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!tab->isDown());
    }

    void arrowsShowTowardsWhereTheRowCanMove()
    {
        Row row;
        // Without the pointer over the row, no arrows.
        QEvent away(QEvent::Leave);
        QApplication::sendEvent(row.list, &away);
        QVERIFY(!row.scroll->arrow(false)->isVisible());
        QVERIFY(!row.scroll->arrow(true)->isVisible());
        QEnterEvent enter(QPointF(150, 40), QPointF(150, 40), row.list->mapToGlobal(QPointF(150, 40)));
        QApplication::sendEvent(row.list, &enter);
        // At the start only the arrow towards the end; it sits at the right edge.
        QVERIFY(!row.scroll->arrow(false)->isVisible());
        QVERIFY(row.scroll->arrow(true)->isVisible());
        QVERIFY(row.scroll->arrow(true)->geometry().right() > 250);
        // An arrow moves the row by the whole cells it shows.
        row.scroll->arrow(true)->click();
        QTRY_COMPARE(row.bar()->value(), row.list->viewport()->width() / 100 * 100);
        QVERIFY(row.scroll->arrow(false)->isVisible());
        row.bar()->setValue(row.bar()->maximum());
        QVERIFY2(!row.scroll->arrow(true)->isVisible(), qPrintable(QStringLiteral("%1 of %2").arg(row.bar()->value()).arg(row.bar()->maximum())));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row.list, &leave);
        QVERIFY(!row.scroll->arrow(false)->isVisible());
    }
};

VH_TEST_CLASS(FavoriteSidewaysScrollTest)

#include "favorite_sideways_scroll_test.moc"
