/*
 * Serves HTTP over plain TCP or TLS from a table of routes, with faults that can delay, alter or
 * withhold an answer. Bytes gather per connection until a request is whole; dispatch then records
 * it, announces it and takes its fault, handle runs the route, and respond passes the answer on to
 * be written with a length or in chunks. A connection carries one request at a time. Timers and
 * deferred answers hold plain Connection pointers, so they must find theirs still in m_connections
 * before using it.
 */
#include "sim_http_server.h"

#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpSocket>

namespace devicesim {

namespace {

// Tested only while the end of the head has not been seen.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qsizetype kMaxBodyBytes = 16 * 1024 * 1024;

// An unlisted status still gives a valid status line, such as "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

// The first header of that name wins; a missing one gives an empty array.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

// Decoding happens after the query has been split, so "name=a%26b" gives "a&b" instead of ending
// the value at the ampersand.
QString RecordedRequest::queryValue(const QString &key) const
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

HttpAnswer HttpAnswer::json(const QByteArray &body, int status)
{
    HttpAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

// A null body keeps the one from the handler, while an empty but non-null body replaces it with
// nothing.
Fault Fault::withStatus(int status, QByteArray body)
{
    Fault fault;
    fault.status = status;
    if (!body.isNull())
        fault.body = std::move(body);
    return fault;
}

Fault Fault::withBody(QByteArray body)
{
    Fault fault;
    fault.body = std::move(body);
    return fault;
}

// The handler runs at once and only its answer waits, so changes it makes are visible before the
// client hears of them. With delayedHandling the handler itself waits.
Fault Fault::delayedHead(int ms)
{
    Fault fault;
    fault.headDelayMs = ms;
    return fault;
}

Fault Fault::delayedHandling(int ms)
{
    Fault fault;
    fault.handleDelayMs = ms;
    return fault;
}

// The head goes out at once and the body follows after the delay.
Fault Fault::delayedBody(int ms)
{
    Fault fault;
    fault.bodyDelayMs = ms;
    return fault;
}

// The request is recorded, but no handler runs and the connection stays open and busy.
Fault Fault::silent()
{
    Fault fault;
    fault.silence = true;
    return fault;
}

Fault Fault::hangUp()
{
    Fault fault;
    fault.closeAfterRequest = true;
    return fault;
}

Fault Fault::contentLength(Length length)
{
    Fault fault;
    fault.length = length;
    return fault;
}

// Owned through m_connections and deleted in exactly one of two places: the disconnected handler
// or close().
struct SimHttpServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    // Set from dispatch until a keep-alive answer is fully written; meanwhile arriving bytes are
    // only buffered.
    bool busy = false;
};

SimHttpServer::SimHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &SimHttpServer::onNewConnection);
}

SimHttpServer::~SimHttpServer()
{
    close();
}

bool SimHttpServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_server->listen(address, port))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

// Swaps the plain server for a TLS one, which is possible only while nothing listens. m_server is
// a new object afterwards, so its signals have to be connected again.
bool SimHttpServer::listenTls(const QHostAddress &address, quint16 port, const QSslConfiguration &configuration, QString *error)
{
    if (m_server->isListening()) {
        if (error)
            *error = QStringLiteral("already listening");
        return false;
    }
    delete m_server;
    auto *server = new QSslServer(this);
    server->setSslConfiguration(configuration);
    m_server = server;
    // Encrypted connections are handed over once their handshake is done.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &SimHttpServer::onNewConnection);
    // Both signals may fire for one connection. That does no harm, since onNewConnection takes
    // whatever is pending and stops at null.
    connect(m_server, &QTcpServer::newConnection, this, &SimHttpServer::onNewConnection);
    return listen(address, port, error);
}

void SimHttpServer::setTlsConfiguration(const QSslConfiguration &configuration)
{
    if (auto *server = qobject_cast<QSslServer *>(m_server))
        server->setSslConfiguration(configuration);
}

void SimHttpServer::close()
{
    m_server->close();
    // The list is emptied before any socket is touched, so a callback that is still pending finds
    // its connection gone.
    const auto connections = m_connections;
    m_connections.clear();
    for (Connection *connection : connections) {
        if (connection->socket) {
            // abort() can emit disconnected straight away; without this the handler would run in
            // the middle of the clean-up.
            connection->socket->disconnect(this);
            connection->socket->abort();
            // Deferred because close() may have been called from one of this socket's own signals.
            connection->socket->deleteLater();
        }
        delete connection;
    }
}

bool SimHttpServer::isListening() const { return m_server->isListening(); }

// After listening on port 0 this is the port the system picked; it is 0 while not listening.
quint16 SimHttpServer::port() const { return m_server->serverPort(); }

