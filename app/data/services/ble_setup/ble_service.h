#pragma once

#include "core/platform/ble_connection.h"
#include "core/platform/ble_plugin.h"
#include "core/platform/ble_service_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

// One GATT link to one DAC's set-up service: connect, discover, notifications on, the values the
// DAC notifies, and frame writes. Central errors propagate as BleCentralError.
class BleService {
public:
    static inline const QString kServiceUuid = QStringLiteral("ba905149-2cff-4de6-90e3-13c211528fc0");
    static inline const QString kNotifyUuid = QStringLiteral("ba905149-2cff-4de6-90e3-13c211528fc0");
    static inline const QString kWriteUuid = QStringLiteral("ba905149-2cff-4de6-90e3-13c211528fc1");
    static constexpr std::chrono::milliseconds kConnectTimeout{35000};
    static constexpr std::chrono::milliseconds kWriteTimeout{15000};
    // How long a close waits for the platform to let the link go.
    static constexpr std::chrono::milliseconds kDisconnectWait{5000};

    static QString characteristicKey(const QString &serviceUuid, const QString &characteristicUuid)
    {
        return serviceUuid.toLower() + u'/' + characteristicUuid.toLower();
    }
    static QString notifyKey() { return characteristicKey(kServiceUuid, kNotifyUuid); }
    static QString writeKey() { return characteristicKey(kServiceUuid, kWriteUuid); }

    using ValueListener = std::function<void(const QByteArray &value)>;

    // The central is the registered plug-in unless a test gives its own.
    explicit BleService(BleScanResult device, BleCentralPlugin *central = nullptr);
    ~BleService();
    BleService(const BleService &) = delete;
    BleService &operator=(const BleService &) = delete;

    const BleScanResult &device() const { return m_device; }
    void setTimeouts(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds writeTimeout)
    {
        m_connectTimeout = connectTimeout;
        m_writeTimeout = writeTimeout;
    }

    QCoro::Task<> connect();
    QCoro::Task<> enableNotification();
    // Calls the listener at once with the last known value (empty when none), then with every
    // value the DAC notifies, until the subscription is cancelled. Throws before `connect`.
    int onCharacteristicChanged(ValueListener listener);
    void cancelSubscription(int id);
    QCoro::Task<> write(QByteArray value);
    QCoro::Task<> disconnect();

    // Called once when the link goes down while it is up.
    void setLinkLostListener(std::function<void()> listener) { m_linkLost = std::move(listener); }
    bool isConnected() const { return m_connection && m_connection->isConnected(); }

    const QHash<QString, BleServiceInfo> &services() const { return _services; }
    const QHash<QString, BleCharacteristicInfo> &characteristics() const { return _characteristics; }

private:
    const BleCharacteristicInfo &requireCharacteristic(const QString &key) const;
    void attachListener();

    BleScanResult m_device;
    BleCentralPlugin *m_central;
    std::shared_ptr<BleConnection> m_connection;
    QHash<QString, BleServiceInfo> _services;
    QHash<QString, BleCharacteristicInfo> _characteristics;
    std::map<int, ValueListener> m_listeners;
    int m_nextListenerId = 1;
    std::function<void()> m_linkLost;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::chrono::milliseconds m_connectTimeout = kConnectTimeout;
    std::chrono::milliseconds m_writeTimeout = kWriteTimeout;
};
