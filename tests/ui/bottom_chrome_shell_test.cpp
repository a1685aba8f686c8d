#include "bottom_chrome_shell_support.h"

#include "kit/navigation/animation_controller.h"
#include "screens/shell/bottom_chrome_scope.h"
#include "screens/shell/bottom_chrome_tab_bar.h"
#include "screens/shell/home_volume_control.h"
#include "support/test_registry.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>

using namespace chrometest;

namespace {

QWidget *listPage()
{
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("list"));
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int i = 0; i < 300; ++i)
        list->addItem(QStringLiteral("Row %1").arg(i));
    return list;
}

void pushOn(MainTabView *shell, int tab, BottomBarBehavior behaviour, std::function<QWidget *()> page)
{
    Navigator *nav = shell->tabNavigator(tab);
    const int before = shell->routeDepth(tab);
    QTRY_VERIFY_WITH_TIMEOUT(!AppNavigator::isTransitionLocked(nav), ::vhtest::waitBudget(2000));
    AppNavigator::push(nav->currentRoute()->page(), std::move(page), AppPushOptions().withBottomBarBehavior(behaviour));
    QTRY_COMPARE_WITH_TIMEOUT(shell->routeDepth(tab), before + 1, ::vhtest::waitBudget(2000));
    QTRY_VERIFY_WITH_TIMEOUT(!nav->isTransitionRunning(), ::vhtest::waitBudget(2000));
}

} // namespace

