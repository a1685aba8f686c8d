#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkInterface>

#include <stdexcept>

class QObject;
class QUdpSocket;

// Thrown by the discovery sockets; `osError` is the operating-system error code when one is known.
// A std::exception, so that every handler of errors sees it; what() is the message alone.
struct MdnsSocketError : std::runtime_error {
    MdnsSocketError(QString text = QString(), int code = 0)
        : std::runtime_error(text.toStdString())
        , message(std::move(text))
        , osError(code)
    {
    }
    QString message;
    int osError = 0;
    QString toString() const { return QStringLiteral("SocketException: ") + message; }
};

// Binds UDP sockets for mDNS. Qt's own bind can set SO_REUSEADDR only, while a
// system responder on 5353 usually holds the port with SO_REUSEPORT, so the
// socket is made natively and handed to Qt already bound.
class MdnsSocketFactory {
public:
    struct Options {
        bool reuseAddress = true;
        bool reusePort = false;
        int multicastTtl = 1;
        bool multicastLoopback = true;
    };
    // Returns a bound socket, or nullptr with `error` filled.
    static QUdpSocket *bind(const QHostAddress &address, quint16 port, const Options &options,
                            MdnsSocketError *error, QObject *parent = nullptr);
    struct Interface {
        QNetworkInterface iface;
        QHostAddress ipv4;
    };
    // The interfaces discovery may use, as the network interface provider lists them.
    static QList<Interface> discoveryInterfaces();
    // Whether a socket that joined none of them may join on the system's default interface.
    static bool mayUseDefaultInterface();
};