int SimHttpServer::openConnections() const
{
    int count = 0;
    for (const Connection *connection : m_connections) {
        if (connection->socket && connection->socket->state() == QAbstractSocket::ConnectedState)
            ++count;
    }
    return count;
}

// Keeps one entry per method and path. To wrap a route, fetch the old handler with handler()
// first, since it is overwritten here.
void SimHttpServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    for (auto &entry : m_routes) {
        if (entry.first.first == method && entry.first.second == path) {
            entry.second = std::move(handler);
            return;
        }
    }
    m_routes.append({{method, path}, std::move(handler)});
}

void SimHttpServer::setFallback(Handler handler) { m_fallback = std::move(handler); }

// Compares the method literally: asking for "POST" does not find a "*" route. Without a match the
// returned function is empty and must be tested before it is called.
SimHttpServer::Handler SimHttpServer::handler(const QByteArray &method, const QString &path) const
{
    for (const auto &entry : m_routes) {
        if (entry.first.first == method && entry.first.second == path)
            return entry.second;
    }
    return Handler();
}

// A path has at most one fault, so setting a new one also discards the old one's remaining count.
// An empty path stands for every request that has no fault of its own.
void SimHttpServer::setFault(const QString &path, const Fault &fault)
{
    clearFault(path);
    m_faults.append({path, fault});
}

void SimHttpServer::clearFault(const QString &path)
{
    m_faults.removeIf([&](const auto &entry) { return entry.first == path; });
}

void SimHttpServer::clearFaults() { m_faults.clear(); }

QList<RecordedRequest> SimHttpServer::requests(const QString &path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &request : m_requests) {
        if (request.path == path)
            out.append(request);
    }
    return out;
}

// Looks for a fault of this path first, then for the one under the empty path. With remaining = 2
// the first request lowers it to 1, the second to 0, which removes the entry. A count that starts
// at 0 or below is never lowered, so the fault stays until it is cleared.
std::optional<Fault> SimHttpServer::takeFault(const QString &path)
{
    for (const QString &key : {path, QString()}) {
        for (qsizetype i = 0; i < m_faults.size(); ++i) {
            if (m_faults[i].first != key)
                continue;
            Fault fault = m_faults[i].second;
            if (m_faults[i].second.remaining > 0 && --m_faults[i].second.remaining == 0)
                m_faults.removeAt(i);
            return fault;
        }
    }
    return std::nullopt;
}

// An exact method beats "*" whatever the order of registration. If the path is known only under
// other methods the answer is 405, and the fallback is not asked; it sees only paths without a
// route.
HttpAnswer SimHttpServer::answerFor(const RecordedRequest &request) const
{
    const Handler *anyMethod = nullptr;
    for (const auto &entry : m_routes) {
        if (entry.first.second != request.path)
            continue;
        if (entry.first.first == request.method)
            return entry.second(request);
        if (entry.first.first == "*")
            anyMethod = &entry.second;
    }
    if (anyMethod)
        return (*anyMethod)(request);
    bool pathKnown = false;
    for (const auto &entry : m_routes)
        pathKnown = pathKnown || entry.first.second == request.path;
    if (pathKnown)
        return HttpAnswer::json(R"({"code":405,"message":"method not allowed"})", 405);
    if (m_fallback)
        return m_fallback(request);
    return HttpAnswer::json(R"({"code":404,"message":"not found"})", 404);
}

void SimHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *connection = new Connection;
        connection->socket = socket;
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { onReadyRead(connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            // False means that close() has already taken the connection and deletes it itself.
            if (!m_connections.removeOne(connection))
                return;
            if (connection->socket)
                connection->socket->deleteLater();
            delete connection;
        });
    }
}

