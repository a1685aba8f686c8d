#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <variant>

// A value carried in an FSAPI frame: none, a number, a text or raw bytes.
using FsapiValue = std::variant<std::monostate, qint64, QString, QByteArray>;

inline std::optional<qint64> fsapiInteger(const FsapiValue &value)
{
    if (const auto *n = std::get_if<qint64>(&value))
        return *n;
    return std::nullopt;
}
inline bool fsapiIsNone(const FsapiValue &value) { return std::holds_alternative<std::monostate>(value); }

struct FsapiField {
    FsapiValue value;
};

// One parsed frame from the DAC. Which members are present depends on the kind of frame.
struct FsapiResponse {
    int frameId = 0;
    int status = 0;
    FsapiValue value;
    std::optional<QList<int>> statuses;         // SET reply
    std::optional<quint32> key;                 // LIST_GET_NEXT reply
    std::optional<QList<FsapiField>> fields;    // LIST_GET_NEXT reply
    std::optional<quint32> addr;                // notification
    std::optional<QByteArray> rawData;          // notification
    std::optional<QString> dataType;            // generic reply
};

// The binary frames of the DAC's set-up channel: request builders, the reply parser and the
// node address table. A malformed frame or an unknown node raises std::runtime_error.
class FsapiProtocol {
public:
    static constexpr quint32 kListStartKey = 0xFFFFFFFFu;
    static constexpr quint8 kKindGetReply = 0x80;
    static constexpr quint8 kKindListReply = 0x81;
    static constexpr quint8 kKindSetReply = 0x84;
    static constexpr quint8 kKindNotification = 0xC6;

    struct Node {
        const char *path;
        quint32 address;
    };
    // The 23 rows; two paths share 0x10103000.
    static const QList<Node> &nodeTable();

    static QByteArray buildGetRequest(const QString &path);
    static QByteArray buildSetRequest(const QString &path, const FsapiValue &value, const QString &dataType);
    // Always the Wi-Fi scan list with fields 1 to 3.
    static QByteArray buildGetListRequest(quint32 key);
    // The LIST_GET_NEXT layout with a caller's frame id: fields 1 to fieldCount.
    static QByteArray buildListGetNext(int frameId, quint32 address, quint32 key, int fieldCount);

    static FsapiResponse parseResponse(const QByteArray &bytes);

    static quint32 _getNodeAddress(const QString &path);
    static QByteArray _encodeValueData(const FsapiValue &value, const QString &dataType);
    static FsapiResponse _parseListGetNextResponse(const QByteArray &bytes, int frameId);
    static FsapiValue _decodeValue(const QByteArray &data, const QString &dataType);
    static FsapiValue _decodeValueFromRaw(const QByteArray &bytes);

    // The process-wide frame id: 1..255, then 1 again; never 0, which marks a notification.
    static int nextFrameId();
    // Strict UTF-8, none when the bytes are not valid UTF-8.
    static std::optional<QString> strictUtf8(const QByteArray &bytes);
    // UTF-8, or each byte as one character when the bytes are not valid UTF-8.
    static QString lenientUtf8(const QByteArray &bytes);
    // Two-digit hexadecimal bytes separated by blanks, for the log of received frames.
    static QString hexDump(const QByteArray &bytes);
};
