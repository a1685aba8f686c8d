#pragma once

#include "data/services/dns_message.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

struct DnsName {
    QString name;
    int end = 0; // offset of the first byte after the name where it was written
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
