#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

// A two-host LAN for discovery tests: this test process moves into a network namespace
// of its own (10.77.0.1 on lan0), joined by a veth pair to a named peer namespace
// (10.77.0.2 on lan1) where the responders run. Nothing multicasts in the host namespace.
// Needs root; `available()` is false with `reason()` otherwise.
class MdnsTestNetwork {
public:
    static MdnsTestNetwork &instance();
    ~MdnsTestNetwork();

    bool available() const { return m_ok; }
    QString reason() const { return m_reason; }
    QString peerNamespace() const { return m_peerNs; }
    static QString localAddress() { return QStringLiteral("10.77.0.1"); }
    static QString peerAddress() { return QStringLiteral("10.77.0.2"); }

    // Starts the stock responder in the peer namespace with players as JSON objects; waits for "ready".
    std::unique_ptr<QProcess> startZeroconfPeer(const QStringList &players, QString *error);
    static void stopPeer(QProcess *peer);

private:
    MdnsTestNetwork();
    bool run(const QStringList &args, QString *error);

    bool m_ok = false;
    QString m_reason;
    QString m_peerNs;
};
