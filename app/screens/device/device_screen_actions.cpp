// What the Device tab does to one managed device: the options sheet and its entries.
#include "screens/device/device_screen_state.h"

#include "core/platform/platform_plugins.h"
#include "core/utils/device_connectivity_policy.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/network_utils.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "screens/device/device_connecting_dialog.h"
#include "screens/device/device_rename_dialog.h"
#include "screens/device/device_screen_hooks.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/connection_diagnostic_utils.h"
#include "providers/dac_device_provider.h"
#include "providers/device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/device_status_message_extension.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <QCoro/QCoroTimer>

#include <exception>

namespace {

// Toast text for a DAC attempt that ended without a connection while the provider holds no error
// text, or an empty one.
const QString kDacConnectFailed = QStringLiteral("DAC连接失败");
// Goes with the verdict false: the flow stops at this toast and the saved network of the DAC is
// not questioned.
const QString kConnectWifiFirst = QStringLiteral("请先将电脑连接到网络后再连接DAC");
// Goes with the empty verdict: the toast appears first, then _connectDac moves on to the network
// setup.
const QString kOtherNetwork = QStringLiteral("当前电脑与DAC不在同一网络，请重新配网");
// Handed to the scan page when the device carries no model or one made of blanks.
const QString kDefaultDacModel = QStringLiteral("DAC-R4");
// Pause between two looks at the rename result. With a wait of 1000 ms, for example, that makes
// about 40 looks at most.
constexpr int kRenamePollMs = 25;

void logDeleted(const ServiceInfo &device)
{
    LogUtils::d(QStringLiteral("[DeviceScreen] 设备已删除: ") + device.name + QStringLiteral(" (") + device.address + u':'
                + QString::number(device.port) + u')');
}

void logDeleteFailure(const QString &error)
{
    LogUtils::w(QStringLiteral("[DeviceScreen] 删除设备失败: ") + error);
}

// An empty outcome is logged as "none", which tells a wait that ran out from an answer such as
// "fail".
void logRenameOutcome(const std::optional<QString> &outcome)
{
    LogUtils::d(QStringLiteral("[DeviceScreen] 设备重命名结果: ") + outcome.value_or(QStringLiteral("none")));
}

// The first record that remains after a delete, as the last-device arguments.
struct LastDeviceArgs {
    QString name;
    QString address;
    int port = 0;
    QString model;
    QString sn;
};

// A key missing from the record yields an empty string, or 0 for the port, because
// QVariantMap::value then returns an invalid QVariant.
LastDeviceArgs lastDeviceArgsOf(const QVariantMap &record)
{
    return {record.value(QStringLiteral("name")).toString(), record.value(QStringLiteral("address")).toString(),
            record.value(QStringLiteral("port")).toInt(), record.value(QStringLiteral("model")).toString(),
            record.value(QStringLiteral("sn")).toString()};
}

} // namespace

void DeviceScreenState::_toast(const QString &text, int durationMs) const
{
    if (m_screen)
        ToastUtils::show(m_screen, text, durationMs);
}

// Takes a snapshot of the device's state, from which the option sheet picks its entries. DACs are
// judged by the DAC provider, everything else by the player side.
DeviceOptionValues DeviceScreenState::optionValuesFor(const ServiceInfo &device) const
{
    DeviceOptionValues v;
    v.isDac = _isDacDevice(device);
    // Either source is enough: the provider knows the device as configured, or the entry itself
    // carries the "dacConfigured" mark. The mark also counts when there is no DAC provider.
    v.isSavedDac = v.isDac
                   && ((m_dac && m_dac->isConfiguredDevice(device))
                       || device.attributes.value(QStringLiteral("dacConfigured")) == QLatin1String("true"));
    if (v.isDac)
        v.isConnected = m_dac && m_dac->isConnectedTo(device);
    else
        v.isConnected = isPlayerConnected() && _isSameDevice(m_mdns->currentDevice(), device);
    // Busy belongs to the provider, not to this device: while one DAC is connecting, the options
    // of another DAC are busy too.
    v.isBusy = v.isDac ? (m_dac && m_dac->isConnecting()) : (m_mdns && m_mdns->isConnecting());
    v.isOnline = device.isOnline;
    return v;
}

