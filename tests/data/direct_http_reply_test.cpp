/*
 * Checks DirectHttpReply against a scripted TCP peer on loopback, with QNetworkAccessManager as
 * the reference for what a request looks like. ScriptedPeer records request heads and plays back
 * prepared bytes in small pieces, while fetch() runs one request to its end and copies the result
 * into an Outcome. Peer and reply share one thread, so both advance just while the event loop runs
 * inside a wait. The data tables cover body framing, content codings, broken replies and
 * connections opened before the request.
 */
#include "data/services/direct_http_reply.h"

#include "support/test_registry.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

#include <zlib.h>
#include <zstd.h>

namespace {

// requestTo() spells out the same address as text, so the two must be changed together.
const QHostAddress kHost(QStringLiteral("127.0.0.171"));
// These 78 bytes are the expected body of most rows below. kBrotliBody is a fixed encoding of
// exactly this text, so a change here needs that constant made anew.
const QByteArray kBody = R"({"code":1,"message":"success","data":[{"name":"a"},{"name":"a"},{"name":"a"}]})";
// kBody in brotli, made by the reference encoder.
const QByteArray kBrotliBody = QByteArray::fromRawData(
    "\x1b\x4d\x00\x00\x04\x6a\x72\xe4\xc7\x2f\xe9\x93\xb6\xa0\x79\x81\xb4\xc0\x21\x27\xe0\xd7\x2f\xc0\x40\x32\x0e\x26\x72\xe0\xad"
    "\x0e\x7a\x0e\x2e\x0e\xe1\x83\x99\x88\xf8\xb9\x0c\xce\x63\x7b\xea\xd7\xbc\x04\xf5",
    51);

QByteArray gzipped(const QByteArray &text)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // wrapper.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest possible output, so a single deflate call with Z_FINISH can
    // complete the stream and no loop is needed.
    QByteArray out(int(deflateBound(&z, uLong(text.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer down to the bytes really written; the rest is uninitialized.
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

QByteArray zstdCoded(const QByteArray &text)
{
    QByteArray out(qsizetype(ZSTD_compressBound(size_t(text.size()))), Qt::Uninitialized);
    out.resize(qsizetype(ZSTD_compress(out.data(), size_t(out.size()), text.constData(), size_t(text.size()), 3)));
    return out;
}

// Splits the body into chunks of at most piece bytes, each with a hexadecimal size and an
// extension the reader has to ignore, and ends with a trailer field after the zero chunk. For the
// 78-byte kBody and a piece of 10 this gives seven chunks headed "a;note=x" and a last one headed
// "8;note=x".
QByteArray chunked(const QByteArray &body, qsizetype piece)
{
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += piece) {
        const QByteArray part = body.mid(at, piece);
        out += QByteArray::number(part.size(), 16) + ";note=x\r\n" + part + "\r\n";
    }
    return out + "0\r\nX-Trailer: 1\r\n\r\n";
}

// A peer that records each request head and answers it with the given bytes, written in pieces
// of the given size one event-loop turn apart, then closes the connection (or keeps it open).
class ScriptedPeer : public QObject {
public:
    QByteArray reply;
    // Small enough to split status lines, header fields and chunk sizes across several writes, so
    // the reader has to cope with partial input.
    qsizetype piece = 7;
    bool closeAfter = true;
    // The first connection is closed as soon as it is taken, unread.
    bool closeFirst = false;
    QList<QByteArray> heads;
    // Counts every accepted connection, including one dropped through closeFirst; closed counts
    // those that have since disconnected, whichever side ended them.
    int connections = 0;
    int closed = 0;

    bool listen()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        return m_server.listen(kHost);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void serve(QTcpSocket *socket)
    {
        // State of a single connection, shared with the readyRead handler so that it outlives
        // serve() and overlapping connections do not mix their heads.
        struct Read {
            QByteArray head;
            bool answered = false;
        };
        auto read = std::make_shared<Read>();
        ++connections;
        connect(socket, &QTcpSocket::disconnected, this, [this] { ++closed; });
        // Deletion is deferred because the socket is still emitting its own signal at this point.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (closeFirst && connections == 1) {
            socket->disconnectFromHost();
            return;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, read] {
            read->head += socket->readAll();
            // A head may arrive in several reads, so bytes gather until the blank line. The
            // answered flag keeps later input from starting a second reply on the same socket.
            const qsizetype end = read->head.indexOf("\r\n\r\n");
            if (end < 0 || read->answered)
                return;
            read->answered = true;
            // The four extra bytes keep the closing blank line in the record; anything after it is
            // left out.
            heads.append(read->head.left(end + 4));
            write(socket, 0);
        });
    }
    void write(QTcpSocket *socket, qsizetype at)
    {
        // Reached after the last piece, or at once for an empty reply. A 40-byte reply in pieces
        // of 7 takes six writes, the last of 5 bytes, and the next call at offset 42 ends here.
        if (at >= reply.size()) {
            if (closeAfter)
                socket->disconnectFromHost();
            return;
        }
        socket->write(reply.mid(at, piece));
        // The socket is the timer's context object, so a pending write is dropped if the socket is
        // deleted first.
        QTimer::singleShot(0, socket, [this, socket, at] { write(socket, at + piece); });
    }

    QTcpServer m_server;
};

// Holds copies of what the tests compare, because fetch() deletes the reply before it returns.
struct Outcome {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray contentLength;
};

} // namespace

// A device request sent and read on this thread: what goes out is what the client itself sends,
// and what comes back reads as the client's reply does.
class DirectHttpReplyTest : public QObject {
    Q_OBJECT
    QNetworkAccessManager m_client;

