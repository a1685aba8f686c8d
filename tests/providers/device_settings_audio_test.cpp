/*
 * Runs DeviceSettingsProvider against a simulated player and checks its audio side: status reads,
 * input, output and gain changes, and when and how a volume leaves. One SettingsRig is shared by
 * the whole class; it holds the simulator, the provider, a hand-moved clock and records of pauses
 * and delayed calls. The slot run before each test puts the simulator back to its defaults and
 * builds a new provider. Most tests then change the simulator's state or plant a fault, call the
 * provider, and compare its cached values with the requests that arrived.
 */
#include "device_settings_test_support.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

using namespace settingstest;

namespace {

// The command tests use another loopback host, so the two simulators do not share an endpoint.
const QString kDeviceSettingsAudioHost = QStringLiteral("127.0.0.246");

// The provider's texts are compared in full, so a change of wording there has to be repeated here.
// In order they stand for: output unknown, DSD output, unsupported format, digital fixed volume,
// pass-through output, pass-through state unknown.
const QString kNoOutput = QStringLiteral("无法获取音频输出口信息，请稍后再试");
const QString kDsd = QStringLiteral("当前 DSD 输出方式不支持本机调音量，请使用后级设备调节音量");
const QString kFormat = QStringLiteral("当前音频格式不支持本机调音量，请使用后级设备调节音量");
const QString kFixed = QStringLiteral("当前为数字固定音量模式，请使用后级设备调节音量");
const QString kDirect = QStringLiteral("当前音频输出口处于音频直通模式，无法调节音量");
const QString kNoDirectState = QStringLiteral("无法获取音频直通状态，请稍后再试");

devicesim::Fault slowOnce(int ms)
{
    devicesim::Fault fault = devicesim::Fault::delayedHead(ms);
    // The fault is spent after one request, so later requests in the same test are answered at
    // normal speed.
    fault.remaining = 1;
    return fault;
}

// Both values are strings on different scales: the current volume is the screen's number, the
// limit is in dB. The screen's number less 64 gives the dB value, so a limit of "-23" means a
// ceiling of 41.
json volumeState(const char *volume, const char *limit)
{
    json j;
    j["currentVolume"] = volume;
    j["maxVolumeLimit"] = limit;
    return j;
}

// A command without volume_value reads as "none", which makes the comparison fail with a readable
// text instead of throwing on a missing key.
QString sentVolume(const json &command) { return QString::fromStdString(command.value("volume_value", std::string("none"))); }

} // namespace

// Audio status reads, route and gain changes with the device's confirmation, and the volume
// rules (lock reasons, limit, repeat filter, label).
class DeviceSettingsAudioTest : public QObject {
    Q_OBJECT
    SettingsRig rig;

    // Fetches the provider anew at every use because init() replaces it; a reference kept from one
    // test to the next would dangle.
    DeviceSettingsProvider &p() { return *rig.provider; }
    // Counts since the last clearRequests(), so with the reset in init() it starts at zero for
    // each test.
    int statusReads() const { return int(rig.requests(QStringLiteral("/settings/audio/status")).size()); }

private Q_SLOTS:
    // If this check fails, Qt Test skips the test functions, so none of them meets a rig without a
    // simulator.
    void initTestCase() { QVERIFY(rig.start(kDeviceSettingsAudioHost, devicesim::SimSeries::allInOne)); }
    void cleanupTestCase() { rig.shutdown(); }

    // Qt Test calls this before each test function and before each data row of volumeRule.
    void init()
    {
        // The old connection is dropped before the simulator is reset, so it cannot carry the new
        // state into the old provider. Before the first provider exists there may be no socket
        // yet.
        if (rig.ws)
            rig.ws->disconnect();
        rig.sim->http().clearFaults();
        rig.sim->http().clearRequests();
        // Tests leave their changes behind: routeSwitchRules ends with unconfirmedRoutes set, and
        // outputGain then expects a confirmed change. One test also switches the series, so it is
        // named here again.
        rig.state().reset(devicesim::SimSeries::allInOne);
        rig.httpUsable = true;
        rig.sleeps.clear();
        rig.scheduledDelays.clear();
        rig.scheduled.clear();
        // Comes last, so that the new provider starts on a rig that is already reset.
        rig.makeProvider();
    }

