#pragma once

#include "data/models/dac_playback_state.h"
#include "data/repositories/dac_device_state_store.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The DAC session state, reduced to what the shared views read until the DAC work lands:
// whether a DAC is connected, its record, what it plays, and whether any DAC has been set up.
// Connecting has no netRemote client behind it yet: a connect fails with kUnavailableError.
class DacDeviceProvider : public QObject {
    Q_OBJECT
public:
    static inline const QString kUnavailableError = QStringLiteral("DAC control is not available yet");
    // What a connect does in place of the netRemote link; tests and the DAC work set it.
    using ConnectHandler = std::function<QCoro::Task<bool>(ServiceInfo device)>;

    explicit DacDeviceProvider(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // ---- The saved DACs and the link, as the Device tab asks for them.
    // The device carries "dacConfigured" = "true", or a saved record matches it.
    bool isConfiguredDevice(const ServiceInfo &device) const;
    // A link exists and the device is the connected DAC: the same trimmed SN when both have
    // one, else the same address, else the same normalised name.
    bool isConnectedTo(const ServiceInfo &device) const;
    // True when connected (at once when already connected to it); the connecting flag is set
    // meanwhile and a failure leaves its reason in lastError().
    QCoro::Task<bool> connectToDevice(ServiceInfo device);
    // Without a device, or for the connected DAC: ends the link and clears what it played.
    QCoro::Task<> disconnectDevice(std::optional<ServiceInfo> device = std::nullopt);
    // Removes the DAC's saved record and reloads whether any DAC is saved.
    QCoro::Task<> removeConfiguredDevice(ServiceInfo device);
    const std::optional<QString> &lastError() const { return m_lastError; }
    const DacDeviceStateStore &store() const { return m_store; }

    // Test seam: stands in for the netRemote link.
    void setConnectHandler(ConnectHandler handler) { m_connectHandler = std::move(handler); }

    bool isConnected() const { return m_connected; }
    bool isConnecting() const { return m_connecting; }
    const std::optional<ServiceInfo> &connectedDevice() const { return m_device; }
    // Whether any DAC is saved: read from the store on first use and after each removal.
    bool hasConfiguredDevices() const
    {
        if (!m_hasConfigured)
            m_hasConfigured = !m_store.getConfiguredDeviceInfos().isEmpty();
        return *m_hasConfigured;
    }
    // Reads the saved list again, after a save elsewhere.
    void reloadConfiguredDevices()
    {
        m_hasConfigured = !m_store.getConfiguredDeviceInfos().isEmpty();
        Q_EMIT changed();
    }
    const DacPlaybackState &playback() const { return m_playback; }

    // The DAC's play/pause and next commands; the stand-in only reports the request.
    void togglePlayPause() { Q_EMIT playPauseRequested(); }
    void nextTrack() { Q_EMIT nextTrackRequested(); }

    // Test seam: replaces the playback state whole and notifies once.
    void setPlayback(DacPlaybackState playback)
    {
        m_playback = std::move(playback);
        Q_EMIT changed();
    }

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
    void playPauseRequested();
    void nextTrackRequested();

private:
    bool m_connected = false;
    bool m_connecting = false;
    bool m_initialized = false;
    bool m_disposed = false;
    std::optional<ServiceInfo> m_device;
    mutable std::optional<bool> m_hasConfigured;
    DacPlaybackState m_playback;
    std::optional<QString> m_lastError;
    ConnectHandler m_connectHandler;
    DacDeviceStateStore m_store;
};
