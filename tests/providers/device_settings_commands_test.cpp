/*
 * Checks the commands that DeviceSettingsProvider sends to a simulated player: the exact JSON, the
 * player's state afterwards, and what the provider caches or reports. A table pairs each provider
 * call with its expected command and a test on the simulator's state, and one test walks through
 * it on a single provider. The others cover the choice of link, HTTP with the WebSocket behind it,
 * calls that must send nothing, and settings that count as changed after a re-read. As the rig is
 * shared, state, faults and request records are reset before each test.
 */
#include "device_settings_test_support.h"

#include "sim_remote_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

using namespace settingstest;
using devicesim::SimSettings;

namespace {

const QString kDeviceSettingsCommandsHost = QStringLiteral("127.0.0.244");

// Builds the full command for an exact comparison. The braces at the call sites form a JSON object
// because every inner pair starts with a string.
json cmd(const char *operate, json values)
{
    json c;
    c["type"] = "changeDevicesSettings";
    c["operate"] = operate;
    // The values go next to type and operate at the top level, not into an object of their own.
    for (const auto &[k, v] : values.items())
        c[k] = v;
    return c;
}

// One row of the table: the call to make, the command it must send and the state it must leave in
// the player.
struct CommandCase {
    const char *name;
    std::function<void(DeviceSettingsProvider &)> act;
    // Holds the value as sent, which often differs from the argument: volume 30.7 leaves as "-34"
    // (30 - 64), OTG mode "Device" as "USB", language 3 as the text "3", and display mode 2 as 0.
    json expected;
    // Looks at what the player made of the command, which can differ again: a max volume sent as
    // "23" is stored as -23. The reference is not const because the lookups use operator[].
    std::function<bool(SimSettings &)> applied;
};

// Every operate of the channel: the command as it leaves and the player's state after it.
QList<CommandCase> commandCases()
{
    using P = DeviceSettingsProvider;
    // The explicit json & return type avoids copying a whole group. The rows capture this lambda
    // by value, so they stay usable after commandCases() has returned.
    auto g = [](SimSettings &s, const char *group) -> json & { return s.groups[group]; };
    return {
        {"filter", [](P &p) { p.updateDigitalFilterMode(5); }, cmd("changeNumFilterMode", {{"changeNumFilterMode", 5}}),
         [](SimSettings &s) { return s.numFilter == 5; }},
        {"pure digital", [](P &p) { p.modifyDigitalSignalVolumeControlStatus(true); },
         cmd("modifyDigitalSignalVolumeControlStatus", {{"modifyDigitalSignalVolumeControlStatus", true}}),
         [](SimSettings &s) { return s.digitalFixedVolume; }},
        {"dsd", [](P &p) { p.updateDsdOutputMode(QStringLiteral("USB_DAC"), 2); },
         cmd("setAudioDSDOutput", {{"output_type", "USB_DAC"}, {"dsd_output", "DOP"}}), [](SimSettings &s) { return s.dsdOutputMode == 2; }},
        {"volume", [](P &p) { p.updateDeviceVolume(true, 30.7); }, cmd("changeVolume", {{"volume_value", "-34"}, {"direction", ""}}),
         [](SimSettings &s) { return s.volume == 30; }},
        {"name", [](P &p) { p.updateDeviceName(QStringLiteral("Kitchen")); }, cmd("modifyDeviceName", {{"modifyDeviceName", "Kitchen"}}),
         [g](SimSettings &s) { return g(s, "about")["device_name"] == "Kitchen"; }},
        {"otg", [](P &p) { p.updateOtgMode(QStringLiteral("Device")); }, cmd("changeOtgMode", {{"changeOtgMode", "USB"}}),
         [g](SimSettings &s) { return g(s, "common")["otgmode"] == "Device"; }},
        {"time", [](P &p) { p.updateSystemTime(7, 5); }, cmd("changeSystemTime", {{"changeHour", 7}, {"changeMinute", 5}}),
         [g](SimSettings &s) { return g(s, "common")["time_now"] == "07:05"; }},
        {"date", [](P &p) { p.updateSystemDate(2026, 4, 9); },
         cmd("changeSystemDate", {{"changeYear", 2026}, {"changeMonth", 4}, {"changeDayOfMonth", 9}}),
         [g](SimSettings &s) { return g(s, "common")["data_now"] == "2026-04-09"; }},
        {"auto time", [](P &p) { p.updateAutoSetTime(false); }, cmd("changeAutoSettingTime", {{"changeAutoSettingTime", false}}),
         [g](SimSettings &s) { return g(s, "common")["auto_time"] == 0; }},
        {"time zone", [](P &p) { p.updateTimeZone(QStringLiteral("Tokyo"), QStringLiteral(" Asia/Tokyo ")); },
         cmd("changeTimeZone", {{"changeTimeZone", "Tokyo"}, {"changeTimeZoneId", "Asia/Tokyo"}}),
         [g](SimSettings &s) { return g(s, "common")["time_zone_id"] == "Asia/Tokyo"; }},
        {"language", [](P &p) { p.updateLanguage(3, QStringLiteral("Deutsch")); }, cmd("changeLanguage", {{"changeLanguage", "3"}}),
         [g](SimSettings &s) { return g(s, "common")["language"] == "Deutsch"; }},
        {"hdmi", [](P &p) { p.updateHdmiResolution(2, QStringLiteral("4K")); }, cmd("changeHdmiResolution", {{"changeHdmiResolution", 2}}),
         [g](SimSettings &s) { return g(s, "display")["current_hdmi_resolution"] == "4K"; }},
        {"standby", [](P &p) { p.updateScreenTimeOut(30000); }, cmd("changeScreenTimeOutTime", {{"changeScreenTimeOutTime", 30000}}),
         [g](SimSettings &s) { return g(s, "display")["stand_by_time"] == 30000; }},
        {"brightness", [](P &p) { p.updateDeviceBrightness(55); }, cmd("changeBrightness", {{"changeBrightness", 55}}),
         [g](SimSettings &s) { return g(s, "display")["brightness"] == 55; }},
        {"raw volume display", [](P &p) { p.updateVolumeDisplayMode(1); }, cmd("changeVolumeMode", {{"changeVolumeShowMode", 1}}),
         [g](SimSettings &s) { return g(s, "audio")["volume_show_mode"] == 1; }},
        {"other display mode is dB", [](P &p) { p.updateVolumeDisplayMode(2); }, cmd("changeVolumeMode", {{"changeVolumeShowMode", 0}}),
         [g](SimSettings &s) { return g(s, "audio")["volume_show_mode"] == 0; }},
        {"single song", [](P &p) { p.updateAddSingleSongToList(true); }, cmd("changeAddSingleSongToList", {{"changeAddSingleSongToList", true}}),
         [g](SimSettings &s) { return g(s, "audio")["add_single_song_to_list"] == true; }},
        {"jump with play", [](P &p) { p.updateJumpWithPlay(false); }, cmd("changeJumpWithPlay", {{"changeJumpWithPlay", false}}),
         [g](SimSettings &s) { return g(s, "audio")["jump_with_play"] == false; }},
        {"mute", [](P &p) { p.updateOutputMute(true); }, cmd("changeOutputMute", {{"changeOutputMute", true}}),
         [g](SimSettings &s) { return g(s, "audio")["volume_reset"] == true; }},
        {"vu meter", [](P &p) { p.updateVuMeterAlgorithm(QStringLiteral(" Analog ")); },
         cmd("changeVuMeterAlgorithm", {{"changeVuMeterAlgorithm", "analog"}}),
         [g](SimSettings &s) { return g(s, "audio")["vu_meter_algorithm"] == "analog"; }},
        {"queue size", [](P &p) { p.updatePlayListMaxNum(2000); }, cmd("playListMaxNum", {{"playListMaxNum", 2000}}),
         [g](SimSettings &s) { return g(s, "audio")["play_list_max_num"] == "2000"; }},
        {"fixed sampling", [](P &p) { p.updateDecoderNumFilterMode(QStringLiteral("PCM_96000")); },
         cmd("changeFixSamplingOutput", {{"changeFixSamplingOutput", "PCM_96000"}}),
         [g](SimSettings &s) { return g(s, "dsd")["fix_sampling_output"] == "PCM_96000"; }},
        {"max volume", [](P &p) { p.updateMaxVolume(QStringLiteral("23")); }, cmd("changeMaxVolume", {{"changeMaxVolume", "23"}}),
         [](SimSettings &s) { return s.maxVolumeLimit == -23; }},
        {"remember", [](P &p) { p.updateRememberPlay(false); }, cmd("changeRememberPlay", {{"changeRememberPlay", false}}),
         [g](SimSettings &s) { return g(s, "audio")["remember"] == false; }},
        {"folder jump", [](P &p) { p.updateFileJumpSong(true); }, cmd("changeFileJumpSong", {{"changeFileJumpSong", true}}),
         [g](SimSettings &s) { return g(s, "audio")["jump"] == true; }},
        {"screen saver", [](P &p) { p.updateScreenSaverStyle(3); }, cmd("changeScreenSaverStyle", {{"changeScreenSaverStyle", 3}}),
         [g](SimSettings &s) { return g(s, "display")["screen_saver_style"] == 3; }},
    };
}

// Puts the command that was really sent behind the row's name, so a failed comparison shows the
// difference at once.
QByteArray caseFailure(const CommandCase &c, const json &sent) { return QByteArray(c.name) + ' ' + QByteArray::fromStdString(sent.dump()); }

// Pairs the name London with another zone's id, to show that a zone change is recognized by its
// id.
json belfastCommand() { return cmd("changeTimeZone", {{"changeTimeZone", "London"}, {"changeTimeZoneId", "Europe/Belfast"}}); }

json brightnessCommand(int value) { return cmd("changeBrightness", {{"changeBrightness", value}}); }

// Four different numbers, so that swapped channels would show up.
json colorCommand()
{
    return cmd("changeAmbientLightColor", {{"ambientLightRed", 10}, {"ambientLightGreen", 20}, {"ambientLightBlue", 30}, {"ambientLightBrightness", 40}});
}

} // namespace

