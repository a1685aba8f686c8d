/*
 * Runs one settings provider against two simulated players on loopback addresses and checks the
 * state it caches from HTTP replies, binding changes and WebSocket messages. A shared rig holds
 * the provider, the main simulator, the log lines and the recorded requests, and it is put back to
 * a known start before each test. Tests that wait for the network are a slot plus a coroutine
 * body; the message and mapping tests call the provider's handlers directly and check the result
 * at once. The late-reply tests depend on order: start a delayed read, bind another device, then
 * await the read.
 */
#include "device_settings_test_support.h"

#include "core/utils/log_redaction.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

using namespace settingstest;

namespace {

// Two separate loopback addresses let both simulated players run at the same time, and the address
// in a request shows which player was meant.
const QString kDeviceSettingsProviderHost = QStringLiteral("127.0.0.242");
const QString kOtherHost = QStringLiteral("127.0.0.243");

// Setting remaining to 1 limits the delay to one request, so a test can hold back a single reply
// without slowing later ones on the same path.
devicesim::Fault slowOnce(int ms)
{
    devicesim::Fault fault = devicesim::Fault::delayedHead(ms);
    fault.remaining = 1;
    return fault;
}

// Builds an audio status in the nested route shape. The arguments set only the current route ids;
// the port lists are fixed, so routeStatus("speaker", "usb_b") names an output that is not among
// its ports. The USB_DAC port is the only part of the map from which usbDacOutputAvailable can
// become true.
json routeStatus(const char *output, const char *input)
{
    json j;
    j["deviceModel"] = "VA-300";
    j["input"] = {{"current", input}, {"confirmed", true}, {"ports", json::array({{{"id", "usb_b"}, {"uiType", "usb_b"}, {"available", true}}})}};
    j["output"] = {{"current", output},
                   {"confirmed", true},
                   {"ports", json::array({{{"id", "USB_DAC"}, {"uiType", "usb_dac"}, {"available", true}}})}};
    j["outputGain"] = {{"visible", true}, {"supported", true}, {"currentDb", 4}, {"minDb", -6}, {"maxDb", 6}};
    j["numFilter"] = "3";
    j["currentVolume"] = "40";
    return j;
}

} // namespace

// The settings read, the device binding and the device's WebSocket replies.
class DeviceSettingsProviderTest : public QObject {
    Q_OBJECT
    SettingsRig rig;
    // The second player, used where a test switches devices. init() does not reset it, so a change
    // a test makes to its state would carry over into the tests after it.
    std::unique_ptr<devicesim::DeviceSimulator> m_other;

