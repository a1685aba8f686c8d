#pragma once

#include "core/platform/connectivity_plugin.h"
#include "data/models/service_info.h"
#include "data/repositories/dac_device_state_store.h"
#include "screens/device/device_options_sheet.h"
#include "providers/dac_device_provider.h"
#include "providers/device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class DeviceConnectingDialog;
class PreferencesUtils;
class QTimer;
class QWidget;

// The Device tab's state: the managed devices (the players connected before and the saved DACs)
// with their live status, and everything the tab does to one of them.
// Status comes from two sources: discovery (merged by SN, else by address) and HTTP probes of
// every saved player but the current one. The list is only ever replaced, never edited in place,
// and replaced only when a status, a field or the order really changed.
class DeviceScreenState : public QObject {
    Q_OBJECT
public:
    // Every delay and limit; tests shorten them.
    struct Timings {
        std::chrono::milliseconds ephemeralScan{8000};
        std::chrono::milliseconds probeTimeout{1000};
        // Probe batches start at most this often while discovery keeps notifying.
        std::chrono::milliseconds probeBatchInterval{2000};
        std::chrono::milliseconds renameOutcomeWait{5000};
        std::chrono::milliseconds closeCommandPause{200};
    };
    // What the state reaches outside the app-wide objects; unset members are the real ones.
    struct Services {
        std::function<qint64()> monotonicMs;
        std::function<QCoro::Task<bool>(QString host, int port, std::chrono::milliseconds timeout)> healthProbe;
        std::function<QCoro::Task<std::optional<QString>>(QString target)> localAddressFor;
        // The name of the Wi-Fi network the computer is on; none on a desktop that cannot tell.
        std::function<std::optional<QString>()> wifiName;
        // The discovery scan this screen starts and stops by its lease; the connection manager's
        // startScanningIfIdle and stopScanning by default.
        std::function<QCoro::Task<std::optional<int>>()> startScanIfIdle;
        std::function<QCoro::Task<>(QString reason, int lease)> stopScan;
        // The computer's present links; the host's connectivity plug-in by default.
        std::function<QList<ConnectivityKind>()> connectivityKinds;
        PreferencesUtils *preferences = nullptr;
    };

    // screen: the page the state works for; it gives the app-wide objects and hosts dialogs.
    explicit DeviceScreenState(QWidget *screen);
    DeviceScreenState(QWidget *screen, Services services);
    ~DeviceScreenState() override;

    static void setDefaultServices(Services services);
    static void setDefaultTimings(const Timings &timings);
    void setTimings(const Timings &timings) { m_timings = timings; }
    const Timings &timings() const { return m_timings; }

    const QList<ServiceInfo> &managedDevices() const { return m_managedDevices; }
    bool statusRefreshedOnce() const { return m_statusRefreshedOnce; }
    bool isProbeInProgress() const { return m_probeInProgress; }
    bool isEphemeralScanActive() const { return m_ephemeralScanActive; }
    DeviceConnectingDialog *connectingDialog() const { return m_connectingDialog; }
    // Probe batches started and probe requests sent since creation.
    int probeBatches() const { return m_probeBatches; }

    // The connection manager has a current device, is not connecting, reaches it and is connected.
    bool isPlayerConnected() const;

    // ---- Identity rules shared by the tab's Parts.
    static bool _isDacDevice(const ServiceInfo &device);
    static std::optional<QString> _normalizeDacIdentityName(const QString &name);
    static bool _isSameDevice(const std::optional<ServiceInfo> &a, const std::optional<ServiceInfo> &b);
    static bool _matchesDeviceInfo(const ServiceInfo &device, const QVariantMap &record);
    static std::optional<QString> _normalizeWifiSsid(const QVariant &value);

    // A recent-device record as an entry; none (and the reason) when a required key is
    // missing or its time does not parse.
    static std::optional<ServiceInfo> _entryFromRecentRecord(const QVariantMap &record, QString *reason = nullptr);
    // Recent entries with each saved DAC put in place of the first entry it is, else appended.
    static QList<ServiceInfo> _mergeSavedDacs(const QList<ServiceInfo> &recent, const QList<ServiceInfo> &savedDacs);