    void volumeRule_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<bool>("canAdjust");
        QTest::addColumn<QString>("message");
        QTest::newRow("no output yet") << QByteArray("{}") << false << kNoOutput;
        // Reason 2 is judged before the kind of output, so it locks an analog port as well.
        QTest::newRow("DSD lock even on an analog output") << QByteArray(R"({"currentAudioOutput":"xlr_rca","volumeLockReason":2})") << false << kDsd;
        QTest::newRow("analog, format lock") << QByteArray(R"({"currentAudioOutput":"speaker","volumeLockReason":3})") << false << kFormat;
        // Reason 1 concerns digital outputs, so here it also cancels canAdjustVolume false. The
        // same flag without a reason does block, as the "not adjustable" row shows.
        QTest::newRow("analog, fixed-volume lock") << QByteArray(R"({"currentAudioOutput":"xlr_rca","volumeLockReason":1,"canAdjustVolume":false})") << true << QString();
        // Pure digital output explains the fixed volume, which is then ignored on an analog port;
        // without it the fixed volume row below is locked. The upper-case name shows that port
        // names match without regard to case.
        QTest::newRow("analog, pure digital on") << QByteArray(R"({"currentAudioOutput":"XLR_RCA","digitalFixedVolumeEnabled":true,"fixedVolume":true})") << true << QString();
        QTest::newRow("analog, not adjustable") << QByteArray(R"({"currentAudioOutput":"headphone_amp","canAdjustVolume":false})") << false << kFormat;
        // The flag arrives as text here and has to count as a boolean all the same.
        QTest::newRow("analog, fixed volume") << QByteArray(R"({"currentAudioOutput":"headphone_amp","fixedVolume":"true"})") << false << kFormat;
        QTest::newRow("analog") << QByteArray(R"({"currentAudioOutput":"speaker"})") << true << QString();
        // AMP1 is not an output name used in the other rows, so its kind comes from the uiType of
        // the port entry. The nested input/output form of the status must be understood too.
        QTest::newRow("analog by port type") << QByteArray(R"({"input":{},"output":{"current":"AMP1","ports":[{"id":"AMP1","uiType":"Speaker"}]}})") << true << QString();
        // The pure digital switch outranks canAdjustVolume true on a digital port.
        QTest::newRow("digital, pure digital on") << QByteArray(R"({"currentAudioOutput":"COAX","digitalFixedVolumeEnabled":true,"canAdjustVolume":true})") << false << kFixed;
        QTest::newRow("digital, adjustable") << QByteArray(R"({"currentAudioOutput":"COAX","canAdjustVolume":true})") << true << QString();
        // The reason picks the message: this row and the next both refuse on the same false flag,
        // but without reason 1 the text speaks of pass-through.
        QTest::newRow("digital, fixed-volume lock") << QByteArray(R"({"currentAudioOutput":"COAX","canAdjustVolume":false,"volumeLockReason":1})") << false << kFixed;
        QTest::newRow("digital, pass-through") << QByteArray(R"({"currentAudioOutput":"COAX","canAdjustVolume":false})") << false << kDirect;
        // No flag at all counts as a refusal with its own text, not as permission.
        QTest::newRow("digital, nothing known") << QByteArray(R"({"currentAudioOutput":"COAX"})") << false << kNoDirectState;
        QTest::newRow("digital, direct") << QByteArray(R"({"currentAudioOutput":"COAX","isAudioDirect":true})") << false << kDirect;
        QTest::newRow("digital, not direct") << QByteArray(R"({"currentAudioOutput":"COAX","isAudioDirect":false})") << true << QString();
    }
    void volumeRule()
    {
        QFETCH(QByteArray, state);
        QFETCH(bool, canAdjust);
        QFETCH(QString, message);
        // The status goes straight into the provider, so a row tests the rule alone, with no
        // request in between.
        p()._applyAudioStatusData(json::parse(state.toStdString()));
        const VolumeAdjustCheck check = p().checkCanAdjustVolumeSync();
        QCOMPARE(check.canAdjust, canAdjust);
        // A missing message and an empty one count as equal; the adjustable rows expect either.
        QCOMPARE(check.message.value_or(QString()), message);
    }

    // A request past the limit shows and plays the ceiling; below it the value itself.
    void volumeLimit() { VH_RUN_CORO(volumeLimitBody()); }
    // Qt Test runs private slots that return void, so this task-returning body is not taken for a
    // test of its own. The wrapper above it is the test.
    QCoro::Task<> volumeLimitBody()
    {
        p()._applyAudioStatusData(volumeState("20", "-23"));
        p().updateDeviceVolume(true, 41);
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.commandCount() == 1; }));
        VH_CO_COMPARE(sentVolume(rig.lastCommand()), QStringLiteral("-23"));
        // The screen keeps its own scale: 41 is shown while 41 - 64 = -23 is sent.
        VH_CO_COMPARE(p().currentVolume(), std::optional<QString>(QStringLiteral("41")));

        p().updateDeviceVolume(true, 20);
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.commandCount() == 2; }));
        // Moves the clock past the repeat window, so the 41 that 50 is cut down to cannot be
        // dropped as a repeat of the first one.
        rig.nowMs += 1000;
        p().updateDeviceVolume(true, 50);
        // Checked before any wait: the shown value is capped in the call itself and never jumps to
        // 50 first.
        VH_CO_COMPARE(p().currentVolume(), std::optional<QString>(QStringLiteral("41")));
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.commandCount() == 3; }));
        VH_CO_COMPARE(sentVolume(rig.lastCommand()), QStringLiteral("-23"));
        VH_CO_COMPARE(rig.state().volume, 41);

        // Shown only: nothing leaves.
        p().updateDeviceVolume(false, 10);
        VH_CO_COMPARE(p().currentVolume(), std::optional<QString>(QStringLiteral("10")));
        // That nothing is sent can be seen only by waiting. These are real milliseconds, in which
        // a stray command could still arrive; the rig's clock stands still.
        co_await QCoro::sleepFor(milliseconds(30));
        VH_CO_COMPARE(rig.commandCount(), 3);
    }

    // One command per value within 250 ms.
    void volumeRepeatFilter() { VH_RUN_CORO(volumeRepeatFilterBody()); }
    QCoro::Task<> volumeRepeatFilterBody()
    {
        p().updateDeviceVolume(true, 30);
        // The fraction is cut off before the comparison, so 30.9 is the same value as 30.
        p().updateDeviceVolume(true, 30.9);
        // Exactly 250 ms still falls inside the window. One more millisecond, 251 after the first
        // send, lets the value out, which also shows that a dropped repeat does not start the
        // window again.
        rig.nowMs += 250;
        p().updateDeviceVolume(true, 30);
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.commandCount() == 1; }));
        rig.nowMs += 1;
        p().updateDeviceVolume(true, 30);
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.commandCount() == 2; }));
        co_await QCoro::sleepFor(milliseconds(30));
        VH_CO_COMPARE(rig.commandCount(), 2);
    }

    // A drag against a player that applies the first command late: nothing else goes out while it
    // is in flight, the values between are dropped, and the newest is what the player ends on.
    void volumeDragKeepsOrder() { VH_RUN_CORO(volumeDragKeepsOrderBody()); }
    QCoro::Task<> volumeDragKeepsOrderBody()
    {
        // The player holds the first command for 800 ms, far longer than the roughly 60 ms of
        // dragging that follow, so 35 and 40 both arrive at the provider during the flight.
        devicesim::Fault late = devicesim::Fault::delayedHandling(800);
        late.remaining = 1;
        rig.sim->setFault(QStringLiteral("/settings/command"), late);
        p().updateDeviceVolume(true, 30);
        // The pause lets the event loop run between two values, as in a real drag; back-to-back
        // calls would give the first command no chance to leave.
        co_await QCoro::sleepFor(milliseconds(20));
        p().updateDeviceVolume(true, 35);
        co_await QCoro::sleepFor(milliseconds(20));
        p().updateDeviceVolume(true, 40);
        co_await QCoro::sleepFor(milliseconds(20));
        VH_CO_COMPARE(rig.commandCount(), 1);
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.commandCount() == 2; }));
        // 40 - 64 = -24, so the second command carries the newest value and 35 was never sent.
        VH_CO_COMPARE(sentVolume(rig.lastCommand()), QStringLiteral("-24"));
        // A command is counted on arrival, which can be before the player applies it, so the
        // volume needs its own wait.
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.state().volume == 40; }));
        co_await QCoro::sleepFor(milliseconds(50));
        VH_CO_COMPARE(rig.commandCount(), 2);
        VH_CO_COMPARE(rig.state().volume, 40);

        // The flight has ended: the next value goes out at once.
        p().updateDeviceVolume(true, 20);
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.commandCount() == 3; }));
    }

    // The label follows the device's display mode through the one volume formatter.
    void volumeLabel() { VH_RUN_CORO(volumeLabelBody()); }
    QCoro::Task<> volumeLabelBody()
    {
        // Before any settings are read there is no volume or display mode to build a label from.
        VH_CO_VERIFY(!p().volumeLabel());
        co_await p().refreshSettings();
        VH_CO_COMPARE(p().volumeLabel(), std::optional<QString>(QStringLiteral("-24 dB")));
        // This changes the simulator alone; the provider learns of it with the next refresh. The
        // same volume 40 then reads "40" instead of 40 - 64 = -24 dB.
        rig.state().groups["audio"]["volume_show_mode"] = 1;
        co_await p().refreshSettings();
        VH_CO_COMPARE(p().volumeLabel(), std::optional<QString>(QStringLiteral("40")));
    }

    void singleFlightRead() { VH_RUN_CORO(singleFlightReadBody()); }
    QCoro::Task<> singleFlightReadBody()
    {
        // The delay keeps the first read open while the second call is made, so the second has a
        // running read to join.
        rig.sim->setFault(QStringLiteral("/settings/audio/status"), slowOnce(100));
        auto first = p().requestAudioStatus();
        auto second = p().requestAudioStatus();
        // Each result is awaited into its own variable; two co_await in one && would leave the
        // second task unawaited if the first gave false.
        const bool a = co_await first;
        const bool b = co_await second;
        VH_CO_VERIFY(a && b);
        VH_CO_COMPARE(statusReads(), 1);
        // Only a running read is shared. Once it has ended, a new call asks the device again.
        const bool again = co_await p().requestAudioStatus();
        VH_CO_VERIFY(again);
        VH_CO_COMPARE(statusReads(), 2);

        rig.httpUsable = false;
        const bool offline = co_await p().requestAudioStatus();
        VH_CO_VERIFY(!offline);
        VH_CO_COMPARE(statusReads(), 2);
    }

    // USB-B plays through the line output: the input switch ends with that output switch.
    void usbBInputSwitchesTheOutput() { VH_RUN_CORO(usbBInputSwitchesTheOutputBody()); }
    QCoro::Task<> usbBInputSwitchesTheOutputBody()
    {
        co_await p().refreshSettings();
        const bool ok = co_await p().updateAudioInputPort(QStringLiteral("usb_b"));
        VH_CO_VERIFY(ok);
        VH_CO_COMPARE(rig.state().input, QStringLiteral("usb_b"));
        VH_CO_COMPARE(rig.state().output, QStringLiteral("XLR_RCA"));
        // The rig records the provider's pauses. The whole list is compared, so an added, missing
        // or reordered pause fails, and the refresh before it must not pause at all.
        VH_CO_COMPARE(rig.sleeps, (QList<milliseconds>{milliseconds(500), milliseconds(200)}));
        VH_CO_COMPARE(p().currentAudioOutput(), std::optional<QString>(QStringLiteral("XLR_RCA")));
        VH_CO_COMPARE(p().deviceSettingsInfo()->data.inout.text("input"), std::optional<QString>(QStringLiteral("usb_b")));
        VH_CO_VERIFY(!p().pendingAudioInput() && !p().pendingAudioOutput());

        // The line output refused: the input changed, yet the switch reports failure.
        const bool back = co_await p().updateAudioInputPort(QStringLiteral("optical"));
        VH_CO_VERIFY(back);
        // Set behind the provider's back, so the line output has to be requested once more. The
        // test relies on entry 2 of the port list being that output.
        rig.state().output = QStringLiteral("speaker");
        rig.state().outputPorts[2].available = false;
        const bool refused = co_await p().updateAudioInputPort(QStringLiteral("usb_b"));
        VH_CO_VERIFY(!refused);
        // The input is not rolled back when the output step fails, and both pending marks are
        // cleared even so.
        VH_CO_COMPARE(rig.state().input, QStringLiteral("usb_b"));
        VH_CO_COMPARE(p().errorMessage(), std::optional<QString>(QStringLiteral("设备未确认输出通道切换")));
        VH_CO_VERIFY(!p().pendingAudioInput() && !p().pendingAudioOutput());
    }

    void routeSwitchRules() { VH_RUN_CORO(routeSwitchRulesBody()); }
    QCoro::Task<> routeSwitchRulesBody()
    {
        // While an input switch runs no other route change starts.
        rig.sim->setFault(QStringLiteral("/settings/audio/input"), slowOnce(100));
        // The task is kept and awaited later. It has already run up to its first wait, so the
        // pending input is visible on the next line.
        auto input = p().updateAudioInputPort(QStringLiteral("coaxial"));
        VH_CO_COMPARE(p().pendingAudioInput(), std::optional<QString>(QStringLiteral("coaxial")));
        const bool output = co_await p()._updateAudioOutputPort(QStringLiteral("speaker"));
        VH_CO_VERIFY(!output);
        const bool second = co_await p().updateAudioInputPort(QStringLiteral("optical"));
        VH_CO_VERIFY(!second);
        const bool first = co_await input;
        VH_CO_VERIFY(first);
        // The output change was turned away before a request was made, not by the device.
        VH_CO_COMPARE(rig.requests(QStringLiteral("/settings/audio/output")).size(), qsizetype(0));

        // The device accepts but never confirms.
        rig.state().unconfirmedRoutes = true;
        const bool unconfirmedInput = co_await p().updateAudioInputPort(QStringLiteral("optical"));
        VH_CO_VERIFY(!unconfirmedInput);
        VH_CO_COMPARE(p().errorMessage(), std::optional<QString>(QStringLiteral("设备未确认输入通道切换")));
        const bool unconfirmedOutput = co_await p()._updateAudioOutputPort(QStringLiteral("HEADPHONE_AMP"));
        VH_CO_VERIFY(!unconfirmedOutput);
        VH_CO_COMPARE(p().errorMessage(), std::optional<QString>(QStringLiteral("设备未确认输出通道切换")));
        // The refused port does not stay in the cache; the provider still shows the output that
        // the device reports.
        VH_CO_COMPARE(p().currentAudioOutput(), std::optional<QString>(QStringLiteral("speaker")));
    }

    void outputGain() { VH_RUN_CORO(outputGainBody()); }
    QCoro::Task<> outputGainBody()
    {
        // 14 is beyond the accepted range and stops before any request, while 3 and 5 below are
        // let through.
        const bool outOfRange = co_await p().updateAudioOutputGain(14);
        VH_CO_VERIFY(!outOfRange);
        VH_CO_COMPARE(rig.requests(QStringLiteral("/settings/audio/gain")).size(), qsizetype(0));
        const bool read = co_await p().requestAudioStatus();
        VH_CO_VERIFY(read);
        const bool ok = co_await p().updateAudioOutputGain(3);
        VH_CO_VERIFY(ok);
        VH_CO_COMPARE(rig.state().gainDb, 3);
        VH_CO_COMPARE(p().outputGainDb(), std::optional<qint64>(3));
        VH_CO_VERIFY(!p().isUpdatingOutputGain());
        rig.state().unconfirmedRoutes = true;
        const bool unconfirmed = co_await p().updateAudioOutputGain(5);
        VH_CO_VERIFY(!unconfirmed);
        VH_CO_COMPARE(p().errorMessage(), std::optional<QString>(QStringLiteral("设备未确认输出增益设置")));
        // The busy mark has to be cleared on failure as well as on success.
        VH_CO_VERIFY(!p().isUpdatingOutputGain());
    }

    // Without the digital volume control only D2P plays; a sent mode re-reads 300 ms later.
    void dsdModeAndDelayedReread() { VH_RUN_CORO(dsdModeAndDelayedRereadBody()); }
    QCoro::Task<> dsdModeAndDelayedRereadBody()
    {
        // Replaces the series chosen by init(); the refresh after it lets the provider see the new
        // device.
        rig.state().reset(devicesim::SimSeries::networkPlayer);
        co_await p().refreshSettings();
        // Mode 0 is turned down locally: the cached mode stays "1" and no later read is planned.
        p().updateDsdOutputMode(QStringLiteral("USB_DAC"), 0);
        VH_CO_COMPARE(p().dsdOutputMode(), std::optional<QString>(QStringLiteral("1")));
        VH_CO_VERIFY(rig.scheduledDelays.isEmpty());

        p().updateDsdOutputMode(QStringLiteral("USB_DAC"), 1);
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.commandCount() == 1; }));
        VH_CO_COMPARE(QString::fromStdString(rig.lastCommand()["dsd_output"].get<std::string>()), QStringLiteral("D2P"));
        VH_CO_COMPARE(rig.scheduledDelays, (QList<milliseconds>{milliseconds(300)}));
        // The refresh has already read the status, so the delayed read is counted from here. The
        // rig holds scheduled calls until runScheduled(), so no real 300 ms pass.
        const int before = statusReads();
        rig.runScheduled();
        VH_CO_VERIFY(co_await waitUntil([&] { return statusReads() == before + 1; }));

        // Pure digital output on a digital port locks the volume; lock reasons from the signal stay.
        co_await p().requestAudioStatus();
        // Makes the current output a digital port without a socket; on an analog one the pure
        // digital switch would not lock the volume.
        p()._handleWebSocketMessage(QStringLiteral("currentAudioOutput:USB_DAC"));
        p().modifyDigitalSignalVolumeControlStatus(true);
        // Read right after the call, so the provider has to set the three lock values itself and
        // not wait for the device.
        VH_CO_COMPARE(p().canAdjustVolume(), std::optional<bool>(false));
        VH_CO_COMPARE(p().fixedVolume(), std::optional<bool>(true));
        VH_CO_COMPARE(p().volumeLockReason(), std::optional<qint64>(1));
        p().modifyDigitalSignalVolumeControlStatus(false);
        VH_CO_COMPARE(p().volumeLockReason(), std::optional<qint64>(0));
        VH_CO_COMPARE(p().canAdjustVolume(), std::optional<bool>(true));
    }

    // The volume query falls back to the WebSocket only when the HTTP read failed.
    void volumeQueryFallsBackToTheWebSocket() { VH_RUN_CORO(volumeQueryFallsBackToTheWebSocketBody()); }
    QCoro::Task<> volumeQueryFallsBackToTheWebSocketBody()
    {
        co_await p().queryCurrentVolumeAboutInfo();
        VH_CO_COMPARE(p().currentVolume(), std::optional<QString>(QStringLiteral("40")));
        const bool up = co_await rig.ws->connect(rig.wsUrl());
        VH_CO_VERIFY(up);
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.sim->webSocketClients() == 1; }));
        // The connect starts a settings read; let it land first.
        VH_CO_VERIFY(co_await waitUntil([this] { return p().deviceSettingsInfo().has_value() && !p().isLoading(); }));
        // This fault has no limit on its count, so the HTTP read fails for both queries below.
        rig.sim->setFault(QStringLiteral("/settings/audio/status"), devicesim::Fault::withStatus(500));
        // Differs from the 40 read earlier, so a leftover value cannot pass for the answer.
        rig.state().volume = 33;
        co_await p().queryCurrentVolumeAboutInfo();
        // The failed read empties the old value first; the number that appears next comes with the
        // WebSocket reply.
        VH_CO_VERIFY(!p().currentVolume());
        VH_CO_VERIFY(co_await waitUntil([this] { return p().currentVolume() == QStringLiteral("33"); }));
        rig.state().volume = 34;
        co_await p().refreshCurrentVolumeAboutInfo();
        VH_CO_VERIFY(co_await waitUntil([this] { return p().currentVolume() == QStringLiteral("34"); }));
        // One frame for each of the two queries made under the fault.
        VH_CO_COMPARE(rig.wsFrames().filter(QStringLiteral("queryCurrentVolumeAboutInfo")).size(), qsizetype(2));
    }
};

VH_TEST_CLASS(DeviceSettingsAudioTest)
#include "device_settings_audio_test.moc"
