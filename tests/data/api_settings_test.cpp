/*
 * Drives the settings client over HTTP against a simulated device and checks both what it returns
 * and what it sent. The fixture starts one simulator on a loopback address and points the shared
 * client at it; before a test runs, init() wipes faults and recorded requests and puts back the
 * default settings and device. A test then either lets the simulator answer from its settings
 * state or plants a one-shot fault that replaces the next answer on a path. Afterwards it reads
 * the recorded request, the simulator's settings or the compatibility signal to see the effect.
 */
#include "data/models/audio_input_route_set_result.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_settings_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {

// Serves both as the address the simulator listens on and as the one the client is told to call,
// so the two can't drift apart.
const QString kApiSettingsHost = QStringLiteral("127.0.0.240");

// Builds the discovery record that gives the client its target; the port is the one part a caller
// can't vary.
ServiceInfo device(const QString &address)
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = address, .address = address, .port = 5000};
}

// A null key leaves the value out altogether, giving a command of just type and operate. The json
// alias is the ordered kind, so members stay in the order they are added here.
json command(const char *operate, const char *key, json value)
{
    json c;
    c["type"] = "changeDevicesSettings";
    c["operate"] = operate;
    if (key)
        c[key] = std::move(value);
    return c;
}

// The second nullptr becomes a JSON null that command() never stores, because the key is null.
json restartCommand() { return command("restartDevice", nullptr, nullptr); }

json renameCommand(const char *name) { return command("modifyDeviceName", "modifyDeviceName", name); }

json ambientModeCommand(int mode) { return command("changeAmbientLightMode", "changeAmbientLightMode", mode); }

// The fault is spent after one request, so a later call on the same path reaches the simulator's
// normal answer. Status 0 means none was asked for: onceWithBody(body) replaces just the body,
// while onceWithBody(body, 500) sets the status as well.
Fault onceWithBody(const QByteArray &body, int status = 0)
{
    Fault fault = status ? Fault::withStatus(status, body) : Fault::withBody(body);
    fault.remaining = 1;
    return fault;
}

} // namespace

// The settings document, the settings command on both of its roads, the audio status and
// the three audio route changes, against the simulator's settings state.
class ApiSettingsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // This is the shared client set, not a copy owned by the fixture, so the device, clock and
    // other settings made here outlive a test unless they are undone.
    DeviceClients &api = DeviceClients::instance();
    // Fake clock in microseconds. It moves on 10 s at each reading, so the first reading gives 10
    // s, the second 20 s, and two notices are never closer than that.
    qint64 m_nowUs = 0;

    devicesim::SimSettings &settings() { return m_sim->settings(); }
    // With no request on the path this gives a default-built record instead of calling last() on
    // an empty list, so a missing request shows up as a failed comparison and not as a crash.
    devicesim::RecordedRequest lastRequest(const QString &path)
    {
        const auto requests = m_sim->requests(path);
        return requests.isEmpty() ? devicesim::RecordedRequest() : requests.last();
    }
    // Parsing runs with exceptions off: an empty or malformed body yields a discarded value, which
    // then fails the comparison in the test.
    json lastJsonBody(const QString &path) { return json::parse(lastRequest(path).body.toStdString(), nullptr, false); }
    // get() throws when the value is not a string, so a number in a text field doesn't pass
    // unnoticed.
    static QString text(const json &value) { return QString::fromStdString(value.get<std::string>()); }
    static QString deviceName(const json &reply) { return QString::fromStdString(reply["data"]["about"]["device_name"].get<std::string>()); }

