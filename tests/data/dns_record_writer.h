#pragma once

#include "data/services/dns_packet_writer.h"

#include <QtNetwork/QHostAddress>

// The answers a responder sends, for the tests' peers: the app only asks.
class DnsRecordWriter : public DnsPacketWriter {
public:
    using DnsPacketWriter::DnsPacketWriter;

    void addPtr(Section section, const QString &name, quint32 ttl, const QString &target);
    void addSrv(Section section, const QString &name, quint32 ttl, quint16 priority, quint16 weight,
                quint16 port, const QString &target);
    void addAddress(Section section, const QString &name, quint32 ttl, const QHostAddress &address);
    void addTxt(Section section, const QString &name, quint32 ttl, const QList<QByteArray> &texts);
    void addRaw(Section section, const QString &name, quint16 type, quint32 ttl, const QByteArray &rdata);
};

inline void DnsRecordWriter::addPtr(Section section, const QString &name, quint32 ttl, const QString &target)
{
    Item item{name, DnsType::PTR, kDnsClassIn, ttl, {}, target, true, false};
    add(section, std::move(item));
}

inline void DnsRecordWriter::addSrv(Section section, const QString &name, quint32 ttl, quint16 priority,
                                    quint16 weight, quint16 port, const QString &target)
{
    Item item{name, DnsType::SRV, kDnsClassIn, ttl, {}, target, true, false};
    putU16(item.prefix, priority);
    putU16(item.prefix, weight);
    putU16(item.prefix, port);
    add(section, std::move(item));
}

inline void DnsRecordWriter::addAddress(Section section, const QString &name, quint32 ttl, const QHostAddress &address)
{
    Item item{name, DnsType::A, kDnsClassIn, ttl, {}, {}, false, false};
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        item.type = DnsType::AAAA;
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        item.prefix = QByteArray(reinterpret_cast<const char *>(v6.c), 16);
    } else {
        putU32(item.prefix, address.toIPv4Address());
    }
    add(section, std::move(item));
}

inline void DnsRecordWriter::addTxt(Section section, const QString &name, quint32 ttl, const QList<QByteArray> &texts)
{
    Item item{name, DnsType::TXT, kDnsClassIn, ttl, {}, {}, false, false};
    for (const QByteArray &t : texts) {
        const QByteArray part = t.left(255);
        item.prefix.append(char(part.size()));
        item.prefix.append(part);
    }
    if (item.prefix.isEmpty())
        item.prefix.append('\0'); // an empty TXT record still holds one empty string
    add(section, std::move(item));
}

inline void DnsRecordWriter::addRaw(Section section, const QString &name, quint16 type, quint32 ttl, const QByteArray &rdata)
{
    Item item{name, type, kDnsClassIn, ttl, rdata, {}, false, false};
    add(section, std::move(item));
}