// Runs for each arrival and again after a keep-alive answer. Nothing is removed from the buffer
// until head and body are complete, so a partial request is parsed afresh from its start next
// time.
void SimHttpServer::onReadyRead(Connection *connection)
{
    if (!connection->socket)
        return;
    connection->buffer.append(connection->socket->readAll());
    if (connection->busy)
        return;

    const qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (connection->buffer.size() > kMaxHeadBytes)
            connection->socket->abort();
        return;
    }
    const QList<QByteArray> lines = connection->buffer.left(headEnd).split('\n');
    // Lines are split at the line feed; trimming removes the carriage return left behind.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) {
        connection->socket->abort();
        return;
    }

    RecordedRequest request;
    request.method = requestLine[0];
    request.target = requestLine[1];
    request.time = QDateTime::currentDateTime();
    request.peer = connection->socket->peerAddress();
    request.local = connection->socket->localAddress();
    qint64 contentLength = 0;
    // HTTP/1.1 stays open unless "Connection: close" is sent, and other versions close unless
    // "keep-alive" is sent. Any other Connection value leaves the default.
    bool keepAlive = requestLine[2] == "HTTP/1.1";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
        else if (name.compare("connection", Qt::CaseInsensitive) == 0)
            keepAlive = value.compare("close", Qt::CaseInsensitive) != 0
                && (keepAlive || value.compare("keep-alive", Qt::CaseInsensitive) == 0);
    }
    // A missing or unreadable length counts as 0, meaning no body.
    if (contentLength < 0 || contentLength > kMaxBodyBytes) {
        connection->socket->abort();
        return;
    }
    const qsizetype bodyStart = headEnd + 4;
    if (connection->buffer.size() - bodyStart < contentLength)
        return;
    request.body = connection->buffer.mid(bodyStart, contentLength);
    // Bytes beyond this request stay in the buffer as the start of the next one.
    connection->buffer.remove(0, bodyStart + contentLength);

    const QUrl url(QString::fromLatin1(request.target), QUrl::TolerantMode);
    request.path = url.path(QUrl::FullyDecoded);
    // Kept encoded so that an escaped "&" or "=" inside a value does not split it.
    request.query = QUrlQuery(url.query(QUrl::FullyEncoded));
    // Must come before dispatch, which may finish the whole answer before it returns and clear the
    // flag; set afterwards, it would block the connection for good.
    connection->busy = true;
    dispatch(connection, std::move(request), keepAlive);
}

// One observer for all servers in the process, handed out by reference so that callers assign to
// it; an empty function switches it off.
std::function<void(const RecordedRequest &)> &SimHttpServer::everyRequest()
{
    static std::function<void(const RecordedRequest &)> observer;
    return observer;
}

void SimHttpServer::dispatch(Connection *connection, RecordedRequest request, bool keepAlive)
{
    m_requests.append(request);
    if (everyRequest())
        everyRequest()(request);
    // Emitted before the fault is looked up, so a directly connected slot can still set one for
    // this same request, as scriptRename does.
    Q_EMIT requestReceived(request);

    // Without a fault a default one is used, so the later steps need no separate path.
    const Fault fault = takeFault(request.path).value_or(Fault());
    if (fault.closeAfterRequest) {
        connection->socket->disconnectFromHost();
        return;
    }
    if (fault.silence)
        return;
    if (fault.handleDelayMs > 0) {
        QPointer<QTcpSocket> socket = connection->socket;
        QTimer::singleShot(fault.handleDelayMs, this, [this, connection, socket, request, fault, keepAlive] {
            // Both tests matter: the address of a deleted Connection can be reused by a new one,
            // whereas the guarded socket pointer becomes null once its own socket is gone.
            if (socket && m_connections.contains(connection))
                handle(connection, request, fault, keepAlive);
        });
        return;
    }
    handle(connection, request, fault, keepAlive);
}

void SimHttpServer::handle(Connection *connection, const RecordedRequest &request, const Fault &fault, bool keepAlive)
{
    HttpAnswer answer = answerFor(request);
    if (answer.deferred) {
        QPointer<QTcpSocket> socket = connection->socket;
        // Shared by all copies of the callback, so only the first answer is sent however often the
        // handler calls it.
        auto answered = std::make_shared<bool>(false);
        const auto deferred = std::move(answer.deferred);
        deferred([this, connection, socket, fault, keepAlive, answered](HttpAnswer later) {
            if (*answered || !socket || !m_connections.contains(connection))
                return;
            *answered = true;
            // An answer given late cannot be deferred a second time.
            later.deferred = nullptr;
            respond(connection, std::move(later), fault, keepAlive);
        });
        return;
    }
    respond(connection, std::move(answer), fault, keepAlive);
}

void SimHttpServer::respond(Connection *connection, HttpAnswer answer, const Fault &fault, bool keepAlive)
{
    if (fault.status)
        answer.status = *fault.status;
    if (fault.body) {
        answer.body = *fault.body;
        // Chunks take precedence over the body when writing, so they must go for the replaced body
        // to be sent. A fault with only a status leaves them in place.
        answer.chunks.clear();
    }

    QPointer<QTcpSocket> socket = connection->socket;
    auto write = [this, connection, socket, answer, fault, keepAlive] {
        if (!socket || !m_connections.contains(connection))
            return;
        writeAnswer(connection, answer, fault, keepAlive);
    };
    if (fault.headDelayMs > 0)
        QTimer::singleShot(fault.headDelayMs, this, write);
    else
        write();
}

