/*
 * Runs device discovery and tracks one current device, which it also places in the API client's
 * device slot. initialize builds the scan and takes the handed-over clients; until then, and again
 * after dispose, the scan and connection methods throw. Scan results arrive through callbacks and
 * leave as the devicesChanged signal, while starting, stopping and connecting are coroutines.
 */
#include "data/repositories/device_repository.h"

#include "core/utils/log_utils.h"
#include "data/services/device_clients.h"
#include "data/services/handed_client.h"
#include "data/services/cover_sync_service.h"
#include "data/services/dual_mdns_scanner.h"

namespace {

// The device clients, handed over by the app root.
HandedClient<DeviceClients> deviceClients;

class DualScan : public DeviceScan {
public:
    explicit DualScan(DeviceRepository::ScanCallbacks callbacks)
        : m_scanner(std::move(callbacks.onDeviceFound), std::move(callbacks.onDeviceLost), std::move(callbacks.onDevicesChanged))
    {
    }
    QCoro::Task<> start() override
    {
        try {
            // Awaiting inside the try lets the handler also catch an error raised after
            // startScanning has suspended.
            co_await m_scanner.startScanning();
        } catch (const MdnsSocketError &error) {
            // The discovery socket errors are plain values; callers handle std::exception.
            throw std::runtime_error(error.toString().toStdString());
        }
    }
    QCoro::Task<> stop() override { co_await m_scanner.stopScanning(); }
    void dispose() override { m_scanner.dispose(); }

private:
    DualMdnsScanner m_scanner;
};

} // namespace

DeviceRepositoryStateError::DeviceRepositoryStateError()
    : std::logic_error("DeviceRepository not initialized. Call initialize() first.")
{
}

DeviceRepository &DeviceRepository::instance()
{
    // Created at the first call and never deleted, so its destructor does not run among the other
    // statics at exit.
    static DeviceRepository *repository = new DeviceRepository;
    return *repository;
}

DeviceRepository::DeviceRepository(ScanFactory scanFactory, QObject *parent)
    : QObject(parent)
    , m_scanFactory(std::move(scanFactory))
    , m_coverSync(&CoverSyncService::instance())
{
    // Stores just the recipe; no scanner exists until initialize calls it.
    if (!m_scanFactory)
        m_scanFactory = [](ScanCallbacks callbacks) -> std::unique_ptr<DeviceScan> { return std::make_unique<DualScan>(std::move(callbacks)); };
}

DeviceRepository::~DeviceRepository() = default;

void DeviceRepository::handOver(DeviceClients &clients) { deviceClients.handOver(clients); }

void DeviceRepository::initialize()
{
    if (m_initialized) {
        LogUtils::i(QStringLiteral("DeviceRepository already initialized"));
        return;
    }
    ScanCallbacks callbacks;
    callbacks.onDeviceFound = [](const ServiceInfo &device) {
        LogUtils::i(QStringLiteral("[DeviceRepository] 发现新设备: ") + device.name + QStringLiteral(" (") + device.address + u')');
    };
    callbacks.onDeviceLost = [](const ServiceInfo &device) { LogUtils::i(QStringLiteral("[DeviceRepository] 设备丢失: ") + device.name); };
    // The callback may outlive the repository; a QPointer turns null when the object is destroyed,
    // where a captured this would dangle.
    QPointer<DeviceRepository> self(this);
    callbacks.onDevicesChanged = [self](const QList<ServiceInfo> &devices) {
        // A disposed repository has closed its list stream.
        if (self && self->m_initialized)
            Q_EMIT self->devicesChanged(devices);
    };
    // After a dispose, initialize may run again, and this assignment destroys the earlier scan.
    m_scan = m_scanFactory(std::move(callbacks));
    // The address is taken once, so clients handed over later are not used until the next
    // initialize.
    m_api = &deviceClients();
    m_api->http().init();
    // Set last, so an exception in an earlier step leaves the repository uninitialized.
    m_initialized = true;
    LogUtils::i(QStringLiteral("[DeviceRepository] 双协议设备仓库初始化完成"));
}

void DeviceRepository::_ensureInitialized() const
{
    if (!m_initialized || !m_scan || !m_api)
        throw DeviceRepositoryStateError();
}

QCoro::Task<> DeviceRepository::startDeviceScan()
{
    // In a coroutine the exception travels in the task and reaches the caller when it awaits, not
    // at the call itself.
    _ensureInitialized();
    co_await m_scan->start();
    LogUtils::i(QStringLiteral("[DeviceRepository] 双协议设备扫描已启动"));
}

QCoro::Task<> DeviceRepository::stopDeviceScan()
{
    _ensureInitialized();
    co_await m_scan->stop();
    LogUtils::i(QStringLiteral("[DeviceRepository] 双协议设备扫描已停止"));
}

// The device is taken by value because the coroutine needs it after the await, when a caller's
// reference might be gone.
QCoro::Task<ConnectionResponse> DeviceRepository::connectToDevice(ServiceInfo device)
{
    _ensureInitialized();
    QPointer<DeviceRepository> self(this);
    DeviceClients *api = m_api;
    // Must precede the connect call, which takes no device and relies on this slot.
    api->http().setBonsoirDevice(device);
    const ConnectionResponse response = co_await api->connection().connectToBonsoirDevice();
    // The repository may have been destroyed during the await, so self is tested before any member
    // is touched. Codes other than 1 and 200 leave m_currentDevice as it was.
    if (self && (response.code == 1 || response.code == 200)) {
        m_currentDevice = device;
        LogUtils::i(QStringLiteral("Connected to device: ") + device.name + QStringLiteral(" (") + device.address + u')');
    }
    co_return response;
}

// Records the device without contacting it.
void DeviceRepository::setCurrentDevice(const ServiceInfo &device)
{
    _ensureInitialized();
    m_currentDevice = device;
    m_api->http().setBonsoirDevice(device);
    LogUtils::i(QStringLiteral("[DeviceRepository] 同步当前设备: %1 (%2:%3)").arg(device.name, device.address).arg(device.port));
}

void DeviceRepository::resetNetworkConnection()
{
    _ensureInitialized();
    m_api->http().resetHttpClient();
    LogUtils::i(QStringLiteral("[DeviceRepository] 网络连接已重置"));
}

void DeviceRepository::disconnectDevice()
{
    _ensureInitialized();
    if (!m_currentDevice)
        return;
    // Logged before the reset, while the name can still be read.
    LogUtils::i(QStringLiteral("Disconnecting from device: ") + m_currentDevice->name);
    m_api->http().clearBonsoirDevice();
    m_currentDevice.reset();
    m_coverSync->stopSync();
}

void DeviceRepository::dispose()
{
    // Unlike the other operations it does not throw when uninitialized, so calling it twice is
    // harmless.
    if (!m_initialized)
        return;
    if (m_scan)
        m_scan->dispose();
    if (m_api)
        m_api->http().clearBonsoirDevice();
    m_currentDevice.reset();
    // m_scan and m_api stay set, so this flag is what makes later operations throw.
    m_initialized = false;
    LogUtils::i(QStringLiteral("[DeviceRepository] 双协议设备仓库已清理"));
}