// The settings command channel: every operate, HTTP first with the WebSocket as fallback,
// the conditions of each operation, the HTTP-only settings with their confirmation, and the
// WebSocket-only messages.
class DeviceSettingsCommandsTest : public QObject {
    Q_OBJECT
    SettingsRig rig;

    DeviceSettingsProvider &p() { return *rig.provider; }
    // Waits for both ends: the client's own success and the simulator counting one client. A
    // failed connect returns false at once without the second wait.
    QCoro::Task<bool> connectWebSocket()
    {
        const bool ok = co_await rig.ws->connect(rig.wsUrl());
        co_return ok && co_await waitUntil([this] { return rig.sim->webSocketClients() == 1; });
    }
    static QString operateOf(const json &c) { return QString::fromStdString(c.value("operate", std::string())); }
    // Keeps the frames that contain the command type, which leaves out queries and other messages.
    // These are commands sent over the WebSocket; rig.commandCount() does not include them.
    QStringList commandFrames() const { return rig.wsFrames().filter(QStringLiteral("changeDevicesSettings")); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(rig.start(kDeviceSettingsCommandsHost, devicesim::SimSeries::networkPlayer)); }
    void cleanupTestCase() { rig.shutdown(); }

    // Faults have to go as well as state: the screen saver test, for one, ends with its settings
    // read still failing.
    void init()
    {
        if (rig.ws)
            rig.ws->disconnect();
        rig.sim->http().clearFaults();
        rig.sim->http().clearRequests();
        // Also takes back refuseCommands and oldFirmware, which several tests leave switched on.
        rig.state().reset(devicesim::SimSeries::networkPlayer);
        rig.httpUsable = true;
        // A new provider has no cached settings and no error. Tests that need the cache call
        // refreshSettings() first; others rely on its absence.
        rig.makeProvider();
    }

