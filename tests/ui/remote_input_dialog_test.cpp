/*
 * Tests the remote text dialog twice: alone in a navigator with a submit that the test answers by
 * hand, and through the app root with requests scripted in a simulated device. In the first half
 * the gate decides when a submit ends and the verdict how, so busy, refused and removed states can
 * be examined at leisure. The number of routes shows whether the dialog is open: 2 with it, 1
 * without. The second half finds the dialog through the root and waits for it to appear or go
 * after each change on the device.
 */
#include "device_add_test_support.h"
#include "core/utils/coro_copy.h"
#include "root_test_support.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/page_route.h"
#include "screens/root/remote_input_dialog.h"
#include "kit/widgets/common/app_dialog.h"
#include "support/coro_test.h"

#include "sim_remote_routes.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPlainTextEdit>

using namespace std::chrono_literals;
using deviceaddtest::Screen;

namespace {

// Start and end are passed on unchanged, even when negative, reversed or beyond the text, because
// bringing them into range is the dialog's task and part of what is tested.
RemoteInputEvent request(const QString &text, qint64 start, qint64 end, bool multiline = false)
{
    RemoteInputEvent e;
    e.type = QStringLiteral("remote_input_request");
    e.requestId = QStringLiteral("r1");
    e.fieldToken = QStringLiteral("t");
    e.currentText = text;
    e.selectionStart = start;
    e.selectionEnd = end;
    e.multiline = multiline;
    return e;
}

// A submit the test answers: each call waits for its gate and returns the given verdict.
struct ScriptedSubmit {
    QStringList texts;
    // One gate for each call, at the same index as its text. Until the test completes it, that
    // submit stays in flight.
    QList<RouteFuture> gates;
    // Read only after the gate opens, so it may be set at any time before that. The default is a
    // refusal.
    bool verdict = false;
    // The coroutine is a free one: the dialog holding the action may go while it waits.
    static QCoro::Task<bool> run(ScriptedSubmit *script, QString text)
    {
        script->texts.append(text);
        RouteFuture gate;
        // The list gets a copy of the future, and completing that copy resumes the wait below. It
        // has to be stored before the wait, or the test would have nothing to complete.
        script->gates.append(gate);
        co_await gate;
        co_return copyOf(script->verdict);
    }
    RemoteInputDialog::Submit submit()
    {
        // Not a coroutine itself: it only passes on the script pointer and the text, so nothing
        // captured here is needed once the call has returned.
        return [this](QString text) { return run(this, std::move(text)); };
    }
};

// Pushes the dialog as the root does: a dialog route the barrier does not dismiss.
RemoteInputDialog *open(Screen &s, const RemoteInputEvent &event, RemoteInputDialog::Submit submit,
                        RemoteInputDialog::Cancel cancel = {})
{
    // A plain page goes underneath first, so that closing the dialog leaves one route and a pop
    // too many would show in the count.
    s.root->push(new PageRoute([] { return new QWidget; }));
    s.root->push(new DialogRoute(
        [event, submit, cancel]() -> QWidget * {
            auto *holder = new QWidget;
            auto *layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
            // Centred in the holder so that the dialog keeps its own width; without the alignment
            // the layout would stretch it over the whole page.
            layout->addWidget(new RemoteInputDialog(event, submit, cancel), 0, Qt::AlignCenter);
            return holder;
        },
        false));
    // The route's page holds the dialog inside a wrapper, so the dialog is looked up among its
    // children. The pointer is not owned by the caller and dangles once the route has closed.
    return s.root->currentRoute()->page()->findChild<RemoteInputDialog *>();
}

} // namespace

