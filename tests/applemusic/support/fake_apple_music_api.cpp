/*
 * Serves scripted answers to web requests over HTTP and keeps a copy of each request for the test
 * to inspect. A request is recorded first, then offered to the prefix handlers, which skip the
 * token check, then checked for tokens, and last answered by a route, a scripted reply or an empty
 * data list. A reply with a delay is parked in m_held and written by a timer, so the event loop
 * must keep running. SilentListener, the other server here, takes connections and holds them open
 * without a reply.
 */
#include "fake_apple_music_api.h"

#include "support/fake_request_log.h"

#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

namespace vhtest {

QByteArray FakeAppleMusicApi::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

QString FakeAppleMusicApi::Request::queryValue(const QString &key) const
{
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == key)
            return value;
    }
    return QString();
}

bool FakeAppleMusicApi::Request::hasQueryKey(const QString &key) const
{
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == key)
            return true;
    }
    return false;
}

// Frees the responders whose timers have not fired; those timers have the server as context and so
// die with it, leaving no second delete.
FakeAppleMusicApi::~FakeAppleMusicApi() { qDeleteAll(m_held); }

bool FakeAppleMusicApi::start(const QHostAddress &address, quint16 port)
{
    m_address = address;
    m_port = listen(address, port);
    // listen gives port 0 on failure; when a port was asked for, only that same port counts as
    // success.
    return m_port != 0 && (port == 0 || m_port == port);
}

QString FakeAppleMusicApi::baseUrl() const { return QStringLiteral("http://%1:%2").arg(m_address.toString()).arg(m_port); }

QByteArray FakeAppleMusicApi::longErrorBody()
{
    QByteArray body;
    // A line break goes in at sizes 60, 120, 180 and 240, and the letter elsewhere follows the
    // size: at 61 it is 'a' + 9, a 'j'.
    while (body.size() < 300)
        body += body.size() % 60 == 0 && !body.isEmpty() ? '\n' : char('a' + body.size() % 26);
    return body;
}

QList<FakeAppleMusicApi::Request> FakeAppleMusicApi::requestsTo(const QString &path) const
{
    QList<Request> matching;
    for (const Request &r : requests) {
        if (r.path == path)
            matching.append(r);
    }
    return matching;
}

bool FakeAppleMusicApi::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request recorded;
    recorded.method = request.method() == QHttpServerRequest::Method::Post ? QByteArray("POST") : QByteArray("GET");
    // Routes and replies are looked up by this encoded path, so they must be registered with the
    // same percent-encoding.
    recorded.path = request.url().path(QUrl::FullyEncoded);
    recorded.query = request.query();
    for (const auto &[name, value] : request.headers())
        recorded.headers.append({name, value});
    recorded.body = request.body();
    requests.append(recorded);
    logFakeRequest("apple-music-api", recorded.method,
                   request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority), recorded.headers, recorded.body);

    QHttpServerResponder responder = makeResponder(request, socket);
    Handler prefixed;
    // The loop does not stop at a match, so of several matching prefixes the one registered last
    // wins.
    for (const auto &[prefix, handler] : m_prefixHandlers) {
        if (recorded.path.startsWith(prefix))
            prefixed = handler;
    }
    const QByteArray bearer = recorded.header("Authorization");
    const bool bearerOk = acceptAnyToken ? bearer.startsWith("Bearer ") && bearer.size() > 7 : bearer == "Bearer " + developerToken.toUtf8();
    const bool needsUser = recorded.path.startsWith(QLatin1String("/v1/me"));
    const bool userOk = !needsUser || (acceptAnyToken ? !recorded.header("Music-User-Token").isEmpty() : recorded.header("Music-User-Token") == userToken.toUtf8());
    if (prefixed) {
        // Pictures are fetched without tokens, as from any image host.
        const Reply picture = prefixed(recorded);
        responder.write(picture.body, picture.contentType.constData(), QHttpServerResponder::StatusCode(picture.status));
        return true;
    }
    if (!bearerOk || !userOk) {
        responder.write(R"({"errors":[{"status":"401","title":"Unauthorized"}]})", "application/json", QHttpServerResponder::StatusCode::Unauthorized);
        return true;
    }
    Reply reply{200, R"({"data":[]})"};
    if (const auto handler = m_handlers.constFind(recorded.path); handler != m_handlers.constEnd()) {
        reply = (*handler)(recorded);
    } else if (auto it = m_replies.find(recorded.path); it != m_replies.end() && !it->isEmpty()) {
        // Two replies A and B give A once, then B for each later request; the last is not taken
        // off the list.
        reply = it->size() > 1 ? it->takeFirst() : it->first();
    }
    if (reply.delayMs <= 0) {
        responder.write(reply.body, reply.contentType.constData(), QHttpServerResponder::StatusCode(reply.status));
        return true;
    }
    // A held answer is written only while its connection is still open: a client that went away
    // (a page closed mid-load) leaves nothing to answer.
    auto *held = new QHttpServerResponder(std::move(responder));
    m_held.insert(held);
    // The socket may be deleted during the delay; the QPointer then reads null and the lambda
    // skips the write.
    QPointer<QTcpSocket> connection(socket);
    maxInFlight = qMax(maxInFlight, ++inFlight);
    QTimer::singleShot(reply.delayMs, this, [this, held, connection, reply] {
        --inFlight;
        if (connection && connection->state() == QAbstractSocket::ConnectedState)
            held->write(reply.body, reply.contentType.constData(), QHttpServerResponder::StatusCode(reply.status));
        m_held.remove(held);
        delete held;
    });
    return true;
}

void FakeAppleMusicApi::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

bool SilentListener::start(const QHostAddress &address) { return listen(address, 0); }

QString SilentListener::baseUrl() const { return QStringLiteral("http://%1:%2").arg(serverAddress().toString()).arg(serverPort()); }

void SilentListener::incomingConnection(qintptr handle)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->setSocketDescriptor(handle);
    // Holding the socket keeps the connection open; destroyed at the end of this call, it would
    // close and the client would see a disconnect instead of silence.
    m_sockets.push_back(std::move(socket));
}

} // namespace vhtest
