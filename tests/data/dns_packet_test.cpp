/*
 * Checks the DNS writer and reader against exact query bytes, a captured responder answer,
 * hand-made malformed names and random mutations. fullAnswer() builds a complete reply that
 * several tests read back, cut short or damaged. Offsets and pointers count from the start of the
 * datagram, whose first 12 bytes are the header. The reader is expected to keep the records it
 * could read when a later one is broken, and to stay within the datagram whatever it is given.
 */
#include "data/services/dns_message.h"
#include "data/services/dns_packet_reader.h"

#include "dns_record_writer.h"
#include "support/test_registry.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

namespace {

// An answer a stock mDNS responder sent to the PTR question: PTR in the answers,
// TXT, A and SRV only in the additional records, with compressed names throughout.
const QByteArray kResponderAnswer = QByteArray::fromHex(
    "000084000000000100000004085f766c6d6374726c045f746370056c6f63616c00000c00010000119400110e4b"
    "69746368656e20506c61796572c00c0e6b69746368656e2d706c61796572c01a000180010000007800047f0000"
    "01c02b00108001000011940032136465766963655f6d6f64656c3d56582d32303009736e3d534e303030321363"
    "6f6d6d6f6e5f69703d3132372e302e302e31c03c002f800100001194000ac03c0000000400000008c02b002180"
    "01000000780008000000001388c03c");

QByteArray fullAnswer(bool compress)
{
    // The flags 0x8400 mark a response (0x8000) from an authoritative server (0x0400).
    DnsRecordWriter w(0, 0x8400);
    w.setCompression(compress);
    // The type name is also the tail of the instance name and recurs as owner and target, which
    // gives compression something to shorten.
    const QString type = QStringLiteral("_vlmctrl._tcp.local");
    const QString instance = QStringLiteral("Living room._vlmctrl._tcp.local");
    const QString host = QStringLiteral("living.local");
    w.addQuestion(type, DnsType::PTR);
    w.addPtr(DnsPacketWriter::Section::Answer, type, 4500, instance);
    w.addSrv(DnsPacketWriter::Section::Answer, instance, 120, 0, 0, 5001, host);
    w.addTxt(DnsPacketWriter::Section::Answer, instance, 4500, {"device_model=X1", "sn=ABC"});
    w.addAddress(DnsPacketWriter::Section::Additional, host, 120, QHostAddress(QStringLiteral("10.77.0.2")));
    w.addAddress(DnsPacketWriter::Section::Additional, host, 120, QHostAddress(QStringLiteral("fd00::2")));
    return w.data();
}

} // namespace

class DnsPacketTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ptrQueryIsTheExact37Bytes()
    {
        // The header's 12 bytes carry a question count of 1. The name takes 9 + 5 + 6 + 1 = 21
        // bytes and type and class 4 more, which makes 37. The length 25 is given because the
        // literal contains zero bytes.
        const QByteArray expected = QByteArray::fromHex("000000000001000000000000")
            + QByteArray("\x08_vlmctrl\x04_tcp\x05local\x00\x00\x0c\x00\x01", 25);
        const QByteArray query = DnsPacketWriter::buildQuery(QStringLiteral("_vlmctrl._tcp.local"), DnsType::PTR);
        QCOMPARE(query.size(), 37);
        QCOMPARE(query, expected);
        // Empty parts of the name are skipped, and the unicast-response bit only when asked.
        QCOMPARE(DnsPacketWriter::buildQuery(QStringLiteral("_vlmctrl._tcp.local."), DnsType::PTR), expected);
        // Byte 23 is the high byte of the class: 12 of header, 2 for "a", 6 for "local", 1 zero
        // byte and 2 of type come before it. The unicast-response bit is the top bit of that byte.
        QCOMPARE(quint8(DnsPacketWriter::buildQuery(QStringLiteral("a.local"), DnsType::A, true).at(23)), quint8(0x80));
    }

    void roundTripWithAndWithoutCompression()
    {
        for (bool compress : {false, true}) {
            const QByteArray bytes = fullAnswer(compress);
            const auto msg = DnsPacketReader::parse(bytes);
            QVERIFY(msg);
            QVERIFY(msg->isResponse());
            QCOMPARE(msg->questions.size(), 1);
            QCOMPARE(msg->answers.size(), 3);
            QCOMPARE(msg->additionals.size(), 2);
            QCOMPARE(msg->answers[0].dataName, QStringLiteral("Living room._vlmctrl._tcp.local"));
            QVERIFY(msg->answers[1].hasSrv);
            QCOMPARE(msg->answers[1].port, quint16(5001));
            QCOMPARE(msg->answers[1].dataName, QStringLiteral("living.local"));
            // Records come back in the order in which they were added, so the indexes here follow
            // fullAnswer().
            QCOMPARE(msg->answers[2].texts, (QList<QByteArray>{"device_model=X1", "sn=ABC"}));
            QCOMPARE(msg->additionals[0].address, QHostAddress(QStringLiteral("10.77.0.2")));
            QCOMPARE(msg->additionals[1].address, QHostAddress(QStringLiteral("fd00::2")));
            // Both forms must read back the same; this shows that the compressed one really used
            // pointers.
            if (compress)
                QVERIFY(bytes.size() < fullAnswer(false).size());
        }
    }

    void readsAStockResponderAnswer()
    {
        const auto msg = DnsPacketReader::parse(kResponderAnswer);
        QVERIFY(msg);
        QCOMPARE(msg->answers.size(), 1);
        QCOMPARE(msg->answers[0].dataName, QStringLiteral("Kitchen Player._vlmctrl._tcp.local"));
        QCOMPARE(msg->additionals.size(), 4);
        // Without this flag the test would also pass if no SRV record had been read at all.
        bool sawSrv = false;
        for (const DnsRecord &r : msg->additionals) {
            if (r.type == DnsType::SRV) {
                sawSrv = true;
                QCOMPARE(r.port, quint16(5000));
                QCOMPARE(r.dataName, QStringLiteral("kitchen-player.local"));
                QCOMPARE(r.rclass & 0x7FFF, 1); // the cache-flush bit is kept as sent
            }
        }
        QVERIFY(sawSrv);
    }

    void malformedNames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("end");
        QTest::newRow("pointer to itself") << QByteArray::fromHex("c000") << 0 << false << QString() << 0;
        // The pointer at 0 leads to offset 2 and the one there leads back to 0, so reading ends
        // just because the reader limits its jumps.
        QTest::newRow("two pointers in a loop") << QByteArray::fromHex("c002c000") << 0 << false << QString() << 0;
        // fromHex skips the spaces. The pointer leads to offset 255 in a datagram of 4 bytes.
        QTest::newRow("pointer past the end") << QByteArray::fromHex("01 61 c0ff") << 0 << false << QString() << 0;
        QTest::newRow("pointer cut after one byte") << QByteArray::fromHex("0161c0") << 0 << false << QString() << 0;
        QTest::newRow("label past the end") << QByteArray::fromHex("05616263") << 0 << false << QString() << 0;
        // Running out of data between two labels counts as the end of the name, whereas a label
        // cut in the middle, as in the row above, is an error.
        QTest::newRow("no zero byte ends at the end") << QByteArray::fromHex("016101 62") << 0 << true
                                                      << QStringLiteral("a.b") << 4;
        // Reading starts at 3, takes "a" and follows the pointer at 5 to "b" at 0. The end is 7,
        // just past the pointer, because the next field follows there and not after the target.
        QTest::newRow("end after the first pointer") << QByteArray::fromHex("016200 0161c000") << 3 << true
                                                     << QStringLiteral("a.b") << 7;
        QTest::newRow("bytes taken as latin-1") << QByteArray::fromHex("02c3a900") << 0 << true
                                                << QString::fromLatin1("\xc3\xa9") << 4;
        // 0x41 has top bits 01, neither a plain label (00) nor a pointer (11), and is read as
        // length 65 although DNS labels stop at 63. The end is 1 + 65 + 1 = 67.
        QTest::newRow("length 0x41 taken as a length") << (QByteArray("\x41") + QByteArray(65, 'x') + QByteArray(1, '\0'))
                                                       << 0 << true << QString(65, QLatin1Char('x')) << 67;
    }

    void malformedNames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, offset);
        QFETCH(bool, readable);
        const auto read = DnsPacketReader(bytes).readName(offset);
        QCOMPARE(bool(read), readable);
        if (readable) {
            // Name and end are fetched here because the unreadable rows carry just placeholders
            // for them.
            QFETCH(QString, name);
            QFETCH(int, end);
            QCOMPARE(read->name, name);
            QCOMPARE(read->end, end);
        }
    }

    void questionEndingInAPointerIsSkipped()
    {
        // Question name "x" + pointer back at offset 12; the answer starts right after type and class.
        DnsRecordWriter w(0, 0x8400);
        w.addPtr(DnsPacketWriter::Section::Answer, QStringLiteral("_vlmctrl._tcp.local"), 10, QStringLiteral("P._vlmctrl._tcp.local"));
        QByteArray body = w.data();
        QByteArray packet = body.left(12);
        // The low byte of the question count, which takes up bytes 4 and 5 of the header.
        packet[5] = 1; // one question
        // Label, pointer, type and class take 2 bytes each, 8 in all. The pointer leads to the
        // start of this same name, so following it would go round in circles; skipping must step
        // over it instead.
        packet += QByteArray::fromHex("0178c00c000c0001");
        // The answer moves 8 bytes along. This works as long as its names are written out in full,
        // since pointers inside it would now lead to the wrong bytes.
        packet += body.mid(12);
        const DnsPacketReader reader(packet);
        const auto after = reader.skipQuestions(1, 12);
        QVERIFY(after);
        QCOMPARE(*after, 12 + 8);
        const auto rec = reader.readRecord(*after);
        QVERIFY(rec);
        QCOMPARE(rec->dataName, QStringLiteral("P._vlmctrl._tcp.local"));
        // A question cut inside its type and class is a range error.
        QVERIFY(!DnsPacketReader(packet.left(12 + 6)).skipQuestions(1, 12));
    }

    void truncatedRecordsEndTheSection()
    {
        const QByteArray bytes = fullAnswer(true);
        // Every cut from the bare header onwards must still parse and give at most the five
        // records that were written. One byte less than a header, as tested below the loop, is
        // refused outright.
        for (int cut = 12; cut < bytes.size(); ++cut) {
            const auto msg = DnsPacketReader::parse(bytes.left(cut));
            QVERIFY(msg);
            QVERIFY(msg->answers.size() + msg->additionals.size() <= 5);
        }
        QVERIFY(!DnsPacketReader::parse(bytes.left(11)));
        // A record whose data length runs past the datagram cannot be read.
        QByteArray longData = bytes;
        const auto first = DnsPacketReader(bytes).skipQuestions(1, 12);
        QVERIFY(first);
        const auto owner = DnsPacketReader(bytes).readName(*first);
        QVERIFY(owner);
        // After the owner name come type (2), class (2) and time to live (4), so the data length
        // starts at +8. 0x7F as its high byte claims at least 32512 bytes.
        longData[owner->end + 8] = char(0x7F); // the data length's high byte
        const auto broken = DnsPacketReader::parse(longData);
        QVERIFY(broken);
        QVERIFY(broken->answers.isEmpty());
    }

    // Mutations of real answers: every input ends, and nothing reads outside the datagram
    // (the sanitizer build turns any stray read into a failure).
    void mutatedPacketsNeverHangOrOverrun()
    {
        const QList<QByteArray> seeds = {kResponderAnswer, fullAnswer(true), fullAnswer(false),
                                         DnsPacketWriter::buildQuery(QStringLiteral("_vlmctrl._tcp.local"), DnsType::PTR)};
        // A fixed seed gives the same sequence of mutations on each run, so a failure can be
        // repeated.
        QRandomGenerator rng(20261215);
        QElapsedTimer budget;
        budget.start();
        int runs = 0;
        // Ends after 40000 packets or 3 seconds, whichever comes first. The check after the loop
        // fails if a slow run got through too few to mean anything.
        while (runs < 40000 && budget.elapsed() < 3000) {
            QByteArray p = seeds.at(rng.bounded(int(seeds.size())));
            const int edits = 1 + rng.bounded(6);
            // A truncation at 0 can leave the packet empty, and then there is no position left to
            // edit.
            for (int e = 0; e < edits && !p.isEmpty(); ++e) {
                const int at = rng.bounded(int(p.size()));
                switch (rng.bounded(5)) {
                case 0: p[at] = char(rng.bounded(256)); break;
                // 0xC0 combined with 0 to 63 gives 0xC0 to 0xFF, the values whose two top bits
                // mark a pointer.
                case 1: p[at] = char(0xC0 | rng.bounded(64)); break; // a pointer anywhere
                case 2: p.truncate(at); break;
                case 3: p.insert(at, char(rng.bounded(256))); break;
                default: p[at] = char(quint8(p[at]) ^ (1 << rng.bounded(8))); break;
                }
            }
            const auto msg = DnsPacketReader::parse(p);
            // A damaged packet may be refused as a whole; the checks apply to whatever was
            // accepted.
            if (msg) {
                for (const auto *section : {&msg->answers, &msg->authorities, &msg->additionals})
                    for (const DnsRecord &r : *section)
                        QVERIFY(r.next <= p.size());
            }
            const DnsPacketReader reader(p);
            // Names are also read from offsets where none begins, which reaches states that
            // parse() would not.
            for (int off = 0; off < p.size(); off += 7) {
                // Between two jumps a name can take in at most the whole datagram, so its length
                // is bounded by the packet size times the number of stretches, one more than the
                // jumps allowed.
                if (const auto n = reader.readName(off))
                    QVERIFY(n->end <= p.size() && n->name.size() <= p.size() * (DnsPacketReader::kMaxPointerJumps + 1));
            }
            ++runs;
        }
        QVERIFY(runs > 1000);
    }
};

VH_TEST_CLASS(DnsPacketTest)
#include "dns_packet_test.moc"
