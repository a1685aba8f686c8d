#include "data/services/device_clients.h"
#include "data/services/ndjson_line_reader.h"

#include "device_simulator.h"
#include "sim_lyrics_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <stdexcept>

using Json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {
const QString kApiEncyclopediaHost = QStringLiteral("127.0.0.182");
const QString kStreamPath = QStringLiteral("/music/searchEncyclopediaByAi/stream");

struct StreamRun {
    QList<Json> events;
    QString error;      // the error text, empty when the stream ended normally
    bool cancelled = false;
};

devicesim::HttpAnswer scripted(const QByteArray &body, const QByteArray &contentType = "application/x-ndjson")
{
    devicesim::HttpAnswer answer;
    answer.contentType = contentType;
    answer.chunks = devicesim::SimLyrics::unevenChunks(body);
    answer.chunkDelayMs = 5;
    return answer;
}
} // namespace

Q_DECLARE_METATYPE(Json)

// The encyclopedia reads and the streamed AI answer: line splitting, terminal events, the
// JSON fallback, cancellation, and the simulator's answer in uneven chunks.
class ApiEncyclopediaTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();

    static QCoro::Task<> collect(DeviceClients *api, std::optional<CancelToken> token, bool forceWeb,
                                 std::function<bool(const Json &)> listener, StreamRun *out)
    {
        try {
            co_await api->encyclopedia().streamEncyclopediaByAi(QStringLiteral("Lin"), token, forceWeb, QStringLiteral("Harbour"), listener);
        } catch (const ApiClientError &error) {
            out->cancelled = error.kind() == ApiClientError::Kind::cancelled;
            out->error = QStringLiteral("client:") + QString::number(error.statusCode().value_or(0));
        } catch (const std::exception &error) {
            out->error = QString::fromUtf8(error.what());
        }
    }

    StreamRun stream(std::optional<CancelToken> token = std::nullopt, std::function<bool(StreamRun &, const Json &)> react = {})
    {
        StreamRun run;
        auto listener = [&run, react](const Json &event) {
            run.events.append(event);
            return react ? react(run, event) : true;
        };
        VH_RUN_CORO(collect(&api, token, true, listener, &run));
        return run;
    }

    static QCoro::Task<> capture(QCoro::Task<std::optional<Json>> task, std::optional<Json> *out) { *out = co_await std::move(task); }

    std::optional<Json> run(std::function<QCoro::Task<std::optional<Json>>()> call)
    {
        std::optional<Json> out;
        VH_RUN_CORO(capture(call(), &out));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kApiEncyclopediaHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kApiEncyclopediaHost, QStringLiteral("Kitchen")));
    }

    void cleanupTestCase()
    {
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    void init()
    {
        m_sim->http().clearFaults();
        m_sim->lyrics().streamScript.reset();
        m_sim->lyrics().encyclopediaStreamSupported = true;
        m_sim->lyrics().cutEncyclopediaStream = false;
    }

    void lineReaderSplitsAnywhere()
    {
        const QByteArray text = QStringLiteral("{\"content\":\"海港 ⚓ 🎵\"}\r\n\n{\"content\":\"é\"}\n{\"done\":true}").toUtf8();
        const QList<QString> expected{QStringLiteral("{\"content\":\"海港 ⚓ 🎵\"}"), QString(), QString(),
                                      QStringLiteral("{\"content\":\"é\"}"), QStringLiteral("{\"done\":true}")};
        for (qsizetype a = 0; a <= text.size(); ++a) {
            for (qsizetype b = a; b <= text.size(); b += 3) {
                NdjsonLineReader reader;
                QList<QString> lines = reader.feed(text.left(a));
                lines += reader.feed(text.mid(a, b - a));
                lines += reader.feed(text.mid(b));
                if (const auto rest = reader.finish())
                    lines.append(*rest);
                QCOMPARE(lines, expected);
            }
        }
        NdjsonLineReader bad;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, bad.feed(QByteArray("{\"a\":\"\xff\"}\n")));
    }

    void terminalEvents_data()
    {
        QTest::addColumn<Json>("event");
        QTest::addColumn<bool>("terminal");
        QTest::newRow("done true") << Json::parse(R"({"done":true})") << true;
        QTest::newRow("done 2") << Json::parse(R"({"done":2})") << true;
        QTest::newRow("done 0") << Json::parse(R"({"done":0})") << false;
        QTest::newRow("done text 1") << Json::parse(R"({"done":" 1 "})") << true;
        QTest::newRow("done TRUE") << Json::parse(R"({"done":"TRUE"})") << true;
        QTest::newRow("done false, event done") << Json::parse(R"({"done":false,"event":" Done"})") << true;
        QTest::newRow("delta") << Json::parse(R"({"event":"delta","done":"no"})") << false;
    }

    void terminalEvents()
    {
        QFETCH(Json, event);
        QFETCH(bool, terminal);
        QCOMPARE(EncyclopediaClient::_isAiEncyclopediaTerminalEvent(event), terminal);
    }

    void rejectedPathReplies_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<bool>("rejected");
        QTest::newRow("exact") << Json::parse(R"({"message":"unknown request path"})") << true;
        QTest::newRow("with path, any case") << Json::parse(R"({"code":200,"msg":" Unknown Request Path: /x "})") << true;
        QTest::newRow("first present key decides") << Json::parse(R"({"message":null,"msg":"ok","error":"unknown request path"})") << false;
        QTest::newRow("other text") << Json::parse(R"({"error":"unknown request pathway"})") << false;
    }

    void rejectedPathReplies()
    {
        QFETCH(Json, reply);
        QFETCH(bool, rejected);
        QCOMPARE(EncyclopediaClient::_isUnknownRequestPathPayload(reply), rejected);
    }

    void streamsTheSimulatorAnswerInUnevenChunks()
    {
        const StreamRun run = stream();
        QCOMPARE(run.error, QString());
        QVERIFY(run.events.size() > 2);
        for (qsizetype i = 0; i + 1 < run.events.size(); ++i) {
            QVERIFY(!EncyclopediaClient::_isAiEncyclopediaTerminalEvent(run.events[i]));
            QCOMPARE(run.events[i].at("fetchSource"), Json("none"));
        }
        const Json &last = run.events.last();
        QVERIFY(EncyclopediaClient::_isAiEncyclopediaTerminalEvent(last));
        QCOMPARE(QString::fromStdString(last.at("content").get<std::string>()),
                 devicesim::SimLyrics::encyclopediaText(QStringLiteral("Harbour"), QStringLiteral("Lin")));
        QCOMPARE(last.at("originSource"), Json("web"));

        const devicesim::RecordedRequest request = m_sim->requests(kStreamPath).last();
        QCOMPARE(request.header("Accept"), QByteArray("application/x-ndjson"));
        QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
        QCOMPARE(request.query.queryItems(QUrl::FullyDecoded),
                 (QList<std::pair<QString, QString>>{{"ip", kApiEncyclopediaHost}, {"title", "Harbour"}, {"artist", "Lin"}, {"force_web_search", "true"}}));
    }

    void streamCutMidLineIsAnError()
    {
        m_sim->lyrics().cutEncyclopediaStream = true;
        const StreamRun run = stream();
        QCOMPARE(run.error, QStringLiteral("AI百科流式响应未正常结束"));
        QVERIFY(!run.events.isEmpty());
        QVERIFY(!EncyclopediaClient::_isAiEncyclopediaTerminalEvent(run.events.last()));
    }

    void scriptedStreams_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("events");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank line, delta, done as text")
            << QByteArray("\n{\"content\":\"a\",\"done\":false}\n{\"content\":\"ab\",\"done\":\"1\"}\n{\"content\":\"ignored\"}\n") << 2
            << QString();
        QTest::newRow("ends without terminal") << QByteArray("{\"event\":\"delta\",\"content\":\"x\"}\n") << 1
                                               << QStringLiteral("AI百科流式响应未正常结束");
        QTest::newRow("a list line") << QByteArray("{\"content\":\"x\"}\n[1,2]\n") << 1 << QStringLiteral("AI百科流式响应格式错误");
        QTest::newRow("last line without break") << QByteArray("{\"content\":\"x\"}\n{\"event\":\"done\"}") << 2 << QString();
    }

    void scriptedStreams()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, events);
        QFETCH(QString, error);
        m_sim->lyrics().streamScript = scripted(body);
        const StreamRun run = stream();
        QCOMPARE(run.error, error);
        QCOMPARE(run.events.size(), events);
        QCOMPARE(run.events.last().at("fetchSource"), Json("none"));
    }

    void plainJsonReplies()
    {
        m_sim->lyrics().streamScript = scripted(R"({"code":200,"content":"whole entry","source":"cache"})", "application/json");
        StreamRun run = stream();
        QCOMPARE(run.error, QString());
        QCOMPARE(run.events.size(), 1);
        QVERIFY(!run.events[0].contains("done"));
        QCOMPARE(run.events[0].at("fetchSource"), Json("cache"));

        m_sim->lyrics().streamScript = scripted("[1]", "application/json");
        QCOMPARE(stream().error, QStringLiteral("AI百科响应格式错误"));
    }

    void unknownStreamPathFallsBackToTheJsonSearch()
    {
        m_sim->lyrics().encyclopediaStreamSupported = false;
        StreamRun run = stream();
        QCOMPARE(run.error, QString());
        QCOMPARE(run.events.size(), 1);
        QCOMPARE(run.events[0].at("event"), Json("done"));
        QCOMPARE(run.events[0].at("done"), Json(true));
        QCOMPARE(run.events[0].at("fetchSource"), Json("ai"));
        QCOMPARE(m_sim->requests(QStringLiteral("/music/searchEncyclopediaByAi/json")).last().queryValue(QStringLiteral("ip")), kApiEncyclopediaHost);

        m_sim->setFault(QStringLiteral("/music/searchEncyclopediaByAi/json"), Fault::withStatus(500));
        run = stream();
        QCOMPARE(run.events.size(), 1);
        QCOMPARE(run.events[0].at("code"), Json(500));
        QCOMPARE(run.events[0].at("message"), Json("ai_encyclopedia_search_failed"));
        QCOMPARE(run.events[0].at("done"), Json(true));
    }

    void listenerEndsOrCancelsTheStream()
    {
        m_sim->lyrics().streamScript = scripted("{\"content\":\"a\"}\n{\"content\":\"ab\"}\n{\"done\":true}\n");
        m_sim->lyrics().streamScript->chunks = {m_sim->lyrics().streamScript->chunks.join()};
        CancelToken token;
        StreamRun run = stream(token, [&](StreamRun &, const Json &) {
            token.cancel(QStringLiteral("page closed"));
            return true;
        });
        QVERIFY(run.cancelled);
        QCOMPARE(run.events.size(), 1);

        run = stream(std::nullopt, [](StreamRun &, const Json &) { return false; });
        QCOMPARE(run.error, QString());
        QCOMPARE(run.events.size(), 1);

        CancelToken early;
        early.cancel();
        run = stream(early);
        QVERIFY(run.cancelled);
        QVERIFY(run.events.isEmpty());
    }

    void httpErrorEndsTheStream()
    {
        QSignalSpy events(&api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        m_sim->setFault(kStreamPath, Fault::withStatus(404, R"({"code":404,"message":"unknown request path"})"));
        const StreamRun run = stream();
        QCOMPARE(run.error, QStringLiteral("client:404"));
        QVERIFY(run.events.isEmpty());
        QCOMPARE(events.count(), 1);
    }

    void withoutADeviceTheStreamSaysSo()
    {
        api.http().clearMdnsDevice();
        const StreamRun streamed = stream();
        const std::optional<Json> entry = run([&] { return api.encyclopedia().getEncyclopedia(QStringLiteral("Lin"), QStringLiteral("Harbour")); });
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kApiEncyclopediaHost, QStringLiteral("Kitchen")));
        QCOMPARE(streamed.error, QString());
        QCOMPARE(streamed.events.size(), 1);
        QCOMPARE(streamed.events[0].dump(),
                 std::string(R"({"code":503,"message":"device_ip_unavailable","content":"","hasData":false,"event":"done","done":true})"));
        QVERIFY(!entry);
    }

    void entryAndSettings()
    {
        const std::optional<Json> entry = run([&] { return api.encyclopedia().getEncyclopedia(QStringLiteral(" Lin "), QStringLiteral("   ")); });
        QVERIFY(entry);
        QCOMPARE(entry->at("fetchSource"), Json("cache"));
        QCOMPARE(entry->at("originSource"), Json("cache"));
        QCOMPARE(m_sim->requests(QStringLiteral("/music/getEncyclopedia/json")).last().query.queryItems(QUrl::FullyDecoded),
                 (QList<std::pair<QString, QString>>{{"ip", kApiEncyclopediaHost}, {"artist", "Lin"}}));

        const std::optional<Json> ai =
            run([&] { return api.encyclopedia().searchEncyclopediaByAi(QStringLiteral("Lin"), std::nullopt, std::nullopt, false, QStringLiteral("Harbour")); });
        QVERIFY(ai);
        QVERIFY(m_sim->requests(QStringLiteral("/music/searchEncyclopediaByAi/json")).last().body.isEmpty());

        QVERIFY(run([&] { return api.encyclopedia().updateAiEncyclopediaSettings(false); }));
        QCOMPARE(m_sim->lyrics().aiAutoParseEnabled, false);
        const std::optional<Json> settings = run([&] { return api.encyclopedia().getAiEncyclopediaSettings(); });
        QVERIFY(settings);
        QCOMPARE(settings->at("auto_parse_enabled"), Json(false));
    }

    void cancelledSearchRaises()
    {
        CancelToken token;
        token.cancel();
        bool raised = false;
        VH_RUN_CORO([](DeviceClients *api, CancelToken t, bool *out) -> QCoro::Task<> {
            try {
                co_await api->encyclopedia().searchEncyclopediaByAi(QStringLiteral("Lin"), t, std::nullopt, false, QStringLiteral("Harbour"));
            } catch (const ApiClientError &error) {
                *out = error.kind() == ApiClientError::Kind::cancelled;
            }
        }(&api, token, &raised));
        QVERIFY(raised);
    }
};

VH_TEST_CLASS(ApiEncyclopediaTest)
#include "api_encyclopedia_test.moc"
