#include "fake_apple_music_api.h"

#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>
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

bool FakeAppleMusicApi::start(const QHostAddress &address)
{
    m_address = address;
    m_port = listen(address, 0);
    return m_port != 0;
}

QString FakeAppleMusicApi::baseUrl() const { return QStringLiteral("http://%1:%2").arg(m_address.toString()).arg(m_port); }

QByteArray FakeAppleMusicApi::longErrorBody()
{
    QByteArray body;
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
    recorded.path = request.url().path(QUrl::FullyEncoded);
    recorded.query = request.query();
    for (const auto &[name, value] : request.headers())
        recorded.headers.append({name, value});
    recorded.body = request.body();
    requests.append(recorded);

    QHttpServerResponder responder = makeResponder(request, socket);
    const bool bearerOk = recorded.header("Authorization") == "Bearer " + developerToken.toUtf8();
    const bool userOk = !recorded.path.startsWith(QLatin1String("/v1/me")) || recorded.header("Music-User-Token") == userToken.toUtf8();
    if (!bearerOk || !userOk) {
        responder.write(R"({"errors":[{"status":"401","title":"Unauthorized"}]})", "application/json", QHttpServerResponder::StatusCode::Unauthorized);
        return true;
    }
    Reply reply{200, R"({"data":[]})"};
    auto it = m_replies.find(recorded.path);
    if (it != m_replies.end() && !it->isEmpty()) {
        reply = it->size() > 1 ? it->takeFirst() : it->first();
    }
    responder.write(reply.body, "application/json", QHttpServerResponder::StatusCode(reply.status));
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
    m_sockets.push_back(std::move(socket));
}

} // namespace vhtest
