#pragma once

#include "providers/mdns_device_provider.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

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
    bool isConnecting() const { return m_connecting; }
    const std::optional<ServiceInfo> &connectedDevice() const { return m_device; }
    bool hasConfiguredDevices() const { return m_hasConfigured; }

    // Loads the configured DACs once; reconnecting the last one comes with the DAC work.
    QCoro::Task<> initialize()
    {
        m_initialized = true;
        co_return;
    }
    bool isInitialized() const { return m_initialized; }
    void dispose() { m_disposed = true; }
    bool isDisposed() const { return m_disposed; }

    // Test seam: a DAC connection attempt runs.
    void setConnecting(bool connecting)
    {
        m_connecting = connecting;
        Q_EMIT changed();
    }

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
    bool m_connecting = false;
    bool m_initialized = false;
    bool m_disposed = false;
    std::optional<ServiceInfo> m_device;
    bool m_hasConfigured = false;
};
