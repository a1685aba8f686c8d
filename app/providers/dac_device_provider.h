#pragma once

#include "data/repositories/dac_device_state_store.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The DAC's model and firmware, parsed from the text it reports.
struct DacDeviceIdentity {
    QString rawText;
    QString modelName;
    std::optional<QString> modelFamily;
    QString firmwareVersion;

    // The DAC family of a model text ("DAC-R4PRO-EU" is "DAC-R4PRO"); none for other models.
    static std::optional<QString> modelFamilyFor(const std::optional<QString> &model);
};

// What the DAC plays, reduced to what the shell's mini player reads.
struct DacPlaybackState {
    std::optional<QString> title;
    std::optional<QString> text;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> description;
    std::optional<QString> artworkUrl;
    std::optional<QString> providerName;
    // 2 and 4 mean playing, 3 paused.
    std::optional<int> playStatus;
    std::optional<DacDeviceIdentity> identity;

    bool isPlaying() const { return playStatus == 2 || playStatus == 4; }

    // The first of three texts that is not blank after trimming, trimmed.
    static std::optional<QString> _firstText(const std::optional<QString> &a, const std::optional<QString> &b,
                                             const std::optional<QString> &c)
    {
        for (const std::optional<QString> *t : {&a, &b, &c})
            if (*t && !(*t)->trimmed().isEmpty())
                return (*t)->trimmed();
        return std::nullopt;
    }
};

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
    bool hasConfiguredDevices() const { return m_hasConfigured; }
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
    bool m_hasConfigured = false;
    DacPlaybackState m_playback;
    std::optional<QString> m_lastError;
    ConnectHandler m_connectHandler;
    DacDeviceStateStore m_store;
};
