#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>
#include <QtHttpServer/QAbstractHttpServer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include <memory>
#include <utility>
#include <vector>

class QTcpSocket;

namespace vhtest {

// A loopback stand-in for Apple's web API, written from the service's side: it checks the
// bearer and user-token headers (401 for a token it does not accept), answers what a test
// scripts per path, and records every request. It shares no code with the app.
class FakeAppleMusicApi : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path;  // as sent, still percent-encoded
        QUrlQuery query;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
    };

    // Starts listening on the address (port chosen by the system).
    bool start(const QHostAddress &address);
    QString baseUrl() const;

    // The tokens it accepts. Paths under /v1/me also need the user token.
    QString developerToken;
    QString userToken;

    // Answers for a path, used in turn; the last one stays. Without one: {"data":[]}.
    void answer(const QString &path, QList<Reply> replies) { m_replies[path] = std::move(replies); }
    // A 300-character error text broken over lines.
    static QByteArray longErrorBody();

    QList<Request> requests;
    QList<Request> requestsTo(const QString &path) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QHostAddress m_address;
    quint16 m_port = 0;
    QHash<QString, QList<Reply>> m_replies;
};

// Accepts connections and never answers: the time-out cases.
class SilentListener : public QTcpServer {
    Q_OBJECT
public:
    bool start(const QHostAddress &address);
    QString baseUrl() const;

protected:
    void incomingConnection(qintptr handle) override;

private:
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
};

} // namespace vhtest
