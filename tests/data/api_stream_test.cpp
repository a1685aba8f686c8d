/*
 * Downloads a body as a stream from a simulated device on a loopback address and checks how late
 * heads, late bodies, wrong declared lengths and cancellation surface. A test sets a fault on the
 * shared path and then runs download(), which reports through its out-parameters; the checks
 * follow once the coroutine has finished. The simulator has to be started before the client is
 * pointed at it, and faults are cleared before each test so that none carries over.
 */
#include "core/utils/timeout_exception.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace std::chrono_literals;
using devicesim::Fault;

namespace {
const QString kHost = QStringLiteral("127.0.0.145");
const QString kPath = QStringLiteral("/music/music_list");
const QByteArray kBody = R"({"code":200,"data":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]})";
} // namespace

// Streamed bodies under one overall deadline: the head and the body share the time.
class ApiStreamTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // A shared instance that outlives this class, so the device set in initTestCase() has to be
    // cleared again in cleanupTestCase(), before the simulator goes away.
    DeviceClients &api = DeviceClients::instance();

    // Opens the stream, waits for the head and reads the body within `total`.
    QCoro::Task<> download(std::chrono::milliseconds total, QByteArray *body, QString *error, bool *headTimedOut,
                           std::optional<CancelToken> token = std::nullopt)
    {
        // Started before the stream is opened, so time spent on the head is taken off what the
        // body may use.
        QElapsedTimer stopwatch;
        stopwatch.start();
        ApiRequest request;
        request.path = kPath;
        request.replyType = ApiRequest::ReplyType::bytes;
        request.persistentConnection = false;
        request.cancelToken = token;
        try {
            std::unique_ptr<ApiStreamReply> stream = api.http().openStream(std::move(request));
            // A late head sets only the flag; body and error keep what the caller passed in, which
            // is why headTimeout() looks at the flag.
            if (!(co_await stream->waitForHead(DeviceHttpClient::_remainingRequestTimeout(stopwatch, total)))) {
                *headTimedOut = true;
                co_return;
            }
            *body = co_await DeviceHttpClient::_readResponseBodyStream(*stream, QStringLiteral("音乐列表响应体不完整"), {},
                                                                 DeviceHttpClient::_remainingRequestTimeout(stopwatch, total),
                                                                 QStringLiteral("获取音乐列表响应体超时"));
        } catch (const TimeoutException &timeout) {
            *error = timeout.message();
        } catch (const HttpException &http) {
            *error = http.message();
        } catch (const ApiClientError &client) {
            *error = ApiClientError::kindName(client.kind());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        m_sim->route("GET", kPath, [](const devicesim::RecordedRequest &) { return devicesim::HttpAnswer::json(kBody); });
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Den")));
    }

    void cleanupTestCase()
    {
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    void init() { m_sim->http().clearFaults(); }

    void remainingTimeNeverBelowOneMillisecond()
    {
        QElapsedTimer stopwatch;
        stopwatch.start();
        // A total of 0 ms is already used up, yet the result is 1 ms rather than zero or a
        // negative time.
        QCOMPARE(DeviceHttpClient::_remainingRequestTimeout(stopwatch, 0ms), 1ms);
        QVERIFY(DeviceHttpClient::_remainingRequestTimeout(stopwatch, 60000ms) > 59000ms);
    }

    void slowHeadLeavesLessTimeForTheBody()
    {
        // Head and body need 300 + 300 = 600 ms. With 500 ms in total the body has about 200 ms
        // left and times out; a fresh 500 ms for the body would let it finish.
        Fault fault;
        fault.headDelayMs = 300;
        fault.bodyDelayMs = 300;
        m_sim->setFault(kPath, fault);
        QByteArray body;
        QString error;
        bool headTimedOut = false;
        QElapsedTimer clock;
        clock.start();
        VH_RUN_CORO(download(500ms, &body, &error, &headTimedOut));
        QVERIFY(!headTimedOut);
        QCOMPARE(error, QStringLiteral("获取音乐列表响应体超时"));
        // The limit sits below the 600 ms a full download takes, so waiting for the whole body
        // fails here.
        QVERIFY2(clock.elapsed() < 580, qPrintable(QString::number(clock.elapsed())));

        m_sim->setFault(kPath, fault);
        error.clear();
        VH_RUN_CORO(download(1500ms, &body, &error, &headTimedOut));
        QCOMPARE(error, QString());
        QCOMPARE(body, kBody);
    }

    void headTimeout()
    {
        m_sim->setFault(kPath, Fault::delayedHead(600));
        QByteArray body;
        QString error;
        bool headTimedOut = false;
        VH_RUN_CORO(download(150ms, &body, &error, &headTimedOut));
        QVERIFY(headTimedOut);
    }

    void declaredLengths()
    {
        QByteArray body;
        QString error;
        bool headTimedOut = false;
        m_sim->setFault(kPath, Fault::contentLength(Fault::Length::Absent));
        VH_RUN_CORO(download(3000ms, &body, &error, &headTimedOut));
        QCOMPARE(body, kBody);

        // Half of the 60 bytes is declared: the reader stops at 30 and treats that as a complete
        // body.
        m_sim->setFault(kPath, Fault::contentLength(Fault::Length::Shorter));
        body.clear();
        VH_RUN_CORO(download(3000ms, &body, &error, &headTimedOut));
        QCOMPARE(error, QString());
        QCOMPARE(body, kBody.left(kBody.size() / 2));

        // Here 60 bytes arrive where 124 are declared, and the message must carry both counts.
        m_sim->setFault(kPath, Fault::contentLength(Fault::Length::Longer));
        VH_RUN_CORO(download(3000ms, &body, &error, &headTimedOut));
        QCOMPARE(error, QStringLiteral("音乐列表响应体不完整: received=%1, expected=%2").arg(kBody.size()).arg(kBody.size() + 64));
    }

    void cancelDuringBody()
    {
        // Cancelling at 200 ms falls inside the 1000 ms body delay. The token is copied into
        // download(), so the copy has to see a cancel made on the original.
        m_sim->setFault(kPath, Fault::delayedBody(1000));
        CancelToken token;
        QTimer::singleShot(200, [&] { token.cancel(QStringLiteral("page closed")); });
        QByteArray body;
        QString error;
        bool headTimedOut = false;
        VH_RUN_CORO(download(3000ms, &body, &error, &headTimedOut, token));
        QCOMPARE(error, QStringLiteral("cancel"));
        QCOMPARE(api.http().activeDeviceHttpRequestCount(), 0);
    }
};

VH_TEST_CLASS(ApiStreamTest)
#include "api_stream_test.moc"
