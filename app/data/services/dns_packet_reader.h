#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

#include <optional>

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

struct DnsName {
    QString name;
    int end = 0; // offset of the first byte after the name where it was written
};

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

// Reads DNS messages (RFC 1035 layout) from untrusted datagrams.
// Every length is checked against the datagram, and a name follows at most
// kMaxPointerJumps compression pointers, so loops and jumps past the end give
// an unreadable name rather than a hang or an out-of-range read.
class DnsPacketReader {
public:
    static constexpr int kHeaderSize = 12;
    static constexpr int kMaxPointerJumps = 32;

    explicit DnsPacketReader(QByteArray data);

    const QByteArray &data() const { return m_data; }
    int size() const { return int(m_data.size()); }

    std::optional<quint16> u16(int offset) const;
    std::optional<quint32> u32(int offset) const;

    // A name at `offset`; labels are read byte for byte (no UTF-8 decoding).
    std::optional<DnsName> readName(int offset) const;
    // The offset after `count` questions that start at `offset`, without reading the names.
    std::optional<int> skipQuestions(int count, int offset) const;
    std::optional<DnsQuestion> readQuestion(int offset, int *next) const;
    std::optional<DnsRecord> readRecord(int offset) const;

    // The whole message; sections are read until the first unreadable record,
    // whose section and the sections after it keep what was read before it.
    static std::optional<DnsMessage> parse(const QByteArray &data);

private:
    quint8 byteAt(int offset) const { return quint8(m_data.at(offset)); }
    QByteArray m_data;
};
