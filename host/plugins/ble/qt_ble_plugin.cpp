#include "plugins/ble/qt_ble_plugin.h"

#include <QtBluetooth/QBluetoothDeviceDiscoveryAgent>
#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtBluetooth/QBluetoothLocalDevice>
#include <QtBluetooth/QLowEnergyController>
#include <QtBluetooth/QLowEnergyService>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <deque>

namespace {

QString uuidText(const QBluetoothUuid &uuid) { return uuid.toString(QUuid::WithoutBraces).toLower(); }

QString remoteIdOf(const QBluetoothDeviceInfo &info)
{
    if (!info.address().isNull())
        return info.address().toString();
    return uuidText(info.deviceUuid());
}

BleCharacteristicProperties propertiesOf(const QLowEnergyCharacteristic &c)
{
    const auto p = c.properties();
    BleCharacteristicProperties out;
    out.read = p.testFlag(QLowEnergyCharacteristic::Read);
    out.write = p.testFlag(QLowEnergyCharacteristic::Write);
    out.writeWithoutResponse = p.testFlag(QLowEnergyCharacteristic::WriteNoResponse);
    out.notify = p.testFlag(QLowEnergyCharacteristic::Notify);
    out.indicate = p.testFlag(QLowEnergyCharacteristic::Indicate);
    return out;
}

// One pending operation's completion, with the timer that ends it when the central stays quiet.
struct PendingOp {
    BleConnection::Done done;
    std::shared_ptr<QTimer> timer;
};

class QtBleConnection final : public BleConnection {
public:
    QtBleConnection(const QBluetoothDeviceInfo &info, QString remoteId)
        : m_remoteId(std::move(remoteId))
        , m_context(std::make_unique<QObject>())
        , m_controller(QLowEnergyController::createCentral(info))
    {
        m_controller->setParent(m_context.get());
        QObject::connect(m_controller, &QLowEnergyController::connected, m_context.get(), [this] {
            m_connected = true;
            finish(m_connectOp, QString());
        });
        QObject::connect(m_controller, &QLowEnergyController::errorOccurred, m_context.get(),
            [this](QLowEnergyController::Error) {
                const QString error = m_controller->errorString();
                finish(m_connectOp, error);
                finishDiscovery(error);
            });
        QObject::connect(m_controller, &QLowEnergyController::disconnected, m_context.get(), [this] { linkDown(); });
        QObject::connect(m_controller, &QLowEnergyController::discoveryFinished, m_context.get(), [this] { discoverDetails(); });
    }

    ~QtBleConnection() override
    {
        m_listener = {};
        failAll(QStringLiteral("Disconnected"));
        QObject::disconnect(m_controller, nullptr, m_context.get(), nullptr);
        for (QLowEnergyService *service : std::as_const(m_services))
            QObject::disconnect(service, nullptr, m_context.get(), nullptr);
        if (m_controller->state() != QLowEnergyController::UnconnectedState)
            m_controller->disconnectFromDevice();
        // The controller finishes its disconnect on the event loop before it goes.
        m_context.release()->deleteLater();
    }

    QString remoteId() const override { return m_remoteId; }
    bool isConnected() const override { return m_connected; }
    void setListener(Listener listener) override { m_listener = std::move(listener); }

    void connect(std::chrono::milliseconds timeout, Done done) override
    {
        if (m_connected) {
            done(QString());
            return;
        }
        if (m_connectOp.done) {
            done(QStringLiteral("A connection attempt is already running"));
            return;
        }
        m_connectOp = start(std::move(done), timeout, [this] {
            m_controller->disconnectFromDevice();
            finish(m_connectOp, QStringLiteral("Connection timed out"));
        });
        m_controller->connectToDevice();
    }

    void discoverServices(std::function<void(const QList<BleServiceInfo> &, const QString &)> done) override
    {
        if (!m_connected) {
            done({}, QStringLiteral("Not connected"));
            return;
        }
        m_discoveryDone = std::move(done);
        m_controller->discoverServices();
    }

