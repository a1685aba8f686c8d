/*
 * Opens bound UDP sockets through the system socket calls and runs multicast DNS lookups as
 * coroutines on top of one of them. start must have succeeded before lookup; it binds the socket
 * and joins the group. A lookup registers a Pending, seeds it from the record cache, sends its
 * question and suspends. Incoming datagrams go from onReadyRead to deliver, which caches each
 * record and adds it to the open lookups it matches. Timeout, first answer and stop all end a
 * lookup through finish, which resumes the caller directly on the same stack, so code around
 * finish must expect the client's state to change under it.
 */
#include "data/services/mdns_client.h"

#include "data/services/dns_packet_reader.h"
#include "data/services/mdns_socket_factory.h"

#include "data/services/dns_packet_writer.h"

#include "core/utils/network_utils.h"

#include "core/utils/coro_copy.h"
#include "core/utils/monotonic_clock.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A longer datagram is cut to this size on receipt and the rest of it is lost.
constexpr int kMaxDatagram = 9000;

MdnsSocketError osError(const char *what)
{
    // errno is saved first because building the strings below may change it. The text reads like
    // "bind: Address already in use".
    const int code = errno;
    return MdnsSocketError{QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code)),
                           code};
}

} // namespace

QUdpSocket *MdnsSocketFactory::bind(const QHostAddress &address, quint16 port, const Options &options,
                                    MdnsSocketError *error, QObject *parent)
{
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error)
            *error = osError("socket");
        return nullptr;
    }
    // Builds the error before closing, since close may overwrite the errno that osError reads.
    auto fail = [&](const char *what) -> QUdpSocket * {
        if (error)
            *error = osError(what);
        ::close(fd);
        return nullptr;
    };
    const int on = 1;
    if (options.reuseAddress && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return fail("SO_REUSEADDR");
    if (options.reusePort && ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0)
        return fail("SO_REUSEPORT");
    if (!v6) {
        // Clamped before narrowing to a byte: 0 becomes 1 and 300 becomes 255, where a bare cast
        // would wrap 300 to 44.
        const unsigned char ttl = static_cast<unsigned char>(qBound(1, options.multicastTtl, 255));
        const unsigned char loop = options.multicastLoopback ? 1 : 0;
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        // toIPv4Address returns host byte order, hence htonl. A null address is not IPv6, so it
        // takes this branch and binds to every IPv4 interface.
        sa.sin_addr.s_addr = htonl(address.isNull() ? INADDR_ANY : address.toIPv4Address());
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0)
            return fail("bind");
    } else {
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_port = htons(port);
        const Q_IPV6ADDR a = address.toIPv6Address();
        // Q_IPV6ADDR already holds its 16 bytes in network order, so they are copied without
        // conversion.
        std::memcpy(&sa.sin6_addr, a.c, 16);
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0)
            return fail("bind");
    }
    auto *socket = new QUdpSocket(parent);
    // BoundState tells Qt that the descriptor is already bound, so the socket can read and write
    // without a bind of its own.
    if (!socket->setSocketDescriptor(fd, QAbstractSocket::BoundState, QIODevice::ReadWrite)) {
        if (error)
            *error = MdnsSocketError{socket->errorString(), 0};
        delete socket;
        ::close(fd);
        return nullptr;
    }
    return socket;
}

QList<MdnsSocketFactory::Interface> MdnsSocketFactory::discoveryInterfaces()
{
    QList<Interface> out;
    const QList<MulticastInterfaceEntry> entries = NetworkUtils::interfaceProvider()->multicastInterfaces();
    for (const MulticastInterfaceEntry &entry : entries) {
        // A listed interface that has gone is left out: Qt would take the default one for it.
        const QNetworkInterface iface = QNetworkInterface::interfaceFromIndex(entry.index);
        const QHostAddress ipv4(entry.ipv4);
        // An ipv4 text that does not parse gives a null address, whose protocol is not IPv4, so
        // that entry is dropped too.
        if (iface.isValid() && ipv4.protocol() == QAbstractSocket::IPv4Protocol)
            out.append(Interface{iface, ipv4});
    }
    return out;
}