    // Both the client and the direct reply get their request from here, which is what makes a byte
    // comparison of their heads meaningful.
    QNetworkRequest requestTo(quint16 port)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.171:%1/music/music_list?ip=127.0.0.1&page=0&pageSize=200").arg(port)));
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("accept", "application/json");
        request.setRawHeader("X-VLM-Request-Id", "music_1_0_200");
        request.setRawHeader("Connection", "close");
        return request;
    }

    // The reply read as the song list reads it: whatever has arrived at each readyRead.
    Outcome fetch(quint16 port)
    {
        Outcome out;
        auto *reply = new DirectHttpReply(&m_client, requestTo(port), 1 << 20);
        // The handler holds a reference to the local out, so the reply must be deleted before this
        // function returns.
        connect(reply, &QNetworkReply::readyRead, this, [reply, &out] { out.body += reply->readAll(); });
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A timeout just logs a warning; the outcome is still filled from the reply as it stands,
        // and the caller's comparisons judge it.
        if (!finished.wait(10000))
            qWarning("the reply did not finish");
        // Picks up bytes that no readyRead handler has taken yet.
        out.body += reply->readAll();
        out.error = reply->error();
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.contentLength = reply->rawHeader("content-length");
        delete reply;
        return out;
    }

private Q_SLOTS:
    // Both go to the same peer; their request heads are the same bytes.
    void sendsWhatTheClientSends()
    {
        ScriptedPeer peer;
        peer.reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
        QVERIFY(peer.listen());
        // The client's request is finished before fetch() starts, so heads[0] is the client's and
        // heads[1] the direct one. The same port serves both, which keeps their Host lines equal.
        QNetworkReply *viaClient = m_client.get(requestTo(peer.port()));
        QSignalSpy clientDone(viaClient, &QNetworkReply::finished);
        QVERIFY(clientDone.wait(10000));
        delete viaClient;
        QCOMPARE(fetch(peer.port()).body, QByteArray("{}"));
        QCOMPARE(peer.heads.size(), 2);
        QCOMPARE(peer.heads.at(1), peer.heads.at(0));
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("error");
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        const QByteArray length = "Content-Length: " + QByteArray::number(kBody.size()) + "\r\n";
        // The peer neither closes nor stops at the declared length, so the reply has to end after
        // 78 bytes by itself and leave the trailing bytes out.
        QTest::newRow("declared length, connection left open")
            << head + length + "\r\n" + kBody + "trailing bytes" << false << kBody << int(QNetworkReply::NoError);
        QTest::newRow("interim reply first") << "HTTP/1.1 100 Continue\r\n\r\n" + head + length + "\r\n" + kBody << true << kBody
                                             << int(QNetworkReply::NoError);
        // The replacement covers the head alone; the body is appended afterwards.
        QTest::newRow("bare line ends") << QByteArray(head + length + "\r\n").replace("\r\n", "\n") + kBody << true << kBody
                                        << int(QNetworkReply::NoError);
        QTest::newRow("no length, to the close") << head + "\r\n" + kBody << true << kBody << int(QNetworkReply::NoError);
        // The connection stays open, so the zero chunk and its trailer are what end the body.
        QTest::newRow("chunked") << head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(kBody, 10) << false << kBody
                                 << int(QNetworkReply::NoError);
        const QByteArray gz = gzipped(kBody);
        // The declared length counts the compressed bytes, not the 78 that come out.
        QTest::newRow("gzip") << head + "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(gz.size()) + "\r\n\r\n" + gz
                              << false << kBody << int(QNetworkReply::NoError);
        // The body is compressed first and chunked second, so the 9-byte chunks cut through the
        // compressed stream and the reader must undo the framing before it decodes.
        QTest::newRow("zstd, chunked") << head + "Content-Encoding: zstd\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(zstdCoded(kBody), 9)
                                       << false << kBody << int(QNetworkReply::NoError);
        QTest::newRow("brotli, to the close") << head + "Content-Encoding: br\r\n\r\n" + kBrotliBody << true << kBody
                                              << int(QNetworkReply::NoError);
        QTest::newRow("corrupt gzip") << head + "Content-Encoding: gzip\r\n\r\nnot gzip at all" << true << QByteArray()
                                      << int(QNetworkReply::ProtocolFailure);
        // 1000 bytes are promised and 78 arrive: the error is reported, but the part received is
        // still handed over.
        QTest::newRow("body cut short") << head + "Content-Length: 1000\r\n\r\n" + kBody << true << kBody
                                        << int(QNetworkReply::RemoteHostClosedError);
        // The status line never ends, so although it shows 200 no status is taken from it, and the
        // test expects 0.
        QTest::newRow("closed before the head") << QByteArray("HTTP/1.1 200") << true << QByteArray()
                                                << int(QNetworkReply::RemoteHostClosedError);
        QTest::newRow("not http") << QByteArray("SSH-2.0-x\r\n\r\n") << true << QByteArray() << int(QNetworkReply::ProtocolFailure);
    }
    void replies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, closeAfter);
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        ScriptedPeer peer;
        peer.reply = reply;
        peer.closeAfter = closeAfter;
        QVERIFY(peer.listen());
        const Outcome out = fetch(peer.port());
        QCOMPARE(int(out.error), error);
        QCOMPARE(out.body, body);
        // In this table an empty body with one of these two errors means that no head was
        // completed, hence status 0. For ProtocolFailure rows the status is left unchecked.
        if (error == QNetworkReply::NoError || error == QNetworkReply::RemoteHostClosedError)
            QCOMPARE(out.status, out.body.isEmpty() ? 0 : 200);
        // A decoded body's length is not the coded one's: it is dropped, as the client drops it.
        if (reply.contains("Content-Encoding"))
            QVERIFY(out.contentLength.isEmpty());
    }

    void refused()
    {
        quint16 port = 0;
        {
            // The inner scope destroys the server and frees its port, so the fetch below meets a
            // port with no listener.
            QTcpServer closed;
            QVERIFY(closed.listen(kHost));
            port = closed.serverPort();
        }
        QCOMPARE(fetch(port).error, QNetworkReply::ConnectionRefusedError);
    }

    // The connection made ahead for a request: taken while it stands unused, else the request
    // makes its own and the one made ahead is closed.
    void connectionMadeAhead_data()
    {
        QTest::addColumn<QString>("peerDoes");
        QTest::addColumn<int>("connections");
        // The number counts connections at the main peer. It is 2 when the early one was lost and
        // the request opened its own, and 1 in the last row because the early one went to the
        // other peer.
        QTest::newRow("taken") << QStringLiteral("answer") << 1;
        QTest::newRow("closed by the peer before use") << QStringLiteral("close it") << 2;
        QTest::newRow("past its idle limit") << QStringLiteral("wait past the limit") << 2;
        QTest::newRow("made to another address") << QStringLiteral("another address") << 1;
    }
    void connectionMadeAhead()
    {
        QFETCH(QString, peerDoes);
        QFETCH(int, connections);
        ScriptedPeer peer;
        peer.reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
        peer.closeFirst = peerDoes == QLatin1String("close it");
        QVERIFY(peer.listen());
        ScriptedPeer other;
        QVERIFY(other.listen());
        ScriptedPeer &ahead = peerDoes == QLatin1String("another address") ? other : peer;
        // 50 ms runs out during the wait below, while 30 seconds is far longer than the other rows
        // should take.
        const auto limit = peerDoes == QLatin1String("wait past the limit") ? std::chrono::milliseconds(50) : std::chrono::milliseconds(30000);
        DirectHttpReply::connectAhead(&m_client, requestTo(ahead.port()).url(), limit);
        // Waiting until the peer has accepted runs the event loop and makes sure the early
        // connection stands before the request is made.
        QTRY_COMPARE(ahead.connections, 1);
        // In this row and the next one the early connection must be seen as closed before
        // fetching, or the request would race with the closing.
        if (peerDoes == QLatin1String("close it"))
            QTRY_COMPARE(peer.closed, 1);
        if (peerDoes == QLatin1String("wait past the limit"))
            QTRY_COMPARE(peer.closed, 1);

        const Outcome out = fetch(peer.port());
        QCOMPARE(int(out.error), int(QNetworkReply::NoError));
        QCOMPARE(out.body, QByteArray("{}"));
        QCOMPARE(peer.connections, connections);
        // Even where two connections were made, the request itself went out once.
        QCOMPARE(peer.heads.size(), 1);
        // The one made to another address is not left open.
        if (&ahead == &other) {
            QTRY_COMPARE(other.closed, 1);
            QVERIFY(other.heads.isEmpty());
        }
    }

    // Only a plain GET to an address on a direct route goes this way.
    void carries()
    {
        QVERIFY(DirectHttpReply::carries(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:5000/a")))));
        // The two refusals differ from the accepted URL in scheme and in having a host name
        // instead of a numeric address.
        QVERIFY(!DirectHttpReply::carries(QNetworkRequest(QUrl(QStringLiteral("https://127.0.0.1/a")))));
        QVERIFY(!DirectHttpReply::carries(QNetworkRequest(QUrl(QStringLiteral("http://device.local:5000/a")))));
    }
};

VH_TEST_CLASS(DirectHttpReplyTest)
#include "direct_http_reply_test.moc"
