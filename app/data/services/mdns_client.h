#pragma once

#include "data/services/dns_message.h"
#include "data/services/mdns_socket_factory.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkInterface>

#include <coroutine>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QUdpSocket;

// A multicast DNS query client (RFC 6762 one-shot queries): one socket on the
// mDNS port of every multicast interface, questions sent to the group, answers
// matched to the open lookups by name and type.
class MdnsClient : public QObject {
    Q_OBJECT

public:
    using SocketFactory =
        std::function<QUdpSocket *(const QHostAddress &address, quint16 port, bool reuseAddress, int ttl, MdnsSocketError *error)>;

    struct LookupOptions {
        std::chrono::milliseconds timeLimit{1500};
        bool firstOnly = false; // end the lookup at its first answer
    };

    static const QHostAddress &groupAddress();
    static constexpr quint16 kPort = 5353;

    explicit MdnsClient(SocketFactory factory, QObject *parent = nullptr);
    ~MdnsClient() override;

    // Throws MdnsSocketError when the socket cannot be bound or no group can be joined.
    void start();
    void stop();
    bool isRunning() const { return m_socket != nullptr; }

    // Answers for `name` (".local" is appended when the name has no domain) of one type,
    // in arrival order and without repeats; the lookup ends after its time limit.
    // Throws MdnsSocketError when the client is not running.
    QCoro::Task<QList<DnsRecord>> lookup(QString name, quint16 type, LookupOptions options);
    QCoro::Task<QList<DnsRecord>> lookup(QString name, quint16 type) { return lookup(std::move(name), type, LookupOptions{}); }

    static QString completeName(const QString &name);

private:
    struct Pending {
        quint64 id = 0;
        QString name; // lower case
        quint16 type = 0;
        bool firstOnly = false;
        QList<DnsRecord> answers;
        QTimer *timer = nullptr;
        bool done = false;
        // The lookup suspended on this question; resumed directly when it ends, so a client
        // destroyed with open lookups still lets every caller continue.
        std::coroutine_handle<> waiter;
    };

    void onReadyRead();
    void deliver(const DnsRecord &record);
    void finish(Pending &pending);
    void sendQuestion(const QString &name, quint16 type);
    static bool sameAnswer(const DnsRecord &a, const DnsRecord &b);

    struct Cached {
        DnsRecord record;
        qint64 expiresAtMs = 0;
        qint64 receivedAtMs = 0;
    };
    void cacheRecord(const DnsRecord &record);
    QList<DnsRecord> cachedAnswers(const QString &name, quint16 type);
    static constexpr int kMaxCacheKeys = 256;
    static constexpr qint64 kMaxCacheTtlMs = 120000;
    // A record sent with the cache-flush bit replaces what came of its name and type earlier
    // than this; younger ones are part of the same announcement.
    static constexpr qint64 kCacheFlushGraceMs = 1000;

    SocketFactory m_factory;
    // Records seen in any response, by lower-case name and type. A responder multicasts a record
    // at most once a second, so the SRV, TXT and address records that came along with a PTR
    // answer are only to be had from here when the next lookup follows at once.
    QHash<QString, QList<Cached>> m_cache;
    QList<QString> m_cacheOrder;
    QUdpSocket *m_socket = nullptr;
    QList<MdnsSocketFactory::Interface> m_interfaces;
    std::optional<QList<MdnsSocketFactory::Interface>> m_configuredInterfaces;
    QHostAddress m_target;
    quint16 m_port = kPort;
    quint64 m_nextId = 1;
    QHash<quint64, std::shared_ptr<Pending>> m_pending;
};
