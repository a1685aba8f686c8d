#pragma once

#include "core/platform/connectivity_plugin.h"

#include <QtCore/QList>
#include <QtCore/QString>

enum class DeviceConnectivityAction { validateWithoutSuspendingConnection, confirmLocalNetworkUnavailable };

// What a change of the computer's links means for the player connection: a Wi-Fi or wired
// link keeps the connection (it is re-validated); anything else must be confirmed as a loss.
class DeviceConnectivityPolicy {
public:
    static DeviceConnectivityAction actionFor(const QList<ConnectivityKind> &kinds);
    // Whether the computer can be on one network with a device at deviceAddress: a Wi-Fi or
    // wired link, or any state at all for a device on this computer's loopback (the simulator).
    static bool reachesLocalNetwork(const QList<ConnectivityKind> &kinds, const QString &deviceAddress = QString());
};
