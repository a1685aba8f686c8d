#pragma once

#include "core/platform/ble_connection.h"
#include "core/platform/ble_plugin.h"
#include "core/platform/rtc_peer_connection.h"
#include "core/platform/webrtc_plugin.h"
#include "plugins/plugin_module.h"

// The WebRTC stack (GStreamer and libnice) from its module, loaded when the remote screen first
// asks for it. Until then nothing of the stack is mapped; a module that cannot be loaded answers
// as a platform without WebRTC, with the reason as the error text.
class ModuleWebRtcPlugin final : public WebRtcPlugin {
public:
    ModuleWebRtcPlugin();

    bool isAvailable() const override;
    bool initializeRuntime(QString *error) override;
    std::shared_ptr<RtcPeerConnection> createPeerConnection(const QVariantMap &configuration, QString *error) override;
    void initializeRuntimeAsync(QObject *context, std::function<void(bool ok, const QString &error)> done) override;
    void createPeerConnectionAsync(const QVariantMap &configuration, QObject *context,
        std::function<void(std::shared_ptr<RtcPeerConnection> connection, const QString &error)> done) override;
    bool receiverVideoCodecs(QStringList *mimeTypes, QString *error) override;

    bool isLoaded() const { return m_loaded; }

private:
    WebRtcPlugin *target(QString *error) const;

    mutable PluginModule m_module;
    mutable bool m_loaded = false;
};

// The Bluetooth LE central (Qt Bluetooth) from its module, loaded when a set-up first asks for
// the adapter, a scan or a link. A module that cannot be loaded answers as a platform without
// Bluetooth LE.
class ModuleBleCentralPlugin final : public BleCentralPlugin {
public:
    ModuleBleCentralPlugin();

    bool isAvailable() const override;
    BleAdapterState adapterState() const override;
    void setAdapterStateListener(std::function<void(BleAdapterState)> listener) override;
    bool requestPowerOn(QString *error) override;
    bool startScan(ScanListener results, ScanFailed failed, QString *error) override;
    void stopScan() override;
    bool isScanning() const override;
    std::shared_ptr<BleConnection> createConnection(const BleScanResult &device, QString *error) override;

    bool isLoaded() const { return m_loaded; }

private:
    BleCentralPlugin *target(QString *error) const;
    BleCentralPlugin *loadedTarget() const;

    mutable PluginModule m_module;
    mutable bool m_loaded = false;
};
