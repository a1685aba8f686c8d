/*
 * Drives WebSocketService against simulators started inside the test itself, and checks its static
 * helpers and the reconnect rules without a socket. The socket tests mostly start a simulator or a
 * stalled listener, build a Fixture, connect, and then poll with waitUntil until the expected
 * state shows. Fixture runs the service's timers and its wall clock a hundred times faster and
 * collects the statuses and messages it signals. The listening side has to be up before connect is
 * called, and since the simulators share one HTTP port, one must be gone before the next starts.
 */
#include "core/localization/active_locale.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/simple_connection_helper.h"
#include "data/services/websocket_service.h"

#include "device_simulator.h"
#include "sim_ws_behaviour.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("127.0.0.21");
constexpr double kScale = 0.01; // 5 s ping = 50 ms, 30 s watchdog = 300 ms; the handshake and probe limits stay real

QString wsUrl(int port) { return QStringLiteral("ws://%1:%2").arg(kHost).arg(port); }

// Client and simulator depend on the event loop, so the wait suspends for 5 ms at a time instead
// of blocking. The result is false when the budget for timeoutMs runs out, which the callers turn
// into a test failure.
QCoro::Task<bool> waitUntil(std::function<bool()> done, int timeoutMs = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ::vhtest::waitBudget(timeoutMs))
            co_return false;
        co_await QCoro::sleepFor(5ms);
    }
    co_return true;
}

// The simulator's /service/ping as the HTTP health fallback of the reconnect probe.
WebSocketService::HttpHealthProbe httpPing(QNetworkAccessManager *nam)
{
    // The manager is captured as a bare pointer and must outlive the probe. It is read before the
    // first co_await, because captures live in the closure and not in the coroutine's frame; the
    // parameters are copied into the frame and stay valid across the wait.
    return [nam](QString host, quint16 port, std::chrono::milliseconds timeout) -> QCoro::Task<bool> {
        QNetworkRequest request(QUrl(QStringLiteral("http://%1:%2/service/ping").arg(host).arg(port)));
        // When the time runs out Qt aborts the reply, which then finishes with an error, so a
        // silent host gives false instead of hanging the probe.
        request.setTransferTimeout(int(timeout.count()));
        QNetworkReply *reply = nam->get(request);
        co_await reply;
        // An HTTP status of 400 or more also counts as an error in Qt, so the device is healthy
        // only if the ping really succeeded.
        const bool ok = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        co_return ok;
    };
}

// A service with fast time, the HTTP probe and recorders for its signals; nothing is connected
// yet. The recorders are attached here so that they also catch the events of the first connect.
struct Fixture {
    Fixture()
    {
        service.setTimeScale(kScale);
        // The reconnect rules compare wall-clock times; run that clock as fast as the timers.
        clockStart = QDateTime::currentDateTime();
        elapsed.start();
        // Real time since the start is divided by the scale: 50 ms of test time reads as 50 / 0.01
        // = 5000 ms, the same 5 s that a scaled ping timer stands for. With an unscaled clock, a
        // 10 s delay would be over for the timer after 100 ms but not for the rules that compare
        // times.
        service.setClock([this] { return clockStart.addMSecs(qint64(double(elapsed.elapsed()) / kScale)); });
        service.setHttpHealthProbe(httpPing(&nam));
        QObject::connect(&service, &WebSocketService::statusChanged, &service,
                         [this](WebSocketConnectionStatus s) { statuses.append(s); });
        QObject::connect(&service, &WebSocketService::messageReceived, &service,
                         [this](const QString &m) { messages.append(m); });
    }

    QDateTime clockStart;
    QElapsedTimer elapsed;
    // Declared before the service and so destroyed after it, since the service's probe holds a
    // pointer to it.
    QNetworkAccessManager nam;
    WebSocketService service;
    QList<WebSocketConnectionStatus> statuses;
    QStringList messages;
};

// A product-info lookup left running, with what it gave once it has ended.
struct Resolved {
    // Tells a lookup still waiting from one that ended without an answer; info is empty in both
    // cases.
    bool done = false;
    std::optional<nlohmann::ordered_json> info;
};
// Starts the lookup without awaiting it, so a test can move its clock while the lookup waits. The
// service must outlive the lookup, which holds just a pointer to it.
std::shared_ptr<Resolved> resolve(WebSocketService &service)
{
    auto out = std::make_shared<Resolved>();
    // The lambda captures nothing and takes what it needs as parameters: the closure is gone after
    // this statement, while parameters live on in the coroutine's frame. The shared pointer keeps
    // the result alive even if the caller drops its own.
    [](WebSocketService *s, std::shared_ptr<Resolved> r) -> QCoro::Task<> {
        r->info = co_await s->resolveDeviceProductInfo();
        r->done = true;
    }(&service, out);
    return out;
}