    void everyOperate() { VH_RUN_CORO(everyOperateBody()); }
    QCoro::Task<> everyOperateBody()
    {
        // Some operations do nothing without cached settings, so the cache is filled before the
        // table is run.
        co_await p().refreshSettings();
        VH_CO_VERIFY(p().deviceSettingsInfo().has_value());
        // The rows share one provider and one player, so their order matters. The DSD row sends
        // mode 2 and needs the pure digital row before it, because without that switch only D2P is
        // accepted.
        const QList<CommandCase> cases = commandCases();
        for (const CommandCase &c : cases) {
            // The next call is made only after this command has arrived, so lastCommand() belongs
            // to the current row.
            const int before = rig.commandCount();
            c.act(p());
            const bool arrived = co_await waitUntil([&] { return rig.commandCount() == before + 1; });
            VH_CO_VERIFY2(arrived, c.name);
            // Kept in a variable because constData() points into it; a temporary would be gone
            // before the check uses the pointer.
            const QByteArray failure = caseFailure(c, rig.lastCommand());
            // The whole object is compared, so an extra key fails as well as a missing one.
            VH_CO_VERIFY2(rig.lastCommand() == c.expected, failure.constData());
            VH_CO_VERIFY2(c.applied(rig.state()), c.name);
        }
        // Cached before it left: the screen's value, not the wire's.
        VH_CO_COMPARE(p().deviceSettingsInfo()->data.common.text("otgmode"), std::optional<QString>(QStringLiteral("Device")));
        // The cache holds "23" as it was passed in, while the player works with -23.
        VH_CO_COMPARE(p().deviceSettingsInfo()->data.audio.text("max_volume_limit"), std::optional<QString>(QStringLiteral("23")));
        VH_CO_VERIFY(!p().errorMessage());
        co_await QCoro::sleepFor(milliseconds(50));
        // The rename was an early row, so its result also has to outlast the commands that came
        // after it.
        VH_CO_COMPARE(p().modifyDeviceNameResult(), std::optional<QString>(QStringLiteral("success")));
    }