void DeviceScreenState::_showDeviceOptions(const ServiceInfo &device)
{
    if (!m_screen || m_disposed)
        return;
    // The entries are fixed before the sheet opens; the handlers below look at the connection
    // again where it matters.
    const QList<DeviceOption> entries = deviceOptionEntries(optionValuesFor(device));
    // The answer arrives later, so the lambda holds its own copy of the device; the reference
    // parameter may be gone by then.
    showDeviceOptionsSheet(m_screen, device.name, entries).then(this, [this, device](const QVariant &value) {
        // An invalid value carries no choice. It has to be sorted out here, since toInt() would
        // turn it into 0 and so into an enumerator.
        if (!value.isValid() || m_disposed)
            return;
        // The sheet answers with the integer value of the chosen DeviceOption.
        switch (DeviceOption(value.toInt())) {
        case DeviceOption::connect:
            // After the frame in which the sheet has gone.
            QTimer::singleShot(0, this, [this, device] {
                // Another turn of the event loop has passed since the check above, so disposal is
                // tested again.
                if (!m_disposed)
                    runDetached(_connectToDevice(device), QStringLiteral("DeviceScreen connect"));
            });
            break;
        case DeviceOption::disconnect:
            runDetached(_disconnectDevice(device), QStringLiteral("DeviceScreen disconnect"));
            break;
        case DeviceOption::rename:
            _showRenameDeviceDialog(device);
            break;
        case DeviceOption::reconfigureNetwork:
            runDetached(_reconfigureDacDevice(device), QStringLiteral("DeviceScreen reconfigure"));
            break;
        case DeviceOption::deleteDevice:
            runDetached(_deleteDevice(device), QStringLiteral("DeviceScreen delete"));
            break;
        case DeviceOption::restart:
            runDetached(_sendPowerCommand(device, true), QStringLiteral("DeviceScreen restart"));
            break;
        case DeviceOption::shutdown:
            runDetached(_sendPowerCommand(device, false), QStringLiteral("DeviceScreen shutdown"));
            break;
        case DeviceOption::screenMirroring:
            _startScreenMirroring();
            break;
        case DeviceOption::networkDetection:
            _networkDetection(device);
            break;
        }
    });
}

// ---- Connecting.

QCoro::Task<> DeviceScreenState::_connectToDevice(ServiceInfo device)
{
    // A second request while one runs joins it: one dialog, one attempt, at most one sheet.
    if (m_connectFlowRunning || m_disposed || !m_mdns)
        co_return;
    // Set before the first suspension, so a request arriving while this one waits is turned away.
    // It is cleared once the outcome is known.
    m_connectFlowRunning = true;
    // The object can be destroyed while the coroutine is suspended. After an await, self is tested
    // before a member is touched; the members, m_disposed included, are gone with the object.
    QPointer<DeviceScreenState> self(this);
    m_connectingDialog->show();
    ConnectOutcome outcome = ConnectOutcome::stopped;
    if (_isDacDevice(device))
        outcome = co_await _connectDac(device);
    else
        outcome = co_await _connectPlayer(device);
    if (!self)
        co_return;
    m_connectFlowRunning = false;
    // Only a failed player gets the diagnostic sheet. The DAC path shows its own toasts and
    // reports "stopped", so that its failure is not announced twice.
    if (outcome == ConnectOutcome::playerFailed && !m_disposed)
        _showConnectFailure(device);
    // Listeners get true for "connected" alone; "stopped" and "playerFailed" both arrive as false.
    // The running flag is already down, so a listener may start the next attempt.
    Q_EMIT connectFlowFinished(outcome == ConnectOutcome::connected);
}