// The chrome mounted on the real five-tab shell.
class BottomChromeShellTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The chrome spans the content column at the bottom of a wide window.
    void spansTheContentColumn()
    {
        ShellRig rig(AppTheme::dark, QSize(1280, 720));
        QCOMPARE(rig.shell->bottomChrome(), rig.chrome);
        const QRect column = rig.shell->contentColumnRect();
        QCOMPARE(column.width(), 720);
        QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->geometry().left(), column.left(), ::vhtest::waitBudget(2000));
        QCOMPARE(rig.chrome->width(), 720);
        QCOMPARE(rig.chrome->geometry().bottom(), rig.shell->rect().bottom());
        QVERIFY(BottomChromeScope::suppressesInlineMiniPlayersOf(rig.shell->tabNavigator(MainTabView::home)));
    }

    // Only the card and the part of Home's volume control that shows take clicks: the strip
    // above the card, its shadow and the empty band beside the volume toggle belong to the page.
    void onlyTheVisibleCardTakesClicks()
    {
        ShellRig rig;
        QTRY_VERIFY_WITH_TIMEOUT(rig.chrome->isTabBarSettled(), ::vhtest::waitBudget(2000));
        BottomChrome *chrome = rig.chrome;
        const auto chromeTakes = [&](QPointF inChrome) {
            QWidget *hit = rig.window->childAt(chrome->mapTo(rig.window.get(), inChrome.toPoint()));
            return hit && (hit == chrome || chrome->isAncestorOf(hit));
        };
        const QRectF card = chrome->cardRect();
        QVERIFY(chromeTakes(card.center()));
        QVERIFY(chromeTakes(QPointF(card.center().x(), card.bottom() - 10)));
        QVERIFY(!chromeTakes(QPointF(card.center().x(), card.top() - 4)));
        QVERIFY(!chromeTakes(QPointF(card.center().x(), card.top() - 20)));
        QVERIFY(!chromeTakes(QPointF(card.left() - 6, card.center().y())));
        QVERIFY(!chromeTakes(QPointF(card.left() + 3, card.top() + 3)));
        // The shadow still shows, from a layer under the chrome.
        QVERIFY(chrome->shadowLayer() && chrome->shadowLayer()->isVisible());
        QCOMPARE(chrome->shadowLayer()->geometry(), chrome->geometry());

        auto *volume = chrome->findChild<HomeVolumeControl *>();
        QVERIFY(volume && volume->isVisible() && !volume->isExpanded());
        const QPoint toggle = volume->toggleButton()->geometry().center();
        QVERIFY(chromeTakes(volume->mapTo(chrome, toggle)));
        QVERIFY(!chromeTakes(volume->mapTo(chrome, QPoint(30, toggle.y()))));
        volume->setExpanded(true);
        QTRY_COMPARE_WITH_TIMEOUT(volume->expansion()->value(), 1.0, ::vhtest::waitBudget(2000));
        QVERIFY(chromeTakes(volume->mapTo(chrome, QPoint(30, toggle.y()))));
    }

    // The tab bar's buttons switch the shell's tabs.
    void tabBarSwitchesTabs()
    {
        ShellRig rig;
        _BottomChromeTabButton *settings = rig.chrome->tabBar()->buttonForPage(MainTabView::settings);
        QVERIFY(settings);
        QTest::mouseClick(settings, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.shell->currentIndex(), int(MainTabView::settings), ::vhtest::waitBudget(2000));
        QVERIFY(settings->isSelected());
        QVERIFY(!rig.chrome->tabBar()->buttonForPage(MainTabView::home)->isSelected());
    }

    // The volume control goes while a page is pushed on Home and comes back when it is popped;
    // a fixed page reserves the chrome's height below the tabs.
    void pushedPages()
    {
        ShellRig rig;
        HomeVolumeControl *volume = rig.chrome->findChild<HomeVolumeControl *>();
        QVERIFY(volume);
        QVERIFY(volume->isVisible());
        pushOn(rig.shell, MainTabView::home, BottomBarBehavior::fixed, [] { return new QLabel(QStringLiteral("page")); });
        QTRY_VERIFY_WITH_TIMEOUT(!volume->isVisible(), ::vhtest::waitBudget(2000));
        QCOMPARE(rig.shell->reservedBottomHeight(), 158);
        QCOMPARE(BottomChromeScope::contentBottomInsetOf(rig.shell->tabNavigator(MainTabView::home)), 158);
        rig.shell->tabNavigator(MainTabView::home)->pop();
        QTRY_COMPARE_WITH_TIMEOUT(rig.shell->routeDepth(MainTabView::home), 1, ::vhtest::waitBudget(2000));
        QTRY_VERIFY_WITH_TIMEOUT(volume->isVisible(), ::vhtest::waitBudget(2000));
        QCOMPARE(rig.shell->reservedBottomHeight(), 0);
    }

    // A list inside a tab collapses the tab bar through the shell's scroll notifications.
    void scrollingInsideATab()
    {
        ShellRig rig;
        pushOn(rig.shell, MainTabView::home, BottomBarBehavior::hideOnScroll, listPage);
        auto *list = rig.shell->tabNavigator(MainTabView::home)->findChild<QListWidget *>(QStringLiteral("list"));
        QVERIFY(list);
        MainTabView::watchScrollArea(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->verticalScrollBar()->maximum() > 200, ::vhtest::waitBudget(2000));
        list->verticalScrollBar()->setValue(100);
        QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->chromeController()->value(), 0.0, ::vhtest::waitBudget(2000));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shell->scrollRevealed(MainTabView::home), ::vhtest::waitBudget(2000));
        // The back key on Home reveals the collapsed chrome first.
        QVERIFY(rig.chrome->shouldRevealCurrent());
        rig.chrome->revealFromDescendant();
        QVERIFY(rig.shell->scrollRevealed(MainTabView::home));
        QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->chromeController()->value(), 1.0, ::vhtest::waitBudget(2000));
        // Collapsed again, a short scroll back up brings it back once the list rests.
        list->verticalScrollBar()->setValue(250);
        QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->chromeController()->value(), 0.0, ::vhtest::waitBudget(2000));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.shell->scrollRevealed(MainTabView::home), ::vhtest::waitBudget(2000));
        list->verticalScrollBar()->setValue(234);
        QTRY_VERIFY_WITH_TIMEOUT(rig.chrome->chromeController()->value() > 0.0, ::vhtest::waitBudget(2000));
        QTRY_VERIFY_WITH_TIMEOUT(rig.shell->scrollRevealed(MainTabView::home), ::vhtest::waitBudget(2000));
        QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->chromeController()->value(), 1.0, ::vhtest::waitBudget(2000));
    }

    // A dialog on the root navigator takes the chrome away; closing it brings the chrome back
    // at once, without the show motion.
    void rootDialogs()
    {
        ShellRig rig;
        QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->chromeController()->value(), 1.0, ::vhtest::waitBudget(2000));
        rig.popups._pushPopup();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.chrome->isVisible(), ::vhtest::waitBudget(1000));
        QVERIFY(!rig.chrome->shouldRevealCurrent());
        rig.popups._popPopup();
        QTRY_VERIFY_WITH_TIMEOUT(rig.chrome->isVisible(), ::vhtest::waitBudget(1000));
        QCOMPARE(rig.chrome->chromeController()->value(), 1.0);
        QVERIFY(!rig.chrome->chromeController()->isAnimating());
    }

    // Losing the player on the Device tab removes the chrome; reconnecting brings it back at once.
    void disconnectedDeviceTab()
    {
        ShellRig rig;
        QTest::mouseClick(rig.chrome->tabBar()->buttonForPage(MainTabView::device), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.shell->currentIndex(), int(MainTabView::device), ::vhtest::waitBudget(2000));
        rig.mdns.setState(std::nullopt, false, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.chrome->isVisible(), ::vhtest::waitBudget(3000));
        QCOMPARE(rig.chrome->scope()->contentBottomInset(), 0);
        rig.mdns.setState(player(QStringLiteral("127.0.0.53")), false, true, true);
        QTRY_VERIFY_WITH_TIMEOUT(rig.chrome->isVisible(), ::vhtest::waitBudget(3000));
        QCOMPARE(rig.chrome->chromeController()->value(), 1.0);
    }
};

VH_TEST_CLASS(BottomChromeShellTest)
#include "bottom_chrome_shell_test.moc"
