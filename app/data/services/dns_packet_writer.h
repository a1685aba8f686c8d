#pragma once

#include "data/services/dns_message.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

// Builds DNS messages: the discovery questions. The records of the other sections are added by
// the writers built on it (a responder's answers).
class DnsPacketWriter {
public:
    enum class Section { Answer, Authority, Additional };

    explicit DnsPacketWriter(quint16 id = 0, quint16 flags = 0);

    // Later names point back at earlier suffixes when set.
    void setCompression(bool on) { m_compress = on; }

    void addQuestion(const QString &name, quint16 type, quint16 qclass = kDnsClassIn);

    QByteArray data() const;

    // A one-question query with id 0 and flags 0. The class is IN; the unicast-response bit is set only when asked.
    static QByteArray buildQuery(const QString &name, quint16 type, bool unicastResponse = false);

protected:
    struct Item {
        QString name;
        quint16 type = 0;
        quint16 rclass = kDnsClassIn;
        quint32 ttl = 0;
        // Data with names still to write: a prefix of raw bytes, then an optional name.
        QByteArray prefix;
        QString dataName;
        bool hasDataName = false;
        bool question = false;
    };

    void add(Section section, Item item) { m_sections[int(section)].append(std::move(item)); }
    static void putU16(QByteArray &out, quint16 v);
    static void putU32(QByteArray &out, quint32 v);

private:
    static void writeName(QByteArray &out, const QString &name, QHash<QString, int> *offsets);

    quint16 m_id;
    quint16 m_flags;
    bool m_compress = false;
    QList<Item> m_questions;
    QList<Item> m_sections[3];
};
