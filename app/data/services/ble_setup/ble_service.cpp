/*
 * Runs the Bluetooth LE link to one device: connecting, discovery, notifications, writes and
 * closing. connect() comes first, since it creates the connection and fills the characteristic
 * table that the other operations look up, and they throw when their entry is missing.
 * BleCallbackAwaiter turns the central's callbacks into co_await, and a reported error text
 * becomes a BleCentralError. Incoming values reach the subscribers through the listener set on the
 * connection.
 */
#include "data/services/ble_setup/ble_service.h"

#include "core/platform/platform_plugins.h"
#include "core/utils/app_logger.h"
#include "data/services/ble_setup/app_exceptions.h"
#include "data/services/ble_setup/ble_callback_awaiter.h"

#include <stdexcept>

namespace {
const QString kTag = QStringLiteral("BleService");

// The central reports success as an empty text, so only a non-empty one throws.
void throwIfFailed(const QString &error)
{
    if (!error.isEmpty())
        throw BleCentralError(error);
}

// Joins the two arguments of the discovery callback, because BleCallbackAwaiter carries a single
// value.
struct Discovery {
    QList<BleServiceInfo> services;
    QString error;
};
} // namespace

BleService::BleService(BleScanResult device, BleCentralPlugin *central)
    : m_device(std::move(device))
    , m_central(central ? central : &PlatformPlugins::bluetoothLe())
{
}

BleService::~BleService()
{
    *m_alive = false;
    // A suspended coroutine may still hold the connection, which then outlives this object.
    // Replacing the listener drops the callbacks that captured this.
    if (m_connection)
        m_connection->setListener({});
}

// The reference points into the table, which connect() and disconnect() clear, so use it before a
// co_await and not after.
const BleCharacteristicInfo &BleService::requireCharacteristic(const QString &key) const
{
    const auto it = _characteristics.constFind(key);
    if (it == _characteristics.constEnd())
        throw std::runtime_error(QString(QStringLiteral("Characteristic not found: ") + key).toStdString());
    return *it;
}

void BleService::attachListener()
{
    BleConnection::Listener listener;
    std::weak_ptr<bool> alive = m_alive;
    listener.characteristicChanged = [this, alive](const QString &service, const QString &characteristic,
                                         const QByteArray &value) {
        // The alive test must come first, as everything after it reads members. Values of other
        // characteristics are dropped.
        if (alive.expired() || characteristicKey(service, characteristic) != notifyKey())
            return;
        const auto listeners = m_listeners; // a listener may cancel itself
        for (const auto &[id, call] : listeners) {
            // The loop runs over a copy, so this check skips a listener that an earlier one
            // cancelled during the same round.
            if (m_listeners.count(id))
                call(value);
        }
    };
    listener.disconnected = [this, alive] {
        if (alive.expired())
            return;
        AppLogger::warning(QStringLiteral("蓝牙连接已断开: ") + m_device.remoteId, kTag);
        // Called through a copy, so the handler may replace m_linkLost while it runs.
        if (auto lost = m_linkLost)
            lost();
    };
    m_connection->setListener(std::move(listener));
}

QCoro::Task<> BleService::connect()
{
    // A second call reuses the connection and skips connecting if the link is still up, but it
    // does run discovery again.
    if (!m_connection) {
        QString error;
        m_connection = m_central->createConnection(m_device, &error);
        if (!m_connection)
            throw BleCentralError(error.isEmpty() ? QStringLiteral("Bluetooth LE is not available") : error);
        // Attached before the link is opened, so that an early disconnect is reported too.
        attachListener();
    }
    // This copy keeps the connection alive while suspended, even if disconnect() or the destructor
    // lets go of the member.
    std::shared_ptr<BleConnection> connection = m_connection;
    std::weak_ptr<bool> alive = m_alive;
    if (!connection->isConnected()) {
        AppLogger::info(QStringLiteral("连接设备: ") + m_device.remoteId, kTag);
        BleCallbackAwaiter<QString> connected;
        connection->connect(m_connectTimeout, connected.callback());
        const QString error = co_await connected;
        throwIfFailed(error);
    }
    BleCallbackAwaiter<Discovery> discovered;
    connection->discoverServices([done = discovered.callback()](const QList<BleServiceInfo> &services, const QString &error) {
        done(Discovery{services, error});
    });
    Discovery result = co_await discovered;
    throwIfFailed(result.error);
    // The service may have been destroyed during the waits. Up to here only locals were used after
    // them; from here on members are written.
    if (alive.expired())
        co_return;
    _services.clear();
    _characteristics.clear();
    for (const BleServiceInfo &service : result.services) {
        // Lower case gives one spelling of the key, whatever case the device reports.
        const QString serviceUuid = service.uuid.toLower();
        _services.insert(serviceUuid, service);
        for (const BleCharacteristicInfo &characteristic : service.characteristics)
            _characteristics.insert(characteristicKey(serviceUuid, characteristic.uuid), characteristic);
    }
    AppLogger::info(QStringLiteral("服务发现完成: ") + QString::number(_services.size()) + QStringLiteral(" 个服务"), kTag);
}

QCoro::Task<> BleService::enableNotification()
{
    const BleCharacteristicInfo &characteristic = requireCharacteristic(notifyKey());
    // Either way of pushing values will do; enabling fails early only when both are missing.
    if (!characteristic.properties.notify && !characteristic.properties.indicate)
        throw std::runtime_error("Characteristic does not support notifications");
    std::shared_ptr<BleConnection> connection = m_connection;
    BleCallbackAwaiter<QString> enabled;
    connection->setNotifyValue(kServiceUuid, kNotifyUuid, true, enabled.callback());
    const QString error = co_await enabled;
    throwIfFailed(error);
}

int BleService::onCharacteristicChanged(ValueListener listener)
{
    // Looked up first, so an unknown characteristic throws before anything is registered. The
    // value is copied because the listener may disconnect and clear the table.
    const QByteArray last = requireCharacteristic(notifyKey()).lastValue;
    const int id = m_nextListenerId++;
    m_listeners.emplace(id, listener);
    // The new subscriber is called at once with the value stored at discovery, before it has the
    // id needed to cancel.
    listener(last);
    return id;
}

void BleService::cancelSubscription(int id) { m_listeners.erase(id); }

QCoro::Task<> BleService::write(QByteArray value)
{
    const BleCharacteristicInfo &characteristic = requireCharacteristic(writeKey());
    if (!characteristic.properties.write && !characteristic.properties.writeWithoutResponse)
        throw std::runtime_error("Characteristic is not writable");
    std::shared_ptr<BleConnection> connection = m_connection;
    BleCallbackAwaiter<QString> written;
    connection->write(kServiceUuid, kWriteUuid, value, true, m_writeTimeout, written.callback());
    const QString error = co_await written;
    throwIfFailed(error);
}

QCoro::Task<> BleService::disconnect()
{
    m_listeners.clear();
    _services.clear();
    _characteristics.clear();
    // Emptying the member first makes a repeated call do nothing here and lets a later connect()
    // create a new connection.
    if (std::shared_ptr<BleConnection> connection = std::exchange(m_connection, {})) {
        // Removed before closing, so that a wanted disconnect is not reported as a lost link.
        connection->setListener({});
        if (connection->isConnected()) {
            BleCallbackAwaiter<QString> closed;
            connection->disconnectAndWait(kDisconnectWait, closed.callback());
            // The result text is ignored, so a failed close does not throw. No member is used
            // after this wait.
            co_await closed;
        }
    }
}
