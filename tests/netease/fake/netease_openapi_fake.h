#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

#include <nlohmann/json.hpp>

#include <functional>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace vhtest {

// A stand-in for the cloud-music OpenAPI on a loopback address, written from the service's
// documented behaviour. It checks the signature of every query (the player's key for
// player-signed queries, the configured local key for locally signed ones), answers from JSON
// fixtures or handlers, can delay a path, and records every call.
class NetEaseOpenApiFake : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using Pairs = QList<std::pair<QString, QString>>;

    struct Call {
        QByteArray method;
        QString path;
        Pairs query;   // in the order sent, percent-decoded
        QByteArray body;
        QString signedBy; // "player", "local" or empty when no key verified the signature
        QString value(const QString &key) const;
        bool has(const QString &key) const;
        Json biz() const; // the bizContent member decoded
    };
    using Handler = std::function<Json(const Call &call)>;

    explicit NetEaseOpenApiFake(QObject *parent = nullptr);
    ~NetEaseOpenApiFake() override;

    // Listens on the address with a port of the system's choice.
    bool listen(const QHostAddress &address, quint16 port = 0);
    QString baseUrl() const;

    // Public keys (PEM) the fake accepts signatures from.
    void setPlayerPublicKey(const QByteArray &pem) { m_playerKey = pem; }
    void setLocalPublicKey(const QByteArray &pem) { m_localKey = pem; }

    void setAnswer(const QString &path, Json body) { m_answers.insert(path, std::move(body)); }
    // The answer set for a path (null when none is).
    Json answerFor(const QString &path) const { return m_answers.value(path); }
    // Answers a path with tests/netease/fixtures/<name>.
    void setFixture(const QString &path, const QString &name);
    // Answers every catalogue, detail and account path with the fixtures of
    // tests/netease/fixtures/catalogue (index.json names one per path).
    void setCatalogueFixtures();
    // Fails a path with the service's refusal shape.
    void setFailure(const QString &path, int code = 500, const QString &message = QStringLiteral("service unavailable"));
    void setHandler(const QString &path, Handler handler) { m_handlers.insert(path, std::move(handler)); }
    void setDelay(const QString &path, int ms) { m_delays.insert(path, ms); }
    // The n-th call of a path waits the n-th delay; later calls the plain delay above.
    void setDelays(const QString &path, QList<int> ms) { m_delaySequences.insert(path, std::move(ms)); }
    void clear();

    // The fixtures' covers (on the placeholder host) are answered here as pictures; with
    // serveCovers on, every cover address an answer carries points at this fake instead.
    static constexpr char kFixtureCoverHost[] = "https://p1.music.example";
    void setServeCovers(bool on) { m_serveCovers = on; }
    int coverRequests() const { return m_coverRequests; }

    QList<Call> calls() const { return m_calls; }
    QList<Call> calls(const QString &path) const;

    // The canonical text of a query: every member but sign with a non-blank value, sorted by
    // key, key=value joined by "&".
    static QByteArray canonical(const Pairs &query);
    static bool verify(const QByteArray &publicKeyPem, const QByteArray &message, const QByteArray &signatureBase64);

private:
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Call &call);

    QTcpServer *m_server = nullptr;
    bool m_serveCovers = false;
    int m_coverRequests = 0;
    QByteArray m_playerKey;
    QByteArray m_localKey;
    QHash<QString, Json> m_answers;
    QHash<QString, Handler> m_handlers;
    QHash<QString, int> m_delays;
    QHash<QString, QList<int>> m_delaySequences;
    QList<Call> m_calls;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// An RSA private key made by the openssl command for one test run (PKCS#1 and PKCS#8 PEM, the
// public half as PEM); nothing is committed.
struct ThrowawayRsaKey {
    QByteArray pkcs1;
    QByteArray pkcs8;
    QByteArray publicPem;
    bool make(const QString &folder);
};

// Runs tests/netease/netease_sign_oracle.py under the system Python with a JSON request on its
// standard input; the JSON it prints, or null on failure.
nlohmann::ordered_json runSignOracle(const nlohmann::ordered_json &request);

} // namespace vhtest
