/*
 * Runs the app root against simulated players and reported system states, and checks its reactions
 * to lifecycle changes, connecting dialogs, remote text input and network changes. A typical test
 * builds a RootRig, connects it with connectRoot, reports a change through the rig and then waits
 * for the app's state or a log line. Three of the four classes start one simulator for all their
 * tests, so its records outlive a single rig. Most effects arrive through the event loop, so they
 * are awaited with a time limit, while those checked without a wait are expected at once.
 */
#include "root_test_support.h"

#include "core/localization/active_locale.h"
#include "providers/dac_device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "screens/root/connecting_dialog.h"
#include "screens/root/remote_input_dialog.h"
#include "window_lifecycle_source.h"
#include "generated/l10n/app_localizations.h"
#include "sim_remote_routes.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

using namespace std::chrono_literals;
using namespace roottest;

namespace {

// Each class with a simulator has a loopback address and sn of its own, which keeps the players
// apart.
const QString kPollHost = QStringLiteral("127.0.0.122");
const QString kPollSn = QStringLiteral("SIM-ROOT-2");
const QString kInputHost = QStringLiteral("127.0.0.123");
const QString kInputSn = QStringLiteral("SIM-ROOT-3");
const QString kNetHost = QStringLiteral("127.0.0.124");
const QString kNetSn = QStringLiteral("SIM-ROOT-4");

QCoro::Task<bool> connectRoot(RootRig &rig, const QString &host, const QString &sn)
{
    // Saved before the UI is marked ready: the host is passed to the app in no other way here, so
    // the start-up has to find it in the stored device.
    saveLastDevice(host, sn);
    rig.app->markUiReady(false);
    // Both conditions count: a usable path alone could still fall inside the start-up, where the
    // root behaves differently, as with the connecting dialog it refuses to show then.
    co_return co_await waitFor([&] { return rig.app->isHttpMainPathUsable() && !rig.app->isFirstLaunch(); }, 8s);
}

// The settings reads the root starts with the given reason, as the settings provider logs them.
struct SettingsReads {
    QStringList lines;
    explicit SettingsReads(RootRig &rig)
    {
        // Lines are collected from construction on, so build it after the reads that should not
        // count. The observer holds this, so the object must not be copied or moved.
        rig.app->deviceSettingsProvider()->setLogObserver([this](const QString &line) { lines.append(line); });
    }
    // A substring match on the prefix plus the reason: a longer reason that starts with the same
    // text also counts.
    bool ran(const QString &reason) const { return !lines.filter(QStringLiteral("刷新设备设置信息: ") + reason).isEmpty(); }
};

} // namespace

