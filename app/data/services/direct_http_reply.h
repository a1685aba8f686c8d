#pragma once

#include <QtCore/QByteArray>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class ContentDecoder;

// A GET to a player's plain-HTTP address, sent and read on the calling thread over a connection
// of its own, and handed out as the client's reply. The client makes and reads its replies on
// its network thread: a request goes over to that thread and every chunk of its reply comes
// back, two thread hand-overs per request on top of the connection. For a listing of hundreds of
// pages from a player that closes the connection after each reply, those hand-overs took longer
// than the transfer itself. The request goes out with exactly the lines the client would send
// (its headers in order, then the client's own Accept-Encoding, Accept-Language, User-Agent and
// Host), and the reply reads as the client's does: the status and headers as attributes and
// raw headers, the body decoded from the content codings the request accepts (its
// content-length then dropped, as the client drops it), cookies kept in the client's jar, and
// the client's error codes, a connection that ends before its head as RemoteHostClosedError.
class DirectHttpReply : public QNetworkReply {
    Q_OBJECT
public:
    // Whether the request can go this way: a GET to an http address that is an IP address (no
    // name to look up), reached without a proxy.
    static bool carries(const QNetworkRequest &request);
    // The reply is a child of the client. At most `maxDecodedBytes` of a coded body are decoded
    // (a little more, so that the reader sees the cap passed).
    DirectHttpReply(QNetworkAccessManager *client, const QNetworkRequest &request, qint64 maxDecodedBytes);
    ~DirectHttpReply() override;

    // The request as it goes out on the connection.
    static QByteArray requestText(const QNetworkRequest &request, const QByteArray &cookies);
    // Opens a connection to the address of `url` for the next request there from this thread:
    // that request takes it when it is made within `idleLimit` and the connection still stands
    // unused, so the connection is not made after the request before it has ended. The one
    // opened before goes; the connection is a child of `owner`.
    static void connectAhead(QObject *owner, const QUrl &url, std::chrono::milliseconds idleLimit);

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum class Stage { head, lengthBody, chunkSize, chunkData, chunkDataEnd, trailer, untilClose, done };

    // The body's bytes are read from the connection by the reader itself.
    bool readsFromConnection() const;
    void readArrived();
    bool readHead();
    void readBody();
    // Takes body bytes as they are on the wire: decoded when the body is coded.
    void takeBody(const char *data, qsizetype size);
    void fail(NetworkError code, const QString &text);
    void finishBody();
    void onDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);

    QNetworkAccessManager *m_client;
    QTcpSocket m_socket;
    QByteArray m_request;
    QByteArray m_in;           // bytes read but not yet taken (head lines, chunked or coded body)
    QByteArray m_body;         // body bytes for the reader, from m_bodyRead on
    qsizetype m_bodyRead = 0;
    qint64 m_left = 0;         // body or chunk bytes still to come
    qint64 m_maxDecoded;
    qint64 m_decoded = 0;
    std::unique_ptr<ContentDecoder> m_decoder;
    Stage m_stage = Stage::head;
    bool m_starting = false;
};