    void setNotifyValue(const QString &serviceUuid, const QString &characteristicUuid, bool enable, Done done) override
    {
        QLowEnergyService *service = m_services.value(serviceUuid.toLower());
        const QLowEnergyCharacteristic c = service ? service->characteristic(QBluetoothUuid(characteristicUuid)) : QLowEnergyCharacteristic();
        if (!c.isValid()) {
            done(QStringLiteral("Characteristic not found"));
            return;
        }
        const QLowEnergyDescriptor cccd = c.clientCharacteristicConfiguration();
        if (!cccd.isValid()) {
            done(QStringLiteral("Characteristic has no client configuration descriptor"));
            return;
        }
        const bool notify = c.properties().testFlag(QLowEnergyCharacteristic::Notify);
        const QByteArray value = !enable ? QLowEnergyCharacteristic::CCCDDisable
            : notify ? QLowEnergyCharacteristic::CCCDEnableNotification : QLowEnergyCharacteristic::CCCDEnableIndication;
        m_descriptorOps.push_back(start(std::move(done), std::chrono::milliseconds(15000), [this] {
            if (!m_descriptorOps.empty()) {
                PendingOp op = std::move(m_descriptorOps.front());
                m_descriptorOps.pop_front();
                finish(op, QStringLiteral("Descriptor write timed out"));
            }
        }));
        service->writeDescriptor(cccd, value);
    }

    void write(const QString &serviceUuid, const QString &characteristicUuid, const QByteArray &value, bool withResponse,
        std::chrono::milliseconds timeout, Done done) override
    {
        QLowEnergyService *service = m_services.value(serviceUuid.toLower());
        const QLowEnergyCharacteristic c = service ? service->characteristic(QBluetoothUuid(characteristicUuid)) : QLowEnergyCharacteristic();
        if (!m_connected || !c.isValid()) {
            done(m_connected ? QStringLiteral("Characteristic not found") : QStringLiteral("Not connected"));
            return;
        }
        if (!withResponse) {
            service->writeCharacteristic(c, value, QLowEnergyService::WriteWithoutResponse);
            done(QString());
            return;
        }
        m_writeOps.push_back(start(std::move(done), timeout, [this] {
            if (!m_writeOps.empty()) {
                PendingOp op = std::move(m_writeOps.front());
                m_writeOps.pop_front();
                finish(op, QStringLiteral("Write timed out"));
            }
        }));
        service->writeCharacteristic(c, value, QLowEnergyService::WriteWithResponse);
    }

    void disconnect() override
    {
        m_controller->disconnectFromDevice();
        linkDown();
    }

    void disconnectAndWait(std::chrono::milliseconds timeout, Done done) override
    {
        if (m_controller->state() == QLowEnergyController::UnconnectedState) {
            linkDown();
            done(QString());
            return;
        }
        auto finished = std::make_shared<Done>(std::move(done));
        auto timer = std::make_shared<QTimer>();
        auto complete = [finished, timer] {
            timer->stop();
            if (auto call = std::exchange(*finished, {}))
                call(QString());
        };
        QObject::connect(m_controller, &QLowEnergyController::stateChanged, m_context.get(),
            [complete](QLowEnergyController::ControllerState state) {
                if (state == QLowEnergyController::UnconnectedState)
                    complete();
            });
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, m_context.get(), complete);
        timer->start(timeout);
        disconnect();
        if (m_controller->state() == QLowEnergyController::UnconnectedState)
            complete();
    }

private:
    PendingOp start(Done done, std::chrono::milliseconds timeout, std::function<void()> expired)
    {
        PendingOp op{std::move(done), std::make_shared<QTimer>()};
        op.timer->setSingleShot(true);
        QObject::connect(op.timer.get(), &QTimer::timeout, m_context.get(), std::move(expired));
        op.timer->start(timeout);
        return op;
    }

    static void finish(PendingOp &op, const QString &error)
    {
        if (op.timer)
            op.timer->stop();
        Done done = std::exchange(op.done, {});
        op.timer.reset();
        if (done)
            done(error);
    }

    void finishDiscovery(const QString &error)
    {
        if (auto done = std::exchange(m_discoveryDone, {}))
            done({}, error);
    }

    void failAll(const QString &error)
    {
        finish(m_connectOp, error);
        finishDiscovery(error);
        auto writes = std::exchange(m_writeOps, {});
        for (PendingOp &op : writes)
            finish(op, error);
        auto descriptors = std::exchange(m_descriptorOps, {});
        for (PendingOp &op : descriptors)
            finish(op, error);
    }

