/*
 * Opens the player pages from a label deep inside a nested tab navigator and checks that the new
 * route lands on the outer, root navigator while the tab's own stack stays as it was. One data row
 * per page kind carries the motion its route must have. A row first opens its page with the
 * builder cleared, then registers a builder and opens it again, so the empty result and the real
 * route are compared on the same widget tree.
 */
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "kit/navigation/player_navigator.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

class PlayerNavigatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void playerPagesGoToTheRootNavigator_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("motion");
        QTest::newRow("now playing") << int(PlayerNavigator::Page::nowPlaying) << int(AppRouteMotion::player);
        QTest::newRow("full-screen remote") << int(PlayerNavigator::Page::fullscreenPlayer) << int(AppRouteMotion::fullscreen);
        // This expected motion is looked up from the immersive chrome and not named, so the row
        // follows a change of that default; the other two rows are pinned to fixed motions.
        QTest::newRow("dac player") << int(PlayerNavigator::Page::dacPlayer) << int(defaultMotionFor(AppRouteChrome::immersive));
    }

    void playerPagesGoToTheRootNavigator()
    {
        QFETCH(int, page);
        QFETCH(int, motion);
        const auto kind = PlayerNavigator::Page(page);

        // A root navigator whose first page holds a tab navigator; the push starts inside the tab.
        QWidget window;
        window.resize(402, 800);
        auto *layout = new QVBoxLayout(&window);
        auto *root = new Navigator(&window);
        layout->addWidget(root);
        Navigator *tab = nullptr;
        QLabel *tabPage = nullptr;
        // The builder has to run inside push: tab is null before this call and is dereferenced on
        // the next statement.
        root->push(new PageRoute([&] {
            auto *shell = new QWidget;
            auto *l = new QVBoxLayout(shell);
            tab = new Navigator(shell);
            l->addWidget(tab);
            return shell;
        }, {QStringLiteral("shell"), {}}));
        tab->push(new PageRoute([&] { return tabPage = new QLabel(QStringLiteral("home")); }, {QStringLiteral("home"), {}}));
        window.show();
        QVERIFY(tabPage);

        // Nothing registered yet: no route, a completed empty result.
        PlayerNavigator::setPageBuilder(kind, {});
        RouteFuture none = kind == PlayerNavigator::Page::nowPlaying ? PlayerNavigator::openNowPlaying(tabPage)
            : kind == PlayerNavigator::Page::fullscreenPlayer       ? PlayerNavigator::openFullscreenPlayer(tabPage)
                                                                     : PlayerNavigator::openDacPlayer(tabPage);
        QVERIFY(none.isCompleted());
        QCOMPARE(root->routes().size(), 1);

        PlayerNavigator::setPageBuilder(kind, [] { return new QLabel(QStringLiteral("player")); });
        RouteFuture opened = kind == PlayerNavigator::Page::nowPlaying ? PlayerNavigator::openNowPlaying(tabPage)
            : kind == PlayerNavigator::Page::fullscreenPlayer         ? PlayerNavigator::openFullscreenPlayer(tabPage)
                                                                       : PlayerNavigator::openDacPlayer(tabPage);
        // A pending future is what tells a pushed route from the completed empty result above.
        QVERIFY(!opened.isCompleted());
        // The root goes from 1 route (shell) to 2 (shell, player), and the tab keeps its single
        // home route.
        QCOMPARE(root->routes().size(), 2);
        QCOMPARE(tab->routes().size(), 1);
        auto *route = qobject_cast<AppPageRoute *>(root->routes().last());
        QVERIFY(route);
        QCOMPARE(route->chrome(), AppRouteChrome::immersive);
        QCOMPARE(int(route->motion()), motion);
        // The builder is held behind a static call and would otherwise outlive this row's widgets.
        PlayerNavigator::setPageBuilder(kind, {});
    }
};

VH_TEST_CLASS(PlayerNavigatorTest)
#include "player_navigator_test.moc"
