#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <optional>
#include <utility>

class QTcpSocket;

namespace devicesim {

// One request as the player saw it on the wire.
struct RecordedRequest {
    QByteArray method;
    QString path;           // percent-decoded path, no query
    QByteArray target;      // the raw request target, query included
    QUrlQuery query;
    QList<std::pair<QByteArray, QByteArray>> headers;  // names as sent
    QByteArray body;
    QDateTime time;
    QHostAddress peer;
    QHostAddress local;

    QByteArray header(const QByteArray &name) const;  // case-insensitive, first match
    QString queryValue(const QString &key) const;
};

// What a handler answers; the server adds the framing.
struct HttpAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;
    // A streamed body: sent in chunked transfer coding, one piece after each pause, then the
    // connection closes. With cutStream the device hangs up before the last chunk marker.
    QList<QByteArray> chunks;
    int chunkDelayMs = 0;
    bool cutStream = false;
    // Called when the client hangs up before a streamed body is complete.
    std::function<void()> onAbandoned;

    // An answer given later: the server calls it with a responder and sends what the
    // responder is given (once; nothing when the client has gone meanwhile).
    using Responder = std::function<void(HttpAnswer)>;
    std::function<void(Responder)> deferred;

    static HttpAnswer json(const QByteArray &body, int status = 200);
};

// A scripted misbehaviour for one path (or every path when the path is empty).
struct Fault {
    enum class Length { Exact, Shorter, Longer, Absent };

    int headDelayMs = 0;        // wait before the status line
    int handleDelayMs = 0;      // wait before the request takes effect (a busy player applies it late)
    int bodyDelayMs = 0;        // wait between the head and the body
    bool silence = false;       // read the request, never answer, keep the socket open
    bool closeAfterRequest = false;  // read the request and hang up
    Length length = Length::Exact;
    std::optional<int> status;  // replaces the handler's status
    std::optional<QByteArray> body;  // replaces the handler's body, sent as is
    int remaining = -1;         // how many requests it applies to; -1: every one

    static Fault withStatus(int status, QByteArray body = QByteArray());
    static Fault withBody(QByteArray body);
    static Fault delayedHead(int ms);
    static Fault delayedHandling(int ms);
    static Fault delayedBody(int ms);
    static Fault silent();
    static Fault hangUp();
    static Fault contentLength(Length length);
};

// A small HTTP/1.1 server on QTcpServer: keep-alive, Content-Length bodies, and raw control
// of the framing so the faults a real device shows can be played back.
class SimHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpAnswer(const RecordedRequest &)>;

    explicit SimHttpServer(QObject *parent = nullptr);
    ~SimHttpServer() override;

    bool listen(const QHostAddress &address, quint16 port, QString *error = nullptr);
    // HTTPS: every connection is encrypted with the configuration's certificate and key.
    bool listenTls(const QHostAddress &address, quint16 port, const QSslConfiguration &configuration, QString *error = nullptr);
    // A new certificate for the connections that come after.
    void setTlsConfiguration(const QSslConfiguration &configuration);
    void close();
    bool isListening() const;
    quint16 port() const;

    // A handler per method and path; the method "*" matches any method.
    void route(const QByteArray &method, const QString &path, Handler handler);
    void setFallback(Handler handler);
    // The handler registered for exactly this method and path, or none; lets a later feature
    // extend a route another one installed.
    Handler handler(const QByteArray &method, const QString &path) const;

    void setFault(const QString &path, const Fault &fault);
    void clearFault(const QString &path);
    void clearFaults();

    // Every request any server in the process receives, handed on before it takes effect, so a
    // test run can log what the simulated players were asked. Empty unless someone sets it.
    static std::function<void(const RecordedRequest &)> &everyRequest();

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requests(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    int openConnections() const;

Q_SIGNALS:
    void requestReceived(const devicesim::RecordedRequest &request);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(Connection *connection);
    void dispatch(Connection *connection, RecordedRequest request, bool keepAlive);
    void handle(Connection *connection, const RecordedRequest &request, const Fault &fault, bool keepAlive);
    void writeAnswer(Connection *connection, const HttpAnswer &answer, const Fault &fault, bool keepAlive);
    void writeChunkedAnswer(Connection *connection, const HttpAnswer &answer);
    std::optional<Fault> takeFault(const QString &path);
    HttpAnswer answerFor(const RecordedRequest &request) const;

    void respond(Connection *connection, HttpAnswer answer, const Fault &fault, bool keepAlive);

    QTcpServer *m_server = nullptr;
    QList<Connection *> m_connections;
    QList<std::pair<std::pair<QByteArray, QString>, Handler>> m_routes;
    Handler m_fallback;
    QList<std::pair<QString, Fault>> m_faults;
    QList<RecordedRequest> m_requests;
};

} // namespace devicesim
