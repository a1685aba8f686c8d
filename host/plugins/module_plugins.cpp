/*
 * Forwards the WebRTC and Bluetooth LE interfaces to plug-ins that live in separate shared
 * libraries. A call first goes through target(), which has PluginModule load the library on first
 * use, notes the outcome in m_loaded and copies the reason for a failure to the caller. The call
 * is then passed on, or answered with false, nullptr or Unavailable. The two scan calls that make
 * no sense without a module use loadedTarget() instead.
 */
#include "plugins/module_plugins.h"

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

ModuleWebRtcPlugin::ModuleWebRtcPlugin() : m_module(QStringLiteral("velmora_webrtc.so"), PluginKind::WebRtc) {}

// Cheap after the first call, since PluginModule remembers its plug-in or its failure. A failed
// load is final, so m_loaded then stays false.
WebRtcPlugin *ModuleWebRtcPlugin::target(QString *error) const
{
    // The downcast relies on PluginModule::plugin() refusing a plug-in of another kind.
    auto *plugin = static_cast<WebRtcPlugin *>(m_module.plugin());
    m_loaded = plugin != nullptr;
    if (!plugin)
        setError(error, m_module.error());
    return plugin;
}

bool ModuleWebRtcPlugin::isAvailable() const
{
    // Even this question loads the module; the reason for a failure is dropped here.
    WebRtcPlugin *plugin = target(nullptr);
    return plugin && plugin->isAvailable();
}

bool ModuleWebRtcPlugin::initializeRuntime(QString *error)
{
    WebRtcPlugin *plugin = target(error);
    return plugin && plugin->initializeRuntime(error);
}

std::shared_ptr<RtcPeerConnection> ModuleWebRtcPlugin::createPeerConnection(const QVariantMap &configuration,
    QString *error)
{
    WebRtcPlugin *plugin = target(error);
    return plugin ? plugin->createPeerConnection(configuration, error) : nullptr;
}

void ModuleWebRtcPlugin::initializeRuntimeAsync(QObject *context, std::function<void(bool ok, const QString &error)> done)
{
    // Without a module, done runs before this method returns and context is not used, so a caller
    // must be ready for the answer during its own call.
    QString error;
    if (WebRtcPlugin *plugin = target(&error))
        plugin->initializeRuntimeAsync(context, std::move(done));
    else
        done(false, error);
}

void ModuleWebRtcPlugin::createPeerConnectionAsync(const QVariantMap &configuration, QObject *context,
    std::function<void(std::shared_ptr<RtcPeerConnection> connection, const QString &error)> done)
{
    QString error;
    if (WebRtcPlugin *plugin = target(&error))
        plugin->createPeerConnectionAsync(configuration, context, std::move(done));
    else
        done(nullptr, error);
}

bool ModuleWebRtcPlugin::receiverVideoCodecs(QStringList *mimeTypes, QString *error)
{
    // On a failed load mimeTypes is left untouched.
    WebRtcPlugin *plugin = target(error);
    return plugin && plugin->receiverVideoCodecs(mimeTypes, error);
}

ModuleBleCentralPlugin::ModuleBleCentralPlugin() : m_module(QStringLiteral("velmora_ble.so"), PluginKind::BluetoothLe) {}

BleCentralPlugin *ModuleBleCentralPlugin::target(QString *error) const
{
    auto *plugin = static_cast<BleCentralPlugin *>(m_module.plugin());
    m_loaded = plugin != nullptr;
    if (!plugin)
        setError(error, m_module.error());
    return plugin;
}

// Asking whether a scan runs or stopping one never loads the module: without it none runs.
BleCentralPlugin *ModuleBleCentralPlugin::loadedTarget() const
{
    // With m_loaded set, target() only returns the remembered plug-in.
    return m_loaded ? target(nullptr) : nullptr;
}

bool ModuleBleCentralPlugin::isAvailable() const
{
    BleCentralPlugin *plugin = target(nullptr);
    return plugin && plugin->isAvailable();
}

BleAdapterState ModuleBleCentralPlugin::adapterState() const
{
    BleCentralPlugin *plugin = target(nullptr);
    return plugin ? plugin->adapterState() : BleAdapterState::Unavailable;
}

void ModuleBleCentralPlugin::setAdapterStateListener(std::function<void(BleAdapterState)> listener)
{
    // Letting go of a listener needs no module; setting one loads it.
    if (!listener && !m_loaded)
        return;
    // Once the module is loaded an empty listener is passed on too, so the plug-in hears that the
    // old one is gone.
    if (BleCentralPlugin *plugin = target(nullptr))
        plugin->setAdapterStateListener(std::move(listener));
}

bool ModuleBleCentralPlugin::requestPowerOn(QString *error)
{
    BleCentralPlugin *plugin = target(error);
    return plugin && plugin->requestPowerOn(error);
}

bool ModuleBleCentralPlugin::startScan(ScanListener results, ScanFailed failed, QString *error)
{
    BleCentralPlugin *plugin = target(error);
    return plugin && plugin->startScan(std::move(results), std::move(failed), error);
}

void ModuleBleCentralPlugin::stopScan()
{
    if (BleCentralPlugin *plugin = loadedTarget())
        plugin->stopScan();
}

bool ModuleBleCentralPlugin::isScanning() const
{
    BleCentralPlugin *plugin = loadedTarget();
    return plugin && plugin->isScanning();
}

std::shared_ptr<BleConnection> ModuleBleCentralPlugin::createConnection(const BleScanResult &device, QString *error)
{
    BleCentralPlugin *plugin = target(error);
    return plugin ? plugin->createConnection(device, error) : nullptr;
}