// The 2-second poll follows the lifecycle: background stops it, a resume starts it again, and
// focus alone changes nothing.
class RootLifecycleTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> pollFollowsLifecycleBody()
    {
        RootRig rig;
        VH_CO_VERIFY(co_await connectRoot(rig, kPollHost, kPollSn));
        VH_CO_VERIFY(rig.app->isForegroundPollRunning());
        // Requests of every path are counted, including those of earlier tests, so only the growth
        // matters: with 10 before, there must be at least 12 within 2 seconds.
        const int before = m_sim->requests().size();
        VH_CO_VERIFY(co_await waitFor([&] { return m_sim->requests().size() > before + 1; }, 2s));
        DeviceSettingsProvider *settings = rig.app->deviceSettingsProvider();
        // Waits for a running read to end; otherwise it could fill the settings in again after the
        // reset below, and the resume would have nothing to read.
        VH_CO_VERIFY(co_await waitFor([&] { return settings->deviceSettingsInfo() && !settings->isLoading(); }, 3s));
        // Settings lost while away are read again on the resume.
        SettingsReads reads(rig);
        settings->mutableDeviceSettingsInfo().reset();

        // The stop is expected within report() itself, hence no wait before the checks. The mDNS
        // provider has to learn of the background as well.
        rig.lifecycle.report(AppLifecycleState::hidden);
        VH_CO_VERIFY(!rig.app->isForegroundPollRunning());
        VH_CO_VERIFY(rig.logged(QStringLiteral("HTTP前台设备轮询停止: app_hidden")));
        VH_CO_VERIFY(!rig.app->mdnsDeviceProvider()->isAppForeground());

        rig.lifecycle.report(AppLifecycleState::resumed);
        VH_CO_VERIFY(rig.app->isForegroundPollRunning());
        VH_CO_VERIFY(rig.logged(QStringLiteral("App resumed, validating WebSocket state")));
        // The poll is back at once, but the validation runs on; the path and the settings are
        // judged only after it has ended.
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isReconnectInProgress(); }, 5s));
        VH_CO_VERIFY(rig.app->isHttpMainPathUsable());
        VH_CO_VERIFY(reads.ran(QStringLiteral("应用恢复")));
        VH_CO_VERIFY(settings->deviceSettingsInfo().has_value());

        // Inactive clears the foreground flag without a stop; the next tick stops the poll.
        rig.lifecycle.report(AppLifecycleState::inactive);
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isForegroundPollRunning(); }, 2s));
        VH_CO_VERIFY(rig.logged(QStringLiteral("poll_condition_changed")) || rig.logged(QStringLiteral(":not_available")));
        // A resume after inactive only is transient: no resume workflow, the poll restarts.
        rig.lines.clear();
        // The log was emptied just before, so lines from the earlier hidden-to-resumed pass can
        // neither satisfy nor spoil the two log checks below.
        rig.lifecycle.report(AppLifecycleState::resumed);
        VH_CO_VERIFY(rig.app->isForegroundPollRunning());
        VH_CO_VERIFY(rig.logged(QStringLiteral("Resume ignored (transient UI)")));
        VH_CO_VERIFY(!rig.logged(QStringLiteral("App was in background")));
        // Losing the device ends the poll even though the app is in the foreground.
        co_await rig.app->mdnsDeviceProvider()->disconnectDevice();
        VH_CO_VERIFY(!rig.app->isForegroundPollRunning());
    }

    // The UI thread is held past a tick: that tick reads late, and the next read still comes a
    // whole interval after it instead of catching up with the old schedule.
    QCoro::Task<> pollKeepsItsIntervalAfterALateTickBody()
    {
        MyApp::Timings timings = fastTimings();
        // Wide enough to tell the two behaviours apart. A tick due at 500 ms but held until 800
        // would be followed at 1000 under the old schedule, a gap of 200 ms; with a whole interval
        // after it, the next comes near 1300.
        timings.foregroundPoll = 500ms;
        RootRig rig(timings);
        VH_CO_VERIFY(co_await connectRoot(rig, kPollHost, kPollSn));
        VH_CO_VERIFY(rig.app->isForegroundPollRunning());
        // Times of the playback reads, as the player recorded them. Either path counts as a tick's
        // read; other requests are left out because they would appear as short gaps.
        auto reads = [this] {
            QList<QDateTime> times;
            for (const devicesim::RecordedRequest &request : m_sim->requests()) {
                if (request.path == QStringLiteral("/music/now_playing/v2")
                    || request.path == QStringLiteral("/music/current_playlist/current_playing"))
                    times.append(request.time);
            }
            return times;
        };
        // A tick's read, answered and its cycle done: the next tick is due one interval after it.
        const qsizetype before = reads().size();
        VH_CO_VERIFY(co_await waitFor([&] { return reads().size() > before; }, 5s));
        int cycles = 0;
        // Connected only once a new read has arrived, so a cycle that finished before that read is
        // not mistaken for its end.
        const QMetaObject::Connection counting =
            QObject::connect(rig.app, &MyApp::foregroundPollCycleFinished, rig.app, [&cycles] { ++cycles; });
        VH_CO_VERIFY(co_await waitFor([&] { return cycles >= 1; }, 5s));
        QObject::disconnect(counting);
        // Index of the latest read, the one the hold is measured from. With 6 reads so far it is
        // 5, and the wait below needs 9 in all.
        const qsizetype from = reads().size() - 1;
        // Held until 300 ms after the next tick was due.
        const qint64 held = 800 - reads().at(from).msecsTo(QDateTime::currentDateTime());
        // 800 ms is the 500 ms interval plus 300, counted from the read: if 40 ms have passed
        // already, the thread sleeps 760. It must be a blocking sleep, since awaiting would let
        // the event loop fire the tick on time. A negative rest is skipped because msleep takes an
        // unsigned value.
        if (held > 0)
            QThread::msleep(ulong(held));
        VH_CO_VERIFY(co_await waitFor([&] { return reads().size() >= from + 4; }, 10s));
        const QList<QDateTime> times = reads();
        // Three gaps: the first contains the hold, and the two after it are where catching up
        // would show.
        for (qsizetype i = from + 1; i < from + 4; ++i) {
            const qint64 gap = times.at(i - 1).msecsTo(times.at(i));
            // A little below the interval for the way from the app's timer to the player's clock.
            VH_CO_VERIFY2(gap >= 420, qPrintable(QStringLiteral("reads %1 ms apart").arg(gap)));
        }
    }

