#include "core/utils/device_connectivity_policy.h"

DeviceConnectivityAction DeviceConnectivityPolicy::actionFor(const QList<ConnectivityKind> &kinds)
{
    // A desktop on a cable is on the LAN as much as one on Wi-Fi.
    if (kinds.contains(ConnectivityKind::Wifi) || kinds.contains(ConnectivityKind::Ethernet))
        return DeviceConnectivityAction::validateWithoutSuspendingConnection;
    return DeviceConnectivityAction::confirmLocalNetworkUnavailable;
}
