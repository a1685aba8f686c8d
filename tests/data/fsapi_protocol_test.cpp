#include "data/services/ble_setup/fsapi_protocol.h"

#include "support/test_registry.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

namespace {

// The frames, written from the DAC's side with Python's struct: requests as the DAC expects them
// (ids handed in), replies as the DAC sends them.
const char *kFrameTable = R"PY(
import json, struct, sys
ids = json.loads(sys.stdin.read())
t = {}
t['get_ip'] = struct.pack('>BBBBI', 0, 7, 0, 1, 0x10106222)
t['set_scan_u8'] = struct.pack('>BBBBIHB', 0, ids['set_scan_u8'], 4, 1, 0x10106204, 1, 1)
t['set_scan_u32'] = struct.pack('>BBBBIHI', 0, ids['set_scan_u32'], 4, 1, 0x10106204, 4, 1)
t['set_ab_c8'] = struct.pack('>BBBBIH', 0, ids['set_ab_c8'], 4, 1, 0x10106209, 2) + b'ab'
t['list_first'] = struct.pack('>BBBIIB3BBB', 0, ids['list_first'], 2, 0x10106205, 0xFFFFFFFF, 3, 1, 2, 3, 0, 0)
t['modes_19'] = struct.pack('>BBBIIB5BBB', 0, 100, 2, 0x10102100, 0xFFFFFFFF, 5, 1, 2, 3, 4, 5, 0, 0)
t['get_300'] = struct.pack('>BBBBBHI', 0, 9, 0x80, 1, 0, 4, 300)
t['get_status5'] = struct.pack('>BBBBBHI', 0, 9, 0x80, 1, 5, 4, 300)
t['get_count0'] = struct.pack('>BBBBBHI', 0, 9, 0x80, 0, 0, 4, 300)
t['get_short'] = struct.pack('>BBBBBH', 0, 9, 0x80, 1, 0, 4) + b'\x01'
t['get_text'] = struct.pack('>BBBBBH', 0, 9, 0x80, 1, 0, 5) + 'Héllo'.encode()[:5]
t['get_4'] = struct.pack('>BBBB', 0, 9, 0x80, 0x2a)
t['get_5'] = struct.pack('>BBBBB', 0, 9, 0x80, 0x2a, 0)
t['get_6'] = struct.pack('>BBBBBB', 0, 9, 0x80, 1, 0, 0)
t['set_two'] = struct.pack('>BBBBBB', 0, 9, 0x84, 2, 0, 3)
t['set_none'] = struct.pack('>BBBB', 0, 9, 0x84, 0)
t['list_4'] = struct.pack('>BBBB', 0, 9, 0x81, 1)
t['list_7'] = struct.pack('>BBBBHB', 0, 9, 0x81, 0, 0, 1)
t['list_end9'] = struct.pack('>BBBBIB', 0, 9, 0x81, 1, 42, 0)
t['list_item'] = struct.pack('>BBBBIBH4sHBH0s', 0, 9, 0x81, 0, 7, 3, 4, b'Home', 1, 2, 0, b'')
t['list_overcount'] = struct.pack('>BBBBIBH2sH', 0, 9, 0x81, 0, 8, 3, 2, b'ok', 9) + b'abc'
t['notify_status'] = struct.pack('>BBBIB', 0, 0, 0xC6, 0x10106221, 2)
t['notify_u32'] = struct.pack('>BBBII', 0, 0, 0xC6, 0x10106222, 0x0101A8C0)
t['c6_7'] = struct.pack('>BBBI', 0, 0, 0xC6, 0x10106221)
t['c6_id5'] = struct.pack('>BBBIB', 0, 5, 0xC6, 0x10106221, 2)
t['generic_u32'] = struct.pack('>BBBB', 0, 9, 0x10, 3) + struct.pack('<I', 0x01020304)
t['generic_s32'] = struct.pack('>BBBB', 0, 9, 0x10, 4) + struct.pack('<i', -2)
t['generic_u8'] = struct.pack('>BBBBBBBB', 0, 9, 0x10, 1, 0, 0, 0, 7)
t['generic_c8'] = struct.pack('>BBBBBBB', 0, 9, 0x10, 5, 0, 0, 2) + b'hi'
t['generic_c8_short'] = struct.pack('>BBBBB', 0, 9, 0x10, 5, 2) + b'ok'
t['generic_c8_bad'] = struct.pack('>BBBBB', 0, 9, 0x10, 5, 1) + b'\xff\x00'
t['generic_array'] = struct.pack('>BBBBBB', 0, 9, 0x10, 6, 0xAB, 0xCD)
t['wrong_start'] = struct.pack('>BBB', 1, 9, 0x80)
t['too_short'] = struct.pack('>BB', 0, 9)
print(json.dumps({k: v.hex() for k, v in t.items()}))
)PY";


