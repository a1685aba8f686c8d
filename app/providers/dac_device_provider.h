#pragma once

#include "providers/mdns_device_provider.h"

#include <QtCore/QObject>

#include <optional>

// The DAC session state, reduced to what the shared views read until the DAC work lands:
// whether a DAC is connected, its record, and whether any DAC has been set up.
class DacDeviceProvider : public QObject {
    Q_OBJECT
public:
    explicit DacDeviceProvider(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    bool isConnected() const { return m_connected; }
    const std::optional<ServiceInfo> &connectedDevice() const { return m_device; }
    bool hasConfiguredDevices() const { return m_hasConfigured; }

    // Test seam: sets the state in one step and notifies once.
    void setState(bool connected, std::optional<ServiceInfo> device, bool hasConfigured)
    {
        m_connected = connected;
        m_device = std::move(device);
        m_hasConfigured = hasConfigured;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    bool m_connected = false;
    std::optional<ServiceInfo> m_device;
    bool m_hasConfigured = false;
};
