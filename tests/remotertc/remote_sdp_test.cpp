/*
 * Checks how RemoteWebRTCService reads and rewrites SDP text: which codec it takes from an offer,
 * how it normalises codec names, and how it completes H.264 fmtp lines. Much of this is text in
 * and text out, so static functions are called directly with literals; tests that need codec state
 * build a service over a fakertc::Plugin. The plugin is declared before the service that holds its
 * address, so it is destroyed after it. Patched offers also go through GStreamer's parser, because
 * a matching substring does not prove that the whole text is still valid SDP.
 */
#include "fake_webrtc.h"

#include "support/coro_test.h"
#include "remotertc/services/remote_webrtc_service.h"
#include "remotertc/services/websocket_adapter.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

#include <gst/sdp/sdp.h>

namespace {

// Gives a null string when the file can't be opened, so a caller has to check isEmpty() before
// using the text. The macro must expand to a string literal, since it is joined to "/" at compile
// time.
QString readFixture(const QString &name)
{
    QFile f(QStringLiteral(VELMORA_REMOTERTC_FIXTURES "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// GStreamer's own SDP parser, as strict about the text as the stack that applies it.
bool parsesStrictly(const QString &sdp, int *medias = nullptr)
{
    // Allocated here and freed below on both outcomes; the media count has to be read before that.
    GstSDPMessage *message = nullptr;
    gst_sdp_message_new(&message);
    // Kept in a named variable because the parser reads through a raw pointer into it.
    const QByteArray bytes = sdp.toUtf8();
    const bool ok = gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(bytes.constData()), guint(bytes.size()), message) == GST_SDP_OK;
    // Filled even when parsing failed, so the count means something only together with a true
    // result.
    if (medias)
        *medias = int(gst_sdp_message_medias_len(message));
    gst_sdp_message_free(message);
    return ok;
}

nlohmann::ordered_json forceConfig(const QString &codec)
{
    nlohmann::ordered_json config;
    config["force_video_codec"] = codec.toStdString();
    return config;
}

// Parameter sets the service is expected to add to an fmtp line that has none. The tests compare
// whole strings, so this must equal the service's default character for character.
const QString kFallback = QStringLiteral("Z0LAKI2NUDgBEk1AQEBQAAADABAAAAMDyPCIRqAA,aM48gAA=");

} // namespace

class RemoteSdpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void preferredCodec_data()
    {
        QTest::addColumn<QString>("sdp");
        QTest::addColumn<QString>("forced");
        QTest::addColumn<QString>("expected");
        // The first two rows share this rtpmap order, 96 then 98, so a different result can come
        // only from the payload order on the m= line.
        const QString maps = QStringLiteral("a=rtpmap:96 H264/90000\r\na=rtpmap:98 H265/90000\r\n");
        QTest::newRow("96 before 98") << QStringLiteral("m=video 9 RTP 96 98\r\n") + maps << QString() << "H264";
        QTest::newRow("98 before 96") << QStringLiteral("m=video 9 RTP 98 96\r\n") + maps << QString() << "H265";
        QTest::newRow("HEVC name") << "m=video 9 RTP 100\na=rtpmap:100 HEVC/90000\n" << QString() << "H265";
        // The offer wins over the forced codec when it maps a usable one, whatever the letter
        // case.
        QTest::newRow("lower case h264") << "m=video 9 RTP 100\na=rtpmap:100 h264/90000\n" << "H265" << "H264";
        // VP8 is not a usable codec here, so the forced one decides. In the next row nothing is
        // forced either, and H264 is the last resort.
        QTest::newRow("no mapped codec, forced") << "m=video 9 RTP 100\na=rtpmap:100 VP8/90000\n" << "H265" << "H265";
        QTest::newRow("no mapped codec") << "m=video 9 RTP 100\na=rtpmap:100 VP8/90000\n" << QString() << "H264";
        // Payload 100 has no rtpmap, so the search has to go on to the second video line, where
        // 101 maps to H265.
        QTest::newRow("second video line") << "m=video 9 RTP 100\nm=video 9 RTP 101\na=rtpmap:101 H265/90000\n" << QString() << "H265";
        QTest::newRow("later rtpmap wins") << "m=video 9 RTP 96\na=rtpmap:96 H264/90000\na=rtpmap:96 H265/90000\n" << QString() << "H265";
    }
    void preferredCodec()
    {
        QFETCH(QString, sdp);
        QFETCH(QString, forced);
        QFETCH(QString, expected);
        fakertc::Plugin plugin;
        RemoteWebRTCService service(nullptr, &plugin);
        if (!forced.isEmpty())
            VH_RUN_CORO(forceCodec(service, forced));
        QCOMPARE(service._preferredCodecFromOffer(sdp), expected);
    }

    void normalizeCodec()
    {
        QCOMPARE(RemoteWebRTCService::_normalizeVideoCodec(QStringLiteral(" h265 ")), std::optional<QString>(QStringLiteral("H265")));
        // HEVC is refused as a codec name here, although the offer scan above takes it as H265 in
        // an rtpmap.
        QCOMPARE(RemoteWebRTCService::_normalizeVideoCodec(QStringLiteral("HEVC")), std::nullopt);
        QCOMPARE(RemoteWebRTCService::_normalizeVideoCodec(QStringLiteral("VP8")), std::nullopt);
        QCOMPARE(RemoteWebRTCService::_normalizeVideoCodec(std::nullopt), std::nullopt);
    }

    void activeCodecFromSignalling()
    {
        fakertc::Plugin plugin;
        RemoteWebRTCService service(nullptr, &plugin);
        using Json = nlohmann::ordered_json;
        // The top-level vp8 normalises to nothing, so the h265 nested in effective_config sets the
        // codec.
        service._updateActiveCodecFromSignaling(Json::parse(R"({"preferred_video_codec":"vp8","effective_config":{"preferred_video_codec":"h265"}})"));
        QCOMPARE(service.activeVideoCodec, QStringLiteral("H265"));
        // In the raw literal \n stays two characters; the JSON parser turns it into the line break
        // that the SDP scan needs.
        service._updateActiveCodecFromSignaling(Json::parse(R"({"sdp":"m=video 9 RTP 96\na=rtpmap:96 H264/90000\n"})"));
        QCOMPARE(service.activeVideoCodec, QStringLiteral("H264"));
        // An unusable name leaves the previous codec in place instead of clearing it.
        service._updateActiveCodecFromSignaling(Json::parse(R"({"preferred_video_codec":"AV1"})"));
        QCOMPARE(service.activeVideoCodec, QStringLiteral("H264"));
    }

    void fmtpPatch_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Missing parameters are appended after the existing ones, profile first, and the blank
        // after the semicolon goes.
        QTest::newRow("both missing") << "packetization-mode=1; level-asymmetry-allowed=1"
            << "packetization-mode=1;level-asymmetry-allowed=1;profile-level-id=42c028;sprop-parameter-sets=" + kFallback;
        // Values already present are kept without a look at their content: Zx,aY survives as it
        // is, and just the surrounding blanks are dropped.
        QTest::newRow("both present") << " profile-level-id = 640c1f ; sprop-parameter-sets=Zx,aY ;packetization-mode=1"
            << "profile-level-id=640c1f;sprop-parameter-sets=Zx,aY;packetization-mode=1";
        // An empty value and a name without "=" both count as missing.
        QTest::newRow("empty values") << "profile-level-id=;sprop-parameter-sets"
            << "profile-level-id=42c028;sprop-parameter-sets=" + kFallback;
        // The second a overwrites the value but not the position, giving a=3;b=2, and the empty
        // pieces left by ;; vanish.
        QTest::newRow("repeat keeps first place") << "a=1;b=2;a=3;;"
            << "a=3;b=2;profile-level-id=42c028;sprop-parameter-sets=" + kFallback;
        // A parameter without a value must not gain an "=" when the line is put together again.
        QTest::newRow("bare parameter") << "flag;profile-level-id=42e01f;sprop-parameter-sets=Q"
            << "flag;profile-level-id=42e01f;sprop-parameter-sets=Q";
    }
    void fmtpPatch()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(RemoteWebRTCService::_normalizeH264Fmtp(input), expected);
    }

    void offerPatch()
    {
        // Payload 96 is Opus in the audio section and H.264 in the video section, so a patch that
        // went by the number alone would spoil the audio line.
        const QString offer = QStringLiteral(
            "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n"
            "m=audio 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 opus/48000/2\r\na=fmtp:96 minptime=10\r\n"
            "m=video 9 UDP/TLS/RTP/SAVPF 96 98\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\n"
            "a=rtpmap:98 H265/90000\r\na=fmtp:98 level-id=93\r\n");
        const QString patched = RemoteWebRTCService::_ensureSpropParameterSets(offer);
        // The audio section's fmtp for the same number and the H.265 line stay as they are.
        QVERIFY(patched.contains(QStringLiteral("a=fmtp:96 minptime=10\r\n")));
        QVERIFY(patched.contains(QStringLiteral("a=fmtp:98 level-id=93\r\n")));
        QVERIFY(patched.contains(QStringLiteral("a=fmtp:96 packetization-mode=1;profile-level-id=42c028;sprop-parameter-sets=") + kFallback + QStringLiteral("\r\n")));
        // Exactly one line break at the end, no empty line.
        QVERIFY(patched.endsWith(QStringLiteral("a=fmtp:98 level-id=93\r\n")));
        QVERIFY(!patched.contains(QStringLiteral("\r\n\r\n")));
        int medias = 0;
        QVERIFY(parsesStrictly(patched, &medias));
        QCOMPARE(medias, 2);

        // LF alone comes back as CR LF.
        QString lfOffer = offer;
        // The same offer with bare LF must give an identical result, so line endings can't affect
        // the patch.
        lfOffer.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(RemoteWebRTCService::_ensureSpropParameterSets(lfOffer), patched);

        // Without H.264, byte for byte, line endings included.
        const QString vp8 = QStringLiteral("v=0\nm=video 9 RTP 100\r\na=rtpmap:100 VP8/90000\n\n");
        QCOMPARE(RemoteWebRTCService::_ensureSpropParameterSets(vp8), vp8);
    }

    void peerMadeOffersStayParseable()
    {
        const QString aiortc = readFixture(QStringLiteral("aiortc_h264_offer.sdp"));
        // Stops here if the fixture could not be read, instead of failing later with a misleading
        // message.
        QVERIFY(!aiortc.isEmpty());
        int before = 0, after = 0;
        QVERIFY(parsesStrictly(aiortc, &before));
        const QString patched = RemoteWebRTCService::_ensureSpropParameterSets(aiortc);
        QVERIFY(parsesStrictly(patched, &after));
        // A line added in the wrong place could still parse but change the number of media
        // sections.
        QCOMPARE(after, before);
        QVERIFY(!patched.contains(QStringLiteral("\r\n\r\n")));
        // The peer's own profile survives; only the parameter sets are added.
        QVERIFY(patched.contains(QStringLiteral("profile-level-id=42001f;sprop-parameter-sets=") + kFallback));
    }

    void failingProbeAnnouncesH264()
    {
        fakertc::Plugin plugin;
        // Set before initialize(), after which the codec list is read. With a failing probe H264
        // alone is announced; the second plugin, left at its defaults, yields both codecs.
        plugin.probeFails = true;
        RemoteWebRTCService service(nullptr, &plugin);
        VH_RUN_CORO(service.initialize());
        QCOMPARE(service.receiverVideoCodecs(), QStringList{QStringLiteral("H264")});
        fakertc::Plugin decodes;
        RemoteWebRTCService other(nullptr, &decodes);
        VH_RUN_CORO(other.initialize());
        QCOMPARE(other.receiverVideoCodecs(), (QStringList{QStringLiteral("H264"), QStringLiteral("H265")}));
        // Both services are shut down before they and their plugins leave scope.
        VH_RUN_CORO(service.stopRemoteControlAndWait());
        VH_RUN_CORO(other.stopRemoteControlAndWait());
    }

private:
    // Stores a forced codec in the service by the route a real start takes. The service is held by
    // reference and must outlive the coroutine, while the codec is copied into its frame. The
    // sender reports each message as unsent, and an exception from the start is dropped, because
    // callers need just the stored codec.
    static QCoro::Task<> forceCodec(RemoteWebRTCService &service, QString codec)
    {
        // A start sets the forced codec from its config; the start itself is not awaited here.
        service.adapter()->setSender([](const QString &) { return false; });
        try {
            co_await service.startRemoteControl(forceConfig(codec), QString());
        } catch (...) {
        }
    }
};

VH_TEST_CLASS(RemoteSdpTest)

#include "remote_sdp_test.moc"
