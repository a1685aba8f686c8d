/*
 * Builds the request frames for the DAC's set-up channel and turns the received bytes back into
 * FsapiResponse records. The request builders for a named node look its address up first, then
 * take a frame id from the shared counter, and write numbers high byte first. On the way back,
 * parseResponse picks a layout by the third byte and the frame's length, and falls back to a
 * generic layout when no specific one fits. The functions keep no state apart from the frame
 * counter, and input they cannot use leaves as a std::runtime_error through fail.
 */
#include "data/services/ble_setup/fsapi_protocol.h"

#include <QtCore/QStringDecoder>

#include <stdexcept>

namespace {

int frameCounter = 0;

[[noreturn]] void fail(const QString &message) { throw std::runtime_error(message.toStdString()); }

// Reads four bytes high byte first, so 10 10 62 21 gives 0x10106221. The caller must have checked
// that at + 3 is inside the array. The cast to quint8 comes before the widening because char may
// be signed, and a byte such as 0x80 would otherwise spread its sign bit over the upper bytes.
quint32 readU32(const QByteArray &bytes, qsizetype at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16)
        | (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

int readU16(const QByteArray &bytes, qsizetype at) { return (int(quint8(bytes[at])) << 8) | int(quint8(bytes[at + 1])); }

void appendU32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// Translates the type byte of a generic reply into the name that _decodeValue compares against.
// "array" and "unknown" have no branch there, so such data is handed on as raw bytes.
QString dataTypeName(int code)
{
    switch (code) {
    case 1: return QStringLiteral("u8");
    case 2: return QStringLiteral("e8");
    case 3: return QStringLiteral("u32");
    case 4: return QStringLiteral("s32");
    case 5: return QStringLiteral("c8");
    case 6: return QStringLiteral("array");
    default: return QStringLiteral("unknown");
    }
}

} // namespace

const QList<FsapiProtocol::Node> &FsapiProtocol::nodeTable()
{
    static const QList<Node> table = {
        {"netRemote.sys.info.friendlyName", 0x10101000},
        {"netRemote.sys.info.version", 0x10102000},
        {"netRemote.sys.info.deviceId", 0x10103000},
        {"netRemote.sys.power", 0x10103000},
        {"netRemote.sys.mode", 0x10104000},
        {"netRemote.sys.caps.validModes", 0x10102100},
        {"netRemote.sys.setup.state", 0x10115010},
        {"netRemote.sys.setup.keyconfirm", 0x10115020},
        {"netRemote.sys.rsa.status", 0x1010A100},
        {"netRemote.sys.rsa.publicKey", 0x1010A200},
        {"netRemote.sys.net.wlan.scan", 0x10106204},
        {"netRemote.sys.net.wlan.scanlist", 0x10106205},
        {"netRemote.sys.net.wlan.ssid", 0x10106208},
        {"netRemote.sys.net.wlan.setSSID", 0x10106209},
        {"netRemote.sys.net.wlan.setPassphrase", 0x10106206},
        {"netRemote.sys.net.wlan.connectionstatus", 0x10106221},
        {"netRemote.sys.net.wlan.rssi", 0x10106223},
        {"netRemote.sys.net.wlan.ip", 0x10106222},
        {"netRemote.sys.net.wlan.interfaceEnable", 0x10106201},
        {"netRemote.sys.net.commitChanges", 0x10106500},
        {"netRemote.play.status", 0x10301000},
        {"netRemote.play.control", 0x10301001},
        {"netRemote.bluetooth.discoverableState", 0x10C01000},
    };
    return table;
}

// The counter starts at 0, so the first id is 1. After 255 the sum 256 wraps to 0, which is
// replaced by 1 at once.
int FsapiProtocol::nextFrameId()
{
    frameCounter = (frameCounter + 1) % 256;
    if (frameCounter == 0)
        frameCounter = 1;
    return frameCounter;
}

// Compares the whole path, case included, and returns the first matching row. The builders call
// this before nextFrameId, so an unknown path throws without using up an id.
quint32 FsapiProtocol::_getNodeAddress(const QString &path)
{
    for (const Node &node : nodeTable()) {
        if (path == QLatin1String(node.path))
            return node.address;
    }
    fail(QStringLiteral("未知的节点路径: ") + path + QStringLiteral("\n请将此节点添加到NODE_ADDRESS_MAP中。\n")
        + QStringLiteral("可以通过查看设备日志或FSAPI文档获取节点地址。"));
}

// Produces the payload without a length; buildSetRequest adds that. Numbers are cut to their width
// rather than rejected: 300 as u8 becomes 0x2C, and -1 as u32 becomes FF FF FF FF. A value whose
// variant type does not fit the data type throws, and so does a type other than u8, e8, u32 and
// c8.
QByteArray FsapiProtocol::_encodeValueData(const FsapiValue &value, const QString &dataType)
{
    const bool oneByte = dataType == QLatin1String("u8") || dataType == QLatin1String("e8");
    if (oneByte || dataType == QLatin1String("u32")) {
        const auto number = fsapiInteger(value);
        if (!number)
            fail(QStringLiteral("Invalid value for data type: ") + dataType);
        QByteArray out;
        if (oneByte)
            out.append(char(*number & 0xFF));
        else
            appendU32(out, quint32(*number & 0xFFFFFFFF));
        return out;
    }
    if (dataType == QLatin1String("c8")) {
        if (const auto *text = std::get_if<QString>(&value))
            return text->toUtf8();
        fail(QStringLiteral("Invalid value for data type: ") + dataType);
    }
    fail(QStringLiteral("Unsupported data type: ") + dataType);
}

// The frame is eight bytes long: 00, the frame id, 00, 01 and the four address bytes.
QByteArray FsapiProtocol::buildGetRequest(const QString &path)
{
    const quint32 address = _getNodeAddress(path);
    QByteArray out;
    out.append(char(0x00)).append(char(nextFrameId())).append(char(0x00)).append(char(0x01));
    appendU32(out, address);
    return out;
}

QByteArray FsapiProtocol::buildSetRequest(const QString &path, const FsapiValue &value, const QString &dataType)
{
    const quint32 address = _getNodeAddress(path);
    const QByteArray data = _encodeValueData(value, dataType);
    // The length field below has two bytes, so a longer payload would be announced with a
    // truncated length.
    if (data.size() > 0xFFFF)
        fail(QStringLiteral("FSAPI value too long: ") + QString::number(data.size()) + QStringLiteral(" bytes"));
    QByteArray out;
    // With the address and the length, the header comes to ten bytes before the data.
    // FsapiService::setNode subtracts the same ten to log a payload's length, so both must change
    // together.
    out.append(char(0x00)).append(char(nextFrameId())).append(char(0x04)).append(char(0x01));
    appendU32(out, address);
    out.append(char(data.size() >> 8)).append(char(data.size() & 0xFF));
    out.append(data);
    return out;
}

// The key names the entry to continue from, with kListStartKey for the first one. For fieldCount 3
// the tail after the key is 03 01 02 03 00 00, which makes a frame of 17 bytes.
QByteArray FsapiProtocol::buildListGetNext(int frameId, quint32 address, quint32 key, int fieldCount)
{
    QByteArray out;
    out.append(char(0x00)).append(char(frameId & 0xFF)).append(char(0x02));
    appendU32(out, address);
    appendU32(out, key);
    out.append(char(fieldCount));
    for (int i = 1; i <= fieldCount; ++i)
        out.append(char(i));
    out.append(char(0x00)).append(char(0x00));
    return out;
}

QByteArray FsapiProtocol::buildGetListRequest(quint32 key)
{
    const quint32 address = _getNodeAddress(QStringLiteral("netRemote.sys.net.wlan.scanlist"));
    return buildListGetNext(nextFrameId(), address, key, 3);
}

// A GET reply carries no type code, so the length decides before text is tried: one byte and four
// bytes are numbers, any other length is text if it is valid UTF-8, and raw bytes if not.
FsapiValue FsapiProtocol::_decodeValueFromRaw(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::monostate{};
    if (bytes.size() == 1)
        return qint64(quint8(bytes[0]));
    if (bytes.size() == 4)
        return qint64(readU32(bytes, 0));
    if (auto text = FsapiProtocol::strictUtf8(bytes))
        return *text;
    return bytes;
}

FsapiValue FsapiProtocol::_decodeValue(const QByteArray &data, const QString &dataType)
{
    if (data.isEmpty())
        return std::monostate{};
    const qsizetype n = data.size();
    if (dataType == QLatin1String("u8") || dataType == QLatin1String("e8")) {
        // In the longer form the value is the fourth byte; a single byte is the value itself. Two
        // or three bytes fit neither form and give none.
        if (n >= 4)
            return qint64(quint8(data[3]));
        if (n == 1)
            return qint64(quint8(data[0]));
        return std::monostate{};
    }
    if (dataType == QLatin1String("u32") || dataType == QLatin1String("s32")) {
        if (n < 4)
            return std::monostate{};
        // These two arrive little-endian, unlike every other number of the protocol.
        const quint32 v = quint32(quint8(data[0])) | (quint32(quint8(data[1])) << 8) | (quint32(quint8(data[2])) << 16)
            | (quint32(quint8(data[3])) << 24);
        if (dataType == QLatin1String("s32"))
            return qint64(qint32(v));
        return qint64(v);
    }
    if (dataType == QLatin1String("c8")) {
        // Two layouts are tried. In the long one the third byte is the length: 00 00 02 41 42
        // gives "AB". In the short one the first byte is the length: 02 41 42 also gives "AB",
        // since three bytes are too few for the long form. If neither length fits the data, all of
        // it is taken as text.
        const int declared = quint8(data[2 < n ? 2 : 0]);
        if (n >= 4 && n >= declared + 3)
            return lenientUtf8(data.mid(3, declared));
        const int shortLength = quint8(data[0]);
        if (shortLength < n) {
            auto text = strictUtf8(data.mid(1, shortLength));
            if (!text)
                fail(QStringLiteral("Invalid FSAPI frame: malformed c8 text"));
            return *text;
        }
        return lenientUtf8(data);
    }
    return data;
}

FsapiResponse FsapiProtocol::_parseListGetNextResponse(const QByteArray &bytes, int frameId)
{
    FsapiResponse r;
    r.frameId = frameId;
    const qsizetype n = bytes.size();
    // Four bytes carry a status and no entry. The start key and an empty field list are filled in
    // so that callers find both members present.
    if (n == 4) {
        r.status = quint8(bytes[3]);
        r.key = kListStartKey;
        r.fields = QList<FsapiField>();
        return r;
    }
    if (n < 9)
        fail(QStringLiteral("Invalid LIST_GET_NEXT response: incomplete (") + QString::number(n)
            + QStringLiteral(" bytes, expected ≥9)"));
    r.status = quint8(bytes[3]);
    r.key = readU32(bytes, 4);
    QList<FsapiField> fields;
    // Status 1 is what the list walkers in FsapiService take as the end of the list, so no fields
    // are read for it.
    if (r.status != 1) {
        const int count = quint8(bytes[8]);
        qsizetype at = 9;
        for (int i = 0; i < count; ++i) {
            // The count comes from the DAC and may promise more than the frame holds. Reading
            // stops at the first incomplete field and keeps the complete ones before it.
            if (n - at < 2)
                break;
            const int length = readU16(bytes, at);
            at += 2;
            if (n - at < length)
                break;
            const QByteArray field = bytes.mid(at, length);
            // A one-byte field becomes a number even where it is meant as text, which is why
            // _decodeSsid also accepts numbers.
            fields.append(FsapiField{length == 1 ? FsapiValue(qint64(quint8(field[0]))) : FsapiValue(field)});
            at += length;
        }
    }
    r.fields = fields;
    return r;
}

FsapiResponse FsapiProtocol::parseResponse(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    if (n == 0)
        fail(QStringLiteral("Invalid FSAPI frame: empty data"));
    if (quint8(bytes[0]) != 0x00)
        fail(QStringLiteral("Invalid FSAPI frame: wrong start byte (expected 0x0, got 0x")
            + QString::number(quint8(bytes[0]), 16) + u')');
    if (n < 3)
        fail(QStringLiteral("Invalid FSAPI frame: too short (") + QString::number(n) + QStringLiteral(" bytes)"));
    const int frameId = quint8(bytes[1]);
    const quint8 kind = quint8(bytes[2]);
    const bool known = kind == kKindGetReply || kind == kKindListReply || kind == kKindSetReply || kind == kKindNotification;
    // For an unlisted kind, the kind byte itself serves as the status, so a frame with kind 0x05
    // reports status 5.
    const int genericStatus = known ? 0 : kind;

    if (kind == kKindListReply && n >= 4)
        return _parseListGetNextResponse(bytes, frameId);

    FsapiResponse r;
    r.frameId = frameId;
    if (kind == kKindSetReply && n >= 4) {
        QList<int> statuses;
        const int count = quint8(bytes[3]);
        for (qsizetype i = 4; i < n && statuses.size() < count; ++i)
            statuses.append(quint8(bytes[i]));
        r.status = 0;
        // One failed item fails the whole reply: statuses 0, 3, 5 give status 3, the first that is
        // not zero.
        for (int s : statuses) {
            if (s != 0) {
                r.status = s;
                break;
            }
        }
        r.statuses = statuses;
        return r;
    }
    if (kind == kKindGetReply && n >= 7) {
        if (quint8(bytes[3]) == 0) {
            // 128 is set here rather than read from the frame. It marks a GET reply with a zero
            // count byte or, below, one shorter than its announced length, so that getNode refuses
            // it.
            r.status = 128;
        } else if (quint8(bytes[4]) != 0) {
            r.status = quint8(bytes[4]);
        } else {
            const int length = readU16(bytes, 5);
            if (n >= 7 + length) {
                r.status = 0;
                r.value = _decodeValueFromRaw(bytes.mid(7, length));
            } else {
                r.status = 128;
            }
        }
        return r;
    }
    // Both the zero id and the kind must match. The payload starts at byte 7, and the length of
    // eight guarantees at least one byte of it.
    if (frameId == 0 && kind == kKindNotification && n >= 8) {
        r.addr = readU32(bytes, 3);
        const QByteArray raw = bytes.mid(7);
        r.rawData = raw;
        if (raw.size() == 1)
            r.value = qint64(quint8(raw[0]));
        else if (raw.size() == 4)
            r.value = qint64(readU32(raw, 0));
        else
            r.value = raw;
        r.status = 0;
        return r;
    }
    r.status = genericStatus;
    if (n >= 6) {
        r.dataType = dataTypeName(quint8(bytes[3]));
        r.value = _decodeValue(bytes.mid(4), *r.dataType);
    } else if (n >= 4) {
        r.value = qint64(quint8(bytes[3]));
    }
    return r;
}

std::optional<QString> FsapiProtocol::strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens when the result is turned into a QString, so hasError means something
    // only after this line. The Stateless flag makes a sequence cut off at the end count as an
    // error instead of being held back for a next call.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString FsapiProtocol::lenientUtf8(const QByteArray &bytes)
{
    if (auto text = strictUtf8(bytes))
        return *text;
    return QString::fromLatin1(bytes);
}

QString FsapiProtocol::hexDump(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}
