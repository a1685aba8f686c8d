#pragma once

#include "core/platform/native_plugin.h"

#include <QtCore/QList>

#include <functional>

enum class ConnectivityKind {
    None,
    Wifi,
    Ethernet,
    Mobile,
    Vpn,
    Other,
};

class ConnectivityPlugin : public NativePlugin {
public:
    PluginKind kind() const override { return PluginKind::Connectivity; }
    using Listener = std::function<void(const QList<ConnectivityKind> &)>;
    virtual QList<ConnectivityKind> current() const = 0;
    // One listener; it is called on the GUI thread whenever the set of links changes.
    virtual void setListener(Listener listener) = 0;
};
