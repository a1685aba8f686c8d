#include "bottom_chrome_shell_support.h"

#include "presentation/navigation/animation_controller.h"
#include "presentation/screens/device_settings/about_screens.h"
#include "presentation/screens/settings/settings_widgets.h"
#include "support/test_registry.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace chrometest;

// A settings page's last control scrolls clear of the shell's bottom chrome (mini player and
// tab bar), on the page that holds Factory Reset and on the app's own settings pages.
class BottomInsetPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lastControlScrollsAboveTheChrome_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("factoryReset");
        QTest::newRow("factory reset on the Device tab") << int(MainTabView::device) << true;
        QTest::newRow("a settings page on the Settings tab") << int(MainTabView::settings) << false;
    }
    void lastControlScrollsAboveTheChrome()
    {
        QFETCH(int, tab);
        QFETCH(bool, factoryReset);
        ShellRig rig(AppTheme::dark, QSize(402, 620));
        rig.shell->handleBottomTabTap(int(rig.shell->visibleTabPageIndices().indexOf(tab)));
        QTRY_COMPARE_WITH_TIMEOUT(rig.shell->currentIndex(), tab, ::vhtest::waitBudget(2000));
        Navigator *nav = rig.shell->tabNavigator(tab);
        QPointer<QAbstractButton> last;
        QPointer<QScrollArea> scroll;
        AppNavigator::push(nav->currentRoute()->page(), [&]() -> QWidget * {
            if (factoryReset) {
                auto *page = new RestoreFactoryScreen;
                last = page->resetButton();
                scroll = page->scrollArea();
                return page;
            }
            auto *page = new SettingsSubPage;
            for (int i = 0; i < 12; ++i)
                page->body()->addWidget(new QPushButton(QStringLiteral("Row %1").arg(i)));
            auto *button = new QPushButton(QStringLiteral("Last"));
            page->body()->addWidget(button);
            last = button;
            scroll = page->scrollArea();
            return page;
        });
        QTRY_COMPARE_WITH_TIMEOUT(rig.shell->routeDepth(tab), 2, ::vhtest::waitBudget(2000));
        QTRY_VERIFY_WITH_TIMEOUT(!nav->isTransitionRunning(), ::vhtest::waitBudget(2000));
        QVERIFY(last && scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // With the chrome fully shown, its card begins below the control.
        rig.chrome->revealFromDescendant();
        QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->chromeController()->value(), 1.0, ::vhtest::waitBudget(2000));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(last->isVisible(), ::vhtest::waitBudget(1000));
        const int controlBottom = last->mapTo(rig.window.get(), QPoint(0, last->height())).y();
        const int cardTop = rig.chrome->mapTo(rig.window.get(), rig.chrome->cardRect().topLeft().toPoint()).y();
        QVERIFY2(controlBottom <= cardTop, qPrintable(QStringLiteral("control ends at %1, card starts at %2").arg(controlBottom).arg(cardTop)));
    }
};

VH_TEST_CLASS(BottomInsetPagesTest)
#include "bottom_inset_pages_test.moc"
