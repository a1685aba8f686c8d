/*
 * Drives the device HTTP client and its connection calls against two simulators: one is the
 * selected device, the other stands for a foreign host. Before each test the faults and recorded
 * requests of the first are cleared, its profile is restored, the device is selected afresh and a
 * hand-driven clock moves on by a minute. Table tests call static rules directly or vary one
 * reply; the rest await client calls inside vhtest::runCoro and then look at recorded requests,
 * emitted signals and the count of active requests. All of them share one client singleton, so a
 * test that changes the selection relies on init() to restore it for the next.
 */
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using devicesim::Fault;

namespace {

const QString kApiServiceHost = QStringLiteral("127.0.0.143");
const QString kOtherHost = QStringLiteral("127.0.0.144");

// Host name and address are the same text, so a test can pass either a plain IP or a dashed
// ".local." name.
ServiceInfo device(const QString &address, qint64 port = 5000)
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = address, .address = address, .port = port};
}

} // namespace

// The device client against the simulator on loopback: envelope rules, status rules,
// bookkeeping, events, timeouts and the connection endpoints.
class ApiServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<devicesim::DeviceSimulator> m_other;
    // Time in microseconds for the client's monotonic clock. It stands still unless a test moves
    // it, which lets throttling be tested without waiting.
    qint64 m_nowUs = 1'000'000'000;
    DeviceClients &api = DeviceClients::instance();

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kApiServiceHost);
        config.sn = QStringLiteral("SIM-API-1");
        config.features = {QStringLiteral("httpNowPlayingV2")};
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        // Only the address changes, so both simulators have the same serial number and features
        // and differ for the client by host alone.
        config.address = QHostAddress(kOtherHost);
        m_other = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        QVERIFY2(m_other->start(&error), qPrintable(error));
        // The lambda reads the member on each call, so a later change to m_nowUs takes effect at
        // once.
        api.http().setMonotonicClock([this] { return m_nowUs; });
    }

    void cleanupTestCase()
    {
        // Both selections are dropped before the simulators go, so the shared client does not keep
        // pointing at a device that has stopped.
        api.http().clearMdnsDevice();
        api.http().clearBonsoirDevice();
        m_sim.reset();
        m_other.reset();
    }

    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        m_sim->setProfile(devicesim::CapabilityProfile::V2);
        // The Bonsoir device is cleared before the mDNS one is set. Clearing it can empty the base
        // URL even while an mDNS device is selected, as selectionAndAddressRules shows, so the
        // reverse order could leave a test without a target.
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(device(kApiServiceHost));
        // One minute is well past the five-second window of the compatibility events, so an event
        // raised in one test does not silence the next.
        m_nowUs += 60'000'000;
    }

    // The column "code" is the verdict on the code value alone, "command" the verdict on the whole
    // body. They part where data reports success without a good code.
    void successRules_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("code");
        QTest::addColumn<bool>("command");
        QTest::newRow("1") << R"({"code":1})" << true << true;
        QTest::newRow("200") << R"({"code":200})" << true << true;
        QTest::newRow("1.0") << R"({"code":1.0})" << true << true;
        QTest::newRow("200.0") << R"({"code":200.0})" << true << true;
        QTest::newRow("text 1") << R"({"code":"1"})" << true << true;
        QTest::newRow("text 200") << R"({"code":"200"})" << true << true;
        // Text is compared as text and not converted: the number 200.0 passes, the text "200.0"
        // does not.
        QTest::newRow("text 200.0") << R"({"code":"200.0"})" << false << false;
        // A failing code does not veto a command whose data is true.
        QTest::newRow("0 with data true") << R"({"code":0,"data":true})" << false << true;
        QTest::newRow("data 1") << R"({"code":-1,"data":1})" << false << true;
        QTest::newRow("data text true") << R"({"data":"true"})" << false << true;
        QTest::newRow("data text 1") << R"({"data":"1"})" << false << true;
        // Of the numbers in data 1 counts and 2 does not, and the text form is case-sensitive, so
        // "TRUE" fails as well.
        QTest::newRow("data 2") << R"({"data":2})" << false << false;
        QTest::newRow("data TRUE") << R"({"data":"TRUE"})" << false << false;
        QTest::newRow("missing") << R"({"message":"ok"})" << false << false;
    }

    void successRules()
    {
        QFETCH(QString, body);
        QFETCH(bool, code);
        QFETCH(bool, command);
        const json j = json::parse(body.toStdString());
        // A missing code is passed on as a null value, which must not count as success.
        QCOMPARE(DeviceHttpClient::isSuccessCode(j.value("code", json())), code);
        QCOMPARE(DeviceHttpClient::isCommandSuccess(j), command);
    }

    // The rows cover two stages: a code that is present and not null decides by itself; otherwise
    // the path determines which members the body must have.
    void businessPayload_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("valid");
        QTest::newRow("text code anywhere") << "/x" << R"({"code":"200"})" << true;
        // protocolVersion does not rescue this body, because the failing code has already decided.
        QTest::newRow("present failing code decides") << "/service/capabilities" << R"({"code":0,"protocolVersion":2})" << false;
        // A null code counts as absent, so the path rule applies and the features member is
        // enough.
        QTest::newRow("null code falls to path") << "/service/capabilities" << R"({"code":null,"features":{}})" << true;
        QTest::newRow("progress full") << "/music/progress" << R"({"hasActivePlayback":true,"playPosition":1,"duration":2})" << true;
        // Compared with the row above, duration is missing, and a position alone does not make a
        // progress reply.
        QTest::newRow("progress without duration") << "/music/progress" << R"({"hasActivePlayback":true,"current":1})" << false;
        // The member has to be there, but its value may be null.
        QTest::newRow("current playing null data") << "/music/current_playlist/current_playing" << R"({"data":null})" << true;
        QTest::newRow("now playing v2") << "/music/now_playing/v2" << R"({"serviceInstanceId":"a","snapshotRevision":3})" << true;
        // The instance id without the snapshot revision is not enough.
        QTest::newRow("now playing v2 partial") << "/music/now_playing/v2" << R"({"serviceInstanceId":"a"})" << false;
        // Without a code, and on a path with no rule of its own that accepts it, a body is
        // refused.
        QTest::newRow("other path without code") << "/music/play_mode" << R"({"data":1})" << false;
        // A list is refused even though its first element holds a good code.
        QTest::newRow("list") << "/x" << R"([{"code":1}])" << false;
    }

    void businessPayload()
    {
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(bool, valid);
        QCOMPARE(DeviceHttpClient::_isValidDeviceBusinessPayload(path, json::parse(body.toStdString())), valid);
    }

    void normalizeMapResponse()
    {
        QCOMPARE(DeviceHttpClient::_normalizeMapResponse(json::parse(R"({"code":1})"), QStringLiteral("T")), std::optional(json::parse(R"({"code":1})")));
        // json(...) builds a string value here and does not parse it. Such text is accepted when
        // it parses to an object, so the result equals the one above.
        QCOMPARE(DeviceHttpClient::_normalizeMapResponse(json(R"({"code":1})"), QStringLiteral("T")), std::optional(json::parse(R"({"code":1})")));
        // Text holding a list, broken text and a null value give no result instead of an
        // exception.
        QVERIFY(!DeviceHttpClient::_normalizeMapResponse(json("[1,2]"), QStringLiteral("T")));
        QVERIFY(!DeviceHttpClient::_normalizeMapResponse(json("{oops"), QStringLiteral("T")));
        QVERIFY(!DeviceHttpClient::_normalizeMapResponse(json(""), QStringLiteral("T")));
        QVERIFY(!DeviceHttpClient::_normalizeMapResponse(json(), QStringLiteral("T")));
    }

    void selectionAndAddressRules()
    {
        // Generations are compared relative to this value, since each init() and each earlier test
        // has already moved the counter.
        const int before = api.http().deviceEndpointGeneration();
        // Port 0 falls back to 5000. Selecting the same address again still counts as a new
        // endpoint and raises the generation by one.
        api.http().setMdnsDevice(device(kApiServiceHost, 0));
        api.http().init();  // a second init changes nothing
        QCOMPARE(api.http().baseUrl(), QStringLiteral("http://127.0.0.143:5000"));
        QCOMPARE(api.http().deviceEndpointGeneration(), before + 1);
        api.http().setBonsoirDevice(device(QStringLiteral("192-168-1-9.local."), 6000));
        QCOMPARE(api.http().baseUrl(), QStringLiteral("http://192.168.1.9:5000"));
        QCOMPARE(api.http().deviceEndpointGeneration(), before + 1);
        api.http().clearBonsoirDevice();
        // Clearing the Bonsoir device does not bring back the mDNS URL. The mDNS device stays
        // selected and still counts as an active endpoint, so an empty base URL does not mean that
        // no device is chosen.
        QVERIFY(api.http().baseUrl().isEmpty());
        QVERIFY(api.http().mdnsDevice().has_value());
        QVERIFY(api.http().hasActiveDeviceEndpoint());
        api.http().clearMdnsDevice();
        // Clearing the mDNS device raises the generation as selecting it did: one step from line
        // to line above, two in total.
        QCOMPARE(api.http().deviceEndpointGeneration(), before + 2);
        QVERIFY(!api.http().hasActiveDeviceEndpoint());

        // No device selected: no target and nothing to send to, never our own machine.
        vhtest::runCoro([&]() -> QCoro::Task<> {
            VH_CO_VERIFY(!(co_await api.http()._resolveTargetDeviceIp()));
            // An address given by the caller is used even when no device is selected.
            VH_CO_COMPARE((co_await api.http()._resolveTargetDeviceIp(QStringLiteral("10.0.0.3"))).value_or(QString()), QStringLiteral("10.0.0.3"));
            api.http().setBonsoirDevice(device(QStringLiteral("10-0-0-7.local.")));
            // An empty explicit address counts as none, so the selected Bonsoir device supplies
            // the answer.
            VH_CO_COMPARE((co_await api.http()._resolveTargetDeviceIp(QString())).value_or(QString()), QStringLiteral("10.0.0.7"));
            api.http().clearBonsoirDevice();
        });
        // With no base URL, a path can become a full URL only through an address from the caller;
        // without one there is no result.
        QVERIFY(!api.http().absoluteFallbackUrl(QStringLiteral("/a"), std::nullopt));
        QCOMPARE(api.http().absoluteFallbackUrl(QStringLiteral("/a"), QStringLiteral("10.0.0.3")), std::optional(QStringLiteral("http://10.0.0.3:5000/a")));
        QVERIFY(!api.http().explicitIpUrl(QStringLiteral("/a"), std::nullopt, std::nullopt));
        api.http().setMdnsDevice(device(kApiServiceHost));
        // Once a device is selected the path stays relative, and the address passed as fallback is
        // ignored.
        QCOMPARE(api.http().absoluteFallbackUrl(QStringLiteral("/a"), QStringLiteral("10.0.0.3")), std::optional(QStringLiteral("/a")));
        // The second argument forces an absolute URL even though a device is selected. The third
        // alone does not, as the next check shows: with a base URL present the path stays
        // relative.
        QCOMPARE(api.http().explicitIpUrl(QStringLiteral("/a"), QStringLiteral("10.0.0.4"), QStringLiteral("10.0.0.4")),
                 std::optional(QStringLiteral("http://10.0.0.4:5000/a")));
        QCOMPARE(api.http().explicitIpUrl(QStringLiteral("/a"), std::nullopt, QStringLiteral("10.0.0.4")), std::optional(QStringLiteral("/a")));
    }

    void noDeviceSendsNothing()
    {
        api.http().clearMdnsDevice();
        vhtest::runCoro([&]() -> QCoro::Task<> {
            // The probe reports the missing device as a status, whereas a plain get() throws;
            // callers have to handle the two differently.
            const auto result = co_await api.connection().probeServiceCapabilities();
            VH_CO_COMPARE(result.status, ServiceCapabilitiesProbeStatus::failed);
            bool threw = false;
            try {
                co_await api.http().get(QStringLiteral("/music/play_mode"));
            } catch (const HttpException &) {
                threw = true;
            }
            VH_CO_VERIFY(threw);
        });
        // init() emptied the record, so zero means that neither call reached the simulator.
        QCOMPARE(m_sim->requests().size(), 0);
    }

    void registrationSendsLoopbackAddress()
    {
        // The spy has to exist before the call, since it records only signals emitted after its
        // creation.
        QSignalSpy success(&api.http(), &DeviceHttpClient::deviceHttpSuccessEvents);
        vhtest::runCoro([&]() -> QCoro::Task<> {
            const ConnectionResponse response = co_await api.connection().connectToMdnsDevice(device(kApiServiceHost));
            VH_CO_COMPARE(response.code, 200);
            VH_CO_COMPARE(response.sn.value_or(QString()), QStringLiteral("SIM-API-1"));
            VH_CO_COMPARE(response.websocketPort.value_or(0), 5100);
        });
        const auto requests = m_sim->requests(QStringLiteral("/service/connection"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().queryValue(QStringLiteral("ip")), QStringLiteral("127.0.0.1"));
        QVERIFY(m_sim->connectedClients().contains(QStringLiteral("127.0.0.1")));
        QCOMPARE(success.size(), 1);
        // The outer first() picks the emission, the inner one its first argument.
        QCOMPARE(success.first().first().value<DeviceHttpSuccessEvent>().path, QStringLiteral("/service/connection"));
        // The count must return to zero after each request, whether it succeeded or not; the
        // failure tests repeat this check.
        QCOMPARE(api.http().activeDeviceHttpRequestCount(), 0);

        vhtest::runCoro([&]() -> QCoro::Task<> {
            const ConnectionResponse response = co_await api.connection().disconnectFromMdnsDevice(device(kApiServiceHost));
            VH_CO_COMPARE(response.code, 200);
            // An address of blanks gives code -1 and no exception.
            VH_CO_COMPARE((co_await api.connection().disconnectFromMdnsDevice(device(QStringLiteral("  ")))).code, -1);
        });
        QVERIFY(!m_sim->connectedClients().contains(QStringLiteral("127.0.0.1")));
    }

    void registrationFailuresGiveMinusOne_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Selects the shape of the fault that registrationFailuresGiveMinusOne builds.
        QTest::addColumn<int>("kind");  // 0 body, 1 silent, 2 hang up, 3 shorter body
        // Registration is stricter than isSuccessCode: there the text "1" passes, here it makes
        // the call fail.
        QTest::newRow("text code") << 200 << QByteArray(R"({"code":"1","sn":"X"})") << 0;
        QTest::newRow("array") << 200 << QByteArray(R"([{"code":1}])") << 0;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << 0;
        // The HTTP status outweighs the good code in the body.
        QTest::newRow("HTTP 500") << 500 << QByteArray(R"({"code":200})") << 0;
        QTest::newRow("hang up") << 200 << QByteArray() << 2;
        QTest::newRow("body shorter than declared") << 200 << QByteArray() << 3;
    }

    void registrationFailuresGiveMinusOne()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        // The fault is built in steps. It starts from status and body, loses the body if the row
        // has none, and is replaced as a whole for kinds 2 and 3, whose status column then has no
        // effect.
        Fault fault = Fault::withStatus(status, body);
        if (body.isEmpty())
            fault.body.reset();
        if (kind == 2)
            fault = Fault::hangUp();
        if (kind == 3)
            fault = Fault::contentLength(Fault::Length::Longer);
        m_sim->setFault(QStringLiteral("/service/connection"), fault);
        vhtest::runCoro([&]() -> QCoro::Task<> {
            VH_CO_COMPARE((co_await api.connection().connectToMdnsDevice(device(kApiServiceHost))).code, -1);
        });
        QCOMPARE(api.http().activeDeviceHttpRequestCount(), 0);
    }

    void cancelledHandleSendsNothing()
    {
        CancelToken token;
        // The token is cancelled before the call starts, so the call must end without sending
        // anything. Cancellation surfaces as an ApiClientError and is not folded into code -1 like
        // the failures above, which lets a caller tell the two apart.
        token.cancel(QStringLiteral("user left"));
        vhtest::runCoro([&]() -> QCoro::Task<> {
            bool cancelled = false;
            try {
                co_await api.connection().connectToMdnsDevice(device(kApiServiceHost), token);
            } catch (const ApiClientError &error) {
                cancelled = error.kind() == ApiClientError::Kind::cancelled;
            }
            VH_CO_VERIFY(cancelled);
        });
        QCOMPARE(m_sim->requests().size(), 0);
    }

    void cancellationAbortsInFlight()
    {
        // With no reply coming, it is the cancellation that has to end the call.
        m_sim->setFault(QStringLiteral("/service/connection"), Fault::silent());
        CancelToken token;
        // The timer fires from the event loop while runCoro waits. It holds the token by
        // reference, which is valid because the token lives until the function ends.
        QTimer::singleShot(100, [&] { token.cancel(QStringLiteral("connect superseded")); });
        QElapsedTimer clock;
        clock.start();
        vhtest::runCoro([&]() -> QCoro::Task<> {
            QString message;
            try {
                co_await api.connection().connectToMdnsDevice(device(kApiServiceHost), token);
            } catch (const ApiClientError &error) {
                // The reason given to cancel() comes back as the error's message.
                message = error.message();
            }
            VH_CO_COMPARE(message, QStringLiteral("connect superseded"));
        });
        // The cancel comes after 100 ms. The wide bound allows for a slow machine and still shows
        // that the call did not sit out a long timeout.
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(api.http().activeDeviceHttpRequestCount(), 0);
    }

    void capabilitiesProbe_data()
    {
        // Cast straight to CapabilityProfile in the test, so the numbers have to follow the order
        // of that enum.
        QTest::addColumn<int>("profile");  // 0 none, 1 legacy, 2 v2
        QTest::addColumn<int>("status");   // a fault status, 0 for none
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expected");
        // The statuses are carried as int, which needs no metatype registration for the data
        // columns.
        const int available = int(ServiceCapabilitiesProbeStatus::available);
        const int unsupported = int(ServiceCapabilitiesProbeStatus::unsupported);
        const int failed = int(ServiceCapabilitiesProbeStatus::failed);
        QTest::newRow("v2") << 2 << 0 << QByteArray() << available;
        QTest::newRow("legacy") << 1 << 0 << QByteArray() << available;
        // No fault is set here: without a profile the simulator itself answers 404.
        QTest::newRow("none: 404") << 0 << 0 << QByteArray() << unsupported;
        // 404, 405 and 501 mean that the device does not have the endpoint; 500 means that the
        // attempt failed and says nothing about support.
        QTest::newRow("405") << 2 << 405 << QByteArray("{}") << unsupported;
        QTest::newRow("501") << 2 << 501 << QByteArray("{}") << unsupported;
        QTest::newRow("500") << 2 << 500 << QByteArray("{}") << failed;
        // Status 200 is not enough; a body that is not an object counts as a failed probe.
        QTest::newRow("list body") << 2 << 200 << QByteArray("[1]") << failed;
        QTest::newRow("text body") << 2 << 200 << QByteArray("ok") << failed;
    }

    void capabilitiesProbe()
    {
        QFETCH(int, profile);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        m_sim->setProfile(devicesim::CapabilityProfile(profile));
        // A status of 0 sets no fault, so the simulator answers according to its profile.
        if (status)
            m_sim->setFault(QStringLiteral("/service/capabilities"), Fault::withStatus(status, body));
        vhtest::runCoro([&]() -> QCoro::Task<> {
            const auto result = co_await api.connection().probeServiceCapabilities();
            VH_CO_COMPARE(int(result.status), expected);
            // Capabilities must be present exactly when the status is available, so a caller may
            // rely on either.
            VH_CO_COMPARE(result.capabilities.has_value(), expected == int(ServiceCapabilitiesProbeStatus::available));
            // Guards the access below: the rows with a fault status use profile 2 too but have no
            // capabilities.
            if (profile == 2 && result.capabilities)
                VH_CO_VERIFY(result.capabilities->supportsHttpNowPlayingV2());
        });
    }

    void compatibilityEventsAreThrottled()
    {
        QSignalSpy events(&api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        // This lambda is itself a coroutine that uses its captures. It is kept in a named variable
        // so that the closure outlives each call; the parameters are taken by value and live in
        // the coroutine frame.
        auto request = [&](QByteArray method, bool suppress) -> QCoro::Task<> {
            ApiRequest r;
            r.method = method;
            r.path = QStringLiteral("/music/no_such_endpoint");
            r.metadata.suppressApiCompatibilityNotification = suppress;
            try {
                co_await api.http().send(std::move(r));
            } catch (const ApiClientError &) {
            }
        };
        vhtest::runCoro([&]() -> QCoro::Task<> {
            co_await request("GET", false);
            // One second after the first event the same method and path are still held back.
            m_nowUs += 1'000'000;
            co_await request("GET", false);
            VH_CO_COMPARE(events.size(), 1);
            // The throttle works per method: a POST to the same path raises its own event at the
            // same moment.
            co_await request("POST", false);
            VH_CO_COMPARE(events.size(), 2);
            // The window of five seconds runs from the last event raised, not from the last
            // request. The GET held back at 1 s did not extend it, and exactly 5 s is already
            // enough.
            m_nowUs += 4'000'000;  // 5 s after the first
            co_await request("GET", false);
            VH_CO_COMPARE(events.size(), 3);
            // The window is over by now, so it is the suppress flag alone that keeps this event
            // away.
            m_nowUs += 10'000'000;
            co_await request("GET", true);
            VH_CO_COMPARE(events.size(), 3);
        });
        const auto first = events.first().first().value<HttpApiCompatibilityEvent>();
        QCOMPARE(first.method, QStringLiteral("GET"));
        QCOMPARE(first.path, QStringLiteral("/music/no_such_endpoint"));
        QCOMPARE(first.statusCode, std::optional(404));
        QCOMPARE(events.at(1).first().value<HttpApiCompatibilityEvent>().method, QStringLiteral("POST"));

        // A 500 raises none; the capability probe (base-relative) raises GET /service/capabilities.
        events.clear();
        // The last GET event was raised at 5 s and the clock now stands at 15 s, so throttling
        // cannot explain the silence that follows: the status 500 does.
        m_sim->setFault(QStringLiteral("/music/no_such_endpoint"), Fault::withStatus(500));
        m_sim->setProfile(devicesim::CapabilityProfile::None);
        vhtest::runCoro([&]() -> QCoro::Task<> {
            co_await request("GET", false);
            co_await api.connection().probeServiceCapabilities();
        });
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().first().value<HttpApiCompatibilityEvent>().path, QStringLiteral("/service/capabilities"));
        // This event does not come from a reply, so it has no status code.
        api.http().notifyDeviceFirmwareTooOld();
        QVERIFY(!events.last().first().value<HttpApiCompatibilityEvent>().statusCode.has_value());
    }

    // The rows sit around the limits: 404 fails under the 2xx rule but passes below 500, while 500
    // itself is already outside that rule.
    void statusRules_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("2xx: 204") << int(ApiRequest::StatusRule::success2xx) << 204 << true;
        QTest::newRow("2xx: 404") << int(ApiRequest::StatusRule::success2xx) << 404 << false;
        QTest::newRow("<500: 404") << int(ApiRequest::StatusRule::below500) << 404 << true;
        QTest::newRow("<500: 500") << int(ApiRequest::StatusRule::below500) << 500 << false;
        QTest::newRow("<600: 503") << int(ApiRequest::StatusRule::below600) << 503 << true;
    }

    void statusRules()
    {
        QFETCH(int, rule);
        QFETCH(int, status);
        QFETCH(bool, accepted);
        // The body reports success in each row, so the HTTP status alone decides the outcome.
        m_sim->setFault(QStringLiteral("/service/ping"), Fault::withStatus(status, R"({"code":200})"));
        vhtest::runCoro([&]() -> QCoro::Task<> {
            ApiRequest r;
            r.path = QStringLiteral("/service/ping");
            r.statusRule = ApiRequest::StatusRule(rule);
            std::optional<int> seen;
            bool badResponse = false;
            try {
                seen = (co_await api.http().send(std::move(r))).statusCode;
            } catch (const ApiClientError &error) {
                // A refused status must arrive as badResponse and carry the original number, so
                // that a caller can still tell which status it was.
                badResponse = error.kind() == ApiClientError::Kind::badResponse && error.statusCode() == status;
            }
            // Exactly one of the two outcomes may occur; any other error kind would leave both
            // unset and fail the row.
            VH_CO_COMPARE(seen.has_value(), accepted);
            VH_CO_COMPARE(badResponse, !accepted);
        });
    }

    void successEventsOnlyForCurrentEndpoint()
    {
        QSignalSpy success(&api.http(), &DeviceHttpClient::deviceHttpSuccessEvents);
        // The delay leaves time to change the selection while the request is under way: the test
        // acts after 50 ms and the reply comes after 300 ms.
        m_sim->setFault(QStringLiteral("/service/ping"), Fault::delayedHead(300));
        vhtest::runCoro([&]() -> QCoro::Task<> {
            ApiRequest slow;
            slow.path = QStringLiteral("/service/ping");
            // QCoro tasks start running when called, so the request goes out before it is awaited.
            // The task is kept to collect the late reply further down.
            auto pending = api.http().send(std::move(slow));
            co_await QCoro::sleepFor(50ms);
            VH_CO_VERIFY(api.http().oldestActiveDeviceHttpRequestStartedAt().has_value());
            // The device is re-selected while the request is out: the late reply counts for nothing.
            api.http().setMdnsDevice(device(kApiServiceHost));
            // A new selection also forgets the start times of older requests, so they do not count
            // as pending on the new endpoint.
            VH_CO_VERIFY(!api.http().oldestActiveDeviceHttpRequestStartedAt().has_value());
            // The caller still receives the reply with its status; what must not happen is a
            // success event for the earlier selection.
            const ApiResponse late = co_await std::move(pending);
            VH_CO_COMPARE(late.statusCode, 200);
            VH_CO_COMPARE(success.size(), 0);

            // Another host than the selected device.
            ApiRequest other;
            // An absolute URL bypasses the base URL and reaches the second simulator. Its success
            // says nothing about the selected device.
            other.path = QStringLiteral("http://127.0.0.144:5000/service/ping");
            co_await api.http().send(std::move(other));
            VH_CO_COMPARE(success.size(), 0);

            ApiRequest current;
            current.path = QStringLiteral("/service/ping");
            co_await api.http().send(std::move(current));
            VH_CO_COMPARE(success.size(), 1);
        });
        const auto event = success.first().first().value<DeviceHttpSuccessEvent>();
        QCOMPARE(event.host, kApiServiceHost);
        QCOMPARE(event.port, 5000);
        // The event carries the generation after the re-selection, by which a listener can tell it
        // from an earlier endpoint's.
        QCOMPARE(event.deviceEndpointGeneration, api.http().deviceEndpointGeneration());
        QCOMPARE(api.http().activeDeviceHttpRequestCount(), 0);
    }

    void timeoutsMapToMessages()
    {
        // The reply would come after 2 s, ten times the receive limit of 200 ms set below.
        m_sim->setFault(QStringLiteral("/service/ping"), Fault::delayedHead(2000));
        QElapsedTimer clock;
        clock.start();
        vhtest::runCoro([&]() -> QCoro::Task<> {
            ApiRequest r;
            r.path = QStringLiteral("/service/ping");
            r.receiveTimeout = 200ms;
            QString message;
            try {
                const ApiResponse response = co_await api.http().send(std::move(r));
                api.http()._handleResponse(response);
            } catch (const ApiClientError &error) {
                VH_CO_COMPARE(error.kind(), ApiClientError::Kind::receiveTimeout);
                try {
                    // _handleError throws an HttpException for the given error, so its result is
                    // read in the catch block. If no exception came, message would stay empty and
                    // the comparison would fail.
                    api.http()._handleError(error);
                } catch (const HttpException &http) {
                    message = http.message();
                }
            }
            VH_CO_COMPARE(message, QStringLiteral("连接超时"));
        });
        // The bound lies between the 200 ms limit and the 2000 ms reply, so passing it shows that
        // the timeout ended the wait.
        QVERIFY(clock.elapsed() < 1500);

        // A slow body keeps the receive limit alive between bytes only while bytes come.
        m_sim->setFault(QStringLiteral("/service/ping"), Fault::delayedBody(600));
        vhtest::runCoro([&]() -> QCoro::Task<> {
            ApiRequest r;
            r.path = QStringLiteral("/service/ping");
            // Half the body delay, so the limit runs out while the body is still awaited.
            r.receiveTimeout = 300ms;
            bool timedOut = false;
            try {
                co_await api.http().send(std::move(r));
            } catch (const ApiClientError &error) {
                timedOut = error.kind() == ApiClientError::Kind::receiveTimeout;
            }
            VH_CO_VERIFY(timedOut);
        });
    }

    void handleErrorTable()
    {
        using K = ApiClientError::Kind;
        // Timeouts and cancellation have a fixed text and drop the error's own message. A bad
        // response shows its status, or "null" when there is none; the remaining kinds append the
        // message to a prefix.
        const QList<std::pair<ApiClientError, QString>> cases = {
            {ApiClientError(K::connectTimeout, QStringLiteral("x")), QStringLiteral("连接超时")},
            {ApiClientError(K::sendTimeout, QStringLiteral("x")), QStringLiteral("连接超时")},
            {ApiClientError(K::badResponse, QStringLiteral("x"), {}, {}, 502), QStringLiteral("HTTP错误: 502")},
            {ApiClientError(K::badResponse, QStringLiteral("x")), QStringLiteral("HTTP错误: null")},
            {ApiClientError(K::connectionError, QStringLiteral("refused")), QStringLiteral("连接错误: refused")},
            {ApiClientError(K::cancelled, QStringLiteral("x")), QStringLiteral("请求被取消")},
            {ApiClientError(K::badCertificate, QStringLiteral("c")), QStringLiteral("证书错误: c")},
            {ApiClientError(K::unknown, QStringLiteral("u")), QStringLiteral("未知错误: u")},
        };
        for (const auto &[error, expected] : cases) {
            // Starts empty for each case, so an error that raises no HttpException fails its
            // comparison.
            QString message;
            try {
                api.http()._handleError(error);
            } catch (const HttpException &http) {
                message = http.message();
            }
            QCOMPARE(message, expected);
        }
    }

    void repliesAndFraming()
    {
        // Adds an endpoint to the simulator for the POST at the end of this test.
        m_sim->route("POST", QStringLiteral("/music/external_favorite"),
                     [](const devicesim::RecordedRequest &) { return devicesim::HttpAnswer::json(R"({"code":200,"data":true})"); });
        vhtest::runCoro([&]() -> QCoro::Task<> {
            // No Content-Length: read to the end of the connection.
            m_sim->setFault(QStringLiteral("/service/ping"), Fault::contentLength(Fault::Length::Absent));
            const json body = co_await api.http().get(QStringLiteral("/service/ping"));
            VH_CO_COMPARE(QString::fromStdString(body.value("message", std::string())), QStringLiteral("pong"));

            // A body that is not JSON arrives as text.
            m_sim->setFault(QStringLiteral("/service/ping"), Fault::withBody("plain words"));
            const json text = co_await api.http().get(QStringLiteral("/service/ping"));
            // get() does not throw on such a body, so a caller has to check the type before
            // reading members.
            VH_CO_VERIFY(text.is_string());

            // Query values are encoded; the device sees them as sent.
            m_sim->http().clearFaults();
            QList<std::pair<QString, QString>> query;
            // The ampersand and the equals sign would split the value if sent raw; the space and
            // the non-ASCII character need encoding too.
            query.append({QStringLiteral("q"), QStringLiteral("a&b=c 月")});
            co_await api.http().get(QStringLiteral("/service/ping"), query);
            VH_CO_COMPARE(m_sim->requests().last().queryValue(QStringLiteral("q")), QStringLiteral("a&b=c 月"));

            json favourite;
            favourite["id"] = 1;
            const json posted = co_await api.http().post(QStringLiteral("/music/external_favorite"), favourite);
            VH_CO_VERIFY(posted.is_object());
        });
        const auto posts = m_sim->requests(QStringLiteral("/music/external_favorite"));
        // Exactly one request: a client that sent the POST twice would apply the command twice on
        // a device.
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().method, QByteArray("POST"));
        // Compares the raw bytes, so the compact form without blanks is part of the check.
        QCOMPARE(posts.first().body, QByteArray(R"({"id":1})"));
        QCOMPARE(posts.first().header("content-type"), QByteArray("application/json"));
    }

    void resetKeepsSelection()
    {
        // Neither this call nor the next may touch the selected device: the base URL has to stay
        // and the following probe must still get through.
        api.http().resetHttpClient();
        api.http()._bindHttpClientToLocal(QStringLiteral("127.0.0.1"));
        QCOMPARE(api.http().baseUrl(), QStringLiteral("http://127.0.0.143:5000"));
        vhtest::runCoro([&]() -> QCoro::Task<> {
            VH_CO_COMPARE(int((co_await api.connection().probeServiceCapabilities()).status), int(ServiceCapabilitiesProbeStatus::available));
        });
    }

    void olderRoadRegistration()
    {
        // init() has selected the mDNS device. It is removed so that the Bonsoir selection is the
        // sole way to a target.
        api.http().clearMdnsDevice();
        api.http().setBonsoirDevice(device(QStringLiteral("127-0-0-143.local.")));
        vhtest::runCoro([&]() -> QCoro::Task<> {
            VH_CO_COMPARE((co_await api.connection().connectToBonsoirDevice()).code, 200);
        });
        // The count of one and the loopback address match what registration over mDNS sends.
        QCOMPARE(m_sim->requests(QStringLiteral("/service/connection")).size(), 1);
        QCOMPARE(m_sim->requests().last().queryValue(QStringLiteral("ip")), QStringLiteral("127.0.0.1"));
    }
};

VH_TEST_CLASS(ApiServiceTest)
#include "api_service_test.moc"