private Q_SLOTS:
    // Started once for the class; both tests connect to this player and add to the same request
    // list.
    void initTestCase() { m_sim = startSim(kPollHost, kPollSn); }

    void pollFollowsLifecycle() { VH_RUN_CORO(pollFollowsLifecycleBody()); }
    void pollKeepsItsIntervalAfterALateTick() { VH_RUN_CORO(pollKeepsItsIntervalAfterALateTickBody()); }

    void windowEventsBecomeStates()
    {
        QWidget window;
        WindowLifecycleSource source(&window);
        QList<AppLifecycleState> states;
        // Records changes only. The window starts out as resumed, so showing it adds no entry and
        // the list at the end begins with hidden.
        connect(&source, &LifecycleSource::stateChanged, this, [&](AppLifecycleState s) { states.append(s); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget other;
        other.show();
        other.activateWindow();
        // A fixed wait, because nothing is expected to happen and there is no condition to wait
        // for.
        QTest::qWait(50);
        // Another window in front: still resumed.
        QCOMPARE(source.state(), AppLifecycleState::resumed);
        // Minimizing and restoring go through the window system, so their states are awaited;
        // hide() further down delivers its event before it returns and is checked directly.
        window.showMinimized();
        QTRY_COMPARE(source.state(), AppLifecycleState::hidden);
        window.showNormal();
        QTRY_COMPARE(source.state(), AppLifecycleState::resumed);
        window.hide();
        QCOMPARE(source.state(), AppLifecycleState::hidden);
        // The whole sequence, to show that no state was reported twice and that the other window
        // added no inactive.
        QCOMPARE(states, (QList<AppLifecycleState>{AppLifecycleState::hidden, AppLifecycleState::resumed, AppLifecycleState::hidden}));
    }
};

// The connecting dialog's own limits and its closing on success.
class RootConnectingDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closesAfterItsLimit()
    {
        MyApp::Timings timings = fastTimings();
        // Short, so that the dialog runs into its own limit during the test.
        timings.connectingDialogTimeout = 150ms;
        RootRig rig(timings);
        rig.app->markUiReady(false);
        // Not shown while the start-up update check runs.
        rig.app->showGlobalConnectingDialog();
        QVERIFY(!rig.app->isConnectingDialogVisible());
        // The same call that was refused above works as soon as the first launch is over.
        QTRY_VERIFY(!rig.app->isFirstLaunch());
        rig.app->showGlobalConnectingDialog();
        QVERIFY(rig.app->isConnectingDialogVisible());
        // The visible flag is set by the call, but the view may be created later, so it is awaited
        // before the cast and the access to its message.
        QTRY_VERIFY(rig.app->connectingDialogView() != nullptr);
        auto *view = static_cast<ConnectingDialog *>(rig.app->connectingDialogView());
        QCOMPARE(view->message(), S::of(view).deviceConnecting());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.app->isConnectingDialogVisible(), ::vhtest::waitBudget(2000));
        QVERIFY(rig.logged(QStringLiteral("[ConnectingDialog] 常规 超时")));
        // Closed by the root: no workflow was cancelled.
        QCOMPARE(rig.app->autoConnectWorkflowGeneration(), 0);
    }

    // The connection states' texts (written in Chinese by the providers) show in the active
    // language; an empty one falls back to the catalogue's text.
    void messagesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shown");
        const auto zh = [](const char16_t *s) { return QString::fromUtf16(s); };
        QTest::newRow("en connecting") << "en" << zh(u"连接中...") << "Connecting...";
        // Only the words around the name are translated: 客厅 stays as it is in the English text,
        // just as (2/5) keeps its numbers in the row below.
        QTest::newRow("en connected") << "en" << zh(u"已连接到 客厅") << zh(u"Connected to 客厅");
        QTest::newRow("en reconnecting") << "en" << zh(u"重连中... (2/5)") << "Reconnecting... (2/5)";
        QTest::newRow("en not connected") << "en" << zh(u"未连接") << "Not connected";
        QTest::newRow("ar connecting") << "ar" << zh(u"连接中...") << zh(u"جارٍ الاتصال...");
        QTest::newRow("ar reconnecting") << "ar" << zh(u"重连中... (1/5)") << zh(u"جارٍ إعادة الاتصال... (1/5)");
        QTest::newRow("de connected") << "de" << zh(u"已连接到 Büro") << zh(u"Verbunden mit Büro");
        QTest::newRow("zh unchanged") << "zh" << zh(u"连接中...") << zh(u"连接中...");
        // An empty expectation stands for the fallback: the test then compares with the
        // catalogue's connectingInProgress() instead of an empty text.
        QTest::newRow("empty") << "en" << QString() << QString();
    }
    void messagesFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, state);
        QFETCH(QString, shown);
        // The locale is shared by the whole process, so it is chosen before the dialog exists and
        // set to English again after the comparison.
        ActiveLocale::instance().set(language);
        // The dialog asks this callback for the state instead of holding a text. No root drives it
        // here, so refresh() is called by hand.
        ConnectingDialog dialog([state] { return state; }, Qt::black);
        dialog.resize(dialog.width(), 120);
        dialog.refresh();
        QCOMPARE(dialog.message(), shown.isEmpty() ? S::of(&dialog).connectingInProgress() : shown);
        ActiveLocale::instance().set(QStringLiteral("en"));
    }

    void showAndHideInOneFrame()
    {
        RootRig rig;
        // Nothing returns to the event loop between these two calls, so the hide arrives before a
        // view could be built in a later turn.
        rig.app->showGlobalConnectingDialog();
        rig.app->hideGlobalConnectingDialog();
        QTRY_VERIFY(!rig.app->isConnectingDialogVisible());
        QVERIFY(!rig.logged(QStringLiteral("Dismiss deferred")));
    }

    void dacConnectingClosesIt()
    {
        RootRig rig;
        rig.app->markUiReady(false);
        QTRY_VERIFY(!rig.app->isFirstLaunch());
        rig.app->showGlobalConnectingDialog();
        // There is no hide call in this test: the DAC provider's new state alone has to make the
        // root close the dialog.
        rig.app->dacDeviceProvider()->setState(true, std::nullopt, true);
        QTRY_VERIFY(!rig.app->isConnectingDialogVisible());
    }

    void manualSelectionTakesOver()
    {
        RootRig rig;
        rig.app->markUiReady(false);
        QTRY_VERIFY(!rig.app->isFirstLaunch());
        rig.app->showGlobalConnectingDialog();
        // Taken before the lease, because taking the lease must raise it. Only the increase is
        // checked, not its size.
        const int generation = rig.app->autoConnectWorkflowGeneration();
        const int lease = rig.app->mdnsDeviceProvider()->acquireManualDeviceSelectionLease();
        QTRY_VERIFY(!rig.app->isConnectingDialogVisible());
        QVERIFY(rig.app->autoConnectWorkflowGeneration() > generation);
        // No connecting dialog while the user picks a device.
        rig.app->showGlobalConnectingDialog();
        // The lease is still held here, so this second attempt has to end hidden too; releasing it
        // earlier would void the check.
        QTRY_VERIFY(!rig.app->isConnectingDialogVisible());
        rig.app->mdnsDeviceProvider()->releaseManualDeviceSelectionLease(lease);
    }
};

