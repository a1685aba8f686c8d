/*
 * Counts the requests for the version document at a fake update server and looks for an
 * UpdateDialog in the window, so a check that ran and a notice that appeared are told apart. The
 * server lives for the whole class and its record list keeps growing, so the tests compare with a
 * count taken at their start. Bodies that serve another document put the 1.3.0 one back at the
 * end, since the others rely on it.
 */
#include "root_test_support.h"
#include "settings_tab_support.h"

#include "screens/settings/update_dialog.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

using namespace std::chrono_literals;
using namespace roottest;

namespace {

const QString kUpdateHost = QStringLiteral("127.0.147.10");
const QString kDocPath = QString::fromLatin1(VersionService::kDocumentPath);

} // namespace

// The root's update check at start-up: once per run, after the window is ready and its delay,
// and only while the app is in front.
class RootUpdateCheckTest : public QObject {
    Q_OBJECT
    std::unique_ptr<settingstab::UpdateServer> m_owned;
    // Valid from initTestCase until cleanupTestCase; outside that span there is no server to refer
    // to.
    settingstab::UpdateServer &server() { return *m_owned; }

    QCoro::Task<> onceInForegroundAfterDelayBody()
    {
        const int before = int(server().fake.records(kDocPath).size());
        MyApp::Timings timings = fastTimings();
        // Longer than the 5 ms of fastTimings, so that the delay can be measured.
        timings.updateCheckDelay = 600ms;
        RootRig rig(timings);
        QElapsedTimer sinceReady;
        // Started before the ready signal, so the measured time includes the full delay: a dialog
        // at 590 ms would fail the check against 600.
        sinceReady.start();
        rig.app->markUiReady(false);
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<UpdateDialog *>() != nullptr; }, 8s));
        // Nothing is asked before the delay has passed, however slow the machine.
        VH_CO_VERIFY(sinceReady.elapsed() >= 600);
        VH_CO_COMPARE(int(server().fake.records(kDocPath).size()), before + 1);
        VH_CO_VERIFY(!rig.window->findChild<UpdateDialog *>()->isForced());

        // Going to the background and back, or a second ready signal, checks nothing more.
        rig.lifecycle.report(AppLifecycleState::hidden);
        rig.lifecycle.report(AppLifecycleState::resumed);
        rig.app->markUiReady(false);
        // Outlasts the 600 ms delay, so a check started again by the resume or the second signal
        // would show up in the count.
        co_await QCoro::sleepFor(900ms);
        VH_CO_COMPARE(int(server().fake.records(kDocPath).size()), before + 1);
        VH_CO_COMPARE(int(rig.window->findChildren<UpdateDialog *>().size()), 1);
    }

    QCoro::Task<> backgroundSkipsTheRunBody()
    {
        const int before = int(server().fake.records(kDocPath).size());
        MyApp::Timings timings = fastTimings();
        timings.updateCheckDelay = 300ms;
        RootRig rig(timings);
        rig.lifecycle.report(AppLifecycleState::hidden);
        rig.app->markUiReady(false);
        // With a delay of 300 ms, a check would have been sent well within these 800 ms.
        co_await QCoro::sleepFor(800ms);
        VH_CO_COMPARE(int(server().fake.records(kDocPath).size()), before);
        // Coming to the front later does not start the missed check.
        rig.lifecycle.report(AppLifecycleState::resumed);
        co_await QCoro::sleepFor(800ms);
        VH_CO_COMPARE(int(server().fake.records(kDocPath).size()), before);
        VH_CO_VERIFY(!rig.window->findChild<UpdateDialog *>());
    }

    QCoro::Task<> hiddenDuringTheDelayBody()
    {
        const int before = int(server().fake.records(kDocPath).size());
        MyApp::Timings timings = fastTimings();
        timings.updateCheckDelay = 500ms;
        RootRig rig(timings);
        rig.app->markUiReady(false);
        // Here the app is in front at the ready signal and leaves during the 500 ms delay, so
        // being in front at the start is not enough.
        rig.lifecycle.report(AppLifecycleState::hidden);
        co_await QCoro::sleepFor(1000ms);
        VH_CO_COMPARE(int(server().fake.records(kDocPath).size()), before);
        VH_CO_VERIFY(!rig.window->findChild<UpdateDialog *>());
    }

    QCoro::Task<> forcedUpdateBody()
    {
        // Same version as the default document; the third argument sets it apart, and the dialog
        // must report itself as forced.
        server().serve(settingstab::updateDoc(QStringLiteral("1.3.0"), 9, true));
        RootRig rig;
        rig.app->markUiReady(false);
        VH_CO_VERIFY(co_await waitFor([&] { return rig.window->findChild<UpdateDialog *>() != nullptr; }, 8s));
        VH_CO_VERIFY(rig.window->findChild<UpdateDialog *>()->isForced());
        server().serve(settingstab::updateDoc(QStringLiteral("1.3.0"), 9));
    }

    QCoro::Task<> noNewerVersionBody()
    {
        server().serve(settingstab::updateDoc(QStringLiteral("1.1.1"), 1));
        const int before = int(server().fake.records(kDocPath).size());
        RootRig rig;
        rig.app->markUiReady(false);
        // Waits for the request itself first; without it, a missing dialog would not show that the
        // answer was read and turned down.
        VH_CO_VERIFY(co_await waitFor([&] { return int(server().fake.records(kDocPath).size()) > before; }, 8s));
        // Gives a dialog time to appear after the request was recorded.
        co_await QCoro::sleepFor(300ms);
        VH_CO_VERIFY(!rig.window->findChild<UpdateDialog *>());
        server().serve(settingstab::updateDoc(QStringLiteral("1.3.0"), 9));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_owned = std::make_unique<settingstab::UpdateServer>();
        QVERIFY(server().start(kUpdateHost));
        server().serve(settingstab::updateDoc(QStringLiteral("1.3.0"), 9));
    }
    void cleanupTestCase() { m_owned.reset(); }
    // With no saved player, the start-up connect has nothing to try while these tests watch for
    // the update dialog.
    void init() { PreferencesUtils::instance().clearLastConnectedDevice(); }

    void onceInForegroundAfterDelay() { VH_RUN_CORO(onceInForegroundAfterDelayBody()); }
    void backgroundSkipsTheRun() { VH_RUN_CORO(backgroundSkipsTheRunBody()); }
    void hiddenDuringTheDelay() { VH_RUN_CORO(hiddenDuringTheDelayBody()); }
    void forcedUpdate() { VH_RUN_CORO(forcedUpdateBody()); }
    void noNewerVersion() { VH_RUN_CORO(noNewerVersionBody()); }
};

VH_TEST_CLASS(RootUpdateCheckTest)
#include "root_update_check_test.moc"