bool MdnsSocketFactory::mayUseDefaultInterface()
{
    return NetworkUtils::interfaceProvider()->allowsDefaultMulticastInterface();
}

const QHostAddress &MdnsClient::groupAddress()
{
    static const QHostAddress group(QStringLiteral("224.0.0.251"));
    return group;
}

MdnsClient::MdnsClient(SocketFactory factory, QObject *parent)
    : QObject(parent)
    , m_factory(std::move(factory))
    , m_target(groupAddress())
{
}

MdnsClient::~MdnsClient()
{
    // Runs while the members still exist, because the callers it resumes may use the client again.
    stop();
}

// Trims blanks and trailing dots, then appends the suffix unless it is there in any case:
// "_http._tcp" becomes "_http._tcp.local", and "Speaker.LOCAL." becomes "Speaker.LOCAL".
QString MdnsClient::completeName(const QString &name)
{
    QString n = name.trimmed();
    while (n.endsWith(QLatin1Char('.')))
        n.chop(1);
    if (!n.endsWith(QLatin1String(".local"), Qt::CaseInsensitive))
        n += QStringLiteral(".local");
    return n;
}

// Does nothing when already running. m_socket is set only after binding and joining have worked,
// so the errors thrown here leave the client stopped and start can be called again.
void MdnsClient::start()
{
    if (m_socket)
        return;
    // This text is what gets thrown when there is no factory, or when the factory fails without
    // filling in the error.
    MdnsSocketError error{QStringLiteral("bind failed"), 0};
    QUdpSocket *socket = m_factory ? m_factory(QHostAddress(QHostAddress::AnyIPv4), m_port, true, 1, &error) : nullptr;
    if (!socket)
        throw error;
    socket->setParent(this);

    // A configured interface list rules out the default interface, whatever the setting allows.
    const bool mayUseDefault = !m_configuredInterfaces && MdnsSocketFactory::mayUseDefaultInterface();
    try {
        m_interfaces = m_configuredInterfaces ? *m_configuredInterfaces : MdnsSocketFactory::discoveryInterfaces();
    } catch (const std::exception &e) {
        delete socket;
        throw MdnsSocketError{QStringLiteral("cannot list the network interfaces: ") + QString::fromUtf8(e.what()), 0};
    }
    // A unicast target needs no group membership, and sendQuestion ignores the interface list for
    // it.
    if (m_target.isMulticast()) {
        QList<MdnsSocketFactory::Interface> joined;
        QString why = QStringLiteral("no usable interface");
        for (const auto &entry : std::as_const(m_interfaces)) {
            if (socket->joinMulticastGroup(m_target, entry.iface))
                joined.append(entry);
            else
                why = socket->errorString();
        }
        // Keeps just the joined interfaces, since sendQuestion sends on each one listed. If the
        // list ends up empty and the default join works, questions go out once with no interface
        // chosen.
        m_interfaces = joined;
        // The default interface (the group's route) only where the interface setting allows it;
        // a restricted client sends on the interfaces it joined and nowhere else.
        if (joined.isEmpty() && (!mayUseDefault || !socket->joinMulticastGroup(m_target))) {
            if (mayUseDefault)
                why = socket->errorString();
            delete socket;
            throw MdnsSocketError{QStringLiteral("cannot join the mDNS group: ") + why, 0};
        }
    }
    m_socket = socket;
    connect(m_socket, &QUdpSocket::readyRead, this, &MdnsClient::onReadyRead);
}

void MdnsClient::stop()
{
    m_cache.clear();
    m_cacheOrder.clear();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
        // Deletion is deferred because stop may be called by a lookup's caller that was resumed
        // from within this socket's readyRead handler.
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // Open lookups end with what they have, so their callers resume.
    const auto pending = m_pending.values();
    // Walks a copy, as finish removes entries from m_pending. m_socket is already null here, so a
    // resumed caller that starts another lookup gets the "not running" error instead of a new
    // wait.
    for (const auto &p : pending)
        finish(*p);
}