// Remote text input against the simulator: claim, submit, cancel and a close from the device.
class RootRemoteInputTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Null while no dialog is open, which the waits below use as their test. Ask for it anew each
    // time instead of keeping the pointer, as the dialogs come and go during the test.
    RemoteInputDialog *dialogOf(RootRig &rig) { return static_cast<RemoteInputDialog *>(rig.app->remoteInputDialogView()); }

    QCoro::Task<> claimSubmitCancelBody()
    {
        RootRig rig;
        VH_CO_VERIFY(co_await connectRoot(rig, kInputHost, kInputSn));
        // A request on the device: the next cycle claims it and shows the dialog.
        m_sim->remote().addInputRequest(QStringLiteral("r1"), QStringLiteral("ab"));
        VH_CO_VERIFY(co_await waitFor([&] { return dialogOf(rig) != nullptr; }, 3s));
        // A missing id becomes an empty string, which the pattern on the next line refuses. Two
        // groups of lowercase hex digits joined by a hyphen pass, such as 1a2b-3c.
        const QString clientId = PreferencesUtils::instance().getString(QStringLiteral("remote_input_client_id")).value_or(QString());
        VH_CO_VERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]+-[0-9a-f]+$")).match(clientId).hasMatch());
        // The player must have recorded the claim under the same id that the preferences hold.
        VH_CO_COMPARE(m_sim->remote().inputs.at(0).claimedBy, clientId);
        VH_CO_COMPARE(dialogOf(rig)->text(), QStringLiteral("ab"));

        // A changed field refuses the text: the dialog stays with its error.
        m_sim->remote().inputs[0].fieldRevision = 7;
        // The dialog opened before the revision on the player became 7, so its text no longer fits
        // the field. Going back to 1 further down is what lets the same text through.
        dialogOf(rig)->setText(QStringLiteral("abc"));
        dialogOf(rig)->send();
        // The dialog is tested for null first, as it could have closed. Not being busy shows that
        // the answer is in, so the error belongs to this send.
        VH_CO_VERIFY(co_await waitFor([&] { return dialogOf(rig) && !dialogOf(rig)->isBusy() && dialogOf(rig)->isErrorShown(); }, 3s));
        // The request stays active after the refusal, which makes the second send possible.
        VH_CO_COMPARE(rig.app->activeRemoteInputRequestId(), std::optional<QString>(QStringLiteral("r1")));
        // Accepted: the device has the text and the dialog closes.
        m_sim->remote().inputs[0].fieldRevision = 1;
        // The text is not set again: abc has to survive the refusal in the dialog and arrive with
        // this send.
        dialogOf(rig)->send();
        // The view and the active request id must both be gone, or the next request would meet
        // leftovers of this one.
        VH_CO_VERIFY(co_await waitFor([&] { return dialogOf(rig) == nullptr && !rig.app->activeRemoteInputRequestId(); }, 3s));
        VH_CO_COMPARE(m_sim->remote().inputs.at(0).submittedText, QStringLiteral("abc"));

        // Cancel closes the request on the device.
        m_sim->remote().addInputRequest(QStringLiteral("r2"));
        VH_CO_VERIFY(co_await waitFor([&] { return dialogOf(rig) != nullptr; }, 3s));
        dialogOf(rig)->cancel();
        VH_CO_VERIFY(co_await waitFor([&] { return dialogOf(rig) == nullptr; }, 3s));
        // Closed with no text tells a cancel from a submit. The index is 1 because r1 stays in the
        // player's list after it was answered.
        VH_CO_VERIFY(m_sim->remote().inputs.at(1).closed);
        VH_CO_VERIFY(m_sim->remote().inputs.at(1).submittedText.isEmpty());

        // The device withdraws a shown request.
        m_sim->remote().addInputRequest(QStringLiteral("r3"));
        VH_CO_VERIFY(co_await waitFor([&] { return dialogOf(rig) != nullptr; }, 3s));
        // r3 is at index 2, after r1 and r2. The withdrawal is a second entry for it, copied,
        // marked closed and given the next cursor, so that it comes after everything the app has
        // already read.
        devicesim::SimRemote::InputRequest closing = m_sim->remote().inputs.at(2);
        closing.closed = true;
        closing.cursor = m_sim->remote().nextCursor++;
        m_sim->remote().inputs.append(closing);
        VH_CO_VERIFY(co_await waitFor([&] { return dialogOf(rig) == nullptr; }, 3s));

        // A lost connection removes any open dialog and restarts the cursor.
        m_sim->remote().addInputRequest(QStringLiteral("r4"));
        VH_CO_VERIFY(co_await waitFor([&] { return dialogOf(rig) != nullptr; }, 3s));
        // The request is still open on the player, so only the lost connection can take this
        // dialog away.
        co_await rig.app->mdnsDeviceProvider()->disconnectDevice();
        VH_CO_VERIFY(co_await waitFor([&] { return dialogOf(rig) == nullptr; }, 2s));
    }

