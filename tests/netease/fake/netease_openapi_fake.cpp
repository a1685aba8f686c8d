/*
 * Runs a small HTTP server on the loopback interface that checks request signatures and answers
 * with prepared JSON. Bytes collect per socket until a request is complete; it is then parsed,
 * logged, checked against two public keys and recorded, and answered at once or after a set delay.
 * A reply comes from a handler if the path has one, otherwise from a fixed answer, and the
 * connection is closed after it. Picture requests outside the API paths take a separate way and
 * get a generated image. Two helpers create RSA keys with the openssl tool and run a Python script
 * that serves as a signing reference.
 */
#include "fake/netease_openapi_fake.h"
#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtGui/QImage>

#include "support/fake_request_log.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <memory>

namespace vhtest {

using Json = nlohmann::ordered_json;

// The first pair with the key wins. A missing key and an empty value both give an empty string;
// has() tells them apart.
QString NetEaseOpenApiFake::Call::value(const QString &key) const
{
    for (const auto &[k, v] : query) {
        if (k == key)
            return v;
    }
    return QString();
}

bool NetEaseOpenApiFake::Call::has(const QString &key) const
{
    return std::any_of(query.begin(), query.end(), [&](const auto &p) { return p.first == key; });
}

// A missing or malformed bizContent gives a discarded value, not an exception, so handlers have to
// test is_object() before using it.
Json NetEaseOpenApiFake::Call::biz() const
{
    return Json::parse(value(QStringLiteral("bizContent")).toStdString(), nullptr, false);
}

NetEaseOpenApiFake::NetEaseOpenApiFake(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting sockets, so the queue is drained
        // until it returns null.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The buffer is keyed by the socket's address, so it must go with the socket; a
                // later socket at the same address would otherwise inherit old bytes. Deletion is
                // deferred because this runs inside the socket's own signal.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

NetEaseOpenApiFake::~NetEaseOpenApiFake() = default;

// An address that is not loopback is refused before the server is touched. With port 0 the system
// picks a free port, which baseUrl() then reports.
bool NetEaseOpenApiFake::listen(const QHostAddress &address, quint16 port)
{
    return address.isLoopback() && m_server->listen(address, port);
}

// Valid only after listen() has succeeded, since address and port are read from the running
// server.
QString NetEaseOpenApiFake::baseUrl() const
{
    return QStringLiteral("http://") + m_server->serverAddress().toString() + u':' + QString::number(m_server->serverPort());
}

// The name is relative to the fixtures folder. A file that cannot be read or parsed does not throw
// here; a discarded JSON value is passed on as the answer.
void NetEaseOpenApiFake::setFixture(const QString &path, const QString &name)
{
    QFile file(sourceDir() + QStringLiteral("/tests/netease/fixtures/") + name);
    file.open(QIODevice::ReadOnly);
    setAnswer(path, Json::parse(file.readAll().toStdString(), nullptr, false));
}

void NetEaseOpenApiFake::setCatalogueFixtures()
{
    const QString folder = sourceDir() + QStringLiteral("/tests/netease/fixtures/catalogue/");
    QFile indexFile(folder + QStringLiteral("index.json"));
    indexFile.open(QIODevice::ReadOnly);
    const Json index = Json::parse(indexFile.readAll().toStdString(), nullptr, false);
    if (!index.is_object())
        return;
    for (auto it = index.begin(); it != index.end(); ++it) {
        QFile file(folder + QString::fromStdString(it.value().get<std::string>()));
        file.open(QIODevice::ReadOnly);
        setAnswer(QString::fromStdString(it.key()), Json::parse(file.readAll().toStdString(), nullptr, false));
    }
}

// Only the body carries the failure: the reply still goes out with HTTP status 200, so a client
// has to look at "code".
void NetEaseOpenApiFake::setFailure(const QString &path, int code, const QString &message)
{
    setAnswer(path, Json{{"code", code}, {"message", message.toStdString()}});
}

// Open sockets, their buffers and the verification keys are kept. A reply already waiting on a
// delay still goes out, but looks up its answer when the timer fires and so finds the cleared
// tables.
void NetEaseOpenApiFake::clear()
{
    m_answers.clear();
    m_handlers.clear();
    m_delays.clear();
    m_delaySequences.clear();
    m_calls.clear();
}

QList<NetEaseOpenApiFake::Call> NetEaseOpenApiFake::calls(const QString &path) const
{
    QList<Call> out;
    for (const Call &call : m_calls) {
        if (call.path == path)
            out.append(call);
    }
    return out;
}

// Builds the text the signature covers: b=2, a=1, sign=x and an empty c become a=1&b=2. Blank
// values are dropped, but kept values are not trimmed. The pairs must already be percent-decoded.
QByteArray NetEaseOpenApiFake::canonical(const Pairs &query)
{
    Pairs kept;
    for (const auto &pair : query) {
        if (pair.first != QLatin1String("sign") && !pair.second.trimmed().isEmpty())
            kept.append(pair);
    }
    std::sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList parts;
    for (const auto &[k, v] : kept)
        parts.append(k + u'=' + v);
    return parts.join(u'&').toUtf8();
}

bool NetEaseOpenApiFake::verify(const QByteArray &publicKeyPem, const QByteArray &message, const QByteArray &signatureBase64)
{
    if (publicKeyPem.isEmpty())
        return false;
    // Reading a PEM key costs about a millisecond, more than the verification: each key is read
    // once, so that the fake's own work stays out of the request times it is used to measure.
    thread_local QHash<QByteArray, std::shared_ptr<EVP_PKEY>> keys;
    // operator[] inserts an empty entry for a new key, and the reference lets the code below fill
    // it in place. If the PEM text cannot be read, the entry is removed again and the reference
    // must not be used afterwards.
    std::shared_ptr<EVP_PKEY> &cached = keys[publicKeyPem];
    if (!cached) {
        BIO *bio = BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size()));
        EVP_PKEY *read = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        if (!read) {
            keys.remove(publicKeyPem);
            return false;
        }
        // The cache owns the key and frees it through this deleter, so no path below may free it.
        cached.reset(read, &EVP_PKEY_free);
    }
    EVP_PKEY *key = cached.get();
    const QByteArray signature = QByteArray::fromBase64(signatureBase64);
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    // Both calls must return exactly 1: OpenSSL reports a mismatch as 0 and may report other
    // errors as negative values, which would count as true in a plain test.
    const bool ok = EVP_DigestVerifyInit(md, nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestVerify(md, reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
            == 1;
    EVP_MD_CTX_free(md);
    return ok;
}

void NetEaseOpenApiFake::onReadyRead(QTcpSocket *socket)
{
    // TCP may deliver a request in pieces, so this method can run several times for one request
    // and returns early until the head and the whole body are there.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    qsizetype length = 0;
    for (const QByteArray &line : lines) {
        // The header name with its colon is 15 characters long. trimmed() also removes the
        // carriage return left by splitting at the line feed. Without this header the body length
        // stays 0.
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // The 4 is the blank line that ends the head: a head of 120 bytes with a body of 30 needs 154
    // bytes in the buffer.
    if (buffer.size() < headEnd + 4 + length)
        return;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Call call;
    call.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    call.body = buffer.mid(headEnd + 4, length);
    logFakeRequest("netease-openapi", buffer.left(headEnd), call.body);
    // The target and the body were copied out above, so the buffer can be emptied before the
    // reply.
    buffer.clear();
    const qsizetype mark = target.indexOf('?');
    call.path = QUrl::fromPercentEncoding(mark < 0 ? target : target.left(mark));
    if (mark >= 0) {
        // The query is split before it is decoded, so an encoded & or = inside a value does not
        // break the pair apart.
        for (const QByteArray &pair : target.mid(mark + 1).split('&')) {
            const qsizetype eq = pair.indexOf('=');
            const QByteArray key = eq < 0 ? pair : pair.left(eq);
            const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
            call.query.append({QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value)});
        }
    }
    const QByteArray message = canonical(call.query);
    const QByteArray sign = call.value(QStringLiteral("sign")).toLatin1();
    // The player key is tried first. If neither key fits, signedBy stays empty, and answer() turns
    // the call down unless it is for a picture.
    if (verify(m_playerKey, message, sign))
        call.signedBy = QStringLiteral("player");
    else if (verify(m_localKey, message, sign))
        call.signedBy = QStringLiteral("local");
    // The call is recorded before any delay and whatever the signature check gave, so calls()
    // shows it while the reply is still pending.
    m_calls.append(call);
    QList<int> &sequence = m_delaySequences[call.path];
    // A sequence is used up one entry per request before the fixed delay applies: with the
    // sequence 50, 200 and a fixed delay of 10, four requests wait 50, 200, 10 and 10 ms.
    const int delay = sequence.isEmpty() ? m_delays.value(call.path, 0) : sequence.takeFirst();
    if (delay > 0) {
        // The client may disconnect during the wait and the socket be deleted; the QPointer then
        // turns null and the reply is dropped.
        QPointer<QTcpSocket> alive(socket);
        // A precise timer: a coarse one may answer up to 5 % late, which the timings that use
        // the delay would count as the app's.
        QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, alive, call] {
            if (alive)
                answer(alive, call);
        });
        return;
    }
    answer(socket, call);
}

