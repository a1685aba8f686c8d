#pragma once

#include <QtCore/QString>

// The rule for a device address the user types (or a pairing code carries): a dotted IPv4
// address of four decimal parts, each 0..255. Each part is read as decimal and written back
// without leading zeros before an address is dialled, so "192.168.010.5" reaches 192.168.10.5
// (a URL parser may take a leading zero for octal) while "192.168.10.02" still passes.
struct DeviceAddressInput {
    enum class Status { ok, empty, badFormat, partOutOfRange };

    Status status = Status::empty;
    // The text without its surrounding white space, as typed.
    QString trimmed;
    // The address to dial (empty unless ok).
    QString normalized;

    static DeviceAddressInput check(const QString &text);
    bool isValid() const { return status == Status::ok; }
};
