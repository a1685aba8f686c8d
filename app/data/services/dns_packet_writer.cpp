#include "data/services/dns_packet_writer.h"

#include <QtCore/QStringList>

namespace {

void setU16(QByteArray &out, int offset, quint16 v)
{
    out[offset] = char(v >> 8);
    out[offset + 1] = char(v & 0xFF);
}

} // namespace

DnsPacketWriter::DnsPacketWriter(quint16 id, quint16 flags)
    : m_id(id)
    , m_flags(flags)
{
}

void DnsPacketWriter::addQuestion(const QString &name, quint16 type, quint16 qclass)
{
    Item item;
    item.name = name;
    item.type = type;
    item.rclass = qclass;
    item.question = true;
    m_questions.append(item);
}

void DnsPacketWriter::putU16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

void DnsPacketWriter::putU32(QByteArray &out, quint32 v)
{
    putU16(out, quint16(v >> 16));
    putU16(out, quint16(v & 0xFFFF));
}

void DnsPacketWriter::writeName(QByteArray &out, const QString &name, QHash<QString, int> *offsets)
{
    const QStringList labels = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (int i = 0; i < labels.size(); ++i) {
        if (offsets) {
            const QString suffix = labels.mid(i).join(QLatin1Char('.')).toLower();
            const auto found = offsets->constFind(suffix);
            if (found != offsets->constEnd()) {
                putU16(out, quint16(0xC000 | *found));
                return;
            }
            if (out.size() < 0x3FFF)
                offsets->insert(suffix, int(out.size()));
        }
        const QByteArray label = labels.at(i).toLatin1().left(63);
        out.append(char(label.size()));
        out.append(label);
    }
    out.append('\0');
}

QByteArray DnsPacketWriter::data() const
{
    QByteArray out;
    putU16(out, m_id);
    putU16(out, m_flags);
    putU16(out, quint16(m_questions.size()));
    for (const auto &s : m_sections)
        putU16(out, quint16(s.size()));

    QHash<QString, int> offsets;
    QHash<QString, int> *table = m_compress ? &offsets : nullptr;
    for (const Item &q : m_questions) {
        writeName(out, q.name, table);
        putU16(out, q.type);
        putU16(out, q.rclass);
    }
    for (const auto &section : m_sections) {
        for (const Item &r : section) {
            writeName(out, r.name, table);
            putU16(out, r.type);
            putU16(out, r.rclass);
            putU32(out, r.ttl);
            const int lengthAt = int(out.size());
            putU16(out, 0);
            out.append(r.prefix);
            if (r.hasDataName)
                writeName(out, r.dataName, table);
            setU16(out, lengthAt, quint16(out.size() - lengthAt - 2));
        }
    }
    return out;
}

QByteArray DnsPacketWriter::buildQuery(const QString &name, quint16 type, bool unicastResponse)
{
    DnsPacketWriter writer;
    writer.addQuestion(name, type, quint16(kDnsClassIn | (unicastResponse ? 0x8000 : 0)));
    return writer.data();
}
