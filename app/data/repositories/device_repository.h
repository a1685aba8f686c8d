#pragma once

#include "data/models/connection_response.h"
#include "data/models/service_info.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class DeviceClients;
class CoverSyncService;

// Raised by every repository operation before `initialize`.
class DeviceRepositoryStateError : public std::logic_error {
public:
    DeviceRepositoryStateError();
};

// The scan the repository runs: the dual mDNS scanner in the app, a fake in tests
// (a test never sends multicast on the host's network).
class DeviceScan {
public:
    virtual ~DeviceScan() = default;
    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual void dispose() = 0;
};

// The older road to one player: its own scanner, its own current device on the API
// client's DNS-SD device slot. One instance for the life of the app.
class DeviceRepository : public QObject {
    Q_OBJECT

public:
    struct ScanCallbacks {
        std::function<void(const ServiceInfo &)> onDeviceFound;
        std::function<void(const ServiceInfo &)> onDeviceLost;
        std::function<void(const QList<ServiceInfo> &)> onDevicesChanged;
    };
    using ScanFactory = std::function<std::unique_ptr<DeviceScan>(ScanCallbacks)>;

    static DeviceRepository &instance();
    // Test hook: the scan to make at `initialize` (the dual mDNS scanner by default).
    explicit DeviceRepository(ScanFactory scanFactory = nullptr, QObject *parent = nullptr);
    ~DeviceRepository() override;
    // The device clients the repository connects through, taken at `initialize`; builds nothing.
    static void handOver(DeviceClients &clients);

    void initialize();
    bool isInitialized() const { return m_initialized; }

    QCoro::Task<> startDeviceScan();
    QCoro::Task<> stopDeviceScan();
    QCoro::Task<ConnectionResponse> connectToDevice(ServiceInfo device);
    void setCurrentDevice(const ServiceInfo &device);
    void resetNetworkConnection();
    void disconnectDevice();
    void dispose();

    const std::optional<ServiceInfo> &currentDevice() const { return m_currentDevice; }

Q_SIGNALS:
    // The device-list stream: each list the scanner publishes.
    void devicesChanged(const QList<ServiceInfo> &devices);

private:
    void _ensureInitialized() const;

    ScanFactory m_scanFactory;
    std::unique_ptr<DeviceScan> m_scan;
    DeviceClients *m_api = nullptr;
    CoverSyncService *m_coverSync;
    std::optional<ServiceInfo> m_currentDevice;
    bool m_initialized = false;
};