// Gives up the DAC and the older player connection before switching, then closes the dialog and
// reloads the list. A "playerFailed" result leaves the message to the caller.
QCoro::Task<DeviceScreenState::ConnectOutcome> DeviceScreenState::_connectPlayer(ServiceInfo device)
{
    QPointer<DeviceScreenState> self(this);
    QPointer<MdnsDeviceProvider> mdns = m_mdns;
    if (m_dac)
        co_await m_dac->disconnectDevice();
    if (!self || !mdns)
        co_return ConnectOutcome::stopped;
    if (m_deviceProvider && m_deviceProvider->isConnected())
        m_deviceProvider->disconnectDevice();
    const bool connected = co_await mdns->switchToDevice(device);
    if (!self || m_disposed)
        co_return ConnectOutcome::stopped;
    // Awaited before the outcome is returned, so the failure sheet is not requested until the
    // connecting dialog is done.
    co_await m_connectingDialog->hideAndWait();
    if (!self || m_disposed)
        co_return ConnectOutcome::stopped;
    if (!connected)
        co_return ConnectOutcome::playerFailed;
    co_await _loadManagedDevices();
    co_return ConnectOutcome::connected;
}

// Works from a verdict with three values: true goes on to connect, false ends after the toast of
// the check, and an empty one leads to network setup. Only a true verdict lets go of the player.
QCoro::Task<DeviceScreenState::ConnectOutcome> DeviceScreenState::_connectDac(ServiceInfo device)
{
    QPointer<DeviceScreenState> self(this);
    QPointer<DacDeviceProvider> dac = m_dac;
    // Keeps an exception beyond the catch block, because C++ allows no co_await inside a handler
    // and the clean-up below has to wait twice.
    std::exception_ptr failure;
    std::optional<bool> verdict;
    bool connected = false;
    // The player given up for the DAC; it comes back when the DAC does not connect.
    std::optional<ServiceInfo> formerPlayer;
    try {
        // The DAC is checked first: a DAC that cannot be reached costs the working player nothing.
        verdict = co_await _validateDacReconnectTarget(device);
        if (!self || m_disposed)
            co_return ConnectOutcome::stopped;
        if (verdict == true) {
            // Noted before the disconnects below, which end the state it is read from. A current
            // device without a live connection is not noted and so is not restored.
            if (m_mdns && m_mdns->currentDevice() && isPlayerConnected())
                formerPlayer = m_mdns->currentDevice();
            if (m_deviceProvider && m_deviceProvider->isConnected())
                m_deviceProvider->disconnectDevice();
            // Connecting a DAC ends the player's connection.
            if (m_mdns && m_mdns->currentDevice())
                co_await m_mdns->disconnectDevice();
            if (!self || m_disposed)
                co_return ConnectOutcome::stopped;
            if (dac)
                connected = co_await dac->connectToDevice(device);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_disposed)
        co_return ConnectOutcome::stopped;
    // Covers both ways to fail after the player was given up: connectToDevice returned false, or
    // something threw. If the verdict was not true, formerPlayer is empty and nothing is restored.
    if (!connected && formerPlayer && m_mdns) {
        LogUtils::i(QStringLiteral("[DeviceScreen] DAC未连接，恢复播放器连接: ") + formerPlayer->name);
        try {
            co_await m_mdns->switchToDevice(*formerPlayer);
        } catch (const std::exception &e) {
            // A failed restore is only logged; the user still gets the toast about the DAC, which
            // is what was asked for.
            LogUtils::w(QStringLiteral("[DeviceScreen] 恢复播放器连接失败: ") + QString::fromUtf8(e.what()));
        }
        if (!self || m_disposed)
            co_return ConnectOutcome::stopped;
    }
    co_await m_connectingDialog->hideAndWait();
    if (!self || m_disposed)
        co_return ConnectOutcome::stopped;
    // Tested before the verdict: if the check itself threw, the verdict is still empty and would
    // otherwise open the network setup below.
    if (failure) {
        _toast(S::of(m_screen).toastConnectionFailed(errorText(failure)), 3000);
        co_return ConnectOutcome::stopped;
    }
    if (verdict == true) {
        if (connected) {
            co_await _loadManagedDevices();
            co_return ConnectOutcome::connected;
        }
        // The provider's own text is preferred; a missing provider, no error or an empty error all
        // fall back to the fixed message.
        const std::optional<QString> error = dac ? dac->lastError() : std::nullopt;
        _toast(error && !error->isEmpty() ? *error : kDacConnectFailed);
        co_return ConnectOutcome::stopped;
    }
    // Empty means the DAC seems to be on another network, so its setup is opened. For false there
    // is nothing left to do, as the check has already shown its toast.
    if (!verdict.has_value())
        co_await _reconfigureDacDevice(device);
    co_return ConnectOutcome::stopped;
}

// Looks for the most specific reason first: the discovery provider's diagnosis, then its error,
// then the device provider's diagnosis, then its status. The first one found wins.
void DeviceScreenState::_showConnectFailure(const ServiceInfo &device)
{
    if (!m_screen)
        return;
    std::optional<QString> reason;
    if (m_mdns) {
        // Empty texts are passed over, so an empty diagnosis does not hide a usable error message.
        if (const auto diagnosis = m_mdns->connectionDiagnosticMessage(); diagnosis && !diagnosis->isEmpty())
            reason = diagnosis;
        else if (const auto error = m_mdns->errorMessage(); error && !error->isEmpty())
            reason = error;
    }
    // Reached only when the discovery provider gave no reason. These messages are not plain text
    // yet and are localized for the screen.
    if (!reason && m_deviceProvider) {
        if (const auto diagnosis = m_deviceProvider->connectionDiagnosticMessage())
            reason = DeviceStatusMessageExtension::toLocalizedString(*diagnosis, m_screen);
        else if (const auto status = m_deviceProvider->statusMessage())
            reason = DeviceStatusMessageExtension::toLocalizedString(*status, m_screen);
    }
    // The reason may still be empty here; the description is built from the WebSocket service as
    // well.
    const QString text = ConnectionDiagnosticUtils::buildDescription(m_screen, WebSocketService::instance(), reason);
    QPointer<DeviceScreenState> self(this);
    // Reconnecting runs the whole flow again for the same device. That works because
    // _connectToDevice lowered its running flag before calling this method.
    if (const auto &show = DeviceScreenHooks::showConnectionDiagnostic())
        show(m_screen, text, [self, device] {
            if (self && !self->m_disposed)
                runDetached(self->_connectToDevice(device), QStringLiteral("DeviceScreen reconnect"));
        });
}

// Returns true when the DAC looks reachable, false when this computer has no usable network, and
// an empty value when the DAC seems to be on a different network. The last two have already shown
// their toast.
QCoro::Task<std::optional<bool>> DeviceScreenState::_validateDacReconnectTarget(ServiceInfo device)
{
    // A source set in m_services takes the place of the platform plugin.
    const QList<ConnectivityKind> kinds = m_services.connectivityKinds ? m_services.connectivityKinds()
                                                                       : PlatformPlugins::connectivity().current();
    // A computer on a cable is on the LAN as much as one on Wi-Fi; a DAC on this computer's
    // loopback (the simulator) needs neither.
    if (!DeviceConnectivityPolicy::reachesLocalNetwork(kinds, device.address)) {
        _toast(kConnectWifiFirst);
        co_return false;
    }
    const std::optional<QVariantMap> record = m_dacStore.findConfiguredDeviceInfo(device);
    // Both names pass through the same normalization before they are compared. Without a saved
    // record an invalid QVariant goes in.
    const std::optional<QString> saved = _normalizeWifiSsid(record ? record->value(QStringLiteral("ssid")) : QVariant());
    const std::optional<QString> name = m_services.wifiName ? m_services.wifiName() : std::nullopt;
    const std::optional<QString> present = _normalizeWifiSsid(name ? QVariant(*name) : QVariant());
    // Without either name (a desktop on a cable knows none) the /24 test decides.
    if (!saved || !present || *saved == *present) {
        QPointer<DeviceScreenState> self(this);
        // Matching Wi-Fi names do not settle it alone: the address test runs for them too. Two
        // different known names skip it and go straight to the toast below.
        const std::optional<QString> local = co_await _localAddressFor(device.address);
        if (!self)
            co_return false;
        // With /24, addresses count as one network when their first three octets agree. If no
        // local address was found, the DAC is treated as being elsewhere.
        if (local && NetworkUtils::isSameSubnet24(*local, device.address))
            co_return true;
    }
    _toast(kOtherNetwork);
    co_return std::nullopt;
}

// Ends the DAC's connection and then opens the Bluetooth scan for its model. It serves both the
// option sheet and the empty verdict of a connection attempt.
QCoro::Task<> DeviceScreenState::_reconfigureDacDevice(ServiceInfo device)
{
    QPointer<DeviceScreenState> self(this);
    if (m_dac)
        co_await m_dac->disconnectDevice(device);
    if (!self || m_disposed || !m_screen)
        co_return;
    // Trimming is only for the test; a model that is not blank is passed on unchanged.
    const QString model = device.model && !device.model->trimmed().isEmpty() ? *device.model : kDefaultDacModel;
    if (const auto &open = DeviceScreenHooks::openBleDeviceScan())
        open(m_screen, model);
}

// ---- Rename.

QString DeviceScreenState::_initialRenameText(const ServiceInfo &device) const
{
    // For a player, the name in the loaded settings is preferred over the one in the list. A DAC
    // skips this, since these settings belong to the player.
    if (!_isDacDevice(device) && m_settings && m_settings->deviceSettingsInfo()) {
        const std::optional<QString> name = m_settings->deviceSettingsInfo()->data.about.text("device_name");
        if (name && !name->isEmpty())
            return *name;
    }
    return device.name;
}

// The first callback shows the dialog's messages as toasts, the second starts the rename. Both may
// run after this object is gone, hence the guarded pointer.
void DeviceScreenState::_showRenameDeviceDialog(const ServiceInfo &device)
{
    if (!m_screen || m_disposed)
        return;
    QPointer<DeviceScreenState> self(this);
    showDeviceRenameDialog(
        m_screen, _initialRenameText(device),
        [self](const QString &text) {
            if (self)
                self->_toast(text);
        },
        [self, device](const QString &name) {
            if (self && !self->m_disposed)
                runDetached(self->_renameDevice(device, name), QStringLiteral("DeviceScreen rename"));
        });
}

// Returns whether an answer is there, not whether the rename worked; _renameDevice reads the
// answer itself.
QCoro::Task<bool> DeviceScreenState::_waitForRenameOutcome()
{
    QPointer<DeviceSettingsProvider> settings = m_settings;
    QElapsedTimer clock;
    clock.start();
    // Copied before the first sleep: from then on the loop uses locals alone, so it can go on even
    // if this object is destroyed meanwhile.
    const qint64 limit = m_timings.renameOutcomeWait.count();
    // The answer comes as the HTTP result or later as a WebSocket reply: keep looking until it
    // does or the wait is over. It is polled: this coroutine may end inside the provider's own
    // notification, which an await on that signal does not survive.
    while (settings && !settings->modifyDeviceNameResult() && clock.elapsed() < limit)
        co_await QCoro::sleepFor(std::chrono::milliseconds(kRenamePollMs));
    // Looks once more instead of relying on the clock, so an answer that came during the last
    // sleep still counts.
    co_return settings && settings->modifyDeviceNameResult().has_value();
}

// Carries the new name to the three places that hold the old one: the loaded settings, the stored
// records and the current device of the provider.
void DeviceScreenState::_applyRenameSuccess(const ServiceInfo &device, const QString &name)
{
    if (m_settings && m_settings->mutableDeviceSettingsInfo())
        m_settings->mutableDeviceSettingsInfo()->data.about.setValue("device_name", name);
    PreferencesUtils &prefs = m_services.preferences ? *m_services.preferences : PreferencesUtils::instance();
    prefs.init();
    // The record is given by address and serial number; an unknown serial goes in as an empty
    // string.
    prefs.updateDeviceName(device.address, name, device.sn.value_or(QString()));
    if (m_deviceProvider)
        m_deviceProvider->updateCurrentDeviceName(name);
}

QCoro::Task<> DeviceScreenState::_renameDevice(ServiceInfo device, QString name)
{
    QPointer<DeviceScreenState> self(this);
    if (_isDacDevice(device)) {
        // The player's settings channel cannot rename a DAC: the name is the DAC's saved alias.
        DacDeviceStateStore::SaveOptions options;
        options.displayAlias = name;
        const bool saved = m_dacStore.saveConfiguredDevice(device, options);
        // Reloading only after a successful save lets the list pick up the alias from the store.
        if (saved)
            co_await _loadManagedDevices();
        if (!self)
            co_return;
        _toast(saved ? S::of(m_screen).toastDeviceNameChangedSuccess() : S::of(m_screen).toastDeviceNameChangedFailed());
        Q_EMIT actionFinished(QStringLiteral("rename"));
        co_return;
    }
    QPointer<DeviceSettingsProvider> settings = m_settings;
    if (!settings) {
        _toast(S::of(m_screen).toastDeviceNameChangedFailed());
        co_return;
    }
    settings->updateDeviceName(name);
    co_await _waitForRenameOutcome();
    // The wait can outlast both objects, so each is tested: self for the members, settings for the
    // answer.
    if (!self || !settings)
        co_return;
    const std::optional<QString> outcome = settings->modifyDeviceNameResult();
    logRenameOutcome(outcome);
    // An empty optional does not equal any string, so a wait that ran out lands in the failure
    // branch together with "fail".
    if (outcome == QStringLiteral("success")) {
        _applyRenameSuccess(device, name);
        // Comes after the stored records were updated, so that the reload reads the new name.
        co_await _loadManagedDevices();
        if (!self)
            co_return;
        _toast(S::of(m_screen).toastDeviceNameChangedSuccess());
    } else {
        // A "fail", or no answer within the wait.
        _toast(S::of(m_screen).toastDeviceNameChangedFailed());
    }
    // Cleared after success and failure alike. A leftover answer would end the next rename's wait
    // at once and be taken for its result.
    if (settings)
        settings->clearModifyDeviceNameResult();
    Q_EMIT actionFinished(QStringLiteral("rename"));
}

// ---- Delete, disconnect, restart, shut down.

QCoro::Task<> DeviceScreenState::_deleteDevice(ServiceInfo device)
{
    QPointer<DeviceScreenState> self(this);
    // These flags are all read before the first await, because the disconnects below change the
    // state they describe. Both providers may hold the same player, so each has its own flag and
    // is disconnected separately.
    const bool isDac = _isDacDevice(device);
    const bool connected = isDac ? (m_dac && m_dac->isConnectedTo(device))
                                 : (isPlayerConnected() && _isSameDevice(m_mdns->currentDevice(), device));
    const bool legacyCurrent = !isDac && m_deviceProvider && _isSameDevice(m_deviceProvider->currentDevice(), device);
    const bool managerCurrent = !isDac && m_mdns && _isSameDevice(m_mdns->currentDevice(), device);
    QString failure;
    if (connected || legacyCurrent || managerCurrent) {
        if (isDac) {
            if (m_dac)
                co_await m_dac->disconnectDevice(device);
        } else {
            if (legacyCurrent)
                m_deviceProvider->disconnectDevice();
            if (managerCurrent && m_mdns)
                co_await m_mdns->disconnectDevice();
        }
    }
    if (!self)
        co_return;
    // The saved entry is removed after the disconnect, while the provider still knows the device.
    if (isDac && m_dac)
        co_await m_dac->removeConfiguredDevice(device);
    if (!self)
        co_return;
    PreferencesUtils &prefs = m_services.preferences ? *m_services.preferences : PreferencesUtils::instance();
    prefs.init();
    QList<QVariantMap> recent = prefs.getRecentDevices();
    // Drops every record that matches, so duplicates of one device go together.
    recent.removeIf([&device](const QVariantMap &record) { return _matchesDeviceInfo(device, record); });
    if (!prefs.saveRecentDevices(recent))
        failure = QStringLiteral("preferences write failed");
    // The last-device record is touched only if the shortened list was written. It changes only
    // when it names the deleted device; another last device stays.
    if (failure.isEmpty()) {
        const std::optional<QVariantMap> last = prefs.getLastConnectedDevice();
        if (last && _matchesDeviceInfo(device, *last)) {
            bool ok = true;
            if (!recent.isEmpty()) {
                // The newest remaining device becomes the last device.
                const LastDeviceArgs next = lastDeviceArgsOf(recent.constFirst());
                // With A and B in the list and A as the last device, deleting A makes B the last
                // one. Had A been alone, the else branch would clear the record.
                ok = prefs.saveLastConnectedDevice(next.name, next.address, next.port, next.model, next.sn);
            } else {
                ok = prefs.clearLastConnectedDevice();
            }
            if (!ok)
                failure = QStringLiteral("preferences write failed");
        }
    }
    // Returning here leaves the managed list as it is, so the card stays although the connection
    // has already been ended.
    if (!failure.isEmpty()) {
        logDeleteFailure(failure);
        _toast(S::of(m_screen).toastDeleteDeviceFailed(failure));
        Q_EMIT actionFinished(QStringLiteral("delete"));
        co_return;
    }
    // Read after the removal above, so a deleted DAC no longer counts.
    const QList<QVariantMap> dacs = m_dacStore.getConfiguredDeviceInfos();
    QList<ServiceInfo> kept = m_managedDevices;
    kept.removeIf([&device](const ServiceInfo &entry) { return _isSameDevice(entry, device); });
    _replaceManagedDevices(kept);
    // Only when neither a player nor a DAC remains does the tab lead on to the model choice.
    if (m_screen && recent.isEmpty() && dacs.isEmpty()) {
        if (const auto &open = DeviceScreenHooks::openModelSelection())
            open(m_screen);
    }
    logDeleted(device);
    _toast(S::of(m_screen).toastDeleteDeviceSuccess(device.name));
    Q_EMIT actionFinished(QStringLiteral("delete"));
}

// A player can be held by the discovery provider and the device provider at once, so both are
// checked in turn. The device provider is left alone if it is connected to another device.
QCoro::Task<> DeviceScreenState::_disconnectDevice(ServiceInfo device)
{
    QPointer<DeviceScreenState> self(this);
    if (_isDacDevice(device)) {
        if (m_dac)
            co_await m_dac->disconnectDevice(device);
    } else {
        if (m_mdns && _isSameDevice(m_mdns->currentDevice(), device))
            co_await m_mdns->disconnectDevice();
        if (!self)
            co_return;
        if (m_deviceProvider && m_deviceProvider->isConnected() && _isSameDevice(m_deviceProvider->currentDevice(), device)) {
            if (m_settings)
                m_settings->sendCloseCommand();
            // The close command is sent while the connection is still up, and the pause gives it
            // time before the connection is dropped.
            co_await QCoro::sleepFor(m_timings.closeCommandPause);
            if (!self)
                co_return;
            if (m_deviceProvider)
                m_deviceProvider->disconnectDevice();
        }
    }
    if (!self)
        co_return;
    _toast(S::of(m_screen).toastDeviceDisconnected());
    Q_EMIT actionFinished(QStringLiteral("disconnect"));
}

QCoro::Task<> DeviceScreenState::_sendPowerCommand(ServiceInfo device, bool restart)
{
    QPointer<DeviceScreenState> self(this);
    if (!m_mdns)
        co_return;
    DevicePower &power = m_mdns->power();
    // The conditional calls just one of the two functions, so a single command goes out and is
    // awaited.
    const bool sent = co_await (restart ? power.restartDeviceViaWebSocket(device) : power.shutdownDeviceViaWebSocket(device));
    if (!self || !m_screen)
        co_return;
    // Only once the player took the command.
    if (sent && m_deviceProvider)
        m_deviceProvider->disconnectDevice();
    const S &s = S::of(m_screen);
    if (restart)
        _toast(sent ? s.toastRestartCommandSent() : s.toastRestartCommandFailed());
    else
        _toast(sent ? s.toastShutdownCommandSent() : s.toastShutdownCommandFailed());
    Q_EMIT actionFinished(restart ? QStringLiteral("restart") : QStringLiteral("shutdown"));
}

// The hook returns an error text, or nothing when the start was accepted. Without a hook the fixed
// "unavailable" text takes the error's place.
void DeviceScreenState::_startScreenMirroring()
{
    if (!m_screen)
        return;
    const auto &start = DeviceScreenHooks::startScreenMirroring();
    const std::optional<QString> error = start ? start(m_screen) : std::optional<QString>(DeviceScreenHooks::kMirroringUnavailable);
    if (error)
        _toast(S::of(m_screen).toastScreenMirroringFailed(*error));
}

void DeviceScreenState::_networkDetection(const ServiceInfo &device)
{
    if (!m_screen)
        return;
    if (const auto &show = DeviceScreenHooks::showNetworkDiagnostic())
        show(m_screen, device);
}
