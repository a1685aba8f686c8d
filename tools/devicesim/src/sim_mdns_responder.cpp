/*
 * Plays a media player on mDNS: it announces a service on UDP port 5353 and answers queries for
 * it. start() binds and joins the group, then announces once; from then on onReadyRead() parses
 * queries with questions() and sends what response() builds from m_announcement. A second,
 * write-only socket is used where packets must leave from an address other than the receiving
 * socket's. moveTo() changes the advertised address and announces again, and stop() drops both
 * sockets.
 */
#include "sim_mdns_responder.h"

#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QUdpSocket>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace devicesim {

namespace {

const QHostAddress kGroup(QStringLiteral("224.0.0.251"));

// High byte first, the network order of DNS fields.
void u16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

// Writes each label as a length byte and its bytes, then a zero: "player.local" takes 14 bytes.
// Empty parts are skipped because a zero length would end the name early, and 63 is the longest
// length that leaves the two pointer bits clear. Names are written without compression.
void name(QByteArray &out, const QString &n)
{
    for (const QString &label : n.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        const QByteArray l = label.toUtf8().left(63);
        out.append(char(l.size()));
        out.append(l);
    }
    out.append('\0');
}

void record(QByteArray &out, const QString &owner, quint16 type, quint16 cls, quint32 ttl, const QByteArray &rdata)
{
    name(out, owner);
    u16(out, type);
    u16(out, cls);
    u16(out, quint16(ttl >> 16));
    u16(out, quint16(ttl & 0xFFFF));
    u16(out, quint16(rdata.size()));
    out.append(rdata);
}

// Question names and types of a query, read leniently; compression is followed a few times only.
QList<std::pair<QString, quint16>> questions(const QByteArray &d)
{
    QList<std::pair<QString, quint16>> out;
    // Shorter than a DNS header, or a response and not a query. The second test also ignores this
    // responder's own packets when the group delivers them back.
    if (d.size() < 12 || (quint8(d[2]) & 0x80))
        return out;
    const int count = (quint8(d[4]) << 8) | quint8(d[5]);
    int off = 12;
    for (int q = 0; q < count; ++q) {
        QStringList labels;
        int p = off;
        // Where the name ends in the question itself. It is set once, at the first pointer or the
        // closing zero, because after a jump p is elsewhere in the packet.
        int end = -1;
        // The limit of 8 jumps ends names whose pointers form a loop.
        for (int jumps = 0; p < d.size() && jumps < 8;) {
            const quint8 len = quint8(d[p]);
            if (len == 0) {
                if (end < 0)
                    end = p + 1;
                break;
            }
            if ((len & 0xC0) == 0xC0) {
                if (p + 1 >= d.size())
                    return out;
                if (end < 0)
                    end = p + 2;
                // The lower 14 bits are an offset from the start of the packet: bytes C0 0C point
                // to 12, just behind the header.
                p = ((len & 0x3F) << 8) | quint8(d[p + 1]);
                ++jumps;
                continue;
            }
            if (p + 1 + len > d.size())
                return out;
            labels.append(QString::fromUtf8(d.mid(p + 1, len)));
            p += 1 + len;
        }
        // Type and class need four more bytes. A truncated packet still yields the questions read
        // before the break.
        if (end < 0 || end + 4 > d.size())
            return out;
        // DNS names ignore case, so they are lowered here and onReadyRead() compares with lowered
        // names. The class is skipped unread.
        out.append({labels.join(QLatin1Char('.')).toLower(), quint16((quint8(d[end]) << 8) | quint8(d[end + 1]))});
        off = end + 4;
    }
    return out;
}

QNetworkInterface interfaceFor(const QHostAddress &address)
{
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        for (const QNetworkAddressEntry &e : iface.addressEntries()) {
            if (e.ip() == address)
                return iface;
        }
    }
    if (address.isLoopback()) {
        for (const QNetworkInterface &iface : all) {
            if (iface.flags() & QNetworkInterface::IsLoopBack)
                return iface;
        }
    }
    return QNetworkInterface();
}

} // namespace

