/*
 * Checks the pull gesture on the bottom card by two routes: calling the chrome's own begin, update
 * and end steps with chosen deltas, and sending synthetic mouse events to the mini player card.
 * Both are judged by what the chrome then reports, mainly the pull value and the number of open
 * requests. Upward travel is negative in the direct calls, while the pull value counts it as
 * positive. Each test builds a Rig of its own on the stack, so no gesture state carries over.
 */
#include "kit/navigation/animation_controller.h"
#include "kit/navigation/app_scope.h"
#include "screens/shell/bottom_chrome.h"
#include "screens/shell/mini_player_card.h"
#include "providers/theme_provider.h"
#include "support/test_registry.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

struct Rig {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ThemeProvider theme;
    BottomChrome *chrome = nullptr;
    MiniPlayerCard *card = nullptr;

    Rig()
    {
        // The theme is published before the chrome and the card exist, so a lookup made while they
        // are being built already finds it.
        AppScope::publish(window.get(), &theme);
        window->resize(402, 720);
        chrome = new BottomChrome(window.get());
        chrome->shellState().networkPlayerUsable = true;
        card = new MiniPlayerCard;
        chrome->setMiniPlayer(card);
        // Starting a pull cancels the card's press. Without this link the release in
        // dragOverMiniPlayer(), which lands back on the play button, could count as a click.
        QObject::connect(chrome, &BottomChrome::pullDragStarted, card, &MiniPlayerCard::cancelPress);
        chrome->refresh();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Screen positions are fixed at the press: the card moves up under a still pointer as it grows.
    QPoint origin;
    // Global positions are the origin saved at the press plus the local point, so a press has to
    // open every sequence. A press at local y 50 and a move to y 10 report 40 px of upward travel
    // even if the card has shifted in between. sendEvent() delivers synchronously, so callers can
    // compare results on the next line.
    void mouse(QEvent::Type type, QWidget *target, const QPoint &local, Qt::MouseButtons buttons)
    {
        if (type == QEvent::MouseButtonPress)
            origin = target->mapToGlobal(QPoint());
        QMouseEvent event(type, QPointF(local), QPointF(origin + local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

} // namespace

// Pulling the card up opens the player: past 76 px at once, or by a fast upward flick.
class BottomChromePullTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thresholdOpensWhileDragging()
    {
        Rig rig;
        QSignalSpy opened(rig.chrome, &BottomChrome::playerOpenRequested);
        rig.chrome->_beginBottomPlayerPull();
        rig.chrome->_updateBottomPlayerPull(-40);
        QCOMPARE(rig.chrome->pullValue(), 40.0);
        // 40 + 35 = 75 stays one short of the threshold; the single pixel that follows reaches 76
        // and sends the request while the drag is still going on.
        rig.chrome->_updateBottomPlayerPull(-35);
        QCOMPARE(opened.count(), 0);
        rig.chrome->_updateBottomPlayerPull(-1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toBool(), false);
        QVERIFY(rig.chrome->isPullOpenTriggered());
        // Ignored until the drag ends.
        rig.chrome->_updateBottomPlayerPull(-30);
        QCOMPARE(rig.chrome->accumulatedPullDistance(), -76.0);
        // This speed would pass as an upward flick, but the pull has already opened the player, so
        // the release must not send a second request.
        rig.chrome->_endBottomPlayerPull(-2000);
        QCOMPARE(opened.count(), 1);
        QVERIFY(!rig.chrome->isPullOpenTriggered());
        // The 90 ms timer puts the card back without animation.
        QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->pullValue(), 0.0, ::vhtest::waitBudget(1000));
    }

    void releaseSpringsBackOrFlingOpens_data()
    {
        // Distances are positive here and negated in the test; velocities keep their sign,
        // negative meaning upward. The 120 px row opens during the drag, the 10 px row on release
        // through its speed alone.
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("opens");
        QTest::newRow("40 px, slow release") << 40.0 << -100.0 << false;
        QTest::newRow("40 px, downward release") << 40.0 << 800.0 << false;
        QTest::newRow("10 px, upward flick") << 10.0 << -400.0 << true;
        QTest::newRow("pulled past the card's limit") << 120.0 << 0.0 << true;
    }
    void releaseSpringsBackOrFlingOpens()
    {
        QFETCH(double, distance);
        QFETCH(double, velocity);
        QFETCH(bool, opens);
        Rig rig;
        QSignalSpy opened(rig.chrome, &BottomChrome::playerOpenRequested);
        rig.chrome->_beginBottomPlayerPull();
        rig.chrome->_updateBottomPlayerPull(-distance);
        // The card stops growing at 80 px: a distance of 120 gives 80, while 40 and 10 come
        // through unchanged.
        QCOMPARE(rig.chrome->pullValue(), std::min(distance, 80.0));
        rig.chrome->_endBottomPlayerPull(velocity);
        // Multiplying turns the flag into an expected count of 0 or 1.
        QCOMPARE(opened.count(), 1 * opens);
        if (!opens) {
            QCOMPARE(rig.chrome->pullController()->lastRunDurationMs(), 180);
            QCOMPARE(rig.chrome->pullController()->lastRunCurve().type(), QEasingCurve::OutCubic);
        }
        QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->pullValue(), 0.0, ::vhtest::waitBudget(1000));
        QCOMPARE(rig.chrome->accumulatedPullDistance(), 0.0);
    }

    // With a DAC and no usable network player the pull opens the DAC player.
    void dacOpensDacPlayer()
    {
        Rig rig;
        // Rig has already refreshed with a usable network player, so the flags are changed and
        // refresh() runs again before the pull starts.
        rig.chrome->shellState().networkPlayerUsable = false;
        rig.chrome->shellState().dacConnected = true;
        rig.chrome->refresh();
        QSignalSpy opened(rig.chrome, &BottomChrome::playerOpenRequested);
        rig.chrome->_beginBottomPlayerPull();
        rig.chrome->_updateBottomPlayerPull(-80);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toBool(), true);
    }

