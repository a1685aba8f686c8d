#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

class QUdpSocket;

namespace devicesim {

// Announces the player on multicast DNS as the real one does: PTR for the service type,
// SRV, TXT and A for the instance, in answer to questions and once at start.
// Runs on loopback addresses (the loopback interface carries its group traffic and nothing
// leaves the machine) or inside a private network namespace.
class SimMdnsResponder : public QObject {
    Q_OBJECT
public:
    struct Announcement {
        // Without ".local"; a DAC announces "_undok._tcp".
        QString serviceType = QStringLiteral("_vlmctrl._tcp");
        QString instance = QStringLiteral("Velmora Player");
        QString host = QStringLiteral("velmora-player.local");
        quint16 port = 5000;
        QHostAddress address;
        // TXT lines key=value, as sent; leave out sn for an SN-less player.
        QMap<QString, QString> txt;
    };

    explicit SimMdnsResponder(QObject *parent = nullptr);
    ~SimMdnsResponder() override;

    // Binds 5353 beside any other responder and joins the group on the interface holding
    // `interfaceAddress` (the loopback interface for any 127.0.0.0/8 address).
    bool start(const QHostAddress &interfaceAddress, QString *error = nullptr);
    void stop();
    void setAnnouncement(const Announcement &a) { m_announcement = a; }
    // A moved player: the new address is announced at once. When the address is one of this
    // host's, announcements and answers leave from it too, as they would from the moved player.
    void moveTo(const QHostAddress &address);
    void announce();
    int questionsAnswered() const { return m_answered; }

private:
    void onReadyRead();
    QByteArray response(bool ptr, bool srv, bool txt, bool a) const;

    QUdpSocket *bindSender(const QHostAddress &address);
    QUdpSocket *sender() const { return m_sender ? m_sender : m_socket; }

    QUdpSocket *m_socket = nullptr;
    QUdpSocket *m_sender = nullptr; // bound to the moved address
    QHostAddress m_interfaceAddress;
    int m_interfaceIndex = 0;
    Announcement m_announcement;
    int m_answered = 0;
};

} // namespace devicesim
