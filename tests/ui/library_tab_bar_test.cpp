/*
 * Puts six tabs into a strip 240 pixels wide and selects the last, the first and the fifth in
 * turn, checking after each jump that the tab's rectangle lies wholly inside the strip.
 */
#include "screens/library/music_management_page.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

// The library's tab strip keeps the selected tab inside the strip when its tabs run past the
// edge, in either reading direction.
class LibraryTabBarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selectedTabStaysInView_data()
    {
        QTest::addColumn<int>("direction");
        QTest::newRow("left to right") << int(Qt::LeftToRight);
        QTest::newRow("right to left") << int(Qt::RightToLeft);
    }
    void selectedTabStaysInView()
    {
        QFETCH(int, direction);
        LibraryTabBar bar({QStringLiteral("All"), QStringLiteral("Songs"), QStringLiteral("Albums"), QStringLiteral("Artists"),
                           QStringLiteral("Genres"), QStringLiteral("Music Sources")});
        bar.setLayoutDirection(Qt::LayoutDirection(direction));
        bar.resize(240, bar.height());
        // The strip has to overflow, or the checks below would pass without any scrolling.
        QVERIFY(bar.remainingScroll() > 0);
        for (int index : {5, 0, 4}) {
            bar.setCurrentIndex(index);
            const QRect tab = bar.tabRect(index);
            // QRect::right() is the last column inside the tab, so in a 240 wide strip 239 still
            // fits.
            QVERIFY2(tab.left() >= 0 && tab.right() < bar.width(),
                     qPrintable(QStringLiteral("tab %1 at %2..%3 in a strip of %4").arg(index).arg(tab.left()).arg(tab.right()).arg(bar.width())));
        }
    }
};

VH_TEST_CLASS(LibraryTabBarTest)

#include "library_tab_bar_test.moc"
