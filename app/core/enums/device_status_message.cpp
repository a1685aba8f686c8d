/*
 * Turns device status kinds into value objects that can be compared, hashed and converted to a
 * dotted text key. Enum values serve as array indexes, so the name table and the list of shared
 * constants both depend on the enum's order and count. Kinds without parameters come from one
 * table built on first use, while the factories that take numbers build a fresh value with a
 * parameter map.
 */
#include "core/enums/device_status_message.h"

#include <QtCore/QHash>

#include <array>

namespace {

// Entry i must name enum value i. Too many entries fail to compile, but too few leave null
// pointers at the end, so a new kind needs its name at the same position here.
constexpr std::array<const char *, kDeviceStatusMessageCount> kNames = {
    "scanningDevices", "scanningDevicesWithCount", "targetDeviceFound", "targetDeviceSearching", "targetDeviceNotFound",
    "targetDeviceNotFoundWithCount", "scanDevicesFailed", "networkSubnetMismatch", "networkSubnetMismatchShort",
    "deviceUnreachable", "checkingDeviceIp", "checkingLocalIp", "verifyingSubnet", "subnetMismatch", "connectingToDevice",
    "connectionFailed", "deviceNetworkUnreachable", "reconnecting", "reconnectSuccess", "reconnectFailed",
    "webSocketConnected", "webSocketDisconnected", "webSocketFailed", "webSocketReconnecting", "loadingHistory",
    "restoringConnection", "quickConnectFailed", "autoConnectFailed", "autoConnectFailedManual", "connected",
    "notConnected", "connecting", "pleaseConnectManually",
};

} // namespace

QString deviceStatusMessageText(DeviceStatusMessage message)
{
    return QStringLiteral("DeviceStatusMessage.") + QLatin1String(kNames[size_t(message)]);
}

bool DeviceStatusMessageData::operator==(const DeviceStatusMessageData &other) const
{
    if (this == &other)
        return true;
    // Once both sides are known to agree on having parameters, a set m_params means that the other
    // one can be dereferenced too.
    if (m_message != other.m_message || m_params.has_value() != other.m_params.has_value())
        return false;
    return !m_params || *m_params == *other.m_params; // QVariantMap compares by key, not by insertion
}

const DeviceStatusMessageData &DeviceStatusMessageData::of(DeviceStatusMessage message)
{
    static const auto constants = [] {
        // The class has no default constructor, so leaving out an element stops the build instead
        // of leaving a blank constant. A new enum value needs a new index here.
        std::array<DeviceStatusMessageData, kDeviceStatusMessageCount> all = {
#define VH_DSM(i) DeviceStatusMessageData(DeviceStatusMessage(i))
            VH_DSM(0),  VH_DSM(1),  VH_DSM(2),  VH_DSM(3),  VH_DSM(4),  VH_DSM(5),  VH_DSM(6),  VH_DSM(7),  VH_DSM(8),
            VH_DSM(9),  VH_DSM(10), VH_DSM(11), VH_DSM(12), VH_DSM(13), VH_DSM(14), VH_DSM(15), VH_DSM(16), VH_DSM(17),
            VH_DSM(18), VH_DSM(19), VH_DSM(20), VH_DSM(21), VH_DSM(22), VH_DSM(23), VH_DSM(24), VH_DSM(25), VH_DSM(26),
            VH_DSM(27), VH_DSM(28), VH_DSM(29), VH_DSM(30), VH_DSM(31), VH_DSM(32),
#undef VH_DSM
        };
        return all;
    }();
    // The index is not range-checked; a number cast to the enum must lie within 0 to
    // kDeviceStatusMessageCount - 1.
    return constants[size_t(message)];
}

DeviceStatusMessageData DeviceStatusMessageData::scanningDevicesWithCount(int count)
{
    return DeviceStatusMessageData(DeviceStatusMessage::scanningDevicesWithCount, QVariantMap{{QStringLiteral("count"), count}});
}

DeviceStatusMessageData DeviceStatusMessageData::targetDeviceSearching(std::optional<int> remainingSeconds, std::optional<int> discoveredCount)
{
    // With neither number given, the result carries no map at all and so equals the shared
    // constant; an empty map would compare unequal to it. With 30 seconds and no count, the map
    // holds just remainingSeconds = 30.
    if (!remainingSeconds && !discoveredCount)
        return of(DeviceStatusMessage::targetDeviceSearching);
    QVariantMap params;
    if (remainingSeconds)
        params.insert(QStringLiteral("remainingSeconds"), *remainingSeconds);
    if (discoveredCount)
        params.insert(QStringLiteral("discoveredCount"), *discoveredCount);
    return DeviceStatusMessageData(DeviceStatusMessage::targetDeviceSearching, params);
}

DeviceStatusMessageData DeviceStatusMessageData::targetDeviceNotFoundWithCount(int count)
{
    return DeviceStatusMessageData(DeviceStatusMessage::targetDeviceNotFoundWithCount, QVariantMap{{QStringLiteral("count"), count}});
}

size_t qHash(const DeviceStatusMessageData &value, size_t seed)
{
    // Absent and empty parameters hash alike although they compare unequal, which costs no more
    // than a collision.
    size_t h = qHash(int(value.message()), seed);
    if (value.params()) {
        // QVariantMap iterates in key order, so equal maps hash alike.
        for (auto it = value.params()->cbegin(); it != value.params()->cend(); ++it)
            h = qHashMulti(h, it.key(), it.value().toString());
    }
    return h;
}
