#include "data/services/device_clients.h"

#include "core/utils/music_cover_url_builder.h"
#include "device_simulator.h"
#include "sim_music_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {

const QString kHost = QStringLiteral("127.0.0.173");
const QString kCover = QStringLiteral("/music/cover");
const QString kPhoto = QStringLiteral("/music/singer/photo");

CoverClient::MediaItems songItems(const QList<std::pair<QString, QString>> &titleAndPath)
{
    CoverClient::MediaItems items;
    for (const auto &[title, path] : titleAndPath)
        items.append({{QStringLiteral("title"), title}, {QStringLiteral("path"), path}});
    return items;
}

Fault once(Fault fault)
{
    fault.remaining = 1;
    return fault;
}

QByteArray b64(const QByteArray &bytes) { return bytes.toBase64(); }

// A real MIME parser reads the form: [[field name, value], ...] as JSON, or the parser's complaint.
QByteArray parseWithPythonEmail(const QByteArray &contentType, const QByteArray &body)
{
    const char *script = R"PY(
import email, email.policy, json, sys
raw = sys.stdin.buffer.read()
msg = email.message_from_bytes(raw, policy=email.policy.HTTP)
if not msg.is_multipart():
    print("not multipart"); sys.exit(1)
if msg.defects:
    print("defects: %r" % msg.defects); sys.exit(1)
parts = []
for part in msg.iter_parts():
    if part.defects:
        print("part defects: %r" % part.defects); sys.exit(1)
    parts.append([part.get_param("name", header="content-disposition"), part.get_payload(decode=True).decode("utf-8")])
print(json.dumps({"parts": parts, "epilogue": msg.epilogue}))
)PY";
    QProcess python;
    python.start(vhtest::systemPython(), {QStringLiteral("-c"), QString::fromUtf8(script)});
    if (!python.waitForStarted(10000))
        return "python did not start";
    python.write("MIME-Version: 1.0\r\nContent-Type: " + contentType + "\r\n\r\n" + body);
    python.closeWriteChannel();
    python.waitForFinished(20000);
    return python.readAllStandardOutput() + python.readAllStandardError();
}

} // namespace

Q_DECLARE_METATYPE(Fault)

