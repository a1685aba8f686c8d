#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

// DNS record types the discovery code reads.
namespace DnsType {
constexpr quint16 A = 1;
constexpr quint16 PTR = 12;
constexpr quint16 TXT = 16;
constexpr quint16 AAAA = 28;
constexpr quint16 SRV = 33;
constexpr quint16 ANY = 255;
} // namespace DnsType

constexpr quint16 kDnsClassIn = 1;

struct DnsQuestion {
    QString name;
    quint16 type = 0;
    quint16 qclass = 0; // with the unicast-response bit, as sent
};

struct DnsRecord {
    QString name;
    quint16 type = 0;
    quint16 rclass = 0; // with the cache-flush bit, as sent
    quint32 ttl = 0;
    int next = 0; // offset of the next record

    // PTR data name, or the SRV target; empty when it could not be read.
    QString dataName;
    bool hasDataName = false;
    // SRV, only when its target could be read.
    bool hasSrv = false;
    quint16 priority = 0;
    quint16 weight = 0;
    quint16 port = 0;
    // A and AAAA.
    QHostAddress address;
    // TXT character strings, each as sent.
    QList<QByteArray> texts;
};

struct DnsMessage {
    quint16 id = 0;
    quint16 flags = 0;
    QList<DnsQuestion> questions;
    QList<DnsRecord> answers;
    QList<DnsRecord> authorities;
    QList<DnsRecord> additionals;
    bool isResponse() const { return (flags & 0x8000) != 0; }
};
