#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace vhtest {

// A raw HTTP peer on a loopback address that answers every request the way a hostile one would:
// a body that never ends, a body that drips a byte at a time, or a redirect elsewhere; or, as the
// place a redirect leads to, a plain small answer. Every request head it reads is recorded.
class HostileHttpPeer : public QObject {
public:
    enum class Mode {
        endless,  // 200, no length, bytes for as long as the connection stays open
        drip,     // 200 with a declared length it never reaches, one byte per interval
        huge,     // as drip, with a declared length of a terabyte
        redirect, // 302 to the location given
        answer,   // 200 with a small JSON body
    };

    explicit HostileHttpPeer(Mode mode, QObject *parent = nullptr);
    ~HostileHttpPeer() override;

    // Plain HTTP, or TLS with the given certificate and key.
    bool listen(const QHostAddress &address, quint16 port = 0);
    bool listenTls(const QHostAddress &address, const QSslCertificate &certificate, const QSslKey &key);
    QString baseUrl() const;

    void setContentType(const QByteArray &type) { m_contentType = type; }
    void setDripIntervalMs(int ms) { m_dripMs = ms; }
    void setLocation(const QByteArray &location) { m_location = location; }

    // The request heads read so far, whole (request line and header lines).
    const QList<QByteArray> &requests() const { return m_requests; }
    // Whether any recorded request carried the header (by name, any case).
    bool sawHeader(const QByteArray &name) const;
    // Body bytes written so far, over every connection.
    qint64 bodyBytesSent() const { return m_sent; }
    // Connections still open.
    int openConnections() const { return m_open; }

private:
    void accept();
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket);
    void feed(QTcpSocket *socket);

    Mode m_mode;
    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QByteArray m_contentType = "application/json";
    QByteArray m_location;
    int m_dripMs = 50;
    QList<QByteArray> m_requests;
    qint64 m_sent = 0;
    int m_open = 0;
};

} // namespace vhtest
