#include "data/services/dns_packet_reader.h"

#include "data/services/dns_message.h"

#include <utility>

DnsPacketReader::DnsPacketReader(QByteArray data)
    : m_data(std::move(data))
{
}

std::optional<quint16> DnsPacketReader::u16(int offset) const
{
    if (offset < 0 || offset + 2 > size())
        return std::nullopt;
    return quint16((byteAt(offset) << 8) | byteAt(offset + 1));
}

std::optional<quint32> DnsPacketReader::u32(int offset) const
{
    const auto hi = u16(offset);
    const auto lo = u16(offset + 2);
    if (!hi || !lo)
        return std::nullopt;
    return (quint32(*hi) << 16) | *lo;
}

std::optional<DnsName> DnsPacketReader::readName(int offset) const
{
    if (offset < 0)
        return std::nullopt;
    QStringList labels;
    int end = -1;
    int jumps = 0;
    while (offset < size()) {
        const quint8 len = byteAt(offset);
        if (len == 0) {
            if (end < 0)
                end = offset + 1;
            return DnsName{labels.join(QLatin1Char('.')), end};
        }
        if ((len & 0xC0) == 0xC0) {
            if (offset + 1 >= size())
                return std::nullopt;
            const int target = ((len & 0x3F) << 8) | byteAt(offset + 1);
            if (end < 0)
                end = offset + 2;
            if (target >= size() || ++jumps > kMaxPointerJumps)
                return std::nullopt;
            offset = target;
            continue;
        }
        // Lengths 64 to 191 are not valid labels, but devices are read as leniently as the length allows.
        if (offset + 1 + len > size())
            return std::nullopt;
        labels.append(QString::fromLatin1(m_data.constData() + offset + 1, len));
        offset += 1 + len;
    }
    // A name that runs to the end of the datagram without its zero byte ends there.
    return DnsName{labels.join(QLatin1Char('.')), end < 0 ? size() : end};
}

std::optional<int> DnsPacketReader::skipQuestions(int count, int offset) const
{
    for (int i = 0; i < count; ++i) {
        for (;;) {
            if (offset < 0 || offset >= size())
                return std::nullopt;
            const quint8 len = byteAt(offset);
            if (len == 0) {
                offset += 1;
                break;
            }
            if ((len & 0xC0) == 0xC0) {
                if (offset + 2 > size())
                    return std::nullopt;
                offset += 2;
                break;
            }
            offset += 1 + len;
        }
        if (offset + 4 > size())
            return std::nullopt;
        offset += 4;
    }
    return offset;
}

std::optional<DnsQuestion> DnsPacketReader::readQuestion(int offset, int *next) const
{
    const auto name = readName(offset);
    if (!name)
        return std::nullopt;
    const auto type = u16(name->end);
    const auto qclass = u16(name->end + 2);
    if (!type || !qclass)
        return std::nullopt;
    if (next)
        *next = name->end + 4;
    return DnsQuestion{name->name, *type, *qclass};
}

std::optional<DnsRecord> DnsPacketReader::readRecord(int offset) const
{
    const auto owner = readName(offset);
    if (!owner)
        return std::nullopt;
    const int e = owner->end;
    if (e + 10 > size())
        return std::nullopt;
    DnsRecord rec;
    rec.name = owner->name;
    rec.type = *u16(e);
    rec.rclass = *u16(e + 2);
    rec.ttl = *u32(e + 4);
    const int dataLength = *u16(e + 8);
    const int data = e + 10;
    if (data + dataLength > size())
        return std::nullopt;
    rec.next = data + dataLength;

    switch (rec.type) {
    case DnsType::PTR:
        if (const auto target = readName(data)) {
            rec.dataName = target->name;
            rec.hasDataName = true;
        }
        break;
    case DnsType::SRV:
        if (dataLength >= 6) {
            if (const auto target = readName(data + 6)) {
                rec.hasSrv = true;
                rec.priority = *u16(data);
                rec.weight = *u16(data + 2);
                rec.port = *u16(data + 4);
                rec.dataName = target->name;
                rec.hasDataName = true;
            }
        }
        break;
    case DnsType::A:
        if (dataLength == 4)
            rec.address = QHostAddress(*u32(data));
        break;
    case DnsType::AAAA:
        if (dataLength == 16) {
            Q_IPV6ADDR v6;
            for (int i = 0; i < 16; ++i)
                v6[i] = byteAt(data + i);
            rec.address = QHostAddress(v6);
        }
        break;
    case DnsType::TXT: {
        int p = data;
        const int limit = data + dataLength;
        while (p < limit) {
            const int len = byteAt(p);
            if (p + 1 + len > limit)
                break; // a string that overruns its record is dropped with the rest
            if (len > 0)
                rec.texts.append(m_data.mid(p + 1, len));
            p += 1 + len;
        }
        break;
    }
    default:
        break;
    }
    return rec;
}

std::optional<DnsMessage> DnsPacketReader::parse(const QByteArray &data)
{
    const DnsPacketReader reader(data);
    if (reader.size() < kHeaderSize)
        return std::nullopt;
    DnsMessage msg;
    msg.id = *reader.u16(0);
    msg.flags = *reader.u16(2);
    const int qd = *reader.u16(4);
    const int an = *reader.u16(6);
    const int ns = *reader.u16(8);
    const int ar = *reader.u16(10);

    int offset = kHeaderSize;
    for (int i = 0; i < qd; ++i) {
        int next = 0;
        const auto q = reader.readQuestion(offset, &next);
        if (!q)
            return msg;
        msg.questions.append(*q);
        offset = next;
    }
    QList<DnsRecord> *sections[] = {&msg.answers, &msg.authorities, &msg.additionals};
    const int counts[] = {an, ns, ar};
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < counts[s]; ++i) {
            if (offset >= reader.size())
                return msg;
            const auto rec = reader.readRecord(offset);
            if (!rec)
                return msg;
            sections[s]->append(*rec);
            offset = rec->next;
        }
    }
    return msg;
}
