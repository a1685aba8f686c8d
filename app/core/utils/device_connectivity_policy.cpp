#include "core/utils/device_connectivity_policy.h"

#include <QtNetwork/QHostAddress>

DeviceConnectivityAction DeviceConnectivityPolicy::actionFor(const QList<ConnectivityKind> &kinds)
{
    // A desktop on a cable is on the LAN as much as one on Wi-Fi.
    if (kinds.contains(ConnectivityKind::Wifi) || kinds.contains(ConnectivityKind::Ethernet))
        return DeviceConnectivityAction::validateWithoutSuspendingConnection;
    return DeviceConnectivityAction::confirmLocalNetworkUnavailable;
}

bool DeviceConnectivityPolicy::reachesLocalNetwork(const QList<ConnectivityKind> &kinds, const QString &deviceAddress)
{
    if (kinds.contains(ConnectivityKind::Wifi) || kinds.contains(ConnectivityKind::Ethernet))
        return true;
    const QHostAddress address(deviceAddress.trimmed());
    return !address.isNull() && address.isLoopback();
}
