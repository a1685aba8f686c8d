/*
 * Carries a DAC from set-up mode to a connected device in one coroutine: the address learned over
 * the set-up link feeds the readiness check, whose answer feeds the saved entry, which in turn is
 * what gets connected. The link has to be closed after the address is read, because the later
 * steps work over the network. A result starts as stopped, so an early return because the page or
 * service went away reports that without further work. Failure is reported in two cases, no saved
 * entry and no connection.
 */
#include "screens/ble_setup/wifi_setup_completion.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/app_logger.h"
#include "data/services/ble_setup/dac_setup_device_registrar.h"
#include "data/services/ble_setup/fsapi_service.h"
#include "data/services/dac_netremote_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/shell/main_tab_view.h"
#include "providers/dac_device_provider.h"
#include "providers/device_provider.h"
#include "providers/mdns_device_provider.h"

namespace {

const QString kTag = QStringLiteral("WifiSetupCompletion");

// Runs the hook synchronously before the step's own work, and does nothing when none is set. A
// successful run reports ip, readiness, save, connect and done in that order; a failed one ends
// without done.
void reach(const QString &step)
{
    if (const auto &hook = BleSetupEnvironment::current().stepReached)
        hook(step);
}

} // namespace

BleSetupEnvironment &BleSetupEnvironment::current()
{
    // Built on first use and shared by the whole process, so a change made here affects later
    // reads, including those of a run already under way.
    static BleSetupEnvironment environment;
    return environment;
}

// The arguments are taken by value because the coroutine outlives the caller's statement and needs
// its own copies across the awaits.
QCoro::Task<WifiSetupCompletion::Result> WifiSetupCompletion::run(QPointer<QWidget> page, QPointer<FsapiService> service,
                                                                  BleScanResult device, QString deviceModel, QString ssid, Path path)
{
    Result result;
    if (!page || !service)
        co_return result;
    const S &s = S::of(page);
    // Looked up before the first await, while the page is known to exist. A provider that is not
    // found leaves its pointer null, and the steps below skip their work for it.
    QPointer<DacDeviceProvider> dac = AppScope::find<DacDeviceProvider>(page);
    QPointer<DeviceProvider> legacy = AppScope::find<DeviceProvider>(page);
    QPointer<MdnsDeviceProvider> connection = AppScope::find<MdnsDeviceProvider>(page);
    // Stays an empty function when there is no DAC provider, and is passed on in that form to the
    // readiness check and the registrar.
    DacSetupDiscover discover;
    if (dac) {
        DacDeviceProvider *provider = dac;
        discover = [provider](std::chrono::milliseconds limit) { return provider->discovery().discover(limit); };
    }

    // 1. The DAC's address on the network.
    reach(QStringLiteral("ip"));
    // No address does not end the run: the readiness check and the registrar still get their turn,
    // and the missing address merely selects a different failure text.
    const std::optional<QString> ip = co_await service->waitForDeviceIP();
    if (!page || !service)
        co_return result;
    // 2. Out of set-up mode, the link closed.
    co_await service->exitSetupMode();
    if (!page || !service)
        co_return result;
    co_await service->disconnect();
    if (!page)
        co_return result;
    // 3. Until the DAC answers its control protocol.
    reach(QStringLiteral("readiness"));
    const DacWifiFsapiReadyService ready(&DacNetRemoteClient::instance(), discover, BleSetupEnvironment::current().readyTimings);
    const std::optional<DacWifiFsapiReadyResult> answered = co_await ready.waitUntilReady(ip, device.name);
    if (!page)
        co_return result;
    // 4. Saved, with the certificate the first session saw.
    reach(QStringLiteral("save"));
    const DacSetupDeviceRegistrar registrar(dac ? dac->store() : DacDeviceStateStore(), discover);
    // The address from the set-up link is the fallback. Once the DAC has answered, its own host
    // replaces it, and port, scheme and fingerprint are filled from the same answer; otherwise
    // those three stay empty.
    std::optional<QString> host = ip;
    std::optional<int> port;
    std::optional<QString> scheme;
    std::optional<QByteArray> fingerprint;
    if (answered) {
        host = answered->host;
        port = answered->port;
        scheme = answered->scheme;
        fingerprint = answered->certificateFingerprint;
    }
    QCoro::Task<std::optional<ServiceInfo>> registering =
        registrar.registerDevice(device, host, deviceModel, port, scheme, ssid, fingerprint);
    const std::optional<ServiceInfo> entry = co_await std::move(registering);
    if (!page)
        co_return result;
    // An open network reloads the saved list before the entry is checked, so it happens even when
    // saving failed. The passphrase path reloads further down, after the entry is known to exist.
    if (path == Path::openNetwork && dac)
        co_await dac->loadConfiguredDevices();
    if (!page)
        co_return result;
    // 5.
    if (!entry) {
        result.outcome = Outcome::failed;
        result.text = ip ? s.deviceConnectedWifiSaveFailed() : s.deviceConnectedWifiNoIp();
        co_return result;
    }
    if (path == Path::passphrase && dac)
        co_await dac->loadConfiguredDevices();
    if (!page)
        co_return result;
    // 6. The network players let go. The DAC counts as connecting from here on, so the shell does
    // not take the player's disconnect for a lost device and close these pages before step 7.
    if (dac)
        dac->setConnecting(true);
    if (legacy && legacy->isConnected()) {
        AppLogger::info(QStringLiteral("断开旧的播放器连接"), kTag);
        legacy->disconnectDevice();
    }
    // Ends a settled player link; one that is still connecting, or whose device is unreachable, is
    // left alone.
    if (connection && connection->currentDevice() && !connection->isConnecting() && connection->isDeviceReachable()
        && connection->isHttpMainConnected()) {
        AppLogger::info(QStringLiteral("断开当前播放器"), kTag);
        co_await connection->disconnectDevice();
        if (!page) {
            // Step 7 will not run, so the flag raised above is taken back here.
            if (dac)
                dac->setConnecting(false);
            co_return result;
        }
    }
    // 7. The DAC connected as the current DAC.
    reach(QStringLiteral("connect"));
    bool connected = false;
    if (dac)
        connected = co_await dac->connectToDevice(*entry);
    if (dac && connected && dac->isConnecting())
        dac->setConnecting(false);
    if (!page)
        co_return result;
    if (!connected) {
        // Without a provider, or with an empty error message, the general connection failure text
        // is used.
        const std::optional<QString> why = dac ? dac->errorMessage() : std::nullopt;
        result.outcome = Outcome::failed;
        result.text = why && !why->isEmpty() ? localizeHardcodedUiText(*why) : s.connectionFailed();
        co_return result;
    }
    reach(QStringLiteral("done"));
    result.outcome = Outcome::success;
    result.text = entry->address;
    result.entry = entry;
    co_return result;
}

void WifiSetupCompletion::returnToDeviceTab(QWidget *context)
{
    Navigator *root = Navigator::rootOf(context);
    if (!root)
        return;
    // The list is copied before the push, so the new shell is not in it. Pushing first and
    // removing afterwards keeps a route on the navigator throughout.
    const QList<Route *> below = root->routes();
    root->push(MainTabView::createRoute(MainTabView::device));
    for (Route *old : below)
        root->removeRoute(old);
}
