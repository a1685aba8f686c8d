/*
 * Tests the device simulator itself over a raw TCP socket, because a full HTTP client would hide
 * the framing and the faults to be seen here. One simulator serves all slots and runs on the
 * test's own thread, so each exchange has to keep the event loop turning. Faults and recorded
 * requests are cleared before each slot. The capability profile and the playback state are not, so
 * a slot that changes them has to set up what it needs itself.
 */
#include "device_simulator.h"
#include "sim_json_instance.h"
#include "sim_music_routes.h"
#include "sim_playback_routes.h"

#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using devicesim::Fault;

namespace {

const QString kHost = QStringLiteral("127.0.0.146");

// Everything the server sends on one connection until it closes or `ms` pass.
QByteArray exchange(const QByteArray &raw, int ms = 1500, bool *closed = nullptr)
{
    // The simulator shares this thread, so wait by running the event loop, never by blocking.
    QTcpSocket socket;
    QByteArray out;
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] { socket.write(raw); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { out += socket.readAll(); });
    socket.connectToHost(kHost, 5000);
    // Tells a socket that has not connected yet from one that has closed, since both can be in
    // UnconnectedState. A connection that never stands therefore runs until the time limit.
    bool wasConnected = false;
    const bool ended = QTest::qWaitFor([&] {
        wasConnected = wasConnected || socket.state() == QAbstractSocket::ConnectedState;
        return wasConnected && socket.state() == QAbstractSocket::UnconnectedState;
    }, ms);
    Q_UNUSED(ended);  // a silent device keeps the connection: the caller checks `closed`
    // Picks up what is still in the buffer after the last readyRead.
    out += socket.readAll();
    // A hang-up and a silent device may both yield no bytes; only this flag tells them apart.
    if (closed)
        *closed = socket.state() == QAbstractSocket::UnconnectedState;
    return out;
}

// The default header asks the server to close after its reply, which lets exchange() return early.
// An empty extra leaves the connection open for a further request.
QByteArray get(const QByteArray &path, const QByteArray &extra = "Connection: close\r\n")
{
    return "GET " + path + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n";
}

// The JSON body of one GET.
nlohmann::ordered_json getJson(const QByteArray &path)
{
    const QByteArray out = exchange(get(path));
    // The first blank line ends the headers. A reply without one gives a null value.
    const qsizetype body = out.indexOf("\r\n\r\n");
    if (body < 0)
        return nlohmann::ordered_json();
    // Exceptions are switched off, so a malformed body gives a discarded value and the checks of
    // the caller fail instead.
    return nlohmann::ordered_json::parse(out.mid(body + 4).toStdString(), nullptr, false);
}

} // namespace

