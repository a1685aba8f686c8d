/*
 * Accepts loopback connections, reads one HTTP request from each and answers it with a registered
 * page, a picture or scripted JSON. A connection goes from incomingConnection to serve, which
 * gathers bytes until the head and the declared body are complete, then to respond, which checks
 * signature and payload, stores a Record and chooses the answer. GETs of a registered page or
 * picture are answered in serve and leave no Record. Answers are looked up when a request arrives,
 * so a test may change them between requests. The payload checks compare key order, which works
 * because ordered_json keeps the order of the body.
 */
#include "kugou/support/kugou_open_api_fake.h"

#include "support/fake_request_log.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtNetwork/QSslSocket>

#include <iterator>

namespace kugoufake {

namespace {

using Json = nlohmann::ordered_json;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 502: return "Bad Gateway";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Content-Length counts bytes, not characters, so UTF-8 text in the body is measured correctly.
QByteArray replyBytes(int status, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The 14 keys every signed payload starts with, and the JSON type each must have.
struct KeyRule {
    const char *key;
    Json::value_t type;
};
// The row order is part of the check: payloadProblem walks this table in step with the payload,
// and entryContentPayloadProblem uses its first seven rows, so moving a row there changes both
// checks.
const KeyRule kCommonKeys[] = {
    {"pid", Json::value_t::string},         {"device_id", Json::value_t::string}, {"client_ip", Json::value_t::string},
    {"timestamp", Json::value_t::number_integer}, {"nonce", Json::value_t::string}, {"sdk_ver", Json::value_t::string},
    {"apk_ver", Json::value_t::string},     {"feature_ver", Json::value_t::string}, {"client_ver", Json::value_t::string},
    {"sp", Json::value_t::string},          {"ssl", Json::value_t::number_integer}, {"device_info", Json::value_t::object},
    {"userid", Json::value_t::string},      {"token", Json::value_t::string},
};

// The membership cashier's own envelope: 11 keys, no profile, the entry point last.
const KeyRule kCashierKeys[] = {
    {"pid", Json::value_t::string},         {"device_id", Json::value_t::string}, {"client_ip", Json::value_t::string},
    {"timestamp", Json::value_t::number_integer}, {"nonce", Json::value_t::string}, {"sdk_ver", Json::value_t::string},
    {"apk_ver", Json::value_t::string},     {"feature_ver", Json::value_t::string}, {"userid", Json::value_t::string},
    {"token", Json::value_t::string},       {"joinno", Json::value_t::string},
};

// The parser stores a non-negative integer as number_unsigned, so comparing types directly would
// refuse an ordinary timestamp; is_number_integer accepts signed and unsigned alike.
bool sameType(const Json &value, Json::value_t type)
{
    if (type == Json::value_t::number_integer)
        return value.is_number_integer();
    return value.type() == type;
}

} // namespace

KugouOpenApiFake::Answer KugouOpenApiFake::success(const Json &data)
{
    Json j;
    j["error_code"] = 0;
    j["status"] = 1;
    j["error_msg"] = "";
    j["data"] = data;
    return raw(200, QByteArray::fromStdString(j.dump()));
}

// A refusal still travels as HTTP 200 and is told apart by the body alone. The code is Json, so a
// number or a string reaches the client with its type kept.
KugouOpenApiFake::Answer KugouOpenApiFake::failure(const Json &code, const QString &message)
{
    Json j;
    j["error_code"] = code;
    j["status"] = 0;
    j["error_msg"] = message.toStdString();
    return raw(200, QByteArray::fromStdString(j.dump()));
}

KugouOpenApiFake::Answer KugouOpenApiFake::raw(int httpStatus, const QByteArray &body)
{
    Answer a;
    a.httpStatus = httpStatus;
    a.body = body;
    return a;
}

KugouOpenApiFake::KugouOpenApiFake(QObject *parent)
    : QTcpServer(parent)
{
}

KugouOpenApiFake::~KugouOpenApiFake() = default;

// Any address that is not loopback, the wildcard address included, is refused before listening.
// With port 0 the system picks a free port, which baseUrl reads back.
bool KugouOpenApiFake::start(const QHostAddress &address, quint16 port)
{
    if (!address.isLoopback())
        return false;
    return listen(address, port);
}

// The TLS members are set before listening because incomingConnection reads them for each new
// connection.
bool KugouOpenApiFake::startTls(const QHostAddress &address, const QSslCertificate &certificate, const QSslKey &key)
{
    m_tls = true;
    m_certificate = certificate;
    m_key = key;
    return start(address);
}

// Built from the bound address and port, so it is useful only after a successful start; before
// that the port is 0.
QString KugouOpenApiFake::baseUrl() const
{
    return (m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + serverAddress().toString() + QLatin1Char(':')
        + QString::number(serverPort());
}

// Compares the whole request target, query included: a request to /a?x=1 is not found under /a.
// Payloads of refused requests are in the result too.
QList<KugouOpenApiFake::Json> KugouOpenApiFake::payloadsFor(const QString &path) const
{
    QList<Json> out;
    for (const Record &record : m_records) {
        if (record.path == path)
            out.append(record.payload);
    }
    return out;
}

// Hashes the raw bytes of the body followed by the key, so other whitespace or key order gives
// another signature. The hex is lowercase and respond compares it exactly.
QByteArray KugouOpenApiFake::signatureOf(const QByteArray &body, const QString &pkey)
{
    const QByteArray text = body + pkey.toUtf8();
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// Returns the first problem found, or an empty string. Keys after the common ones are accepted,
// since each path adds its own there.
QString KugouOpenApiFake::payloadProblem(const Json &payload)
{
    if (!payload.is_object())
        return QStringLiteral("payload is not an object");
    auto it = payload.begin();
    for (const KeyRule &rule : kCommonKeys) {
        if (it == payload.end())
            return QStringLiteral("missing ") + QLatin1String(rule.key);
        if (it.key() != rule.key)
            return QStringLiteral("expected ") + QLatin1String(rule.key) + QStringLiteral(" got ") + QString::fromStdString(it.key());
        if (!sameType(*it, rule.type))
            return QStringLiteral("wrong type of ") + QLatin1String(rule.key);
        ++it;
    }
    static const QRegularExpression nonce(QStringLiteral("^[0-9a-zA-Z]{16}$"));
    // The loop above has proved that the common keys exist with the right types, so at() and get()
    // cannot throw from here on.
    if (!nonce.match(QString::fromStdString(payload.at("nonce").get<std::string>())).hasMatch())
        return QStringLiteral("nonce is not 16 letters or digits");
    const Json &info = payload.at("device_info");
    const char *order[] = {"resolution_height", "resolution_width", "api_level", "device_level", "memory_size"};
    auto field = info.begin();
    for (const char *key : order) {
        if (field == info.end() || field.key() != key)
            return QStringLiteral("device_info out of order at ") + QLatin1String(key);
        // memory_size must be written as a real number and the other four as integers: 8.0 passes
        // for memory_size where 8 fails.
        const bool real = std::string(key) == "memory_size";
        if (real ? !field->is_number_float() : !field->is_number_integer())
            return QStringLiteral("wrong type of device_info.") + QLatin1String(key);
        ++field;
    }
    // The type check lets an empty string through, so an empty token needs its own test.
    if (payload.at("token").get<std::string>().empty())
        return QStringLiteral("empty token");
    return QString();
}

// The entry text's own envelope: the first seven common keys and nothing else (no user, no token).
QString KugouOpenApiFake::entryContentPayloadProblem(const Json &payload)
{
    // With exactly seven entries, the loop can advance the iterator seven times without testing
    // for the end.
    if (!payload.is_object() || payload.size() != 7)
        return QStringLiteral("entry payload has other keys");
    auto it = payload.begin();
    for (int i = 0; i < 7; ++i, ++it) {
        if (it.key() != kCommonKeys[i].key || !sameType(it.value(), kCommonKeys[i].type))
            return QStringLiteral("entry payload wrong at ") + QLatin1String(kCommonKeys[i].key);
    }
    return QString();
}

// Unlike payloadProblem, this refuses extra keys; the equal count also spares the walk an end
// test. A misplaced key is reported by the name expected at its position.
QString KugouOpenApiFake::cashierPayloadProblem(const Json &payload)
{
    if (!payload.is_object() || payload.size() != std::size(kCashierKeys))
        return QStringLiteral("cashier payload has other keys");
    auto it = payload.begin();
    for (const KeyRule &rule : kCashierKeys) {
        if (it.key() != rule.key || !sameType(*it, rule.type))
            return QStringLiteral("cashier payload wrong at ") + QLatin1String(rule.key);
        ++it;
    }
    return QString();
}

// Takes the descriptor itself instead of queueing a pending connection. The sockets are children
// of the fake, so those still open go with it.
void KugouOpenApiFake::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (m_tls) {
        auto *ssl = new QSslSocket(this);
        if (!ssl->setSocketDescriptor(descriptor)) {
            delete ssl;
            return;
        }
        ssl->setLocalCertificate(m_certificate);
        ssl->setPrivateKey(m_key);
        // A client that refuses the certificate just goes away.
        connect(ssl, &QSslSocket::sslErrors, ssl, [ssl] { ssl->deleteLater(); });
        // The handshake needs the certificate and key, so they are set first. QSslSocket signals
        // readyRead for decrypted data, which lets serve treat both kinds of socket alike.
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    serve(socket);
}

void KugouOpenApiFake::serve(QTcpSocket *socket)
{
    // The handler runs once for each batch of bytes, long after serve has returned, so the buffer
    // and the flag are shared state owned by the lambda.
    auto buffer = std::make_shared<QByteArray>();
    auto handled = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, handled] {
        if (*handled)
            return;
        buffer->append(socket->readAll());
        // TCP may split a request anywhere. Nothing is parsed until the blank line has arrived,
        // and the head is then read afresh on each call until the body is complete.
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        qsizetype length = 0;
        QByteArray signature;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            // HTTP header names are case-insensitive, so they are lowered before comparing.
            // Without a Content-Length the length stays 0 and the request ends at the blank line.
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "signature")
                signature = value;
        }
        // The 4 is the blank line's CR LF CR LF: a head of 120 bytes with a body of 50 is complete
        // at 174 bytes.
        if (buffer->size() < headEnd + 4 + length)
            return;
        *handled = true;
        const QByteArray body = buffer->mid(headEnd + 4, length);
        vhtest::logFakeRequest("kugou-openapi", buffer->left(headEnd), body);
        const QString path = QString::fromLatin1(requestLine.value(1));
        // Pages and pictures are found without the query, while respond gets the full target, so
        // scripted answers must match that exactly.
        const QString pagePath = path.section(QLatin1Char('?'), 0, 0);
        if (requestLine.value(0) == "GET" && m_pages.contains(pagePath)) {
            const QByteArray html = m_pages.value(pagePath);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(html.size())
                          + "\r\nConnection: close\r\n\r\n" + html);
            socket->disconnectFromHost();
            return;
        }
        if (requestLine.value(0) == "GET" && m_pictures.contains(pagePath)) {
            // value() returns a temporary whose life the const reference extends, so bytes and
            // type stay valid throughout the block.
            const auto &[bytes, type] = m_pictures.value(pagePath);
            ++m_pictureRequests;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(bytes.size())
                          + "\r\nConnection: close\r\n\r\n" + bytes);
            socket->disconnectFromHost();
            return;
        }
        // A GET of an unregistered path also arrives here and, without a signature, is refused
        // with 20004.
        respond(socket, path, body, signature);
    });
}

