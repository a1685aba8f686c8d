#include "bottom_chrome_shell_support.h"

#include "screens/shell/back_key_dispatcher.h"
#include "screens/shell/bottom_chrome_tab_bar.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "support/test_registry.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace chrometest;

namespace {

// A dialog body whose own back handling counts what reaches it.
class CountingCard : public QWidget {
public:
    int backs = 0;
    explicit CountingCard(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        auto *button = new QPushButton(QStringLiteral("OK"), this);
        button->setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(200, 80);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape) {
            ++backs;
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

struct Rig : ShellRig {
    Rig()
    {
        BackKeyDispatcher::install(root);
    }
    Navigator *settingsTab() const { return shell->tabNavigator(MainTabView::settings); }
    QWidget *pushSettingsPage()
    {
        shell->handleBottomTabTap(int(shell->visibleTabPageIndices().indexOf(int(MainTabView::settings))));
        Navigator *nav = settingsTab();
        AppNavigator::push(nav->currentRoute()->page(), [] { return new QLabel(QStringLiteral("sub page")); });
        [&] { QTRY_COMPARE_WITH_TIMEOUT(nav->routes().size(), 2, ::vhtest::waitBudget(2000)); }();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!nav->isTransitionRunning(), ::vhtest::waitBudget(2000)); }();
        return nav->currentRoute()->page();
    }
    int rootDepth() const { return int(root->routes().size()); }
    void settle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!root->isTransitionRunning() && !settingsTab()->isTransitionRunning(), ::vhtest::waitBudget(2000));
    }
};

} // namespace

// Escape and back close the topmost sheet or dialog, then the page, wherever the focus is.
class BackKeyDispatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A sheet opened over a settings page while the page kept the focus: the first Escape closes
    // the sheet and leaves the page; the next pops the page; the next goes Home.
    void sheetFirstThenPageThenTab()
    {
        Rig rig;
        QWidget *page = rig.pushSettingsPage();
        showAppBottomSheet(page, [] { return new QLabel(QStringLiteral("time zones")); });
        QTRY_COMPARE_WITH_TIMEOUT(rig.rootDepth(), 2, ::vhtest::waitBudget(2000));
        rig.settle();

        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(rig.rootDepth(), 1, ::vhtest::waitBudget(2000));
        rig.settle();
        QCOMPARE(rig.settingsTab()->routes().size(), 2);

        // The focus may be anywhere in the shell, even on the tab bar.
        QTest::keyClick(rig.chrome->tabBar(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(rig.settingsTab()->routes().size(), 1, ::vhtest::waitBudget(2000));
        rig.settle();
        QCOMPARE(rig.shell->currentIndex(), int(MainTabView::settings));

        QTest::keyClick(rig.chrome->tabBar(), Qt::Key_Back);
        QTRY_COMPARE_WITH_TIMEOUT(rig.shell->currentIndex(), int(MainTabView::home), ::vhtest::waitBudget(2000));
    }

    // A dialog that must be answered stays, and nothing underneath moves; a dialog's own back
    // handling runs even when the focus was left in the shell.
    void dialogsOwnTheirBack()
    {
        Rig rig;
        QWidget *page = rig.pushSettingsPage();
        AppDialogSpec spec;
        spec.title = QStringLiteral("Answer me");
        spec.barrierDismissible = false;
        spec.actions = {AppDialogAction{QStringLiteral("OK"), QVariant(1)}};
        showAppDialog(page, spec);
        QTRY_COMPARE_WITH_TIMEOUT(rig.rootDepth(), 2, ::vhtest::waitBudget(2000));
        rig.settle();
        QTest::keyClick(page, Qt::Key_Escape);
        QTest::qWait(100);
        QCOMPARE(rig.rootDepth(), 2);
        QCOMPARE(rig.settingsTab()->routes().size(), 2);
        rig.root->pop();
        QTRY_COMPARE_WITH_TIMEOUT(rig.rootDepth(), 1, ::vhtest::waitBudget(2000));
        rig.settle();

        CountingCard *card = nullptr;
        showAppDialogWith(page, [&card] { return card = new CountingCard; });
        QTRY_VERIFY_WITH_TIMEOUT(card != nullptr, ::vhtest::waitBudget(2000));
        rig.settle();
        QTest::keyClick(page, Qt::Key_Escape);
        QCOMPARE(card->backs, 1);
        QCOMPARE(rig.rootDepth(), 2);
        QCOMPARE(rig.settingsTab()->routes().size(), 2);
    }
};

VH_TEST_CLASS(BackKeyDispatchTest)
#include "back_key_dispatch_test.moc"
