#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

// Status and error messages of the legacy device provider, held as values; a screen turns
// them into text of the active language. The order is fixed: the index is part of the value.
enum class DeviceStatusMessage {
    scanningDevices,
    scanningDevicesWithCount,
    targetDeviceFound,
    targetDeviceSearching,
    targetDeviceNotFound,
    targetDeviceNotFoundWithCount,
    scanDevicesFailed,
    networkSubnetMismatch,
    networkSubnetMismatchShort,
    deviceUnreachable,
    checkingDeviceIp,
    checkingLocalIp,
    verifyingSubnet,
    subnetMismatch,
    connectingToDevice,
    connectionFailed,
    deviceNetworkUnreachable,
    reconnecting,
    reconnectSuccess,
    reconnectFailed,
    webSocketConnected,
    webSocketDisconnected,
    webSocketFailed,
    webSocketReconnecting,
    loadingHistory,
    restoringConnection,
    quickConnectFailed,
    autoConnectFailed,
    autoConnectFailedManual,
    connected,
    notConnected,
    connecting,
    pleaseConnectManually,
};

constexpr int kDeviceStatusMessageCount = int(DeviceStatusMessage::pleaseConnectManually) + 1;

// "DeviceStatusMessage." followed by the value's name.
QString deviceStatusMessageText(DeviceStatusMessage message);

class DeviceStatusMessageData {
public:
    explicit DeviceStatusMessageData(DeviceStatusMessage message, std::optional<QVariantMap> params = std::nullopt)
        : m_message(message)
        , m_params(std::move(params))
    {
    }

    DeviceStatusMessage message() const { return m_message; }
    const std::optional<QVariantMap> &params() const { return m_params; }

    // Parameters compare by content, whatever their order; absent and empty differ.
    bool operator==(const DeviceStatusMessageData &other) const;
    bool operator!=(const DeviceStatusMessageData &other) const { return !(*this == other); }

    // The shared value of a kind without parameters.
    static const DeviceStatusMessageData &of(DeviceStatusMessage message);
    static DeviceStatusMessageData scanningDevicesWithCount(int count);
    static DeviceStatusMessageData targetDeviceSearching(std::optional<int> remainingSeconds, std::optional<int> discoveredCount = std::nullopt);
    static DeviceStatusMessageData targetDeviceNotFoundWithCount(int count);

private:
    DeviceStatusMessage m_message;
    std::optional<QVariantMap> m_params;
};

size_t qHash(const DeviceStatusMessageData &value, size_t seed = 0);