void KugouOpenApiFake::respond(QTcpSocket *socket, const QString &path, const QByteArray &body, const QByteArray &signature)
{
    Record record;
    record.path = path;
    record.body = body;
    record.signature = signature;
    record.signatureOk = !signature.isEmpty() && signature == signatureOf(body, m_pkey);
    // Exceptions are switched off, so a malformed body gives a discarded value that is recorded as
    // a problem instead of throwing inside the event loop.
    record.payload = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (record.payload.is_discarded())
        record.payloadProblem = QStringLiteral("body is not JSON");
    else if (path == QLatin1String("/vip/buypage/query"))
        record.payloadProblem = cashierPayloadProblem(record.payload);
    else if (path == QLatin1String("/config/entry_content"))
        record.payloadProblem = entryContentPayloadProblem(record.payload);
    else
        record.payloadProblem = payloadProblem(record.payload);
    // The pid is compared only after the envelope passed, because at("pid") would throw on a
    // payload without it.
    if (record.payloadProblem.isEmpty() && !m_pid.isEmpty() && record.payload.at("pid") != m_pid.toStdString())
        record.payloadProblem = QStringLiteral("unknown pid");
    // Recorded before an answer is chosen, so refused requests show up as well and a handler
    // already finds its own request in the records.
    m_records.append(record);

    Answer answer;
    // A request wrong in both ways is answered for its signature, though the Record keeps both
    // findings. After the checks a handler wins over a sequence, a sequence over a fixed answer,
    // and the default is success with an empty object.
    if (!record.signatureOk)
        answer = failure(20004, QStringLiteral("signature mismatch"));
    else if (!record.payloadProblem.isEmpty())
        answer = failure(20001, QStringLiteral("invalid payload: ") + record.payloadProblem);
    else if (m_handlers.contains(path))
        answer = m_handlers.value(path)(record.payload);
    else if (m_sequences.contains(path) && !m_sequences.value(path).isEmpty()) {
        const QList<Answer> &sequence = m_sequences[path];
        // The index starts at 0 and is clamped on use: three answers are served as 0, 1, 2, 2 and
        // so on. Refused requests do not use up an entry.
        int &next = m_sequenceIndex[path];
        answer = sequence.at(qMin(next, int(sequence.size()) - 1));
        ++next;
    } else
        answer = m_answers.value(path, success(Json::object()));

    // During a delay the client may hang up and the socket delete itself; the guard then turns
    // null.
    QPointer<QTcpSocket> guard(socket);
    m_peakOpen = qMax(m_peakOpen, ++m_open);
    auto send = [this, guard, answer] {
        // Counted down even when the client has gone, otherwise m_open would never return to 0 and
        // later peaks would be too high.
        --m_open;
        if (!guard)
            return;
        if (answer.closeConnection) {
            guard->abort();
            guard->deleteLater();
            return;
        }
        guard->write(replyBytes(answer.httpStatus, answer.body));
        guard->disconnectFromHost();
    };
    // The timer is bound to the fake, so a delayed answer is dropped if the fake is destroyed
    // first.
    if (answer.delayMs > 0)
        QTimer::singleShot(answer.delayMs, this, send);
    else
        send();
}

} // namespace kugoufake
