#pragma once

#include "data/models/service_info.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

// The network player connection state, reduced to what the shared views read until the
// connection manager lands: the current device and the four flags of the usable HTTP main path.
class MdnsDeviceProvider : public QObject {
    Q_OBJECT
public:
    explicit MdnsDeviceProvider(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    const std::optional<ServiceInfo> &currentDevice() const { return m_current; }
    bool isConnecting() const { return m_connecting; }
    bool isDeviceReachable() const { return m_reachable; }
    bool isHttpMainConnected() const { return m_httpConnected; }
    // A current device, no connection attempt running, reachable and its HTTP main connection up.
    bool isHttpMainPathUsable() const { return m_current && !m_connecting && m_reachable && m_httpConnected; }

    // Test and simulator seam: sets the state in one step and notifies once.
    void setState(std::optional<ServiceInfo> current, bool connecting, bool reachable, bool httpConnected)
    {
        m_current = std::move(current);
        m_connecting = connecting;
        m_reachable = reachable;
        m_httpConnected = httpConnected;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    std::optional<ServiceInfo> m_current;
    bool m_connecting = false;
    bool m_reachable = false;
    bool m_httpConnected = false;
};
