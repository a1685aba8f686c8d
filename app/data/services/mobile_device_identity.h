#pragma once

#include <QtCore/QString>

#include <optional>

// The device a support request is about, by its normalised serial number.
struct MobileDeviceIdentity {
    QString identifier;
    // None when the normaliser refuses the text (empty, a placeholder).
    static std::optional<MobileDeviceIdentity> fromStoredValue(const std::optional<QString> &value);
    bool operator==(const MobileDeviceIdentity &other) const = default;
};