// Cover and singer-photo batches: the hand-built multipart body, the reply readers and the files.
class ApiLibraryCoversTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();

    devicesim::RecordedRequest lastRequest(const QString &path)
    {
        const auto requests = m_sim->requests(path);
        return requests.isEmpty() ? devicesim::RecordedRequest() : requests.last();
    }
    static QString coverFile(const QString &title, const QString &path)
    {
        return CoverClient::_coverDirectory() + QLatin1Char('/') + MusicCoverUrlBuilder::coverFileName(title, path);
    }

    QCoro::Task<> coversInto(CoverClient::MediaItems items, CoverResponse &out) { out = co_await api.covers().getMusicCoversAlternative(items); }
    QCoro::Task<> photosInto(CoverClient::MediaItems items, SingerPhotoResponse &out) { out = co_await api.covers().getSingerPhotos(items); }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.songs = 20;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        QDir(CoverClient::_coverDirectory()).removeRecursively();
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("sim")));
    }

    // The body the device receives is a well-formed form, whatever the titles hold.
    void multipartBodyReadsBack()
    {
        const QString tricky = QStringLiteral("Ends\r\n----VelmoraFormBoundary\r\nContent-Disposition: x");
        const CoverClient::MediaItems items = songItems({{QStringLiteral("夜曲"), QStringLiteral("/music/周杰伦/夜曲.flac")},
                                                        {tricky, QStringLiteral("/music/a \"b\".mp3")},
                                                        {QString(), QString()}});
        CoverResponse reply;
        VH_RUN_CORO(coversInto(items, reply));
        const devicesim::RecordedRequest r = lastRequest(kCover);
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.queryValue(QStringLiteral("ip")), QStringLiteral("127.0.0.1"));
        QCOMPARE(r.header("accept"), QByteArray("*/*; charset=UTF-8"));
        const QByteArray contentType = r.header("content-type");
        QVERIFY2(contentType.startsWith("multipart/form-data; boundary=--VelmoraFormBoundary"), contentType.constData());
        const QByteArray token = contentType.mid(contentType.indexOf("boundary=--") + 11);
        QVERIFY(r.body.startsWith(QByteArray("----" + token + "\r\nContent-Disposition: form-data; name=\"musicList[0][title]\"\r\n\r\n")));
        QVERIFY(r.body.endsWith(QByteArray("----" + token + "--\r\nEND")));

        const QByteArray parsed = parseWithPythonEmail(contentType, r.body);
        const Json result = Json::parse(parsed.toStdString(), nullptr, false);
        QVERIFY2(result.is_object(), parsed.constData());
        const Json expected = Json::array({Json::array({"musicList[0][title]", "夜曲"}), Json::array({"musicList[0][path]", "/music/周杰伦/夜曲.flac"}),
                                           Json::array({"musicList[1][title]", tricky.toStdString()}),
                                           Json::array({"musicList[1][path]", "/music/a \"b\".mp3"}), Json::array({"musicList[2][title]", ""}),
                                           Json::array({"musicList[2][path]", ""})});
        QCOMPARE(QString::fromStdString(result.at("parts").dump()), QString::fromStdString(expected.dump()));
        QCOMPARE(QString::fromStdString(result.at("epilogue").get<std::string>()).trimmed(), QStringLiteral("END"));
    }

    // A value that holds a generated token makes the form pick another one.
    void tokenNeverOccursInAValue()
    {
        const CoverClient::MultipartForm probe = CoverClient::_buildMultipartForm("singerList", "artistName", "artistPath", {});
        QVERIFY(probe.token.startsWith("VelmoraFormBoundary"));
        QCOMPARE(probe.body, QByteArray("----" + probe.token + "--\r\nEND"));
        for (int i = 0; i < 20; ++i) {
            const CoverClient::MultipartForm form = CoverClient::_buildMultipartForm(
                "singerList", "artistName", "artistPath", {{{QStringLiteral("artistName"), QString::fromLatin1(probe.token)}}});
            QVERIFY(form.token != probe.token);
            QVERIFY(form.body.contains("name=\"singerList[0][artistPath]\"\r\n\r\n\r\n"));
        }
    }

    void coverReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("bare array") << QByteArray(R"([{"songName":"a","coverContent":"eA=="},{"title":"b","coverContent":"eQ=="},7])") << qint64(1)
                                    << QStringLiteral("封面获取成功") << QStringList{"a", "b"};
        QTest::newRow("object with code 200") << QByteArray(R"({"code":200,"message":"ok","data":[{"songName":"a","coverContent":"eA=="}]})")
                                              << qint64(200) << QStringLiteral("ok") << QStringList{"a"};
        QTest::newRow("object without message") << QByteArray(R"({"code":1,"data":[]})") << qint64(-1) << QStringLiteral("获取封面失败")
                                                << QStringList();
        QTest::newRow("a text") << QByteArray("\"covers\"") << qint64(-1) << QStringLiteral("获取封面失败") << QStringList();
    }
    void coverReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, code);
        QFETCH(QString, message);
        QFETCH(QStringList, names);
        const CoverResponse parsed = CoverClient::_parseCoverData(Json::parse(reply.toStdString()));
        QCOMPARE(parsed.code, code);
        QCOMPARE(parsed.message, message);
        QStringList got;
        for (const CoverItem &item : parsed.data)
            got.append(item.songName);
        QCOMPARE(got, names);
    }

    // Files are named by song name and requested path; a bad item is skipped, the others saved.
    void coversAreSaved() { VH_RUN_CORO(coversAreSavedBody()); }
    QCoro::Task<> coversAreSavedBody()
    {
        const Json reply = {{"code", 1},
                            {"message", "success"},
                            {"data",
                             Json::array({{{"songName", "a/b:c?"}, {"coverContent", b64("JPEG-1").toStdString()}},
                                          {{"songName", "bad"}, {"coverContent", "@@not base64@@"}},
                                          {{"songName", "empty"}, {"coverContent", ""}},
                                          {{"songName", "good"}, {"coverContent", b64("JPEG-2").toStdString()}}})}};
        m_sim->setFault(kCover, once(Fault::withBody(QByteArray::fromStdString(reply.dump()))));
        const CoverClient::MediaItems items = songItems({{QStringLiteral("a/b:c?"), QStringLiteral("/covers/1.jpg")},
                                                        {QStringLiteral("bad"), QStringLiteral("/covers/2.jpg")},
                                                        {QStringLiteral("empty"), QStringLiteral("/covers/3.jpg")},
                                                        {QStringLiteral("good"), QStringLiteral("/covers/4.jpg")}});
        const CoverResponse result = co_await api.covers().getMusicCoversAlternative(items);
        VH_CO_COMPARE(result.code, qint64(1));
        VH_CO_COMPARE(result.data.size(), qsizetype(4));
        const QString first = coverFile(QStringLiteral("a/b:c?"), QStringLiteral("/covers/1.jpg"));
        VH_CO_VERIFY2(QFileInfo(first).fileName().startsWith(QStringLiteral("cover_a_b_c__")), qPrintable(first));
        QFile saved(first);
        VH_CO_VERIFY(saved.open(QIODevice::ReadOnly));
        VH_CO_COMPARE(saved.readAll(), QByteArray("JPEG-1"));
        VH_CO_VERIFY(QFile::exists(coverFile(QStringLiteral("good"), QStringLiteral("/covers/4.jpg"))));
        VH_CO_VERIFY(!QFile::exists(coverFile(QStringLiteral("bad"), QStringLiteral("/covers/2.jpg"))));
        VH_CO_VERIFY(!QFile::exists(coverFile(QStringLiteral("empty"), QStringLiteral("/covers/3.jpg"))));
        VH_CO_COMPARE(QDir(CoverClient::_coverDirectory()).entryList(QDir::Files).size(), qsizetype(2));
    }

    // Two songs of one name go in separate requests and keep separate files.
    void songsOfOneNameKeepTheirCovers() { VH_RUN_CORO(songsOfOneNameBody()); }
    QCoro::Task<> songsOfOneNameBody()
    {
        const CoverClient::MediaItems items = songItems({{QStringLiteral("Intro"), QStringLiteral("/covers/x.jpg")},
                                                        {QStringLiteral("Outro"), QStringLiteral("/covers/z.jpg")},
                                                        {QStringLiteral("Intro"), QStringLiteral("/covers/y.jpg")}});
        const CoverResponse result = co_await api.covers().getMusicCoversAlternative(items);
        VH_CO_COMPARE(result.code, qint64(1));
        VH_CO_COMPARE(result.data.size(), qsizetype(3));
        VH_CO_COMPARE(m_sim->requests(kCover).size(), qsizetype(2));
        // The simulator's image carries the requested path, so each file holds its own cover.
        QFile x(coverFile(QStringLiteral("Intro"), QStringLiteral("/covers/x.jpg")));
        QFile y(coverFile(QStringLiteral("Intro"), QStringLiteral("/covers/y.jpg")));
        VH_CO_VERIFY(x.open(QIODevice::ReadOnly) && y.open(QIODevice::ReadOnly));
        VH_CO_VERIFY(x.readAll().contains("/covers/x.jpg"));
        VH_CO_VERIFY(y.readAll().contains("/covers/y.jpg"));
    }

    // Only a reply code of exactly 1 saves; failures give the failure reply.
    void coverFailures() { VH_RUN_CORO(coverFailuresBody()); }
    QCoro::Task<> coverFailuresBody()
    {
        const CoverClient::MediaItems items = songItems({{QStringLiteral("a"), QStringLiteral("/covers/1.jpg")}});
        m_sim->setFault(kCover, once(Fault::withBody(R"({"code":200,"message":"ok","data":[{"songName":"a","coverContent":"eA=="}]})")));
        const CoverResponse ok200 = co_await api.covers().getMusicCoversAlternative(items);
        VH_CO_COMPARE(ok200.code, qint64(200));
        VH_CO_VERIFY(!QDir(CoverClient::_coverDirectory()).exists() || QDir(CoverClient::_coverDirectory()).isEmpty());
        m_sim->setFault(kCover, once(Fault::withStatus(500, R"({"code":500})")));
        const CoverResponse failed = co_await api.covers().getMusicCoversAlternative(items);
        VH_CO_COMPARE(failed.code, qint64(-1));
        VH_CO_COMPARE(failed.message, QStringLiteral("获取封面失败"));
        api.http().clearMdnsDevice();
        const CoverResponse noDevice = co_await api.covers().getMusicCoversAlternative(items);
        VH_CO_COMPARE(noDevice.code, qint64(-1));
    }

    void photoReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("items");
        QTest::newRow("200 without message") << QByteArray(R"({"code":200,"data":[{"artistName":"A","coverContent":"eA=="},3]})") << qint64(1)
                                             << QStringLiteral("歌手头像获取成功") << 1;
        QTest::newRow("other code kept") << QByteArray(R"({"code":5,"message":"busy","data":[]})") << qint64(5) << QStringLiteral("busy") << 0;
        QTest::newRow("code as text") << QByteArray(R"({"code":"200","data":[]})") << qint64(-1) << QStringLiteral("获取歌手头像失败") << 0;
        QTest::newRow("no data list") << QByteArray(R"({"code":1,"message":"ok"})") << qint64(-1) << QStringLiteral("获取歌手头像失败") << 0;
        QTest::newRow("an array") << QByteArray(R"([])") << qint64(-1) << QStringLiteral("获取歌手头像失败") << 0;
    }
    void photoReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, code);
        QFETCH(QString, message);
        QFETCH(int, items);
        const SingerPhotoResponse parsed = CoverClient::_parseSingerPhotoData(Json::parse(reply.toStdString()));
        QCOMPARE(parsed.code, code);
        QCOMPARE(parsed.message, message);
        QCOMPARE(parsed.data.size(), qsizetype(items));
    }

    void photosFromTheDevice()
    {
        CoverClient::MediaItems artists{{{QStringLiteral("artistName"), QStringLiteral("张学友")}, {QStringLiteral("artistPath"), QStringLiteral("/singer/1.jpg")}},
                                       {{QStringLiteral("artistName"), QStringLiteral("Band")}, {QStringLiteral("artistPath"), QStringLiteral("/singer/2.jpg")}}};
        SingerPhotoResponse reply;
        VH_RUN_CORO(photosInto(artists, reply));
        QCOMPARE(reply.code, qint64(1));
        QCOMPARE(reply.data.size(), qsizetype(2));
        QCOMPARE(reply.data.first().artistName, QStringLiteral("张学友"));
        QCOMPARE(QByteArray::fromBase64(reply.data.first().coverContent.value_or(QString()).toLatin1()),
                 QByteArray::fromHex("ffd8ffe0") + QStringLiteral("张学友").toUtf8() + QByteArray::fromHex("ffd9"));
        const devicesim::RecordedRequest r = lastRequest(kPhoto);
        QVERIFY(r.body.contains("name=\"singerList[1][artistPath]\"\r\n\r\n/singer/2.jpg\r\n"));
        QVERIFY(r.body.endsWith("--\r\nEND"));
    }

    // The cover address of a song answers image bytes; the batch on the same path answers JSON.
    void coverImageByPath() { VH_RUN_CORO(coverImageByPathBody()); }
    QCoro::Task<> coverImageByPathBody()
    {
        ApiRequest request;
        request.path = kCover;
        request.addQuery(QStringLiteral("path"), QStringLiteral("/covers/1.jpg"));
        request.replyType = ApiRequest::ReplyType::bytes;
        const ApiResponse reply = co_await api.http().send(request);
        VH_CO_COMPARE(reply.statusCode, 200);
        VH_CO_VERIFY(reply.rawBody.startsWith(QByteArray::fromHex("ffd8")));
        VH_CO_COMPARE(reply.header("content-type"), QByteArray("image/jpeg"));
    }
};

VH_TEST_CLASS(ApiLibraryCoversTest)
#include "api_library_covers_test.moc"
