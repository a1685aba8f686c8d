#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QTcpServer>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace kugoufake {

// A stand-in for the Kugou open API on a loopback address, written from the service's side of
// the protocol: it checks every request's signature (MD5 of the raw body and the signing key
// it shares with the player) and the common payload's key order and JSON types, records every
// raw body and answers what the test scripted for the path.
class KugouOpenApiFake : public QTcpServer {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // What the service answers to one path.
    struct Answer {
        int httpStatus = 200;
        QByteArray body;
        int delayMs = 0;
        // Hang up without answering.
        bool closeConnection = false;
    };
    // {"error_code": 0, "status": 1, "error_msg": "", "data": data}.
    static Answer success(const Json &data);
    // {"error_code": code, "status": 0, "error_msg": message}.
    static Answer failure(const Json &code, const QString &message);
    static Answer raw(int httpStatus, const QByteArray &body);

    // One request as it arrived.
    struct Record {
        QString path;
        QByteArray body;
        QByteArray signature;
        bool signatureOk = false;
        // Empty when the common payload was in order; else what was wrong.
        QString payloadProblem;
        Json payload;
    };

    explicit KugouOpenApiFake(QObject *parent = nullptr);
    ~KugouOpenApiFake() override;

    // Listens on the address (loopback only) and the port, or a free one.
    bool start(const QHostAddress &address, quint16 port = 0);
    // The same over TLS with the given certificate and key.
    bool startTls(const QHostAddress &address, const QSslCertificate &certificate, const QSslKey &key);
    QString baseUrl() const;

    // The signing key the player hands the app; requests signed otherwise are refused.
    void setPkey(const QString &pkey) { m_pkey = pkey; }
    // The pid every payload must carry, when set.
    void setExpectedPid(const QString &pid) { m_pid = pid; }
    void answer(const QString &path, const Answer &answer) { m_answers.insert(path, answer); }
    // A web page answered to a GET of the path (its query ignored), as a browser would open it.
    void page(const QString &path, const QByteArray &html) { m_pages.insert(path, html); }
    // A picture answered to a GET of the path (its query ignored), as an image host serves it.
    void picture(const QString &path, const QByteArray &bytes, const QByteArray &contentType = QByteArrayLiteral("image/png"))
    {
        m_pictures.insert(path, {bytes, contentType});
    }
    // How many GETs of pictures were answered.
    int pictureRequests() const { return m_pictureRequests; }
    // One answer per request to the path, in order; the last one then repeats. Failing the first
    // n bodies of a candidate set is n failures followed by the answer.
    void answerSequence(const QString &path, const QList<Answer> &answers)
    {
        m_sequences.insert(path, answers);
        m_sequenceIndex.remove(path);
    }
    // The answer computed from the request itself (a cursor page by its "bp", say).
    using Handler = std::function<Answer(const Json &payload)>;
    void handle(const QString &path, Handler handler) { m_handlers.insert(path, std::move(handler)); }
    // The fixed answer of a path, or the default one (a route that takes over another keeps it).
    Answer answerFor(const QString &path) const { return m_answers.value(path, success(Json::object())); }
    // The handler of a path, or an empty one (a route that wraps another keeps it).
    Handler handlerFor(const QString &path) const { return m_handlers.value(path); }
    void clearAnswers()
    {
        m_answers.clear();
        m_sequences.clear();
        m_sequenceIndex.clear();
        m_handlers.clear();
    }

    QList<Record> records() const { return m_records; }
    // The payloads posted to one path, in order.
    QList<Json> payloadsFor(const QString &path) const;
    void clearRecords()
    {
        m_records.clear();
        m_peakOpen = m_open;
    }
    // The most requests that were waiting for their answer at one time since the records were cleared.
    int peakOpenRequests() const { return m_peakOpen; }

    // Signature and payload checks, as the fake applies them.
    static QByteArray signatureOf(const QByteArray &body, const QString &pkey);
    static QString payloadProblem(const Json &payload);
    static QString cashierPayloadProblem(const Json &payload);
    static QString entryContentPayloadProblem(const Json &payload);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const QString &path, const QByteArray &body, const QByteArray &signature);

    bool m_tls = false;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QString m_pkey;
    QString m_pid;
    QHash<QString, Answer> m_answers;
    QHash<QString, QList<Answer>> m_sequences;
    QHash<QString, int> m_sequenceIndex;
    QHash<QString, Handler> m_handlers;
    QHash<QString, QByteArray> m_pages;
    QHash<QString, std::pair<QByteArray, QByteArray>> m_pictures;
    int m_pictureRequests = 0;
    QList<Record> m_records;
    int m_open = 0;
    int m_peakOpen = 0;
};

} // namespace kugoufake
