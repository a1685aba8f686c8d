/*
 * Runs the app root against saved players and checks what start-up leaves on screen. A coroutine
 * body stores a device if its case needs one, builds a RootRig, calls markUiReady to start the
 * sequence, then polls the root's state with waitFor. The slots further down run these bodies
 * through VH_RUN_CORO. One simulator serves the whole class, while the saved device is cleared
 * before each test. The table at the end calls the navigation policy directly and needs no root.
 */
#include "root_test_support.h"

#include "kit/navigation/navigator.h"
#include "screens/shell/main_tab_view.h"
#include "providers/dac_device_provider.h"
#include "providers/mdns_device_provider.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

using namespace std::chrono_literals;
using namespace roottest;

namespace {

const QString kStartHost = QStringLiteral("127.0.0.121");
const QString kClosedHost = QStringLiteral("127.0.0.129"); // nothing listens here
const QString kStartSn = QStringLiteral("SIM-ROOT-1");

} // namespace

// The start-up auto-connect: no saved player, a reachable one and one that no longer answers.
class RootStartupTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> noSavedDeviceBody()
    {
        RootRig rig;
        // A latch sampled at each changed signal, because a look at the end alone would miss a
        // dialog that opened and closed in between.
        bool dialogSeen = false;
        QObject::connect(rig.app->mdnsDeviceProvider(), &MdnsDeviceProvider::changed, rig.app,
                         [&] { dialogSeen = dialogSeen || rig.app->isConnectingDialogVisible(); });
        rig.app->markUiReady(false);
        // These bodies take isFirstLaunch() turning false as the end of the start-up attempt.
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isFirstLaunch(); }, 3s));
        VH_CO_VERIFY(rig.logged(QStringLiteral("No device history found")));
        VH_CO_VERIFY(!rig.app->isConnectingDialogVisible());
        VH_CO_VERIFY(!dialogSeen);
        VH_CO_VERIFY(!shellOf(rig.app));
        VH_CO_VERIFY(!rig.app->isReconnectInProgress());
    }

    QCoro::Task<> reachableSavedDeviceBody()
    {
        saveLastDevice(kStartHost, kStartSn);
        RootRig rig;
        rig.app->markUiReady(false);
        // The dialog is awaited first: after a wait for the connection it could already have
        // closed itself.
        VH_CO_VERIFY(co_await waitFor([&] { return rig.app->isConnectingDialogVisible(); }, 3s));
        VH_CO_VERIFY(co_await waitFor([&] { return rig.app->isHttpMainPathUsable(); }, 8s));
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isFirstLaunch(); }, 3s));
        // The dialog closes itself on success, the poll runs and no redirect happens.
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isConnectingDialogVisible(); }, 2s));
        VH_CO_VERIFY(rig.app->isForegroundPollRunning());
        VH_CO_VERIFY(!shellOf(rig.app));
        VH_CO_VERIFY(rig.logged(QStringLiteral("Auto-connect startup completed")));
        // The key is built from the serial number, not the address: here "sn:SIM-ROOT-1".
        VH_CO_COMPARE(rig.app->currentDeviceKey(), std::optional<QString>(QStringLiteral("sn:") + kStartSn));

        // The WebSocket reconnect gate: open with a realtime session, shut while a DAC connects.
        MdnsDeviceProvider *mdns = rig.app->mdnsDeviceProvider();
        // The session is requested under a name and released below under the same one.
        co_await mdns->realtime().ensureRealtimeSession(QStringLiteral("test"));
        VH_CO_VERIFY(mdns->realtime().isRealtimeSessionRequested());
        VH_CO_VERIFY(rig.app->allowsWebSocketReconnect());
        // Nothing but this flag changes between the two gate checks, so the shut gate must come
        // from it.
        rig.app->dacDeviceProvider()->setConnecting(true);
        VH_CO_VERIFY(!rig.app->allowsWebSocketReconnect());
        rig.app->dacDeviceProvider()->setConnecting(false);
        co_await mdns->realtime().releaseRealtimeSession(QStringLiteral("test"));
        co_await mdns->disconnectDevice();
    }

    QCoro::Task<> unreachableSavedDeviceBody()
    {
        saveLastDevice(kClosedHost, QStringLiteral("SIM-GONE"));
        RootRig rig;
        rig.app->markUiReady(false);
        // The wide limit leaves room for a failing connect, for which RootRig alone allows 3000
        // ms.
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isFirstLaunch(); }, 30s));
        // The root stack is the shell on the Device tab, and the toast follows.
        MainTabView *shell = nullptr;
        // The condition also stores the shell, so the pointer is set once the wait succeeds.
        VH_CO_VERIFY(co_await waitFor([&] { return (shell = shellOf(rig.app)) != nullptr; }, 2s));
        VH_CO_COMPARE(shell->currentIndex(), int(MainTabView::device));
        // One route means the shell replaced what was there, with no page left to go back to.
        VH_CO_COMPARE(rig.app->rootNavigator()->routes().size(), qsizetype(1));
        VH_CO_VERIFY(!rig.app->isConnectingDialogVisible());
    }

    QCoro::Task<> failureInBackgroundWaitsForResumeBody()
    {
        saveLastDevice(kClosedHost, QStringLiteral("SIM-GONE"));
        RootRig rig;
        rig.app->markUiReady(false);
        // Reported with no co_await after markUiReady, so the app is already behind when the
        // connect fails.
        rig.lifecycle.report(AppLifecycleState::hidden);
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isFirstLaunch(); }, 30s));
        // The failure is kept as a pending redirect, which the resume below turns into the shell.
        VH_CO_VERIFY(rig.app->isStartupRedirectPending());
        VH_CO_VERIFY(!shellOf(rig.app));
        rig.lifecycle.report(AppLifecycleState::resumed);
        VH_CO_VERIFY(co_await waitFor([&] { return shellOf(rig.app) != nullptr; }, 2s));
        VH_CO_VERIFY(!rig.app->isStartupRedirectPending());
        // Stays until no reconnect is in progress, so the rig is not torn down in the middle of
        // one.
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isReconnectInProgress(); }, 30s));
    }

