#pragma once

#include "core/platform/connectivity_plugin.h"

#include <QtCore/QList>

enum class DeviceConnectivityAction { validateWithoutSuspendingConnection, confirmLocalNetworkUnavailable };

// What a change of the computer's links means for the player connection: a Wi-Fi or wired
// link keeps the connection (it is re-validated); anything else must be confirmed as a loss.
class DeviceConnectivityPolicy {
public:
    static DeviceConnectivityAction actionFor(const QList<ConnectivityKind> &kinds);
};