private Q_SLOTS:
    // Runs once for the class. If the simulator can't start, QVERIFY2 returns at once and the
    // clock is left untouched.
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kApiSettingsHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // Every compatibility notice is a new one: the 5 s throttle is not under test here.
        api.http().setMonotonicClock([this] { return m_nowUs += 10'000'000; });
    }

    // The clock callback captures this fixture while the client lives on after it, so it has to be
    // taken out here before the fixture goes away.
    void cleanupTestCase()
    {
        api.http().setMonotonicClock({});
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    // Undoes what the previous test may have left: an unspent fault, another simulated series, or
    // a device that was cleared or pointed elsewhere. Clearing the requests matters too, because
    // nothingToSendTo counts them across all paths.
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        settings().reset(devicesim::SimSeries::networkPlayer);
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(device(kApiSettingsHost));
    }

    // A rename leaves as the command map unchanged, changes the player, and the next settings
    // read (asked with the host's own address) shows it.
    void commandChangesTheSettingsDocument() { VH_RUN_CORO(commandChangesTheSettingsDocumentBody()); }
    // Goes round twice, once per command method. The name is changed to Kitchen and then to Den,
    // so the second read can't pass on the value left by the first.
    QCoro::Task<> commandChangesTheSettingsDocumentBody()
    {
        const bool ok1 = co_await api.settings().sendDeviceSettingsCommand(renameCommand("Kitchen"));
        VH_CO_VERIFY(ok1);
        VH_CO_COMPARE(lastJsonBody(QStringLiteral("/settings/command")), renameCommand("Kitchen"));
        const std::optional<json> reply = co_await api.settings().getDeviceSettings();
        VH_CO_VERIFY(reply.has_value());
        VH_CO_COMPARE(deviceName(*reply), QStringLiteral("Kitchen"));
        VH_CO_COMPARE(reply->at("code").get<int>(), 200);
        VH_CO_COMPARE(lastRequest(QStringLiteral("/settings/get_info")).queryValue(QStringLiteral("ip")), QStringLiteral("127.0.0.1"));

        const bool ok2 = co_await api.settings().sendSettingsCommand(renameCommand("Den"));
        VH_CO_VERIFY(ok2);
        const std::optional<json> again = co_await api.settings().getDeviceSettings();
        VH_CO_COMPARE(deviceName(*again), QStringLiteral("Den"));
    }

    void settingsDocumentMustBeAMap() { VH_RUN_CORO(settingsDocumentMustBeAMapBody()); }
    // Two replies that must give no value, for different reasons: the first has code 200 but is a
    // list at the top level, the second is a map but comes with HTTP status 500.
    QCoro::Task<> settingsDocumentMustBeAMapBody()
    {
        m_sim->setFault(QStringLiteral("/settings/get_info"), onceWithBody(R"([{"code":200}])"));
        const auto r1 = co_await api.settings().getDeviceSettings();
        VH_CO_VERIFY(!r1.has_value());
        m_sim->setFault(QStringLiteral("/settings/get_info"), onceWithBody(R"({"code":500})", 500));
        const auto r2 = co_await api.settings().getDeviceSettings();
        VH_CO_VERIFY(!r2.has_value());
    }

    // The two command rules side by side: the device-address road takes 200 and truthy data,
    // the base-address road only the number 1 or true, and raises the firmware notice otherwise.
    void commandSuccessRules_data()
    {
        // The last two columns hold the expected result of sendDeviceSettingsCommand and of
        // sendSettingsCommand for the same body. For example, code 0 with data "true" passes the
        // first, since non-empty text counts as true there, but fails the second, which wants a
        // real boolean.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("deviceRoad");
        QTest::addColumn<bool>("baseRoad");
        QTest::newRow("code 1") << QByteArray(R"({"code":1})") << true << true;
        QTest::newRow("code text 200, data false") << QByteArray(R"({"code":"200","data":false})") << true << false;
        QTest::newRow("code 200, no data") << QByteArray(R"({"code":200})") << true << false;
        QTest::newRow("code text 1") << QByteArray(R"({"code":"1"})") << true << false;
        // Data alone can carry success: a code of 0 doesn't veto a true value on either road.
        QTest::newRow("code 0, data true") << QByteArray(R"({"code":0,"data":true})") << true << true;
        QTest::newRow("code 0, data text true") << QByteArray(R"({"code":0,"data":"true"})") << true << false;
        QTest::newRow("code 0, data 0") << QByteArray(R"({"code":0,"data":0})") << false << false;
        QTest::newRow("a list") << QByteArray(R"([1])") << false << false;
    }
    void commandSuccessRules() { VH_RUN_CORO(commandSuccessRulesBody()); }
    // Sends the same command down both roads with the same planted body. The fault has to be set
    // twice, because the first call uses it up.
    QCoro::Task<> commandSuccessRulesBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, deviceRoad);
        QFETCH(bool, baseRoad);
        m_sim->setFault(QStringLiteral("/settings/command"), onceWithBody(body));
        const bool ok10 = co_await api.settings().sendDeviceSettingsCommand(renameCommand("x"));
        VH_CO_COMPARE(ok10, deviceRoad);
        // Created after the first call, so the count covers the second road alone.
        QSignalSpy events(&api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        m_sim->setFault(QStringLiteral("/settings/command"), onceWithBody(body));
        const bool ok11 = co_await api.settings().sendSettingsCommand(renameCommand("x"));
        VH_CO_COMPARE(ok11, baseRoad);
        // One notice is expected exactly when the base road fails; the row with code "1" as text
        // therefore expects false and one event.
        VH_CO_COMPARE(events.size(), baseRoad ? 0 : 1);
        if (!baseRoad) {
            // The outer first() picks the first emission, the inner one its first argument.
            const auto event = events.first().first().value<HttpApiCompatibilityEvent>();
            VH_CO_COMPARE(event.method, QStringLiteral("POST"));
            VH_CO_COMPARE(event.path, QStringLiteral("/settings/command"));
        }
    }

    // Old firmware answers 200 for a setting it does not know; a failed transport is no notice.
    void oldFirmwareAndTransportFailure() { VH_RUN_CORO(oldFirmwareAndTransportFailureBody()); }
    // The spy lives through both halves, so its count is cumulative: the refused setting brings it
    // to 1, and the dropped connection must leave it there.
    QCoro::Task<> oldFirmwareAndTransportFailureBody()
    {
        settings().reset(devicesim::SimSeries::allInOne);
        settings().oldFirmware = true;
        QSignalSpy events(&api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        const bool ok3 = co_await api.settings().sendSettingsCommand(ambientModeCommand(2));
        VH_CO_VERIFY(!ok3);
        VH_CO_COMPARE(events.size(), 1);
        // The command asked for mode 2; the stored 0 shows that the device ignored it although it
        // answered.
        VH_CO_COMPARE(settings().groups["display"]["ambient_light_mode"].get<int>(), 0);

        m_sim->setFault(QStringLiteral("/settings/command"), Fault::hangUp());
        const bool ok4 = co_await api.settings().sendSettingsCommand(ambientModeCommand(2));
        VH_CO_VERIFY(!ok4);
        VH_CO_COMPARE(events.size(), 1);
    }

    // The restart: the player hangs up right after the request; only the restart caller's flag
    // turns that into success.
    void restartHangUpCountsOnlyWhenAsked() { VH_RUN_CORO(restartHangUpCountsOnlyWhenAskedBody()); }
    // The same hang-up is met with the last argument true and then false. The restart counter
    // rises both times, to 1 and to 2, so the false result of the second call doesn't mean that
    // the command failed to arrive.
    QCoro::Task<> restartHangUpCountsOnlyWhenAskedBody()
    {
        const bool ok5 = co_await api.settings().sendDeviceSettingsCommand(restartCommand(), kApiSettingsHost, true);
        VH_CO_VERIFY(ok5);
        VH_CO_COMPARE(settings().restarts, 1);
        VH_CO_VERIFY(lastRequest(QStringLiteral("/settings/command")).target.startsWith("/settings/command"));
        const bool ok6 = co_await api.settings().sendDeviceSettingsCommand(restartCommand(), kApiSettingsHost, false);
        VH_CO_VERIFY(!ok6);
        VH_CO_COMPARE(settings().restarts, 2);
        // A refusal by status is no success, flag or not.
        settings().hangUpOnRestart = false;
        // The 503 is a complete answer and not a cut connection, so the flag must not turn it into
        // success.
        m_sim->setFault(QStringLiteral("/settings/command"), Fault::withStatus(503));
        const bool ok7 = co_await api.settings().sendDeviceSettingsCommand(restartCommand(), kApiSettingsHost, true);
        VH_CO_VERIFY(!ok7);
    }

    // The phrases are matched without regard to case. The last row differs from the header row by
    // one word: a connection cut in the body means that a reply had already begun, so it doesn't
    // count as closed after submit.
    void closedAfterSubmitPhrases_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("closed");
        QTest::newRow("reset, any case") << QStringLiteral("Connection RESET by peer") << true;
        QTest::newRow("header") << QStringLiteral("Connection closed before full header was received") << true;
        QTest::newRow("broken pipe") << QStringLiteral("write: Broken pipe") << true;
        QTest::newRow("aborted") << QStringLiteral("Software caused connection abort") << true;
        QTest::newRow("timeout") << QStringLiteral("连接超时") << false;
        QTest::newRow("body cut") << QStringLiteral("Connection closed before full body was received") << false;
    }
    // The same message is wrapped in both exception types, since the check must judge either by
    // its text.
    void closedAfterSubmitPhrases()
    {
        QFETCH(QString, message);
        QFETCH(bool, closed);
        QCOMPARE(DeviceSettingsClient::_isCommandConnectionClosedAfterSubmit(HttpException(message)), closed);
        const ApiClientError client(ApiClientError::Kind::connectionError, message);
        QCOMPARE(DeviceSettingsClient::_isCommandConnectionClosedAfterSubmit(client), closed);
    }

    // Without a base address or a device nothing leaves.
    void nothingToSendTo() { VH_RUN_CORO(nothingToSendToBody()); }
    // The device is cleared first, and then each call is expected to fail by its return value
    // rather than by an exception.
    QCoro::Task<> nothingToSendToBody()
    {
        api.http().clearMdnsDevice();
        const bool ok8 = co_await api.settings().sendDeviceSettingsCommand(renameCommand("x"));
        VH_CO_VERIFY(!ok8);
        const auto r3 = co_await api.settings().getAudioStatus();
        VH_CO_VERIFY(!r3.has_value());
        const auto r4 = co_await api.settings().setAudioOutputRoute(QStringLiteral("XLR_RCA"));
        VH_CO_VERIFY(!r4.has_value());
        const auto r5 = co_await api.settings().setAudioInputRoute(QStringLiteral("usb_b"));
        VH_CO_VERIFY(!r5.has_value());
        const auto r6 = co_await api.settings().setAudioOutputGain(3);
        VH_CO_VERIFY(!r6.has_value());
        // Counts requests on every path, and has to come before the explicit-address calls below,
        // which do reach the simulator.
        VH_CO_COMPARE(m_sim->requests().size(), qsizetype(0));
        // An explicit address is enough for the two explicit-address operations.
        const auto r7 = co_await api.settings().getAudioStatus(kApiSettingsHost);
        VH_CO_VERIFY(r7.has_value());
        const bool ok9 = co_await api.settings().sendDeviceSettingsCommand(renameCommand("y"), kApiSettingsHost);
        VH_CO_VERIFY(ok9);
    }

    // The status read goes to port 5000 of the given address with that address as ip.
    void audioStatusAsksTheGivenDevice() { VH_RUN_CORO(audioStatusAsksTheGivenDeviceBody()); }
    QCoro::Task<> audioStatusAsksTheGivenDeviceBody()
    {
        api.http().setMdnsDevice(device(QStringLiteral("127.0.0.241")));
        const std::optional<json> data = co_await api.settings().getAudioStatus(kApiSettingsHost);
        VH_CO_VERIFY(data.has_value());
        VH_CO_COMPARE(text(data->at("output").at("current")), QStringLiteral("XLR_RCA"));
        const auto r = lastRequest(QStringLiteral("/settings/audio/status"));
        VH_CO_COMPARE(r.queryValue(QStringLiteral("ip")), kApiSettingsHost);
        // The local end of the connection proves where the request arrived; the ip parameter alone
        // only shows what it said.
        VH_CO_COMPARE(r.local.toString(), kApiSettingsHost);

        api.http().setMdnsDevice(device(kApiSettingsHost));
        // Three envelopes follow: success with null data gives nothing, code 0 gives nothing even
        // with a filled map, and code "200" as text is accepted with its data handed back.
        m_sim->setFault(QStringLiteral("/settings/audio/status"), onceWithBody(R"({"code":1,"data":null})"));
        const auto r8 = co_await api.settings().getAudioStatus();
        VH_CO_VERIFY(!r8.has_value());
        m_sim->setFault(QStringLiteral("/settings/audio/status"), onceWithBody(R"({"code":0,"data":{"currentAudioOutput":"x"}})"));
        const auto r9 = co_await api.settings().getAudioStatus();
        VH_CO_VERIFY(!r9.has_value());
        m_sim->setFault(QStringLiteral("/settings/audio/status"), onceWithBody(R"({"code":"200","data":{"currentAudioOutput":"x"}})"));
        const auto text200 = co_await api.settings().getAudioStatus();
        VH_CO_COMPARE(text(text200->at("currentAudioOutput")), QStringLiteral("x"));
    }

    // Input, output and gain on the all-in-one: the target travels as text, the gain too.
    void routeChanges() { VH_RUN_CORO(routeChangesBody()); }
    // Checks each change from both ends: the value returned to the caller and the state or body
    // seen by the simulator. The all-in-one series is chosen first because init() leaves the
    // network player in place.
    QCoro::Task<> routeChangesBody()
    {
        settings().reset(devicesim::SimSeries::allInOne);
        const std::optional<AudioInputRouteSetResult> input = co_await api.settings().setAudioInputRoute(QStringLiteral("usb_b"));
        VH_CO_VERIFY(input.has_value());
        VH_CO_VERIFY(input->accepted && input->confirmed);
        VH_CO_COMPARE(input->target, std::optional<QString>(QStringLiteral("usb_b")));
        VH_CO_VERIFY(input->statusJson().has_value());
        VH_CO_COMPARE(settings().input, QStringLiteral("usb_b"));

        const std::optional<json> output = co_await api.settings().setAudioOutputRoute(QStringLiteral("XLR_RCA"));
        VH_CO_COMPARE(text(output->at("output").at("current")), QStringLiteral("XLR_RCA"));
        VH_CO_COMPARE(lastJsonBody(QStringLiteral("/settings/audio/output")), json({{"target", "XLR_RCA"}}));

        // Zero is a real gain and must not be dropped as if it were missing: it travels as "0" and
        // comes back as the number 0.
        const std::optional<json> zero = co_await api.settings().setAudioOutputGain(0);
        VH_CO_COMPARE(lastJsonBody(QStringLiteral("/settings/audio/gain")), json({{"target", "0"}}));
        VH_CO_COMPARE(zero->at("outputGain").at("currentDb").get<int>(), 0);

        // Refused by the device: no result.
        const auto r10 = co_await api.settings().setAudioOutputGain(-3);
        VH_CO_VERIFY(!r10.has_value());
        // The recorded "-3" shows that the client passes the value on unchecked by range and that
        // the refusal comes from the device.
        VH_CO_COMPARE(lastJsonBody(QStringLiteral("/settings/audio/gain")), json({{"target", "-3"}}));
        const auto r11 = co_await api.settings().setAudioInputRoute(QStringLiteral("hdmi"));
        VH_CO_VERIFY(!r11.has_value());
    }
};

VH_TEST_CLASS(ApiSettingsTest)
#include "api_settings_test.moc"