    // Operations that send nothing, or send without cached settings.
    void conditionsOfTheOperations() { VH_RUN_CORO(conditionsOfTheOperationsBody()); }
    QCoro::Task<> conditionsOfTheOperationsBody()
    {
        // Nothing is cached yet. Of these four calls and the style change below, just two commands
        // leave, and the test checks their number, not which ones they are.
        p().updateRememberPlay(true);
        p().updateFileJumpSong(false);
        p().updateJumpWithPlay(true);
        p().updateAutoSetTime(true);
        // Style 3 needs cached settings and is refused here, unlike styles 5 and 6, which have a
        // test of their own.
        const bool oldStyle = co_await p().updateScreenSaverStyle(3);
        VH_CO_VERIFY(!oldStyle);
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.commandCount() == 2; }));
        // The count has already reached 2; the extra 50 ms would reveal a third command on its
        // way.
        co_await QCoro::sleepFor(milliseconds(50));
        VH_CO_COMPARE(rig.commandCount(), 2);

        co_await p().refreshSettings();
        p().updateOtgMode(QStringLiteral("Device"));
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.commandCount() == 3; }));
        // The mode is in the cache since the first call, so asking for it again sends nothing.
        p().updateOtgMode(QStringLiteral("Device"));
        // A blank id is refused, and the next call names the zone that the player already has.
        // Both leave the count at 3.
        p().updateTimeZone(QStringLiteral("London"), QStringLiteral("  "));
        p().updateTimeZone(QStringLiteral("London"), QStringLiteral("Europe/London"));
        co_await QCoro::sleepFor(milliseconds(50));
        VH_CO_COMPARE(rig.commandCount(), 3);
        // Same name but another id, so this one is sent.
        p().updateTimeZone(QStringLiteral("London"), QStringLiteral("Europe/Belfast"));
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.commandCount() == 4; }));
        VH_CO_COMPARE(rig.lastCommand(), belfastCommand());
    }

    // No HTTP main connection and no WebSocket: nothing leaves, the reason is shown.
    void noLink()
    {
        // The provider is new and no socket was opened, so with HTTP off no link is left. The
        // error is read right after the calls, with no waiting.
        rig.httpUsable = false;
        p().updateDeviceBrightness(10);
        p().updateDigitalFilterMode(2);
        QCOMPARE(p().errorMessage(), std::optional<QString>(QStringLiteral("设备未连接，无法发送设置指令")));
        // A value that could not be sent must not appear as set.
        QVERIFY(!p().numFilter());
        // A factory reset has the WebSocket as its one way out, so its message differs from that
        // of the ordinary commands.
        QVERIFY(!p().restoreFactory());
        QCOMPARE(p().errorMessage(), std::optional<QString>(QStringLiteral("WebSocket未连接，无法发送设置查询指令")));
        QCOMPARE(rig.commandCount(), 0);
    }

    // A refused HTTP command goes again over the WebSocket and counts as sent; with the
    // WebSocket down too it fails with its description.
    void refusedCommandFallsBackToTheWebSocket() { VH_RUN_CORO(refusedCommandFallsBackToTheWebSocketBody()); }
    QCoro::Task<> refusedCommandFallsBackToTheWebSocketBody()
    {
        co_await p().refreshSettings();
        const bool wsUp = co_await connectWebSocket();
        VH_CO_VERIFY(wsUp);
        // The player still receives HTTP commands but turns them down, so the attempt is counted
        // and then repeated over the WebSocket.
        rig.state().refuseCommands = true;
        p().updateDeviceBrightness(70);
        VH_CO_VERIFY(co_await waitUntil([this] { return commandFrames().size() == 1; }));
        VH_CO_COMPARE(json::parse(commandFrames().first().toStdString()), brightnessCommand(70));
        // This one is the refused HTTP attempt; the repeat shows up in commandFrames().
        VH_CO_COMPARE(rig.commandCount(), 1);
        // The fallback worked, so the refusal on the way there is not reported.
        VH_CO_VERIFY(!p().errorMessage());

        rig.ws->disconnect();
        // A settings refresh may clear the last error at any time, so every error the provider
        // reports is kept as it is reported.
        QStringList errors;
        // The connection ends when this object is destroyed. It is declared after the error list
        // and so goes first, which keeps the lambda from writing into a list that no longer
        // exists.
        QObject watch;
        QObject::connect(&p(), &DeviceSettingsProvider::changed, &watch, [&] {
            // The signal also fires for other changes while the error stands, so a text equal to
            // the last one kept is not added again.
            if (p().errorMessage() && (errors.isEmpty() || errors.constLast() != *p().errorMessage()))
                errors << *p().errorMessage();
        });
        // Two failures in a row, each with its own text, which is why the list is searched for the
        // rename's message rather than its last entry compared.
        p().updateDeviceBrightness(71);
        p().updateDeviceName(QStringLiteral("Hall"));
        VH_CO_VERIFY(co_await waitUntil([this] { return p().modifyDeviceNameResult().has_value(); }));
        VH_CO_COMPARE(p().modifyDeviceNameResult(), std::optional<QString>(QStringLiteral("fail")));
        const QString expected = QStringLiteral("设置命令发送失败: 修改设备名称: Hall");
        // The rename's result may be set before its error is reported, so the error gets a wait of
        // its own.
        const bool renameFailed = co_await waitUntil([&] { return errors.contains(expected); });
        VH_CO_VERIFY(renameFailed);
    }

    // Without HTTP the rename goes over the WebSocket; the device's own reply gives the outcome.
    void renameOverTheWebSocket() { VH_RUN_CORO(renameOverTheWebSocketBody()); }
    QCoro::Task<> renameOverTheWebSocketBody()
    {
        // The socket has to be up before HTTP is switched off, so that one link remains for the
        // rename.
        const bool wsUp = co_await connectWebSocket();
        VH_CO_VERIFY(wsUp);
        rig.httpUsable = false;
        p().updateDeviceName(QStringLiteral("Study"));
        // A sent frame says nothing about success yet; the result stays empty until the device
        // answers.
        VH_CO_VERIFY(!p().modifyDeviceNameResult());
        VH_CO_VERIFY(co_await waitUntil([this] { return p().modifyDeviceNameResult().has_value(); }));
        VH_CO_COMPARE(p().modifyDeviceNameResult(), std::optional<QString>(QStringLiteral("success")));
        VH_CO_COMPARE(rig.state().groups["about"]["device_name"], json("Study"));
        // Zero HTTP commands, so the new name can have reached the player only through the socket.
        VH_CO_COMPARE(rig.commandCount(), 0);
        p().clearModifyDeviceNameResult();
        VH_CO_VERIFY(!p().modifyDeviceNameResult());
    }

    // The ambient light speaks HTTP only and is confirmed by a re-read.
    void ambientLight() { VH_RUN_CORO(ambientLightBody()); }
    QCoro::Task<> ambientLightBody()
    {
        co_await p().refreshSettings();
        // The network player has no ambient light, so the call fails before a request is made.
        const bool unsupported = co_await p().updateAmbientLightMode(1);
        VH_CO_VERIFY(!unsupported);
        VH_CO_COMPARE(rig.commandCount(), 0);

        rig.state().reset(devicesim::SimSeries::allInOne);
        // The provider judges by its cached settings, so it has to read them again before it can
        // treat the player as an all-in-one.
        co_await p().refreshSettings();
        // A channel ends at 255, so 256 is turned down locally and the count stays at 0.
        const bool outOfRange = co_await p().updateAmbientLightColor(256, 0, 0, 10);
        VH_CO_VERIFY(!outOfRange);
        VH_CO_COMPARE(rig.commandCount(), 0);
        const bool color = co_await p().updateAmbientLightColor(10, 20, 30, 40, true);
        VH_CO_VERIFY(color);
        VH_CO_COMPARE(rig.lastCommand(), colorCommand());
        VH_CO_COMPARE(rig.state().groups["display"]["ambient_light_blue"], json(30));
        const bool enabled = co_await p().updateAmbientLightEnabled(false);
        VH_CO_VERIFY(enabled);
        VH_CO_COMPARE(p().deviceSettingsInfo()->data.display.flag("ambient_light_status"), std::optional<bool>(false));

        // Old firmware answers 200 and changes nothing: the notice, and the old value back.
        rig.state().oldFirmware = true;
        QSignalSpy notices(&rig.api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        const bool mode = co_await p().updateAmbientLightMode(2);
        VH_CO_VERIFY(!mode);
        // Back to 0, the mode the player still has, and not the 2 that was asked for.
        VH_CO_COMPARE(p().deviceSettingsInfo()->data.display.number("ambient_light_mode"), std::optional<qint64>(0));
        VH_CO_VERIFY(notices.size() <= 1);
    }

    // Styles 5 and 6 need no cached settings; old firmware gets the notice and the old style back.
    void newScreenSaverStyles() { VH_RUN_CORO(newScreenSaverStylesBody()); }
    QCoro::Task<> newScreenSaverStylesBody()
    {
        // The confirming re-read also fills the cache, which is why the cached style can be looked
        // at below without a refresh.
        const bool withoutCache = co_await p().updateScreenSaverStyle(5);
        VH_CO_VERIFY(withoutCache);
        VH_CO_COMPARE(rig.state().groups["display"]["screen_saver_style"], json(5));

        rig.state().oldFirmware = true;
        QSignalSpy notices(&rig.api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        const bool refused = co_await p().updateScreenSaverStyle(6);
        VH_CO_VERIFY(!refused);
        // Both the cache and the player stay on 5, the style confirmed a moment ago.
        VH_CO_COMPARE(p().deviceSettingsInfo()->data.display.number("screen_saver_style"), std::optional<qint64>(5));
        VH_CO_COMPARE(rig.state().groups["display"]["screen_saver_style"], json(5));

        // A re-read that never reaches the device is no confirmation.
        rig.state().oldFirmware = false;
        // Sending works and the re-read fails, so the provider cannot know the outcome. It reports
        // failure and keeps showing 5, the last style it saw confirmed.
        rig.sim->setFault(QStringLiteral("/settings/get_info"), devicesim::Fault::withStatus(500));
        const bool unconfirmed = co_await p().updateScreenSaverStyle(6);
        VH_CO_VERIFY(!unconfirmed);
        VH_CO_COMPARE(p().deviceSettingsInfo()->data.display.number("screen_saver_style"), std::optional<qint64>(5));
    }

    void splitScreenInputMethod() { VH_RUN_CORO(splitScreenInputMethodBody()); }
    QCoro::Task<> splitScreenInputMethodBody()
    {
        const std::optional<bool> initial = co_await p().getSplitScreenInputMethodStatus();
        VH_CO_COMPARE(initial, std::optional<bool>(false));
        co_await p().updateSplitScreenInputMethod(true);
        VH_CO_COMPARE(p().splitScreenInputMethodEnabled(), std::optional<bool>(true));
        VH_CO_VERIFY(rig.sim->remote().interceptInput);
        // Reads and writes share this path, so the count is taken after the update and has to stay
        // the same through the next call.
        const qsizetype reads = rig.requests(QStringLiteral("/accessibility/intercept-input")).size();
        // The known state is answered from memory, without another request.
        const std::optional<bool> cached = co_await p().getSplitScreenInputMethodStatus();
        VH_CO_COMPARE(cached, std::optional<bool>(true));
        VH_CO_COMPARE(rig.requests(QStringLiteral("/accessibility/intercept-input")).size(), reads);

        // A refusal flips the switch back.
        rig.sim->setFault(QStringLiteral("/accessibility/intercept-input"), devicesim::Fault::withBody(R"({"status":0,"message":"busy"})"));
        co_await p().updateSplitScreenInputMethod(false);
        // The switch returns to the value from before the call, here true.
        VH_CO_COMPARE(p().splitScreenInputMethodEnabled(), std::optional<bool>(true));
    }

    // Messages that exist only on the WebSocket.
    void webSocketOnlyMessages() { VH_RUN_CORO(webSocketOnlyMessagesBody()); }
    QCoro::Task<> webSocketOnlyMessagesBody()
    {
        // The fixed-rate query goes over HTTP while that works.
        co_await p().queryCanSettingsFixSamplingOutput();
        VH_CO_COMPARE(p().canSettingsFixSamplingOutput(), std::optional<bool>(true));
        // HTTP works at this point, yet the reset is refused because no socket is open.
        VH_CO_VERIFY(!p().restoreFactory());

        const bool wsUp = co_await connectWebSocket();
        VH_CO_VERIFY(wsUp);
        // Breaks the HTTP way of the query, so that the same call has to turn to the WebSocket.
        rig.sim->setFault(QStringLiteral("/settings/audio/status"), devicesim::Fault::withStatus(500));
        co_await p().queryCanSettingsFixSamplingOutput();
        // The earlier true is cleared before the reply comes, so the wait below cannot end on the
        // old answer.
        VH_CO_VERIFY(!p().canSettingsFixSamplingOutput());
        VH_CO_VERIFY(co_await waitUntil([this] { return p().canSettingsFixSamplingOutput().has_value(); }));
        VH_CO_COMPARE(p().maxFixSampling(), std::optional<QString>(QStringLiteral("PCM_192000")));
        // The frame must match this text exactly, with no further keys or spaces.
        VH_CO_VERIFY(rig.wsFrames().contains(QStringLiteral(R"({"type":"queryCanSettingsFixSamplingOutput"})")));

        // True means that the message went out; whether the player acted on it is checked by the
        // wait on its counters.
        VH_CO_VERIFY(p().restoreFactory());
        VH_CO_VERIFY(p().sendCloseCommand());
        VH_CO_VERIFY(co_await waitUntil([this] { return rig.state().factoryResets == 1 && rig.state().closeRequests == 1; }));
    }
};

VH_TEST_CLASS(DeviceSettingsCommandsTest)
#include "device_settings_commands_test.moc"