devicesim::SimConfig simConfig(quint16 wsPort)
{
    devicesim::SimConfig c;
    c.address = QHostAddress(kHost);
    // The HTTP port is fixed, as the tests' probe and the service expect one device per address;
    // the WebSocket port is the caller's choice.
    c.httpPort = 5000;
    c.webSocketPort = wsPort;
    return c;
}

} // namespace

class WebSocketServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls slots that return void, so each of these wraps a private coroutine and runs it
    // to its end.
    void connectsPingsAndReadsProductInfo() { VH_RUN_CORO(connectsPingsAndReadsProductInfoBody()); }
    void sameUrlConnectWaitsForTheFirst() { VH_RUN_CORO(sameUrlConnectWaitsForTheFirstBody()); }
    void silenceTripsTheWatchdog() { VH_RUN_CORO(silenceTripsTheWatchdogBody()); }
    void serverCloseReconnectsDelayed() { VH_RUN_CORO(serverCloseReconnectsDelayedBody()); }
    // Runs with a limit of its own, 20 s, because the body alone may wait 15 s for the last retry.
    void refusedPortWithHealthyHttpIsTcpBlockedAndHitsTheRetryLimit() { ::vhtest::runCoro([&]() -> QCoro::Task<> { return retryLimitBody(); }, 20000); }
    void unreachableDeviceStopsWithCannotConnectIp() { VH_RUN_CORO(unreachableBody()); }
    void stalledHandshakeTimesOut() { VH_RUN_CORO(stalledHandshakeBody()); }
    void disconnectDuringHandshakeClosesTheLateSocket() { VH_RUN_CORO(disconnectDuringHandshakeBody()); }
    void malformedProductInfoIsNotAccepted() { VH_RUN_CORO(malformedProductInfoBody()); }

    void sendWhileNotConnectedFails()
    {
        // No connect comes before the send: it must report failure and leave the status as it was,
        // not open a connection by itself.
        WebSocketService service;
        QVERIFY(!service.sendMessage(QStringLiteral("{\"type\":\"next\"}")));
        QCOMPARE(service.status(), WebSocketConnectionStatus::disconnected);
        QCOMPARE(service.statusText(), QStringLiteral("未连接"));
    }

    // Each row is one failure as the client may see it. Rows about one source of information leave
    // the others neutral (unknown socket error, number 0, empty text), so the expected key can
    // come only from the source under test.
    void connectionErrorKeys_data()
    {
        using K = WebSocketConnectError::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("socketError");
        QTest::addColumn<int>("osError");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key");
        const int none = int(QAbstractSocket::UnknownSocketError);
        QTest::newRow("timeout") << int(K::Timeout) << none << 0 << "" << "wsErrorConnectionTimeout";
        // This row and the next differ in the message alone, so the text decides: a refusal means
        // the service is not started, other protocol trouble that it is abnormal.
        QTest::newRow("protocol refused") << int(K::Protocol) << none << 0 << "Connection refused by peer" << "wsErrorDeviceServiceNotStarted";
        QTest::newRow("protocol other") << int(K::Protocol) << none << 0 << "Invalid statusline" << "wsErrorDeviceServiceAbnormal";
        QTest::newRow("malformed url") << int(K::Other) << none << 0 << "bad url" << "wsErrorConnectionFailed";
        // The numbers are Linux errno values: 111, for example, is a refused connection and must
        // give the same key as Qt's own ConnectionRefusedError further down.
        QTest::newRow("os 32") << int(K::Socket) << none << 32 << "" << "wsErrorConnectionDisconnected";
        QTest::newRow("os 101") << int(K::Socket) << none << 101 << "" << "wsErrorNetworkUnreachable";
        QTest::newRow("os 104") << int(K::Socket) << none << 104 << "" << "wsErrorConnectionInterrupted";
        QTest::newRow("os 110") << int(K::Socket) << none << 110 << "" << "wsErrorConnectionTimeout";
        QTest::newRow("os 111") << int(K::Socket) << none << 111 << "" << "wsErrorDeviceServiceNotStarted";
        QTest::newRow("os 113") << int(K::Socket) << none << 113 << "" << "wsErrorDeviceUnreachable";
        QTest::newRow("os 98") << int(K::Socket) << none << 98 << "" << "wsErrorNetworkResourceConflict";
        QTest::newRow("os 99") << int(K::Socket) << none << 99 << "" << "wsErrorNetworkConfigAbnormal";
        QTest::newRow("qt refused") << int(K::Socket) << int(QAbstractSocket::ConnectionRefusedError) << 0 << "Connection refused" << "wsErrorDeviceServiceNotStarted";
        QTest::newRow("qt closed") << int(K::Socket) << int(QAbstractSocket::RemoteHostClosedError) << 0 << "" << "wsErrorConnectionInterrupted";
        QTest::newRow("qt host not found") << int(K::Socket) << int(QAbstractSocket::HostNotFoundError) << 0 << "" << "wsErrorDeviceUnreachable";
        QTest::newRow("qt timeout") << int(K::Socket) << int(QAbstractSocket::SocketTimeoutError) << 0 << "" << "wsErrorConnectionTimeout";
        QTest::newRow("qt address in use") << int(K::Socket) << int(QAbstractSocket::AddressInUseError) << 0 << "" << "wsErrorNetworkResourceConflict";
        QTest::newRow("qt address unavailable") << int(K::Socket) << int(QAbstractSocket::SocketAddressNotAvailableError) << 0 << "" << "wsErrorNetworkConfigAbnormal";
        // NetworkError is Qt's general code and says little, so from here on the message picks the
        // key. The last row has a text that matches nothing and must fall back to the general
        // network error.
        QTest::newRow("text no route") << int(K::Socket) << int(QAbstractSocket::NetworkError) << 0 << "No route to host" << "wsErrorDeviceUnreachable";
        QTest::newRow("text net unreachable") << int(K::Socket) << int(QAbstractSocket::NetworkError) << 0 << "Network unreachable" << "wsErrorNetworkUnreachable";
        QTest::newRow("text reset") << int(K::Socket) << int(QAbstractSocket::NetworkError) << 0 << "Connection reset by peer" << "wsErrorConnectionInterrupted";
        QTest::newRow("text timed out") << int(K::Socket) << int(QAbstractSocket::NetworkError) << 0 << "Operation timed out" << "wsErrorConnectionTimeout";
        QTest::newRow("other") << int(K::Socket) << int(QAbstractSocket::NetworkError) << 0 << "weird" << "wsErrorNetworkError";
    }

    void connectionErrorKeys()
    {
        QFETCH(int, kind);
        QFETCH(int, socketError);
        QFETCH(int, osError);
        QFETCH(QString, message);
        QFETCH(QString, key);
        // The table carries the enums as plain ints; they are cast back to build the error the way
        // the client would.
        const WebSocketConnectError e{WebSocketConnectError::Kind(kind), QAbstractSocket::SocketError(socketError), osError, message};
        QCOMPARE(WebSocketService::_describeConnectionError(e), key);
        // Every key the client sets reads as catalogue text.
        QVERIFY(WebSocketService::errorKeyText(key).has_value());
    }

    void errorKeysReadAsCatalogueText()
    {
        const QStringList keys = WebSocketService::errorKeys();
        // A fixed count, so adding or removing a key has to be matched here. The loop below then
        // demands a text for each key that is neither empty nor the key itself.
        QCOMPARE(keys.size(), qsizetype(15));
        // These expected texts are English, so the test relies on the English locale being active
        // when it starts.
        QCOMPARE(WebSocketService::errorKeyText(QStringLiteral("wsErrorDifferentSubnet")),
                 std::optional<QString>(QStringLiteral("This computer and the device are not on the same subnet")));
        QCOMPARE(WebSocketService::errorKeyText(QStringLiteral("wsErrorRetryLimitReached")),
                 std::optional<QString>(QStringLiteral("Retry limit reached")));
        for (const QString &key : keys) {
            const auto text = WebSocketService::errorKeyText(key);
            QVERIFY2(text && !text->isEmpty() && *text != key, qPrintable(key));
        }
        // A text that is no key stays unanswered, so callers can show it as it is.
        QVERIFY(!WebSocketService::errorKeyText(QStringLiteral("连接超时")));
        // The lookup is case-sensitive: the lower-case spelling of a real key is not a key.
        QVERIFY(!WebSocketService::errorKeyText(QStringLiteral("wserrorconnectiontimeout")));
        // The active locale decides the language.
        ActiveLocale::instance().set(QStringLiteral("zh"));
        const auto chinese = WebSocketService::errorKeyText(QStringLiteral("wsErrorCannotConnectIp"));
        // English is restored before the comparison, because a failing QCOMPARE returns at once
        // and would leave later tests running in Chinese.
        ActiveLocale::instance().set(QStringLiteral("en"));
        QCOMPARE(chinese, std::optional<QString>(QStringLiteral("无法连接该IP")));
    }

    void reconnectDelays()
    {
        // The current time is passed in, so the results depend on the given differences and not on
        // how long the test takes.
        const QDateTime now = QDateTime::currentDateTime();
        using H = SimpleConnectionHelper;
        QCOMPARE(H::getReconnectDelay(0, std::nullopt, now), 10s);
        // The age of the last success and the number of attempts both count. A success 60 s ago
        // gives 1 s after two attempts but 3 s after three; one 600 s ago gives 3 s after one
        // attempt and 10 s after five. Without a success, or with one two hours old, it is 10 s
        // from the start.
        QCOMPARE(H::getReconnectDelay(2, now.addSecs(-60), now), 1s);
        QCOMPARE(H::getReconnectDelay(3, now.addSecs(-60), now), 3s);
        QCOMPARE(H::getReconnectDelay(1, now.addSecs(-600), now), 3s);
        QCOMPARE(H::getReconnectDelay(5, now.addSecs(-600), now), 10s);
        QCOMPARE(H::getReconnectDelay(0, now.addSecs(-7200), now), 10s);
        QCOMPARE(H::getReconnectStrategyName(1, now.addSecs(-10), now), QStringLiteral("FAST"));
        QCOMPARE(H::getReconnectStrategyName(1, now.addSecs(-600), now), QStringLiteral("STANDARD"));
        QCOMPARE(H::getReconnectStrategyName(1, std::nullopt, now), QStringLiteral("SLOW"));
        // Ten attempts are refused even with a success this very moment and no earlier schedule,
        // so the count outweighs the rest. With no attempts and no history the next line must
        // allow one.
        QVERIFY(!H::shouldAttemptReconnection(10, std::nullopt, now, now));
        QVERIFY(H::shouldAttemptReconnection(0, std::nullopt, std::nullopt, now));
        // One attempt, last success 10 minutes ago: 3 s must have passed since the last scheduled reconnect.
        QVERIFY(!H::shouldAttemptReconnection(1, now.addSecs(-2), now.addSecs(-600), now));
        // Exactly 3 s is enough: the limit itself counts as passed.
        QVERIFY(H::shouldAttemptReconnection(1, now.addSecs(-3), now.addSecs(-600), now));
    }

    void serverUriResolution()
    {
        QCOMPARE(WebSocketService::_resolveServerUri(QStringLiteral("ws://10.0.0.5:5100"))->port(), 5100);
        // An address without a scheme is accepted too. Empty input and a scheme without a host
        // resolve to nothing, which a caller has to check before using the result.
        QCOMPARE(WebSocketService::_resolveServerUri(QStringLiteral("10.0.0.5:5100"))->host(), QStringLiteral("10.0.0.5"));
        QVERIFY(!WebSocketService::_resolveServerUri(QString()));
        QVERIFY(!WebSocketService::_resolveServerUri(QStringLiteral("ws://")));
    }

