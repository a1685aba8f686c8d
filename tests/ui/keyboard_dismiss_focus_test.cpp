/*
 * Checks when a text field gives up focus as the on-screen keyboard closes, with the keyboard
 * played by a local bool. The synchronizer reads the bool through its probe, and a test acts out a
 * keyboard change by writing the bool and then calling didChangeMetrics(). The probe is set before
 * attach(), because attach() takes the first reading that later ones are compared with. The window
 * has to be exposed and the field focused before that, or hasFocus() would say nothing about the
 * synchronizer.
 */
#include "kit/widgets/common/keyboard_dismiss_focus_synchronizer.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

// The search field loses its focus when the on-screen keyboard goes away, and only then.
class KeyboardDismissFocusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void focusFollowsTheKeyboard_data()
    {
        QTest::addColumn<bool>("openAtAttach");
        QTest::addColumn<QList<bool>>("changes");
        QTest::addColumn<bool>("keepsFocus");
        QTest::newRow("closes after being open") << true << QList<bool>{false} << false;
        QTest::newRow("opens, then closes") << false << QList<bool>{true, false} << false;
        // Two closed readings show no open-to-closed step, so the focus stays.
        QTest::newRow("never open (desktop)") << false << QList<bool>{false, false} << true;
        QTest::newRow("stays open") << true << QList<bool>{true, true} << true;
    }

    void focusFollowsTheKeyboard()
    {
        QFETCH(bool, openAtAttach);
        QFETCH(QList<bool>, changes);
        QFETCH(bool, keepsFocus);
        QWidget window;
        auto *field = new QLineEdit(&window);
        auto *other = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        field->setFocus();
        // Focus arrives through the event loop after activation, so it is polled for rather than
        // read once.
        QTRY_VERIFY(field->hasFocus());

        bool open = openAtAttach;
        KeyboardDismissFocusSynchronizer sync(field);
        sync.setKeyboardOpenProbe([&] { return open; });
        sync.attach();
        for (const bool next : changes) {
            open = next;
            sync.didChangeMetrics();
        }
        QCOMPARE(field->hasFocus(), keepsFocus);
    }

    void detachedStopsWatchingAndAttachIsIdempotent()
    {
        QWidget window;
        auto *field = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        bool open = true;
        KeyboardDismissFocusSynchronizer sync(field);
        sync.setKeyboardOpenProbe([&] { return open; });
        sync.attach();
        open = false;
        sync.attach(); // a second attach must not re-read the now closed keyboard
        sync.detach();
        sync.didChangeMetrics();
        QVERIFY(field->hasFocus());
        QVERIFY(!sync.isAttached());
        sync.attach();
        // The re-attach read a closed keyboard, so it must be seen open once before closing can
        // clear the focus.
        open = true;
        sync.didChangeMetrics();
        open = false;
        sync.didChangeMetrics();
        QVERIFY(!field->hasFocus());
    }
};

VH_TEST_CLASS(KeyboardDismissFocusTest)
#include "keyboard_dismiss_focus_test.moc"
