#pragma once

#include "data/services/dns_packet_reader.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtNetwork/QHostAddress>

// Builds DNS messages: the discovery questions, and the answers a responder sends.
class DnsPacketWriter {
public:
    enum class Section { Answer, Authority, Additional };

    explicit DnsPacketWriter(quint16 id = 0, quint16 flags = 0);

    // Later names point back at earlier suffixes when set.
    void setCompression(bool on) { m_compress = on; }

    void addQuestion(const QString &name, quint16 type, quint16 qclass = kDnsClassIn);
    void addPtr(Section section, const QString &name, quint32 ttl, const QString &target);
    void addSrv(Section section, const QString &name, quint32 ttl, quint16 priority, quint16 weight,
                quint16 port, const QString &target);
    void addAddress(Section section, const QString &name, quint32 ttl, const QHostAddress &address);
    void addTxt(Section section, const QString &name, quint32 ttl, const QList<QByteArray> &texts);
    void addRaw(Section section, const QString &name, quint16 type, quint32 ttl, const QByteArray &rdata);

    QByteArray data() const;

    // A one-question query with id 0 and flags 0. The class is IN; the unicast-response bit is set only when asked.
    static QByteArray buildQuery(const QString &name, quint16 type, bool unicastResponse = false);

private:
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

    void add(Section section, Item item);
    static void writeName(QByteArray &out, const QString &name, QHash<QString, int> *offsets);

    quint16 m_id;
    quint16 m_flags;
    bool m_compress = false;
    QList<Item> m_questions;
    QList<Item> m_sections[3];
};