// The remote text input dialog: the selection it opens with, the two kinds of field, one submit
// at a time, the refused submit and a cancel that fails.
class RemoteInputDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { S::activate(QStringLiteral("en")); }

    void selectionIsClamped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<int>("expectedStart");
        QTest::addColumn<int>("expectedEnd");
        QTest::addColumn<bool>("multiline");
        // The expected values follow one rule: the start is limited to 0 up to the text length,
        // then the end to that start up to the length. For "hello" with 10 and 2 the start becomes
        // 5 and the end, being below it, also 5. The two are never swapped, so 3 and 1 collapse to
        // 3 and 3 instead of selecting the range between them.
        QTest::newRow("1 to 3") << "hello" << qint64(1) << qint64(3) << 1 << 3 << false;
        QTest::newRow("absent") << "hello" << qint64(-1) << qint64(-1) << 0 << 0 << false;
        QTest::newRow("reversed beyond") << "hello" << qint64(10) << qint64(2) << 5 << 5 << false;
        QTest::newRow("end before start") << "hello" << qint64(3) << qint64(1) << 3 << 3 << false;
        QTest::newRow("end beyond") << "hello" << qint64(2) << qint64(99) << 2 << 5 << false;
        QTest::newRow("negative start") << "hello" << qint64(-4) << qint64(2) << 0 << 2 << false;
        QTest::newRow("empty text") << "" << qint64(3) << qint64(4) << 0 << 0 << false;
        QTest::newRow("multi-line 1 to 3") << "ab\ncd" << qint64(1) << qint64(4) << 1 << 4 << true;
        QTest::newRow("multi-line reversed") << "ab\ncd" << qint64(9) << qint64(0) << 5 << 5 << true;
    }
    void selectionIsClamped()
    {
        QFETCH(QString, text);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(int, expectedStart);
        QFETCH(int, expectedEnd);
        QFETCH(bool, multiline);
        // The pure function is checked first and the real field afterwards, so a failure tells
        // whether the calculation or its use in the field is wrong.
        const RemoteInputDialog::Selection clamped = RemoteInputDialog::clampedSelection(text, start, end);
        QCOMPARE(clamped.start, expectedStart);
        QCOMPARE(clamped.end, expectedEnd);
        Screen s;
        ScriptedSubmit script;
        RemoteInputDialog *dialog = open(s, request(text, start, end, multiline), script.submit());
        const QTextCursor cursor = dialog->field()->textCursor();
        // The anchor is the start and the position the end, so the caret sits at the end of the
        // selection and Shift with an arrow key extends it from there.
        QCOMPARE(cursor.anchor(), expectedStart);
        QCOMPARE(cursor.position(), expectedEnd);
        // A selected line break counts as one character, since Qt returns it as a paragraph
        // separator: 1 to 4 in "ab\ncd" gives 3.
        QCOMPARE(cursor.selectedText().size(), expectedEnd - expectedStart);
    }

    void opensFocusedAndNarrow()
    {
        Screen s(QSize(1280, 720));
        ScriptedSubmit script;
        RemoteInputDialog *dialog = open(s, request(QStringLiteral("ab"), 2, 2), script.submit());
        // Input and geometry are checked only once the route's opening has settled.
        QTRY_VERIFY(s.settled());
        QTRY_VERIFY(dialog->field()->hasFocus());
        QVERIFY(dialog->width() <= RemoteInputDialog::kMaxWidth);
        // The window keeps its full 1280 while the dialog stays within its maximum, so the narrow
        // width comes from the dialog and not from a small window.
        QCOMPARE(dialog->window()->width(), 1280);
        // Neither the back key nor a tap outside closes it.
        QTest::keyClick(dialog->field(), Qt::Key_Escape);
        QTest::mouseClick(s.root->currentRoute()->frame(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // A close could take effect only after some turns of the event loop; counting the routes
        // at once could pass too early.
        QTest::qWait(50);
        QCOMPARE(s.root->routes().size(), 2);
    }

    void singleLineEnterSends()
    {
        Screen s;
        ScriptedSubmit script;
        script.verdict = true;
        RemoteInputDialog *dialog = open(s, request(QStringLiteral("ab"), 2, 2), script.submit());
        QTRY_VERIFY(s.settled());
        const QFontMetrics metrics(dialog->field()->font());
        // Room for at least two lines but fewer than four, so that a single-line field can wrap a
        // longer text without looking like the multi-line one.
        QVERIFY(dialog->field()->height() >= metrics.lineSpacing() * 2);
        QVERIFY(dialog->field()->height() < metrics.lineSpacing() * 4);
        QTest::keyClicks(dialog->field(), QStringLiteral("c"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        // The caret opened at 2, behind "ab", so typing c gives "abc". Checked without waiting:
        // Enter has to reach the submit action directly, and it must not leave a line break in the
        // text.
        QCOMPARE(script.texts, QStringList{QStringLiteral("abc")});
        QVERIFY(!dialog->text().contains(u'\n'));
        // The value passed to the gate is ignored; closing depends on the verdict, which is true
        // here.
        script.gates.first().complete(QVariant());
        QTRY_COMPARE(s.root->routes().size(), 1);
    }

    void multiLineEnterAddsALine()
    {
        Screen s;
        ScriptedSubmit script;
        script.verdict = true;
        RemoteInputDialog *dialog = open(s, request(QStringLiteral("ab"), 2, 2, true), script.submit());
        QTRY_VERIFY(s.settled());
        const QFontMetrics metrics(dialog->field()->font());
        const int sixLines = dialog->field()->height();
        QVERIFY(sixLines >= metrics.lineSpacing() * 6);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QTest::keyClicks(dialog->field(), QStringLiteral("cd"));
        QCOMPARE(dialog->text(), QStringLiteral("ab\ncd"));
        QVERIFY(script.texts.isEmpty());
        // Grows with the text up to twelve lines.
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(dialog->field(), Qt::Key_Return);
        // Twenty more breaks after "ab\ncd" make 22 lines, well beyond the limit of twelve, so the
        // field has to grow and then stop. The extra 40 leaves room for its margins and frame.
        QVERIFY(dialog->field()->height() > sixLines);
        QVERIFY(dialog->field()->height() <= metrics.lineSpacing() * 12 + 40);
        // Since plain Enter writes a line here, sending from the keyboard needs Ctrl.
        QTest::keyClick(dialog->field(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(script.texts.size(), 1);
        script.gates.first().complete(QVariant());
        QTRY_COMPARE(s.root->routes().size(), 1);
    }

    void oneSubmitAtATimeAndARefusal()
    {
        Screen s;
        ScriptedSubmit script;
        int cancels = 0;
        RemoteInputDialog *dialog = open(s, request(QStringLiteral("ab"), 0, 2), script.submit(), [&]() -> QCoro::Task<> {
            ++cancels;
            co_return;
        });
        QTRY_VERIFY(s.settled());
        // One submit comes from the button and the next straight from the method. The disabled
        // button cannot stop the second, so send() itself has to refuse while busy.
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        dialog->send();
        QCOMPARE(script.texts.size(), 1);
        // While it is in flight: field and buttons disabled, the progress bar shows, cancel is ignored.
        QVERIFY(dialog->isBusy());
        QVERIFY(!dialog->field()->isEnabled());
        QVERIFY(!dialog->sendButton()->isEnabled());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QVERIFY(dialog->progressBar()->isVisible());
        // Called directly for the same reason: disabling the button is not enough, cancel() has to
        // check for a running submit as well.
        dialog->cancel();
        QCOMPARE(cancels, 0);
        // The device refuses: the error shows, the text stays, send works again.
        script.gates.first().complete(QVariant());
        QTRY_VERIFY(!dialog->isBusy());
        QVERIFY(dialog->isErrorShown());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("RemoteInputError"))->text(), S::of(dialog).remoteInputFieldChanged());
        QCOMPARE(dialog->text(), QStringLiteral("ab"));
        QVERIFY(dialog->sendButton()->isEnabled());
        QVERIFY(!dialog->progressBar()->isVisible());
        dialog->send();
        // The old error goes as soon as the new attempt starts, not when its answer comes, so it
        // cannot be taken for the result of the second submit.
        QVERIFY(!dialog->isErrorShown());
        QCOMPARE(script.texts.size(), 2);
        // The second call has added a gate of its own; the first is already complete, so the last
        // one is used.
        script.gates.last().complete(QVariant());
        QTRY_VERIFY(!dialog->isBusy());
        QCOMPARE(s.root->routes().size(), 2);
    }

    void aFailingCancelStillCloses()
    {
        Screen s;
        ScriptedSubmit script;
        RemoteInputDialog *dialog = open(s, request(QString(), -1, -1), script.submit(), []() -> QCoro::Task<> {
            throw std::runtime_error("no reply");
            // Never reached, but its presence makes the lambda a coroutine. The exception then
            // travels in the returned task, as a failed request would, and is not thrown out of
            // the call itself.
            co_return;
        });
        QTRY_VERIFY(s.settled());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(s.root->routes().size(), 1);
    }

    void removedDuringASubmitDropsTheResult()
    {
        Screen s;
        ScriptedSubmit script;
        script.verdict = true;
        // A QPointer turns null when the dialog is destroyed, which lets the test wait for the
        // deletion without touching a dead object.
        QPointer<RemoteInputDialog> dialog = open(s, request(QStringLiteral("x"), 0, 0), script.submit());
        QTRY_VERIFY(s.settled());
        dialog->send();
        s.root->pop();
        QTRY_VERIFY(!dialog);
        // The answer arrives after the dialog is gone, with a true verdict that would normally
        // close it. One route has to remain: a late close would pop the page underneath.
        script.gates.first().complete(QVariant());
        QTest::qWait(20);
        QCOMPARE(s.root->routes().size(), 1);
    }
};

// The simulator's scripted requests end to end through the root: selection and kind as the
// field reports them, a refused claim, a refused submit, a withdrawal and an expiry.
class RemoteInputScriptsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    const QString kHost = QStringLiteral("127.0.0.82");
    const QString kSn = QStringLiteral("SIM-INPUT-SCRIPTS");

    // Asked for anew at each use and not kept, since the root may delete the dialog at any return
    // to the event loop. Without a dialog the null passes through the cast, and the waits rely on
    // that.
    RemoteInputDialog *dialogOf(roottest::RootRig &rig) { return static_cast<RemoteInputDialog *>(rig.app->remoteInputDialogView()); }

    QCoro::Task<> scriptsBody()
    {
        roottest::RootRig rig;
        // The device is saved before the UI is marked ready, so that the root already has it to
        // connect to at that point.
        roottest::saveLastDevice(kHost, kSn);
        rig.app->markUiReady(false);
        VH_CO_VERIFY(co_await roottest::waitFor([&] { return rig.app->isHttpMainPathUsable() && !rig.app->isFirstLaunch(); }, 8s));
        devicesim::SimRemote &remote = m_sim->remote();

        // Multi-line with a reversed selection beyond the text.
        remote.addScriptedInputRequest(QStringLiteral("m1"), QStringLiteral("line"), 9, 1, true);
        VH_CO_VERIFY(co_await roottest::waitFor([&] { return dialogOf(rig) != nullptr; }, 3s));
        VH_CO_VERIFY(dialogOf(rig)->inputEvent().multiline);
        // "line" has 4 characters: the start 9 is limited to 4, and the end 1 is raised to that
        // start, so both land on 4.
        VH_CO_COMPARE(dialogOf(rig)->field()->textCursor().position(), 4);
        VH_CO_COMPARE(dialogOf(rig)->field()->textCursor().anchor(), 4);
        // The device withdraws it.
        remote.closeInputRequest(QStringLiteral("m1"));
        VH_CO_VERIFY(co_await roottest::waitFor([&] { return dialogOf(rig) == nullptr; }, 3s));

        // A refused submit keeps the dialog with its error; then the user cancels.
        remote.refuseSubmits = true;
        remote.addScriptedInputRequest(QStringLiteral("s1"), QStringLiteral("abc"), 1, 2);
        VH_CO_VERIFY(co_await roottest::waitFor([&] { return dialogOf(rig) != nullptr; }, 3s));
        VH_CO_COMPARE(dialogOf(rig)->field()->textCursor().selectedText(), QStringLiteral("b"));
        dialogOf(rig)->send();
        // The dialog is tested for null first, because the condition is polled and must not
        // dereference one that has closed in the meantime.
        VH_CO_VERIFY(co_await roottest::waitFor([&] { return dialogOf(rig) && !dialogOf(rig)->isBusy() && dialogOf(rig)->isErrorShown(); }, 3s));
        remote.refuseSubmits = false;
        dialogOf(rig)->cancel();
        VH_CO_VERIFY(co_await roottest::waitFor([&] { return dialogOf(rig) == nullptr; }, 3s));

        // A claim refused (another controller has it): no dialog.
        remote.refuseClaims = true;
        remote.addScriptedInputRequest(QStringLiteral("c1"), QString(), -1, -1);
        // Only requests from this index on are searched, so the loop skips the traffic of the
        // earlier steps.
        const qsizetype before = m_sim->requests().size();
        VH_CO_VERIFY(co_await roottest::waitFor([&] {
            const QList<devicesim::RecordedRequest> all = m_sim->requests();
            for (qsizetype i = before; i < all.size(); ++i)
                if (all.at(i).target.contains("/c1/claim"))
                    return true;
            return false;
        }, 3s));
        // That no dialog opens cannot be waited for. The claim is known to have reached the
        // device, and this pause gives a wrongly opened dialog time to show up.
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(dialogOf(rig) == nullptr);
        remote.refuseClaims = false;

        // An expiring request closes by itself.
        devicesim::SimRemote::InputRequest &expiring = remote.addScriptedInputRequest(QStringLiteral("e1"), QStringLiteral("x"), 0, 1);
        expiring.expiresAtMs = QDateTime::currentMSecsSinceEpoch() + 600;
        VH_CO_VERIFY(co_await roottest::waitFor([&] { return dialogOf(rig) != nullptr; }, 3s));
        VH_CO_VERIFY(co_await roottest::waitFor([&] { return dialogOf(rig) == nullptr; }, 4s));
    }

private Q_SLOTS:
    // The device announces the remote input feature, and the simulator uses the same host and
    // serial that the test body saves as the last device.
    void initTestCase() { m_sim = roottest::startSim(kHost, kSn, {QStringLiteral("httpRemoteInput")}); }

    void scriptedRequests() { vhtest::runCoro([this] { return scriptsBody(); }, 30000); }
};

VH_TEST_CLASS(RemoteInputDialogTest)
VH_TEST_CLASS(RemoteInputScriptsTest)

#include "remote_input_dialog_test.moc"