SimMdnsResponder::SimMdnsResponder(QObject *parent)
    : QObject(parent)
{
    m_announcement.txt = {{QStringLiteral("device_model"), QStringLiteral("VX-100")}, {QStringLiteral("sn"), QStringLiteral("VLM0000001")}};
}

SimMdnsResponder::~SimMdnsResponder()
{
    stop();
}

// Can be called again, since it stops first. On failure it returns false, fills error if given,
// and leaves no socket open.
bool SimMdnsResponder::start(const QHostAddress &interfaceAddress, QString *error)
{
    stop();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Address and port reuse must be set before bind() to share 5353 with another mDNS program on
    // the host.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(5353);
    // Bound to any address, since a socket bound to one unicast address would not receive
    // datagrams sent to the group on Linux.
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0) {
        if (error)
            *error = QStringLiteral("cannot bind 5353");
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_socket = new QUdpSocket(this);
    // From here the QUdpSocket owns the descriptor, so later failures go through stop() and not
    // close().
    m_socket->setSocketDescriptor(fd, QAbstractSocket::BoundState);
    // The interface that holds the address; any 127.0.0.0/8 address lives on the loopback
    // interface, which carries group traffic between local sockets and nowhere else.
    const QNetworkInterface iface = interfaceFor(interfaceAddress);
    if (!iface.isValid() || !m_socket->joinMulticastGroup(kGroup, iface)) {
        if (error)
            *error = QStringLiteral("cannot join the mDNS group on ") + interfaceAddress.toString();
        stop();
        return false;
    }
    m_socket->setMulticastInterface(iface);
    // Must be stored before bindSender(), which names the loopback interface by this index.
    m_interfaceIndex = iface.index();
    // Only a null address is filled in, so one set earlier, for example by moveTo(), is kept.
    if (m_announcement.address.isNull())
        m_announcement.address = interfaceAddress;
    m_interfaceAddress = interfaceAddress;
    // A second loopback player (127.0.0.2, ...) answers from its own address, as a player on
    // a network would, so that a scanner that reads the sender tells the players apart.
    if (interfaceAddress.isLoopback() && !iface.addressEntries().isEmpty() && iface.addressEntries().first().ip() != interfaceAddress)
        m_sender = bindSender(interfaceAddress);
    connect(m_socket, &QUdpSocket::readyRead, this, &SimMdnsResponder::onReadyRead);
    announce();
    return true;
}