    // ---- The managed list.
    // Binds (or rebinds) the app-wide objects found above the screen.
    void _initializeMdnsProvider();
    QCoro::Task<> _loadManagedDevices();
    QCoro::Task<> _refreshDeviceStatuses(bool scan);
    QCoro::Task<> _startEphemeralStatusScan();
    void _handleMdnsDevicesChanged();
    void _updateManagedDevicesStatus(const QList<ServiceInfo> &discovered);
    // force: the user asked (pull-to-refresh), so the interval between batches does not apply.
    QCoro::Task<> _probeDevicesWithHttp(QList<ServiceInfo> devices, bool force = false);
    QList<ServiceInfo> _sortManagedDevices(const QList<ServiceInfo> &devices) const;
    QCoro::Task<> _handleRefresh();

    // The shell selected the Device tab (or moved to it after the connection was lost).
    void handleTabBecameVisible();
    // The app came back to the foreground.
    void handleAppResumed();
    // The screen goes: stops this screen's own scan and closes its connecting dialog.
    void dispose();

    // ---- Actions on one device (the options sheet and its entries).
    DeviceOptionValues optionValuesFor(const ServiceInfo &device) const;
    void _showDeviceOptions(const ServiceInfo &device);
    // Joins a connect that is already running instead of starting a second one.
    QCoro::Task<> _connectToDevice(ServiceInfo device);
    // true: connect; false: stop; none: set the DAC's network up again.
    QCoro::Task<std::optional<bool>> _validateDacReconnectTarget(ServiceInfo device);
    QCoro::Task<> _reconfigureDacDevice(ServiceInfo device);
    void _showRenameDeviceDialog(const ServiceInfo &device);
    // The rename once the dialog has accepted the name: waits for the player's outcome.
    QCoro::Task<> _renameDevice(ServiceInfo device, QString name);
    QCoro::Task<> _deleteDevice(ServiceInfo device);
    QCoro::Task<> _disconnectDevice(ServiceInfo device);
    // Restarts the player or puts it to sleep, and says whether it took the command.
    QCoro::Task<> _sendPowerCommand(ServiceInfo device, bool restart);
    void _startScreenMirroring();
    void _networkDetection(const ServiceInfo &device);
    // The initial name the rename dialog offers for a device.
    QString _initialRenameText(const ServiceInfo &device) const;

Q_SIGNALS:
    // After every replacement of the managed list.
    void managedDevicesChanged();
    // A connect flow ended (after its dialog closed and its follow-up ran).
    void connectFlowFinished(bool connected);
    // An action on one device ended (rename, delete, disconnect, restart, shut down).
    void actionFinished(const QString &action);

private:
    void _replaceManagedDevices(QList<ServiceInfo> devices);
    qint64 _now() const;
    QCoro::Task<std::optional<QString>> _localAddressFor(QString target);
    QCoro::Task<std::optional<int>> _startScanIfIdle();
    void _stopScan(const QString &reason, int lease);
    QCoro::Task<bool> _probeOne(ServiceInfo device, std::optional<ServiceInfo> current, bool currentConnected);
    // The outcome of one connect flow.
    enum class ConnectOutcome { connected, playerFailed, stopped };
    QCoro::Task<ConnectOutcome> _connectPlayer(ServiceInfo device);
    QCoro::Task<ConnectOutcome> _connectDac(ServiceInfo device);
    QCoro::Task<bool> _waitForRenameOutcome();
    void _showConnectFailure(const ServiceInfo &device);
    void _applyRenameSuccess(const ServiceInfo &device, const QString &name);
    void _toast(const QString &text, int durationMs = 2000) const;

    QPointer<QWidget> m_screen;
    Services m_services;
    Timings m_timings;
    DacDeviceStateStore m_dacStore;
    QList<ServiceInfo> m_managedDevices;
    QPointer<MdnsDeviceProvider> m_mdns;
    QPointer<DacDeviceProvider> m_dac;
    QPointer<DeviceProvider> m_deviceProvider;
    QPointer<DeviceSettingsProvider> m_settings;
    QMetaObject::Connection m_mdnsListener;
    bool m_statusRefreshedOnce = false;
    bool m_probeInProgress = false;
    std::optional<qint64> m_lastProbeBatchStart;
    bool m_ephemeralScanActive = false;
    QTimer *m_ephemeralScanTimer = nullptr;
    std::optional<int> m_ephemeralScanLeaseId;
    bool m_connectFlowRunning = false;
    bool m_disposed = false;
    int m_probeBatches = 0;
    DeviceConnectingDialog *m_connectingDialog = nullptr;
};