void SimHttpServer::writeAnswer(Connection *connection, const HttpAnswer &answer, const Fault &fault, bool keepAlive)
{
    // Chunked answers skip the length and body-delay faults and close the connection whatever
    // keepAlive says.
    if (!answer.chunks.isEmpty()) {
        writeChunkedAnswer(connection, answer);
        return;
    }
    // A wrong or missing length leaves the connection unusable for the next request.
    const bool closeAfter = !keepAlive || fault.length != Fault::Length::Exact;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty())
        head += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    // For a body of 100 bytes Shorter declares 50 and Longer 164; the full 100 bytes are sent
    // either way.
    qint64 declared = answer.body.size();
    if (fault.length == Fault::Length::Shorter)
        declared = qMax<qint64>(0, declared / 2);
    else if (fault.length == Fault::Length::Longer)
        declared = declared + 64;
    if (fault.length != Fault::Length::Absent)
        head += "Content-Length: " + QByteArray::number(declared) + "\r\n";
    head += closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";

    QTcpSocket *socket = connection->socket;
    socket->write(head);
    // Pushes the head out by itself, so that a delayed body reaches the client as a separate step.
    socket->flush();

    auto finish = [this, connection, closeAfter, body = answer.body, fault] {
        if (!m_connections.contains(connection) || !connection->socket)
            return;
        QTcpSocket *socket = connection->socket;
        socket->write(body);
        socket->flush();
        // A client that aborted makes the flush fail, and the disconnect handler frees the connection.
        if (!m_connections.contains(connection))
            return;
        // disconnectFromHost sends what is still queued before it closes. Longer is left to the
        // next branch, which keeps the client waiting a little for the missing bytes.
        if (closeAfter && fault.length != Fault::Length::Longer) {
            socket->disconnectFromHost();
            return;
        }
        if (fault.length == Fault::Length::Longer) {
            // A device that promised more than it sends and then hangs up.
            QTimer::singleShot(50, socket, [socket] { socket->disconnectFromHost(); });
            return;
        }
        // Only here does a connection become ready for another request. Bytes that came meanwhile
        // raise no new readyRead, so the parser is started by hand, through the event loop to
        // avoid nesting one request inside another.
        connection->busy = false;
        if (!connection->buffer.isEmpty())
            QTimer::singleShot(0, this, [this, connection] {
                if (m_connections.contains(connection))
                    onReadyRead(connection);
            });
    };
    if (fault.bodyDelayMs > 0)
        QTimer::singleShot(fault.bodyDelayMs, this, finish);
    else
        finish();
}

void SimHttpServer::writeChunkedAnswer(Connection *connection, const HttpAnswer &answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty())
        head += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    // No length is declared; the client finds the end by the closing zero-size chunk.
    head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    connection->socket->write(head);
    connection->socket->flush();

    // Each call sends one piece and schedules the next. The function holds itself only weakly,
    // since a strong reference would be a cycle that is never freed; the pending timer keeps it
    // alive.
    auto next = std::make_shared<std::function<void(qsizetype)>>();
    *next = [this, connection, answer, weak = std::weak_ptr<std::function<void(qsizetype)>>(next)](qsizetype index) {
        if (!m_connections.contains(connection) || !connection->socket) {
            if (answer.onAbandoned)
                answer.onAbandoned();
            return;
        }
        QTcpSocket *socket = connection->socket;
        // One step after the last piece: with 3 pieces and a delay of 100 ms they leave at 100,
        // 200 and 300 ms and the end at 400. With cutStream the terminator is left out, so the
        // client sees a broken stream.
        if (index >= answer.chunks.size()) {
            if (!answer.cutStream)
                socket->write("0\r\n\r\n");
            socket->flush();
            if (m_connections.contains(connection))
                socket->disconnectFromHost();
            return;
        }
        // A piece of 26 bytes is preceded by its size in hex, "1a". An empty piece is not written,
        // because a zero size would end the stream, but it still takes up its delay.
        const QByteArray &piece = answer.chunks.at(index);
        if (!piece.isEmpty())
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        socket->flush();
        const auto self = weak.lock();
        // The flush may have noticed that the client left. The chain stops right after this, so
        // onAbandoned is not called again by the check at the top.
        if (!m_connections.contains(connection) && answer.onAbandoned)
            answer.onAbandoned();
        if (!self || !m_connections.contains(connection))
            return;
        QTimer::singleShot(answer.chunkDelayMs, this, [self, index] { (*self)(index + 1); });
    };
    // The timers hold the function; the first call starts the chain.
    QTimer::singleShot(answer.chunkDelayMs, this, [next] { (*next)(0); });
}

} // namespace devicesim
