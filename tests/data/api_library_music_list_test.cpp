/*
 * Runs song-list downloads through the shared DeviceClients singleton against a device simulator
 * living in the same process, then checks both what the caller got and what the simulator
 * recorded. Each test sets its fault or fake clock first, runs a coroutine to its end, and reads
 * the recorded requests afterwards. Helper coroutines turn exceptions into text, so a data row can
 * compare a failure like any other value. Because client and simulator outlive the single test,
 * init() clears faults, recorded requests, clock and device address every time.
 */
#include "data/repositories/music_repository.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_music_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {

const QString kHost = QStringLiteral("127.0.0.170");
const QString kPath = QStringLiteral("/music/music_list");

// Keeps the order and any repeats of the query items, so a comparison also catches a moved or
// doubled parameter.
QStringList queryKeys(const devicesim::RecordedRequest &r)
{
    QStringList keys;
    for (const auto &item : r.query.queryItems(QUrl::FullyDecoded))
        keys.append(item.first);
    return keys;
}

// A valid reply followed by as many bytes again: with the length cut in half only the reply is read.
QByteArray replyWithTrailingBytes()
{
    const QByteArray reply = R"({"code":1,"message":"success","data":[{"name":"a","path":"/a.flac"}]})";
    return reply + QByteArray(reply.size(), 'x');
}

} // namespace

// QTest columns carry their values through QVariant, which needs both types known to the meta-type
// system; the macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(std::optional<QString>)