private Q_SLOTS:
    void initTestCase() { m_sim = startSim(kStartHost, kStartSn); }
    // Keeps a device saved by one test from being found by the next; noSavedDevice depends on it.
    void init() { PreferencesUtils::instance().clearLastConnectedDevice(); }

    void noSavedDevice() { VH_RUN_CORO(noSavedDeviceBody()); }
    void reachableSavedDevice() { VH_RUN_CORO(reachableSavedDeviceBody()); }
    void unreachableSavedDevice() { VH_RUN_CORO(unreachableSavedDeviceBody()); }
    void failureInBackgroundWaitsForResume() { VH_RUN_CORO(failureInBackgroundWaitsForResumeBody()); }

    void navigationPolicy_data()
    {
        QTest::addColumn<bool>("foreground");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<bool>("attempted");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("defer");
        QTest::newRow("failed in front") << true << false << true << false << true << false;
        QTest::newRow("failed behind") << false << false << true << false << false << true;
        // The attempt failed but the path is usable by now, so neither opening nor deferring is
        // expected, although the app is in front.
        QTest::newRow("recovered anyway") << true << false << true << true << false << false;
        QTest::newRow("no saved device") << true << false << false << false << false << false;
        QTest::newRow("succeeded") << true << true << true << true << false << false;
    }
    void navigationPolicy()
    {
        QFETCH(bool, foreground);
        QFETCH(bool, succeeded);
        QFETCH(bool, attempted);
        QFETCH(bool, usable);
        QFETCH(bool, open);
        QFETCH(bool, defer);
        // Both predicates get the same four inputs, and no row expects both to be true: a failure
        // in front opens the tab, the same failure behind defers it.
        QCOMPARE(StartupAutoConnectNavigationPolicy::shouldOpenDeviceTab(foreground, succeeded, attempted, usable), open);
        QCOMPARE(StartupAutoConnectNavigationPolicy::shouldDeferDeviceTab(foreground, succeeded, attempted, usable), defer);
    }
};

VH_TEST_CLASS(RootStartupTest)
#include "root_startup_test.moc"