private:
    QCoro::Task<> connectsPingsAndReadsProductInfoBody()
    {
        devicesim::DeviceSimulator sim(simConfig(5100));
        QString error;
        VH_CO_VERIFY2(sim.start(&error), qPrintable(error));
        // Attached before the client connects, so that the requests and pings of the new session
        // find something to answer them.
        devicesim::SimWebSocketBehaviour behaviour(&sim);
        Fixture f;
        VH_CO_VERIFY(co_await f.service.connect(wsUrl(5100)));
        VH_CO_COMPARE(f.service.status(), WebSocketConnectionStatus::connected);
        // Counts the sockets opened: 1 after the first connect. The reconnect test below expects
        // 2.
        VH_CO_COMPARE(f.service.transportGeneration(), qint64(1));

        // The getters below are read from the stored reply, so they are checked only after the
        // lookup has ended.
        const auto info = co_await f.service.resolveDeviceProductInfo();
        VH_CO_VERIFY(info.has_value());
        VH_CO_COMPARE(f.service.screenMirroringSenderPlatform(), std::optional<QString>(QStringLiteral("gstreamer")));
        VH_CO_COMPARE(f.service.screenMirroringReceiverLatencyProfile(), std::optional<QString>(QStringLiteral("low_latency")));
        VH_CO_COMPARE(f.service.screenMirroringProtocolVersion(), std::optional<int>(2));

        // The request's key order and id form.
        const QString request = sim.webSocketMessages().value(0);
        // Compared as raw text, since a parsed object would not show the order of the keys. Only
        // the start is fixed; what follows the dash in the id is left open.
        const QString expectedStart = QStringLiteral("{\"type\":\"get_device_product_info\",\"schema_version\":1,\"request_id\":\"1-");
        VH_CO_VERIFY2(request.startsWith(expectedStart), qPrintable(request));

        // Pings every 5 s (scaled), answered by pongs that never reach listeners.
        VH_CO_VERIFY(co_await waitUntil([&] { return behaviour.pingsReceived() >= 3; }));
        VH_CO_COMPARE(f.service.status(), WebSocketConnectionStatus::connected);
        for (const QString &m : std::as_const(f.messages))
            VH_CO_VERIFY2(!m.contains(QLatin1String("pong")), qPrintable(m));
        // Only the product-info replies (the wait re-sends the request), after they were cached.
        VH_CO_VERIFY(!f.messages.isEmpty());
        for (const QString &m : std::as_const(f.messages))
            VH_CO_VERIFY(m.contains(QLatin1String("device_product_info")));
        // How many product-info replies arrive depends on timing, so the broadcast is counted from
        // here: it must add exactly one message.
        const qsizetype replies = f.messages.size();

        sim.broadcast(QStringLiteral("{\"type\":\"play_progress\",\"current\":1}"));
        VH_CO_VERIFY(co_await waitUntil([&] { return f.messages.size() == replies + 1; }));
        const QString next = QStringLiteral("{\"type\":\"next\"}");
        VH_CO_VERIFY(f.service.sendMessage(next));
        // The send is done when the simulator has the text, which takes a turn of the event loop;
        // a true result alone does not show that.
        VH_CO_VERIFY(co_await waitUntil([&] { return sim.webSocketMessages().contains(next); }));

        // An explicit disconnect also forgets the server and its product info, so nothing of this
        // device carries over to the next one.
        f.service.disconnect();
        VH_CO_COMPARE(f.service.status(), WebSocketConnectionStatus::disconnected);
        VH_CO_VERIFY(!f.service.serverUrl());
        VH_CO_VERIFY(!f.service.deviceProductInfo());
        sim.stop();
    }

    QCoro::Task<> sameUrlConnectWaitsForTheFirstBody()
    {
        devicesim::DeviceSimulator sim(simConfig(5103));
        VH_CO_VERIFY(sim.start());
        devicesim::SimWebSocketBehaviour behaviour(&sim);
        Fixture f;
        // A QCoro task starts running when it is called, so the first attempt is already under
        // way, though not awaited, when the second call asks for the same address.
        auto first = f.service.connect(wsUrl(5103));
        const bool second = co_await f.service.connect(wsUrl(5103));
        VH_CO_VERIFY(second);
        VH_CO_VERIFY(co_await first);
        // Still 1: the second call joined the running attempt and did not start another. A second
        // attempt would have raised the number.
        VH_CO_COMPARE(f.service.generation(), qint64(1));
        // The simulator learns of the session through its own events, so its count is waited for.
        // One client shows that no second socket was opened.
        VH_CO_VERIFY(co_await waitUntil([&] { return sim.webSocketClients() == 1; }));
        // Already connected to the same server: nothing new.
        VH_CO_VERIFY(co_await f.service.connect(wsUrl(5103)));
        VH_CO_COMPARE(f.service.generation(), qint64(1));
        f.service.disconnect();
        sim.stop();
    }

    QCoro::Task<> silenceTripsTheWatchdogBody()
    {
        devicesim::DeviceSimulator sim(simConfig(5104));
        VH_CO_VERIFY(sim.start());
        devicesim::SimWebSocketBehaviour behaviour(&sim);
        // Set before the connect, so the session never gets a pong and the watchdog runs from its
        // start.
        behaviour.setSilent(true);
        Fixture f;
        VH_CO_VERIFY(co_await f.service.connect(wsUrl(5104)));
        QElapsedTimer t;
        t.start();
        // Looks in the recorded statuses and not at the current one, because failed gives way to
        // reconnecting and could pass between two polls.
        VH_CO_VERIFY(co_await waitUntil([&] { return f.statuses.contains(WebSocketConnectionStatus::failed); }));
        // Pings kept going out, yet 30 s (scaled) of silence ends the transport.
        VH_CO_VERIFY(t.elapsed() >= 250);
        // At 50 ms a ping, about six fit into the 300 ms of silence; asking for three leaves room
        // for a slow machine.
        VH_CO_VERIFY(behaviour.pingsReceived() >= 3);
        VH_CO_VERIFY(co_await waitUntil([&] { return f.statuses.contains(WebSocketConnectionStatus::reconnecting); }));
        // Silence leads to the standard mode, unlike a close by the player, which leads to the
        // delayed one.
        VH_CO_COMPARE(f.service.reconnectMode(), ReconnectMode::standard);
        f.service.disconnect();
        sim.stop();
    }

    QCoro::Task<> serverCloseReconnectsDelayedBody()
    {
        devicesim::DeviceSimulator sim(simConfig(5105));
        VH_CO_VERIFY(sim.start());
        devicesim::SimWebSocketBehaviour behaviour(&sim);
        Fixture f;
        VH_CO_VERIFY(co_await f.service.connect(wsUrl(5105)));
        // Drops the events of the connect, so the disconnected found below belongs to the close.
        f.statuses.clear();
        // The player ends this session only; its HTTP side and listener stay up.
        sim.closeWebSocketSessions();
        VH_CO_VERIFY(co_await waitUntil([&] { return f.statuses.contains(WebSocketConnectionStatus::disconnected); }));
        VH_CO_COMPARE(f.service.reconnectMode(), ReconnectMode::delayed);
        QElapsedTimer t;
        t.start();
        // Status events arrive from the event loop: wait for the reconnect's own "connected" event too.
        VH_CO_VERIFY(co_await waitUntil([&] {
            // The status alone could already read connected while its event is still on the way.
            // With connected, disconnected, reconnecting, connecting recorded, the last connected
            // is at 0 and disconnected at 1, so the wait goes on until a new connected is appended
            // behind it.
            return f.service.status() == WebSocketConnectionStatus::connected
                   && f.statuses.lastIndexOf(WebSocketConnectionStatus::connected) > f.statuses.indexOf(WebSocketConnectionStatus::disconnected);
        }));
        // 10 s scaled is 100 ms; the lower bound of 80 allows for a timer that fires early and for
        // the clock having started a little after the close.
        VH_CO_VERIFY2(t.elapsed() >= 80, "the delayed mode waits 10 s (scaled)");
        // The connect's own events may still be in front.
        VH_CO_COMPARE(f.statuses.mid(f.statuses.indexOf(WebSocketConnectionStatus::disconnected), 4),
                      (QList<WebSocketConnectionStatus>{WebSocketConnectionStatus::disconnected, WebSocketConnectionStatus::reconnecting,
                                                        WebSocketConnectionStatus::connecting, WebSocketConnectionStatus::connected}));
        // The successful reconnect sets the attempts back to 0, so the next loss starts with a
        // full set of retries.
        VH_CO_COMPARE(f.service.reconnectAttempts(), 0);
        VH_CO_COMPARE(f.service.transportGeneration(), qint64(2));
        f.service.disconnect();
        sim.stop();
    }

    QCoro::Task<> retryLimitBody()
    {
        // HTTP healthy on 5000, nothing on the WebSocket port the client uses.
        devicesim::DeviceSimulator sim(simConfig(5106));
        // The simulator listens on 5106 and the client is sent to 5107: the connection is refused
        // while the HTTP ping on 5000 still succeeds. That is the difference between a blocked
        // WebSocket port and a device that is away.
        VH_CO_VERIFY(sim.start());
        Fixture f;
        QStringList texts;
        QObject::connect(&f.service, &WebSocketService::statusChanged, &f.service, [&](WebSocketConnectionStatus s) {
            if (s == WebSocketConnectionStatus::reconnecting)
                texts.append(f.service.statusText());
        });
        VH_CO_VERIFY(!co_await f.service.connect(wsUrl(5107)));
        // Read right after connect has returned, before the retries replace this error with the
        // one for the retry limit.
        VH_CO_COMPARE(f.service.lastErrorKey(), std::optional<QString>(QStringLiteral("wsErrorDeviceServiceNotStarted")));
        VH_CO_COMPARE(f.service.lastErrorText(), std::optional<QString>(QStringLiteral("Device service not started, please check device status")));
        // The handshake and probe limits are not scaled, so the retries may take seconds of real
        // time.
        VH_CO_VERIFY(co_await waitUntil([&] { return f.service.lastErrorKey() == QStringLiteral("wsErrorRetryLimitReached"); }, 15000));
        VH_CO_COMPARE(f.service.status(), WebSocketConnectionStatus::failed);
        VH_CO_VERIFY(f.service.isTcpBlocked());
        // The probe counts the device as reachable on the strength of the HTTP ping, even though
        // the WebSocket port refuses.
        VH_CO_COMPARE(f.service.lastProbeReachable(), std::optional<bool>(true));
        VH_CO_COMPARE(f.service.reconnectAttempts(), 3);
        VH_CO_COMPARE(f.service.probeMessage(), std::optional<QString>(QStringLiteral("连接失败，设备可达（HTTP验证通过），请重新连接")));
        f.service.disconnect();
        sim.stop();
    }

    QCoro::Task<> unreachableBody()
    {
        Fixture f; // nothing listens on this address at all
        // Another loopback address than the simulators use, so neither the WebSocket port nor the
        // HTTP ping gets an answer.
        VH_CO_VERIFY(!co_await f.service.connect(QStringLiteral("ws://127.0.0.22:5100")));
        VH_CO_VERIFY(co_await waitUntil([&] { return f.service.lastErrorKey() == QStringLiteral("wsErrorCannotConnectIp"); }));
        VH_CO_COMPARE(f.service.status(), WebSocketConnectionStatus::failed);
        VH_CO_COMPARE(f.service.lastProbeReachable(), std::optional<bool>(false));
        // No retry was counted: an address where the probe finds nothing ends in failed at once
        // and does not use up the retry limit first.
        VH_CO_COMPARE(f.service.reconnectAttempts(), 0);
    }

    QCoro::Task<> stalledHandshakeBody()
    {
        devicesim::SimStalledWebSocketListener stalled;
        VH_CO_VERIFY(stalled.listen(QHostAddress(kHost), 5108));
        Fixture f;
        // Without this a reconnect would follow the timeout and could change the status and error
        // checked below.
        f.service.setAutoReconnectEnabled(false);
        // The listener never answers, so the limit is waited out whatever the machine's speed.
        auto timings = f.service.timings();
        timings.handshake = 300ms;
        f.service.setTimings(timings);
        QElapsedTimer t;
        t.start();
        VH_CO_VERIFY(!co_await f.service.connect(wsUrl(5108)));
        VH_CO_VERIFY(t.elapsed() >= 250); // a coarse timer may fire 5 % early
        VH_CO_COMPARE(f.service.lastErrorKey(), std::optional<QString>(QStringLiteral("wsErrorConnectionTimeout")));
        VH_CO_COMPARE(f.service.status(), WebSocketConnectionStatus::failed);
    }

    QCoro::Task<> disconnectDuringHandshakeBody()
    {
        devicesim::SimStalledWebSocketListener stalled;
        VH_CO_VERIFY(stalled.listen(QHostAddress(kHost), 5109));
        Fixture f;
        // Fires while connect is still waiting for the handshake, which the listener never
        // completes; the handshake limit is left as it is, so the disconnect is what ends the
        // wait.
        QTimer::singleShot(20, &f.service, [&f] { f.service.disconnect(); });
        VH_CO_VERIFY(!co_await f.service.connect(wsUrl(5109)));
        // Gives late events of the abandoned socket time to arrive. If one were still taken for
        // the current connection, it would change the status or set an error below.
        co_await QCoro::sleepFor(50ms);
        VH_CO_COMPARE(f.service.status(), WebSocketConnectionStatus::disconnected);
        VH_CO_COMPARE(f.statuses.last(), WebSocketConnectionStatus::disconnected);
        // Ending the attempt on request is not a failure, so no error may remain for the user to
        // see.
        VH_CO_VERIFY(!f.service.lastErrorKey());
    }

    QCoro::Task<> malformedProductInfoBody()
    {
        QTemporaryDir dir;
        // The settings live in a temporary directory, so the legacy mark starts out empty and does
        // not touch real preferences.
        PreferencesUtils prefs(dir.filePath(QStringLiteral("p.ini")));
        prefs.init();
        devicesim::DeviceSimulator sim(simConfig(5110));
        VH_CO_VERIFY(sim.start());
        devicesim::SimWebSocketBehaviour behaviour(&sim);
        behaviour.setProductInfo(devicesim::SimWebSocketBehaviour::ProductInfo::Malformed);
        // Declared before the fixture because the service's clock refers to it, and so it must be
        // destroyed later. It moves only when the test sets it, which makes the wait independent
        // of the machine's speed.
        qint64 clockMs = 0; // the wait for product info runs on this clock
        Fixture f;
        f.service.setMonotonicClock([&clockMs] { return clockMs; });
        f.service.setPreferences(&prefs);
        // The serial number is given with capitals and spaces around it; the cache is searched
        // below for its lower-case form.
        f.service.setSessionTargetHost(kHost, QStringLiteral(" SN-Legacy "));
        VH_CO_VERIFY(co_await f.service.connect(wsUrl(5110)));
        // Taken from the service, so the test follows the limit if its value changes.
        const qint64 limit = f.service.timings().productInfoWait.count();
        auto resolved = resolve(f.service);
        // Both malformed replies (to the connect's request and the wait's own) reach the
        // listeners, and neither ends the wait: only its limit does, and then without an answer.
        VH_CO_VERIFY(co_await waitUntil([&] { return f.messages.filter(QLatin1String("device_product_info")).size() == 2; }));
        // One millisecond short of the limit the lookup must still be waiting, and at the limit it
        // must end. The sleep in between gives it time to look at the clock several times.
        clockMs = limit - 1;
        co_await QCoro::sleepFor(50ms);
        VH_CO_VERIFY(!resolved->done);
        clockMs = limit;
        VH_CO_VERIFY(co_await waitUntil([&] { return resolved->done; }));
        VH_CO_VERIFY(!resolved->info);
        // The device is now marked legacy: the next session does not wait, so it ends with the clock standing still.
        const QString cache = prefs.getString(WebSocketService::kLegacyCapabilityCacheKey).value_or(QString());
        VH_CO_VERIFY2(cache.contains(QLatin1String("sn-legacy")), qPrintable(cache));
        // Ends the session first, since a connect to the same address would otherwise find itself
        // already connected and keep the old one.
        f.service.disconnect();
        // Now nothing is answered at all, so a lookup that ends at once can do so only because of
        // the mark.
        behaviour.setProductInfo(devicesim::SimWebSocketBehaviour::ProductInfo::Off);
        VH_CO_VERIFY(co_await f.service.connect(wsUrl(5110)));
        resolved = resolve(f.service);
        // The clock is not moved here: a lookup that still waited for its limit would never end,
        // and this check would fail.
        VH_CO_VERIFY(co_await waitUntil([&] { return resolved->done; }));
        VH_CO_VERIFY(!resolved->info);
        // A legacy-marked device that answers after all loses the mark.
        f.service.disconnect();
        behaviour.setProductInfo(devicesim::SimWebSocketBehaviour::ProductInfo::On);
        VH_CO_VERIFY(co_await f.service.connect(wsUrl(5110)));
        // No lookup is started this time: the reply to the request sent on connecting is enough to
        // fill in the product info and take the mark away.
        VH_CO_VERIFY(co_await waitUntil([&] { return f.service.deviceProductInfo().has_value(); }));
        // An absent entry reads as an empty string, so the check holds whether the mark alone or
        // the whole entry was removed.
        VH_CO_VERIFY(!prefs.getString(WebSocketService::kLegacyCapabilityCacheKey).value_or(QString()).contains(QLatin1String("sn-legacy")));
        f.service.disconnect();
        sim.stop();
    }
};

VH_TEST_CLASS(WebSocketServiceTest)
#include "websocket_service_test.moc"
