/*
 * Builds volume commands and decodes the DAC's reports, whose first byte tells the kind. type maps
 * that byte to a kind, and each accessor returns none unless the kind and the rest of the bytes
 * fit. Format and port reports go back through asVariant to the parsers of their own classes,
 * while identity and volume are decoded here. isValidReport runs the accessor of the kind, so a
 * known first byte alone is not enough.
 */
#include "data/models/dac_tunnel_message.h"

#include "data/models/dac_byte_reader.h"

#include <cmath>

namespace {

QString hexByte(int byte)
{
    // Only the digits are upper-cased, not the prefix: 10 gives "0x0A".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString toString(DacTunnelCommandType type)
{
    // The table is indexed by the enum value, so its order must follow the enum.
    static const char *const names[] = {"audioFormat", "outputPort", "identity", "volume", "unknown"};
    return QStringLiteral("DacTunnelCommandType.") + QLatin1String(names[int(type)]);
}

int DacTunnelMessage::protocolVolumeFromPercent(double fraction)
{
    // NaN fails every comparison and would slip through the bounds below; as 0 it becomes the
    // quietest value, 600.
    if (std::isnan(fraction))
        fraction = 0.0;
    fraction = qBound(0.0, fraction, 1.0);
    // std::round rounds half away from zero.
    const double raw = std::round((1.0 - fraction) * kMaxProtocolVolume);
    const double clamped = qBound(0.0, raw, double(kMaxProtocolVolume));
    // Snaps to multiples of 5, half a decibel each: a fraction of 0.33 gives 402, then 400.
    const double snapped = std::round(clamped / 5.0) * 5.0;
    return int(qBound(0.0, snapped, double(kMaxProtocolVolume)));
}

DacTunnelMessage DacTunnelMessage::buildVolumeFromPercent(double fraction)
{
    const int raw = protocolVolumeFromPercent(fraction);
    // The value exceeds one byte, so it goes high byte first: 300 is sent as 4,1,44.
    return DacTunnelMessage({4, (raw >> 8) & 0xff, raw & 0xff});
}

std::optional<QList<int>> DacTunnelMessage::bytesFromRaw(const QVariant &value)
{
    return DacByteReader::tunnelBytes(value);
}

bool DacTunnelMessage::matchesNode(const QString &node)
{
    const QString key = node.trimmed().toLower();
    for (const QString &tunnel : kTunnelNodes) {
        if (key == tunnel.toLower())
            return true;
    }
    return false;
}

DacTunnelCommandType DacTunnelMessage::type() const
{
    switch (command()) {
    case 100: return DacTunnelCommandType::audioFormat;
    case 101: return DacTunnelCommandType::outputPort;
    case 102: return DacTunnelCommandType::identity;
    case 103: return DacTunnelCommandType::volume;
    default: return DacTunnelCommandType::unknown;
    }
}

QString DacTunnelMessage::commandHex() const
{
    const int c = command();
    // A negative command has no byte to print, so a placeholder is shown.
    return c < 0 ? QStringLiteral("0x??") : hexByte(c);
}

QString DacTunnelMessage::byteLabel() const
{
    QStringList parts;
    parts.reserve(m_bytes.size());
    for (int byte : m_bytes)
        parts.append(hexByte(byte));
    return parts.join(u',');
}

QVariant DacTunnelMessage::asVariant() const
{
    QVariantList list;
    list.reserve(m_bytes.size());
    // The items are qint64 because that is the integer type the byte readers expect in a list.
    for (int byte : m_bytes)
        list.append(qint64(byte));
    return list;
}

std::optional<DacAudioFormatInfo> DacTunnelMessage::audioInfo() const
{
    if (type() != DacTunnelCommandType::audioFormat)
        return std::nullopt;
    return DacAudioFormatInfo::parse(asVariant());
}

std::optional<DacOutputPort> DacTunnelMessage::outputPort() const
{
    if (type() != DacTunnelCommandType::outputPort)
        return std::nullopt;
    return DacOutputPort::parse(asVariant());
}

std::optional<DacDeviceIdentity> DacTunnelMessage::identity() const
{
    if (m_bytes.size() < 2 || m_bytes.front() != 102)
        return std::nullopt;
    qsizetype end = m_bytes.size();
    // Zeros at the end are dropped as padding; stopping at 1 keeps the command byte out of the
    // count.
    while (end > 1 && m_bytes[end - 1] == 0)
        --end;
    if (end <= 1)
        return std::nullopt;
    QString text;
    for (qsizetype i = 1; i < end; ++i) {
        const int byte = m_bytes[i];
        // Only printable ASCII passes, so a zero between letters rejects the whole reply.
        // 102,68,65,67,45,82,50,0 reads as "DAC-R2".
        if (byte < 32 || byte > 126)
            return std::nullopt;
        text.append(QChar(char16_t(byte)));
    }
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return DacDeviceIdentity::parse(text);
}

std::optional<int> DacTunnelMessage::volumeProtocolValue() const
{
    if (m_bytes.size() != 3 || m_bytes.front() != 103)
        return std::nullopt;
    // Reverses the split in buildVolumeFromPercent, though a report starts with 103 and not 4:
    // 103,1,44 gives 300, while 103,2,89 gives 601 and is refused.
    const int value = m_bytes[1] * 256 + m_bytes[2];
    if (value < 0 || value > kMaxProtocolVolume)
        return std::nullopt;
    return value;
}

bool DacTunnelMessage::isValidReport() const
{
    switch (type()) {
    case DacTunnelCommandType::audioFormat: return audioInfo().has_value();
    case DacTunnelCommandType::outputPort: return outputPort().has_value();
    case DacTunnelCommandType::identity: return identity().has_value();
    case DacTunnelCommandType::volume: return volumeProtocolValue().has_value();
    case DacTunnelCommandType::unknown: return false;
    }
    return false;
}