private Q_SLOTS:
    // This player is started with httpRemoteInput, which the simulators of the other classes are
    // not given.
    void initTestCase() { m_sim = startSim(kInputHost, kInputSn, {QStringLiteral("httpRemoteInput")}); }

    void claimSubmitCancel() { VH_RUN_CORO(claimSubmitCancelBody()); }
};

// Network changes after the start-up: none -> Wi-Fi checks and restores the connection.
class RootConnectivityTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    QCoro::Task<> networkRestoredReconnectsBody()
    {
        RootRig rig;
        VH_CO_VERIFY(co_await connectRoot(rig, kNetHost, kNetSn));
        DeviceSettingsProvider *settings = rig.app->deviceSettingsProvider();
        // The first restore is expected to find settings in the cache, so they must be loaded
        // before the network goes. The observer comes after this wait and misses the start-up's
        // own reads.
        VH_CO_VERIFY(co_await waitFor([&] { return settings->deviceSettingsInfo() && !settings->isLoading(); }, 3s));
        SettingsReads reads(rig);
        rig.connectivity.report({ConnectivityKind::None});
        // The loss is awaited before Wi-Fi is reported, so that the root has handled none and sees
        // the next report as a restore.
        VH_CO_VERIFY(co_await waitFor([&] { return rig.logged(QStringLiteral("-> [ConnectivityResult.none]")); }, 2s));
        rig.connectivity.report({ConnectivityKind::Wifi});
        // The log line is awaited before the flag, because the flag is also down before the
        // restore begins and would end the wait too early.
        VH_CO_VERIFY(co_await waitFor([&] { return rig.logged(QStringLiteral("Network restored, checking HTTP main connection")); }, 3s));
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isReconnectInProgress(); }, 5s));
        VH_CO_VERIFY(rig.app->isHttpMainPathUsable());
        // The settings were cached: the restore reads none.
        VH_CO_VERIFY(!reads.ran(QStringLiteral("网络恢复")));
        // Lost meanwhile: the next restore reads them again.
        settings->mutableDeviceSettingsInfo().reset();
        rig.connectivity.report({ConnectivityKind::None});
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isReconnectInProgress(); }, 1s));
        rig.connectivity.report({ConnectivityKind::Wifi});
        // The log line shows that a read started for this reason, the value that it brought the
        // settings back; either alone would leave half of it unproved.
        VH_CO_VERIFY(co_await waitFor([&] { return reads.ran(QStringLiteral("网络恢复")) && settings->deviceSettingsInfo(); }, 6s));
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isReconnectInProgress(); }, 5s));
        // The same report twice is handled once.
        const int restored = int(std::count_if(rig.lines.cbegin(), rig.lines.cend(),
                                               [](const QString &l) { return l.contains(QStringLiteral("Network restored, attempting")); }));
        // Wi-Fi is already the current network, so no further restore may start: with two such
        // lines before, there must still be two afterwards.
        rig.connectivity.report({ConnectivityKind::Wifi});
        // Gives an unwanted restore time to be logged, as there is no event for nothing happening.
        co_await QCoro::sleepFor(50ms);
        VH_CO_COMPARE(int(std::count_if(rig.lines.cbegin(), rig.lines.cend(),
                                        [](const QString &l) { return l.contains(QStringLiteral("Network restored, attempting")); })),
                      restored);
        co_await rig.app->mdnsDeviceProvider()->disconnectDevice();
    }

    QCoro::Task<> dacSessionSkipsRestoreBody()
    {
        RootRig rig;
        rig.app->markUiReady(false);
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isFirstLaunch(); }, 3s));
        // Set before the network changes, so that the DAC session is already there when the
        // restore has to decide.
        rig.app->dacDeviceProvider()->setState(true, std::nullopt, true);
        rig.connectivity.report({ConnectivityKind::None});
        // Reported straight after the loss without a wait; Ethernet counts as a restored network
        // just as Wi-Fi does.
        rig.connectivity.report({ConnectivityKind::Ethernet});
        co_await QCoro::sleepFor(100ms);
        // The two lines mark how far the restore gets: it begins, but ends before the check of the
        // HTTP connection.
        VH_CO_VERIFY(rig.logged(QStringLiteral("Network restored, attempting to reconnect")));
        VH_CO_VERIFY(!rig.logged(QStringLiteral("Network restored, checking HTTP main connection")));
    }

    QCoro::Task<> delegatedReconnectGivesUpBody()
    {
        RootRig rig;
        rig.app->markUiReady(false);
        VH_CO_VERIFY(co_await waitFor([&] { return !rig.app->isFirstLaunch(); }, 3s));
        // A player that no longer answers: five attempts, then the target is dropped.
        const ServiceInfo gone{.name = QStringLiteral("Gone"), .address = QStringLiteral("127.0.0.129"), .port = 5000,
                               .sn = QStringLiteral("SIM-GONE")};
        rig.app->mdnsDeviceProvider()->onReconnectRequested(gone);
        // The longest wait of the file, because the attempts run one after the other. It has to
        // stay below the 30 seconds the slot gives the whole body.
        VH_CO_VERIFY(co_await waitFor([&] { return rig.logged(QStringLiteral("Delegate reconnect stopped after 5 attempts")); }, 25s));
        VH_CO_VERIFY(!rig.app->delegatedReconnectTarget());
        // Counted after the stop was logged, so exactly five lines mean that no sixth attempt
        // began.
        VH_CO_COMPARE(int(std::count_if(rig.lines.cbegin(), rig.lines.cend(),
                                        [](const QString &l) { return l.contains(QStringLiteral("Delegate reconnect started")); })),
                      5);
        // The player at its new address: one attempt connects and the target is dropped.
        ServiceInfo moved = gone;
        // Only the address and sn change, to those of the running simulator; the name and port are
        // kept from the player that did not answer.
        moved.address = kNetHost;
        moved.sn = kNetSn;
        rig.app->mdnsDeviceProvider()->onReconnectRequested(moved);
        VH_CO_VERIFY(co_await waitFor([&] { return rig.app->isHttpMainPathUsable() && !rig.app->delegatedReconnectTarget(); }, 5s));
        // The five failures before must not weigh on the new target, and a success leaves the
        // counter at zero.
        VH_CO_COMPARE(rig.app->delegatedReconnectAttempts(), 0);
        co_await rig.app->mdnsDeviceProvider()->disconnectDevice();
    }

private Q_SLOTS:
    void initTestCase() { m_sim = startSim(kNetHost, kNetSn); }
    // Each refused attempt waits out the connection manager's own probe, so this one runs longer.
    void delegatedReconnectGivesUp()
    {
        // Calls the runner directly to pass a limit of its own, in milliseconds, which the macro
        // used by the other slots does not take here.
        vhtest::runCoro([&]() -> QCoro::Task<> { return delegatedReconnectGivesUpBody(); }, 30000);
    }
    // QtTest runs this before each test. Without it, the tests that save no device would start
    // with the one networkRestoredReconnects left behind and connect to it.
    void init() { PreferencesUtils::instance().clearLastConnectedDevice(); }

    void networkRestoredReconnects() { VH_RUN_CORO(networkRestoredReconnectsBody()); }
    void dacSessionSkipsRestore() { VH_RUN_CORO(dacSessionSkipsRestoreBody()); }
};

VH_TEST_CLASS(RootLifecycleTest)
VH_TEST_CLASS(RootConnectingDialogTest)
VH_TEST_CLASS(RootRemoteInputTest)
VH_TEST_CLASS(RootConnectivityTest)
#include "root_reactions_test.moc"