    // A real drag that starts on the mini player opens the player and runs none of its buttons;
    // a tap still reaches the mini player.
    void dragOverMiniPlayer()
    {
        Rig rig;
        QSignalSpy opened(rig.chrome, &BottomChrome::playerOpenRequested);
        QSignalSpy tapped(rig.card, &MiniPlayerCard::tapped);
        QSignalSpy played(rig.card, &MiniPlayerCard::playPauseClicked);
        const QPoint start = rig.card->playPauseRect().center();
        rig.mouse(QEvent::MouseButtonPress, rig.card, start, Qt::LeftButton);
        // Nine moves of 10 px take the pointer 90 px up, past the threshold of 76, so the request
        // is counted before the release.
        for (int dy = 10; dy <= 90; dy += 10)
            rig.mouse(QEvent::MouseMove, rig.card, start - QPoint(0, dy), Qt::LeftButton);
        QCOMPARE(opened.count(), 1);
        rig.mouse(QEvent::MouseButtonRelease, rig.card, start, Qt::NoButton);
        QCOMPARE(played.count(), 0);
        QCOMPARE(tapped.count(), 0);
        QCOMPARE(opened.count(), 1);

        const QPoint body = rig.card->coverRect().center();
        rig.mouse(QEvent::MouseButtonPress, rig.card, body, Qt::LeftButton);
        rig.mouse(QEvent::MouseButtonRelease, rig.card, body, Qt::NoButton);
        QCOMPARE(tapped.count(), 1);
        QCOMPARE(opened.count(), 1);

        // The handle opens the player on a tap.
        QWidget *handle = rig.chrome->handle();
        QCOMPARE(handle->objectName(), QStringLiteral("bottom-chrome-handle"));
        QTest::mouseClick(handle, Qt::LeftButton);
        QCOMPARE(opened.count(), 2);
    }

    // The card follows the pointer's travel and springs back on a slow release.
    void dragFollowsThePointer()
    {
        Rig rig;
        const QPoint start = rig.card->coverRect().center();
        rig.mouse(QEvent::MouseButtonPress, rig.card, start, Qt::LeftButton);
        rig.mouse(QEvent::MouseMove, rig.card, start - QPoint(0, 10), Qt::LeftButton);
        // Travel is measured from the press, so the 10 px of the first move count too: the pull is
        // now 40, not 30.
        rig.mouse(QEvent::MouseMove, rig.card, start - QPoint(0, 40), Qt::LeftButton);
        QCOMPARE(rig.chrome->pullValue(), 40.0);
        rig.mouse(QEvent::MouseButtonRelease, rig.card, start - QPoint(0, 40), Qt::NoButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.chrome->pullValue(), 0.0, ::vhtest::waitBudget(1000));
    }

    // The card grows upwards while pulled; the tab bar collapses out of it when v falls to 0.
    void cardGeometry()
    {
        Rig rig;
        const QRectF full = rig.chrome->cardRect();
        QCOMPARE(full.height(), 148.0);
        QCOMPARE(full.left(), 12.0);
        QCOMPARE(full.width(), 402.0 - 24);
        QCOMPARE(rig.chrome->height() - full.bottom(), 10.0);
        rig.chrome->chromeController()->setValue(0);
        // Collapsing takes the 70 px of the tab bar off the card, 148 to 78, and the pull of 30
        // adds to what is left: 78 + 30 = 108. The bottom edge is compared with the one saved
        // before the collapse.
        QCOMPARE(rig.chrome->cardRect().height(), 78.0);
        rig.chrome->_beginBottomPlayerPull();
        rig.chrome->_updateBottomPlayerPull(-30);
        QCOMPARE(rig.chrome->cardRect().height(), 108.0);
        QCOMPARE(rig.chrome->cardRect().bottom(), full.bottom());
    }
};

VH_TEST_CLASS(BottomChromePullTest)
#include "bottom_chrome_pull_test.moc"