// The song-list download against the simulator: paging, the streamed body and its length,
// the one deadline over head and body, and cancellation.
class ApiLibraryMusicListTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();
    // Fake time in microseconds, read by the clock lambda that oneDeadlineOverHeadAndBody
    // installs.
    qint64 m_fakeMicros = 0;

    // With nothing recorded it returns a default request, so the comparisons that follow fail with
    // a message instead of calling last() on an empty list.
    devicesim::RecordedRequest lastRequest()
    {
        const auto requests = m_sim->requests(kPath);
        return requests.isEmpty() ? devicesim::RecordedRequest() : requests.last();
    }

    // Asks for page 2 of size 10, the numbers sortKey() checks; reply is a reference and must
    // outlive the task.
    QCoro::Task<> fetchInto(std::optional<QString> sortType, Json &reply) { reply = co_await api.library().getMusicList(2, 10, sortType); }
    QCoro::Task<> failureInto(QString &message) { message = co_await failureOf(); }

    // The message the call fails with; empty when it succeeded.
    QCoro::Task<QString> failureOf(std::optional<CancelToken> token = std::nullopt)
    {
        QString message;
        try {
            co_await api.library().getMusicList(0, 20, std::nullopt, token);
        } catch (const HttpException &e) {
            // HTTP failures give their bare message, client failures a "client:" prefix plus the
            // kind, as in "client:cancel". Other exception types are not caught here and pass on
            // to the test runner.
            message = e.message();
        } catch (const ApiClientError &e) {
            message = QStringLiteral("client:") + ApiClientError::kindName(e.kind());
        }
        co_return message;
    }

    // Moves the fake clock on as soon as the device has the request.
    void jumpClockOnRequest(qint64 byMs)
    {
        // Single-shot, so one request moves the clock once: 119000 ms adds 119,000,000
        // microseconds. Connect before starting the call, or the request may pass unseen.
        connect(&m_sim->http(), &devicesim::SimHttpServer::requestReceived, this,
                [this, byMs](const devicesim::RecordedRequest &) { m_fakeMicros += byMs * 1000; }, Qt::SingleShotConnection);
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.songs = 5000;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        // The singleton outlives this class, so it must forget the device before the simulator
        // goes away.
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        api.library().setMusicListClock({});
        api.http().clearBonsoirDevice();
        // Points the client at this class's simulator again, after dropping any device left in the
        // other discovery slot.
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("sim")));
    }

    void cleanup() { api.library().setMusicListClock({}); }

    // The repository pages a 5,000-song library through the device's pages of 200.
    void wholeLibraryInPages() { vhtest::runCoro([this] { return wholeLibraryInPagesBody(); }, 60000); }
    QCoro::Task<> wholeLibraryInPagesBody()
    {
        MusicRepository repo;
        co_await repo.initialize();
        // One repository call becomes 5000 / 200 = 25 device requests, pages 0 to 24, so the last
        // recorded request is page 24 with size 200.
        const MusicResponse all = co_await repo.getMusicList(0, 5000);
        VH_CO_COMPARE(all.code, qint64(1));
        VH_CO_COMPARE(all.data.size(), qsizetype(5000));
        const QList<devicesim::SimSong> &songs = m_sim->library().songs();
        VH_CO_COMPARE(all.data.first().title(), songs.first().title);
        VH_CO_COMPARE(all.data.last().title(), songs.last().title);
        VH_CO_COMPARE(m_sim->requests(kPath).size(), qsizetype(25));
        VH_CO_COMPARE(api.http().musicListLoadingCount(), 0);

        const devicesim::RecordedRequest r = lastRequest();
        VH_CO_COMPARE(queryKeys(r), (QStringList{"ip", "dataVersion", "page", "pageSize", "requestId"}));
        VH_CO_COMPARE(r.queryValue(QStringLiteral("page")), QStringLiteral("24"));
        VH_CO_COMPARE(r.queryValue(QStringLiteral("pageSize")), QStringLiteral("200"));
        // The id ends in page and page size, here "_24_200", and the same text must travel in the
        // query and in the header.
        const QString requestId = r.queryValue(QStringLiteral("requestId"));
        VH_CO_VERIFY2(QRegularExpression(QStringLiteral("^music_[0-9]{16,}_24_200$")).match(requestId).hasMatch(), qPrintable(requestId));
        VH_CO_COMPARE(QString::fromUtf8(r.header("X-VLM-Request-Id")), requestId);
        VH_CO_COMPARE(r.header("accept"), QByteArray("application/json"));
        VH_CO_COMPARE(r.header("connection").toLower(), QByteArray("close"));
    }

    void sortKey_data()
    {
        QTest::addColumn<std::optional<QString>>("sortType");
        QTest::addColumn<QString>("sent");
        QTest::newRow("absent") << std::optional<QString>() << QString();
        // A present but empty sort key must act like an absent one: the parameter is left out, not
        // sent with an empty value.
        QTest::newRow("empty text") << std::optional<QString>(QString()) << QString();
        QTest::newRow("name descending") << std::optional<QString>(QStringLiteral("NAME_DESC")) << QStringLiteral("NAME_DESC");
    }
    void sortKey()
    {
        QFETCH(std::optional<QString>, sortType);
        QFETCH(QString, sent);
        Json reply;
        VH_RUN_CORO(fetchInto(sortType, reply));
        QCOMPARE(reply.value("code", 0), 1);
        QCOMPARE(reply.at("data").size(), size_t(10));
        const devicesim::RecordedRequest r = lastRequest();
        // queryValue() alone could not tell a missing parameter from an empty one, hence the
        // separate presence check.
        QCOMPARE(r.query.hasQueryItem(QStringLiteral("sortType")), !sent.isEmpty());
        QCOMPARE(r.queryValue(QStringLiteral("sortType")), sent);
        QCOMPARE(r.queryValue(QStringLiteral("page")), QStringLiteral("2"));
    }

    // What the caller receives for each kind of broken reply; an empty text means success.
    void brokenReplies_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QStringList>("expected");
        Fault cut = Fault::contentLength(Fault::Length::Longer);
        // The text is matched in two pieces because the byte counts between them are not fixed by
        // the test.
        QTest::newRow("body shorter than its length")
            << cut << QStringList{QStringLiteral("获取音乐列表失败: 音乐列表响应体不完整: received="), QStringLiteral(", expected=")};
        Fault array = Fault::withBody(R"([{"name":"a"}])");
        QTest::newRow("array") << array << QStringList{QStringLiteral("获取音乐列表失败: 音乐列表响应不是JSON对象: List")};
        QTest::newRow("not json") << Fault::withBody("<html>busy</html>")
                                  << QStringList{QStringLiteral("获取音乐列表失败: 音乐列表响应不是有效的JSON")};
        QTest::newRow("empty body") << Fault::withBody(QByteArray()) << QStringList{QStringLiteral("获取音乐列表失败: 音乐列表响应体为空")};
        QTest::newRow("server error") << Fault::withStatus(500, R"({"code":500})")
                                      << QStringList{QStringLiteral("获取音乐列表失败: HTTP错误: 500")};
        Fault longer = Fault::withBody(replyWithTrailingBytes());
        // Halving the declared length of the doubled body lands exactly on the end of the valid
        // JSON.
        longer.length = Fault::Length::Shorter;
        QTest::newRow("bytes past the declared length") << longer << QStringList();
        QTest::newRow("no length, read to the end") << Fault::contentLength(Fault::Length::Absent) << QStringList();
    }
    void brokenReplies()
    {
        QFETCH(Fault, fault);
        QFETCH(QStringList, expected);
        m_sim->setFault(kPath, fault);
        QString message;
        VH_RUN_CORO(failureInto(message));
        if (expected.isEmpty())
            QVERIFY2(message.isEmpty(), qPrintable(message));
        for (const QString &part : expected)
            QVERIFY2(message.contains(part), qPrintable(message));
        // The loading counter has to return to zero after failures as well as after successes.
        QCOMPARE(api.http().musicListLoadingCount(), 0);
    }

    // The deadline runs from the start of the call: a head that arrives late leaves the body
    // only the rest, and never less than 1 ms.
    void oneDeadlineOverHeadAndBody_data()
    {
        QTest::addColumn<qint64>("headAfterMs");
        QTest::addColumn<int>("bodyDelayMs");
        QTest::addColumn<bool>("timesOut");
        // 120 s minus 119 s leaves 1000 ms, enough for a body 300 ms late; at 119.9 s just 100 ms
        // remain, too little for 1.5 s.
        QTest::newRow("head at 119.0 s, body 300 ms later") << qint64(119000) << 300 << false;
        // The late bodies come well after the limit, so the connection is still open when it fires
        // even on a loaded machine.
        QTest::newRow("head at 119.9 s, body 1.5 s later") << qint64(119900) << 1500 << true;
        // Here the limit has already passed by one second, so the body wait falls back to the 1 ms
        // minimum.
        QTest::newRow("head at 121 s, body 1.5 s later") << qint64(121000) << 1500 << true;
    }
    void oneDeadlineOverHeadAndBody()
    {
        QFETCH(qint64, headAfterMs);
        QFETCH(int, bodyDelayMs);
        QFETCH(bool, timesOut);
        // Set anew for each row, since the previous row has moved it. The head's lateness is faked
        // by the clock, while the body delay passes in real time.
        m_fakeMicros = 1'000'000'000;
        api.library().setMusicListClock([this] { return m_fakeMicros; });
        jumpClockOnRequest(headAfterMs);
        m_sim->setFault(kPath, Fault::delayedBody(bodyDelayMs));
        QString message;
        VH_RUN_CORO(failureInto(message));
        if (!timesOut) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            return;
        }
        QCOMPARE(message, QStringLiteral("获取音乐列表超时: TimeoutException: 获取音乐列表响应体超时 (timeout: 120s)"));
        // The time limit only stops the waiting: the request is left to the client's own limits.
        QCOMPARE(m_sim->http().openConnections(), 1);
        // Waiting for the close keeps this row's leftover connection from being counted in the
        // next one.
        QTRY_COMPARE(m_sim->http().openConnections(), 0);
    }

    // Cancelling while the call waits for a running now-playing read ends it at once.
    void cancelledWhileWaitingForNowPlaying() { VH_RUN_CORO(cancelledWhileWaitingForNowPlayingBody()); }
    QCoro::Task<> cancelledWhileWaitingForNowPlayingBody()
    {
        m_sim->setFault(QStringLiteral("/music/current_playlist/current_playing"), Fault::delayedHead(1500));
        // A QCoro task starts running when it is called, not when it is awaited, so the read is
        // already under way at the next check.
        QCoro::Task<std::optional<CurrentPlaylistItem>> nowPlaying = api.playback().getCurrentPlayingMusic(QString());
        VH_CO_VERIFY(api.playback().isCurrentPlayingRequestRunning());
        CancelToken token;
        // The timer cancels its own copy of the token; the test relies on copies sharing one
        // cancellation state.
        QTimer::singleShot(50, [token]() mutable { token.cancel(QStringLiteral("page closed")); });
        QElapsedTimer clock;
        clock.start();
        const QString message = co_await failureOf(token);
        VH_CO_COMPARE(message, QStringLiteral("client:cancel"));
        // The bound lies between the cancel at 50 ms and the delayed read at 1500 ms, so a call
        // that sat out the read would fail here.
        VH_CO_VERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        VH_CO_COMPARE(api.http().musicListLoadingCount(), 0);
        // Cancelled while still waiting its turn, the call must not have sent a song-list request.
        VH_CO_VERIFY(m_sim->requests(kPath).isEmpty());
        // Lets the delayed read finish inside this test, so it cannot run on into the next.
        co_await std::move(nowPlaying);
    }

    void compactPreview()
    {
        QCOMPARE(LibraryClient::_compactPreview(QString(400, QLatin1Char('a'))), QString(300, QLatin1Char('a')) + QStringLiteral("..."));
        // Outer blanks are trimmed and each inner run of spaces, tabs and line breaks shrinks to
        // one space.
        QCOMPARE(LibraryClient::_compactPreview(QStringLiteral("  {\"code\":\n\t1,\r\n  \"data\": []}  ")),
                 QStringLiteral("{\"code\": 1, \"data\": []}"));
    }
};

VH_TEST_CLASS(ApiLibraryMusicListTest)
#include "api_library_music_list_test.moc"
