#include "bottom_chrome_shell_support.h"

#include "kit/navigation/animation_controller.h"
#include "screens/device_settings/restore_factory_screen.h"
#include "screens/settings/settings_widgets.h"
#include "screens/shell/chrome_scroll_notification.h"
#include "kit/widgets/common/scroll_end_inset.h"
#include "support/test_registry.h"

#include <QtCore/QTimer>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace chrometest;

namespace {

// A scrolling page whose content keeps its end clear of the chrome through the one rule.
struct EndRoomPage {
    QWidget *page = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *last = nullptr;
};

EndRoomPage endRoomPage()
{
    EndRoomPage p;
    p.page = new QWidget;
    auto *outer = new QVBoxLayout(p.page);
    outer->setContentsMargins(0, 0, 0, 0);
    p.scroll = new QScrollArea(p.page);
    p.scroll->setWidgetResizable(true);
    outer->addWidget(p.scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, ScrollEndInset::of(p.page));
    for (int i = 0; i < 60; ++i)
        column->addWidget(new QPushButton(QStringLiteral("Row %1").arg(i)));
    p.last = new QPushButton(QStringLiteral("Last"));
    column->addWidget(p.last);
    p.scroll->setWidget(content);
    ScrollEndInset::followScrollArea(p.page, p.scroll);
    return p;
}

} // namespace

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

    // Scrolled to its end, a page's last row ends exactly at the card's top, whether the chrome
    // floats over the page or the shell already ends the page above it, in both desktop sizes;
    // a sheet over the shell, which takes the chrome away, leaves the list where it was.
    void contentEndsAtTheChromeTop_data()
    {
        QTest::addColumn<int>("behavior");
        QTest::addColumn<QSize>("size");
        for (QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
            const QString w = QString::number(size.width());
            QTest::newRow(qPrintable(QStringLiteral("fixed page, ") + w)) << int(BottomBarBehavior::fixed) << size;
            QTest::newRow(qPrintable(QStringLiteral("chrome over the page, ") + w)) << int(BottomBarBehavior::hideOnScroll) << size;
            QTest::newRow(qPrintable(QStringLiteral("mini player only, ") + w)) << int(BottomBarBehavior::miniPlayerOnly) << size;
        }
    }
    void contentEndsAtTheChromeTop()
    {
        QFETCH(int, behavior);
        QFETCH(QSize, size);
        ShellRig rig(AppTheme::dark, size);
        const EndRoomPage built = pushOnHome(rig, BottomBarBehavior(behavior));
        QCOMPARE(rig.shell->routeDepth(MainTabView::home), 2);
        QPointer<QScrollArea> scroll = built.scroll;
        QPointer<QWidget> last = built.last;
        QVERIFY(scroll && last);
        QScrollBar *bar = scroll->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, ::vhtest::waitBudget(2000));
        bar->setValue(bar->maximum());
        // Scrolling may have collapsed the tab bar; the end is measured with all of the chrome up.
        if (behavior == int(BottomBarBehavior::hideOnScroll))
            QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->chromeController()->value(), 0.0, ::vhtest::waitBudget(2000));
        // The chrome settles once the list's scroll has ended (a short timer on the list); a
        // reveal asked for before that would be settled away again on a slow machine.
        const auto scrollEnding = [&] {
            const QList<QTimer *> timers = scroll->findChildren<QTimer *>();
            return std::any_of(timers.begin(), timers.end(), [](const QTimer *t) { return t->isSingleShot() && t->isActive(); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(!scrollEnding(), ::vhtest::waitBudget(5000));
        rig.chrome->revealFromDescendant();
        QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->chromeController()->value(), 1.0, ::vhtest::waitBudget(2000));
        QCOMPARE(bar->value(), bar->maximum());
        const int rowBottom = last->mapTo(rig.window.get(), QPoint(0, last->height())).y();
        const int cardTop = rig.chrome->mapTo(rig.window.get(), rig.chrome->cardRect().topLeft().toPoint()).y();
        QVERIFY2(rowBottom <= cardTop && rowBottom >= cardTop - 2,
                 qPrintable(QStringLiteral("the last row ends at %1, the card starts at %2").arg(rowBottom).arg(cardTop)));
        const int end = bar->value();
        const int lastTop = last->mapTo(rig.window.get(), QPoint(0, 0)).y();
        rig.popups._pushPopup();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.chrome->isVisible(), ::vhtest::waitBudget(2000));
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), end);
        QCOMPARE(last->mapTo(rig.window.get(), QPoint(0, 0)).y(), lastTop);
        rig.popups._popPopup();
        QTRY_VERIFY_WITH_TIMEOUT(rig.chrome->isVisible(), ::vhtest::waitBudget(2000));
    }

    // Outside the shell the page's own floating mini player is the chrome; with none, nothing.
    void floatingBarOutsideTheShell()
    {
        struct Bar : QWidget {
            using QWidget::QWidget;
            int h = 64;
            QSize sizeHint() const override { return QSize(360, h); }
        };
        QWidget host;
        host.resize(402, 600);
        auto *bar = new Bar(&host);
        QCOMPARE(ScrollEndInset::of(&host, bar), 64 + 12);
        QCOMPARE(ScrollEndInset::of(&host), 0);
        int seen = -1;
        ScrollEndInset::follow(&host, [&](int inset) { seen = inset; }, bar);
        QCOMPARE(seen, 76);
        // A bar that the shell suppresses (it draws its own) takes no room.
        host.show();
        bar->h = 0;
        bar->resize(360, 0);
        QTRY_COMPARE_WITH_TIMEOUT(seen, 0, ::vhtest::waitBudget(1000));
    }

    // A list that comes to rest at its top shows the tab bar, even where the scroll that got it
    // there would leave the bar collapsed anywhere else.
    void tabBarShowsAtTheTop_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<double>("settled");
        QTest::newRow("at rest further down") << false << 0.0;
        QTest::newRow("at rest at the top") << true << 1.0;
    }
    void tabBarShowsAtTheTop()
    {
        QFETCH(bool, atStart);
        QFETCH(double, settled);
        ShellRig rig(AppTheme::dark, QSize(1280, 720));
        pushOnHome(rig, BottomBarBehavior::hideOnScroll);
        rig.chrome->_handleScrollNotification({.kind = ChromeScrollNotification::Kind::userScroll, .direction = ChromeScrollDirection::reverse});
        rig.chrome->_handleScrollNotification({.kind = ChromeScrollNotification::Kind::update, .delta = 48});
        QCOMPARE(rig.chrome->chromeController()->value(), 0.5);
        rig.chrome->_handleScrollNotification({.kind = ChromeScrollNotification::Kind::end, .atStart = atStart});
        QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->chromeController()->value(), settled, ::vhtest::waitBudget(2000));
    }

private:
    static EndRoomPage pushOnHome(ShellRig &rig, BottomBarBehavior behavior)
    {
        Navigator *nav = rig.shell->tabNavigator(MainTabView::home);
        EndRoomPage built;
        AppNavigator::push(nav->currentRoute()->page(), [&]() -> QWidget * {
            built = endRoomPage();
            return built.page;
        }, AppPushOptions().withBottomBarBehavior(behavior));
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(rig.shell->routeDepth(MainTabView::home), 2, ::vhtest::waitBudget(2000));
            QTRY_VERIFY_WITH_TIMEOUT(!nav->isTransitionRunning(), ::vhtest::waitBudget(2000));
        }();
        return built;
    }
};

VH_TEST_CLASS(BottomInsetPagesTest)
#include "bottom_inset_pages_test.moc"