std::map<std::string, QByteArray> frameTable(const nlohmann::json &ids)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kFrameTable)});
    python.waitForStarted(10000);
    python.write(QByteArray::fromStdString(ids.dump()));
    python.closeWriteChannel();
    python.waitForFinished(30000);
    std::map<std::string, QByteArray> out;
    const auto table = nlohmann::json::parse(python.readAllStandardOutput().toStdString(), nullptr, false);
    if (table.is_discarded())
        return out;
    for (const auto &[name, hex] : table.items())
        out[name] = QByteArray::fromHex(QByteArray::fromStdString(hex.get<std::string>()));
    return out;
}

QString parseError(const QByteArray &frame)
{
    try {
        FsapiProtocol::parseResponse(frame);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

QByteArray bytesOf(const FsapiValue &v) { return std::get_if<QByteArray>(&v) ? *std::get_if<QByteArray>(&v) : QByteArray(); }

} // namespace

class FsapiProtocolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nodeTableHoldsTheTwentyThreeRows()
    {
        QCOMPARE(FsapiProtocol::nodeTable().size(), 23);
        QCOMPARE(FsapiProtocol::_getNodeAddress(QStringLiteral("netRemote.sys.info.deviceId")), 0x10103000u);
        QCOMPARE(FsapiProtocol::_getNodeAddress(QStringLiteral("netRemote.sys.power")), 0x10103000u);
        QCOMPARE(FsapiProtocol::_getNodeAddress(QStringLiteral("netRemote.bluetooth.discoverableState")), 0x10C01000u);
        try {
            FsapiProtocol::buildGetRequest(QStringLiteral("netRemote.sys.nothing"));
            QFAIL("an unknown path was accepted");
        } catch (const std::exception &e) {
            QVERIFY(QString::fromUtf8(e.what()).startsWith(QStringLiteral("未知的节点路径: netRemote.sys.nothing\n请将此节点添加到NODE_ADDRESS_MAP中。")));
        }
    }

    void frameIdsSkipZero()
    {
        int id = FsapiProtocol::nextFrameId();
        while (id != 255)
            id = FsapiProtocol::nextFrameId();
        QCOMPARE(FsapiProtocol::nextFrameId(), 1);
        QCOMPARE(quint8(FsapiProtocol::buildGetRequest(QStringLiteral("netRemote.sys.mode"))[1]), quint8(2));
    }

    void framesMatchTheDacsLayout()
    {
        // The GET of the IP node with id 7.
        int id = FsapiProtocol::nextFrameId();
        while (id != 6)
            id = FsapiProtocol::nextFrameId();
        const QByteArray getIp = FsapiProtocol::buildGetRequest(QStringLiteral("netRemote.sys.net.wlan.ip"));
        const QByteArray scanU8 = FsapiProtocol::buildSetRequest(QStringLiteral("netRemote.sys.net.wlan.scan"), qint64(1), QStringLiteral("u8"));
        const QByteArray scanU32 = FsapiProtocol::buildSetRequest(QStringLiteral("netRemote.sys.net.wlan.scan"), qint64(1), QStringLiteral("u32"));
        const QByteArray ab = FsapiProtocol::buildSetRequest(QStringLiteral("netRemote.sys.net.wlan.setSSID"), QStringLiteral("ab"), QStringLiteral("c8"));
        const QByteArray first = FsapiProtocol::buildGetListRequest(FsapiProtocol::kListStartKey);
        const nlohmann::json ids = {{"set_scan_u8", quint8(scanU8[1])}, {"set_scan_u32", quint8(scanU32[1])},
            {"set_ab_c8", quint8(ab[1])}, {"list_first", quint8(first[1])}};
        const auto t = frameTable(ids);
        QVERIFY2(!t.empty(), "Python's struct table did not come");
        QCOMPARE(getIp, t.at("get_ip"));
        QCOMPARE(scanU8, t.at("set_scan_u8"));
        QCOMPARE(scanU32, t.at("set_scan_u32"));
        QCOMPARE(ab, t.at("set_ab_c8"));
        QCOMPARE(first.size(), 17);
        QCOMPARE(first, t.at("list_first"));
        QCOMPARE(FsapiProtocol::buildListGetNext(100, 0x10102100, FsapiProtocol::kListStartKey, 5), t.at("modes_19"));
        try {
            FsapiProtocol::_encodeValueData(qint64(1), QStringLiteral("U8"));
            QFAIL("an unknown type was accepted");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unsupported data type: U8"));
        }

        // Replies.
        const auto parse = [&](const char *name) { return FsapiProtocol::parseResponse(t.at(name)); };
        FsapiResponse r = parse("get_300");
        QCOMPARE(r.frameId, 9);
        QCOMPARE(r.status, 0);
        QCOMPARE(fsapiInteger(r.value), std::optional<qint64>(300));
        r = parse("get_status5");
        QCOMPARE(r.status, 5);
        QVERIFY(fsapiIsNone(r.value));
        QCOMPARE(parse("get_count0").status, 128);
        r = parse("get_short");
        QCOMPARE(r.status, 128);
        QVERIFY(fsapiIsNone(r.value));
        QCOMPARE(std::get<QString>(parse("get_text").value), QStringLiteral("Héll"));
        for (const char *name : {"get_4", "get_5"}) {
            r = parse(name);
            QCOMPARE(r.status, 0);
            QCOMPARE(fsapiInteger(r.value), std::optional<qint64>(0x2a));
            QVERIFY(!r.dataType);
        }
        r = parse("get_6");
        QCOMPARE(r.dataType, std::optional<QString>(QStringLiteral("u8")));
        QVERIFY(fsapiIsNone(r.value));
        r = parse("set_two");
        QCOMPARE(r.status, 3);
        QCOMPARE(r.statuses, std::optional<QList<int>>(QList<int>{0, 3}));
        r = parse("set_none");
        QCOMPARE(r.status, 0);
        QCOMPARE(r.statuses, std::optional<QList<int>>(QList<int>{}));
        r = parse("list_4");
        QCOMPARE(r.status, 1);
        QCOMPARE(r.key, std::optional<quint32>(0xFFFFFFFFu));
        QVERIFY(r.fields && r.fields->isEmpty());
        QCOMPARE(parseError(t.at("list_7")), QStringLiteral("Invalid LIST_GET_NEXT response: incomplete (7 bytes, expected ≥9)"));
        r = parse("list_end9");
        QCOMPARE(r.status, 1);
        QCOMPARE(r.key, std::optional<quint32>(42));
        QVERIFY(r.fields->isEmpty());
        r = parse("list_item");
        QCOMPARE(r.key, std::optional<quint32>(7));
        QCOMPARE(r.fields->size(), 3);
        QCOMPARE(bytesOf(r.fields->at(0).value), QByteArray("Home"));
        QCOMPARE(fsapiInteger(r.fields->at(1).value), std::optional<qint64>(2));
        QVERIFY(std::holds_alternative<QByteArray>(r.fields->at(2).value));
        r = parse("list_overcount");
        QCOMPARE(r.fields->size(), 1);
        QCOMPARE(bytesOf(r.fields->at(0).value), QByteArray("ok"));
        r = parse("notify_status");
        QCOMPARE(r.frameId, 0);
        QCOMPARE(r.addr, std::optional<quint32>(0x10106221));
        QCOMPARE(fsapiInteger(r.value), std::optional<qint64>(2));
        QCOMPARE(r.rawData, std::optional<QByteArray>(QByteArray(1, 2)));
        QCOMPARE(fsapiInteger(parse("notify_u32").value), std::optional<qint64>(0x0101A8C0));
        for (const char *name : {"c6_7", "c6_id5"}) {
            r = parse(name);
            QVERIFY2(!r.addr, name);
            QVERIFY(r.dataType.has_value());
        }
        QCOMPARE(fsapiInteger(parse("generic_u32").value), std::optional<qint64>(0x01020304));
        QCOMPARE(parse("generic_u32").status, 0x10);
        QCOMPARE(fsapiInteger(parse("generic_s32").value), std::optional<qint64>(-2));
        QCOMPARE(fsapiInteger(parse("generic_u8").value), std::optional<qint64>(7));
        QCOMPARE(std::get<QString>(parse("generic_c8").value), QStringLiteral("hi"));
        QCOMPARE(std::get<QString>(parse("generic_c8_short").value), QStringLiteral("ok"));
        QVERIFY(!parseError(t.at("generic_c8_bad")).isEmpty());
        QCOMPARE(bytesOf(parse("generic_array").value), QByteArray::fromHex("abcd"));
        QCOMPARE(parseError(t.at("wrong_start")), QStringLiteral("Invalid FSAPI frame: wrong start byte (expected 0x0, got 0x1)"));
        QCOMPARE(parseError(t.at("too_short")), QStringLiteral("Invalid FSAPI frame: too short (2 bytes)"));
        QCOMPARE(parseError(QByteArray()), QStringLiteral("Invalid FSAPI frame: empty data"));
    }

    void rawValuesDecodeByLength()
    {
        // A four-character text reads as a number: the DAC's frames carry no type.
        QCOMPARE(fsapiInteger(FsapiProtocol::_decodeValueFromRaw("abcd")), std::optional<qint64>(0x61626364));
        QCOMPARE(std::get<QString>(FsapiProtocol::_decodeValueFromRaw("abcde")), QStringLiteral("abcde"));
        QCOMPARE(bytesOf(FsapiProtocol::_decodeValueFromRaw(QByteArray::fromHex("ff00ff"))), QByteArray::fromHex("ff00ff"));
        QVERIFY(fsapiIsNone(FsapiProtocol::_decodeValueFromRaw(QByteArray())));
    }
};

VH_TEST_CLASS(FsapiProtocolTest)
#include "fsapi_protocol_test.moc"