    // Looks the provider up on each call, so it follows the instance made in init(). Don't keep
    // the reference from one test to the next.
    DeviceSettingsProvider &p() { return *rig.provider; }

private Q_SLOTS:
    void initTestCase()
    {
        // If a check fails here, Qt Test skips the test functions, so no test runs without its
        // simulators.
        QVERIFY(rig.start(kDeviceSettingsProviderHost, devicesim::SimSeries::allInOne));
        devicesim::SimConfig config;
        config.address = QHostAddress(kOtherHost);
        m_other = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_other->start(&error), qPrintable(error));
        // The network player series supplies the XLR_RCA output and the VX-100 model, which differ
        // from the main player's speaker and VA-300. That difference lets the device switch test
        // tell whose reply was applied.
        m_other->settings().reset(devicesim::SimSeries::networkPlayer);
    }

    void cleanupTestCase()
    {
        rig.shutdown();
        m_other.reset();
    }

    // Runs before each test function. Clearing the recorded requests lets tests compare absolute
    // counts, such as exactly one get_info request. The logs are cleared last, so lines written
    // while the provider is being set up are not counted.
    void init()
    {
        rig.sim->http().clearFaults();
        rig.sim->http().clearRequests();
        rig.state().reset(devicesim::SimSeries::allInOne);
        // Some tests switch HTTP off and leave it off, so it must be turned on again here.
        rig.httpUsable = true;
        // Points the HTTP client back at the main player, since the device switch test leaves it
        // on the other one.
        rig.api.http().setMdnsDevice(device(kDeviceSettingsProviderHost));
        rig.makeProvider();
        rig.logs.clear();
    }

    // The reply becomes the cached settings, the time zone and the audio state it carries.
    void settingsReadFillsTheState() { VH_RUN_CORO(settingsReadFillsTheStateBody()); }
    // The bodies use the VH_CO_ checks because a coroutine cannot contain the plain return that
    // QVERIFY and QCOMPARE normally expand to.
    QCoro::Task<> settingsReadFillsTheStateBody()
    {
        QSignalSpy changes(rig.provider.get(), &DeviceSettingsProvider::changed);
        co_await p().refreshSettings(QStringLiteral("test"));
        VH_CO_VERIFY(p().deviceSettingsInfo().has_value());
        VH_CO_COMPARE(p().deviceSettingsInfo()->data.about.text("device_name"), std::optional<QString>(QStringLiteral("Velmora Studio")));
        VH_CO_COMPARE(p().deviceTimeZone(), std::optional<QString>(QStringLiteral("London")));
        VH_CO_COMPARE(p().deviceTimeZoneId(), std::optional<QString>(QStringLiteral("Europe/London")));
        VH_CO_COMPARE(p().currentAudioOutput(), std::optional<QString>(QStringLiteral("speaker")));
        VH_CO_COMPARE(p().currentAudioInput(), std::optional<QString>(QStringLiteral("optical")));
        VH_CO_COMPARE(p().currentVolume(), std::optional<QString>(QStringLiteral("40")));
        VH_CO_COMPARE(p().maxVolumeLimit(), std::optional<QString>(QStringLiteral("0")));
        // Compared with an optional holding false, so a missing value fails the check; "off" and
        // "unknown" are different states.
        VH_CO_COMPARE(p().digitalFixedVolumeEnabled(), std::optional<bool>(false));
        VH_CO_VERIFY(!p().isLoading());
        VH_CO_VERIFY(!p().errorMessage());
        // A lower bound, so extra notifications during the read do not break the test, while fewer
        // than two do.
        VH_CO_VERIFY(changes.size() >= 2);
        VH_CO_COMPARE(rig.requests(QStringLiteral("/settings/get_info")).size(), qsizetype(1));

        // Without the HTTP main connection nothing is asked and nothing changes.
        rig.httpUsable = false;
        co_await p().refreshSettings();
        // The count is still 1 from the first read, which shows that the second call sent no
        // request.
        VH_CO_COMPARE(rig.requests(QStringLiteral("/settings/get_info")).size(), qsizetype(1));
        VH_CO_VERIFY(p().deviceSettingsInfo().has_value());
    }

    void readFailures() { VH_RUN_CORO(readFailuresBody()); }
    // Three replies in a row on one provider: an HTTP error, a malformed group, then an empty but
    // valid reply. The order matters, because the last step also shows that a good read removes
    // the error left by the one before.
    QCoro::Task<> readFailuresBody()
    {
        rig.sim->setFault(QStringLiteral("/settings/get_info"), devicesim::Fault::withStatus(500));
        co_await p().refreshSettings();
        // The two failure texts differ in punctuation: this one has a full-width colon, the shape
        // failure below an ASCII colon and a space. Code or tests that match the text must keep
        // them apart.
        VH_CO_COMPARE(p().errorMessage(), std::optional<QString>(QStringLiteral("获取设置信息失败：响应为空")));
        rig.sim->http().clearFaults();
        // A group of the wrong shape is a read failure; the cached settings stay as they were.
        rig.sim->setFault(QStringLiteral("/settings/get_info"), devicesim::Fault::withBody(R"({"code":200,"type":"t","data":{"audio":[]}})"));
        // This body is valid JSON with code 200. The next one differs only in having no audio
        // entry and is accepted, so the array in place of the audio group is what makes this read
        // fail.
        co_await p().refreshSettings();
        VH_CO_VERIFY(p().errorMessage().has_value());
        VH_CO_VERIFY(p().errorMessage()->startsWith(QStringLiteral("获取设置信息失败: ")));
        // Nothing had been cached before the failure, so unchanged here means still empty.
        VH_CO_VERIFY(!p().deviceSettingsInfo());
        VH_CO_VERIFY(!p().isLoading());
        // A reply without a common group clears the time zone.
        rig.sim->setFault(QStringLiteral("/settings/get_info"), devicesim::Fault::withBody(R"({"code":200,"type":"t","data":{}})"));
        co_await p().refreshSettings();
        VH_CO_VERIFY(!p().errorMessage());
        VH_CO_VERIFY(!p().deviceTimeZone() && !p().deviceTimeZoneId());
        // The empty in/out group's placeholder is no route.
        VH_CO_VERIFY(!p().currentAudioInput());
    }

    void bindingRules()
    {
        QSignalSpy changes(rig.provider.get(), &DeviceSettingsProvider::changed);
        // A key of spaces only is ignored: no binding and no changed signal.
        p().bindAudioDevice(QStringLiteral("   "));
        QCOMPARE(changes.size(), 0);
        QVERIFY(!p().audioDeviceKey());
        // The key is trimmed before it is stored and compared. The padded key and the plain one
        // are therefore the same device, and the second call emits nothing, leaving the count at
        // 1.
        p().bindAudioDevice(QStringLiteral(" sn:VLM0000001|model:va-300 "));
        p().bindAudioDevice(QStringLiteral("sn:VLM0000001|model:va-300"));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(p().audioDeviceKey(), std::optional<QString>(QStringLiteral("sn:VLM0000001|model:va-300")));
        p().clearAudioDeviceBinding();
        QVERIFY(!p().audioDeviceKey());
    }

    // The device key holds the serial number: the switch line is written masked.
    void bindingLogMasksTheSerial()
    {
        p().bindAudioDevice(QStringLiteral("sn:VLM0000001|model:va-300"));
        const QStringList lines = rig.logs.filter(QStringLiteral("音频缓存已切换设备"));
        QCOMPARE(lines.size(), 1);
        // The equality check below would also hold if the redaction changed nothing, so the
        // absence of the serial is checked separately.
        QVERIFY2(!lines.first().contains(QStringLiteral("VLM0000001")), qPrintable(lines.first()));
        QCOMPARE(lines.first(), redactSensitiveLogText(QStringLiteral("[DeviceSettingsProvider] 音频缓存已切换设备: sn:VLM0000001|model:va-300")));
    }

    // The app root's call when the HTTP main connection is up: bind, read the audio status and
    // the settings; a resume reads again only what is missing.
    void httpMainConnectionMade() { VH_RUN_CORO(httpMainConnectionMadeBody()); }
    QCoro::Task<> httpMainConnectionMadeBody()
    {
        ServiceInfo player = device(kDeviceSettingsProviderHost);
        player.model = QStringLiteral("VA-300");
        player.sn = QStringLiteral(" vlm0000001 ");
        // Returns before its reads have finished. The binding is already in place for the next
        // check, but the replies have to be waited for.
        p().onHttpMainConnectionMade(player, QStringLiteral("startup"));
        // The serial is trimmed and put in upper case, while the model keeps its spelling: "
        // vlm0000001 " and "VA-300" give "sn:VLM0000001|model:VA-300".
        VH_CO_COMPARE(p().audioDeviceKey(), std::optional<QString>(QStringLiteral("sn:VLM0000001|model:VA-300")));
        VH_CO_VERIFY(co_await waitUntil([this] { return p().deviceSettingsInfo().has_value() && p().currentAudioOutput().has_value(); }));
        VH_CO_COMPARE(rig.requests(QStringLiteral("/settings/audio/status")).last().queryValue(QStringLiteral("ip")), kDeviceSettingsProviderHost);
        VH_CO_VERIFY(!rig.logs.filter(QStringLiteral("http_main_connection:startup")).isEmpty());
        // std::as_const keeps the range loop from detaching the Qt container.
        for (const QString &line : std::as_const(rig.logs))
            VH_CO_VERIFY2(!line.contains(QStringLiteral("VLM0000001")), qPrintable(line));

        // Settings and audio state are both present by now, so this resume sends no settings
        // request and the count stays at 1.
        co_await p().refreshIfIdle(QStringLiteral("应用恢复"));
        VH_CO_COMPARE(rig.requests(QStringLiteral("/settings/get_info")).size(), qsizetype(1));
        // Disconnecting drops the binding and the settings, so the next refreshIfIdle finds them
        // missing and sends the second get_info request.
        p().onDeviceDisconnected();
        VH_CO_VERIFY(!p().audioDeviceKey() && !p().deviceSettingsInfo());
        // Completes when the read it started has ended.
        co_await p().refreshIfIdle(QStringLiteral("网络恢复"));
        VH_CO_VERIFY(p().deviceSettingsInfo().has_value());
        VH_CO_COMPARE(rig.requests(QStringLiteral("/settings/get_info")).size(), qsizetype(2));
    }

    // A reply for the device bound before is dropped (and logged masked); loading still ends.
    void lateSettingsReplyIsDropped() { VH_RUN_CORO(lateSettingsReplyIsDroppedBody()); }
    QCoro::Task<> lateSettingsReplyIsDroppedBody()
    {
        p().bindAudioDevice(QStringLiteral("sn:AAA111|model:va-300"));
        rig.sim->setFault(QStringLiteral("/settings/get_info"), slowOnce(200));
        // A QCoro task starts running at the call, not at co_await. The request is therefore under
        // way, and loading is already true, before the binding changes below.
        auto read = p().refreshSettings();
        VH_CO_VERIFY(p().isLoading());
        p().bindAudioDevice(QStringLiteral("sn:BBB222|model:vx-100"));
        // The delayed reply arrives only during this wait, when the second device is already
        // bound.
        co_await read;
        VH_CO_VERIFY(!p().deviceSettingsInfo());
        VH_CO_VERIFY(!p().isLoading());
        const QStringList dropped = rig.logs.filter(QStringLiteral("丢弃旧设备的原始设置响应"));
        VH_CO_COMPARE(dropped.size(), qsizetype(1));
        VH_CO_VERIFY(!dropped.first().contains(QStringLiteral("AAA111")) && !dropped.first().contains(QStringLiteral("BBB222")));
    }

    // Two players: binding the second one empties the cache, and the first one's late audio
    // reply never lands in the second one's state.
    void deviceKeySwitchesTheAudioCache() { VH_RUN_CORO(deviceKeySwitchesTheAudioCacheBody()); }
    QCoro::Task<> deviceKeySwitchesTheAudioCacheBody()
    {
        p().bindAudioDevice(QStringLiteral("sn:AAA111"));
        const bool first = co_await p().requestAudioStatus(kDeviceSettingsProviderHost);
        VH_CO_VERIFY(first);
        VH_CO_COMPARE(p().currentAudioOutput(), std::optional<QString>(QStringLiteral("speaker")));
        VH_CO_VERIFY(p().outputGainSupported());

        // Only the main simulator is slowed, so the second player's reply can overtake the first
        // one's.
        rig.sim->setFault(QStringLiteral("/settings/audio/status"), slowOnce(200));
        auto late = p().requestAudioStatus(kDeviceSettingsProviderHost);
        p().bindAudioDevice(QStringLiteral("sn:BBB222"));
        // The old values must be gone as soon as the new key is bound, before any reply for the
        // second player has arrived.
        VH_CO_VERIFY(!p().currentAudioOutput());
        VH_CO_VERIFY(!p().outputGainSupported());
        rig.api.http().setMdnsDevice(device(kOtherHost));
        const bool second = co_await p().requestAudioStatus(kOtherHost);
        VH_CO_VERIFY(second);
        VH_CO_COMPARE(p().currentAudioOutput(), std::optional<QString>(QStringLiteral("XLR_RCA")));
        // Awaited after the second player's state is in place, so a wrongly applied late reply
        // would show up as speaker replacing XLR_RCA. The false result tells the caller that the
        // reply was not used.
        const bool lateApplied = co_await late;
        VH_CO_VERIFY(!lateApplied);
        VH_CO_COMPARE(p().currentAudioOutput(), std::optional<QString>(QStringLiteral("XLR_RCA")));
        // The bound key "sn:BBB222" carries no model, so this name must come from the second
        // player's status reply.
        VH_CO_COMPARE(p().audioDeviceModel(), QStringLiteral("VX-100"));
        VH_CO_COMPARE(rig.logs.filter(QStringLiteral("丢弃旧设备的音频状态响应")).size(), qsizetype(1));
    }

    // A lost WebSocket while HTTP works keeps the settings and re-reads the audio status; with
    // HTTP gone too it clears the link state but keeps what describes the hardware.
    void webSocketLoss() { VH_RUN_CORO(webSocketLossBody()); }
    QCoro::Task<> webSocketLossBody()
    {
        const bool connected = co_await rig.ws->connect(rig.wsUrl());
        VH_CO_VERIFY(connected);
        // A connect starts a settings read.
        VH_CO_VERIFY(co_await waitUntil([this] { return p().deviceSettingsInfo().has_value() && !p().isLoading(); }));
        const bool read = co_await p().requestAudioStatus();
        VH_CO_VERIFY(read);
        // Baselines for the waits below: requests are counted as the simulator received them,
        // answers by the provider's success lines in the log. Both are needed, because a request
        // that has arrived may not have been answered yet.
        const qsizetype statusReads = rig.requests(QStringLiteral("/settings/audio/status")).size();
        // Reads answered so far: the next loss must not race a reply still on its way.
        const auto answered = [this](const char *line) { return rig.logs.filter(QString::fromUtf8(line)).size(); };
        const qsizetype statusAnswers = answered("HTTP获取音频状态成功");

        rig.ws->disconnect();
        VH_CO_VERIFY(co_await waitUntil([&] { return rig.requests(QStringLiteral("/settings/audio/status")).size() > statusReads; }));
        VH_CO_VERIFY(co_await waitUntil([&] { return answered("HTTP获取音频状态成功") > statusAnswers; }));
        VH_CO_VERIFY(p().deviceSettingsInfo().has_value());

        const qsizetype settingsAnswers = answered("HTTP获取设置信息成功");
        const bool again = co_await rig.ws->connect(rig.wsUrl());
        VH_CO_VERIFY(again);
        // The reconnect starts another settings read. It has to finish before the next loss, or
        // its reply could fill the state again after it was cleared.
        VH_CO_VERIFY(co_await waitUntil([&] { return answered("HTTP获取设置信息成功") > settingsAnswers && !p().isLoading(); }));
        // Must be switched off before the disconnect, so that the provider finds HTTP gone when it
        // handles the loss.
        rig.httpUsable = false;
        rig.ws->disconnect();
        VH_CO_VERIFY(co_await waitUntil([this] { return !p().deviceSettingsInfo(); }));
        VH_CO_VERIFY(!p().currentAudioOutput() && !p().currentVolume() && !p().deviceTimeZone());
        // The ports, the gain limit and the model came from the earlier status read and survive
        // the loss, while the current output and volume do not.
        VH_CO_COMPARE(p().audioOutputPorts().size(), qsizetype(3));
        VH_CO_COMPARE(p().outputGainMaxDb(), qint64(13));
        VH_CO_COMPARE(p().audioDeviceModel(), QStringLiteral("VA-300"));
    }

    // The plain-text replies and the JSON replies of the settings queries.
    void webSocketTextReplies()
    {
        QSignalSpy changes(rig.provider.get(), &DeviceSettingsProvider::changed);
        // The value is trimmed, so the trailing space does not become part of the route id.
        p()._handleWebSocketMessage(QStringLiteral("currentAudioOutput: USB_DAC "));
        QCOMPARE(p().currentAudioOutput(), std::optional<QString>(QStringLiteral("USB_DAC")));
        p()._handleWebSocketMessage(QStringLiteral("currentAudioInput:usb_b"));
        QCOMPARE(p().currentAudioInput(), std::optional<QString>(QStringLiteral("usb_b")));
        // The flag is matched without regard to case, and the space after the colon is ignored.
        p()._handleWebSocketMessage(QStringLiteral("queryCanSettingsUsbDacAsOutput: TRUE"));
        QCOMPARE(p().usbDacOutputAvailable(), std::optional<bool>(true));
        // Three messages, three signals: each applied reply notifies once.
        QCOMPARE(changes.size(), 3);

        p()._handleWebSocketMessage(QStringLiteral("modifyDeviceName success"));
        QCOMPARE(p().modifyDeviceNameResult(), std::optional<QString>(QStringLiteral("success")));
        p()._handleWebSocketMessage(QStringLiteral("modifyDeviceName pending"));
        QCOMPARE(p().modifyDeviceNameResult(), std::optional<QString>(QStringLiteral("success")));
        // The two rename messages bring the count from 3 to 5, although "pending" leaves the
        // earlier result in place.
        QCOMPARE(changes.size(), 5);

        p()._handleWebSocketMessage(QStringLiteral("successAudioDSDOutput:false"));
        QVERIFY(rig.scheduledDelays.isEmpty());
        // Only a true value schedules follow-up work, here one delay of 100 ms; the false reply
        // before it scheduled nothing.
        p()._handleWebSocketMessage(QStringLiteral("successAudioDSDOutput: True"));
        QCOMPARE(rig.scheduledDelays, (QList<milliseconds>{milliseconds(100)}));

        // A fresh baseline, so signals from the messages above do not matter when checking that
        // unreadable text changes nothing.
        const qsizetype before = changes.size();
        p()._handleWebSocketMessage(QStringLiteral("<html>"));
        QCOMPARE(changes.size(), before);
        QVERIFY(!rig.logs.filter(QStringLiteral("消息不是JSON格式，跳过")).isEmpty());
    }

    void webSocketJsonReplies()
    {
        QSignalSpy changes(rig.provider.get(), &DeviceSettingsProvider::changed);
        // Route keys count only beside a route id.
        p()._handleWebSocketMessage(QStringLiteral(R"({"numFilter":"5"})"));
        QVERIFY(!p().numFilter());
        QCOMPARE(changes.size(), 0);

        p()._handleWebSocketMessage(QStringLiteral(
            R"({"currentAudioOutput":"COAX","numFilter":4,"dsdOutputMode":null,"isAudioDirect":"true","digitalFixedVolumeEnabled":"TRUE","fixedVolume":false,"volumeControlMode":2.5,"volumeLockReason":" 1"})"));
        // The route id in this message is what lets its other keys count; the numFilter sent alone
        // above was ignored.
        QCOMPARE(p().currentAudioOutput(), std::optional<QString>(QStringLiteral("COAX")));
        // A JSON number is stored as text, 4 becoming "4", whereas the null dsdOutputMode gives no
        // value.
        QCOMPARE(p().numFilter(), std::optional<QString>(QStringLiteral("4")));
        QVERIFY(!p().dsdOutputMode());
        QCOMPARE(p().isAudioDirect(), std::optional<bool>(false));  // only the JSON true counts
        // Unlike isAudioDirect, this flag accepts the text "TRUE", and the fixedVolume false in
        // the same message does not override it.
        QCOMPARE(p().digitalFixedVolumeEnabled(), std::optional<bool>(true));
        QVERIFY(!p().volumeControlMode()); // a real is no integer here
        // The text " 1" is trimmed and parsed to 1, so integers may arrive as strings.
        QCOMPARE(p().volumeLockReason(), std::optional<qint64>(1));
        // The whole message causes one signal, however many keys it carries.
        QCOMPARE(changes.size(), 1);

        p()._handleWebSocketMessage(QStringLiteral(R"({"canSettingsFixSamplingOutput":true,"maxFixSampling":"PCM_192000"})"));
        QCOMPARE(p().canSettingsFixSamplingOutput(), std::optional<bool>(true));
        QCOMPARE(p().maxFixSampling(), std::optional<QString>(QStringLiteral("PCM_192000")));
        p()._handleWebSocketMessage(QStringLiteral(R"({"error":"not supported"})"));
        QCOMPARE(p().fixSamplingError(), std::optional<QString>(QStringLiteral("not supported")));
        // A text error replaces the earlier answer: both fixed-sampling values are cleared, so an
        // old capability is not shown beside the error.
        QVERIFY(!p().canSettingsFixSamplingOutput() && !p().maxFixSampling());
        // An error of another kind ends the message untouched.
        p()._handleWebSocketMessage(QStringLiteral(R"({"error":{"x":1},"queryCanSettingsUsbDacAsOutput":true})"));
        QCOMPARE(p().fixSamplingError(), std::optional<QString>(QStringLiteral("not supported")));

        p()._handleWebSocketMessage(QStringLiteral(R"({"type":"returnCurrentVolumeAboutInfo","currentVolume":" 41 ","maxVolumeLimit":""})"));
        // Volume stays text and is trimmed, " 41 " becoming "41".
        QCOMPARE(p().currentVolume(), std::optional<QString>(QStringLiteral("41")));
        QVERIFY(!p().maxVolumeLimit());
    }

    // Applying a status map: the route shape first, flat keys over it.
    void audioStatusMapping()
    {
        json status = routeStatus("speaker", "usb_b");
        QVERIFY(p()._applyAudioStatusData(status));
        QCOMPARE(p().currentAudioOutput(), std::optional<QString>(QStringLiteral("speaker")));
        QCOMPARE(p().usbDacOutputAvailable(), std::optional<bool>(true));
        QCOMPARE(p().outputGainDb(), std::optional<qint64>(4));
        QCOMPARE(p().outputGainMinDb(), qint64(-6));
        QCOMPARE(p().numFilter(), std::optional<QString>(QStringLiteral("3")));

        // No current output keeps the old one; an input with only lastKnown takes it.
        status["output"].erase("current");
        // The route is unconfirmed and has no current id, so lastKnown is used and coaxial
        // replaces the earlier usb_b.
        status["input"] = {{"lastKnown", "coaxial"}, {"confirmed", false}};
        QVERIFY(p()._applyAudioStatusData(status));
        QCOMPARE(p().currentAudioOutput(), std::optional<QString>(QStringLiteral("speaker")));
        QCOMPARE(p().currentAudioInput(), std::optional<QString>(QStringLiteral("coaxial")));

        json flat = routeStatus("speaker", "usb_b");
        // The nested route says speaker and the flat key says USB_DAC; the flat key wins because
        // it is applied second.
        flat["currentAudioOutput"] = "USB_DAC";
        QVERIFY(p()._applyAudioStatusData(flat));
        QCOMPARE(p().currentAudioOutput(), std::optional<QString>(QStringLiteral("USB_DAC")));
        // The return value tells whether the map held anything usable; a map with only unknown
        // keys gives false.
        QVERIFY(!p()._applyAudioStatusData(json::object({{"unrelated", 1}})));
    }
};

// The .moc include below must stay after the class: a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled into that same file.
VH_TEST_CLASS(DeviceSettingsProviderTest)
#include "device_settings_provider_test.moc"
