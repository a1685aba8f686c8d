/*
 * Checks the signalling between app and device: the exact JSON that WebSocketAdapter builds, which
 * incoming frames it lets through, and how RemoteWebRTCService handles failure reports by session
 * id, retry delay and codec. Expected messages are compared as text, so key order matters and
 * ordered_json is used. The report tests hand messages straight to _handleSignalingMessage, past
 * the adapter's filter, and watch the signals with QSignalSpy. strictSessions goes further and
 * connects to a device simulator over a WebSocket, because its rule depends on product information
 * from the device.
 */
#include "fake_webrtc.h"

#include "support/coro_test.h"
#include "data/services/websocket_service.h"
#include "remotertc/services/remote_capture_failure.h"
#include "remotertc/services/remote_webrtc_service.h"
#include "remotertc/services/websocket_adapter.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_ws_behaviour.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <QCoro/QCoroTimer>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

struct Harness {
    // Declared before the service that receives its address, so that it is destroyed after it.
    fakertc::Plugin plugin;
    RemoteWebRTCService service{nullptr, &plugin};
    QStringList sent;
    Harness()
    {
        // Accepts each message, so the service sees working transport without a socket.
        service.adapter()->setSender([this](const QString &text) {
            sent.append(text);
            return true;
        });
    }
};

// Brings a service to the point where the product information applies, then reports two capture
// failures. The caller counts how many of them were accepted.
QCoro::Task<> strictRun(WebSocketService &ws, RemoteWebRTCService &service, int port)
{
    VH_CO_VERIFY(co_await ws.connect(QStringLiteral("ws://127.0.143.2:%1").arg(port)));
    // Awaited before any report is handled, since the session rule under test follows from the
    // answer.
    const auto info = co_await ws.resolveDeviceProductInfo();
    VH_CO_VERIFY(info.has_value());
    co_await service.prepareWebRtcRuntime();
    // Set by hand in place of a full start; the second frame carries the same id.
    service.currentSessionId = QStringLiteral("1-1");
    // The first frame has no session id and the second has the matching one. A lenient service
    // takes both, a strict one just the second.
    for (const char *frame : {R"({"type":"phoneControllerDeviceScreen","operate":"capture_failed"})",
             R"({"type":"phoneControllerDeviceScreen","operate":"capture_failed","session_id":"1-1"})"})
        co_await service._handleSignalingMessage(Json::parse(frame));
}

} // namespace

class RemoteSignalingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startMessageGolden_data()
    {
        QTest::addColumn<QString>("forced");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("expected");
        // The same capabilities go into each expected text, so the rows differ in the config and
        // codec parts.
        const QString caps = QStringLiteral(R"("receiver_capabilities":{"schema_version":1,"video_codecs":["H264","H265"]})");
        // Without a config or a forced codec, neither key appears at all, not even as null.
        QTest::newRow("no config") << QString() << QString()
            << QStringLiteral(R"({"type":"phoneControllerDeviceScreen","operate":"start_webrtc","first_frame_ack_supported":true,"session_id":"1-1",)") + caps + QLatin1Char('}');
        // VP8 is not a codec that can be forced, so the top-level force_video_codec is missing,
        // while the config passes through unchanged.
        QTest::newRow("VP8 forced") << QStringLiteral("VP8") << QStringLiteral(R"({"width":1792,"force_video_codec":"VP8"})")
            << QStringLiteral(R"({"type":"phoneControllerDeviceScreen","operate":"start_webrtc","first_frame_ack_supported":true,"session_id":"1-1","config":{"width":1792,"force_video_codec":"VP8"},)") + caps + QLatin1Char('}');
        // The name is normalised to H265 at the top level, but the copy inside the config keeps
        // its blanks and lower case.
        QTest::newRow("h265 forced") << QStringLiteral(" h265 ") << QStringLiteral(R"({"force_video_codec":" h265 "})")
            << QStringLiteral(R"({"type":"phoneControllerDeviceScreen","operate":"start_webrtc","first_frame_ack_supported":true,"session_id":"1-1","config":{"force_video_codec":" h265 "},)") + caps + QStringLiteral(R"(,"force_video_codec":"H265"})");
        // An empty object is treated like no config and leaves no config key.
        QTest::newRow("empty config") << QString() << QStringLiteral("{}")
            << QStringLiteral(R"({"type":"phoneControllerDeviceScreen","operate":"start_webrtc","first_frame_ack_supported":true,"session_id":"1-1",)") + caps + QLatin1Char('}');
    }
    void startMessageGolden()
    {
        QFETCH(QString, forced);
        QFETCH(QString, config);
        QFETCH(QString, expected);
        const Json caps = Json::parse(R"({"schema_version":1,"video_codecs":["H264","H265"]})");
        // Stays unset for an empty column. That differs from the {} row, which passes an object
        // with no keys.
        std::optional<Json> cfg;
        if (!config.isEmpty())
            cfg = Json::parse(config.toStdString());
        std::optional<QString> codec;
        if (!forced.isEmpty())
            codec = forced;
        const Json m = WebSocketAdapter::buildStartWebRTC(codec, cfg, caps, QString(), QStringLiteral("1-1"));
        QCOMPARE(QString::fromStdString(m.dump()), expected);
    }

    void otherMessagesGolden()
    {
        // The argument holds a real CR LF, while the expected raw text shows it in its
        // JSON-escaped form.
        QCOMPARE(QString::fromStdString(WebSocketAdapter::buildAnswer(QStringLiteral("v=0\r\n"), QStringLiteral("7-2")).dump()),
            QStringLiteral(R"({"type":"phoneControllerDeviceScreen","operate":"answer","sdp":"v=0\r\n","session_id":"7-2"})"));
        // A missing sdpMid and line index are written as an empty string and 0, but a missing
        // session id is left out altogether.
        QCOMPARE(QString::fromStdString(WebSocketAdapter::buildIceCandidate(QStringLiteral("candidate:1 1 UDP 1 127.0.0.1 5 typ host"),
                     std::nullopt, std::nullopt, std::nullopt).dump()),
            QStringLiteral(R"({"type":"phoneControllerDeviceScreen","operate":"ice_candidate","candidate":"candidate:1 1 UDP 1 127.0.0.1 5 typ host","sdpMid":"","sdpMLineIndex":0})"));
        WebSocketAdapter adapter(nullptr);
        QStringList sent;
        adapter.setSender([&](const QString &t) { sent << t; return true; });
        // Without a session id the adapter returns false and does not call the sender; a device
        // could not tell which session was meant.
        QVERIFY(!adapter.sendFirstFrameRendered(QString()));
        QVERIFY(sent.isEmpty());
        QVERIFY(adapter.sendFirstFrameRendered(QStringLiteral("9-1")));
        QCOMPARE(sent, QStringList{QStringLiteral(R"({"type":"phoneControllerDeviceScreen","operate":"first_frame_rendered","session_id":"9-1"})")});
    }

    // Frames of type phoneControllerDeviceScreen are judged by their operate, others by their
    // type. The last column says whether the signal is expected.
    void inboundFilter_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("forwarded");
        QTest::newRow("offer operate") << R"({"type":"phoneControllerDeviceScreen","operate":"offer","sdp":"x"})" << true;
        QTest::newRow("control_event operate") << R"({"type":"phoneControllerDeviceScreen","operate":"control_event"})" << true;
        QTest::newRow("codec fallback") << R"({"type":"phoneControllerDeviceScreen","operate":"codec_fallback_required"})" << true;
        QTest::newRow("unknown operate") << R"({"type":"phoneControllerDeviceScreen","operate":"reboot"})" << false;
        // A null operate must count like a missing one and not raise a type error.
        QTest::newRow("null operate") << R"({"type":"phoneControllerDeviceScreen","operate":null})" << false;
        QTest::newRow("missing operate") << R"({"type":"phoneControllerDeviceScreen"})" << false;
        // Older or shorter forms aside, a signalling name given directly as the type is enough to
        // be forwarded.
        QTest::newRow("bare answer") << R"({"type":"answer"})" << true;
        QTest::newRow("bare connection request") << R"({"type":"webrtc_connection_request"})" << true;
        QTest::newRow("bare candidate") << R"({"type":"ice_candidate","candidate":"c"})" << true;
        // Valid messages for other parts of the app, such as this one and the music push below,
        // are not signalling and must not be forwarded.
        QTest::newRow("product info") << R"({"type":"device_product_info","schema_version":1})" << false;
        QTest::newRow("music push") << R"({"type":"music_info"})" << false;
        // An operate without a type is not enough, although offer is a known one.
        QTest::newRow("no type") << R"({"operate":"offer"})" << false;
        // Valid JSON that is not an object must be rejected before any key is looked up.
        QTest::newRow("array") << R"([1,2])" << false;
        QTest::newRow("malformed") << R"({"type":)" << false;
    }
    void inboundFilter()
    {
        QFETCH(QString, frame);
        QFETCH(bool, forwarded);
        WebSocketAdapter adapter(nullptr);
        int count = 0;
        // Sender and receiver live in the same thread, so the signal is delivered inside
        // handleFrame() and the count is ready right after it.
        connect(&adapter, &WebSocketAdapter::signalingMessage, this, [&](const Json &) { ++count; });
        adapter.handleFrame(frame);
        QCOMPARE(count, forwarded ? 1 : 0);
    }

    void asIntConversion()
    {
        struct Row { const char *json; std::optional<qint64> expected; };
        // Halves round away from zero in both directions, and a number given as text is accepted.
        // A boolean gives no value, so true does not become 1.
        const Row rows[] = {{"-5", -5}, {"25000", 25000}, {"\"1500\"", 1500}, {"1500.5", 1501}, {"-1500.5", -1501},
            {"\"abc\"", std::nullopt}, {"true", std::nullopt}, {"null", std::nullopt}, {"[1]", std::nullopt}};
        for (const Row &row : rows)
            QCOMPARE(WebSocketAdapter::_asInt(Json::parse(row.json)), row.expected);
    }

    // Clamps and defaults of the two device reports, and the H.265-only fallback rule.
    void deviceReports()
    {
        Harness h;
        QSignalSpy failures(&h.service, &RemoteWebRTCService::captureFailed);
        QSignalSpy fallbacks(&h.service, &RemoteWebRTCService::codecFallbackRequested);
        // A null retry means that the field is left out of the message; the other two columns are
        // the delays expected for each kind of report.
        struct Row { const char *retry; qint64 capture; qint64 fallback; };
        // Delays are held between 0 and 10000 ms: -5 becomes 0 and 25000 becomes 10000. A missing
        // or unreadable value becomes 1000 for a capture failure but 0 for a codec fallback.
        const Row rows[] = {{"-5", 0, 0}, {"25000", 10000, 10000}, {"\"1500\"", 1500, 1500}, {"1500.5", 1501, 1501},
            {nullptr, 1000, 0}, {"\"soon\"", 1000, 0}};
        // The fallback reports in the loop name no failed codec, so they count just because the
        // session itself is H265.
        h.service.activeVideoCodec = QStringLiteral("H265");
        for (const Row &row : rows) {
            Json capture = Json::parse(R"({"type":"phoneControllerDeviceScreen","operate":"capture_failed"})");
            Json fallback = Json::parse(R"({"type":"phoneControllerDeviceScreen","operate":"codec_fallback_required"})");
            if (row.retry) {
                capture["retry_after_ms"] = Json::parse(row.retry);
                fallback["retry_after_ms"] = Json::parse(row.retry);
            }
            VH_RUN_CORO(h.service._handleSignalingMessage(capture));
            VH_RUN_CORO(h.service._handleSignalingMessage(fallback));
            // Taking the entry out leaves the spy empty for the next row and for the size checks
            // further down.
            QCOMPARE(failures.takeLast().at(0).value<RemoteCaptureFailure>().retryAfterMs, row.capture);
            QCOMPARE(fallbacks.takeLast().at(0).value<RemoteCodecFallbackRequest>().retryAfterMs, row.fallback);
        }
        VH_RUN_CORO(h.service._handleSignalingMessage(Json::parse(R"({"type":"phoneControllerDeviceScreen","operate":"capture_failed"})")));
        // The report gave no reason, so the service fills in this default.
        QCOMPARE(failures.takeLast().at(0).value<RemoteCaptureFailure>().reason, QStringLiteral("capture_first_frame_timeout"));

        // During an H.264 session only a report naming H.265 counts, and it marks the session first.
        h.service.activeVideoCodec = QStringLiteral("H264");
        VH_RUN_CORO(h.service._handleSignalingMessage(Json::parse(
            R"({"type":"phoneControllerDeviceScreen","operate":"codec_fallback_required","failed_video_codec":"H264"})")));
        // With no failed codec named, the active one decides, and H264 has nothing to fall back
        // from.
        VH_RUN_CORO(h.service._handleSignalingMessage(Json::parse(R"({"type":"phoneControllerDeviceScreen","operate":"codec_fallback_required"})")));
        QCOMPARE(fallbacks.size(), 0);
        VH_RUN_CORO(h.service._handleSignalingMessage(Json::parse(
            R"({"type":"phoneControllerDeviceScreen","operate":"codec_fallback_required","failed_video_codec":" h265 "})")));
        QCOMPARE(fallbacks.size(), 1);
        QCOMPARE(fallbacks.takeFirst().at(0).value<RemoteCodecFallbackRequest>().reason, QStringLiteral("device_encoder_failure"));
        // The accepted report changed the active codec from H264 to H265, so later handling sees
        // the session as the device described it.
        QCOMPARE(h.service.activeVideoCodec, QStringLiteral("H265"));
    }

    // The idJson column is JSON source text, not the id itself, so a row can give a number as well
    // as a string.
    void staleSessionIds_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("idJson");
        QTest::addColumn<bool>("accepted");
        // A report that names a session is refused while none is running, as it must belong to an
        // earlier one.
        QTest::newRow("no current, id given") << QString() << R"("5-1")" << false;
        QTest::newRow("same id with blanks") << "5-1" << R"("  5-1 ")" << true;
        QTest::newRow("other id") << "5-2" << R"("5-1")" << false;
        // Blanks alone are trimmed to nothing and treated as no id, which this service accepts
        // because no product information has made it strict.
        QTest::newRow("empty counts as absent") << "5-1" << R"("  ")" << true;
        QTest::newRow("no id") << "5-1" << QString() << true;
        // The number 51 is turned into text before the comparison and so matches the session "51".
        QTest::newRow("numeric id in text form") << "51" << R"(51)" << true;
    }
    void staleSessionIds()
    {
        QFETCH(QString, current);
        QFETCH(QString, idJson);
        QFETCH(bool, accepted);
        Harness h;
        if (!current.isEmpty())
            h.service.currentSessionId = current;
        QSignalSpy failures(&h.service, &RemoteWebRTCService::captureFailed);
        Json m = Json::parse(R"({"type":"phoneControllerDeviceScreen","operate":"capture_failed"})");
        if (!idJson.isEmpty())
            m["session_id"] = Json::parse(idJson.toStdString());
        VH_RUN_CORO(h.service._handleSignalingMessage(m));
        QCOMPARE(failures.size(), accepted ? 1 : 0);
    }

    // The player's product information decides whether messages without a session id count.
    void strictSessions_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("accepted");
        // The platform is matched without regard to case or outer blanks. Strictness also needs
        // version 2 or later, which is why the v1 row is accepted.
        QTest::newRow("RK3576 v2") << "RK3576 " << 2 << false;
        QTest::newRow("rk3576 v3") << "rk3576" << 3 << false;
        QTest::newRow("rk3576 v1") << "rk3576" << 1 << true;
        QTest::newRow("other platform v2") << "GStreamer" << 2 << true;
    }
    void strictSessions()
    {
        QFETCH(QString, platform);
        QFETCH(int, version);
        QFETCH(bool, accepted);
        // Static, so each row gets a port of its own and can't collide with a socket left over
        // from the row before.
        static int port = 5140;
        const int wsPort = port++;
        devicesim::SimConfig config;
        config.address = QHostAddress(QStringLiteral("127.0.143.2"));
        config.httpPort = quint16(wsPort + 1000);
        config.webSocketPort = quint16(wsPort);
        devicesim::DeviceSimulator sim(config);
        devicesim::SimWebSocketBehaviour behaviour(&sim);
        behaviour.setProductInfoFields(platform, QStringLiteral("balanced_30fps"), version);
        QString error;
        // The simulator has to be listening before strictRun connects; on failure its own error
        // text is shown.
        QVERIFY2(sim.start(&error), qPrintable(error));
        // Declared before the service, which is built with its address.
        WebSocketService ws;
        fakertc::Plugin plugin;
        RemoteWebRTCService service(&ws, &plugin);
        QSignalSpy failures(&service, &RemoteWebRTCService::captureFailed);
        VH_RUN_CORO(strictRun(ws, service, wsPort));
        // Two when the report without an id counts as well, one when just the matching id is
        // taken.
        QCOMPARE(failures.size(), accepted ? 2 : 1);
        // The profile follows the platform and not the version: rk3576 v1 is lenient about ids yet
        // still balanced, and GStreamer is not, although it reports the same profile name.
        const bool balanced = platform.trimmed().toLower() == QLatin1String("rk3576");
        QCOMPARE(service.latencyProfile() == RemoteWebRTCService::ReceiverLatencyProfile::balanced30Fps, balanced);
        ws.disconnect();
    }
};

VH_TEST_CLASS(RemoteSignalingTest)

#include "remote_signaling_test.moc"