void MdnsClient::sendQuestion(const QString &name, quint16 type)
{
    if (!m_socket)
        return;
    const QByteArray query = DnsPacketWriter::buildQuery(name, type);
    if (!m_target.isMulticast() || m_interfaces.isEmpty()) {
        m_socket->writeDatagram(query, m_target, m_port);
        return;
    }
    for (const auto &entry : std::as_const(m_interfaces)) {
        // The outgoing interface is a setting of the socket, so it is switched before each send;
        // otherwise every copy would leave by the same interface.
        m_socket->setMulticastInterface(entry.iface);
        m_socket->writeDatagram(query, m_target, m_port);
    }
}

// The arguments are taken by value because the coroutine outlives the call expression. An error
// thrown in here reaches the caller when it awaits the task.
QCoro::Task<QList<DnsRecord>> MdnsClient::lookup(QString name, quint16 type, LookupOptions options)
{
    if (!m_socket)
        throw MdnsSocketError{QStringLiteral("mDNS client is not running"), 0};
    const QString full = completeName(name);
    auto pending = std::make_shared<Pending>();
    pending->id = m_nextId++;
    // Lower case to match deliver and the cache keys, as DNS names ignore case; the question
    // itself keeps the caller's spelling.
    pending->name = full.toLower();
    pending->type = type;
    pending->firstOnly = options.firstOnly;
    pending->timer = new QTimer(this);
    pending->timer->setSingleShot(true);
    // The weak pointer keeps the timer from extending the life of a Pending whose lookup is gone.
    connect(pending->timer, &QTimer::timeout, this, [this, weak = std::weak_ptr<Pending>(pending)] {
        if (auto p = weak.lock())
            finish(*p);
    });
    m_pending.insert(pending->id, pending);
    pending->answers = cachedAnswers(pending->name, type);
    // One cached answer settles a firstOnly lookup without sending anything. Otherwise cached
    // answers are only a start: the question still goes out, and the lookup runs until its first
    // new answer or its time limit.
    if (pending->firstOnly && !pending->answers.isEmpty()) {
        pending->answers = pending->answers.mid(0, 1);
        finish(*pending);
    } else {
        pending->timer->start(options.timeLimit);
        sendQuestion(full, type);
    }

    // Not a signal wait: queued signal deliveries die with the client, which would strand
    // the callers of a client stopped from its destructor.
    struct Ended {
        Pending *pending;
        // True when the cache already settled the lookup. finish has then run with no waiter
        // stored, so suspending now would never be resumed.
        bool await_ready() const noexcept { return pending->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiter = handle; }
        void await_resume() const noexcept {}
    };
    co_await Ended{pending.get()};
    co_return copyOf(pending->answers);
}

// The timer, deliver and stop can all get here for the same lookup; the done flag lets only the
// first through.
void MdnsClient::finish(Pending &pending)
{
    if (pending.done)
        return;
    pending.done = true;
    if (pending.timer) {
        pending.timer->stop();
        // Deferred because finish may be running inside this timer's own timeout signal.
        pending.timer->deleteLater();
        pending.timer = nullptr;
    }
    m_pending.remove(pending.id);
    const std::coroutine_handle<> waiter = std::exchange(pending.waiter, nullptr);
    // The caller may end the lookup's frame, and the Pending with it: nothing is touched after.
    if (waiter)
        waiter.resume();
}

// Name, class and time to live are left out: callers have already matched the name, and a record
// repeated with a new time to live is still the same answer.
bool MdnsClient::sameAnswer(const DnsRecord &a, const DnsRecord &b)
{
    return a.type == b.type && a.dataName == b.dataName && a.port == b.port && a.address == b.address
        && a.texts == b.texts;
}

namespace {
// Expects a name already in lower case, and gives keys such as "speaker.local/1".
QString cacheKey(const QString &lowerName, quint16 type)
{
    return lowerName + QLatin1Char('/') + QString::number(type);
}
} // namespace