void NetEaseOpenApiFake::answer(QTcpSocket *socket, const Call &call)
{
    // Pictures come before the signature check, so they need no sign. The reply is a PNG even for
    // a .jpg path.
    if (call.method == "GET" && !call.path.startsWith(QLatin1String("/openapi/"))
        && (call.path.endsWith(QLatin1String(".jpg")) || call.path.endsWith(QLatin1String(".png")))) {
        // A cover: a small picture whose colour follows its name.
        ++m_coverRequests;
        const QByteArray digest = QCryptographicHash::hash(call.path.toUtf8(), QCryptographicHash::Md5);
        QImage picture(96, 96, QImage::Format_RGB32);
        // Three digest bytes fix the colour, so a path gives the same picture each time. A first
        // byte of 128 gives hue 128 * 360 / 256 = 180; saturation and value stay within 120 to
        // 219.
        const QColor base = QColor::fromHsv(quint8(digest.at(0)) * 360 / 256, 120 + quint8(digest.at(1)) % 100, 120 + quint8(digest.at(2)) % 100);
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
                picture.setPixelColor(x, y, base.darker(100 + (x + y) / 2));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " + QByteArray::number(png.size())
                      + "\r\n\r\n" + png);
        socket->disconnectFromHost();
        return;
    }
    Json body;
    // The order matters: an unsigned call never reaches a handler, and a handler hides a fixed
    // answer set for the same path.
    if (call.signedBy.isEmpty())
        body = Json{{"code", 400}, {"message", "invalid sign"}};
    else if (m_handlers.contains(call.path))
        body = m_handlers.value(call.path)(call);
    else if (m_answers.contains(call.path))
        body = m_answers.value(call.path);
    else
        body = Json{{"code", 404}, {"message", "unknown api"}};
    QByteArray text = QByteArray::fromStdString(body.dump());
    // Cover links are pointed at this server, so the client fetches them through the picture
    // branch above. This must happen before the length is taken for Content-Length, as the
    // replacement can change it.
    if (m_serveCovers)
        text.replace(QByteArray(kFixtureCoverHost), baseUrl().toUtf8());
    QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(text.size()) + "\r\n\r\n" + text;
    socket->write(out);
    // disconnectFromHost() waits until the pending bytes are written, so the reply is not cut off.
    socket->disconnectFromHost();
}

