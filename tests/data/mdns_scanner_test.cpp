/*
 * Tests the parsing, presence and merge rules of the scanners without any network. Packets are
 * built by answer() or given as bytes, records come from rec(), and both go straight into the
 * scanners' underscore methods, with no scan ever started. Time is a local variable read through
 * setClock(), so a test moves it and then calls _checkDeviceTimeouts() itself. Callbacks append
 * short texts to an event list, which lets a test check which notifications came and in what
 * order.
 */
#include "data/services/custom_mdns_scanner.h"
#include "data/services/dual_mdns_scanner.h"
#include "data/services/mdns_device_scanner.h"

#include "dns_record_writer.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

namespace {

const QString kType = QStringLiteral("_vlmctrl._tcp.local");

// A stock responder's answer: PTR in the answers, SRV (port 5000) only in the additional records.
const QByteArray kResponderAnswer = QByteArray::fromHex(
    "000084000000000100000004085f766c6d6374726c045f746370056c6f63616c00000c00010000119400110e4b"
    "69746368656e20506c61796572c00c0e6b69746368656e2d706c61796572c01a000180010000007800047f0000"
    "01c02b00108001000011940032136465766963655f6d6f64656c3d56582d32303009736e3d534e303030321363"
    "6f6d6d6f6e5f69703d3132372e302e302e31c03c002f800100001194000ac03c0000000400000008c02b002180"
    "01000000780008000000001388c03c");

// Builds a response with one PTR and, if asked, one SRV. The SRV belongs to "anything.local", not
// to the instance, and its port is still expected from the parser. Flags 0x8400 mark an
// authoritative response. Without compression names are written out in full, so a test can insert
// bytes without breaking pointers.
QByteArray answer(bool withSrv, int port = 5001, quint16 flags = 0x8400, bool compress = true)
{
    DnsRecordWriter w(0, flags);
    w.setCompression(compress);
    w.addPtr(DnsPacketWriter::Section::Answer, kType, 120, QStringLiteral("Living room._vlmctrl._tcp.local"));
    if (withSrv)
        w.addSrv(DnsPacketWriter::Section::Answer, QStringLiteral("anything.local"), 120, 0, 0, quint16(port), QStringLiteral("h.local"));
    return w.data();
}

// Name is always "P" and hostName repeats the address, so two records differ only in what a test
// passes or changes afterwards.
ServiceInfo rec(const QString &address, std::optional<QString> sn, const QDateTime &seen, bool online = true,
                std::optional<QString> model = std::nullopt, qint64 port = 5000)
{
    return ServiceInfo{.name = QStringLiteral("P"), .hostName = address, .address = address, .port = port,
                       .model = std::move(model), .sn = std::move(sn), .lastSeen = seen, .isOnline = online};
}

} // namespace

class MdnsScannerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rawQueryAndParsing()
    {
        // 12 bytes of header, 21 of name (9 for _vlmctrl, 5 for _tcp, 6 for local, each with its
        // length byte, and 1 for the end) and 4 of type and class make 37.
        QCOMPARE(CustomMdnsScanner::buildMdnsPtrQuery(kType).size(), 37);
        auto a = CustomMdnsScanner::_parseResponse(answer(true), kType);
        QVERIFY(a);
        QCOMPARE(a->instanceName, QStringLiteral("Living room._vlmctrl._tcp.local"));
        QCOMPARE(a->port, 5001);
        // With no SRV in the packet the port falls back to 5000. The packet above uses 5001 so
        // that a port that was really read can be told from the fallback.
        QCOMPARE(CustomMdnsScanner::_parseResponse(answer(false), kType)->port, 5000);
        QCOMPARE(CustomMdnsScanner::_parseResponse(kResponderAnswer, kType)->port, 5000);
        // Flags of zero leave the response bit clear, so the packet is dropped although it carries
        // a matching PTR.
        QVERIFY(!CustomMdnsScanner::_parseResponse(answer(true, 5001, 0x0000), kType)); // a question
        QVERIFY(!CustomMdnsScanner::_parseResponse(DnsRecordWriter(0, 0x8400).data(), kType)); // no answers
        // One byte short of the 12-byte DNS header.
        QVERIFY(!CustomMdnsScanner::_parseResponse(answer(true).left(11), kType));
        // A PTR for another type gives nothing.
        DnsRecordWriter other(0, 0x8400);
        other.addPtr(DnsPacketWriter::Section::Answer, QStringLiteral("_http._tcp.local"), 1, QStringLiteral("x._http._tcp.local"));
        QVERIFY(!CustomMdnsScanner::_parseResponse(other.data(), kType));
        // A question whose name ends in a pointer: the answers start after its type and class.
        const QByteArray body = answer(true, 5001, 0x8400, false);
        // The header is copied alone and its question count, the 16-bit field at bytes 4 and 5,
        // becomes 1. The body was built without compression because the 8 bytes inserted next
        // would shift the target of any pointer in it.
        QByteArray withQuestion = body.left(12);
        withQuestion[5] = 1;
        // "x" and a pointer forward to the PTR owner name right after the question.
        withQuestion += QByteArray::fromHex("0178c014000c0001") + body.mid(12);
        // The question starts at 12, its name ends with the pointer at 14 and 15, and type and
        // class fill 16 to 19, so the answer starts at 20, which is also where the pointer (0x14)
        // leads. A parser that went on reading from the pointer's target would skip past the PTR's
        // owner name and lose the answer.
        const auto q = CustomMdnsScanner::_parseResponse(withQuestion, kType);
        QVERIFY(q);
        QCOMPARE(q->port, 5001);
    }

    void rawPresenceRules()
    {
        qint64 now = 0;
        QStringList events;
        CustomMdnsScanner scanner([&](const ServiceInfo &d) { events << QStringLiteral("found ") + d.name; },
                                  [&](const ServiceInfo &d) { events << QStringLiteral("lost ") + d.name; },
                                  [&](const QList<ServiceInfo> &l) { events << QStringLiteral("changed %1").arg(l.size()); }, kType);
        // Installed before the first datagram, so that all times come from the local variable, in
        // milliseconds. The lambda reads it by reference, and every later assignment moves the
        // scanner's clock.
        scanner.setClock([&] { return now; });
        scanner._handleDatagram(answer(true, 5000), QStringLiteral("10.0.0.5"));
        scanner._handleDatagram(answer(true, 5001), QStringLiteral("10.0.0.5")); // another port: a second device
        scanner._addDiscoveredDevice(QStringLiteral("10.0.0.6"), QStringLiteral("Quiet"), 5000);
        QCOMPARE(scanner.discoveredDevices().size(), 3);
        QCOMPARE(scanner.discoveredDevices()[0].name, QStringLiteral("Living room"));
        // The host name is made from the sender's address, not from the SRV target "h.local".
        QCOMPARE(scanner.discoveredDevices()[0].hostName, QStringLiteral("10.0.0.5.local"));
        events.clear();

        // The first two are heard every 5 s; the quiet one goes offline after 35 s, is removed after 65 s.
        for (now = 5000; now <= 35000; now += 5000) {
            scanner._addDiscoveredDevice(QStringLiteral("10.0.0.5"), QStringLiteral("Living room"), 5000);
            scanner._addDiscoveredDevice(QStringLiteral("10.0.0.5"), QStringLiteral("Living room"), 5001);
        }
        // The loop leaves now at 40000: the quiet device was last heard 40 s ago, the other two 5
        // s ago.
        scanner._checkDeviceTimeouts();
        // The exact comparison also shows that hearing known devices again raised no event, and
        // that going offline reports "lost" without a changed list.
        QCOMPARE(events, QStringList{QStringLiteral("lost Quiet")});
        QVERIFY(!scanner.discoveredDevices()[2].isOnline);

        // Back again: the changed list only, and the first name is kept.
        scanner._addDiscoveredDevice(QStringLiteral("10.0.0.6"), QStringLiteral("Renamed"), 5000);
        QCOMPARE(events.last(), QStringLiteral("changed 3"));
        QVERIFY(scanner.discoveredDevices()[2].isOnline);
        QCOMPARE(scanner.discoveredDevices()[2].name, QStringLiteral("Quiet"));

        events.clear();
        now = 35000 + 65001;
        scanner._checkDeviceTimeouts();
        QCOMPARE(events.count(QStringLiteral("changed 0")), 1);
        // One check takes all three from online to removed, and each must still be reported lost
        // on the way out.
        QCOMPARE(events.filter(QStringLiteral("lost")).size(), 3);
        QVERIFY(scanner.discoveredDevices().isEmpty());
    }

    void txtAndAddressRules()
    {
        // Four lines give three entries: "flag" has no equals sign and is dropped. The split is at
        // the first equals sign only, so "note" keeps "a=b", and the spaces around "abc" are
        // trimmed.
        const auto attrs = MdnsDeviceScanner::_parseTxt(QStringLiteral("device_model=X1\nsn= abc \nnote=a=b\nflag"));
        QCOMPARE(attrs.size(), 3);
        QCOMPARE(attrs.value(QStringLiteral("device_model")), QStringLiteral("X1"));
        QCOMPARE(attrs.value(QStringLiteral("sn")), QStringLiteral("abc"));
        QCOMPARE(attrs.value(QStringLiteral("note")), QStringLiteral("a=b"));

        using S = MdnsDeviceScanner;
        const QString packet = QStringLiteral("10.1.1.1");
        // commonIp comes before common_ip, and the packet's address is the last resort.
        QCOMPARE(S::_resolveDeviceAddress(packet, {{"commonIp", "192.168.1.9"}, {"common_ip", "10.0.0.9"}}), QStringLiteral("192.168.1.9"));
        // A commonIp that does not look like an address leads straight to the packet address;
        // common_ip is not tried after it.
        QCOMPARE(S::_resolveDeviceAddress(packet, {{"commonIp", "n/a"}, {"common_ip", "10.0.0.9"}}), packet);
        QCOMPARE(S::_resolveDeviceAddress(packet, {{"common_ip", "10.0.0.9"}}), QStringLiteral("10.0.0.9"));
        // The value only has to look like a dotted address; the range of its numbers is not
        // checked.
        QCOMPARE(S::_resolveDeviceAddress(packet, {{"commonIp", "999.1.1.1"}}), QStringLiteral("999.1.1.1"));
        QCOMPARE(S::_extractServiceName(QStringLiteral("Living room._vlmctrl._tcp.local")), QStringLiteral("Living room"));
        // Cutting at the first dot would leave an empty name here, so the full text is kept.
        QCOMPARE(S::_extractServiceName(QStringLiteral(".odd")), QStringLiteral(".odd"));
    }

    void libraryAddOrUpdate()
    {
        qint64 now = 0;
        QStringList events;
        // The lost callback comes last, after the service type, unlike in the raw scanner, where
        // it is the second argument.
        MdnsDeviceScanner scanner([&](const ServiceInfo &d) { events << QStringLiteral("found ") + d.name; },
                                  [&](const QList<ServiceInfo> &l) { events << QStringLiteral("changed %1").arg(l.size()); },
                                  ServiceInfo::kServiceType, [&](const ServiceInfo &d) { events << QStringLiteral("lost ") + d.name; });
        scanner.setClock([&] { return now; });
        const QDateTime t0 = QDateTime::currentDateTime();
        ServiceInfo a = rec(QStringLiteral("10.0.0.5"), QStringLiteral("SN1"), t0);
        a.name = QStringLiteral("Old");
        scanner._addOrUpdateDevice(a);
        ServiceInfo moved = a;
        moved.port = 5002;
        moved.name = QStringLiteral("NewPort");
        scanner._addOrUpdateDevice(moved); // same address, new port: replaced, no found
        QCOMPARE(events, (QStringList{QStringLiteral("found Old"), QStringLiteral("changed 1"), QStringLiteral("changed 1")}));
        QCOMPARE(scanner.discoveredDevices()[0].port, qint64(5002));

        events.clear();
        // Exactly 35000 after the adds at 0, and the device is expected to be lost, so the limit
        // itself already counts as offline. The age follows the installed clock; lastSeen holds
        // real time here.
        now = 35000;
        scanner._checkDeviceTimeouts();
        QCOMPARE(events, (QStringList{QStringLiteral("lost NewPort"), QStringLiteral("changed 1")}));
        QCOMPARE(scanner.discoveredDevices().size(), 1); // never removed
        events.clear();
        ServiceInfo again = moved;
        again.name = QStringLiteral("Again");
        scanner._addOrUpdateDevice(again);
        QCOMPARE(events.first(), QStringLiteral("found NewPort")); // the old record, back online
        QVERIFY(scanner.discoveredDevices()[0].isOnline);
    }

    void mergeKeysAndRules()
    {
        const QDateTime t0 = QDateTime::currentDateTime();
        const QDateTime t1 = t0.addSecs(1);
        using D = DualMdnsScanner;
        // The serial number wins over the address. It is trimmed but keeps its case, so " abC "
        // gives "sn:abC".
        QCOMPARE(D::_deviceKey(rec(QStringLiteral(" 1.2.3.4 "), QStringLiteral(" abC "), t0)), std::optional<QString>(QStringLiteral("sn:abC")));
        // A blank serial counts as none, and the key falls back to the trimmed address. With both
        // blank there is no key at all.
        QCOMPARE(D::_deviceKey(rec(QStringLiteral(" 1.2.3.4 "), QStringLiteral(" "), t0)), std::optional<QString>(QStringLiteral("ip:1.2.3.4")));
        QVERIFY(!D::_deviceKey(rec(QStringLiteral(" "), std::nullopt, t0)));

        // Library SN record and raw SN-less record at one address: one record under sn:, later lastSeen, online.
        const ServiceInfo lib = rec(QStringLiteral("192.168.1.5"), QStringLiteral("ABC"), t0, false, QStringLiteral("X1"));
        const ServiceInfo raw = rec(QStringLiteral("192.168.1.5"), std::nullopt, t1, true);
        // The library list goes first, the raw list second. The library record is offline at t0
        // and the raw one online at t1, so the result shows that the later time and the online
        // state win, while serial and model survive from the library side.
        auto merged = D::mergeLists({lib}, {raw});
        QCOMPARE(merged.size(), size_t(1));
        QCOMPARE(merged[0].first, QStringLiteral("sn:ABC"));
        QCOMPARE(merged[0].second.lastSeen, t1);
        QVERIFY(merged[0].second.isOnline);
        QCOMPARE(merged[0].second.model, std::optional<QString>(QStringLiteral("X1")));

        // Raw first, then the library with an SN: the ip: record gives way to the sn: record.
        const auto before = D::mergeLists({}, {raw});
        QCOMPARE(before[0].first, QStringLiteral("ip:192.168.1.5"));
        // Both lists hold one record at the same address, so comparing sizes or addresses would
        // miss this change.
        QVERIFY(D::_hasDeviceListChanged(before, merged));

        // Only lastSeen moved: no change.
        ServiceInfo later = raw;
        later.lastSeen = t1.addSecs(5);
        // lastSeen moves whenever a device is heard again; counting it as a change would report an
        // unchanged list over and over.
        QVERIFY(!D::_hasDeviceListChanged(D::mergeLists({}, {raw}), D::mergeLists({}, {later})));
        ServiceInfo renamed = raw;
        renamed.name = QStringLiteral("Other");
        QVERIFY(D::_hasDeviceListChanged(D::mergeLists({}, {raw}), D::mergeLists({}, {renamed})));

        QVERIFY(D::_isPermissionError(QStringLiteral("SocketException: Permission denied")));
        QVERIFY(!D::_isPermissionError(QStringLiteral("Address in use")));
        // Both temporaries live until the end of the full expression, so this compares two locks
        // that exist at the same time.
        QVERIFY(MdnsMulticastLock().identifier() != MdnsMulticastLock().identifier());
    }
};

VH_TEST_CLASS(MdnsScannerTest)
#include "mdns_scanner_test.moc"
