#pragma once

#include <QtCore/QList>
#include <QtCore/QVariant>

#include <optional>

// How the DAC's tunnel values become bytes. A notification value is a netRemote typed value:
// an integer (qint64), a text (QString), a list of them (QVariantList) or null. The DAC writes
// the same reply in many shapes, and each record that reads one has its own rules, so there
// are three readers here, one per record.
namespace DacByteReader {

using Bytes = QList<int>;

// Whether a typed value holds an integer.
bool isInteger(const QVariant &value);
// One byte from a list item: an integer 0..255, or a text of a decimal or "0x" hexadecimal one.
std::optional<int> byteFromItem(const QVariant &item);

// The tunnel message's reader: integer lists, item lists, u8 elements, then the text rules
// (identity text, hex string, character packet, token list).
std::optional<Bytes> tunnelBytes(const QVariant &raw);
// The output port's reader: the tunnel's first steps, then hex and decimal numbers of the text.
std::optional<Bytes> outputPortBytes(const QVariant &raw);
// The decode-format reader: integer lists, item lists, u8 elements, then hex and decimal
// numbers, single quoted letters and runs of three letters.
std::optional<Bytes> audioFormatBytes(const QVariant &raw);

// Whether character codes form one of the tunnel's reply packets.
bool isStructuredPacket(const Bytes &codes);

} // namespace DacByteReader
