#pragma once

#include "core/platform/connectivity_plugin.h"
#include "data/models/service_info.h"
#include "data/services/discovery_device_registry.h"
#include "data/services/discovery_scan_lifecycle.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class DualMdnsScanner;
class MdnsDeviceProvider;
class QTimer;

// Finding players: the dual scanner's scans and their leases, the candidates checked over HTTP
// before they are listed, the current player followed to a new address, and the watch on the
// computer's networks that stops and restarts discovery when they change.
class DeviceDiscovery {
public:
    explicit DeviceDiscovery(MdnsDeviceProvider &provider);
    ~DeviceDiscovery();

    QCoro::Task<> startScanning(QString reason);
    QCoro::Task<std::optional<int>> startOrClaimScanning(QString reason);
    QCoro::Task<std::optional<int>> startScanningIfIdle(QString reason = QStringLiteral("managed_device_status_refresh"));
    QCoro::Task<> stopScanning(QString reason, std::optional<int> expectedLeaseId = std::nullopt, bool notify = true);
    QCoro::Task<> restartScanning(int expectedNetworkGeneration);

    const QList<ServiceInfo> &discoveredDevices() const { return m_discoveredDevices; }
    bool isScanning() const { return _isScanning(); }
    int networkGeneration() const { return m_networkGeneration; }
    static QString _formatDiscoveryDevice(const ServiceInfo &device);

    // The dual scanner's callbacks; public so tests can stand in for the scanner.
    void _onDualDeviceFound(const ServiceInfo &record);
    void _onDualDeviceLost(const ServiceInfo &record);
    void _onDualDevicesChanged(const QList<ServiceInfo> &records);

    // Test seam: candidates carried over from an earlier scan.
    void rememberDiscoveryCandidates(const QList<ServiceInfo> &records) { m_registry.rememberAll(records); }

private:
    friend class MdnsDeviceProvider;
    friend class DevicePower;

    // Network changes.
    void _handleConnectivityChange(const QList<ConnectivityKind> &kinds);
    void _scheduleLocalNetworkUnavailableConfirmation(int generation);
    QCoro::Task<> _confirmLocalNetworkUnavailable(int generation);
    QCoro::Task<> _validateCurrentDeviceAfterWifiChange(int generation, ServiceInfo device);
    void _invalidateTransportsForConfirmedNetworkChange();
    QCoro::Task<> _stopDiscoveryAfterNetworkChange();
    QCoro::Task<> _restartDiscoveryAfterNetworkChange(int generation);

    // Scans and candidates.
    bool _isScanning() const;
    std::optional<DiscoveryScanStart> _beginScanStart();
    QCoro::Task<bool> _completeScanStart(DiscoveryScanStart start, QString reason);
    QCoro::Task<std::optional<int>> _startScan(QString reason);
    void _reconcileScanLifecycleWithScanner(const QString &reason);
    QCoro::Task<> _verifyKnownDiscoveryCandidates(int session);
    QCoro::Task<> _verifyAndPublishDiscoveredDevice(ServiceInfo record, int session, bool force = false);
    void _refreshPublishedDiscoveryDevices();
    void _syncCurrentDeviceWithDiscoveredDevices();
    QCoro::Task<> _autoUpdateHistoryIfNeeded(ServiceInfo record);
    QCoro::Task<> _followCurrentDeviceToNewAddress(ServiceInfo merged, QString oldAddress);
    void _applyCurrentDeviceUpdate(const ServiceInfo &merged, const QString &oldAddress);

    MdnsDeviceProvider &m_provider;
    // Set once by the provider's initialisation.
    std::unique_ptr<DualMdnsScanner> m_dualScanner;
    QList<ServiceInfo> m_discoveredDevices;
    DiscoveryDeviceRegistry m_registry;
    DiscoveryScanLifecycle m_scanLifecycle;
    QSet<QString> m_verificationsInFlight;
    QSet<QString> m_addressFollowsInFlight;
    int m_networkGeneration = 0;
    QTimer *m_localNetworkLossTimer = nullptr;
};
