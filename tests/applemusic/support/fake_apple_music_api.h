#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>
#include <QtHttpServer/QAbstractHttpServer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QHttpServerResponder;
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
        // A query value by its key, both fully decoded; empty when absent.
        QString queryValue(const QString &key) const;
        bool hasQueryKey(const QString &key) const;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        int delayMs = 0; // the answer is held back this long
        QByteArray contentType = "application/json";
    };
    using Handler = std::function<Reply(const Request &)>;

    ~FakeAppleMusicApi() override;

    // Starts listening on the address (port chosen by the system unless given).
    bool start(const QHostAddress &address, quint16 port = 0);
    QString baseUrl() const;

    // The tokens it accepts. Paths under /v1/me also need the user token.
    QString developerToken;
    QString userToken;

    // Answers for a path, used in turn; the last one stays. Without one: {"data":[]}.
    void answer(const QString &path, QList<Reply> replies) { m_replies[path] = std::move(replies); }
    // Answers for a path computed from the request (its query); wins over scripted answers.
    void route(const QString &path, Handler handler) { m_handlers[path] = std::move(handler); }
    void clearRoutes()
    {
        m_handlers.clear();
        m_prefixHandlers.clear();
    }
    // Answers every path that starts with the prefix (pictures, for one).
    void routePrefix(const QString &prefix, Handler handler) { m_prefixHandlers.append({prefix, std::move(handler)}); }
    // Takes any non-empty bearer and user token (the demo, whose tokens come from the simulator).
    bool acceptAnyToken = false;
    // A 300-character error text broken over lines.
    static QByteArray longErrorBody();

    QList<Request> requests;
    // Held-back answers not yet written, and the most there were at once.
    int inFlight = 0;
    int maxInFlight = 0;
    QList<Request> requestsTo(const QString &path) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QHostAddress m_address;
    quint16 m_port = 0;
    QHash<QString, QList<Reply>> m_replies;
    QHash<QString, Handler> m_handlers;
    QList<std::pair<QString, Handler>> m_prefixHandlers;
    // Held-back answers whose time has not come (released with the fake).
    QSet<QHttpServerResponder *> m_held;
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