// The simulator's framing and fault modes as a raw client sees them on the wire.
class DevicesimTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        // generatedLibrary() builds a second library with this same count and compares the two.
        config.songs = 60;
        config.features = {QStringLiteral("httpRemoteInput")};
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        devicesim::installMusicRoutes(*m_sim);
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanupTestCase() { m_sim.reset(); }
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
    }

    void keepAliveServesRequestsInOrder()
    {
        // Both requests leave in one write. The first has no Connection header, so HTTP/1.1 keeps
        // the connection open, and the second one closes it.
        const QByteArray out = exchange(get("/service/ping", "") + get("/service/connection?ip=10.0.0.8&x=%E6%9C%88"), 1500);
        QCOMPARE(out.count("HTTP/1.1 200 OK"), 2);
        QVERIFY(out.indexOf("pong") < out.indexOf("\"phoneIp\":\"10.0.0.8\""));
        const auto requests = m_sim->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].path, QStringLiteral("/service/connection"));
        // The three escaped bytes are the UTF-8 form of one character, so the query must be
        // decoded as UTF-8 and not byte by byte.
        QCOMPARE(requests[1].queryValue(QStringLiteral("x")), QStringLiteral("月"));
        QCOMPARE(requests[1].header("host"), QByteArray("x"));
        QVERIFY(m_sim->connectedClients().contains(QStringLiteral("10.0.0.8")));
    }

    void bodiesAndMethods()
    {
        const QByteArray post = "POST /service/capabilities HTTP/1.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
        QVERIFY(exchange(post).startsWith("HTTP/1.1 405"));
        // The body is read and recorded although the method is refused.
        QCOMPARE(m_sim->requests().last().body, QByteArray("hello"));
        QVERIFY(exchange(get("/no/such")).startsWith("HTTP/1.1 404"));
    }

    void capabilityProfiles()
    {
        m_sim->setProfile(devicesim::CapabilityProfile::V2);
        m_sim->setFeatureValue(QStringLiteral("httpNowPlayingV2"), "1");
        const nlohmann::ordered_json caps = m_sim->capabilitiesJson();
        QCOMPARE(caps["features"]["httpRemoteInput"], nlohmann::ordered_json(true));
        // The feature must come out as the string it was set to, not turned into a number or a
        // boolean.
        QCOMPARE(caps["features"]["httpNowPlayingV2"], nlohmann::ordered_json("1"));
        m_sim->setProfile(devicesim::CapabilityProfile::Legacy);
        QVERIFY(!m_sim->capabilitiesJson().contains("features"));
        m_sim->setProfile(devicesim::CapabilityProfile::None);
        QVERIFY(exchange(get("/service/capabilities")).startsWith("HTTP/1.1 404"));
        // Puts the shared profile back, since init() does not.
        m_sim->setProfile(devicesim::CapabilityProfile::V2);
    }

    void faults()
    {
        m_sim->setFault(QStringLiteral("/service/ping"), Fault::withStatus(501, "[1,2]"));
        QByteArray out = exchange(get("/service/ping"));
        QVERIFY(out.startsWith("HTTP/1.1 501"));
        // The fault's body is sent unchanged right after the blank line.
        QVERIFY(out.endsWith("\r\n\r\n[1,2]"));

        bool closed = false;
        m_sim->setFault(QStringLiteral("/service/ping"), Fault::hangUp());
        QCOMPARE(exchange(get("/service/ping"), 1000, &closed), QByteArray());
        QVERIFY(closed);

        m_sim->setFault(QStringLiteral("/service/ping"), Fault::silent());
        // Nothing will end this exchange early, so the wait is kept short.
        QCOMPARE(exchange(get("/service/ping"), 400, &closed), QByteArray());
        QVERIFY(!closed);

        m_sim->setFault(QStringLiteral("/service/ping"), Fault::contentLength(Fault::Length::Absent));
        out = exchange(get("/service/ping"), 1500, &closed);
        QVERIFY(!out.contains("Content-Length"));
        QVERIFY(out.endsWith("}"));
        // Without a declared length, closing the connection is the only sign that the body is
        // complete.
        QVERIFY(closed);

        m_sim->setFault(QStringLiteral("/service/ping"), Fault::contentLength(Fault::Length::Shorter));
        out = exchange(get("/service/ping"));
        const qsizetype bodyStart = out.indexOf("\r\n\r\n") + 4;
        // 16 is the length of the header name with its colon and blank; the number runs up to the
        // next carriage return. The body received must be longer than this number.
        const qsizetype declared = out.mid(out.indexOf("Content-Length: ") + 16).split('\r').first().toLongLong();
        QVERIFY(out.size() - bodyStart > declared);

        QElapsedTimer clock;
        clock.start();
        Fault once = Fault::delayedHead(300);
        // Limits the fault to one request, so the first reply takes at least 300 ms and the second
        // must come back faster than that.
        once.remaining = 1;
        m_sim->setFault(QStringLiteral("/service/ping"), once);
        QVERIFY(exchange(get("/service/ping")).startsWith("HTTP/1.1 200"));
        QVERIFY(clock.elapsed() >= 300);
        clock.restart();
        QVERIFY(exchange(get("/service/ping")).startsWith("HTTP/1.1 200"));
        QVERIFY(clock.elapsed() < 300);
    }

    void malformedRequestsAreDropped()
    {
        bool closed = false;
        QCOMPARE(exchange("NONSENSE\r\n\r\n", 1000, &closed), QByteArray());
        QVERIFY(closed);
        // The declared length is absurdly large, so the connection has to be dropped at once
        // instead of waiting for a body.
        QCOMPARE(exchange("POST /x HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", 1000, &closed), QByteArray());
        QVERIFY(closed);
        // Dropped requests are not recorded, so a test that counts requests sees well-formed ones
        // only.
        QCOMPARE(m_sim->requests().size(), 0);
    }

    // A listed song plays by its path, whether the queue is the library's or a scripted one (a
    // storage folder's rows): the scripted queue gains the song as its current row.
    void playsListedSongByPath_data()
    {
        QTest::addColumn<bool>("scripted");
        QTest::newRow("library queue") << false;
        QTest::newRow("scripted queue") << true;
    }
    void playsListedSongByPath()
    {
        QFETCH(bool, scripted);
        devicesim::SimPlayback &playback = m_sim->playback();
        playback.queue = {3, 4};
        playback.currentIndex = 0;
        // Each row sets its queue mode outright, because the playback object still holds what the
        // row before left in it.
        if (scripted)
            playback.scriptRawQueue(4, 1);
        else
            playback.rawRows.reset();
        const nlohmann::ordered_json list = getJson("/music/music_list?page=0&pageSize=5");
        QVERIFY(list.contains("data") && list["data"].is_array() && !list["data"].empty());
        const std::string path = list["data"][0].value("path", std::string());
        // Encoded because a path may hold blanks, an ampersand or non-ASCII letters, which would
        // break the request line or end the query value.
        const QByteArray encoded = QUrl::toPercentEncoding(QString::fromStdString(path));
        const nlohmann::ordered_json played = getJson("/music/command?action=play&song_path=" + encoded);
        // Compared as text; ordered_json keeps the keys as they were sent, so their order counts
        // too.
        QCOMPARE(QString::fromStdString(played.dump()), QStringLiteral(R"({"code":200,"message":"success","data":true})"));
        const int song = playback.currentSong();
        // Must hold before the index is used to look up the song in the next check.
        QVERIFY(song >= 0);
        QCOMPARE(devicesim::musicListEntry(m_sim->library().songs().at(song), song).value("path", std::string()), path);
        QVERIFY(playback.playing);
        if (scripted) {
            const nlohmann::ordered_json queue = getJson("/music/current_playlist?page=0&pageSize=50");
            // Four scripted rows and the added song make five, and the new row gets id 5.
            QCOMPARE(queue.value("total", 0), 5);
            QCOMPARE(queue["currentItem"].value("musicPath", std::string()), path);
            QCOMPARE(queue["currentItem"].value("id", 0), 5);
            // Played again, the row plays in place.
            getJson("/music/command?action=play&song_path=" + encoded);
            QCOMPARE(getJson("/music/current_playlist?page=0&pageSize=50").value("total", 0), 5);
        }
        const nlohmann::ordered_json missing = getJson("/music/command?action=play&song_path=%2Fno%2Fsuch.flac");
        // The error is a code inside the JSON body, which is why getJson() can read it like any
        // other reply.
        QCOMPARE(missing.value("code", 0), 400);
        QCOMPARE(missing.value("message", std::string()), std::string("song not found"));
        // Takes the shared simulator off the scripted queue for the slots that follow.
        playback.rawRows.reset();
    }

    // The simulator's parser takes 128 levels and refuses more, as malformed text.
    void requestBodiesNestedTooDeep()
    {
        // Builds valid JSON whose depth equals the argument: 3 gives three opening and three
        // closing brackets.
        const auto lists = [](int levels) -> QByteArray { return QByteArray(levels, '[') + QByteArray(levels, ']'); };
        QVERIFY(devicesim::parseJsonText(lists(128).toStdString()).is_array());
        QVERIFY(!devicesim::parseJsonOrDiscarded(lists(128)).is_discarded());
        // 129 is the first depth past the limit. 100000 checks that the parser stops there and
        // does not go on nesting with the input.
        for (const int levels : {129, 100000}) {
            QVERIFY(devicesim::parseJsonOrDiscarded(lists(levels)).is_discarded());
            // The two entry points report the same refusal differently: one returns a discarded
            // value, the other throws.
            QVERIFY_THROWS_EXCEPTION(nlohmann::ordered_json::parse_error, devicesim::parseJsonText(lists(levels).toStdString()));
        }
    }

    void generatedLibrary()
    {
        const auto &songs = m_sim->library().songs();
        QCOMPARE(songs.size(), 60);
        // Gathered over the whole library, since no single song has to be of every kind.
        bool cue = false, iso = false, chinese = false, latin = false;
        for (const auto &song : songs) {
            cue = cue || song.isCueTrack;
            iso = iso || song.isIsoTrack;
            chinese = chinese || song.title.contains(QRegularExpression(QStringLiteral("\\p{Han}")));
            latin = latin || song.title.contains(QRegularExpression(QStringLiteral("^[A-Za-z ]+$")));
            QVERIFY(!song.path.isEmpty() && song.durationMs > 0 && !song.cover.isEmpty());
        }
        QVERIFY(cue && iso && chinese && latin);
        // A new library of the same size must end with the same title, so the content follows from
        // the count and not from chance.
        QCOMPARE(devicesim::SimLibrary(60).songs().last().title, songs.last().title);
    }
};

VH_TEST_CLASS(DevicesimTest)
#include "devicesim_test.moc"