void SimMdnsResponder::stop()
{
    if (m_sender) {
        m_sender->close();
        m_sender->deleteLater();
        m_sender = nullptr;
    }
    if (m_socket) {
        m_socket->close();
        // Deleted later because stop() may run while this socket's readyRead signal is still being
        // handled. The null pointer then ends the loop in onReadyRead().
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

void SimMdnsResponder::moveTo(const QHostAddress &address)
{
    m_announcement.address = address;
    if (m_sender) {
        m_sender->close();
        m_sender->deleteLater();
        m_sender = nullptr;
    }
    if (m_socket && address != m_interfaceAddress
        && (QNetworkInterface::allAddresses().contains(address) || (address.isLoopback() && m_interfaceAddress.isLoopback())))
        m_sender = bindSender(address);
    announce();
}

QUdpSocket *SimMdnsResponder::bindSender(const QHostAddress &address)
{
    // Beside the receiving socket on the any address; Linux lets both hold 5353 with address reuse.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return nullptr;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(5353);
    sa.sin_addr.s_addr = htonl(address.toIPv4Address());
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Group datagrams leave on the interface of the address; a loopback one names the
    // loopback interface by its index (127.0.0.2 and up are not listed on it).
    ip_mreqn out{};
    out.imr_address.s_addr = htonl(address.toIPv4Address());
    // Index 0 leaves the choice of interface to the address in imr_address.
    out.imr_ifindex = address.isLoopback() ? m_interfaceIndex : 0;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out);
    auto *socket = new QUdpSocket(this);
    socket->setSocketDescriptor(fd, QAbstractSocket::BoundState, QIODevice::WriteOnly);
    return socket;
}

void SimMdnsResponder::announce()
{
    // Without a socket nothing is sent, so moveTo() before start() just stores the address.
    if (QUdpSocket *out = sender())
        out->writeDatagram(response(true, true, true, true), kGroup, 5353);
}

QByteArray SimMdnsResponder::response(bool ptr, bool srv, bool txt, bool a) const
{
    const Announcement &an = m_announcement;
    const QString typeName = an.serviceType + QStringLiteral(".local");
    const QString instance = an.instance + QLatin1Char('.') + typeName;
    // The records are built first because the header in front of them needs their count.
    QByteArray body;
    int answers = 0;
    if (ptr) {
        QByteArray rd;
        name(rd, instance);
        // The PTR has plain class 1 because several players may share the service type. The other
        // records use 0x8001, whose top bit tells caches to replace what they hold for that name.
        record(body, typeName, 12, 1, 4500, rd);
        ++answers;
    }
    if (srv) {
        QByteArray rd;
        u16(rd, 0);
        u16(rd, 0);
        u16(rd, an.port);
        name(rd, an.host);
        record(body, instance, 33, 0x8001, 120, rd);
        ++answers;
    }
    if (txt) {
        QByteArray rd;
        for (auto it = an.txt.cbegin(); it != an.txt.cend(); ++it) {
            // Each entry has a one-byte length, hence the cut at 255.
            const QByteArray line = (it.key() + QLatin1Char('=') + it.value()).toUtf8().left(255);
            rd.append(char(line.size()));
            rd.append(line);
        }
        // A TXT record may not be empty; a single zero-length string stands for no entries.
        if (rd.isEmpty())
            rd.append('\0');
        record(body, instance, 16, 0x8001, 4500, rd);
        ++answers;
    }
    if (a) {
        QByteArray rd;
        const quint32 v4 = an.address.toIPv4Address();
        u16(rd, quint16(v4 >> 16));
        u16(rd, quint16(v4 & 0xFFFF));
        record(body, an.host, 1, 0x8001, 120, rd);
        ++answers;
    }
    QByteArray out;
    u16(out, 0);
    // Marks an authoritative response; the counts that follow are questions, answers, authority
    // and additional records.
    u16(out, 0x8400);
    u16(out, 0);
    u16(out, quint16(answers));
    u16(out, 0);
    u16(out, 0);
    return out + body;
}

void SimMdnsResponder::onReadyRead()
{
    // Drains the queue, as one signal may stand for several datagrams.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket->receiveDatagram(9000);
        const QString typeName = m_announcement.serviceType + QStringLiteral(".local");
        const QString instance = (m_announcement.instance + QLatin1Char('.') + typeName).toLower();
        // Flags gather over all questions of a datagram, so repeated or related questions get a
        // single response.
        bool ptr = false, srv = false, txt = false, a = false;
        for (const auto &[qname, qtype] : questions(d.data())) {
            if (qname == typeName.toLower() && (qtype == 12 || qtype == 255))
                ptr = srv = txt = a = true; // the instance records travel with the PTR, as real players send them
            if (qname == instance && (qtype == 33 || qtype == 255))
                srv = true;
            if (qname == instance && (qtype == 16 || qtype == 255))
                txt = true;
            if (qname == m_announcement.host.toLower() && (qtype == 1 || qtype == 255))
                a = true;
        }
        if (!(ptr || srv || txt || a))
            continue;
        ++m_answered;
        sender()->writeDatagram(response(ptr, srv, txt, a), kGroup, 5353);
    }
}

} // namespace devicesim