    void linkDown()
    {
        const bool wasUp = m_connected;
        m_connected = false;
        failAll(QStringLiteral("Disconnected"));
        if (wasUp && m_listener.disconnected)
            m_listener.disconnected();
    }

    void discoverDetails()
    {
        if (!m_discoveryDone)
            return;
        m_pendingDetails = 0;
        for (const QBluetoothUuid &uuid : m_controller->services()) {
            const QString key = uuidText(uuid);
            if (m_services.contains(key))
                continue;
            QLowEnergyService *service = m_controller->createServiceObject(uuid, m_context.get());
            if (!service)
                continue;
            m_services.insert(key, service);
            watch(service, key);
        }
        for (QLowEnergyService *service : std::as_const(m_services)) {
            if (service->state() == QLowEnergyService::RemoteService) {
                ++m_pendingDetails;
                // Only the layout: the set-up reads no characteristic.
                service->discoverDetails(QLowEnergyService::SkipValueDiscovery);
            }
        }
        if (m_pendingDetails == 0)
            reportServices();
    }

    void watch(QLowEnergyService *service, const QString &serviceKey)
    {
        QObject::connect(service, &QLowEnergyService::stateChanged, m_context.get(), [this](QLowEnergyService::ServiceState state) {
            if (state == QLowEnergyService::RemoteServiceDiscovered && m_pendingDetails > 0 && --m_pendingDetails == 0)
                reportServices();
        });
        QObject::connect(service, &QLowEnergyService::characteristicChanged, m_context.get(),
            [this, serviceKey](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                if (m_listener.characteristicChanged)
                    m_listener.characteristicChanged(serviceKey, uuidText(c.uuid()), value);
            });
        QObject::connect(service, &QLowEnergyService::characteristicWritten, m_context.get(), [this] {
            if (!m_writeOps.empty()) {
                PendingOp op = std::move(m_writeOps.front());
                m_writeOps.pop_front();
                finish(op, QString());
            }
        });
        QObject::connect(service, &QLowEnergyService::descriptorWritten, m_context.get(), [this] {
            if (!m_descriptorOps.empty()) {
                PendingOp op = std::move(m_descriptorOps.front());
                m_descriptorOps.pop_front();
                finish(op, QString());
            }
        });
        QObject::connect(service, &QLowEnergyService::errorOccurred, m_context.get(), [this](QLowEnergyService::ServiceError error) {
            const QString text = serviceErrorText(error);
            std::deque<PendingOp> *queue = error == QLowEnergyService::CharacteristicWriteError ? &m_writeOps
                : error == QLowEnergyService::DescriptorWriteError                             ? &m_descriptorOps
                                                                                               : nullptr;
            if (queue && !queue->empty()) {
                PendingOp op = std::move(queue->front());
                queue->pop_front();
                finish(op, text);
            } else if (m_pendingDetails > 0) {
                m_pendingDetails = 0;
                finishDiscovery(text);
            }
        });
    }

    static QString serviceErrorText(QLowEnergyService::ServiceError error)
    {
        switch (error) {
        case QLowEnergyService::OperationError: return QStringLiteral("GATT operation not possible now");
        case QLowEnergyService::CharacteristicWriteError: return QStringLiteral("Characteristic write failed");
        case QLowEnergyService::DescriptorWriteError: return QStringLiteral("Descriptor write failed");
        case QLowEnergyService::CharacteristicReadError: return QStringLiteral("Characteristic read failed");
        case QLowEnergyService::DescriptorReadError: return QStringLiteral("Descriptor read failed");
        default: return QStringLiteral("GATT service error");
        }
    }

    void reportServices()
    {
        QList<BleServiceInfo> out;
        for (auto it = m_services.cbegin(); it != m_services.cend(); ++it) {
            BleServiceInfo info{it.key(), {}};
            for (const QLowEnergyCharacteristic &c : it.value()->characteristics())
                info.characteristics.append({uuidText(c.uuid()), propertiesOf(c), c.value()});
            out.append(info);
        }
        if (auto done = std::exchange(m_discoveryDone, {}))
            done(out, QString());
    }

