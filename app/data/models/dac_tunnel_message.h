#pragma once

#include "data/models/dac_audio_format_info.h"
#include "data/models/dac_device_identity.h"
#include "data/models/dac_output_port.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

// The kind of a tunnel message, from its first byte.
enum class DacTunnelCommandType { audioFormat, outputPort, identity, volume, unknown };
// "DacTunnelCommandType.volume".
QString toString(DacTunnelCommandType type);

// One byte message through the DAC's tunnel node: a command or query the app writes, or a
// reply the DAC reports in a notification of the same node.
class DacTunnelMessage {
public:
    static inline const QStringList kTunnelNodes{QStringLiteral("netRemote.platform.tunnel.app")};
    // Raw volume: 0 is the loudest, 600 the quietest, a tenth of a decibel a step.
    static constexpr int kMaxProtocolVolume = 600;

    explicit DacTunnelMessage(QList<int> bytes = {})
        : m_bytes(std::move(bytes))
    {
    }

    static DacTunnelMessage buildAudioFormatQuery() { return DacTunnelMessage({100}); }
    static DacTunnelMessage buildOutputPortQuery() { return DacTunnelMessage({101}); }
    static DacTunnelMessage buildIdentityQuery() { return DacTunnelMessage({102}); }
    static DacTunnelMessage buildVolumeQuery() { return DacTunnelMessage({103}); }
    // The raw value for a volume fraction 0..1, snapped to a multiple of 5.
    static int protocolVolumeFromPercent(double fraction);
    // The volume command: 4, high byte, low byte of that raw value.
    static DacTunnelMessage buildVolumeFromPercent(double fraction);
    // A notification value as bytes, or none when it cannot be read as bytes.
    static std::optional<QList<int>> bytesFromRaw(const QVariant &value);
    // Whether a notification's node is the tunnel node (case and surrounding blanks aside).
    static bool matchesNode(const QString &node);

    const QList<int> &bytes() const { return m_bytes; }
    // The first byte, or -1 for an empty message.
    int command() const { return m_bytes.isEmpty() ? -1 : m_bytes.front(); }
    DacTunnelCommandType type() const;
    // "0x65"; "0x??" for an empty message.
    QString commandHex() const;
    // Every byte as "0x65", joined by ",".
    QString byteLabel() const;

    // Each the decoded reply when the message is of that type and decodes.
    std::optional<DacAudioFormatInfo> audioInfo() const;
    std::optional<DacOutputPort> outputPort() const;
    std::optional<DacDeviceIdentity> identity() const;
    std::optional<int> volumeProtocolValue() const;
    // The message's own type decodes to a value.
    bool isValidReport() const;

    friend bool operator==(const DacTunnelMessage &, const DacTunnelMessage &) = default;

private:
    QVariant asVariant() const;

    QList<int> m_bytes;
};