bool ThrowawayRsaKey::make(const QString &folder)
{
    const auto run = [&](const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(folder);
        p.start(QStringLiteral("openssl"), args);
        // waitForFinished() also returns false if the program could not be started, so a missing
        // openssl tool makes the step fail.
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // The order is fixed, since the second and third commands read the k1.pem written by the
    // first. -traditional asks for the PKCS#1 form, which newer OpenSSL tools do not write by
    // default.
    if (!run({QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("-out"), QStringLiteral("k1.pem"), QStringLiteral("2048")})
        || !run({QStringLiteral("pkcs8"), QStringLiteral("-topk8"), QStringLiteral("-nocrypt"), QStringLiteral("-in"), QStringLiteral("k1.pem"),
                 QStringLiteral("-out"), QStringLiteral("k8.pem")})
        || !run({QStringLiteral("rsa"), QStringLiteral("-in"), QStringLiteral("k1.pem"), QStringLiteral("-pubout"), QStringLiteral("-out"),
                 QStringLiteral("pub.pem")}))
        return false;
    const auto read = [&](const char *name) {
        QFile f(folder + u'/' + QString::fromLatin1(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    pkcs1 = read("k1.pem");
    pkcs8 = read("k8.pem");
    publicPem = read("pub.pem");
    // The PEM headers tell the two private forms apart: only the PKCS#1 one names RSA.
    return pkcs1.contains("BEGIN RSA PRIVATE KEY") && pkcs8.contains("BEGIN PRIVATE KEY") && !publicPem.isEmpty();
}

// A run that fails gives JSON null, while output that does not parse gives a discarded value;
// neither is an object.
Json runSignOracle(const Json &request)
{
    QProcess p;
    p.start(systemPython(), {sourceDir() + QStringLiteral("/tests/netease/netease_sign_oracle.py")});
    if (!p.waitForStarted(10000))
        return nullptr;
    p.write(QByteArray::fromStdString(request.dump()));
    // Closing the channel signals the end of input; a script that reads to the end would otherwise
    // wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << "sign oracle failed:" << p.readAllStandardError();
        return nullptr;
    }
    return Json::parse(p.readAllStandardOutput().toStdString(), nullptr, false);
}

} // namespace vhtest