    QString m_remoteId;
    std::unique_ptr<QObject> m_context;
    QLowEnergyController *m_controller;
    QHash<QString, QLowEnergyService *> m_services;
    Listener m_listener;
    bool m_connected = false;
    PendingOp m_connectOp;
    std::function<void(const QList<BleServiceInfo> &, const QString &)> m_discoveryDone;
    int m_pendingDetails = 0;
    std::deque<PendingOp> m_writeOps;
    std::deque<PendingOp> m_descriptorOps;
};

} // namespace

QtBleCentralPlugin::QtBleCentralPlugin() = default;

QtBleCentralPlugin::~QtBleCentralPlugin() { stopScan(); }

QBluetoothLocalDevice &QtBleCentralPlugin::localDevice() const
{
    if (!m_localDevice)
        m_localDevice = std::make_unique<QBluetoothLocalDevice>();
    return *m_localDevice;
}

BleAdapterState QtBleCentralPlugin::adapterState() const
{
    QBluetoothLocalDevice &local = localDevice();
    if (!local.isValid())
        return BleAdapterState::Unavailable;
    return local.hostMode() == QBluetoothLocalDevice::HostPoweredOff ? BleAdapterState::Off : BleAdapterState::On;
}

void QtBleCentralPlugin::setAdapterStateListener(std::function<void(BleAdapterState)> listener)
{
    const bool first = !m_adapterListener;
    m_adapterListener = std::move(listener);
    if (first) {
        QObject::connect(&localDevice(), &QBluetoothLocalDevice::hostModeStateChanged, &localDevice(), [this] {
            if (m_adapterListener)
                m_adapterListener(adapterState());
        });
    }
}

bool QtBleCentralPlugin::requestPowerOn(QString *error)
{
    QBluetoothLocalDevice &local = localDevice();
    if (!local.isValid()) {
        if (error)
            *error = QStringLiteral("No Bluetooth adapter");
        return false;
    }
    local.powerOn();
    return true;
}

void QtBleCentralPlugin::deviceSeen(const QBluetoothDeviceInfo &info)
{
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    const QString id = remoteIdOf(info);
    m_infos.insert(id, std::make_shared<QBluetoothDeviceInfo>(info));
    const BleScanResult result{id, info.name(), int(info.rssi())};
    bool replaced = false;
    for (BleScanResult &known : m_found) {
        if (known.remoteId == id) {
            known = result;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_found.append(result);
    if (m_scanResults)
        m_scanResults(m_found);
}

bool QtBleCentralPlugin::startScan(ScanListener results, ScanFailed failed, QString *error)
{
    stopScan();
    m_found.clear();
    m_scanResults = std::move(results);
    m_scanContext = std::make_unique<QObject>();
    m_agent = new QBluetoothDeviceDiscoveryAgent(m_scanContext.get());
    m_agent->setLowEnergyDiscoveryTimeout(0);
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, m_scanContext.get(),
        [this](const QBluetoothDeviceInfo &info) { deviceSeen(info); });
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, m_scanContext.get(),
        [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { deviceSeen(info); });
    QObject::connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, m_scanContext.get(),
        [agent = m_agent, failed](QBluetoothDeviceDiscoveryAgent::Error) {
            if (failed)
                failed(agent->errorString());
        });
    m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    if (m_agent->error() != QBluetoothDeviceDiscoveryAgent::NoError) {
        if (error)
            *error = m_agent->errorString();
        stopScan();
        return false;
    }
    return true;
}

void QtBleCentralPlugin::stopScan()
{
    if (m_agent && m_agent->isActive())
        m_agent->stop();
    m_agent = nullptr;
    m_scanContext.reset();
    m_scanResults = {};
}

bool QtBleCentralPlugin::isScanning() const { return m_agent && m_agent->isActive(); }

std::shared_ptr<BleConnection> QtBleCentralPlugin::createConnection(const BleScanResult &device, QString *error)
{
    if (!localDevice().isValid()) {
        if (error)
            *error = QStringLiteral("No Bluetooth adapter");
        return {};
    }
    QBluetoothDeviceInfo info;
    if (const auto known = m_infos.value(device.remoteId)) {
        info = *known;
    } else {
        const QBluetoothAddress address(device.remoteId);
        if (address.isNull()) {
            if (error)
                *error = QStringLiteral("Unknown device: ") + device.remoteId;
            return {};
        }
        info = QBluetoothDeviceInfo(address, device.name, 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }
    return std::make_shared<QtBleConnection>(info, device.remoteId);
}
