#include "support/hostile_http_peer.h"

#include "support/fake_request_log.h"

#include <QtCore/QTimer>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace vhtest {

namespace {

constexpr qint64 kQueued = 1024 * 1024;
const QByteArray kFiller(64 * 1024, '0');
// Declared for a drip: well under every cap, so only time can end it.
constexpr qint64 kDripDeclared = 1000000;
constexpr qint64 kHugeDeclared = 1LL << 40;

} // namespace

HostileHttpPeer::HostileHttpPeer(Mode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
{
}

HostileHttpPeer::~HostileHttpPeer() = default;

bool HostileHttpPeer::listen(const QHostAddress &address, quint16 port)
{
    m_server = std::make_unique<QTcpServer>();
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &HostileHttpPeer::accept);
    return m_server->listen(address, port);
}

bool HostileHttpPeer::listenTls(const QHostAddress &address, const QSslCertificate &certificate, const QSslKey &key)
{
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(tls);
    m_server = std::move(server);
    m_tls = true;
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &HostileHttpPeer::accept);
    return m_server->listen(address);
}

QString HostileHttpPeer::baseUrl() const
{
    return (m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + m_server->serverAddress().toString() + u':'
        + QString::number(m_server->serverPort());
}

bool HostileHttpPeer::sawHeader(const QByteArray &name) const
{
    const QByteArray wanted = "\r\n" + name.toLower() + ':';
    for (const QByteArray &head : m_requests) {
        if (head.toLower().contains(wanted))
            return true;
    }
    return false;
}

void HostileHttpPeer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection())
        serve(socket);
}

void HostileHttpPeer::serve(QTcpSocket *socket)
{
    ++m_open;
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        --m_open;
        socket->deleteLater();
    });
    auto head = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
        if (socket->property("answered").toBool()) {
            socket->readAll();
            return;
        }
        *head += socket->readAll();
        const qsizetype end = head->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        m_requests.append(head->left(end));
        logFakeRequest("hostile-peer", head->left(end), QByteArray());
        socket->setProperty("answered", true);
        answer(socket);
    });
}

void HostileHttpPeer::answer(QTcpSocket *socket)
{
    switch (m_mode) {
    case Mode::endless:
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType + "\r\nConnection: close\r\n\r\n");
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feed(socket); });
        if (auto *tls = qobject_cast<QSslSocket *>(socket))
            connect(tls, &QSslSocket::encryptedBytesWritten, this, [this, socket] { feed(socket); });
        feed(socket);
        return;
    case Mode::drip:
    case Mode::huge: {
        const qint64 declared = m_mode == Mode::drip ? kDripDeclared : kHugeDeclared;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType + "\r\nContent-Length: " + QByteArray::number(declared)
                      + "\r\nConnection: close\r\n\r\n");
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, this, [this, socket] {
            socket->write("0");
            ++m_sent;
        });
        timer->start(m_dripMs);
        return;
    }
    case Mode::redirect:
        socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    case Mode::answer:
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
        socket->disconnectFromHost();
        return;
    }
}

void HostileHttpPeer::feed(QTcpSocket *socket)
{
    // A TLS socket encrypts at once: what waits is its encrypted bytes.
    auto *tls = qobject_cast<QSslSocket *>(socket);
    const auto queued = [socket, tls] { return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
    while (socket->state() == QAbstractSocket::ConnectedState && queued() < kQueued) {
        socket->write(kFiller);
        m_sent += kFiller.size();
    }
}

} // namespace vhtest