void MdnsClient::cacheRecord(const DnsRecord &record)
{
    const QString key = cacheKey(record.name.toLower(), record.type);
    auto &entries = m_cache[key];
    // Moves the key to the back, so the front holds the name and type heard from longest ago.
    // Lookups do not change this order.
    m_cacheOrder.removeOne(key);
    m_cacheOrder.append(key);
    const qint64 now = MonotonicClock::elapsedMilliseconds();
    // A player that moved announces its new address with the cache-flush bit; the old one must go.
    const bool flush = (record.rclass & 0x8000) != 0;
    // Runs backwards so that removeAt does not shift entries still to be checked. A repeat is
    // removed to be stored again with a fresh expiry. With the flush bit, a differing entry
    // received 1500 ms ago goes, while one from 300 ms ago stays.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        if (sameAnswer(entries[i].record, record) || (flush && now - entries[i].receivedAtMs > kCacheFlushGraceMs))
            entries.removeAt(i);
    }
    if (record.ttl > 0) {
        // Widened before multiplying so that large values do not overflow 32 bits. 60 seconds
        // gives 60000 ms; 4500 seconds is capped at 120000 ms.
        const qint64 ttl = std::min<qint64>(qint64(record.ttl) * 1000, kMaxCacheTtlMs);
        entries.append(Cached{record, now + ttl, now});
    }
    // Happens when a goodbye removes the last entry, or names a record never cached, for which the
    // lookup above created an empty list. entries is a dangling reference after the removal.
    if (entries.isEmpty()) {
        m_cache.remove(key);
        m_cacheOrder.removeOne(key);
    }
    // The key just stored is at the back, so a 257th key pushes out the oldest one and not itself.
    while (m_cacheOrder.size() > kMaxCacheKeys)
        m_cache.remove(m_cacheOrder.takeFirst());
}

QList<DnsRecord> MdnsClient::cachedAnswers(const QString &name, quint16 type)
{
    QList<DnsRecord> out;
    const auto it = m_cache.find(cacheKey(name, type));
    if (it == m_cache.end())
        return out;
    const qint64 now = MonotonicClock::elapsedMilliseconds();
    for (const Cached &c : std::as_const(*it)) {
        // Expired entries are passed over but stay in the cache until cacheRecord or stop removes
        // them.
        if (c.expiresAtMs > now)
            out.append(c.record);
    }
    return out;
}

void MdnsClient::deliver(const DnsRecord &record)
{
    // Cached before any caller is resumed, so a follow-up lookup started from within finish below
    // finds this record even though it is missing from the copied list.
    cacheRecord(record);
    const QString name = record.name.toLower();
    const auto open = m_pending.values();
    for (const auto &p : open) {
        // done is checked again because a caller resumed earlier in this loop may have stopped the
        // client, ending lookups that are still in the copy.
        if (p->done || p->type != record.type || p->name != name)
            continue;
        // A goodbye (time to live 0) withdraws a record; it is no answer.
        if (record.ttl == 0)
            continue;
        const bool seen = std::any_of(p->answers.cbegin(), p->answers.cend(),
                                      [&](const DnsRecord &r) { return sameAnswer(r, record); });
        if (seen)
            continue;
        p->answers.append(record);
        if (p->firstOnly)
            finish(*p);
    }
}

void MdnsClient::onReadyRead()
{
    // m_socket is tested on every pass, since delivering a record may resume a caller that calls
    // stop. The loop drains the queue because one readyRead can stand for several datagrams.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(kMaxDatagram);
        const auto message = DnsPacketReader::parse(datagram.data());
        // Questions, including this client's own when looped back, arrive on the same port and are
        // dropped along with anything that does not parse.
        if (!message || !message->isResponse())
            continue;
        // All three sections are delivered, so address records sent along with an answer reach the
        // cache and any lookup waiting for them.
        for (const auto *section : {&message->answers, &message->authorities, &message->additionals}) {
            for (const DnsRecord &r : *section)
                deliver(r);
        }
    }
}
